// AgentRunPage and AgentWake: the answers of the run list tool (a page of an agent's runs and
// the cursor of the next page) and of waking an agent (how the wake was delivered, why it is
// held, and the run it started).
//
// Not the run itself (AgentRun) nor the operations that ask for them (AgentsAPI).
#ifndef VELTO_CLIENT_AGENTS_AGENT_RUN_PAGE_H_
#define VELTO_CLIENT_AGENTS_AGENT_RUN_PAGE_H_

#include <optional>
#include <string>
#include <vector>

#include "client/agents/agent_run.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One page of runs. A value; equality member by member.
struct AgentRunPage {
  std::vector<AgentRun> runs;
  // The cursor of the next page, as sent; none on the last page.
  std::optional<std::string> next;

  // The most elements of "runs" (or "cycles") read.
  static constexpr std::size_t maxRuns = 1000;

  friend bool operator==(const AgentRunPage&, const AgentRunPage&) = default;
};

// Decodes "runs" when present and not null (even empty), else "cycles": an array whose first
// maxRuns elements are read with AgentRun::read, those that give no run dropped; "next",
// else "nextCursor", a string. A key of another kind fails. Never encoded.
template <>
struct StoredCoding<AgentRunPage> {
  static AgentRunPage decode(const JSONValue& value, StoredPath& path);
};

// The answer of waking an agent. A value; equality member by member.
struct AgentWake {
  std::optional<std::string> delivery;
  std::optional<std::string> holdReason;
  // The run the wake started, as sent.
  std::optional<JSONValue> cycle;

  // AgentRun::read of `cycle`; none without one.
  [[nodiscard]] std::optional<AgentRun> run() const;

  friend bool operator==(const AgentWake&, const AgentWake&) = default;
};

VELTO_STORED_FIELDS(AgentWake, delivery, holdReason, cycle)

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_RUN_PAGE_H_
