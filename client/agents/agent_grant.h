// AgentGrant: what one agent of the fleet was granted (which keys, whether it asks first,
// how long its caps may live, whether the grant was revoked), read from the raw grant a
// fleet-list agent carries.
//
// Not the setting of a grant (AgentsAPI::setApproval) nor the access area's tool grants.
#ifndef VELTO_CLIENT_AGENTS_AGENT_GRANT_H_
#define VELTO_CLIENT_AGENTS_AGENT_GRANT_H_

#include <cstdint>
#include <optional>

#include "client/core/json_value.h"

namespace velto {

// An agent's grant. A value; equality member by member.
struct AgentGrant {
  // Which keys the agent may use: at most `ceiling` of them, or all (ceiling none).
  struct Keys {
    std::optional<std::int64_t> ceiling;

    [[nodiscard]] static Keys all() { return Keys{}; }
    [[nodiscard]] static Keys atMost(std::int64_t count) { return Keys{count}; }
    [[nodiscard]] bool isAll() const { return !ceiling.has_value(); }

    friend bool operator==(const Keys&, const Keys&) = default;
  };

  Keys keys;
  bool asksFirst = true;
  std::optional<std::int64_t> maxCapTTLSeconds;
  bool revoked = false;

  // The grant of a JSON object; none for anything else. `keys`: a ceiling of "keys" when it
  // is a whole number of at least 0, else of the length of a "keys" array, else all.
  // `asksFirst` is false only for "approvalMode" exactly "auto"; `maxCapTTLSeconds` is
  // "maxCapTtlSeconds" as a whole number (no bound); `revoked` the "revoked" flag (false
  // unless a boolean says so).
  [[nodiscard]] static std::optional<AgentGrant> read(JSONValueRef value);

  friend bool operator==(const AgentGrant&, const AgentGrant&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_GRANT_H_
