// The reading rules shared by the readers of the access page (people, levels, treatment,
// rules, caps and spaces): a member's text, cut to a length or refused above it, flags,
// times, bounded lists and keeping the first element of each id.
//
// Not for the grant readers, which read camelCase and snake_case keys; these readers read
// the keys exactly as named. Internal to client/access.
#ifndef VELTO_CLIENT_ACCESS_INTERNAL_ACCESS_PAGE_READING_H_
#define VELTO_CLIENT_ACCESS_INTERNAL_ACCESS_PAGE_READING_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "client/core/date.h"
#include "client/core/distinct_ids.h"
#include "client/core/json_value.h"

namespace velto::access_page_reading {

// The text of member `key` (JSONValue::readText): a trimmed string, none when nothing is
// left, or a whole number below 9e15 as digits. None when `json` is not an object.
[[nodiscard]] std::optional<std::string> text(JSONValueRef json, std::string_view key);

// The first `count` characters (grapheme clusters) of `text`.
[[nodiscard]] std::string cut(std::string text, std::size_t count);

// The text of `key` cut to `count` characters; none when missing.
[[nodiscard]] std::optional<std::string> cutText(JSONValueRef json, std::string_view key,
                                                 std::size_t count);

// The text of `key` cut to `count` characters; empty when missing.
[[nodiscard]] std::string cutTextOrEmpty(JSONValueRef json, std::string_view key,
                                         std::size_t count);

// The text of `key` when it has at most `count` characters; none when it is missing or
// longer (a longer text is refused, not cut).
[[nodiscard]] std::optional<std::string> boundedText(JSONValueRef json, std::string_view key,
                                                     std::size_t count);

// Whether `text` has at most `count` characters.
[[nodiscard]] bool hasAtMost(std::string_view text, std::size_t count);

// The value of member `key` when it is a JSON boolean; false otherwise.
[[nodiscard]] inline bool flag(JSONValueRef json, std::string_view key) {
  return json[key].boolValue().value_or(false);
}

// VeltoTime::date of member `key` when it is a string; none for every other value.
[[nodiscard]] std::optional<Date> time(JSONValueRef json, std::string_view key);

// The first `count` elements of member `key` when it is an array; empty otherwise.
[[nodiscard]] inline std::span<const JSONValue> list(JSONValueRef json, std::string_view key,
                                                     std::int64_t count) {
  return JSONValue::readItems(json[key], count);
}

using ::velto::idsAreDistinct;
using ::velto::keepFirstOfEachID;

}  // namespace velto::access_page_reading

#endif  // VELTO_CLIENT_ACCESS_INTERNAL_ACCESS_PAGE_READING_H_
