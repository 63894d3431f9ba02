// AgentConversation and AgentRevoked: the conversation that belongs to an agent, and what
// revoking an agent ended, with the readers of the two tools' answers.
//
// Not the operations (AgentsAPI::conversation and AgentsAPI::revoke).
#ifndef VELTO_CLIENT_AGENTS_AGENT_REVOKED_H_
#define VELTO_CLIENT_AGENTS_AGENT_REVOKED_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto {

// An agent's conversation. A value; equality field by field.
struct AgentConversation {
  // Not empty; taken as sent.
  std::string id;
  // Trimmed; none when blank or not a string.
  std::optional<std::string> title;

  // The "conversation" object of an answer, with an "id" that is a non-empty string; none
  // otherwise.
  [[nodiscard]] static std::optional<AgentConversation> read(JSONValueRef answer);

  friend bool operator==(const AgentConversation&, const AgentConversation&) = default;
};

// What revoking an agent ended. Every field is none when the server does not send it. A
// value; equality field by field.
struct AgentRevoked {
  // When the agent was revoked, in the server's own wording (never parsed).
  std::optional<std::string> revokedAt;
  // How many of the agent's grants ended.
  std::optional<std::int64_t> grants;
  // How many caps were revoked with it.
  std::optional<std::int64_t> revokedCaps;

  // The answer of an object whose "revokedAt" is a string and whose "grants" and
  // "revokedCaps" are whole numbers, each also missing or null; none for anything else.
  [[nodiscard]] static std::optional<AgentRevoked> read(JSONValueRef answer);

  friend bool operator==(const AgentRevoked&, const AgentRevoked&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_REVOKED_H_
