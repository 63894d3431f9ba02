// Small lookups shared by the thread readers: a member under one of two key spellings, the
// text of a member that is a JSON string, and a word out of a fixed list. Internal to
// client/conversations.
//
// Not for callers outside the readers: the readers' own headers are the interface.
#ifndef VELTO_CLIENT_CONVERSATIONS_INTERNAL_JSON_LOOKUP_H_
#define VELTO_CLIENT_CONVERSATIONS_INTERNAL_JSON_LOOKUP_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto::conversations_internal {

// The member under `first` when it is present (whatever its kind, null included), else the
// member under `second`: "the first present key decides".
[[nodiscard]] inline JSONValueRef firstPresent(JSONValueRef value, std::string_view first,
                                               std::string_view second) {
  const JSONValueRef member = value[first];
  return member ? member : value[second];
}

// The text of a member that is a JSON string, copied; none for anything else.
[[nodiscard]] inline std::optional<std::string> stringOf(JSONValueRef value) {
  const auto text = value.string();
  if (!text) return std::nullopt;
  return std::string(*text);
}

// Whether the member is the JSON string `expected`, exactly.
[[nodiscard]] inline bool isString(JSONValueRef value, std::string_view expected) {
  const auto text = value.string();
  return text && *text == expected;
}

// A fixed set of keys, made at compile time, that tells whether a key is one of them
// mostly without comparing bytes: an open-addressed table of 128 slots hashed on the
// length and three of the bytes.
class KeySet {
 public:
  template <std::size_t N>
  consteval explicit KeySet(const std::array<std::string_view, N>& keys) {
    static_assert(N <= kSlots / 2, "a table at most half full");
    for (const std::string_view key : keys) {
      std::size_t at = slotOf(key);
      while (!slots_[at].empty()) at = (at + 1) % kSlots;
      slots_[at] = key;
    }
  }

  [[nodiscard]] constexpr bool contains(std::string_view key) const noexcept {
    for (std::size_t at = slotOf(key);; at = (at + 1) % kSlots) {
      const std::string_view slot = slots_[at];
      if (slot.empty()) return false;
      if (slot == key) return true;
    }
  }

 private:
  static constexpr std::size_t kSlots = 128;

  [[nodiscard]] static constexpr std::size_t slotOf(std::string_view key) noexcept {
    std::size_t mix = key.size();
    if (!key.empty()) {
      mix = mix * 31 + static_cast<unsigned char>(key.front());
      mix = mix * 31 + static_cast<unsigned char>(key[key.size() / 2]);
      mix = mix * 31 + static_cast<unsigned char>(key.back());
    }
    return (mix * 0x9E37'79B9u >> 8) % kSlots;
  }

  std::array<std::string_view, kSlots> slots_{};
};

// Whether the object `value` has a member under any of `keys` (canonical keys); false for
// anything but an object. One pass over the members: cheaper than a lookup per key when
// there are many keys and most of them are absent.
[[nodiscard]] inline bool holdsAnyKey(JSONValueRef value, const KeySet& keys) {
  const JSONValue::Object* members = value.object();
  if (members == nullptr) return false;
  return std::any_of(members->begin(), members->end(), [&](const JSONValue::Object::Member& m) {
    return keys.contains(m.canonicalKey());
  });
}

// Whether `text` is one of `words`, exactly.
template <std::size_t N>
[[nodiscard]] bool isOneOf(const std::array<std::string_view, N>& words, std::string_view text) {
  return std::find(words.begin(), words.end(), text) != words.end();
}

}  // namespace velto::conversations_internal

#endif  // VELTO_CLIENT_CONVERSATIONS_INTERNAL_JSON_LOOKUP_H_
