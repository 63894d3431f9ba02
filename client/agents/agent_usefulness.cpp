// Reading an agent's weekly usefulness from its agent object.
#include "client/agents/agent_usefulness.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace velto {
namespace {

// Checks the shape only, not the calendar, so "2026-99-99" passes while "2026-3-02" fails on its
// length.
bool isDay(std::string_view text) {
  constexpr std::string_view shape = "dddd-dd-dd";
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // The size check above keeps text[i] in range; a "d" in the shape takes an ASCII digit, and a
    // "-" must match itself.
    if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

// A whole number below 9e15 in magnitude, 0 when negative; 0 for anything else.
std::int64_t countOf(JSONValueRef value) { return std::max<std::int64_t>(value.intValue().value_or(0), 0); }

// `camel`, or `snake` when `camel` is not a member at all.
JSONValueRef memberOf(JSONValueRef object, std::string_view camel, std::string_view snake) {
  // A camel-case member that is present but of the wrong type still wins, so the snake-case one is
  // not tried.
  JSONValueRef value = object[camel];
  return value ? value : object[snake];
}

}  // namespace

std::optional<std::vector<AgentUsefulnessWeek>> AgentUsefulnessWeek::weeksOf(JSONValueRef agent) {
  if (agent["usefulness"]["weeks"].array() == nullptr) return std::nullopt;
  std::vector<AgentUsefulnessWeek> weeks;
  std::unordered_set<std::string> seen;
  // The bound counts elements before they are checked, so unreadable or repeated ones use up
  // places among the 52.
  for (const JSONValue& element : JSONValue::readItems(agent["usefulness"]["weeks"], maxWeeks)) {
    if (!element.object()) continue;
    const auto start = memberOf(element, "weekStart", "week_start").string();
    if (!start || !isDay(*start)) continue;
    AgentUsefulnessWeek week;
    week.weekStart = std::string(*start);
    week.filed = countOf(element["filed"]);
    week.handled = countOf(element["handled"]);
    week.asked = countOf(element["asked"]);
    // Needs `asked` set first: 7 acted on out of 5 asked is kept as 5.
    week.actedOn = std::min(countOf(memberOf(element, "actedOn", "acted_on")), week.asked);
    week.corrections = countOf(element["corrections"]);
    // insert copies the day into `seen` before the week is moved; a later week with the same day
    // is dropped.
    if (seen.insert(week.weekStart).second) weeks.push_back(std::move(week));
  }
  // Comparing text gives date order because the fixed shape puts the year first: "2026-03-09"
  // sorts ahead of "2026-03-02".
  std::stable_sort(weeks.begin(), weeks.end(),
                   [](const AgentUsefulnessWeek& a, const AgentUsefulnessWeek& b) { return a.weekStart > b.weekStart; });
  return weeks;
}

}  // namespace velto
