/*
 * Reads who answers for the assistant, giving nothing when the members contradict each other.
 */
#include "client/agents/agent_answering.h"

#include "client/core/answer_reading.h"

namespace velto {

std::optional<AgentAnswering> AgentAnswering::read(JSONValueRef value) {
  const auto word = value["by"].string();
  if (!word) return std::nullopt;
  const auto by = fromRawValue<By>(*word);
  const auto online = reading::whole(value["machinesOnline"]);
  const auto machines = reading::whole(value["machines"]);
  if (!by || !online || !machines) return std::nullopt;
  auto reason = reading::trimmedText(value["waitingReason"]);
  // Both must hold or neither: waiting without a reason is refused, and so is cloud with one.
  if (reason.has_value() != (*by == By::waiting)) return std::nullopt;
  // A machine cannot be answering while zero are online.
  if (*by == By::machine && *online < 1) return std::nullopt;
  return AgentAnswering{*by, std::move(reason), *online, *machines};
}

}  // namespace velto
