/*
 * Builds and checks the edits a caller makes to an agent's setup, and reads what the server says
 * an edit changed. A schedule is made first and then carried inside an edit, which can list the
 * fields it touches. Decoding an answer maps the server's names onto that same set of words where
 * they differ, so the two lists can be compared. The make functions report a broken rule but still
 * return the value.
 */
#include "client/agents/agent_edit.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/core/answer_reader.h"
#include "client/core/answer_reading.h"
#include "client/core/localized_date.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::string_view kOwner = "owner";
constexpr std::string_view kFixed = "fixed";

// The rules of one list of the responsibilities source: `first` when present, else `second`.
std::vector<std::string> rulesOf(JSONValueRef source, std::string_view first, std::string_view second) {
  // Presence decides, not kind: a `first` that is there but is no list still hides `second`.
  const JSONValueRef list = source[first] ? source[first] : source[second];
  std::vector<std::string> rules;
  // Elements that are neither a string nor an object with a string "text" are skipped, so the
  // result can be shorter than the list.
  for (const JSONValue& element : JSONValue::readItems(list, AgentEditAnswer::maxRules)) {
    if (const auto text = element.string()) {
      rules.emplace_back(*text);
    } else if (const auto inner = element["text"].string()) {
      rules.emplace_back(*inner);
    }
  }
  return rules;
}

}  // namespace

AgentSchedule AgentSchedule::make(std::string rrule, std::string words, std::string tzMode,
                                  std::optional<std::string> zone) {
  VELTO_PRE(rrule.starts_with("FREQ=DAILY") || rrule.starts_with("FREQ=WEEKLY"), "a daily or weekly rule");
  VELTO_PRE(reading::hasCharacters(words, 1, 200), "a schedule in words");
  VELTO_PRE(tzMode == kOwner || tzMode == kFixed, "the person's zone, or a fixed one");
  VELTO_PRE(tzMode == kOwner || (zone && LocalizedDate::isKnownTimeZone(*zone)), "a fixed schedule names a zone");
  // Dropped only after the check above, which needs it. An "owner" schedule given "Europe/Paris"
  // therefore holds no zone, sends none, and equals one made without it.
  if (tzMode != kFixed) zone.reset();
  return AgentSchedule{std::move(rrule), std::move(words), std::move(tzMode), std::move(zone)};
}

JSONValue AgentSchedule::encoded() const {
  // The mode is written as "tz_mode", whereas AgentCadence::read looks for "tzMode", so the two
  // forms are not interchangeable.
  JSONValue::Object object{{"rrule", rrule}, {"words", words}, {"tz_mode", tzMode}};
  if (zone) object.insertOrAssign("zone", *zone);
  return object;
}

AgentEdit AgentEdit::make(AgentEdit edit) {
  // Blankness is judged on the trimmed text but length on the text as given: 299 letters and two
  // trailing spaces count as 301 and break the rule.
  VELTO_PRE(!edit.purpose || (!text::trimmed(*edit.purpose).empty() && text::characterCount(*edit.purpose) <= 300),
            "1 to 300 characters");
  // Empty text passes: it is a change to no words, unlike an absent value, which leaves them as
  // they are.
  VELTO_PRE(!edit.responsibilities || reading::hasCharacters(*edit.responsibilities, 0, 40000),
            "standing words of at most 40000 characters");
  VELTO_PRE(edit.hasValidBudget(), "limits are whole numbers, not negative");
  return edit;
}

bool AgentEdit::isEmpty() const {
  // The optionals are tested for presence, not for what they hold, so `wakeByPeers` set to false
  // or an empty budget map still counts as a change.
  return !purpose && !responsibilities && !schedule && !clearsSchedule && !budget && !wakeByPeers && !twoWay;
}

std::vector<std::string> AgentEdit::fields() const {
  // The entries must stand in fieldNames order and match it in number, because the loop below
  // indexes both by the length of fieldNames. A new field needs an entry in each, and a term in
  // isEmpty.
  const bool set[] = {purpose.has_value(),    responsibilities.has_value(),
                      schedule || clearsSchedule, budget.has_value(),
                      wakeByPeers.has_value(), twoWay.has_value()};
  std::vector<std::string> names;
  for (std::size_t i = 0; i < fieldNames.size(); ++i) {
    if (set[i]) names.emplace_back(fieldNames[i]);
  }
  return names;
}

bool AgentEdit::hasValidBudget() const {
  // An absent budget is settled before `budget->` is reached; an empty map passes as well.
  return !budget || std::all_of(budget->begin(), budget->end(),
                                [](const auto& limit) { return !limit.first.empty() && limit.second >= 0; });
}

std::string AgentEditAnswer::fieldName(std::string_view name) {
  // Matching by prefix lets several server names fall together, so "cadence_rrule" and
  // "cadence_words" both become "schedule".
  if (name.starts_with("cadence")) return "schedule";
  if (name.starts_with("profile")) return "profile";
  if (name == "budgets") return "budget";
  if (name == "wake_by_peers") return "wakeByPeers";
  if (name == "two_way") return "twoWay";
  return std::string(name);
}

AgentEditAnswer StoredCoding<AgentEditAnswer>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  AgentEditAnswer answer;
  answer.revision = in.optional<std::int64_t>("revision");
  answer.dryRun = in.optional<bool>("dryRun").value_or(false);
  const JSONValueRef changes = value["changes"];
  // Members come sorted by key already; map them in that order and keep first names.
  std::set<std::string> seen;
  for (const auto& member : reading::members(changes)) {
    std::string name = AgentEditAnswer::fieldName(member.key());
    // Repeats are judged after mapping, since different server names can give one field. The set
    // takes a copy, which leaves `name` whole for the move.
    if (seen.insert(name).second) answer.changed.push_back(std::move(name));
  }
  JSONValueRef source = changes["responsibilities"];
  // The top-level rules are tried only when "changes" has no "responsibilities" at all, so rules
  // from the two places are never merged.
  if (!source) source = value["responsibilities"];
  if (source) {
    answer.addedRules = rulesOf(source, "add", "added");
    answer.revokedRules = rulesOf(source, "revoke", "revoked");
  }
  // Read from the answer's own "cadence", not from "changes", so the words can be present even
  // when `changed` does not list "schedule".
  if (const auto words = value["cadence"]["words"].string()) answer.schedule = std::string(*words);
  const std::set<std::string> names(answer.changed.begin(), answer.changed.end());
  VELTO_POST(names.size() == answer.changed.size(), "each field once");
  return answer;
}

}  // namespace velto
