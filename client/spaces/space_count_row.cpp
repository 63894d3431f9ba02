// The counts of one space, their reader and the local read mark.
#include "client/spaces/space_count_row.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

const auto discussionID = [](const SpaceDiscussionTally& d) -> const std::string& { return d.id; };

SpaceTally unreadCleared(const SpaceTally& tally) {
  return SpaceTally::make(tally.waiting, 0, tally.preview, tally.lastAt);
}

}  // namespace

SpaceDiscussionTally SpaceDiscussionTally::make(std::string id, std::string title,
                                                SpaceTally tally) {
  VELTO_PRE(!id.empty() && !title.empty(), "a discussion has a root and a name");
  return SpaceDiscussionTally{std::move(id), std::move(title), std::move(tally)};
}

SpaceCountRow SpaceCountRow::make(std::string id, std::string name,
                                  std::optional<std::string> conversationID, SpaceTally tally,
                                  SpaceTally mainChat,
                                  std::vector<SpaceDiscussionTally> discussions,
                                  std::int64_t manageWaiting) {
  VELTO_PRE(!id.empty() && !name.empty(), "a space has an id and a name");
  VELTO_PRE(space_reading::idsAreDistinct(discussions, discussionID), "each discussion once");
  VELTO_PRE(manageWaiting >= 0, "a count");
  return SpaceCountRow{std::move(id),    std::move(name),     std::move(conversationID),
                       std::move(tally), std::move(mainChat), std::move(discussions),
                       manageWaiting};
}

std::optional<SpaceCountRow> SpaceCountRow::read(JSONValueRef json) {
  auto id = identifierText(json["spaceId"]);
  if (!id) return std::nullopt;
  auto name = JSONValue::readText(json["name"]);
  if (!name) return std::nullopt;

  std::vector<SpaceDiscussionTally> discussions;
  for (const JSONValue& element :
       reading::items(json["discussions"], space_reading::listBound)) {
    if (!reading::isFilledObject(element)) continue;
    auto root = identifierText(element["rootId"]);
    if (!root) continue;
    auto title = JSONValue::readText(element["title"]);
    discussions.push_back(SpaceDiscussionTally::make(
        std::move(*root), title ? std::move(*title) : std::string(SpaceDiscussionTally::untitled),
        SpaceTally::read(element)));
  }
  space_reading::keepFirstOfEachID(discussions, discussionID);
  return make(std::move(*id), std::move(*name), identifierText(json["conversationId"]),
              SpaceTally::read(json), SpaceTally::read(json["mainChat"]), std::move(discussions),
              reading::countOrDigits(json["manage"]["waiting"]));
}

bool SpaceCountRow::spoken() const {
  return !discussions.empty() || tally.lastAt.has_value() || mainChat.lastAt.has_value();
}

std::int64_t SpaceCountRow::waiting(std::string_view place) const {
  std::int64_t result = 0;
  if (place == "main") {
    result = mainChat.waiting;
  } else {
    for (const auto& discussion : discussions) {
      if (discussion.id == place) {
        result = discussion.tally.waiting;
        break;
      }
    }
  }
  VELTO_POST(result >= 0, "a count");
  return result;
}

SpaceCountRow SpaceCountRow::markingRead() const {
  std::vector<SpaceDiscussionTally> cleared;
  cleared.reserve(discussions.size());
  for (const auto& discussion : discussions) {
    cleared.push_back(SpaceDiscussionTally::make(discussion.id, discussion.title,
                                                 unreadCleared(discussion.tally)));
  }
  SpaceCountRow copy = make(id, name, conversationID, unreadCleared(tally), unreadCleared(mainChat),
                            std::move(cleared), manageWaiting);
  VELTO_POST(copy.tally.unread == 0 && copy.discussions.size() == discussions.size(),
             "nothing unread");
  return copy;
}

}  // namespace velto
