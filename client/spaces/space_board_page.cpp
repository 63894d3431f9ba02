/*
 * Turns the answer of a board call into a page of distinct items, and builds the count of held
 * items taken from such a page. The reader refuses an answer without a revision or an items array,
 * but merely drops single elements or a space id that do not read. What is left goes through the
 * page's `make`, which reports broken rules and still builds the value, so the strictness lies in
 * the reader.
 */
#include "client/spaces/space_board_page.h"

#include <unordered_set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr std::string_view kBoard = "the space's board";

bool eachItemOnce(const std::vector<BoardItem>& items) {
  // Views into the items' own ids, without copies; they hold only because the list does not change
  // during the loop.
  std::unordered_set<std::string_view> ids;
  for (const BoardItem& item : items) {
    if (!ids.insert(item.id).second) return false;
  }
  return true;
}

bool isSpaceID(std::string_view id) {
  return text::characterCount(id) == 26 && SpacesAPI::isID(id);
}

}  // namespace

SpaceBoardPage SpaceBoardPage::make(std::int64_t revision, std::vector<BoardItem> items,
                                    std::optional<std::string> spaceID, bool personal) {
  VELTO_PRE(revision >= 0, "a non-negative revision");
  VELTO_PRE(eachItemOnce(items), "each item once");
  VELTO_PRE(!spaceID || isSpaceID(*spaceID), "a space's id");
  return SpaceBoardPage{revision, std::move(items), std::move(spaceID), personal};
}

SpaceBoardPage SpaceBoardPage::read(const JSONValue& json) {
  const auto revision = reading::whole(json["revision"]);
  const JSONValueRef items = json["items"];
  if (!revision || items.array() == nullptr) {
    throw VeltoError::unreadable(kBoard);
  }
  std::vector<BoardItem> kept;
  std::unordered_set<std::string> ids;
  for (const JSONValue& element : reading::items(items, maxItems)) {
    auto item = BoardItem::read(element);
    // The id is copied into the set before the item is moved. An element that does not read adds
    // no id, so it cannot push out a later readable one; among repeats the first wins.
    if (item && ids.insert(item->id).second) kept.push_back(std::move(*item));
  }
  std::optional<std::string> spaceID;
  // An id of the wrong form is treated as absent, so the page is still returned, without a space.
  if (const auto given = json["spaceId"].string(); given && isSpaceID(*given)) {
    spaceID = std::string(*given);
  }
  const bool personal = reading::flag(json["personal"]);
  if (!VELTO_POST(eachItemOnce(kept), "each item once") ||
      !VELTO_POST(!spaceID || text::characterCount(*spaceID) == 26, "a space's id")) {
    throw UnexpectedFailure();
  }
  return make(*revision, std::move(kept), std::move(spaceID), personal);
}

BoardHeldCount BoardHeldCount::make(std::int64_t count, bool full, std::int64_t revision) {
  // The 100 is SpaceBoardPage::maxItems written out; change them together.
  VELTO_PRE(count >= 0 && count <= 100, "a count within one read");
  VELTO_PRE(revision >= 0, "a revision");
  return BoardHeldCount{count, full, revision};
}

}  // namespace velto
