// NewStandingAgent: a standing agent the person asks Velto to make (its slug, purpose,
// standing words, schedule, limits and spaces) with its rules and its input form; and
// AgentCreated, the server's answer with the agent it made.
//
// Not the operation (AgentsAPI::create) nor later edits of an agent (agent_edit.h).
#ifndef VELTO_CLIENT_AGENTS_NEW_STANDING_AGENT_H_
#define VELTO_CLIENT_AGENTS_NEW_STANDING_AGENT_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/agents/agent_edit.h"
#include "client/core/json_value.h"

namespace velto {

// A standing agent to be made. A value; equality field by field. Characters are counted as
// a person sees them.
struct NewStandingAgent {
  std::string slug;
  // Stored untrimmed.
  std::string purpose;
  // The agent's standing words; may be empty.
  std::optional<std::string> responsibilities = std::nullopt;
  std::optional<AgentSchedule> schedule = std::nullopt;
  // Named limits; the names are the caller's.
  std::optional<std::map<std::string, std::int64_t>> budget = std::nullopt;
  // Sent only when set.
  std::optional<bool> wakeByPeers = std::nullopt;
  // The ids of the spaces the agent joins.
  std::optional<std::vector<std::string>> spaces = std::nullopt;

  // The value `agent`, built with designated initialisers
  // (`NewStandingAgent::make({.slug = "trips", .purpose = "Plans trips"})`), unchanged. Reports each broken rule, in this order, and
  // builds it all the same: "1 to 20 spaces, each once, by their ids" (AgentSpace::isID),
  // "a slug: a lowercase letter, then 1 to 40 lowercase letters, digits or hyphens", "what
  // it is for, in 1 to 4000 characters" (not blank; at most 4000 as given), "standing words
  // of at most 40000 characters" and "limits are whole numbers, not negative" (names not
  // empty).
  [[nodiscard]] static NewStandingAgent make(NewStandingAgent agent);

  // Whether `text` is a slug: an ASCII lower-case letter, then 1 to 40 lower-case letters,
  // digits or hyphens.
  [[nodiscard]] static bool isSlug(std::string_view text);

  // Whether every rule of make holds.
  [[nodiscard]] bool keepsItsRules() const;

  // The input of the create tool: "slug" and "purpose", and each other field only when set
  // ("schedule" as AgentSchedule::encoded, an empty budget as {}).
  [[nodiscard]] JSONValue encoded() const;

  friend bool operator==(const NewStandingAgent&, const NewStandingAgent&) = default;
};

// The server's answer to making a standing agent. A value; equality field by field.
struct AgentCreated {
  // The agent made, as the server describes it.
  JSONValue agent;
  // The server's replayed flag, carried back unread.
  std::optional<bool> replayed;

  // The answer of an object holding "agent" (not null) and a "replayed" that is a boolean,
  // null or missing; none otherwise.
  [[nodiscard]] static std::optional<AgentCreated> read(JSONValueRef answer);

  // The agent's "slug" when it is a string (untrimmed, possibly empty).
  [[nodiscard]] std::optional<std::string> slug() const;
  // The agent's "agentId" when a string, else its "id" when a string.
  [[nodiscard]] std::optional<std::string> id() const;
  // The slug with one leading "@" (kept when it already has one); none without a slug.
  [[nodiscard]] std::optional<std::string> handle() const;

  friend bool operator==(const AgentCreated&, const AgentCreated&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_NEW_STANDING_AGENT_H_
