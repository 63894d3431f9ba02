/*
 * Turns JSON entries into lines of one agent in one space, and a line into a reference to its
 * agent. A column is read element by element through the single-line reader, and repeated lines
 * are then removed by the joined id. Over-long ids reject a line, whereas over-long names are only
 * cut.
 */
#include "client/access/access_line.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/distinct_ids.h"
#include "client/core/id_checks.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kLongestID = 200;
constexpr std::size_t kLongestName = 200;
constexpr std::size_t kLongestKind = 40;

}  // namespace

std::string AccessLine::id() const { return spaceID + "/" + agentID; }

std::optional<ChatAgentRef> AccessLine::ref() const {
  if (!kind) return std::nullopt;
  // Tested before the UUID check, so an assistant line gives a reference whatever its agentID
  // looks like.
  if (*kind == assistantKind) return ChatAgentRef::velto();
  if (!isUUIDString(agentID)) return std::nullopt;
  return ChatAgentRef(agentID, std::nullopt);
}

std::optional<AccessLine> AccessLine::read(JSONValueRef json) {
  auto spaceID = reading::displayText(json["spaceId"], kLongestID);
  if (!spaceID) return std::nullopt;
  auto space = reading::cutDisplayText(json["space"], kLongestName);
  if (!space) return std::nullopt;
  auto agentID = reading::displayText(json["agentId"], kLongestID);
  if (!agentID) return std::nullopt;
  auto agent = reading::cutDisplayText(json["agent"], kLongestName);
  if (!agent) return std::nullopt;
  auto level = AgentLevel::read(json, "why");
  if (!level) return std::nullopt;
  // Kind and wake cannot reject the line; when unreadable they stay empty, and without a kind
  // ref() gives none.
  return AccessLine{std::move(*spaceID),
                    std::move(*space),
                    std::move(*agentID),
                    std::move(*agent),
                    std::move(*level),
                    reading::displayText(json["kind"], kLongestKind),
                    reading::displayText(json["wake"], kLongestKind)};
}

std::vector<AccessLine> AccessLine::readList(JSONValueRef json) {
  std::vector<AccessLine> lines;
  // The bound counts elements, not lines: with 5 unreadable ones among the first 200, at most 195
  // lines come back.
  for (const JSONValue& element : reading::items(json, maxLines)) {
    if (auto line = read(element)) lines.push_back(std::move(*line));
  }
  const auto idOf = [](const AccessLine& line) { return line.id(); };
  keepFirstOfEachID(lines, idOf);
  (void)VELTO_POST(idsAreDistinct(lines, idOf), "each line once");
  return lines;
}

}  // namespace velto
