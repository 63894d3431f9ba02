// AgentsEditRequest: the change AgentsAPI::edit makes, built with designated initialisers:
// `agents.edit({.agent = id, .revision = 3, .change = edit})`.
//
// Not the operation itself (AgentsAPI::edit), whose comment says what each member means.
#ifndef VELTO_CLIENT_AGENTS_AGENTS_EDIT_REQUEST_H_
#define VELTO_CLIENT_AGENTS_AGENTS_EDIT_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/agents/agent_edit.h"

namespace velto {

// The arguments of AgentsAPI::edit, by name; `agent`, `revision` and `change` are required. A plain
// value.
struct AgentsEditRequest {
  std::string agent;
  std::int64_t revision;
  AgentEdit change;
  std::optional<std::string> why = std::nullopt;
  bool dryRun = false;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENTS_EDIT_REQUEST_H_
