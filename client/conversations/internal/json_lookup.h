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

// Whether `text` is one of `words`, exactly.
template <std::size_t N>
[[nodiscard]] bool isOneOf(const std::array<std::string_view, N>& words, std::string_view text) {
  return std::find(words.begin(), words.end(), text) != words.end();
}

}  // namespace velto::conversations_internal

#endif  // VELTO_CLIENT_CONVERSATIONS_INTERNAL_JSON_LOOKUP_H_
