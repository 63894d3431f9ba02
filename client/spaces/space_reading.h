// The reading rules that are the spaces area's own: identifiers, UUIDs as sent, counts the
// answer may leave out, the words the readers give where an answer gives none (space_words.h,
// also reachable through this header), and the bound of every list the area reads. Every other member is read with the reading toolkit
// (client/core/answer_reading.h).
//
// Not for the operations' own rules (internal/space_operation_rules.h).
#ifndef VELTO_CLIENT_SPACES_SPACE_READING_H_
#define VELTO_CLIENT_SPACES_SPACE_READING_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/distinct_ids.h"
#include "client/core/json_value.h"
#include "client/spaces/space_words.h"

namespace velto {

// The text of `json` (JSONValue::readText) kept only when it has at most 200 characters and
// holds no space character (U+0020): the rule of SpacesAPI::isID applied to read text. Other
// white space inside the text is kept ("a\tb" reads).
[[nodiscard]] std::optional<std::string> identifierText(JSONValueRef json);

namespace space_reading {

// The most elements read from any one list of an answer; later elements are not looked at.
inline constexpr std::int64_t listBound = 10000;

// A count the answer may leave out: JSONValue::readInt of `json` (a whole number or a string
// of digits), 0 for a negative one, none when readInt gives none.
[[nodiscard]] std::optional<std::int64_t> countWhenGiven(JSONValueRef json);

// The list rules of distinct_ids.h, also reachable through this header.
using ::velto::idsAreDistinct;
using ::velto::keepFirstOfEachID;

}  // namespace space_reading
}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_READING_H_
