// AgentSummary: one agent of the person's fleet as the fleet list gives it, decoded from one
// element of the list's "agents" through its stored form, with the readings of the loose
// facts it keeps as sent (its machine, grant, presence, who answers, its agents-page row,
// its managed state and its face).
//
// Not the agent's full detail (AgentDetail) nor the list's answer (AgentList).
#ifndef VELTO_CLIENT_AGENTS_AGENT_SUMMARY_H_
#define VELTO_CLIENT_AGENTS_AGENT_SUMMARY_H_

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

#include "client/agents/agent_answering.h"
#include "client/agents/agent_grant.h"
#include "client/agents/agent_kind.h"
#include "client/agents/agents_row.h"
#include "client/agents/machine_presence.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One agent of the fleet, identified by `id`; compared member by member; safe to share
// between threads. Decoding requires "id", "kind" and "name" as strings; every other key
// may be missing or null, and a value of another kind than its field's fails the decoding
// (so the whole answer is unreadable). The JSONValue fields keep any value as sent.
struct AgentSummary {
  std::string id;
  std::string kind;                 // the raw value of the agent's kind ("standing", ...)
  std::string name;
  std::optional<std::string> slug = std::nullopt;  // the handle without or with its "@"
  std::optional<std::string> status = std::nullopt;
  std::optional<JSONValue> machine = std::nullopt;  // the computer it runs on: a name or an object
  std::optional<std::string> deviceId = std::nullopt;
  std::optional<std::string> purpose = std::nullopt;
  std::optional<std::string> createdAt = std::nullopt;
  std::optional<std::string> revokedAt = std::nullopt;
  std::optional<JSONValue> grant = std::nullopt;
  std::optional<JSONValue> presenceValue = std::nullopt;   // "presence"
  std::optional<JSONValue> answeringValue = std::nullopt;  // "answering"
  std::optional<JSONValue> rowValue = std::nullopt;        // "row"
  std::optional<JSONValue> managedValue = std::nullopt;    // "managed"
  std::optional<std::string> faceValue = std::nullopt;     // "face"

  // `kind` as an AgentKind (exact); none for any other text.
  [[nodiscard]] std::optional<AgentKind> agentKind() const;
  // "managed"."state" when a string.
  [[nodiscard]] std::optional<std::string> managedState() const;
  // The agents-page row of "row" (AgentsRow::read).
  [[nodiscard]] std::optional<AgentsRow> row() const;
  // AgentMarks::emoji of `faceValue` when present (even when it is no emoji), else of the
  // row's face.
  [[nodiscard]] std::optional<std::string> face() const;
  // MachinePresence::read of "presence"; none without one.
  [[nodiscard]] std::optional<MachinePresence> presence() const;
  // AgentAnswering::read of "answering"; none without one.
  [[nodiscard]] std::optional<AgentAnswering> answering() const;
  // "@" and the slug (the slug as it stands when it begins with "@"), when the slug is not
  // empty; else the name.
  [[nodiscard]] std::string handle() const;
  // handle() for a standing agent with a non-empty slug; else the id.
  [[nodiscard]] std::string reference() const;
  // The machine's "name" when a string, else its "machineName" when a string; or the
  // machine itself when it is a string. Unchanged, and none when it is blank.
  [[nodiscard]] std::optional<std::string> machineName() const;
  // False once `revokedAt` is present (even empty) or the status is exactly "revoked" or
  // "retired"; true otherwise.
  [[nodiscard]] bool isLive() const;
  // AgentGrant::read of "grant"; none without one.
  [[nodiscard]] std::optional<AgentGrant> grantSummary() const;

  friend bool operator==(const AgentSummary&, const AgentSummary&) = default;
};

template <typename A = AgentSummary>
constexpr auto veltoStoredFields(std::type_identity<AgentSummary>) {
  return std::make_tuple(
      storedField("id", &A::id), storedField("kind", &A::kind), storedField("name", &A::name),
      storedField("slug", &A::slug), storedField("status", &A::status),
      storedField("machine", &A::machine), storedField("deviceId", &A::deviceId),
      storedField("purpose", &A::purpose), storedField("createdAt", &A::createdAt),
      storedField("revokedAt", &A::revokedAt), storedField("grant", &A::grant),
      storedField("face", &A::faceValue), storedField("presence", &A::presenceValue),
      storedField("answering", &A::answeringValue), storedField("row", &A::rowValue),
      storedField("managed", &A::managedValue));
}

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_SUMMARY_H_
