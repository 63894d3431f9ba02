// AgentsMachinesRequest: how AgentsAPI::machines reads the fleet, built with designated
// initialisers:
// `agents.machines({.refreshModels = true})`.
//
// Not the operation itself (AgentsAPI::machines), whose comment says what each member means.
#ifndef VELTO_CLIENT_AGENTS_AGENTS_MACHINES_REQUEST_H_
#define VELTO_CLIENT_AGENTS_AGENTS_MACHINES_REQUEST_H_

namespace velto {

// The arguments of AgentsAPI::machines, by name; every member may be left out. A plain value.
struct AgentsMachinesRequest {
  bool refreshModels = false;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENTS_MACHINES_REQUEST_H_
