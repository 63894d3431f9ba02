// Arbitrary bytes, read as JSON, through the readers of the agent fleet: the lenient readers
// of runs, grants, answering, connect addresses, presence, restriction checks, standing words
// and the detail's parts, and the decoded answers (the fleet list, an agent's detail with all
// its readings, run pages, wakes, the fleet overview, cards, activity, keys, settings and a
// computer's work); the bytes themselves also go through the time reader, the snake_case
// keys and the http(s) address test. A reader may refuse only as it says (DecodingError for
// decoded answers, none for the lenient readers); it must never crash, throw anything else or
// report a broken rule, and what it keeps must meet the rules its record states.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "client/agents/agent_activity.h"
#include "client/agents/agent_card.h"
#include "client/agents/agent_connect_addresses.h"
#include "client/agents/agent_detail.h"
#include "client/agents/agent_fleet.h"
#include "client/agents/agent_key.h"
#include "client/agents/agent_list.h"
#include "client/agents/agent_run_page.h"
#include "client/agents/agent_time.h"
#include "client/agents/assistant_settings.h"
#include "client/agents/restriction_check.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "contract/contract.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace velto;
using fuzz::decoded;
using fuzz::require;

void checkRun(const AgentRun& run) {
  require(!run.id.empty());
  if (run.waitFacts) require(run.waitFacts->object() != nullptr && !run.waitFacts->object()->empty());
  require(!run.isLive() || run.isOpen());
  require(!run.waitsForMachine() || (run.isOpen() && !run.isLive()));
}

void checkDetail(const AgentDetail& detail) {
  for (std::string_view words : {detail.profileWords().value_or("x"), detail.profileSaid().value_or("x")}) {
    require(!words.empty() && words.front() != '{' && words.front() != '[');
  }
  const auto lead = detail.leadParts();
  require(lead.harness.find('=') == std::string::npos && lead.model.find(':') == std::string::npos);
  const auto harnesses = detail.runHarnesses();
  require(std::set<std::string>(harnesses.begin(), harnesses.end()).size() == harnesses.size());
  for (const auto& [key, limit] : detail.limits()) require(limit >= 0 && !key.empty());
  for (const auto& use : {detail.runsToday(), detail.eventRunsToday()}) {
    if (use) require(use->used >= 0 && use->cap >= 1 && use->fraction() <= 1.0);
  }
  for (const auto& rule : detail.ownerRules()) require(!rule.text.empty() && (!rule.byOwner || !rule.author));
  for (const auto& rule : detail.agentNotes()) require(!rule.text.empty());
  std::set<std::string> ids;
  for (const auto& run : detail.recentRuns()) {
    checkRun(run);
    require(ids.insert(run.id).second);
  }
  if (const auto run = detail.liveRun()) checkRun(*run);
  if (const auto progress = detail.progress()) require(!progress->state.empty() && !progress->summary.empty());
  (void)detail.schedule();
  (void)detail.cadence();
  (void)detail.nextWake();
  (void)detail.latestResult();
  (void)detail.scoreboard();
  (void)detail.runsWhere();
  (void)detail.skill();
  (void)detail.taskAuthorityNotice();
  (void)detail.adoptRevision();
}

void checkFleet(const AgentFleet& fleet) {
  std::set<std::string> devices;
  for (const auto& machine : fleet.allMachines()) {
    require(devices.insert(text::lowercased(machine.deviceId)).second);
    for (const auto& run : machine.liveRuns()) checkRun(run);
    (void)machine.presence();
    (void)machine.assistant();
    (void)machine.title();
  }
  for (const auto& run : fleet.liveRuns()) checkRun(run);
  std::set<std::string> waiting;
  for (const auto& entry : fleet.waiting()) require(waiting.insert(entry.id()).second);
  if (fleet.signIns) {
    std::set<std::string> signIns;
    for (const auto& signIn : *fleet.signIns) require(signIns.insert(signIn.id()).second);
  }
  if (fleet.ownerZone) (void)fleet.ownerZone->basis();
}

void checkSummaries(const AgentList& list) {
  for (const auto& summary : list.agents) {
    (void)summary.face();
    (void)summary.presence();
    (void)summary.row();
    (void)summary.grantSummary();
    if (const auto name = summary.machineName()) require(!text::trimmed(*name).empty());
    if (const auto answering = summary.answering()) {
      require(answering->waitingReason.has_value() == (answering->by == AgentAnswering::By::waiting));
    }
  }
  if (list.connect) {
    require(isWebAddress(list.connect->frontDoorUrl));
    require(list.connect->connectorUrl != list.connect->frontDoorUrl);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::stopOnBrokenRules();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)AgentTime::date(bytes);
  // A key from an answer is UTF-8; its rewriting states its own postcondition.
  if (text::isValidUTF8(bytes)) (void)snakeCaseKey(bytes);
  if (isWebAddress(bytes)) require(bytes.starts_with("http"));

  const auto value = JSONValue::tryParse(bytes);
  if (!value) return 0;
  if (const auto run = AgentRun::read(*value)) checkRun(*run);
  (void)AgentGrant::read(*value);
  (void)MachinePresence::read(*value);
  if (const auto check = RestrictionCheck::read(*value)) {
    require(check->extraTools.size() <= RestrictionCheck::maxExtraTools && !check->id.empty() &&
            !check->words.empty());
  }
  for (const bool owner : {true, false}) {
    if (const auto rule = AgentRule::read(*value, owner)) require(!rule->text.empty());
  }
  if (const auto cadence = AgentCadence::read(*value)) require(cadence->rrule || cadence->words);

  if (const auto list = decoded<AgentList>(*value)) checkSummaries(*list);
  if (const auto detail = decoded<AgentDetail>(*value)) checkDetail(*detail);
  if (const auto page = decoded<AgentRunPage>(*value)) {
    for (const auto& run : page->runs) checkRun(run);
  }
  if (const auto wake = decoded<AgentWake>(*value)) {
    if (const auto run = wake->run()) checkRun(*run);
  }
  if (const auto fleet = decoded<AgentFleet>(*value)) checkFleet(*fleet);
  if (const auto cards = decoded<AgentCardList>(*value)) {
    for (const auto& card : cards->cards) require(!card.headline().empty());
  }
  if (const auto page = decoded<ActivityPage>(*value)) {
    for (const auto& event : page->events) (void)event.date();
  }
  if (const auto keys = decoded<AgentKeyList>(*value)) {
    for (const auto& key : keys->keys) (void)key.title();
  }
  (void)decoded<AssistantSettingsAnswer>(*value);
  if (const auto work = decoded<MachineWorkAnswer>(*value)) (void)work->machine.pausedUntilDate();
  return 0;
}
