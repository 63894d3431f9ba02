// CollaborationRun: the run of an agent on a machine that started a collaborating work
// context, read leniently: only "requestedAt" is required, every other field is dropped
// alone when it breaks its rule.
//
// Not for the agents fleet's own runs (client/agents/agent_run.h).
#ifndef VELTO_CLIENT_COLLABORATION_COLLABORATION_RUN_H_
#define VELTO_CLIENT_COLLABORATION_COLLABORATION_RUN_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// The run that started a context. A plain value, compared field by field.
struct CollaborationRun {
  std::optional<std::string> agentName;       // "agentName", one line (oneLineText)
  std::optional<std::string> machine;         // "machine", one line (oneLineText)
  Date requestedAt;                           // "requestedAt"
  std::optional<Date> observedAt;             // "observedAt"
  std::optional<std::string> conversationID;  // "conversationId", a UUID lower-cased

  // The run in `value`: an object whose "requestedAt" is a Core timestamp (VeltoInstant);
  // else none. The other fields never refuse the run.
  [[nodiscard]] static std::optional<CollaborationRun> read(JSONValueRef value);

  // One line of text: a JSON string trimmed of spaces and tabs (not of line breaks), then
  // 1 to 200 characters with no line-break scalar (U+000A to U+000D, U+0085, U+2028,
  // U+2029) anywhere; else none.
  //   oneLineText("  Mac mini\t") -> "Mac mini";  oneLineText("a\nb") -> none
  [[nodiscard]] static std::optional<std::string> oneLineText(JSONValueRef value);

  friend bool operator==(const CollaborationRun&, const CollaborationRun&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_COLLABORATION_COLLABORATION_RUN_H_
