/*
 * Turns the server's JSON about an agent's reach into values, from the whole view down to single
 * operations. AgentReach::read takes the required texts first and gives up when one is missing;
 * then it reads the lists, where an element that does not read is dropped alone. Each list of
 * caps, spaces or operations is cut to its bound, read, and then stripped of repeated ids, in that
 * order.
 */
#include "client/agents/agent_reach.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/agents/agent_detail.h"
#include "client/agents/agent_space.h"
#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::size_t kText = 2000;
constexpr std::size_t kID = 200;

std::optional<std::string> textOf(JSONValueRef json, std::size_t max = kText) {
  return reading::trimmedText(json, max);
}

std::optional<ReachOperation> operationOf(const JSONValue& json) {
  auto name = textOf(json["name"], kID);
  if (!reading::isFilledObject(json) || !name) return std::nullopt;
  // An operation that does not say whether it changes data counts as changing it, so silence from
  // the server never shows up as read-only.
  return ReachOperation{std::move(*name), textOf(json["summary"]), reading::flag(json["changesData"], true)};
}

std::optional<ReachSpaceCap> spaceCapOf(const JSONValue& json) {
  auto capID = textOf(json["capId"], kID);
  if (!reading::isFilledObject(json) || !capID) return std::nullopt;
  // The label falls back to a copy of the id, so this must run before the next line moves capID
  // away; afterwards the fallback could be an emptied string.
  std::string label = textOf(json["label"]).value_or(*capID);
  return ReachSpaceCap{std::move(*capID), std::move(label), textOf(json["broughtBy"]),
                       ReachOperation::list(json["operations"])};
}

std::optional<ReachWithheld> withheldOf(const JSONValue& json) {
  auto capID = textOf(json["capId"], kID);
  if (!reading::isFilledObject(json) || !capID) return std::nullopt;
  std::string label = textOf(json["label"]).value_or(*capID);
  return ReachWithheld{std::move(*capID), std::move(label), textOf(json["why"])};
}

// A default argument is not part of a function's type, so textOf itself still takes two
// parameters; this gives records a reader of one element.
std::optional<std::string> alwaysOf(const JSONValue& json) { return textOf(json); }

// Stops at the first repeated key and holds for an empty list. The set keeps views only, so key
// must return a view into the record itself, not into a temporary string.
template <typename Records>
bool eachOnce(const Records& records, auto key) {
  std::set<std::string_view> seen;
  return std::all_of(records.begin(), records.end(), [&](const auto& r) { return seen.insert(key(r)).second; });
}

}  // namespace

std::vector<ReachOperation> ReachOperation::list(JSONValueRef json) {
  // The cut comes before repeats are removed: of 130 elements the first 100 are read, and if 30 of
  // those repeat a name, 70 remain; later elements do not move up.
  auto operations = reading::records(json, 100, &operationOf);
  agents_internal::keepEachOnce(operations, [](const ReachOperation& op) -> const std::string& { return op.name; });
  (void)VELTO_POST(operations.size() <= 100 &&
                       eachOnce(operations, [](const ReachOperation& op) -> std::string_view { return op.name; }),
                   "each operation once, bounded");
  return operations;
}

std::optional<ReachOwnCap> ReachOwnCap::read(JSONValueRef json) {
  auto capID = textOf(json["capId"], kID);
  if (!reading::isFilledObject(json) || !capID) return std::nullopt;
  ReachOwnCap cap;
  cap.label = textOf(json["label"]).value_or(*capID);
  cap.capID = std::move(*capID);
  // A state that is absent, not a string or unknown, such as "On", leaves the default
  // "unavailable" standing, which is itself one of states; the postcondition below rests on that.
  if (const auto state = json["state"].string();
      state && std::find(states.begin(), states.end(), *state) != states.end()) {
    cap.state = std::string(*state);
  }
  cap.why = textOf(json["why"]);
  cap.operations = ReachOperation::list(json["operations"]);
  (void)VELTO_POST(std::find(states.begin(), states.end(), cap.state) != states.end(), "on, off or unavailable");
  return cap;
}

// Label "Mail" with why "not shared" gives "Mail (not shared)".
std::string ReachWithheld::words() const { return why ? label + " (" + *why + ")" : label; }

std::optional<ReachSpace> ReachSpace::read(JSONValueRef json) {
  auto spaceID = textOf(json["spaceId"], kID);
  auto name = textOf(json["name"]);
  // The order matters: spaceID is tested before isID dereferences it. Unlike a cap, a space
  // without a name is dropped, not labelled with its id.
  if (!reading::isFilledObject(json) || !spaceID || !AgentSpace::isID(*spaceID) || !name) return std::nullopt;
  ReachSpace space{std::move(*spaceID), std::move(*name), textOf(json["asks"]), textOf(json["posts"]), {}, {}};
  space.caps = reading::records(json["caps"], 100, &spaceCapOf);
  agents_internal::keepEachOnce(space.caps, [](const ReachSpaceCap& cap) -> const std::string& { return cap.capID; });
  // Repeats are removed within caps and within withheld separately, so one capID may still stand
  // in both lists of a space.
  space.withheld = reading::records(json["withheld"], 100, &withheldOf);
  agents_internal::keepEachOnce(space.withheld,
                                [](const ReachWithheld& cap) -> const std::string& { return cap.capID; });
  return space;
}

std::optional<ReachWords> ReachWords::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  ReachWords words;
  // Pairs each JSON key with the field it fills, so a new word needs a field and a row here. The
  // key "more" goes to moreWords, because more is the method.
  const std::pair<const char*, std::string*> members[] = {
      {"changesData", &words.changesData}, {"readsOnly", &words.readsOnly},   {"from", &words.from},
      {"notHere", &words.notHere},         {"runsHere", &words.runsHere},     {"remove", &words.remove},
      {"ownNone", &words.ownNone},         {"spacesNone", &words.spacesNone}, {"turnedOff", &words.turnedOff},
      {"more", &words.moreWords}};
  for (const auto& [key, field] : members) {
    auto text = textOf(json[key]);
    if (!text) return std::nullopt;
    *field = std::move(*text);
  }
  // Without the placeholder, more() would return a text that shows no number, so such words are
  // refused as a whole.
  if (words.moreWords.find("{n}") == std::string::npos) return std::nullopt;
  return words;
}

std::string ReachWords::more(std::int64_t n) const {
  (void)VELTO_PRE(n > 0, "something more to show");
  const std::string number = std::to_string(n);
  std::string out;
  std::string_view rest = moreWords;
  // Copies the text before each placeholder, adds the number and skips the placeholder's 3
  // characters. With n = 3, "{n} more of {n}" becomes "3 more of 3". Only the remaining template
  // is searched, not what was already written.
  for (std::size_t at = rest.find("{n}"); at != std::string_view::npos; at = rest.find("{n}")) {
    out.append(rest.substr(0, at)).append(number);
    rest.remove_prefix(at + 3);
  }
  out.append(rest);
  return out;
}

std::optional<AgentReach> AgentReach::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto title = textOf(json["title"]);
  auto rule = textOf(json["rule"]);
  auto ownTitle = textOf(json["own"]["title"]);
  auto spacesTitle = textOf(json["spaces"]["title"]);
  auto alwaysTitle = textOf(json["always"]["title"]);
  auto words = ReachWords::read(json["words"]);
  // Tested before the moves below dereference these values and before any list is read. The note
  // is left out of the test because a view may lack one.
  if (!title || !rule || !ownTitle || !spacesTitle || !alwaysTitle || !words) return std::nullopt;
  AgentReach reach;
  reach.title = std::move(*title);
  reach.rule = std::move(*rule);
  reach.ownTitle = std::move(*ownTitle);
  reach.spacesTitle = std::move(*spacesTitle);
  reach.alwaysTitle = std::move(*alwaysTitle);
  reach.words = std::move(*words);
  reach.note = textOf(json["note"]);
  reach.own = reading::records(json["own"]["caps"], 100, &ReachOwnCap::read);
  agents_internal::keepEachOnce(reach.own, [](const ReachOwnCap& cap) -> const std::string& { return cap.capID; });
  reach.spaces = reading::records(json["spaces"]["items"], 50, &ReachSpace::read);
  agents_internal::keepEachOnce(reach.spaces,
                                [](const ReachSpace& space) -> const std::string& { return space.spaceID; });
  reach.always = reading::records(json["always"]["items"], 20, &alwaysOf);
  (void)VELTO_POST(eachOnce(reach.own, [](const ReachOwnCap& cap) -> std::string_view { return cap.capID; }) &&
                       eachOnce(reach.spaces, [](const ReachSpace& s) -> std::string_view { return s.spaceID; }),
                   "each cap and each space once");
  return reach;
}

// Parses the kept JSON again on each call, so hold on to the result when several parts of it are
// needed.
std::optional<AgentReach> AgentDetail::reach() const { return AgentReach::read(reachValue); }

}  // namespace velto
