// AgentSetupMade: what applying a setup draft made: the new agent, or the server's words
// when applying did not take effect, what it applied, and the permission changes that can be
// undone; with the reader of the apply tool's answer.
//
// Not the draft (agent_setup_review.h) nor the operations (AgentsAPI).
#ifndef VELTO_CLIENT_AGENTS_AGENT_SETUP_MADE_H_
#define VELTO_CLIENT_AGENTS_AGENT_SETUP_MADE_H_

#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// The outcome of applying a draft. At least one of `agent` and `problem` is held. A value;
// equality field by field.
struct AgentSetupMade {
  // The id of the agent made, when applying took effect.
  std::optional<std::string> agent;
  // What the server said when applying did not take effect.
  std::optional<std::string> problem;
  // The texts the server lists as applied, in its order.
  std::vector<std::string> applied;
  // A permission change that AgentsAPI::undoSetupDraft can undo.
  std::optional<std::string> undoChange;
  // The permission change of the agent's first run.
  std::optional<std::string> firstRunChange;

  // The outcome of an apply answer: with "effective" true the agent is the identifier text
  // of "agentId"; with false the problem is the display text of "said"; none when neither
  // results. "applied" gives its display texts (the first 1000 elements); "undo" present
  // and not null gives the identifier text of "change" as undoChange; a made agent with
  // "firstRunSeq" 1 gives it as firstRunChange. Never throws.
  [[nodiscard]] static std::optional<AgentSetupMade> read(JSONValueRef answer);

  friend bool operator==(const AgentSetupMade&, const AgentSetupMade&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_SETUP_MADE_H_
