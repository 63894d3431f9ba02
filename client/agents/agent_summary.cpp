/*
 * Interprets the loosely typed facts an agent summary keeps as sent, afresh on each call with
 * nothing cached. Unusable content in one of them affects only the readings built on it, not the
 * decoded summary.
 */
#include "client/agents/agent_summary.h"

#include "client/agents/agent_marks.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"

namespace velto {

std::optional<AgentKind> AgentSummary::agentKind() const { return fromRawValue<AgentKind>(kind); }

std::optional<std::string> AgentSummary::managedState() const {
  return reading::string(JSONValueRef(managedValue)["state"]);
}

std::optional<AgentsRow> AgentSummary::row() const {
  if (!rowValue) return std::nullopt;
  return AgentsRow::read(*rowValue);
}

std::optional<std::string> AgentSummary::face() const {
  // A face of the agent's own settles the answer, whatever the emoji check makes of it; the row is
  // consulted only without one.
  if (faceValue) return AgentMarks::emoji(*faceValue);
  const auto fromRow = row();
  if (fromRow && fromRow->face) return AgentMarks::emoji(*fromRow->face);
  return std::nullopt;
}

std::optional<MachinePresence> AgentSummary::presence() const {
  if (!presenceValue) return std::nullopt;
  return MachinePresence::read(*presenceValue);
}

std::optional<AgentAnswering> AgentSummary::answering() const {
  if (!answeringValue) return std::nullopt;
  return AgentAnswering::read(*answeringValue);
}

std::string AgentSummary::handle() const {
  // Slugs "nova" and "@nova" both give "@nova"; the fallback name gets no "@".
  if (!slug || slug->empty()) return name;
  return slug->starts_with('@') ? *slug : "@" + *slug;
}

std::string AgentSummary::reference() const {
  // The slug is tested again because handle() would otherwise fall back to the name, and the id is
  // wanted then.
  if (agentKind() == AgentKind::standing && slug && !slug->empty()) return handle();
  return id;
}

std::optional<std::string> AgentSummary::machineName() const {
  const JSONValueRef value(machine);
  std::optional<std::string> taken;
  if (value.object() != nullptr) {
    // A blank "name" string still wins over "machineName", so the result is none.
    taken = value["name"].string() ? reading::string(value["name"])
                                   : reading::string(value["machineName"]);
  } else {
    taken = reading::string(value);
  }
  if (!taken || text::trimmed(*taken).empty()) return std::nullopt;
  return taken;
}

bool AgentSummary::isLive() const {
  if (revokedAt) return false;
  return status != "revoked" && status != "retired";
}

std::optional<AgentGrant> AgentSummary::grantSummary() const {
  if (!grant) return std::nullopt;
  return AgentGrant::read(*grant);
}

}  // namespace velto
