// AgentsSaveComputerAccessRequest: what AgentsAPI::saveComputerAccess saves, built with designated
// initialisers:
// `agents.saveComputerAccess({.agent = id, .review = r, .mutationKey = k, .change = c})`.
//
// Not the operation itself (AgentsAPI::saveComputerAccess), whose comment says what each member
// means.
#ifndef VELTO_CLIENT_AGENTS_AGENTS_SAVE_COMPUTER_ACCESS_REQUEST_H_
#define VELTO_CLIENT_AGENTS_AGENTS_SAVE_COMPUTER_ACCESS_REQUEST_H_

#include <optional>
#include <string>

#include "client/agents/managed_setup_change.h"

namespace velto {

// The arguments of AgentsAPI::saveComputerAccess, by name; `agent`, `review`, `mutationKey` and
// `change` are required. A plain value.
struct AgentsSaveComputerAccessRequest {
  std::string agent;
  std::string review;
  std::string mutationKey;
  ComputerAccessChange change;
  std::optional<std::string> journey = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENTS_SAVE_COMPUTER_ACCESS_REQUEST_H_
