// AgentsRevokeRequest: how AgentsAPI::revoke revokes an agent, built with designated initialisers:
// `agents.revoke({.agent = id, .revokeCaps = true})`.
//
// Not the operation itself (AgentsAPI::revoke), whose comment says what each member means.
#ifndef VELTO_CLIENT_AGENTS_AGENTS_REVOKE_REQUEST_H_
#define VELTO_CLIENT_AGENTS_AGENTS_REVOKE_REQUEST_H_

#include <optional>
#include <string>

namespace velto {

// The arguments of AgentsAPI::revoke, by name; `agent` is required. A plain value.
struct AgentsRevokeRequest {
  std::string agent;
  std::optional<std::string> why = std::nullopt;
  bool revokeCaps = false;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENTS_REVOKE_REQUEST_H_
