/*
 * Builds a run from a JSON object by trying alternative member names for the same fact, and
 * answers questions about the run's stage from the stored fields. Only the id is required; other
 * members that do not read leave their fields unset. The stage questions all test closedReason, so
 * a run that has one counts as closed whatever its state word says.
 */
#include "client/agents/agent_run.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"

namespace velto {
namespace {

// The first of `keys` whose member is a string.
JSONValueRef firstString(JSONValueRef value, std::initializer_list<std::string_view> keys) {
  for (const std::string_view key : keys) {
    const JSONValueRef member = value[key];
    // An empty string ends the search too: {"cycleId": "", "id": "r1"} yields "", and read then
    // refuses the run instead of using "r1".
    if (member.string()) return member;
  }
  return {};
}

}  // namespace

std::optional<AgentRun> AgentRun::read(JSONValueRef value) {
  const JSONValueRef idMember = firstString(value, {"cycleId", "id", "runId"});
  if (!idMember || idMember.string()->empty()) return std::nullopt;

  AgentRun run;
  run.id = std::string(*idMember.string());
  run.seq = value["seq"].intValue();
  run.state = reading::string(firstString(value, {"state", "status"}));
  // For {"state": "closing", "status": "failed"} the state is "closing" and closedReason is
  // "failed", so isLive is false although "closing" is a live state.
  if (const auto reason = value["closedReason"].string()) {
    run.closedReason = std::string(*reason);
  } else if (const auto status = value["status"].string();
             status && std::find(terminalStates.begin(), terminalStates.end(), *status) !=
                           terminalStates.end()) {
    run.closedReason = std::string(*status);
  }
  run.summary = value["reportOutcome"].string() ? reading::trimmedText(value["reportOutcome"])
                                                : reading::trimmedText(value["summary"]);
  run.agent = value["agent"].string() ? reading::string(value["agent"])
                                      : reading::string(value["agent"]["address"]);
  run.machine = reading::string(value["device"]["machineName"]);
  run.deviceID = reading::string(value["device"]["deviceId"]);
  // Whenever "frozenAt" is a string, startedAt equals frozenAt, since both are read from the same
  // member.
  run.startedAt = agents_internal::agentTimeOf(
      firstString(value, {"frozenAt", "startedAt", "placedAt", "createdAt"}));
  run.endedAt = agents_internal::agentTimeOf(value["settledAt"]);
  run.frozenAt = agents_internal::agentTimeOf(value["frozenAt"]);
  run.createdAt = agents_internal::agentTimeOf(value["createdAt"]);
  run.trigger = reading::string(value["trigger"]);

  const JSONValueRef profile = value["profileUsed"];
  run.lead = profile["lead"].string() ? reading::trimmedText(profile["lead"])
                                      : reading::trimmedText(profile["profileId"]);
  run.model = reading::trimmedText(profile["modelResolved"]);

  // Kept as the run's own JSON value, so that placementSaid can read it later without the answer.
  if (reading::isFilledObject(value["waitFacts"])) run.waitFacts = value["waitFacts"].copy();
  run.leaseUntil = agents_internal::agentTimeOf(value["leaseUntil"]);
  run.leaseLapsed = reading::flag(value["leaseLapsed"]);
  run.epoch = value["epoch"].intValue();
  run.executionRef = value["executionRef"]["id"].string()
                         ? reading::string(value["executionRef"]["id"])
                         : reading::string(value["executionRef"]);
  run.covered = value["covered"]["total"].intValue();
  run.coveredDone = value["covered"]["disposed"].intValue();
  run.open = AgentRunOpen::readRun(value);
  return run;
}

std::vector<AgentRun> AgentRun::readAll(std::span<const JSONValue> items) {
  std::vector<AgentRun> runs;
  for (const JSONValue& item : items) {
    // Items that do not read are skipped, so positions in the result need not match those in
    // `items`.
    if (auto run = read(item)) runs.push_back(std::move(*run));
  }
  return runs;
}

bool AgentRun::isLive() const {
  // The test of `state` must come before the search, which dereferences it.
  return !closedReason && state &&
         std::find(liveStates.begin(), liveStates.end(), *state) != liveStates.end();
}

bool AgentRun::isOpen() const { return isLive() || waitsForMachine(); }

// A missing state compares unequal to the word, so it needs no test of its own.
bool AgentRun::waitsForMachine() const { return !closedReason && state == awaitingMachine; }

std::optional<std::string> AgentRun::placementSaid() const {
  return reading::trimmedText(JSONValueRef(waitFacts)["placement"]["said"]);
}

}  // namespace velto
