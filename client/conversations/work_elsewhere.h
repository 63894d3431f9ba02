// WorkElsewhere: another computer that delegated work may run on, and its name, with its
// lenient reader.
//
// Not for the computers of the account (client/agents/).
#ifndef VELTO_CLIENT_CONVERSATIONS_WORK_ELSEWHERE_H_
#define VELTO_CLIENT_CONVERSATIONS_WORK_ELSEWHERE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto {

// A computer and its name; compared field by field. A plain value, safe to share between
// threads when not modified.
struct WorkElsewhere {
  std::string deviceID;  // lower-case UUID
  std::string label;     // 1 to 200 characters

  // The longest label, in characters.
  static constexpr std::size_t maximumLabel = 200;

  // The computer `deviceID` (stored lower-cased) named `label` (stored unchanged).
  // Precondition "a computer and its name": the id is a UUID in any case and the label has
  // 1 to 200 characters; when broken it is reported and the value made all the same.
  [[nodiscard]] static WorkElsewhere make(std::string_view deviceID, std::string label);

  // The computer of a JSON object whose "deviceId" (display text) is a UUID and whose
  // "label" is display text of at most 200 characters; none otherwise. Never throws.
  [[nodiscard]] static std::optional<WorkElsewhere> read(JSONValueRef json);

  friend bool operator==(const WorkElsewhere&, const WorkElsewhere&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_WORK_ELSEWHERE_H_
