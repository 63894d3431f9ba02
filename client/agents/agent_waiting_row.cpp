/*
 * Turns one JSON object into a waiting row; an unusable "ref" rejects the row, while an unusable
 * path falls back to the default page.
 */
#include "client/agents/agent_waiting_row.h"

#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"

namespace velto {

std::optional<AgentWaitingRow> AgentWaitingRow::read(JSONValueRef json) {
  auto ref = reading::word(json["ref"], 200);
  if (!ref) return std::nullopt;
  return AgentWaitingRow{std::move(*ref), readRowKind(json["kind"]),
                         agents_internal::trimmedSitePath(json["path"], 300).value_or(std::string(defaultPath))};
}

}  // namespace velto
