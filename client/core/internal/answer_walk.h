// The steps of the walk behind AnswerCursor, inline: simdjson On-Demand values read and
// checked as JSONValue::parse reads them, and members' keys placed in a list. AnswerCursor
// takes these steps out of line for any decoder; a reader on a hot path (the messages of a
// page) reads the value the cursor is at in place, with InPlaceValue, and pays no call per
// value.
// Internal to the client library: it includes simdjson.
#ifndef VELTO_CLIENT_CORE_INTERNAL_ANSWER_WALK_H_
#define VELTO_CLIENT_CORE_INTERNAL_ANSWER_WALK_H_

#include <simdjson.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "client/core/answer_body.h"
#include "client/core/answer_cursor.h"

namespace velto::answer_walk {

namespace od = simdjson::ondemand;
using Kind = AnswerCursor::Kind;

// The deepest nesting the walk follows; JSONValue::parse decides about deeper text.
inline constexpr std::size_t kMaxDepth = 1000;
// Keys up to this long are compared in place, reading past their end into the text or its
// padding (the text's bytes after a key are at least its closing quote and the padding).
inline constexpr std::size_t kQuickKey = 32;
static_assert(kQuickKey < simdjson::SIMDJSON_PADDING);
static_assert(AnswerBody::padding == simdjson::SIMDJSON_PADDING);

[[noreturn]] inline void unsure() { throw AnswerCursor::Unsure{}; }

inline void check(simdjson::error_code error) {
  if (error != simdjson::SUCCESS) [[unlikely]] unsure();
}

inline std::string_view trimTrailingSpace(std::string_view token) noexcept {
  while (!token.empty()) {
    const char c = token.back();
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    token.remove_suffix(1);
  }
  return token;
}

// The bytes of a key as they stand in the text, up to its closing quote; Unsure for a key
// with an escape or a byte past ASCII (its canonical form is not its bytes).
inline std::string_view plainKey(const od::raw_json_string& key) {
  const char* const start = key.raw();
  const char* at = start;
  for (;; ++at) {
    const auto c = static_cast<unsigned char>(*at);
    if (c == '"') break;
    if (c == '\\' || c >= 0x80) [[unlikely]] unsure();
  }
  return {start, static_cast<std::size_t>(at - start)};
}

// Whether the `size` bytes at `a` and `b` are the same, compared in words of 8, 4, 2 and 1
// bytes: no call, and no byte read past either.
inline bool sameBytes(const char* a, const char* b, std::size_t size) noexcept {
  const auto same = [&a, &b]<typename Word>(Word) {
    Word x;
    Word y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    a += sizeof x;
    b += sizeof y;
    return x == y;
  };
  for (; size >= 8; size -= 8) {
    if (!same(std::uint64_t{})) return false;
  }
  if ((size & 4) != 0 && !same(std::uint32_t{})) return false;
  if ((size & 2) != 0 && !same(std::uint16_t{})) return false;
  return (size & 1) == 0 || same(std::uint8_t{});
}

// Whether the key whose bytes start at `raw` is `key`, a listed key (plain ASCII, at most
// kQuickKey bytes), compared where it lies: its bytes, then its closing quote.
inline bool keyAt(const char* raw, std::string_view key) noexcept {
  return sameBytes(raw, key.data(), key.size()) && raw[key.size()] == '"';
}

// The place in `listed` of the key at `key`, or listed.size(). Each short listed key is
// compared where the key lies, and only a key none of them is gets looked at whole: Unsure
// for one with an escape or a byte past ASCII, which may be a listed key written otherwise.
inline std::size_t placeInList(std::span<const std::string_view> listed,
                               const od::raw_json_string& key) {
  bool longKeys = false;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (listed[i].size() > kQuickKey) {
      longKeys = true;
    } else if (keyAt(key.raw(), listed[i])) {
      return i;
    }
  }
  const std::string_view plain = plainKey(key);
  if (!longKeys) return listed.size();
  return static_cast<std::size_t>(std::find(listed.begin(), listed.end(), plain) -
                                  listed.begin());
}

// skipValue()'s part out of line: the check of an array, an object, a number or a string
// with an escape.
void validate(od::value& value, std::string_view token, std::size_t depth);

// The kind of a value by the first byte of its token, one entry a byte: kNoKind for a byte
// no value starts with.
inline constexpr std::uint8_t kNoKind = 0xFF;
inline constexpr std::array<std::uint8_t, 256> kKindOfFirstByte = [] {
  std::array<std::uint8_t, 256> kinds{};
  kinds.fill(kNoKind);
  const auto set = [&kinds](char first, Kind kind) {
    kinds[static_cast<unsigned char>(first)] = static_cast<std::uint8_t>(kind);
  };
  set('[', Kind::array);
  set('{', Kind::object);
  set('"', Kind::string);
  set('t', Kind::boolean);
  set('f', Kind::boolean);
  set('n', Kind::null);
  set('-', Kind::number);
  for (char digit = '0'; digit <= '9'; ++digit) set(digit, Kind::number);
  return kinds;
}();

// The kind of a value told by the first byte of its token; Unsure for a byte no value starts
// with. A look-up rather than a switch: the kinds of a page's values follow no pattern a
// branch predictor could learn.
inline Kind kindOf(std::string_view token) {
  const std::uint8_t kind =
      token.empty() ? kNoKind : kKindOfFirstByte[static_cast<unsigned char>(token.front())];
  if (kind == kNoKind) [[unlikely]] unsure();
  return static_cast<Kind>(kind);
}

// Whether `bytes`, a part of the walk's text, hold a backslash. Up to 64 bytes are looked at
// 16 in a load, the last of which may read past them: the text has its padding after it, so
// the load stays within what the walk may read.
inline bool holdsBackslash(std::string_view bytes) noexcept {
#if defined(__SSE2__)
  if (bytes.size() <= 64) {
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    const __m128i backslash = _mm_set1_epi8('\\');
    const auto backslashes = [&backslash](const char* from) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, backslash)));
    };
    for (; left > 16; left -= 16, at += 16) {
      if (backslashes(at) != 0) return true;
    }
    return (backslashes(at) & ((1u << left) - 1)) != 0;
  }
#endif
  return std::memchr(bytes.data(), '\\', bytes.size()) != nullptr;
}

// The readers of a scalar `value` whose token (white space after it included) is `token`.

inline std::string_view stringOf(od::value& value, std::string_view token) {
  if (kindOf(token) != Kind::string) unsure();
  const std::string_view quoted = trimTrailingSpace(token);
  // A string token runs to its closing quote: at least two bytes.
  if (quoted.size() < 2) unsure();
  const std::string_view content = quoted.substr(1, quoted.size() - 2);
  if (!holdsBackslash(content)) return content;
  std::string_view text;
  check(value.get_string().get(text));
  return text;
}

double numberOf(std::string_view token);

// JSONValue::readInt(numberOf(token)), out of line.
std::optional<std::int64_t> wholeNumberOfAny(std::string_view token);

// JSONValue::readInt(numberOf(token)). A number of 1 to 15 digits, with no sign, fraction,
// exponent or leading zero, is read here: a double holds it exactly, so the result is the
// same. Any other number is read by wholeNumberOfAny.
inline std::optional<std::int64_t> wholeNumberOf(std::string_view token) {
  constexpr std::size_t kExactDigits = 15;
  std::size_t digits = 0;
  std::int64_t whole = 0;
  for (; digits < token.size() && digits <= kExactDigits; ++digits) {
    const auto digit = static_cast<unsigned char>(token[digits] - '0');
    if (digit > 9) break;
    whole = whole * 10 + digit;
  }
  if (digits == 0 || digits > kExactDigits || (token[0] == '0' && digits > 1) ||
      trimTrailingSpace(token).size() != digits) {
    return wholeNumberOfAny(token);
  }
  return whole;
}

inline bool booleanOf(od::value& value) {
  bool flag = false;
  check(value.get_bool().get(flag));
  return flag;
}

inline bool takeNullOf(od::value& value, std::string_view token) {
  if (kindOf(token) != Kind::null) return false;
  bool null = false;
  check(value.is_null().get(null));
  if (!null) unsure();
  return true;
}

// Checks `value`, whose token is `token`, met inside `depth` arrays and objects, and
// everything inside it as JSONValue::parse reads it, making nothing. A string or a literal is
// checked here, inline: most values a walk skips are one, and a call each would cost more
// than the check.
inline void skipValue(od::value& value, std::string_view token, std::size_t depth) {
  if (depth > kMaxDepth) [[unlikely]] unsure();
  switch (kindOf(token)) {
    case Kind::string:
      // Stage 1 vouched for its bytes; only its escapes are left to check.
      if (!holdsBackslash(token)) return;
      break;
    case Kind::boolean:
      static_cast<void>(booleanOf(value));
      return;
    case Kind::null:
      static_cast<void>(takeNullOf(value, token));
      return;
    default:
      break;
  }
  validate(value, token, depth);
}

// As above, for a value whose token is not yet at hand.
inline void skipValue(od::value& value, std::size_t depth) {
  skipValue(value, value.raw_json_token(), depth);
}

// The place in `keys` of `key`, a member's key: the key at `expected` is tried first, by its
// bytes where they lie (a listed key is plain ASCII, so a key matching it byte for byte up to
// its closing quote is plain too); any other key is placed by `placeOf(key)`, which is given
// the key as it lies and throws Unsure for a key whose bytes are not its text. keys.size()
// for a key not listed.
template <typename PlaceOf>
std::size_t placeOfKey(std::span<const std::string_view> keys, std::size_t expected,
                       const od::raw_json_string& key, PlaceOf& placeOf) {
  if (expected < keys.size() && keys[expected].size() <= kQuickKey &&
      keyAt(key.raw(), keys[expected])) {
    return expected;
  }
  return placeOf(key);
}

// Of each member's place in a key list (and of an object's start), the place of the member
// that followed it in the last such object walked: the objects of one answer mostly list their
// members in one order, so that member's key is tried first.
class MemberOrder {
 public:
  // Places up to this many; an object's start is kStart.
  static constexpr std::size_t kStart = 64;
  [[nodiscard]] std::size_t after(std::size_t previous) const noexcept { return after_[previous]; }
  void saw(std::size_t previous, std::size_t place) noexcept {
    after_[previous] = static_cast<std::uint8_t>(place);
  }

 private:
  std::array<std::uint8_t, kStart + 1> after_{};
};

// A value an AnswerCursor is at, or one inside it, read in place with the cursor's readers
// inline: for a reader that takes the cursor's value whole on a hot path. Its arrays and
// objects are walked by loops that keep their iterators in the loop (eachElement,
// eachMember), so a walk pays no call and no stored frame per value. Each reader throws
// AnswerCursor::Unsure as the cursor's does. Every value met must be taken: read, skipped or
// walked. Once the cursor's value is taken whole, the cursor goes on after it (nextElement,
// nextMember, textFrom); no value inside it may be used after that.
class InPlaceValue {
 public:
  // The cursor's current value (not the root).
  explicit InPlaceValue(AnswerCursor& in);
  // `value`, inside `depth` arrays and objects.
  InPlaceValue(od::value value, std::size_t depth) noexcept
      : value_(value), token_(value_.raw_json_token()), depth_(depth) {}
  InPlaceValue(const InPlaceValue&) = delete;
  InPlaceValue& operator=(const InPlaceValue&) = delete;

  [[nodiscard]] Kind kind() const { return kindOf(token_); }
  [[nodiscard]] std::string_view string() { return stringOf(value_, token_); }
  [[nodiscard]] double number() const { return numberOf(token_); }
  // JSONValue::readInt(number()).
  [[nodiscard]] std::optional<std::int64_t> wholeNumber() const { return wholeNumberOf(token_); }
  [[nodiscard]] bool boolean() { return booleanOf(value_); }
  [[nodiscard]] bool takeNull() { return takeNullOf(value_, token_); }
  void skip() { skipValue(value_, token_, depth_ + 1); }

  // Calls `each(element)` for each element of this value, an array, in turn.
  template <typename Each>
  void eachElement(Each&& each) {
    if (depth_ >= kMaxDepth) unsure();
    od::array array;
    check(value_.get_array().get(array));
    od::array_iterator element;
    od::array_iterator end;
    check(array.begin().get(element));
    check(array.end().get(end));
    for (; element != end; ++element) {
      od::value value;
      check((*element).get(value));
      InPlaceValue walked(value, depth_ + 1);
      each(walked);
    }
  }

  // Calls `take(place, value)` for each member of this value, an object, whose key is among
  // `keys` (ASCII), `place` its place there; members with other keys are checked and
  // skipped. The key that followed the last one in the last object `order` saw is tried
  // first.
  template <typename Take>
  void eachMember(std::span<const std::string_view> keys, MemberOrder& order, Take&& take) {
    auto placeOf = [keys](const od::raw_json_string& key) { return placeInList(keys, key); };
    eachPlacedMember(keys, order, placeOf, take);
  }
  // As above, the keys looked up in `keys`.
  template <typename Take>
  void eachMember(const AnswerCursor::KeyPlaces& keys, MemberOrder& order, Take&& take) {
    auto placeOf = [&keys](const od::raw_json_string& key) { return keys.placeOf(plainKey(key)); };
    eachPlacedMember(keys.keys(), order, placeOf, take);
  }

 private:
  template <typename PlaceOf, typename Take>
  void eachPlacedMember(std::span<const std::string_view> keys, MemberOrder& order,
                        PlaceOf& placeOf, Take& take) {
    if (depth_ >= kMaxDepth) unsure();
    od::object object;
    check(value_.get_object().get(object));
    od::object_iterator member;
    od::object_iterator end;
    check(object.begin().get(member));
    check(object.end().get(end));
    std::size_t previous = MemberOrder::kStart;
    for (; member != end; ++member) {
      auto result = *member;
      check(result.error());
      od::field& field = result.value_unsafe();
      const std::size_t place = placeOfKey(keys, order.after(previous), field.key(), placeOf);
      InPlaceValue value(field.value(), depth_ + 1);
      if (place >= keys.size()) {
        value.skip();
        continue;
      }
      order.saw(previous, place);
      previous = place;
      take(place, value);
    }
  }

  od::value value_;
  std::string_view token_;
  std::size_t depth_;
};

}  // namespace velto::answer_walk

#endif  // VELTO_CLIENT_CORE_INTERNAL_ANSWER_WALK_H_
