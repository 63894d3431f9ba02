// The one text module of the client: lengths, trimming, character tests, canonical
// equivalence and case mapping of UTF-8 text, over ICU with an ASCII fast path.
//
// Not for parsing or formatting: it answers questions about text the client already holds.
// Every function is pure, safe on any thread and never throws; ill-formed UTF-8 is read as
// U+FFFD for each maximal ill-formed subsequence.
#ifndef VELTO_CLIENT_CORE_TEXT_H_
#define VELTO_CLIENT_CORE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
// std::input_iterator_tag comes with <string_view>, whose own iterators name the tags;
// <iterator> would add the stream iterators to every file that includes this one.
#include <string>
#include <string_view>
#include <type_traits>

namespace velto::text_internal {

// The word of `text` that starts at byte `at`, in the machine's byte order.
template <typename Word>
[[nodiscard]] Word wordAt(std::string_view text, std::size_t at) noexcept {
  Word word;
  std::memcpy(&word, text.data() + at, sizeof word);
  return word;
}

}  // namespace velto::text_internal

namespace velto::text {

// Whether every byte is below 0x80. True for the empty text.
[[nodiscard]] bool isASCII(std::string_view text);

// The offset of the first byte of `text` that is one of `Bytes`, else text.size(): for a few
// bytes to stop at, one pass, where find_first_of searches its set once a byte.
template <char... Bytes>
[[nodiscard]] constexpr std::size_t offsetOfFirst(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (((text[i] == Bytes) || ...)) return i;
  }
  return text.size();
}

// Whether `a` and `b` hold the same bytes. For the short keys of records and objects: no
// call, a word at a time (the last word overlaps the one before when the size is not a
// multiple of the word).
[[nodiscard]] constexpr bool sameBytes(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  const std::size_t size = a.size();
  if (std::is_constant_evaluated() || size < 4) {
    for (std::size_t i = 0; i < size; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  using text_internal::wordAt;
  if (size < 8) {
    return ((wordAt<std::uint32_t>(a, 0) ^ wordAt<std::uint32_t>(b, 0)) |
            (wordAt<std::uint32_t>(a, size - 4) ^ wordAt<std::uint32_t>(b, size - 4))) == 0;
  }
  std::uint64_t differ = 0;
  for (std::size_t at = 0; at + 8 < size; at += 8) {
    differ |= wordAt<std::uint64_t>(a, at) ^ wordAt<std::uint64_t>(b, at);
  }
  differ |= wordAt<std::uint64_t>(a, size - 8) ^ wordAt<std::uint64_t>(b, size - 8);
  return differ == 0;
}

// Whether `text` begins with `prefix`, ASCII letters compared without case. `prefix` is
// lower-case ASCII ("https://").
[[nodiscard]] bool startsWithASCIINoCase(std::string_view text, std::string_view prefix);

// Whether `text` is well-formed UTF-8 (no overlongs, surrogates or scalars above U+10FFFF).
[[nodiscard]] bool isValidUTF8(std::string_view text);

// Characters as a person sees them: extended grapheme clusters (CR LF is one).
[[nodiscard]] std::size_t characterCount(std::string_view text);
// Whether `text` holds `min` to `max` characters (characterCount), both ends included.
[[nodiscard]] bool hasCharacterCount(std::string_view text, std::size_t min, std::size_t max);
// Unicode scalars; each maximal ill-formed subsequence counts as one.
[[nodiscard]] std::size_t scalarCount(std::string_view text);
// UTF-16 code units: two for a scalar above U+FFFF, one for each ill-formed subsequence.
[[nodiscard]] std::size_t utf16Count(std::string_view text);

// The first `count` characters (grapheme clusters) of `text`, or all of it.
[[nodiscard]] std::string_view prefixCharacters(std::string_view text, std::size_t count);
// The first `count` Unicode scalars of `text`, or all of it.
[[nodiscard]] std::string_view prefixScalars(std::string_view text, std::size_t count);

// `text` without white space and newlines (Unicode White_Space) at either end. Format
// characters such as U+200B and U+FEFF are not white space and stay.
[[nodiscard]] std::string_view trimmed(std::string_view text);
// `text` without the scalars for which `drop` is true at either end. Ill-formed bytes reach
// `drop` as U+FFFD.
[[nodiscard]] std::string_view trimmedWhere(std::string_view text, bool (*drop)(char32_t));
// Whether `test` is true for every scalar of `text` (so for the empty text too): whether
// trimmedWhere(text, test) is empty, told by the first scalar for which it is false.
// Ill-formed bytes reach `test` as U+FFFD.
[[nodiscard]] bool allWhere(std::string_view text, bool (*test)(char32_t));

// Per-scalar tests. White space: Unicode White_Space. Newline: U+000A-000D, U+0085,
// U+2028, U+2029. Control: general category Cc.
[[nodiscard]] bool isWhiteSpace(char32_t scalar);
[[nodiscard]] bool isNewline(char32_t scalar);
[[nodiscard]] bool isControl(char32_t scalar);
// General category Zs (the ordinary space, the no-break spaces, U+3000 and the like).
[[nodiscard]] bool isSpaceSeparator(char32_t scalar);
// General category Cf (U+200B, U+FEFF, U+00AD and the like).
[[nodiscard]] bool isFormat(char32_t scalar);
// General category Nd: a decimal digit of any script (what a regular expression's \d
// matches).
[[nodiscard]] bool isDecimalDigit(char32_t scalar);
// Whether the scalar has a Unicode numeric type (decimal digits of any script, fractions,
// Roman numerals and the like).
[[nodiscard]] bool hasNumericType(char32_t scalar);

// General category L (a letter of any script), M (a combining mark) and N (a number of any
// kind: decimal digits, letter numbers such as Roman numerals, other numbers such as "½").
[[nodiscard]] bool isLetter(char32_t scalar);
[[nodiscard]] bool isMark(char32_t scalar);
[[nodiscard]] bool isNumber(char32_t scalar);

// Whether the scalar has the Unicode Emoji_Presentation property (drawn as an emoji by
// default, as U+1F600 is and U+00A9 is not).
[[nodiscard]] bool hasEmojiPresentation(char32_t scalar);
// Whether the scalar has the Unicode Extended_Pictographic property: the pictographs that
// emoji sequences are built from (U+2764, U+1F468, U+1F4BB; not letters or skin tones).
[[nodiscard]] bool isExtendedPictographic(char32_t scalar);
// Whether the scalar has the Unicode Lowercase property.
[[nodiscard]] bool isLowercase(char32_t scalar);

// The canonical composition (NFC) of `text`. Ill-formed bytes become U+FFFD; ASCII text
// is returned as it is.
[[nodiscard]] std::string nfc(std::string_view text);
// Whether `text` is well-formed UTF-8 that NFC leaves as it is (nfc(text) == text). Answers
// without ICU for ASCII and for text of scalars below U+0300 only.
[[nodiscard]] bool isNFC(std::string_view text);
// The canonical decomposition (NFD) of `text`. Ill-formed bytes become U+FFFD; ASCII text
// is returned as it is.
[[nodiscard]] std::string nfd(std::string_view text);
// Whether the scalar's general category is Nonspacing_Mark (Mn).
[[nodiscard]] bool isNonspacingMark(char32_t scalar);
// Whether `a` comes before `b` when both are compared as UTF-16 code units, unsigned, one
// by one, a proper prefix first (not scalar order: U+10000 and above sort before U+E000).
[[nodiscard]] bool utf16Less(std::string_view a, std::string_view b);
// Whether the two texts are canonically equivalent (equal after NFC).
[[nodiscard]] bool canonicallyEqual(std::string_view a, std::string_view b);
// A hash that agrees with canonicallyEqual: equivalent texts hash alike.
[[nodiscard]] std::size_t canonicalHash(std::string_view text);

// Full upper- and lower-case mapping in the root locale ("ß" upper-cases to "SS").
// Ill-formed bytes become U+FFFD.
[[nodiscard]] std::string uppercased(std::string_view text);
[[nodiscard]] std::string lowercased(std::string_view text);
// "A"-"Z" in `text` lowered in place; every other byte kept. For text known to be ASCII,
// where it is lowercased() without a copy.
void lowercaseASCII(std::string& text);

// One scalar read from UTF-8: the scalar (U+FFFD for an ill-formed subsequence) and the
// number of bytes it took (at least 1).
struct DecodedScalar {
  char32_t scalar = 0;
  std::size_t length = 0;
};

// The scalar that starts at byte `offset` of `text`. `offset` must be below text.size().
[[nodiscard]] DecodedScalar decodeScalar(std::string_view text, std::size_t offset);

// The scalars of a text, in order, for range-for:
//   for (char32_t scalar : text::Scalars(text)) ...
// The iterator's offset() is the byte where the current scalar starts. Cheap to copy; it
// refers to the text, which must outlive it.
class Scalars {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const char32_t*;
    using reference = char32_t;

    iterator() = default;
    iterator(std::string_view text, std::size_t offset) : text_(text), offset_(offset) {
      load();
    }
    char32_t operator*() const { return current_.scalar; }
    // Byte offset of the current scalar in the text.
    [[nodiscard]] std::size_t offset() const { return offset_; }
    iterator& operator++() {
      offset_ += current_.length;
      load();
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const iterator& a, const iterator& b) {
      return a.offset_ == b.offset_;
    }

   private:
    void load() {
      current_ = offset_ < text_.size() ? decodeScalar(text_, offset_) : DecodedScalar{};
    }
    std::string_view text_;
    std::size_t offset_ = 0;
    DecodedScalar current_;
  };

  explicit Scalars(std::string_view text) : text_(text) {}
  [[nodiscard]] iterator begin() const { return iterator(text_, 0); }
  [[nodiscard]] iterator end() const { return iterator(text_, text_.size()); }

 private:
  std::string_view text_;
};

}  // namespace velto::text

#endif  // VELTO_CLIENT_CORE_TEXT_H_
