// The member readers that are the directory's own, built on the reading toolkit: a row key,
// an archive key and a row's conversation id. A member of the wrong JSON kind counts as
// missing. Internal to the area; every other member is read with client/core/answer_reading.h.
#ifndef VELTO_CLIENT_DIRECTORY_DIRECTORY_FIELDS_H_
#define VELTO_CLIENT_DIRECTORY_DIRECTORY_FIELDS_H_

#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto::directory_fields {

// Display text of at most 80 characters that is a placeable row key.
[[nodiscard]] std::optional<std::string> rowKey(JSONValueRef value);
// Display text of at most 80 characters that is an archivable key.
[[nodiscard]] std::optional<std::string> archiveKey(JSONValueRef value);
// Display text of at most 210 characters without a blank (U+0020): a conversation id.
[[nodiscard]] std::optional<std::string> conversationID(JSONValueRef value);

}  // namespace velto::directory_fields

#endif  // VELTO_CLIENT_DIRECTORY_DIRECTORY_FIELDS_H_
