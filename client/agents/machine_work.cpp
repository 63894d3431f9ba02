/*
 * Decodes the work state of a computer from a server answer, answers questions about it, and
 * builds and encodes a change to that state. Agent names are stored and sent as given but compared
 * lower-cased, both when looking for one that is off and when looking for repeats. The make
 * functions only report a broken rule, and encoded() writes whatever the change then holds.
 */
#include "client/agents/machine_work.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/agents/agent_time.h"
#include "client/agents/agents_api.h"
#include "client/core/answer_reader.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

std::optional<Date> MachineWork::pausedUntilDate() const {
  if (!pausedUntil) return std::nullopt;
  return AgentTime::date(*pausedUntil);
}

bool MachineWork::runs(std::string_view agent) const {
  // A missing list means no agent is off, the same result as an empty one.
  if (!agentsOff) return true;
  const std::string lowered = text::lowercased(agent);
  return std::none_of(agentsOff->begin(), agentsOff->end(), [&](const std::string& off) {
    return text::lowercased(off) == lowered;
  });
}

MachineWork StoredCoding<MachineWork>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  MachineWork work;
  work.deviceId = in.optional<std::string>("deviceId");
  work.assistant = in.optional<bool>("assistant");
  work.wakes = in.optional<bool>("wakes");
  work.agentsOff = in.optionalList<std::string>("agentsOff", static_cast<std::size_t>(reading::kListBound));
  work.paused = in.optional<bool>("paused");
  work.pausedAt = in.optional<std::string>("pausedAt");
  work.pausedUntil = in.optional<std::string>("pausedUntil");
  return work;
}

MachineWorkChange::Switch MachineWorkChange::Switch::make(std::string agent, bool on) {
  VELTO_PRE(AgentsAPI::isRef(agent), "an agent is named by its id or @slug");
  return Switch{std::move(agent), on};
}

MachineWorkChange MachineWorkChange::make(std::optional<bool> assistant,
                                          std::optional<bool> wakeSessions,
                                          std::vector<Switch> agents) {
  MachineWorkChange change{assistant, wakeSessions, std::move(agents)};
  // The checks read the stored change because the parameter has already been moved from.
  VELTO_PRE(change.agents.size() <= maxAgents, "at most 500 agents");
  VELTO_PRE(change.namesEachAgentOnce(), "each agent once");
  return change;
}

bool MachineWorkChange::namesEachAgentOnce() const {
  std::set<std::string> seen;
  return std::all_of(agents.begin(), agents.end(), [&](const Switch& entry) {
    // The insertion fails at the first repeat, which ends the search: "@Ann" and "@ann" clash.
    // Only the texts are compared, so an id and a slug of one agent pass as two.
    return seen.insert(text::lowercased(entry.agent)).second;
  });
}

JSONValue MachineWorkInput::encoded() const {
  JSONValue::Object input;
  input.insertOrAssign("deviceId", JSONValue(deviceId));
  // Presence is tested, not the value: a set false is written, while an unset switch leaves its
  // key out instead of writing null.
  if (change.assistant) input.insertOrAssign("assistant", JSONValue(*change.assistant));
  if (change.wakeSessions) input.insertOrAssign("wakeSessions", JSONValue(*change.wakeSessions));
  if (!change.agents.empty()) {
    JSONValue::Array agents;
    for (const MachineWorkChange::Switch& entry : change.agents) {
      JSONValue::Object item;
      item.insertOrAssign("agent", JSONValue(entry.agent));
      item.insertOrAssign("on", JSONValue(entry.on));
      agents.push_back(JSONValue(std::move(item)));
    }
    input.insertOrAssign("agents", JSONValue(std::move(agents)));
  }
  return JSONValue(std::move(input));
}

}  // namespace velto
