// AgentSystemIdentity: what an outside agent system's agent says about where it works, as
// AgentIdentityPresentation::worksWithItsTools reads it, built with designated initialisers:
// `worksWithItsTools({.kind = kind, .wake = wake, .system = system, .host = host})`.
//
// Not the line itself (agent_identity_presentation.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_AGENT_SYSTEM_IDENTITY_H_
#define VELTO_CLIENT_CONVERSATIONS_AGENT_SYSTEM_IDENTITY_H_

#include <optional>
#include <string>

namespace velto {

// One agent's system and place; each member is none when the agent does not say. A plain
// value.
struct AgentSystemIdentity {
  std::optional<std::string> kind = std::nullopt;
  std::optional<std::string> wake = std::nullopt;
  std::optional<std::string> system = std::nullopt;
  std::optional<std::string> computer = std::nullopt;
  std::optional<std::string> host = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_AGENT_SYSTEM_IDENTITY_H_
