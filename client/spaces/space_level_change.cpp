// A change of an agent's level in a space and its rules, and the server's words after one.
#include "client/spaces/space_level_change.h"

#include <algorithm>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/text_scanner.h"
#include "contract/check.h"

namespace velto {

// Checks and builds a change of an agent's level, and reads the server's words after one.
// SpaceLevelChange::make runs isFolderPath over the folders and isDay over the last day, and
// gathers the results in `sound`; a broken rule gives a change marked unsound, not a missing one,
// so callers have to look at that field. SpaceLevelSet::read fills what the answer leaves out with
// fixed words, and notice() joins what it kept into one text.
bool SpaceLevelChange::isFolderPath(std::string_view path) {
  if (!path.starts_with('/') || !reading::hasCharacters(path, 1, maxFolderPath)) return false;
  for (const char32_t scalar : text::Scalars(path)) {
    if (text::isControl(scalar)) return false;
  }
  // "." and ".." segments would let the folder sent differ from the folder shown.
  std::size_t start = 1;
  // Starts after the leading "/" and takes one segment a turn. For "/a/.." it sees "a", then "..",
  // and refuses. Empty segments pass, so "/", "/a/" and "/a//b" hold, and so does a name such as
  // "...".
  while (start <= path.size()) {
    // The last segment has no slash after it, and find() then gives npos. Capping it at the size
    // ends the loop; npos + 1 would wrap to 0 and start the walk again.
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, slash - start);
    if (segment == "." || segment == "..") return false;
    start = slash + 1;
  }
  return true;
}

// Each step goes on from where the one before stopped, so their order is the format itself.
// "2026-1-05" fails at the month, and "2026-01-05x" only at the final test for the end.
bool SpaceLevelChange::isDay(std::string_view day) {
  text::Scanner scan(day);
  return scan.asciiDigits(4, 4) && scan.literal("-") && scan.asciiDigits(2, 2) &&
         scan.literal("-") && scan.asciiDigits(2, 2) && scan.atEnd();
}

SpaceLevelChange SpaceLevelChange::make(std::string spaceID, ChatAgentRef agent, SpaceLevel level,
                                        std::optional<std::string> computer,
                                        std::optional<std::vector<std::string>> folders,
                                        std::optional<std::int64_t> runsPerHour,
                                        std::optional<bool> asksFirst,
                                        std::optional<std::string> until,
                                        std::optional<SpaceSandboxLimits> sandbox) {
  const bool reachesComputer = opensAdd(level);
  // Leaves out `asksFirst` and `until` on purpose of the rules below: Folders without a list may
  // still carry those two, but no computer or runs an hour.
  const bool noWhereOrHowLong = !computer && !runsPerHour;
  // Gathered with &=, which evaluates its right side even when `sound` is already false, so every
  // broken rule is reported. With && the first one would silence the rest.
  bool sound = true;
  sound &= VELTO_PRE(!spaceID.empty(), "a space");
  sound &= VELTO_PRE(reachesComputer || (noWhereOrHowLong && !folders && !asksFirst && !until),
                     "only Folders and Full computer say where and how long");
  // An absent list and an empty list differ here: absent holds when no computer or runs are given,
  // empty breaks the rule.
  sound &= VELTO_PRE(level != SpaceLevel::folders ||
                         (folders ? !folders->empty() && folders->size() <= maxFolders &&
                                        std::all_of(folders->begin(), folders->end(),
                                                    [](const std::string& p) { return isFolderPath(p); })
                                  : noWhereOrHowLong),
                     "Folders names 1 to 100 absolute paths, or nothing at all");
  // A sandbox is what permits a computer or runs an hour at this level: 5 runs an hour with a
  // sandbox hold, without one they break the rule.
  sound &= VELTO_PRE(level != SpaceLevel::fullComputer || (!folders && (sandbox || noWhereOrHowLong)),
                     "Full computer, sandboxed, names no folders but what a run may use, or nothing at all");
  sound &= VELTO_PRE(!sandbox || level == SpaceLevel::fullComputer,
                     "only Full computer says what a run may use");
  sound &= VELTO_PRE(!runsPerHour || (*runsPerHour >= 1 && *runsPerHour <= 1000),
                     "1 to 1000 runs an hour");
  sound &= VELTO_PRE(!until || isDay(*until), "a day, YYYY-MM-DD");
  // The parts are moved only now because the rules above still read them.
  return SpaceLevelChange{std::move(spaceID), std::move(agent), level,
                          std::move(computer), std::move(folders), runsPerHour,
                          asksFirst, std::move(until), sandbox, sound};
}

SpaceLevelSet SpaceLevelSet::read(JSONValueRef json) {
  auto levelName = reading::cutDisplayText(json["levelName"], 40);
  auto said = reading::cutDisplayText(json["said"], 1000);
  // With a level name of "Memory" the words become "Its level here is Memory." The name is copied
  // here, not moved, since the result below carries it too.
  if (!said) {
    said = levelName ? std::string(levelIsBefore) + *levelName + std::string(levelIsAfter)
                     : std::string(levelChanged);
  }
  std::vector<std::string> still;
  for (auto& line : reading::displayTexts(json["still"], maxStill)) {
    still.push_back(reading::cut(std::move(line), 500));
  }
  SpaceLevelSet set{std::move(*said), std::move(still), std::move(levelName)};
  VELTO_POST(!set.said.empty() && set.still.size() <= maxStill,
             "words, and at most 20 lines under them");
  return set;
}

// Adds a line feed before each line, so there is none at the end, and with no lines the result
// equals `said`.
std::string SpaceLevelSet::notice() const {
  std::string text = said;
  for (const auto& line : still) text += "\n" + line;
  return text;
}

}  // namespace velto
