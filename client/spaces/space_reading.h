// The reading rules that every reader of the spaces area shares: identifiers, counts, whole
// numbers, flags, times and text lists read from one member of an answer, and the bound of
// every list the area reads.
//
// Not for the operations' own rules (internal/space_operation_rules.h).
#ifndef VELTO_CLIENT_SPACES_SPACE_READING_H_
#define VELTO_CLIENT_SPACES_SPACE_READING_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "client/core/date.h"
#include "client/core/distinct_ids.h"
#include "client/core/json_value.h"

namespace velto {

// The text of `json` (JSONValue::readText) kept only when it has at most 200 characters and
// holds no space character (U+0020): the rule of SpacesAPI::isID applied to read text. Other
// white space inside the text is kept ("a\tb" reads).
[[nodiscard]] std::optional<std::string> identifierText(JSONValueRef json);

// The words the spaces readers give where an answer gives none, and the standing words of
// the management list; byte for byte as the host shows them.
namespace space_words {
inline constexpr std::string_view someone = "Someone";
inline constexpr std::string_view anAgent = "An agent";
inline constexpr std::string_view untitledCap = "A cap";
inline constexpr std::string_view untitledDiscussion = "A discussion";
inline constexpr std::string_view untitledDraft = "A proxy";
inline constexpr std::string_view active = "active";
inline constexpr std::string_view draft = "draft";
inline constexpr std::string_view pending = "pending";
inline constexpr std::string_view waiting = "waiting";
inline constexpr std::string_view youRunIt = "you run it";
inline constexpr std::string_view runBy = "run by ";
}  // namespace space_words

namespace space_reading {

// The most elements read from any one list of an answer; later elements are not looked at.
inline constexpr std::int64_t listBound = 10000;

// A count: JSONValue::readInt of `json`, 0 when that gives none or a negative number.
[[nodiscard]] std::int64_t count(JSONValueRef json);
// The text of `json` (JSONValue::readText) cut to its first `count` characters.
[[nodiscard]] std::optional<std::string> cutText(JSONValueRef json, std::size_t count);
// A whole JSON number (strings are not taken); none when absent or negative.
[[nodiscard]] std::optional<std::int64_t> whole(JSONValueRef json);
// A time: VeltoTime::date of a string value; none for every other value.
[[nodiscard]] std::optional<Date> time(JSONValueRef json);
// A flag that defaults to `otherwise` when the value is not a JSON boolean.
[[nodiscard]] inline bool flag(JSONValueRef json, bool otherwise = false) {
  return json.boolValue().value_or(otherwise);
}
// The texts (JSONValue::readText) of the elements of an array, in order, duplicates kept;
// empty for anything but an array.
[[nodiscard]] std::vector<std::string> textList(JSONValueRef json);
// The elements of an array, at most listBound of them; empty for anything else.
[[nodiscard]] inline std::span<const JSONValue> items(JSONValueRef json) {
  return JSONValue::readItems(json, listBound);
}

using ::velto::idsAreDistinct;
using ::velto::keepFirstOfEachID;

}  // namespace space_reading
}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_READING_H_
