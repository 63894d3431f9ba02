// Two lookups of the reading toolkit (answer_reading.h) for members of a server's answer:
// a member under one of two key spellings, and a member that is an exact string.
//
// Pure, thread-safe, never throw.
#ifndef VELTO_CLIENT_CORE_MEMBER_LOOKUP_H_
#define VELTO_CLIENT_CORE_MEMBER_LOOKUP_H_

#include <string_view>

#include "client/core/json_value.h"

namespace velto::reading {

// The member under `first` when it is present (whatever its kind, null included), else the
// member under `second`: the first present key decides.
[[nodiscard]] inline JSONValueRef firstPresent(JSONValueRef value, std::string_view first,
                                               std::string_view second) {
  const JSONValueRef member = value[first];
  return member ? member : value[second];
}
JSONValueRef firstPresent(const JSONValue&& value, std::string_view first,
                          std::string_view second) = delete;  // would dangle

// Whether the member is the JSON string `expected`, exactly.
[[nodiscard]] inline bool isString(JSONValueRef value, std::string_view expected) {
  const auto text = value.string();
  return text && *text == expected;
}

}  // namespace velto::reading

#endif  // VELTO_CLIENT_CORE_MEMBER_LOOKUP_H_
