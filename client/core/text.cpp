#include "client/core/text.h"

#include <simdjson.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "client/core/internal/utf8.h"

namespace velto::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isASCIIWhiteSpace(unsigned char byte) {
  return byte == ' ' || (byte >= 0x09 && byte <= 0x0D);
}

// The index of the first byte at or above 0x80, or text.size(). Eight bytes at a time.
std::size_t firstNonASCII(std::string_view text) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    if ((word & 0x8080808080808080ULL) != 0) break;
  }
  for (; i < size; ++i) {
    if (static_cast<unsigned char>(data[i]) >= 0x80) return i;
  }
  return size;
}

// Grapheme clusters of an ASCII run: one per byte, except that CR LF is one.
std::size_t asciiClusterCount(std::string_view ascii) {
  std::size_t count = ascii.size();
  for (std::size_t i = 0; i + 1 < ascii.size(); ++i) {
    if (ascii[i] == '\r' && ascii[i + 1] == '\n') --count;
  }
  return count;
}

// Where the ASCII fast path must hand over to the break iterator: the last ASCII character
// before the first non-ASCII byte may join what follows it (a combining mark, say), and a
// CR LF pair must not be split. Every offset before the result is an ASCII cluster boundary.
std::size_t asciiHandOver(std::string_view text, std::size_t firstNon) {
  if (firstNon == text.size()) return firstNon;
  if (firstNon == 0) return 0;
  std::size_t start = firstNon - 1;
  if (start > 0 && text[start - 1] == '\r' && text[start] == '\n') --start;
  return start;
}

// One character break iterator per thread, opened on first use and reused for every text.
class ThreadBreakIterator {
 public:
  ThreadBreakIterator() {
    UErrorCode status = U_ZERO_ERROR;
    iterator_ = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    if (U_FAILURE(status)) {
      if (iterator_ != nullptr) ubrk_close(iterator_);
      iterator_ = nullptr;
    }
  }
  ~ThreadBreakIterator() {
    if (iterator_ != nullptr) ubrk_close(iterator_);
  }
  ThreadBreakIterator(const ThreadBreakIterator&) = delete;
  ThreadBreakIterator& operator=(const ThreadBreakIterator&) = delete;

  // Points the iterator at `text` (UTF-8, read in place). Null when ICU could not serve.
  UBreakIterator* over(std::string_view text, UText* holder) {
    if (iterator_ == nullptr ||
        text.size() > static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max())) {
      return nullptr;
    }
    UErrorCode status = U_ZERO_ERROR;
    utext_openUTF8(holder, text.data(), static_cast<std::int64_t>(text.size()), &status);
    if (U_FAILURE(status)) return nullptr;
    ubrk_setUText(iterator_, holder, &status);
    if (U_FAILURE(status)) {
      utext_close(holder);
      return nullptr;
    }
    return iterator_;
  }

 private:
  UBreakIterator* iterator_ = nullptr;
};

ThreadBreakIterator& threadBreakIterator() {
  thread_local ThreadBreakIterator iterator;
  return iterator;
}

// Grapheme cluster boundaries after the start of `text`: the byte offset just past the
// `limit`-th cluster (or the text's end), and how many clusters were passed.
struct ClusterWalk {
  std::size_t clusters = 0;
  std::size_t end = 0;
};

ClusterWalk walkClusters(std::string_view text, std::size_t limit) {
  ClusterWalk walk;
  if (text.empty() || limit == 0) return walk;
  UText holder = UTEXT_INITIALIZER;
  UBreakIterator* iterator = threadBreakIterator().over(text, &holder);
  if (iterator == nullptr) {
    // Without ICU's break data, scalars are the nearest safe unit.
    std::size_t offset = 0;
    while (offset < text.size() && walk.clusters < limit) {
      offset += decodeScalar(text, offset).length;
      ++walk.clusters;
    }
    walk.end = offset;
    return walk;
  }
  std::int32_t boundary = ubrk_first(iterator);
  while (walk.clusters < limit) {
    boundary = ubrk_next(iterator);
    if (boundary == UBRK_DONE) break;
    ++walk.clusters;
    walk.end = static_cast<std::size_t>(boundary);
  }
  utext_close(&holder);
  if (walk.clusters < limit) walk.end = text.size();
  return walk;
}

// The text's scalars as UTF-16, ill-formed subsequences as U+FFFD.
std::u16string toUTF16(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  std::size_t offset = 0;
  while (offset < text.size()) {
    const DecodedScalar decoded = decodeScalar(text, offset);
    offset += decoded.length;
    const char32_t c = decoded.scalar;
    if (c < 0x10000) {
      units.push_back(static_cast<char16_t>(c));
    } else {
      units.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    }
  }
  return units;
}

// UTF-16 from ICU back to UTF-8. ICU's output is well-formed; a lone surrogate would
// still come out as U+FFFD.
std::string toUTF8(const char16_t* units, std::size_t count) {
  std::string out;
  out.reserve(count + count / 2);
  for (std::size_t i = 0; i < count; ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    utf8::append(out, c);
  }
  return out;
}

using CaseMapper = std::int32_t (*)(UChar*, std::int32_t, const UChar*, std::int32_t,
                                    const char*, UErrorCode*);

// Full case mapping of non-ASCII text in the root locale; on an ICU failure the text comes
// back with only its ill-formed bytes replaced.
std::string mapCase(std::string_view text, CaseMapper mapper) {
  const std::u16string source = toUTF16(text);
  if (source.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 4)) {
    return toUTF8(source.data(), source.size());
  }
  const auto sourceLength = static_cast<std::int32_t>(source.size());
  const auto* sourceUnits = reinterpret_cast<const UChar*>(source.data());
  std::vector<UChar> mapped(source.size() + 16);
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = mapper(mapped.data(), static_cast<std::int32_t>(mapped.size()),
                               sourceUnits, sourceLength, "", &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    mapped.assign(static_cast<std::size_t>(length), 0);
    status = U_ZERO_ERROR;
    length = mapper(mapped.data(), static_cast<std::int32_t>(mapped.size()), sourceUnits,
                    sourceLength, "", &status);
  }
  if (U_FAILURE(status)) return toUTF8(source.data(), source.size());
  return toUTF8(reinterpret_cast<const char16_t*>(mapped.data()),
                static_cast<std::size_t>(length));
}

const UNormalizer2* nfcNormalizer() {
  static const UNormalizer2* const normalizer = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* made = unorm2_getNFCInstance(&status);
    return U_SUCCESS(status) ? made : nullptr;
  }();
  return normalizer;
}

}  // namespace

DecodedScalar decodeScalar(std::string_view text, std::size_t offset) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const unsigned char lead = bytes[offset];
  if (lead < 0x80) return {lead, 1};

  // The trail count and the allowed range of the first trail byte (Unicode's table of
  // well-formed byte sequences); anything else is a one-byte ill-formed subsequence.
  std::size_t trails = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trails = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trails = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trails = 3;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kReplacement, 1};
  }
  std::size_t length = 1;
  for (std::size_t k = 0; k < trails; ++k) {
    const std::size_t at = offset + length;
    if (at >= size) return {kReplacement, length};
    const unsigned char trail = bytes[at];
    if (trail < low || trail > high) return {kReplacement, length};
    value = (value << 6) | (trail & 0x3F);
    ++length;
    low = 0x80;
    high = 0xBF;
  }
  return {value, length};
}

bool isASCII(std::string_view text) { return firstNonASCII(text) == text.size(); }

bool isValidUTF8(std::string_view text) {
  // A text is nearly always ASCII; past its ASCII start, simdjson checks many bytes at a time
  // against the same table of well-formed sequences that decodeScalar keeps.
  const std::size_t offset = firstNonASCII(text);
  return offset == text.size() ||
         simdjson::validate_utf8(text.data() + offset, text.size() - offset);
}

bool startsWithASCIINoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::size_t characterCount(std::string_view text) {
  const std::size_t handOver = asciiHandOver(text, firstNonASCII(text));
  std::size_t count = asciiClusterCount(text.substr(0, handOver));
  if (handOver < text.size()) {
    count += walkClusters(text.substr(handOver), std::numeric_limits<std::size_t>::max())
                 .clusters;
  }
  return count;
}

bool hasCharacterCount(std::string_view text, std::size_t min, std::size_t max) {
  // Characters never outnumber bytes; and only the first max + 1 characters are walked, so a
  // huge text costs no more than a short one.
  if (text.size() < min) return false;
  // Without an upper bound (SIZE_MAX) max + 1 would wrap to no characters at all.
  const std::size_t walked = max == std::numeric_limits<std::size_t>::max() ? max : max + 1;
  const std::string_view head = prefixCharacters(text, walked);
  if (head.size() < text.size()) return false;
  const std::size_t count = characterCount(head);
  return count >= min && count <= max;
}

std::size_t scalarCount(std::string_view text) {
  std::size_t offset = firstNonASCII(text);
  std::size_t count = offset;
  while (offset < text.size()) {
    offset += static_cast<unsigned char>(text[offset]) < 0x80
                  ? 1
                  : decodeScalar(text, offset).length;
    ++count;
  }
  return count;
}

std::size_t utf16Count(std::string_view text) {
  std::size_t offset = firstNonASCII(text);
  std::size_t count = offset;
  while (offset < text.size()) {
    if (static_cast<unsigned char>(text[offset]) < 0x80) {
      ++offset;
      ++count;
      continue;
    }
    const DecodedScalar decoded = decodeScalar(text, offset);
    offset += decoded.length;
    count += decoded.scalar >= 0x10000 ? 2 : 1;
  }
  return count;
}

std::string_view prefixCharacters(std::string_view text, std::size_t count) {
  const std::size_t handOver = asciiHandOver(text, firstNonASCII(text));
  std::size_t offset = 0;
  while (count > 0 && offset < handOver) {
    const bool crlf = text[offset] == '\r' && offset + 1 < handOver && text[offset + 1] == '\n';
    offset += crlf ? 2 : 1;
    --count;
  }
  if (count == 0 || offset >= text.size()) return text.substr(0, offset);
  return text.substr(0, offset + walkClusters(text.substr(offset), count).end);
}

std::string_view prefixScalars(std::string_view text, std::size_t count) {
  std::size_t offset = 0;
  while (count > 0 && offset < text.size()) {
    offset += decodeScalar(text, offset).length;
    --count;
  }
  return text.substr(0, offset);
}

bool allWhere(std::string_view text, bool (*test)(char32_t)) {
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // An ASCII byte is its own scalar: no decoding.
    if (byte < 0x80) {
      if (!test(byte)) return false;
      ++at;
      continue;
    }
    const DecodedScalar decoded = decodeScalar(text, at);
    if (!test(decoded.scalar)) return false;
    at += decoded.length;
  }
  return true;
}

std::string_view trimmedWhere(std::string_view text, bool (*drop)(char32_t)) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const DecodedScalar decoded = decodeScalar(text, begin);
    if (!drop(decoded.scalar)) break;
    begin += decoded.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const auto last = static_cast<unsigned char>(text[end - 1]);
    if (last < 0x80) {
      if (!drop(last)) break;
      --end;
      continue;
    }
    // Find the lead byte of the last scalar: a well-formed scalar ends exactly at `end`;
    // anything else is an ill-formed tail, read as U+FFFD.
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    const DecodedScalar decoded = decodeScalar(text, start);
    const char32_t scalar = start + decoded.length == end ? decoded.scalar : kReplacement;
    if (!drop(scalar)) break;
    end = start + decoded.length == end ? start : end - 1;
  }
  return text.substr(begin, end - begin);
}

std::string_view trimmed(std::string_view text) {
  // The common case: nothing or only ASCII white space to remove.
  std::size_t begin = 0;
  while (begin < text.size() && isASCIIWhiteSpace(static_cast<unsigned char>(text[begin]))) {
    ++begin;
  }
  std::size_t end = text.size();
  while (end > begin && isASCIIWhiteSpace(static_cast<unsigned char>(text[end - 1]))) --end;
  const bool frontDone = begin == text.size() || static_cast<unsigned char>(text[begin]) < 0x80;
  const bool backDone = end == begin || static_cast<unsigned char>(text[end - 1]) < 0x80;
  if (frontDone && backDone) return text.substr(begin, end - begin);
  return trimmedWhere(text.substr(begin, end - begin), &isWhiteSpace);
}

bool isWhiteSpace(char32_t scalar) {
  if (scalar < 0x80) return isASCIIWhiteSpace(static_cast<unsigned char>(scalar));
  return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_WHITE_SPACE) != 0;
}

bool isNewline(char32_t scalar) {
  return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 ||
         scalar == 0x2029;
}

bool isControl(char32_t scalar) {
  // Cc is exactly U+0000-001F and U+007F-009F.
  return scalar < 0x20 || (scalar >= 0x7F && scalar <= 0x9F);
}

bool isSpaceSeparator(char32_t scalar) {
  if (scalar < 0x80) return scalar == ' ';
  return u_charType(static_cast<UChar32>(scalar)) == U_SPACE_SEPARATOR;
}

bool isFormat(char32_t scalar) {
  if (scalar < 0x80) return false;
  // The pictograph blocks (U+1F000-1FAFF) hold symbols only: emoji are answered here.
  if (scalar >= 0x1F000 && scalar <= 0x1FAFF) return false;
  return u_charType(static_cast<UChar32>(scalar)) == U_FORMAT_CHAR;
}

bool isDecimalDigit(char32_t scalar) {
  if (scalar < 0x80) return scalar >= '0' && scalar <= '9';
  return u_charType(static_cast<UChar32>(scalar)) == U_DECIMAL_DIGIT_NUMBER;
}

bool hasNumericType(char32_t scalar) {
  if (scalar < 0x80) return scalar >= '0' && scalar <= '9';
  return u_getIntPropertyValue(static_cast<UChar32>(scalar), UCHAR_NUMERIC_TYPE) !=
         U_NT_NONE;
}

bool isLetter(char32_t scalar) {
  if (scalar < 0x80) return (scalar >= 'a' && scalar <= 'z') || (scalar >= 'A' && scalar <= 'Z');
  return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & U_GC_L_MASK) != 0;
}

bool isMark(char32_t scalar) {
  if (scalar < 0x80) return false;
  return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & U_GC_M_MASK) != 0;
}

bool isNumber(char32_t scalar) {
  if (scalar < 0x80) return scalar >= '0' && scalar <= '9';
  return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & U_GC_N_MASK) != 0;
}

bool hasEmojiPresentation(char32_t scalar) {
  if (scalar < 0x80) return false;
  return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_EMOJI_PRESENTATION) != 0;
}

bool isExtendedPictographic(char32_t scalar) {
  if (scalar < 0x80) return false;
  return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_EXTENDED_PICTOGRAPHIC) != 0;
}

bool isLowercase(char32_t scalar) {
  if (scalar < 0x80) return scalar >= 'a' && scalar <= 'z';
  return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_LOWERCASE) != 0;
}

namespace {

const UNormalizer2* nfdNormalizer() {
  static const UNormalizer2* const normalizer = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* made = unorm2_getNFDInstance(&status);
    return U_SUCCESS(status) ? made : nullptr;
  }();
  return normalizer;
}

std::string normalized(std::string_view text, const UNormalizer2* normalizer) {
  if (isASCII(text)) return std::string(text);
  const std::u16string source = toUTF16(text);
  if (normalizer == nullptr ||
      source.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 4)) {
    return toUTF8(source.data(), source.size());
  }
  const auto* units = reinterpret_cast<const UChar*>(source.data());
  const auto length = static_cast<std::int32_t>(source.size());
  UErrorCode status = U_ZERO_ERROR;
  if (unorm2_isNormalized(normalizer, units, length, &status) && U_SUCCESS(status)) {
    return toUTF8(source.data(), source.size());
  }
  status = U_ZERO_ERROR;
  std::vector<UChar> normal(source.size() + 16);
  std::int32_t written = unorm2_normalize(normalizer, units, length, normal.data(),
                                          static_cast<std::int32_t>(normal.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    normal.assign(static_cast<std::size_t>(written), 0);
    status = U_ZERO_ERROR;
    written = unorm2_normalize(normalizer, units, length, normal.data(),
                               static_cast<std::int32_t>(normal.size()), &status);
  }
  if (U_FAILURE(status)) return toUTF8(source.data(), source.size());
  return toUTF8(reinterpret_cast<const char16_t*>(normal.data()),
                static_cast<std::size_t>(written));
}

}  // namespace

std::string nfc(std::string_view text) { return normalized(text, nfcNormalizer()); }

std::string nfd(std::string_view text) { return normalized(text, nfdNormalizer()); }

bool isNonspacingMark(char32_t scalar) {
  if (scalar < 0x80) return false;
  return u_charType(static_cast<UChar32>(scalar)) == U_NON_SPACING_MARK;
}

bool utf16Less(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const DecodedScalar x = decodeScalar(a, i);
    const DecodedScalar y = decodeScalar(b, j);
    if (x.scalar != y.scalar) {
      const bool xWide = x.scalar >= 0x10000;
      const bool yWide = y.scalar >= 0x10000;
      // A scalar above the Basic Multilingual Plane starts with a lead surrogate (U+D800 to
      // U+DBFF): it follows every unit below U+D800 and precedes every one from U+E000.
      if (xWide == yWide) return x.scalar < y.scalar;
      return xWide ? y.scalar >= 0xE000 : x.scalar < 0xD800;
    }
    i += x.length;
    j += y.length;
  }
  return i == a.size() && j < b.size();
}

bool isNFC(std::string_view text) {
  const std::size_t start = firstNonASCII(text);
  if (start == text.size()) return true;
  if (!isValidUTF8(text)) return false;
  // Every scalar below U+0300 (lead bytes up to 0xCB) is NFC_Quick_Check=Yes with combining
  // class 0, so text made only of them is already composed.
  const bool belowCombiningMarks = std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                                               [](char c) { return static_cast<unsigned char>(c) < 0xCC; });
  if (belowCombiningMarks) return true;
  const UNormalizer2* normalizer = nfcNormalizer();
  const std::u16string source = toUTF16(text);
  if (normalizer == nullptr ||
      source.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return nfc(text) == text;
  }
  UErrorCode status = U_ZERO_ERROR;
  const bool normal = unorm2_isNormalized(normalizer, reinterpret_cast<const UChar*>(source.data()),
                                          static_cast<std::int32_t>(source.size()), &status);
  return U_SUCCESS(status) ? normal : nfc(text) == text;
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (isASCII(a) && isASCII(b)) return false;
  return nfc(a) == nfc(b);
}

std::size_t canonicalHash(std::string_view text) {
  if (isASCII(text)) return std::hash<std::string_view>{}(text);
  const std::string normal = nfc(text);
  return std::hash<std::string_view>{}(normal);
}

std::string uppercased(std::string_view text) {
  if (isASCII(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  }
  return mapCase(text, &u_strToUpper);
}

void lowercaseASCII(std::string& text) {
  // Without a branch a letter: ids mix letters and digits at random, which a branch would
  // mispredict about once a letter.
  for (char& c : text) {
    const bool upper = c >= 'A' && c <= 'Z';
    c = static_cast<char>(c | (upper ? 0x20 : 0));
  }
}

std::string lowercased(std::string_view text) {
  if (isASCII(text)) {
    std::string out(text);
    lowercaseASCII(out);
    return out;
  }
  return mapCase(text, &u_strToLower);
}

}  // namespace velto::text
