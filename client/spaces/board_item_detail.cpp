/*
 * Builds the detail of a board item from one answer. Only the item itself can make that fail;
 * unusable history lines, log, question card and setup review are left out instead. The card is
 * stricter inside: without an id, a title and at least one usable option it is dropped whole.
 */
#include "client/spaces/board_item_detail.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/velto_error.h"
#include "client/spaces/space_reading.h"
#include "client/world/world_id.h"

namespace velto {

namespace {

constexpr std::string_view kItem = "the item";
constexpr std::string_view kReviewPrefix = "/agents/add/review/";
constexpr std::size_t kMaxOptions = 4;

// 1 to 40 characters, each "a"-"z" or "_".
bool isOptionID(std::string_view id) {
  // The size is in bytes, which equals characters for any id that also passes the loop.
  if (id.empty() || id.size() > 40) return false;
  for (const char c : id) {
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  }
  return true;
}

std::optional<std::string> setupReviewOf(JSONValueRef value) {
  const auto path = value.string();
  if (!path || !path->starts_with(kReviewPrefix)) return std::nullopt;
  const std::string_view rest = path->substr(kReviewPrefix.size());
  // The whole remainder must be the ULID, so a path with anything after the id is refused.
  if (!WorldID::ulid(rest)) return std::nullopt;
  return std::string(rest);
}

}  // namespace

std::optional<BoardHistoryLine> BoardHistoryLine::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  const auto at = reading::time(json["at"]);
  auto what = reading::stringOfLength(json["what"], 1, 40);
  if (!at || !what) return std::nullopt;
  return BoardHistoryLine{*at, std::move(*what), reading::sentText(json["text"], 20000)};
}

std::optional<BoardAsk> BoardAsk::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto lowered = reading::lowercasedUUIDAsSent(json["id"]);
  auto title = reading::cutTrimmedText(json["title"], 200);
  if (!lowered || !title) return std::nullopt;
  std::vector<BoardAskOption> options;
  // The bound is on elements looked at, not options kept: when the first four are unreadable, a
  // good fifth does not save the card.
  for (const JSONValue& element : reading::items(json["options"], kMaxOptions)) {
    if (!reading::isFilledObject(element)) continue;
    const auto optionID = element["id"].string();
    auto label = reading::cutTrimmedText(element["label"], 80);
    if (optionID && isOptionID(*optionID) && label) {
      options.push_back(BoardAskOption{std::string(*optionID), std::move(*label)});
    }
  }
  if (options.empty()) return std::nullopt;
  return BoardAsk{std::move(*lowered), std::move(*title), std::move(options)};
}

BoardItemDetail BoardItemDetail::read(const JSONValue& json) {
  auto item = BoardItem::read(json["item"]);
  if (!item) throw VeltoError::unreadable(kItem);
  // Values go by position, so this list must follow the field order of the struct; the three empty
  // ones are filled in below.
  BoardItemDetail detail{std::move(*item),
                         reading::records(json["history"], maxHistory, &BoardHistoryLine::read),
                         std::nullopt, std::nullopt, std::nullopt};
  detail.setupReviewID = setupReviewOf(json["setupReview"]);
  detail.log = RunLog::read(json["log"]);
  detail.card = BoardAsk::read(json["card"]);
  return detail;
}

}  // namespace velto
