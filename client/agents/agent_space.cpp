/*
 * Turns the server's answer about an agent's spaces into checked values, and splits them by
 * whether the agent is in each. Reading goes from the list to each space to its asks-for-me
 * setting, and every read ends in the matching make, which checks the rules again. The readers
 * therefore drop or reset what would break a rule before they call make. An element that is no
 * usable space is left out, while a missing list makes the whole answer unreadable.
 */
#include "client/agents/agent_space.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

// Answers are not bounded by the server; a fleet agent is in far fewer spaces than this.
constexpr std::int64_t kMaxSpaces = 10'000;

// Compares ids, not names. The set holds views into the ids of the caller's list, which stays
// unchanged during the check; the first repeated id ends it.
bool namesOnce(const std::vector<AgentSpace>& spaces) {
  std::set<std::string_view> ids;
  return std::all_of(spaces.begin(), spaces.end(), [&](const AgentSpace& space) { return ids.insert(space.id).second; });
}

}  // namespace

AgentAsksForMe AgentAsksForMe::make(bool on, std::string title, std::string off, std::string onWords) {
  VELTO_PRE(!title.empty() && !off.empty() && !onWords.empty(), "a title, and words for both states");
  return AgentAsksForMe{on, std::move(title), std::move(off), std::move(onWords)};
}

// All or nothing: a switch without its title or either wording gives no setting. Over-long texts
// are cut rather than refused.
std::optional<AgentAsksForMe> AgentAsksForMe::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  const auto on = value["asksForMe"].boolValue();
  auto title = reading::cutDisplayText(value["asksForMeTitle"], 120);
  const JSONValueRef words = value["asksForMeWords"];
  auto off = reading::cutDisplayText(words["off"], 600);
  auto onWords = reading::cutDisplayText(words["on"], 600);
  // Tests whether the boolean was sent, not its value, so a setting that is off is still returned.
  if (!on || !title || !off || !onWords) return std::nullopt;
  return make(*on, std::move(*title), std::move(*off), std::move(*onWords));
}

// "team-1" passes, while "team 1", an empty text or one of 41 characters does not.
bool AgentSpace::isID(std::string_view text) {
  return !text.empty() && text.find(' ') == std::string_view::npos && reading::hasCharacters(text, 1, 40);
}

AgentSpace AgentSpace::make(std::string id, std::string name, std::optional<std::int64_t> people, bool here,
                            std::optional<AgentLevel> level, std::optional<AgentAsksForMe> asksForMe,
                            std::optional<std::string> warning, std::optional<bool> paused,
                            std::vector<std::string> peopleNames) {
  VELTO_PRE(isID(id) && !name.empty(), "a space has an id and a name");
  VELTO_PRE(!people || *people >= 0, "a count of people");
  VELTO_PRE(peopleNames.size() <= peopleNamed &&
                std::all_of(peopleNames.begin(), peopleNames.end(),
                            [](const std::string& n) { return reading::hasCharacters(n, 1, 80); }),
            "a few names, each said");
  // The count of people is kept for every space; the here-only fields start empty and are filled
  // below only when the agent is in the space.
  AgentSpace space{std::move(id), std::move(name), people, here, std::nullopt, std::nullopt, std::nullopt,
                   std::nullopt, {}};
  if (here) {
    space.level = std::move(level);
    space.asksForMe = std::move(asksForMe);
    space.warning = std::move(warning);
    space.paused = paused;
    space.peopleNames = std::move(peopleNames);
  }
  return space;
}

std::optional<AgentSpace> AgentSpace::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  auto id = JSONValue::readText(value["spaceId"]);
  auto name = JSONValue::readText(value["name"]);
  if (!id || !name || !isID(*id)) return std::nullopt;
  std::optional<std::int64_t> people = JSONValue::readInt(value["people"]);
  // A count of -1 becomes none instead of costing the whole space, and keeps the rule that make
  // checks.
  if (people && *people < 0) people.reset();
  const bool here = reading::flag(value["here"]);
  std::optional<AgentLevel> level;
  std::optional<AgentAsksForMe> asksForMe;
  std::optional<bool> paused;
  if (here) {
    level = AgentLevel::read(value, "why");
    asksForMe = AgentAsksForMe::read(value);
    paused = value["paused"].boolValue();
  }
  // The bound is on elements looked at, not names kept: if two of the first six are blank or not
  // strings, four names remain and a seventh is not tried.
  std::vector<std::string> names;
  for (const JSONValue& item : JSONValue::readItems(value["peopleNames"], static_cast<std::int64_t>(AgentSpace::peopleNamed))) {
    if (!item.string()) continue;
    const std::string_view trimmed = text::trimmed(*item.string());
    if (reading::hasCharacters(trimmed, 1, 80)) names.emplace_back(trimmed);
  }
  // The warning and names are read even for a space the agent is not in; make discards them there.
  return make(std::move(*id), std::move(*name), people, here, std::move(level), std::move(asksForMe),
              reading::cutDisplayText(value["warning"], 400), paused, std::move(names));
}

AgentSpaces AgentSpaces::make(std::vector<AgentSpace> spaces) {
  VELTO_PRE(namesOnce(spaces), "each space once");
  return AgentSpaces{std::move(spaces)};
}

std::optional<AgentSpaces> AgentSpaces::read(JSONValueRef answer) {
  const JSONValueRef list = answer["spaces"];
  if (list.array() == nullptr) return std::nullopt;
  std::vector<AgentSpace> spaces;
  std::set<std::string> ids;
  for (AgentSpace& space : reading::records(list, kMaxSpaces, &AgentSpace::read)) {
    // The set takes its own copy of the id before the space is moved away, so this order matters.
    // Ids a, b, a leave the first a and b, as make requires.
    if (ids.insert(space.id).second) spaces.push_back(std::move(space));
  }
  return make(std::move(spaces));
}

std::vector<AgentSpace> AgentSpaces::here() const {
  std::vector<AgentSpace> in;
  std::copy_if(spaces.begin(), spaces.end(), std::back_inserter(in), [](const AgentSpace& s) { return s.here; });
  return in;
}

std::vector<AgentSpace> AgentSpaces::others() const {
  std::vector<AgentSpace> out;
  std::copy_if(spaces.begin(), spaces.end(), std::back_inserter(out), [](const AgentSpace& s) { return !s.here; });
  return out;
}

}  // namespace velto
