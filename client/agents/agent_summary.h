// AgentSummary: one agent of the person's fleet as the agent list gives it, decoded from
// one element of the list's "agents" through its stored form.
//
// For now it holds the fields that other areas read (id, kind, name, slug); the rest of the
// agent's facts and their readers join it with the fleet list.
#ifndef VELTO_CLIENT_AGENTS_AGENT_SUMMARY_H_
#define VELTO_CLIENT_AGENTS_AGENT_SUMMARY_H_

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One agent of the fleet, identified by `id`; compared member by member. Decoding requires
// "id", "kind" and "name" as strings; "slug" may be missing or null, and a slug of another
// kind fails the decoding (so the whole answer is unreadable).
struct AgentSummary {
  std::string id;
  std::string kind;                 // the raw value of the agent's kind ("standing", ...)
  std::string name;
  std::optional<std::string> slug;  // the handle without or with its "@"

  friend bool operator==(const AgentSummary&, const AgentSummary&) = default;
};

VELTO_STORED_FIELDS(AgentSummary, id, kind, name, slug)

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_SUMMARY_H_
