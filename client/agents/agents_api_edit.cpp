// Edits to an agent's standing setup: AgentsAPI::edit.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "client/agents/agents_api.h"
#include "client/agents/agent_edit.h"
#include "client/core/answer_reading.h"
#include "client/core/tool_calls.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;

// The tool input, built by the operation: the agent, the revision, the reason when given
// (even empty), "dryRun" only as true, and the edit's fields spread into the same object
// ("schedule" null for a removal).
struct AgentEditInput {
  std::string agent;
  std::int64_t expectedRevision = 0;
  std::optional<std::string> why;
  std::optional<bool> dryRun;  // true, or none for a real edit
  AgentEdit change;

  [[nodiscard]] JSONValue encoded() const {
    VELTO_REQUIRE(!(change.schedule && change.clearsSchedule), "a schedule is set or removed, not both");
    JSONValue::Object input{{"agent", agent}, {"expectedRevision", expectedRevision}};
    if (why) input.insertOrAssign("why", *why);
    if (dryRun) input.insertOrAssign("dryRun", true);
    if (change.purpose) input.insertOrAssign("purpose", *change.purpose);
    if (change.responsibilities) input.insertOrAssign("responsibilities", *change.responsibilities);
    if (change.schedule) input.insertOrAssign("schedule", change.schedule->encoded());
    if (change.clearsSchedule) input.insertOrAssign("schedule", nullptr);
    if (change.budget) {
      JSONValue::Object budget;
      for (const auto& [name, limit] : *change.budget) budget.insertOrAssign(name, limit);
      input.insertOrAssign("budget", std::move(budget));
    }
    if (change.wakeByPeers) input.insertOrAssign("wakeByPeers", *change.wakeByPeers);
    if (change.twoWay) input.insertOrAssign("twoWay", *change.twoWay);
    return input;
  }
};

}  // namespace

AgentEditAnswer AgentsAPI::edit(const AgentsEditRequest& request) const {
  const auto& agent = request.agent;
  const auto& revision = request.revision;
  const auto& change = request.change;
  const auto& why = request.why;
  const auto& dryRun = request.dryRun;
  VELTO_REQUIRE(isRef(agent), "an agent is named by its id or @slug");
  VELTO_REQUIRE(revision >= 0, "a revision is not negative");
  VELTO_REQUIRE(!change.isEmpty(), "an edit changes something");
  VELTO_REQUIRE(change.hasValidBudget(), "limits are whole numbers, not negative");
  VELTO_REQUIRE(!why || reading::hasCharacters(*why, 0, 2000), "a reason of at most 2000 characters");
  const AgentEditInput input{agent, revision, why, dryRun ? std::optional<bool>(true) : std::nullopt, change};
  return tools.call<AgentEditAnswer>("velto_agent_edit", input.encoded(), kTimeout);
}

}  // namespace velto
