// AgentIdentity: what an agent says about who it is, as AgentIdentityPresentation::ownLine
// reads it, built with designated initialisers:
// `AgentIdentityPresentation::ownLine({.kind = kind, .wake = wake, .name = name, ...})`.
//
// Not the line itself (agent_identity_presentation.h) nor the records that carry these facts.
#ifndef VELTO_CLIENT_CONVERSATIONS_AGENT_IDENTITY_H_
#define VELTO_CLIENT_CONVERSATIONS_AGENT_IDENTITY_H_

#include <optional>
#include <string>

namespace velto {

// One agent's identity. `name` is required; each other member is none when the agent does
// not say. A plain value.
struct AgentIdentity {
  std::optional<std::string> kind = std::nullopt;
  std::optional<std::string> wake = std::nullopt;
  std::optional<std::string> computer = std::nullopt;
  std::string name;
  std::optional<std::string> system = std::nullopt;
  std::optional<std::string> host = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_AGENT_IDENTITY_H_
