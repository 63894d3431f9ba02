// The readers the home surfaces share beyond the reading toolkit: the bound of their lists,
// the first of several members that is a string, and the revoked mark of an agent entry.
//
// Not for general answer reading (client/core/answer_reading.h).
#ifndef VELTO_CLIENT_HOME_HOME_READING_H_
#define VELTO_CLIENT_HOME_HOME_READING_H_

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto::home_reading {

// The bound of each list an answer gives without one: far past what any person holds.
inline constexpr std::int64_t kListBound = 10'000;

// The first of `keys` whose member of `json` is a JSON string, as sent (even empty); none
// when no member is one, or when `json` is no object.
[[nodiscard]] std::optional<std::string> firstString(JSONValueRef json,
                                                     std::initializer_list<std::string_view> keys);

// The first of `keys` whose member is a non-empty JSON string; a later key is tried only
// when a member is missing or of another kind, so an empty string gives none.
[[nodiscard]] std::optional<std::string> firstFilledString(
    JSONValueRef json, std::initializer_list<std::string_view> keys);

// Whether an agent entry is an object with a revoked mark: "revokedAt" a string (any, even
// empty), "revoked" the Boolean true, or "status" the string "revoked".
[[nodiscard]] bool revoked(JSONValueRef json);

// `handle` with "@" in front unless it already starts with "@".
[[nodiscard]] std::string handle(std::string_view slug);

}  // namespace velto::home_reading

#endif  // VELTO_CLIENT_HOME_HOME_READING_H_
