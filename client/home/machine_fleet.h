// MachineFleet: the person's computers as the desktop home lists them (FleetMachine, with
// the harness accounts seen on each), the agent runs live on them (LiveRun), and what the
// calling app observed about its own computer when it renames one (MachineNamingEvidence).
//
// Not for reading the fleet over the network or renaming (DesktopAPI), nor for the agents
// page's computers (client/agents/).
#ifndef VELTO_CLIENT_HOME_MACHINE_FLEET_H_
#define VELTO_CLIENT_HOME_MACHINE_FLEET_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// One harness account seen on a machine. A plain value.
struct HarnessAccount {
  // The harness provider, not empty.
  std::string provider;
  // The account observed for that provider on the machine.
  std::optional<std::string> account;
  std::optional<bool> signedIn;
  // The server's word.
  std::optional<std::string> availability;

  friend bool operator==(const HarnessAccount&, const HarnessAccount&) = default;
};

// One of the person's machines, identified by `deviceID`. A plain value.
struct FleetMachine {
  // Not empty, as the server gave it.
  std::string deviceID;
  std::optional<std::string> name;
  std::optional<std::string> platform;
  // The version of the app on the machine.
  std::optional<std::string> version;
  bool online = false;
  // The server's timestamp text, not parsed.
  std::optional<std::string> lastSeen;
  std::vector<HarnessAccount> accounts;
  bool paused = false;
  // When the pause ends, as the server's text; only ever set while `paused`.
  std::optional<std::string> pausedUntil;

  // The machine of an object whose "deviceId" is a non-empty string, or none. Each field
  // takes the first of its members that has the right kind: name "name", "machineName";
  // version "version", "appVersion"; online "online", "claimedWithin90s" (Booleans), else
  // "state" exactly "online"; lastSeen "lastSeenAt", "lastSeen". Paused by "work"."paused"
  // when it is a Boolean, else by "presence"."state" "paused"; pausedUntil from "work", else
  // "presence", only while paused. Never throws.
  [[nodiscard]] static std::optional<FleetMachine> read(JSONValueRef json);

  friend bool operator==(const FleetMachine&, const FleetMachine&) = default;
};

// One agent run live on a machine, identified by `id`. A plain value.
struct LiveRun {
  // Not empty: "cycleId", else "id", else "runId".
  std::string id;
  // The agent's handle, always starting with "@".
  std::string agent;
  // "running" when the server gives none.
  std::string state;
  std::optional<std::string> deviceID;
  // When the run started, as the server's text.
  std::optional<std::string> since;

  // The run of an object, or none without an id or an agent ("slug", "agentSlug", "agent";
  // "@" put in front when missing). Never throws.
  [[nodiscard]] static std::optional<LiveRun> read(JSONValueRef json);

  friend bool operator==(const LiveRun&, const LiveRun&) = default;
};

// The person's machines and the runs live on them. A plain value.
struct MachineFleet {
  // Each device once (ids compared lower-cased), in the server's order.
  std::vector<FleetMachine> machines;
  std::vector<LiveRun> liveRuns;
  // The fleet-wide "paused" flag; false when absent.
  bool paused = false;

  // The first machine whose device id equals `deviceID` when both are lower-cased, or none.
  // Precondition "a machine is named by its device id" (not empty), reported only.
  [[nodiscard]] std::optional<FleetMachine> machine(std::string_view deviceID) const;

  friend bool operator==(const MachineFleet&, const MachineFleet&) = default;
};

// What the calling app observed about the computer it runs on, sent with a rename. Each
// part is trimmed, never empty and cut to its limit in characters. A plain value.
struct MachineNamingEvidence {
  std::optional<std::string> collectorMachineID;   // 128
  std::optional<std::string> suggestedName;        // 200
  std::optional<std::string> hardwareModel;        // 200
  std::optional<std::string> hardwareDescription;  // 200

  // The evidence of four texts, each cleaned by `part`.
  [[nodiscard]] static MachineNamingEvidence make(std::optional<std::string_view> collectorMachineID,
                                                  std::optional<std::string_view> suggestedName,
                                                  std::optional<std::string_view> hardwareModel,
                                                  std::optional<std::string_view> hardwareDescription);

  // `text` trimmed and cut to its first `limit` characters; none for none or a blank text.
  [[nodiscard]] static std::optional<std::string> part(std::optional<std::string_view> text,
                                                       std::size_t limit);

  friend bool operator==(const MachineNamingEvidence&, const MachineNamingEvidence&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_HOME_MACHINE_FLEET_H_
