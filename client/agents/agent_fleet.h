// AgentFleet: the fleet overview the machine list gives: whether the whole fleet is paused
// (until when and why), the person's computers, the runs live now, the agents that wait, the
// devices the person is signed in on, and the owner zone.
//
// Not the computers' own records (Machine) nor the operation that asks for it
// (AgentsAPI::machines).
#ifndef VELTO_CLIENT_AGENTS_AGENT_FLEET_H_
#define VELTO_CLIENT_AGENTS_AGENT_FLEET_H_

#include <optional>
#include <string>
#include <vector>

#include "client/agents/agent_run.h"
#include "client/agents/machine.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One agent that waits. A value; equality member by member.
struct FleetWaiting {
  // The agent's slug, with or without a leading "@".
  std::string slug;
  // The state word of what it waits on ("awaiting_machine", "placed", ...).
  std::optional<std::string> state = std::nullopt;
  std::optional<std::string> since = std::nullopt;
  std::optional<std::string> waitReason = std::nullopt;

  // The identity: the slug, ":", and the state (empty without one).
  [[nodiscard]] std::string id() const { return slug + ":" + state.value_or(""); }
  // The slug with one leading "@" (the slug itself when it has one).
  [[nodiscard]] std::string handle() const;
  // Whether the state is exactly "awaiting_machine" or "placed".
  [[nodiscard]] bool forMachine() const;

  friend bool operator==(const FleetWaiting&, const FleetWaiting&) = default;
};

VELTO_STORED_FIELDS(FleetWaiting, slug, state, since, waitReason)

// One device the person is signed in on. A value; equality member by member.
struct SignIn {
  // "deviceId" when present and not null, else "id", else the empty text; the identity.
  std::string deviceId;
  std::optional<std::string> deviceName = std::nullopt;
  std::optional<std::string> machineName = std::nullopt;
  std::optional<std::string> name = std::nullopt;
  std::optional<std::string> platform = std::nullopt;
  std::optional<std::string> lastSeenAt = std::nullopt;

  // The title of a sign-in without a name.
  static constexpr std::string_view untitled = "A sign-in";

  // A sign-in for a computer of the fleet: its device id, its name as all three names, its
  // platform and last-seen time.
  [[nodiscard]] static SignIn of(const Machine& machine);

  [[nodiscard]] const std::string& id() const& { return deviceId; }
  const std::string& id() const&& = delete;  // would dangle
  // The first of machineName, name and deviceName that is not blank, trimmed; else untitled.
  [[nodiscard]] std::string title() const;

  friend bool operator==(const SignIn&, const SignIn&) = default;
};

// Decodes "deviceId" (else "id", else empty) and the five optional texts; a value of another
// kind fails. Encoded with the same keys.
template <>
struct StoredCoding<SignIn> {
  static JSONValue encode(const SignIn& signIn);
  static SignIn decode(const JSONValue& value, StoredPath& path);
};

// The owner zone of the fleet. A value; equality member by member.
struct OwnerZone {
  std::optional<std::string> zone = std::nullopt;
  // How the zone was decided: any value, as sent.
  std::optional<JSONValue> provenance = std::nullopt;

  // The provenance's "basis" string with every "_" made a space; none otherwise.
  [[nodiscard]] std::optional<std::string> basis() const;

  friend bool operator==(const OwnerZone&, const OwnerZone&) = default;
};

VELTO_STORED_FIELDS(OwnerZone, zone, provenance)

// The fleet overview. A value; equality member by member.
struct AgentFleet {
  std::optional<bool> paused = std::nullopt;
  std::optional<std::string> pausedUntil = std::nullopt;
  std::optional<std::string> pauseWhy = std::nullopt;
  std::optional<std::vector<Machine>> machines = std::nullopt;
  std::optional<std::vector<Machine>> devices = std::nullopt;
  // Raw runs live now.
  std::optional<std::vector<JSONValue>> liveCycles = std::nullopt;
  std::optional<std::vector<FleetWaiting>> agentsWaiting = std::nullopt;
  // Each device id once: the first sign-in of an id is kept (sign-ins without a device id
  // share the id "").
  std::optional<std::vector<SignIn>> signIns = std::nullopt;
  std::optional<OwnerZone> ownerZone = std::nullopt;

  // The most elements read from each list of the answer.
  static constexpr std::size_t maxListed = 1000;

  // Whether `paused` is true.
  [[nodiscard]] bool isPaused() const { return paused.value_or(false); }
  // AgentTime::date of `pausedUntil`.
  [[nodiscard]] std::optional<Date> pausedUntilDate() const;
  // `pauseWhy` trimmed; none when blank.
  [[nodiscard]] std::optional<std::string> pauseReason() const;
  // The runs of `liveCycles` that AgentRun::read reads, in order, repeats kept.
  [[nodiscard]] std::vector<AgentRun> liveRuns() const;
  // `agentsWaiting`, each FleetWaiting::id once (the first kept), in order.
  [[nodiscard]] std::vector<FleetWaiting> waiting() const;
  // `machines` then `devices`, each device id once compared lower-cased (the first kept).
  [[nodiscard]] std::vector<Machine> allMachines() const;

  friend bool operator==(const AgentFleet&, const AgentFleet&) = default;
};

// Decodes every key as optional (missing or null gives none), lists to maxListed; a value of
// another kind fails. Never encoded.
template <>
struct StoredCoding<AgentFleet> {
  static AgentFleet decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_FLEET_H_
