/*
 * Turns one JSON object into a presence: the state word alone decides whether there is a result,
 * while each time may be absent without failing the reading.
 */
#include "client/agents/machine_presence.h"

#include "client/agents/internal/agent_reading.h"

namespace velto {

std::optional<MachinePresence> MachinePresence::read(JSONValueRef value) {
  const auto word = value["state"].string();
  if (!word) return std::nullopt;
  const auto state = fromRawValue<State>(*word);
  if (!state) return std::nullopt;
  return MachinePresence{*state, agents_internal::agentTimeOf(value["lastClaimAt"]),
                         agents_internal::agentTimeOf(value["lastSeenAt"]),
                         agents_internal::agentTimeOf(value["pausedUntil"])};
}

}  // namespace velto
