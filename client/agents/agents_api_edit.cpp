// Edits to an agent's standing setup: AgentsAPI::edit.
#include <string>

#include "client/agents/agents_api.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;

// The tool input: the agent, the revision, the reason and the dry-run flag with the edit's
// fields spread into the same object ("schedule" null for a removal).
JSONValue editInput(const std::string& agent, std::int64_t revision, const AgentEdit& edit,
                    const std::optional<std::string>& why, bool dryRun) {
  VELTO_REQUIRE(!(edit.schedule && edit.clearsSchedule), "a schedule is set or removed, not both");
  JSONValue::Object input{{"agent", agent}, {"expectedRevision", revision}};
  if (why) input.insertOrAssign("why", *why);
  if (dryRun) input.insertOrAssign("dryRun", true);
  if (edit.purpose) input.insertOrAssign("purpose", *edit.purpose);
  if (edit.responsibilities) input.insertOrAssign("responsibilities", *edit.responsibilities);
  if (edit.schedule) input.insertOrAssign("schedule", edit.schedule->encoded());
  if (edit.clearsSchedule) input.insertOrAssign("schedule", nullptr);
  if (edit.budget) {
    JSONValue::Object budget;
    for (const auto& [name, limit] : *edit.budget) budget.insertOrAssign(name, limit);
    input.insertOrAssign("budget", std::move(budget));
  }
  if (edit.wakeByPeers) input.insertOrAssign("wakeByPeers", *edit.wakeByPeers);
  if (edit.twoWay) input.insertOrAssign("twoWay", *edit.twoWay);
  return input;
}

}  // namespace

AgentEditAnswer AgentsAPI::edit(const std::string& agent, std::int64_t revision, const AgentEdit& change,
                                const std::optional<std::string>& why, bool dryRun) const {
  VELTO_REQUIRE(isRef(agent), "an agent is named by its id or @slug");
  VELTO_REQUIRE(revision >= 0, "a revision is not negative");
  VELTO_REQUIRE(!change.isEmpty(), "an edit changes something");
  VELTO_REQUIRE(change.hasValidBudget(), "limits are whole numbers, not negative");
  VELTO_REQUIRE(!why || reading::hasCharacters(*why, 0, 2000), "a reason of at most 2000 characters");
  return tools.call<AgentEditAnswer>("velto_agent_edit", editInput(agent, revision, change, why, dryRun),
                                     kTimeout);
}

}  // namespace velto
