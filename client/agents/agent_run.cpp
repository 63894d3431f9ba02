#include "client/agents/agent_run.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "client/agents/internal/run_json.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"

namespace velto {
namespace {

// The first of `keys` whose member is a string.
JSONValueRef firstString(JSONValueRef value, std::initializer_list<std::string_view> keys) {
  for (const std::string_view key : keys) {
    const JSONValueRef member = value[key];
    if (member.string()) return member;
  }
  return {};
}

// nonEmptyTrimmed of a member that is a string.
std::optional<std::string> trimmedString(JSONValueRef value) {
  const auto text = value.string();
  if (!text) return std::nullopt;
  return nonEmptyTrimmed(*text);
}

}  // namespace

std::optional<AgentRun> AgentRun::read(JSONValueRef value) {
  const JSONValueRef idMember = firstString(value, {"cycleId", "id", "runId"});
  if (!idMember || idMember.string()->empty()) return std::nullopt;

  AgentRun run;
  run.id = std::string(*idMember.string());
  run.seq = value["seq"].intValue();
  run.state = reading::string(firstString(value, {"state", "status"}));
  if (const auto reason = value["closedReason"].string()) {
    run.closedReason = std::string(*reason);
  } else if (const auto status = value["status"].string();
             status && std::find(terminalStates.begin(), terminalStates.end(), *status) !=
                           terminalStates.end()) {
    run.closedReason = std::string(*status);
  }
  run.summary = value["reportOutcome"].string() ? trimmedString(value["reportOutcome"])
                                                : trimmedString(value["summary"]);
  run.agent = value["agent"].string() ? reading::string(value["agent"])
                                      : reading::string(value["agent"]["address"]);
  run.machine = reading::string(value["device"]["machineName"]);
  run.deviceID = reading::string(value["device"]["deviceId"]);
  run.startedAt = agents_internal::agentTimeOf(
      firstString(value, {"frozenAt", "startedAt", "placedAt", "createdAt"}));
  run.endedAt = agents_internal::agentTimeOf(value["settledAt"]);
  run.frozenAt = agents_internal::agentTimeOf(value["frozenAt"]);
  run.createdAt = agents_internal::agentTimeOf(value["createdAt"]);
  run.trigger = reading::string(value["trigger"]);

  const JSONValueRef profile = value["profileUsed"];
  run.lead = profile["lead"].string() ? trimmedString(profile["lead"])
                                      : trimmedString(profile["profileId"]);
  run.model = trimmedString(profile["modelResolved"]);

  if (const JSONValue::Object* facts = value["waitFacts"].object(); facts && !facts->empty()) {
    run.waitFacts = value["waitFacts"].copy();
  }
  run.leaseUntil = agents_internal::agentTimeOf(value["leaseUntil"]);
  run.leaseLapsed = value["leaseLapsed"].boolValue().value_or(false);
  run.epoch = value["epoch"].intValue();
  run.executionRef = value["executionRef"]["id"].string()
                         ? reading::string(value["executionRef"]["id"])
                         : reading::string(value["executionRef"]);
  run.covered = value["covered"]["total"].intValue();
  run.coveredDone = value["covered"]["disposed"].intValue();
  run.open = AgentRunOpen::readRun(value);
  return run;
}

}  // namespace velto
