#include "client/agents/machine.h"

#include <algorithm>

#include "client/agents/internal/agent_reading.h"

namespace velto {

bool Machine::isOnline() const {
  if (online) return *online;
  if (claimedWithin90s) return *claimedWithin90s;
  return state == "online";
}

std::string Machine::title() const {
  return agents_internal::firstFilled({&name}).value_or(std::string(untitled));
}

std::optional<MachinePresence> Machine::presence() const {
  if (!presenceValue) return std::nullopt;
  return MachinePresence::read(*presenceValue);
}

std::optional<MachineAssistant> Machine::assistant() const {
  if (!assistantValue) return std::nullopt;
  return MachineAssistant::read(*assistantValue);
}

std::vector<AgentRun> Machine::liveRuns() const {
  const JSONValue::Array* items = JSONValueRef(runs).array();
  if (items == nullptr) return {};
  return AgentRun::readAll({items->data(), items->size()});
}

bool Machine::reportsAbsent(std::string_view tool) const {
  if (!clis) return false;
  const auto entry = std::find_if(clis->begin(), clis->end(),
                                  [&](const CLI& cli) { return cli.name == tool; });
  return entry != clis->end() && entry->present == false;
}

}  // namespace velto
