// AgentRun: one run of an agent (a "cycle" on the wire), read from any of the shapes in
// which the server's answers name a run: a run page, a machine's runs, an agent's recent
// runs, a live run, a run's detail.
//
// Not the run's log (RunLog), its live feed (AgentRunLive) or the run control operations.
#ifndef VELTO_CLIENT_AGENTS_AGENT_RUN_H_
#define VELTO_CLIENT_AGENTS_AGENT_RUN_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/agents/agent_run_open.h"
#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// One run. A value identified by `id`; equality member by member; safe to share between
// threads. Texts are kept as sent unless said otherwise.
struct AgentRun {
  // The run's id; never empty.
  std::string id;
  // Its sequence number for its agent.
  std::optional<std::int64_t> seq;
  // Its state word as sent ("running", "awaiting_machine", ...).
  std::optional<std::string> state;
  // Why it closed.
  std::optional<std::string> closedReason;
  // What it reported, trimmed.
  std::optional<std::string> summary;
  // The agent's address.
  std::optional<std::string> agent;
  // The name of the machine it is on, and that machine's device id.
  std::optional<std::string> machine;
  std::optional<std::string> deviceID;
  // When it started (or was frozen, placed or created), settled, was frozen, was created.
  std::optional<Date> startedAt;
  std::optional<Date> endedAt;
  std::optional<Date> frozenAt;
  std::optional<Date> createdAt;
  // Its trigger, as the server words it.
  std::optional<std::string> trigger;
  // The profile lead it used (harness, model and effort in one text) or the profile's id.
  std::optional<std::string> lead;
  // The model it resolved to.
  std::optional<std::string> model;
  // What it waits for: a JSON object with at least one member.
  std::optional<JSONValue> waitFacts;
  // When its lease ends, and whether the server says it has lapsed.
  std::optional<Date> leaseUntil;
  bool leaseLapsed = false;
  std::optional<std::int64_t> epoch;
  // The id of its execution.
  std::optional<std::string> executionRef;
  // How many items it covers, and how many of those it has disposed of.
  std::optional<std::int64_t> covered;
  std::optional<std::int64_t> coveredDone;
  // How to open it live in an app.
  std::optional<AgentRunOpen> open;

  // The words a run's "status" stands for when it gives why the run closed, in this order.
  static constexpr std::array<std::string_view, 7> terminalStates{
      "completed",      "waiting_on_owner", "failed",    "launch_failed",
      "launch_refused", "cancelled",        "superseded"};

  // The run a JSON object describes; none unless the first string among "cycleId", "id" and
  // "runId" is not empty (members of another kind are passed over). `state` is "state", else
  // "status"; `closedReason` is "closedReason" when a string (even empty), else "status" when
  // it is one of terminalStates ("state" is not consulted); `summary` is "reportOutcome"
  // trimmed when it is a string (a blank one gives none), else "summary" trimmed. Times are
  // read by AgentTime::date; `startedAt` from the first string among "frozenAt",
  // "startedAt", "placedAt" and "createdAt" (none when that one does not read).
  [[nodiscard]] static std::optional<AgentRun> read(JSONValueRef value);
  // The runs of `items` that read, in order; repeats kept.
  [[nodiscard]] static std::vector<AgentRun> readAll(std::span<const JSONValue> items);

  // The state words of a run that is live.
  static constexpr std::array<std::string_view, 3> liveStates{"placed", "running", "closing"};
  // The state word of a run that waits for a computer to take it.
  static constexpr std::string_view awaitingMachine = "awaiting_machine";

  // Whether the run is live: no closedReason and a state among liveStates.
  [[nodiscard]] bool isLive() const;
  // Whether the run is still open: no closedReason and a live state or awaitingMachine.
  [[nodiscard]] bool isOpen() const;
  // Whether the run waits for a computer: no closedReason and the state awaitingMachine.
  [[nodiscard]] bool waitsForMachine() const;
  // "placement"."said" of waitFacts, trimmed; none when blank or missing.
  [[nodiscard]] std::optional<std::string> placementSaid() const;

  friend bool operator==(const AgentRun&, const AgentRun&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_RUN_H_
