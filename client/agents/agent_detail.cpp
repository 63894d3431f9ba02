/*
 * Keeps the answer about one agent as JSON and interprets it only when asked. decode stores the
 * agent object and the values beside it without looking into them; the accessors then read those
 * parts afresh on each call, so nothing is cached and a change to a stored part shows at once.
 * Lookups chain through absent values, which lets a path such as profile, spec, lead be followed
 * without a test at each step. Where an answer can carry the same fact in two places, the accessor
 * fixes which one wins.
 */
#include "client/agents/agent_detail.h"

#include <algorithm>
#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reader.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

// The agent object's member `key`; absent when the agent is no object.
JSONValueRef member(const JSONValue& agent, std::string_view key) {
  // An agent that is a list, a text or a number thus reads as one without members.
  return agent.object() != nullptr ? JSONValueRef(agent)[key] : JSONValueRef();
}

// A profile text: trimmed, none when blank or when it begins as JSON does.
std::optional<std::string> profileText(JSONValueRef value) {
  auto words = reading::trimmedText(value);
  // One bracket at the front is enough to drop the whole text, so "[draft] notes" gives none too.
  if (words && (words->front() == '{' || words->front() == '[')) words.reset();
  VELTO_POST(!words || (!words->empty() && words->front() != '{' && words->front() != '['),
             "words, never JSON");
  return words;
}

// The text up to, not including, the first of `stops`.
std::string_view upTo(std::string_view text, std::string_view stops) {
  // With no stop in the text, find_first_of gives npos and min brings it down to the full length.
  // With the stops "@:", "h1@x:m1" gives "h1".
  return text.substr(0, std::min(text.find_first_of(stops), text.size()));
}

// The rules of `items`, read with `ownerByDefault`, unreadable ones dropped.
std::vector<AgentRule> rulesOf(std::span<const JSONValue> items, bool ownerByDefault) {
  std::vector<AgentRule> rules;
  for (const JSONValue& item : items) {
    if (auto rule = AgentRule::read(item, ownerByDefault)) rules.push_back(std::move(*rule));
  }
  return rules;
}

// The span looks into the caller's list and must not outlive it.
std::span<const JSONValue> itemsOf(const std::optional<std::vector<JSONValue>>& list) {
  if (!list) return {};
  return *list;
}

// A list of the agent object: its first reading::kListBound elements (no bound of its own).
std::span<const JSONValue> itemsOf(JSONValueRef value) { return reading::items(value); }

// The standing words of "standingWords".(`key`) when it is an array; else those of `rules`
// whose byOwner is `owner`.
std::vector<AgentRule> standingRules(const AgentDetail& detail, std::string_view key, bool owner) {
  const JSONValueRef given = member(detail.agent, "standingWords")[key];
  // An array settles the matter even when empty: the rules are then not consulted. The key alone
  // picks the side here, and byOwner is not filtered.
  if (given.array() != nullptr) return rulesOf(itemsOf(given), owner);
  // The rules are one list for both sides. Both callers read it with the same default and split it
  // by byOwner, so in this fallback a rule lands in ownerRules or in agentNotes, never in both.
  std::vector<AgentRule> rules = rulesOf(itemsOf(detail.rules), false);
  std::erase_if(rules, [owner](const AgentRule& rule) { return rule.byOwner != owner; });
  return rules;
}

}  // namespace

std::optional<std::string> AgentDetail::id() const {
  const JSONValueRef given = member(agent, "id");
  // Any string under "id" is final; "agentId" is read only when "id" is missing or of another
  // kind.
  return given.string() ? reading::string(given) : reading::string(member(agent, "agentId"));
}

std::optional<std::string> AgentDetail::slug() const { return reading::string(member(agent, "slug")); }

std::optional<std::string> AgentDetail::status() const {
  return reading::string(member(agent, "status"));
}

std::optional<std::string> AgentDetail::statusWhy() const {
  return reading::trimmedText(member(agent, "statusWhy"));
}

std::optional<std::string> AgentDetail::waitReason() const {
  return reading::trimmedText(member(agent, "waitReason"));
}

std::optional<std::string> AgentDetail::purpose() const {
  return reading::trimmedText(member(agent, "purpose"));
}

std::optional<std::int64_t> AgentDetail::revision() const { return member(agent, "revision").intValue(); }

std::optional<std::int64_t> AgentDetail::adoptRevision() const {
  const auto revision = JSONValueRef(adoptValue)["revision"].intValue();
  // A revision of 0 or less counts as none here, while revision() passes such a number on.
  if (!revision || *revision < 1) return std::nullopt;
  return revision;
}

std::optional<std::string> AgentDetail::taskAuthorityNotice() const {
  JSONValueRef authority = member(agent, "taskAuthority");
  // The second spelling is tried only when the first gives nothing, so a "taskAuthority" that is
  // no object still ends in none.
  if (!authority) authority = member(agent, "task_authority");
  if (authority.object() == nullptr || !reading::flag(authority["bounded"])) return std::nullopt;
  return std::string(boundedTaskNotice);
}

std::optional<std::string> AgentDetail::profileWords() const {
  return profileText(member(agent, "profile")["words"]);
}

std::optional<std::string> AgentDetail::profileSaid() const {
  return profileText(member(agent, "profile")["said"]);
}

AgentDetail::LeadParts AgentDetail::leadParts() const {
  const JSONValueRef spec = member(agent, "profile")["spec"];
  std::string_view lead;
  // A "lead" string wins even when empty; the implementer is read only when there is no such
  // string.
  if (const auto given = spec["lead"].string()) {
    lead = *given;
  } else if (const auto implementer = spec["run"]["implementer"].string()) {
    lead = *implementer;
  }
  if (const std::size_t equals = lead.find('='); equals != std::string_view::npos) {
    lead = lead.substr(equals + 1);
  }
  std::vector<std::string_view> parts;
  // The piece is added before the end is tested, so an empty lead still gives one empty piece and
  // parts[0] exists. The last piece passes npos as its length and takes all that is left.
  for (std::size_t start = 0;;) {
    const std::size_t colon = lead.find(':', start);
    parts.push_back(lead.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  // "main=h1@x:m1:high" loses "main=" above and splits into "h1@x", "m1" and "high", which gives
  // the harness "h1" and the model "m1". "=" is a stop as well because only the first one was cut:
  // "a=b=c" gives "b". A fourth piece or later is ignored.
  LeadParts result{std::string(upTo(parts[0], "@=")), parts.size() > 1 ? std::string(parts[1]) : "",
                   parts.size() > 2 ? std::string(parts[2]) : ""};
  VELTO_POST(result.harness.find('=') == std::string::npos &&
                 result.model.find(':') == std::string::npos,
             "the lead in parts");
  return result;
}

bool AgentDetail::isUpdatesOnlyForm() const {
  // A form that is missing or no string is an empty optional, which differs from the filled one,
  // so the answer is false.
  return member(agent, "profile")["spec"]["form"].string() ==
         std::optional<std::string_view>("door_digest");
}

// Unlike leadParts, which falls back to the implementer, this gathers the lead, the failovers and
// the implementer together. The result keeps that order, with each harness at its first
// appearance.
std::vector<std::string> AgentDetail::runHarnesses() const {
  const JSONValueRef spec = member(agent, "profile")["spec"];
  std::vector<std::string_view> candidates;
  if (const auto lead = spec["lead"].string()) candidates.push_back(*lead);
  for (const JSONValue& failover : itemsOf(spec["failover"])) {
    if (const auto text = failover.string()) candidates.push_back(*text);
  }
  if (const auto implementer = spec["run"]["implementer"].string()) candidates.push_back(*implementer);

  std::vector<std::string> harnesses;
  for (std::string_view candidate : candidates) {
    // Split once at "=", empty pieces dropped: leading "=" give no piece, and the second
    // piece is all that follows the first "=" after some text (further "=" included).
    while (candidate.starts_with('=')) candidate.remove_prefix(1);
    const std::size_t equals = candidate.find('=');
    // A candidate without "=" names no harness here, whereas leadParts takes such a text from its
    // start.
    if (equals == std::string_view::npos) continue;
    const std::string_view rest = candidate.substr(equals + 1);
    if (rest.empty()) continue;
    const std::string_view harness = upTo(rest, "@:");
    const bool known =
        std::find(runHarnessIDs.begin(), runHarnessIDs.end(), harness) != runHarnessIDs.end();
    // The ids are compared exactly, letter case included, and an unknown harness is passed over
    // without a report.
    if (known && std::find(harnesses.begin(), harnesses.end(), harness) == harnesses.end()) {
      harnesses.emplace_back(harness);
    }
  }
  VELTO_POST(std::all_of(harnesses.begin(), harnesses.end(),
                         [](const std::string& harness) {
                           return std::find(runHarnessIDs.begin(), runHarnessIDs.end(), harness) !=
                                  runHarnessIDs.end();
                         }),
             "distinct harnesses agents run on");
  return harnesses;
}

std::optional<std::string> AgentDetail::schedule() const {
  const JSONValueRef words = member(agent, "cadence")["words"];
  // A "words" string ends the search even when it is blank; "scheduleWords" stands in only for one
  // that is missing or no string.
  if (words.string()) return reading::trimmedText(words);
  return reading::trimmedText(member(agent, "scheduleWords"));
}

std::optional<AgentCadence> AgentDetail::cadence() const {
  return AgentCadence::read(member(agent, "cadence"));
}

std::optional<Date> AgentDetail::nextWake() const {
  const auto wakes = itemsOf(member(agent, "nextWakes"));
  // front() needs at least one element. Only the first wake is read: the list is not searched for
  // the earliest, and a first one without a readable time is not replaced by the next.
  if (wakes.empty()) return std::nullopt;
  return agents_internal::agentTimeOf(JSONValueRef(wakes.front())["at"]);
}

std::optional<AgentProgress> AgentDetail::progress() const {
  return AgentProgress::read(member(agent, "progress"));
}

std::optional<AgentLatestResult> AgentDetail::latestResult() const {
  const JSONValueRef given = member(agent, "latestResult");
  return AgentLatestResult::read(given ? given : member(agent, "latest_result"));
}

std::optional<AgentScoreboard> AgentDetail::scoreboard() const {
  return AgentScoreboard::read(member(agent, "scoreboard"));
}

std::optional<AgentRun> AgentDetail::liveRun() const { return AgentRun::read(member(agent, "liveCycle")); }

std::optional<AgentWhere> AgentDetail::runsWhere() const { return AgentWhere::read(placement); }

std::optional<AgentBudgetUse> AgentDetail::runsToday() const {
  return AgentBudgetUse::read(member(agent, "budgets")["today"]["cycles"]);
}

std::optional<AgentBudgetUse> AgentDetail::eventRunsToday() const {
  return AgentBudgetUse::read(member(agent, "budgets")["today"]["eventCycles"]);
}

std::map<std::string, std::int64_t> AgentDetail::limits() const {
  std::map<std::string, std::int64_t> limits;
  for (const auto& [key, value] : reading::members(member(agent, "budgets")["configured"])) {
    const auto number = reading::whole(value);
    // Different keys can become equal through snakeCaseKey; try_emplace then keeps the number met
    // first. Values that are not whole numbers are left out.
    if (number) limits.try_emplace(snakeCaseKey(key), *number);
  }
  return limits;
}

bool AgentDetail::wakeByPeers() const { return reading::flag(member(agent, "wakeByPeers"), true); }

bool AgentDetail::twoWay() const { return reading::flag(member(agent, "twoWay")); }

std::optional<AgentSkill> AgentDetail::skill() const { return AgentSkill::read(member(agent, "skill")); }

std::vector<AgentRule> AgentDetail::ownerRules() const { return standingRules(*this, "owner", true); }

std::vector<AgentRule> AgentDetail::agentNotes() const {
  return standingRules(*this, "agents", false);
}

std::vector<std::string> AgentDetail::standingWords() const {
  std::vector<std::string> words;
  // ownerRules() returns a fresh vector that lives as long as the loop, so moving the texts out
  // leaves the stored JSON untouched.
  for (AgentRule& rule : ownerRules()) words.push_back(std::move(rule.text));
  return words;
}

std::vector<AgentRun> AgentDetail::recentRuns() const {
  // An empty "runs" falls back to "recentCycles", unlike the empty array in standingRules. The
  // choice is made before anything is read, so a filled "runs" without one readable run does not
  // fall back.
  const auto source = runs && !runs->empty() ? itemsOf(runs) : itemsOf(member(agent, "recentCycles"));
  std::vector<AgentRun> read = AgentRun::readAll(source);
  agents_internal::keepEachOnce(read, [](const AgentRun& run) { return run.id; });
  return read;
}

AgentDetail StoredCoding<AgentDetail>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  AgentDetail detail;
  const JSONValueRef agent = in.member("agent");
  // The next line reads through `agent`, so this call must not return.
  if (!agent) stored_form_internal::missingKey(path, "agent");
  detail.agent = *agent;
  // The elements stay JSON, so a malformed rule does not fail the answer here but is dropped later
  // by rulesOf.
  detail.rules = in.optionalList<JSONValue>("rules", AgentDetail::maxListed);
  detail.runs = in.optionalList<JSONValue>("runs", AgentDetail::maxListed);
  detail.waiting = in.optional<JSONValue>("waiting");
  detail.grant = in.optional<JSONValue>("grant");
  detail.placement = in.optional<JSONValue>("where");
  detail.managedValue = in.optional<JSONValue>("managed");
  detail.capsValue = in.optional<JSONValue>("caps");
  detail.readingValue = in.optional<JSONValue>("reading");
  detail.adoptValue = in.optional<JSONValue>("adopt");
  detail.reachValue = in.optional<JSONValue>("reach");
  return detail;
}

}  // namespace velto
