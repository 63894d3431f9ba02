// Small lookups shared by the thread readers: a member under one of two key spellings, a
// member that is an exact string, a sequence number that is not negative, a UUID kept in the
// case it came in, a word out of a fixed list, and the members of an object under a fixed
// list of keys, found in one pass. Internal to client/conversations.
//
// Not for callers outside the readers: the readers' own headers are the interface.
#ifndef VELTO_CLIENT_CONVERSATIONS_INTERNAL_JSON_LOOKUP_H_
#define VELTO_CLIENT_CONVERSATIONS_INTERNAL_JSON_LOOKUP_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "client/core/answer_cursor.h"
#include "client/core/id_checks.h"
#include "client/core/json_value.h"
#include "client/core/text.h"
#include "client/core/member_lookup.h"

namespace velto::conversations_internal {

// The member under one of two spellings, and a member that is an exact string: the
// reading toolkit's own lookups.
using reading::firstPresent;
using reading::isString;

// A sequence number or count as JSONValue::readInt reads it (a whole number, or a string of
// digits), when it is not negative; none for a negative one and for anything readInt refuses.
[[nodiscard]] inline std::optional<std::int64_t> nonNegativeInt(JSONValueRef value) {
  const auto number = JSONValue::readInt(value);
  if (!number || *number < 0) return std::nullopt;
  return number;
}

// A UUID read as reading::uuid reads it (the display text of the member that is a UUID), but
// with its letters in the case they came in: the ids of a work delivery, of a work's latest
// source message and of a communication's work reference are kept unchanged.
[[nodiscard]] inline std::optional<std::string> uuidKeepingCase(JSONValueRef value) {
  const auto text = JSONValue::readText(value);
  if (!text) return std::nullopt;
  return uuidStringOrNil(*text);
}

// A fixed list of keys, made at compile time, that tells a key's place in the list mostly
// without comparing bytes: an open-addressed table of 128 slots hashed on the length and
// three of the bytes.
template <std::size_t N>
class KeyIndex {
 public:
  // How many keys are listed.
  static constexpr std::size_t size = N;

  consteval explicit KeyIndex(const std::array<std::string_view, N>& keys) {
    static_assert(N <= kSlots / 2, "a table at most half full");
    for (std::size_t place = 0; place < N; ++place) {
      if (keys[place].empty() || indexOf(keys[place]) != N) throw "keys are distinct, not empty";
      std::size_t at = slotOf(keys[place]);
      while (!slots_[at].key.empty()) at = (at + 1) % kSlots;
      slots_[at] = Slot{keys[place], place};
    }
  }

  // The place of `key` in the list, or N when it is not listed.
  [[nodiscard]] constexpr std::size_t indexOf(std::string_view key) const noexcept {
    for (std::size_t at = slotOf(key);; at = (at + 1) % kSlots) {
      const Slot& slot = slots_[at];
      if (slot.key.empty()) return N;
      if (text::sameBytes(slot.key, key)) return slot.place;
    }
  }
  // The place of `key`, which must be listed: a key that is not fails to compile.
  [[nodiscard]] consteval std::size_t placeOf(std::string_view key) const {
    const std::size_t place = indexOf(key);
    if (place == N) throw "not a listed key";
    return place;
  }

 private:
  static constexpr std::size_t kSlots = 128;
  struct Slot {
    std::string_view key;
    std::size_t place = 0;
  };

  [[nodiscard]] static constexpr std::size_t slotOf(std::string_view key) noexcept {
    std::size_t mix = key.size();
    if (!key.empty()) {
      mix = mix * 31 + static_cast<unsigned char>(key.front());
      mix = mix * 31 + static_cast<unsigned char>(key[key.size() / 2]);
      mix = mix * 31 + static_cast<unsigned char>(key.back());
    }
    return (mix * 0x9E37'79B9u >> 8) % kSlots;
  }

  std::array<Slot, kSlots> slots_{};
};

// The places of the keys of `Keys` (a KeyIndex over `List`) for AnswerCursor::nextMember.
template <const auto& List, const auto& Keys>
inline constexpr AnswerCursor::KeyPlaces kCursorKeys{
    std::span<const std::string_view>(List),
    [](std::string_view key) noexcept { return Keys.indexOf(key); }};

// The members of one object under the keys of `Keys` (a KeyIndex), found in one pass over
// the object's members and then looked up by key as the object itself would be:
//   const KeyedMembers<kMessageKeys> message(value);  message["role"].string();
// Cheaper than a lookup per key when the object has few members and the reader asks for
// many keys, most of them absent. A key that `Keys` does not list fails to compile. All are
// absent for anything but an object.
template <const auto& Keys>
class KeyedMembers {
 public:
  // A listed key, made from a string literal at compile time.
  class Key {
   public:
    template <std::size_t L>
    consteval Key(const char (&key)[L])  // NOLINT: implicit, so message["role"] reads
        : place_(Keys.placeOf(std::string_view(key, L - 1))) {}

   private:
    friend class KeyedMembers;
    std::size_t place_;
  };

  explicit KeyedMembers(JSONValueRef value) noexcept {
    const JSONValue::Object* object = value.object();
    if (object == nullptr) return;
    for (const JSONValue::Object::Member& member : *object) {
      const std::size_t place = Keys.indexOf(member.canonicalKey());
      if (place == kCount) continue;
      found_[place] = &member.value();
      present_ |= std::uint64_t{1} << place;
    }
  }

  [[nodiscard]] JSONValueRef operator[](Key key) const noexcept { return at(key.place_); }
  // The member under `first` when present (null included), else the one under `second`.
  [[nodiscard]] JSONValueRef firstPresent(Key first, Key second) const noexcept {
    return at(isPresent(first.place_) ? first.place_ : second.place_);
  }
  // Whether a member is present under `first` or any key listed after it.
  [[nodiscard]] bool anyPresentFrom(Key first) const noexcept {
    return (present_ >> first.place_) != 0;
  }

 private:
  static constexpr std::size_t kCount = std::remove_cvref_t<decltype(Keys)>::size;
  static_assert(kCount <= 64, "a bit of present_ per key");

  [[nodiscard]] bool isPresent(std::size_t place) const noexcept {
    return ((present_ >> place) & 1u) != 0;
  }
  [[nodiscard]] const JSONValue* at(std::size_t place) const noexcept {
    return isPresent(place) ? found_[place] : nullptr;
  }

  // Only the places marked in present_ are set: a reader asks for a few of many keys, and
  // clearing them all would cost more than the pass.
  std::uint64_t present_ = 0;
  std::array<const JSONValue*, kCount> found_;
};

// Whether `text` is one of `words`, exactly.
template <std::size_t N>
[[nodiscard]] bool isOneOf(const std::array<std::string_view, N>& words, std::string_view text) {
  return std::find(words.begin(), words.end(), text) != words.end();
}

}  // namespace velto::conversations_internal

#endif  // VELTO_CLIENT_CONVERSATIONS_INTERNAL_JSON_LOOKUP_H_
