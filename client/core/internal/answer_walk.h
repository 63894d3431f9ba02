// The walk behind AnswerCursor, inline: simdjson On-Demand values read and checked as
// JSONValue::parse reads them. AnswerCursor runs these steps out of line for any decoder; a
// reader on a hot path (the messages of a page) walks the value the cursor is at in place,
// with InPlaceWalk, and pays no call per value. Both walk by the same steps below.
// Internal to the client library: it includes simdjson.
#ifndef VELTO_CLIENT_CORE_INTERNAL_ANSWER_WALK_H_
#define VELTO_CLIENT_CORE_INTERNAL_ANSWER_WALK_H_

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>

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
static_assert(AnswerCursor::padding == simdjson::SIMDJSON_PADDING);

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
// compared where the key lies, and only a key none of them is gets looked at whole.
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

// Checks `value`, met inside `depth` arrays and objects, and everything inside it as
// JSONValue::parse reads it, making nothing.
void validate(od::value& value, std::size_t depth);

// The kind of a value told by the first byte of its token; Unsure for a byte no value starts
// with.
inline Kind kindOf(std::string_view token) {
  switch (token.empty() ? '\0' : token.front()) {
    case '[': return Kind::array;
    case '{': return Kind::object;
    case '"': return Kind::string;
    case 't':
    case 'f': return Kind::boolean;
    case 'n': return Kind::null;
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': return Kind::number;
    default: unsure();
  }
}

// The readers of a scalar `value` whose token (white space after it included) is `token`.

inline std::string_view stringOf(od::value& value, std::string_view token) {
  if (kindOf(token) != Kind::string) unsure();
  const std::string_view quoted = trimTrailingSpace(token);
  // A string token runs to its closing quote: at least two bytes.
  if (quoted.size() < 2) unsure();
  const std::string_view content = quoted.substr(1, quoted.size() - 2);
  if (std::memchr(content.data(), '\\', content.size()) == nullptr) return content;
  std::string_view text;
  check(value.get_string().get(text));
  return text;
}

double numberOf(std::string_view token);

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

// One open array or object: its iterator and end, as a range-for over it keeps them. Made
// member by member (each iterator starts empty), not zeroed whole: one is made per record.
struct Frame {
  explicit Frame(bool array) noexcept : isArray(array) {}
  bool isArray;
  bool started = false;
  od::array_iterator element;
  od::array_iterator elementsEnd;
  od::object_iterator member;
  od::object_iterator membersEnd;
};

// The steps of a walk. A walk (AnswerCursor's state, or an InPlaceWalk) has `current`, the
// value it is at, and `token`, that value's token as the walk found it (white space after it
// included: its first byte tells its kind, and a scalar's token is its text); `frames`, its
// open arrays and objects, innermost last; and depth(), the arrays and objects around
// `current`.

template <typename Walk>
void makeCurrent(Walk& walk, od::value value) noexcept {
  walk.current = value;
  walk.token = walk.current.raw_json_token();
}

// Enters `array`, the walk's current value.
template <typename Walk>
void enterArrayOf(Walk& walk, od::array& array) {
  Frame& frame = walk.frames.emplace_back(true);
  check(array.begin().get(frame.element));
  check(array.end().get(frame.elementsEnd));
}

template <typename Walk>
void enterObjectOf(Walk& walk, od::object& object) {
  Frame& frame = walk.frames.emplace_back(false);
  check(object.begin().get(frame.member));
  check(object.end().get(frame.membersEnd));
}

// Makes the next element of the walk's innermost array current; false at its end (the array
// is left).
template <typename Walk>
bool nextElementOf(Walk& walk) {
  Frame& frame = walk.frames.back();
  if (frame.started) {
    ++frame.element;
  } else {
    frame.started = true;
  }
  if (!(frame.element != frame.elementsEnd)) {
    walk.frames.pop_back();
    return false;
  }
  od::value element;
  check((*frame.element).get(element));
  makeCurrent(walk, element);
  return true;
}

// Moves the walk to the next member of its innermost object whose key `placeOf(key)` places
// in `keys` (a place below keys.size()), and makes that member's value current; members with
// other keys are checked and skipped. The key at `expected` is tried first, by its bytes where
// they lie: a listed key is plain ASCII, so a key matching it byte for byte up to its closing
// quote is plain too. `placeOf` is given any other key as it lies, and throws Unsure for a key
// whose bytes are not its text. False at the object's end (the object is left).
template <typename Walk, typename PlaceOf>
bool nextPlacedMember(Walk& walk, std::span<const std::string_view> keys, std::size_t expected,
                      std::size_t& index, PlaceOf&& placeOf) {
  Frame& frame = walk.frames.back();
  if (frame.started) {
    ++frame.member;
  } else {
    frame.started = true;
  }
  const std::size_t count = keys.size();
  for (;; ++frame.member) {
    if (!(frame.member != frame.membersEnd)) {
      walk.frames.pop_back();
      return false;
    }
    auto result = *frame.member;
    check(result.error());
    od::field& field = result.value_unsafe();
    const od::raw_json_string key = field.key();
    if (expected < count && keys[expected].size() <= kQuickKey &&
        keyAt(key.raw(), keys[expected])) {
      index = expected;
      makeCurrent(walk, field.value());
      return true;
    }
    const std::size_t place = placeOf(key);
    if (place < count) {
      index = place;
      makeCurrent(walk, field.value());
      return true;
    }
    validate(field.value(), walk.depth() + 1);
  }
}

// The open arrays and objects of an in-place walk: the few levels of the value it reads.
class FewFrames {
 public:
  static constexpr std::size_t kMost = 8;

  Frame& emplace_back(bool array) {
    if (size_ == kMost) unsure();
    return *new (&frames_[size_++].frame) Frame(array);
  }
  [[nodiscard]] Frame& back() noexcept { return frames_[size_ - 1].frame; }
  void pop_back() noexcept { --size_; }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }

 private:
  // Room for a frame, made when it is entered (Frame holds only trivially destroyed
  // iterators).
  union Slot {
    Slot() noexcept {}
    Frame frame;
  };
  static_assert(std::is_trivially_destructible_v<Frame>);
  std::array<Slot, kMost> frames_;
  std::size_t size_ = 0;
};

// A walk over the value an AnswerCursor is at, in place, with the cursor's readers inline:
// for a reader that takes that value whole on a hot path. Each reader throws
// AnswerCursor::Unsure as the cursor's does. Once the value is taken whole, the cursor goes
// on after it (nextElement, nextMember, textFrom); the walk must not outlive that value.
class InPlaceWalk {
 public:
  // A walk at `in`'s current value (not the root).
  explicit InPlaceWalk(AnswerCursor& in);
  InPlaceWalk(const InPlaceWalk&) = delete;
  InPlaceWalk& operator=(const InPlaceWalk&) = delete;

  [[nodiscard]] Kind kind() { return kindOf(token); }
  [[nodiscard]] std::string_view string() { return stringOf(current, token); }
  [[nodiscard]] double number() { return numberOf(token); }
  [[nodiscard]] bool boolean() { return booleanOf(current); }
  [[nodiscard]] bool takeNull() { return takeNullOf(current, token); }
  void skip() { validate(current, depth() + 1); }

  void enterArray() {
    if (depth() >= kMaxDepth) unsure();
    od::array array;
    check(current.get_array().get(array));
    enterArrayOf(*this, array);
  }
  [[nodiscard]] bool nextElement() { return nextElementOf(*this); }
  void enterObject() {
    if (depth() >= kMaxDepth) unsure();
    od::object object;
    check(current.get_object().get(object));
    enterObjectOf(*this, object);
  }
  // As AnswerCursor::nextMember, the key at `expected` tried first.
  [[nodiscard]] bool nextMember(const std::string_view* keys, std::size_t count,
                                std::size_t expected, std::size_t& index) {
    const std::span<const std::string_view> listed(keys, count);
    return nextPlacedMember(*this, listed, expected, index,
                            [listed](const od::raw_json_string& key) {
                              return placeInList(listed, key);
                            });
  }
  [[nodiscard]] bool nextMember(const AnswerCursor::KeyPlaces& keys, std::size_t expected,
                                std::size_t& index) {
    return nextPlacedMember(*this, keys.keys(), expected, index,
                            [&keys](const od::raw_json_string& key) {
                              return keys.placeOf(plainKey(key));
                            });
  }

  // The arrays and objects around the current value, the cursor's included.
  [[nodiscard]] std::size_t depth() const noexcept { return outer + frames.size(); }

  od::value current;
  std::string_view token;
  FewFrames frames;
  std::size_t outer = 0;
};

}  // namespace velto::answer_walk

#endif  // VELTO_CLIENT_CORE_INTERNAL_ANSWER_WALK_H_
