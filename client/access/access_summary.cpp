/*
 * Gives the two-sided summary of who can ask whose agents, either read from JSON or derived from a
 * person's lines. A summary already on the person wins. Otherwise each column is narrowed to the
 * lines that count and folded into a side with its highest level and a place. On both paths the
 * same test decides whether the summary is one-sided, though a boolean in the JSON overrides it.
 */
#include "client/access/access_summary.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "client/access/access_person.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kLongestLevelName = 40;
constexpr std::size_t kLongestPlace = 300;
constexpr std::string_view kIn = "In ";
constexpr std::string_view kSpaces = " spaces";

// Not symmetric: the other person at a level above off and you at off is one-sided, the reverse is
// not.
bool isOneSided(const AccessSummary::Side& theyCanAsk, const AccessSummary::Side& youCanAsk) {
  return youCanAsk.level == AgentLevel::ID::off && theyCanAsk.level != AgentLevel::ID::off;
}

// The lines of a column that count toward its side: all of them when none has a kind,
// else only the assistant's.
std::vector<AccessLine> countedLines(const std::vector<AccessLine>& column) {
  // A single line with a kind, whatever the kind, switches the whole column to assistant lines
  // only.
  const bool anyKind = std::any_of(column.begin(), column.end(),
                                   [](const AccessLine& line) { return line.kind.has_value(); });
  if (!anyKind) return column;
  std::vector<AccessLine> counted;
  for (const AccessLine& line : column) {
    // A line without a kind never equals the assistant's. The result may be empty, and the side
    // then becomes off and "Nowhere".
    if (line.kind == AccessLine::assistantKind) counted.push_back(line);
  }
  return counted;
}

}  // namespace

AccessSummary::Side AccessSummary::Side::make(AgentLevel::ID level, std::string levelName,
                                              std::string place) {
  (void)VELTO_PRE(!levelName.empty() && !place.empty(), "a level's name, and where");
  return Side{level, std::move(levelName), std::move(place)};
}

std::optional<AccessSummary::Side> AccessSummary::Side::read(JSONValueRef json) {
  const auto raw = JSONValue::readText(json["level"]);
  const auto level = raw ? fromRawValue<AgentLevel::ID>(*raw) : std::nullopt;
  if (!level) return std::nullopt;
  std::string levelName = reading::displayText(json["levelName"], kLongestLevelName)
                              .value_or(std::string(name(*level)));
  // Only off has a place to fall back on; a level above off gets an empty one here, which the next
  // check rejects.
  std::string place =
      reading::displayText(json["where"], kLongestPlace)
          .value_or(*level == AgentLevel::ID::off ? std::string(nowhere) : std::string());
  if (place.empty()) return std::nullopt;
  return make(*level, std::move(levelName), std::move(place));
}

AccessSummary::Side AccessSummary::Side::of(std::span<const AccessLine> lines) {
  std::vector<const AccessLine*> kept;
  for (const AccessLine& line : lines) {
    // Lines whose level has no id are passed over like those at off, so the dereference in the
    // loop below is sound.
    if (line.level.id && *line.level.id != AgentLevel::ID::off) kept.push_back(&line);
  }
  if (kept.empty()) {
    return make(AgentLevel::ID::off, std::string(name(AgentLevel::ID::off)),
                std::string(nowhere));
  }
  AgentLevel::ID level = AgentLevel::ID::off;
  // Views into the callers' lines, used only during this call, so no id is copied.
  std::vector<std::string_view> spaces;
  for (const AccessLine* line : kept) {
    // Comparing enum values relies on AgentLevel::ID being declared from lowest to highest, with
    // off first.
    level = std::max(level, *line->level.id);
    // Spaces are told apart by id, not name: lines in s1, s1 and s2 give "In 2 spaces", even if
    // both spaces share a name.
    if (std::find(spaces.begin(), spaces.end(), line->spaceID) == spaces.end()) {
      spaces.push_back(line->spaceID);
    }
  }
  std::string place(kIn);
  if (spaces.size() == 1) {
    // All kept lines lie in this one space, so the first one's name stands for them.
    place += kept.front()->space;
  } else {
    place += std::to_string(spaces.size());
    place += kSpaces;
  }
  Side side = make(level, std::string(name(level)), std::move(place));
  (void)VELTO_POST(side.level != AgentLevel::ID::off, "a level above Off");
  return side;
}

std::optional<AccessSummary> AccessSummary::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto theyCanAsk = Side::read(json["theyCanAsk"]);
  auto youCanAsk = Side::read(json["youCanAsk"]);
  if (!theyCanAsk || !youCanAsk) return std::nullopt;
  // The computed value is only the fallback for a missing or non-boolean "oneSided".
  const bool oneSided = reading::flag(json["oneSided"], isOneSided(*theyCanAsk, *youCanAsk));
  return AccessSummary{std::move(*theyCanAsk), std::move(*youCanAsk), oneSided};
}

AccessSummary AccessSummary::of(const AccessPerson& person) {
  if (person.summary) return *person.summary;
  // The columns cross over: agents you give are the ones they can ask. The false is a placeholder
  // until both sides exist and can be compared.
  AccessSummary summary{Side::of(countedLines(person.youGive)),
                        Side::of(countedLines(person.givesYou)), false};
  summary.oneSided = isOneSided(summary.theyCanAsk, summary.youCanAsk);
  (void)VELTO_POST(summary.oneSided == isOneSided(summary.theyCanAsk, summary.youCanAsk),
                   "one-sided as the columns say");
  return summary;
}

}  // namespace velto
