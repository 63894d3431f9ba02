// Connecting and allowing outside agents: the keys an agent is given (AgentKeysChoice), a
// request to connect a new agent (AgentConnectRequest) and the connection the server makes
// (AgentConnection), the person's decision on an agent's own request to connect
// (AgentAllowDecision) and its outcome (AgentAllowed), and the reader of request links
// (AgentRegistrationLink).
//
// Not the operations (AgentsAPI::connect and allow). Connection codes and MCP addresses are
// credentials: no text form of these records shows them.
#ifndef VELTO_CLIENT_AGENTS_AGENT_CONNECT_H_
#define VELTO_CLIENT_AGENTS_AGENT_CONNECT_H_

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// Which of the person's keys an agent is given: only some, by id and in order, or all. A
// value; equal when both are all, or both only with equal lists.
struct AgentKeysChoice {
  struct Only {
    std::vector<std::string> ids;
    friend bool operator==(const Only&, const Only&) = default;
  };
  struct All {
    friend bool operator==(const All&, const All&) = default;
  };

  std::variant<Only, All> value;

  // The most keys a choice names, and the longest key id.
  static constexpr std::size_t maxKeys = 50;
  static constexpr std::size_t maxKeyID = 40;

  [[nodiscard]] static AgentKeysChoice only(std::vector<std::string> ids) { return {Only{std::move(ids)}}; }
  [[nodiscard]] static AgentKeysChoice all() { return {All{}}; }

  // The ids of an `only` choice; null for all.
  [[nodiscard]] const std::vector<std::string>* ids() const&;
  const std::vector<std::string>* ids() const&& = delete;  // would dangle
  // Whether the choice is all, or at most maxKeys ids of 1 to maxKeyID characters each.
  [[nodiscard]] bool isWithinBounds() const;

  friend bool operator==(const AgentKeysChoice&, const AgentKeysChoice&) = default;
};

// What the person asks for when connecting a new agent. A value; equality field by field.
struct AgentConnectRequest {
  // Trimmed of white space and newlines.
  std::string name;
  AgentKeysChoice keys;
  // Sent as the grant's "connect".
  bool mayConnect = false;

  // The grant limits every connect sends.
  static constexpr std::int64_t maxCapTtlSeconds = 86400;
  static constexpr std::int64_t maxActiveCaps = 10;
  static constexpr std::int64_t runsPerHour = 60;
  static constexpr std::int64_t maxRecipients = 10;

  // A request with `name` trimmed. Reports "a name of 1 to 80 characters" and, for an only
  // choice, "at most 50 keys, by their ids" when broken; the request is made all the same.
  [[nodiscard]] static AgentConnectRequest make(std::string_view name, AgentKeysChoice keys, bool mayConnect);

  // Whether the name has 1 to 80 characters and the keys are within bounds.
  [[nodiscard]] bool isValid() const;

  // The input of velto_agent_connect: {"name", "grant": {"keys": "all" or [{"keyId"}...],
  // "connect", "maxCapTtlSeconds", "maxActiveCaps", "limitCeilings": {"runsPerHour",
  // "maxRecipients"}}}.
  [[nodiscard]] JSONValue encoded() const;

  friend bool operator==(const AgentConnectRequest&, const AgentConnectRequest&) = default;
};

// The server's answer to a connect. A value; equality field by field. `code` and `mcpUrl`
// are credentials: the text form (operator<<) names the agent only.
struct AgentConnection {
  // The agent made; "id" and "name" required.
  struct Agent {
    std::string id;
    std::optional<std::string> coreAgentId;
    std::string name;
    friend bool operator==(const Agent&, const Agent&) = default;
  };

  Agent agent;
  // The connection code the outside agent uses.
  std::string code;
  // When the code stops working, ISO 8601 as sent.
  std::optional<std::string> expiresAt;
  // The Model Context Protocol address of the connection.
  std::optional<std::string> mcpUrl;
  // Setup text for the outside agent.
  std::optional<std::string> setup;

  // AgentTime::date of expiresAt; none when missing or unreadable.
  [[nodiscard]] std::optional<Date> expires() const;

  friend bool operator==(const AgentConnection&, const AgentConnection&) = default;
};

VELTO_STORED_FIELDS(AgentConnection::Agent, id, coreAgentId, name)
VELTO_STORED_FIELDS(AgentConnection, agent, code, expiresAt, mcpUrl, setup)

// "AgentConnection(agent: <id>, name: <name>)": never the code or the MCP address.
std::ostream& operator<<(std::ostream& out, const AgentConnection& connection);

// The person's decision on one registration request. A value; equality field by field.
// `code` is a credential: the text form names the request only.
struct AgentAllowDecision {
  // The request's id, unchanged.
  std::string registrationID;
  bool allow = false;
  // The code the agent showed, trimmed; none for a denial.
  std::optional<std::string> code;
  // None for a denial.
  std::optional<AgentKeysChoice> keys;
  // Always false for a denial.
  bool mayConnect = false;
  // The agent asks the person before acting ("approvalMode" "confirm", else "auto").
  bool asksFirst = false;

  // A decision. Reports "a request to connect, by its id", "allowing carries the code the
  // agent showed" (1 to 40 characters once trimmed) and, for an only choice, "at most 50
  // keys, by their ids" when broken; made all the same. A denial keeps no code, no keys and
  // mayConnect false.
  [[nodiscard]] static AgentAllowDecision make(std::string registrationID, bool allow,
                                               const std::optional<std::string>& code,
                                               std::optional<AgentKeysChoice> keys, bool mayConnect,
                                               bool asksFirst);

  // Whether the id is a request id, an allow carries a code of 1 to 40 characters, and the
  // keys are within bounds.
  [[nodiscard]] bool isValid() const;

  // The input of velto_agent_allow: {"registrationId", "decision": "deny"}, or for an allow
  // also "code" (when held), "keys" ([] for none, "all", or the bare ids), "connect" and
  // "approvalMode".
  [[nodiscard]] JSONValue encoded() const;

  friend bool operator==(const AgentAllowDecision&, const AgentAllowDecision&) = default;
};

// "AgentAllowDecision(registration: <id>, allow: <true|false>)": never the code.
std::ostream& operator<<(std::ostream& out, const AgentAllowDecision& decision);

// The server's answer to a decision. A value; equality field by field.
struct AgentAllowed {
  // The request decided; all three required.
  struct Registration {
    std::string id;
    std::string agentName;
    // The server's word for the request's state, unchanged.
    std::string status;
    friend bool operator==(const Registration&, const Registration&) = default;
  };
  using Agent = AgentConnection::Agent;

  Registration registration;
  // Present when the decision made an agent.
  std::optional<Agent> agent;

  friend bool operator==(const AgentAllowed&, const AgentAllowed&) = default;
};

VELTO_STORED_FIELDS(AgentAllowed::Registration, id, agentName, status)
VELTO_STORED_FIELDS(AgentAllowed, registration, agent)

// The readers of what the person pastes or opens to allow an agent. Pure; never fail.
struct AgentRegistrationLink {
  // Whether `text` is a request id: 1 to 40 ASCII letters, digits, "_" or "-".
  [[nodiscard]] static bool isID(std::string_view text);

  // The request id a link names, in its own letter case: the path component after the
  // first "allow" (any case) when the one before it is "agents" (any case). Components are
  // split at "/" first and then percent-decoded each, so "abc%2Fdef" is one component (and
  // no request id). None for a text that is blank or over 2000 characters once trimmed, not
  // a URL, or any other path; host, query and fragment play no part.
  [[nodiscard]] static std::optional<std::string> registrationID(std::string_view text);
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_CONNECT_H_
