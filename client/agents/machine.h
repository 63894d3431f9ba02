// Machine: one computer of the person's fleet as the machine list gives it (its accounts,
// command-line tools, browser connection, work settings, presence and coding-assistant
// report), with the readings the host app shows: online, title, reported, paused, live runs.
//
// Not the computers of the agents page (ComputerView) nor the fleet answer (AgentFleet).
#ifndef VELTO_CLIENT_AGENTS_MACHINE_H_
#define VELTO_CLIENT_AGENTS_MACHINE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/agents/agent_run.h"
#include "client/agents/machine_assistant.h"
#include "client/agents/machine_presence.h"
#include "client/agents/machine_work.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One computer, identified by `deviceId`. Decoded through its stored form: "deviceId" is
// required, every other key may be missing or null, and a value of another kind (an account,
// tool, site or work object of the wrong shape among them) fails the decoding. Times are
// kept as sent. A value; equality member by member.
struct Machine {
  struct Account {
    std::optional<std::string> provider;
    std::optional<std::string> identity;
    std::optional<std::string> observedAccount;
    std::optional<bool> signedIn;
    friend bool operator==(const Account&, const Account&) = default;
  };

  struct CLI {
    std::string name;
    std::optional<std::string> version;
    std::optional<bool> present;
    friend bool operator==(const CLI&, const CLI&) = default;
  };

  struct Browser {
    struct Site {
      std::string origin;
      std::optional<bool> signedIn;
      friend bool operator==(const Site&, const Site&) = default;
    };
    std::optional<std::string> route;
    std::optional<bool> extensionHostReachable;
    std::optional<std::vector<Site>> sites;
    friend bool operator==(const Browser&, const Browser&) = default;
  };

  std::string deviceId;
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<bool> online;
  std::optional<JSONValue> runs;  // raw runs on the computer
  std::optional<std::string> state;
  std::optional<std::string> platform;
  std::optional<std::string> appVersion;
  std::optional<std::string> lastSeenAt;
  std::optional<std::string> lastClaimAt;
  std::optional<bool> claimedWithin90s;
  std::optional<std::string> observedAt;
  std::optional<std::vector<Account>> accounts;
  std::optional<std::vector<CLI>> clis;
  std::optional<Browser> browser;
  std::optional<MachineWork> work;
  std::optional<JSONValue> presenceValue;   // "presence"
  std::optional<JSONValue> availability;
  std::optional<JSONValue> assistantValue;  // "assistant"

  // The title of a computer without a name.
  static constexpr std::string_view untitled = "A machine of yours";

  // `online` when present, else `claimedWithin90s` when present, else whether `state` is
  // "online".
  [[nodiscard]] bool isOnline() const;
  // `name` trimmed when something is left; else untitled.
  [[nodiscard]] std::string title() const;
  // Whether `lastClaimAt` or `observedAt` is present.
  [[nodiscard]] bool hasReported() const { return lastClaimAt || observedAt; }
  // MachinePresence::read of "presence"; none without one.
  [[nodiscard]] std::optional<MachinePresence> presence() const;
  // MachineAssistant::read of "assistant"; none without one.
  [[nodiscard]] std::optional<MachineAssistant> assistant() const;
  // The runs of a "runs" array that AgentRun::read reads, in order; empty otherwise.
  [[nodiscard]] std::vector<AgentRun> liveRuns() const;
  // Whether the first entry of `clis` named `name` says, explicitly, it is not present.
  [[nodiscard]] bool reportsAbsent(std::string_view name) const;
  // Whether `work` says all work here is paused.
  [[nodiscard]] bool isPaused() const { return work && work->isPaused(); }

  friend bool operator==(const Machine&, const Machine&) = default;
};

VELTO_STORED_FIELDS(Machine::Account, provider, identity, observedAccount, signedIn)
VELTO_STORED_FIELDS(Machine::CLI, name, version, present)
VELTO_STORED_FIELDS(Machine::Browser::Site, origin, signedIn)
// Decodes "route", "extensionHostReachable" and "sites", whose first reading::kListBound
// elements are read (the list has no bound of its own). Never encoded.
template <>
struct StoredCoding<Machine::Browser> {
  static Machine::Browser decode(const JSONValue& value, StoredPath& path);
};

// Decodes as Machine says; the lists "accounts" and "clis" keep their first
// reading::kListBound elements (they have no bound of their own), and the elements past it are
// never read. Never encoded.
template <>
struct StoredCoding<Machine> {
  static Machine decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_MACHINE_H_
