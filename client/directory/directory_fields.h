// The member readers the directory's row records share: text, count, flag, time, row key
// and archive key. A member of the wrong JSON kind counts as missing. Internal to the area.
#ifndef VELTO_CLIENT_DIRECTORY_DIRECTORY_FIELDS_H_
#define VELTO_CLIENT_DIRECTORY_DIRECTORY_FIELDS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto::directory_fields {

// A trimmed string or a whole number's digits; none when empty.
[[nodiscard]] std::optional<std::string> text(JSONValueRef value);
// A whole number; none or negative gives 0.
[[nodiscard]] std::int64_t count(JSONValueRef value);
[[nodiscard]] bool flag(JSONValueRef value, bool fallback = false);
[[nodiscard]] std::optional<Date> time(JSONValueRef value);
// Text of at most 80 characters that is a placeable row key.
[[nodiscard]] std::optional<std::string> rowKey(JSONValueRef value);
// Text of at most 80 characters that is an archivable key.
[[nodiscard]] std::optional<std::string> archiveKey(JSONValueRef value);
// Whether `text` has at most `max` characters.
[[nodiscard]] bool atMost(const std::string& text, std::size_t max);

}  // namespace velto::directory_fields

#endif  // VELTO_CLIENT_DIRECTORY_DIRECTORY_FIELDS_H_
