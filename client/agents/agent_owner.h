// The owners an agent can work for (the person themself or one of their orgs): one owner
// (AgentOwner) and the list the setup offers (AgentOwners).
//
// Not the operation that reads them (AgentsAPI::owners).
#ifndef VELTO_CLIENT_AGENTS_AGENT_OWNER_H_
#define VELTO_CLIENT_AGENTS_AGENT_OWNER_H_

#include <optional>
#include <string>
#include <vector>

namespace velto {

// One owner an agent can work for. A value; equality member by member.
struct AgentOwner {
  std::string id;    // 1 to 64 characters, as the server gives it
  std::string name;  // not empty
  bool personal = false;  // the person themself rather than an org
  bool admin = false;     // the person administers it

  // An owner, stored unchanged. Reports "an org is named by its id" (1 to 64 characters)
  // and "an org has a name" (not empty) when broken.
  [[nodiscard]] static AgentOwner make(std::string id, std::string name, bool personal, bool admin);

  friend bool operator==(const AgentOwner&, const AgentOwner&) = default;
};

// The owners an agent can work for, and the org the person works in now. A value.
struct AgentOwners {
  std::vector<AgentOwner> owners;  // distinct ids, in the order read
  std::optional<std::string> current;

  // The first personal owner.
  [[nodiscard]] std::optional<AgentOwner> personal() const;
  // The owners that are not personal, the admin ones first, order kept otherwise.
  [[nodiscard]] std::vector<AgentOwner> companies() const;

  friend bool operator==(const AgentOwners&, const AgentOwners&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_OWNER_H_
