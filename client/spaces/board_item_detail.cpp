#include "client/spaces/board_item_detail.h"

#include <utility>

#include "client/conversations/velto_time.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "client/world/world_id.h"

namespace velto {

namespace {

constexpr std::string_view kItem = "the item";
constexpr std::string_view kReviewPrefix = "/agents/add/review/";
constexpr std::size_t kMaxOptions = 4;

bool isNonEmptyObject(JSONValueRef json) {
  const auto* object = json.object();
  return object != nullptr && !object->empty();
}

// 1 to 40 characters, each "a"-"z" or "_".
bool isOptionID(std::string_view id) {
  if (id.empty() || id.size() > 40) return false;
  for (const char c : id) {
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  }
  return true;
}

// The trimmed text of a string that is not blank, cut to `max` characters.
std::optional<std::string> trimmedCut(JSONValueRef value, std::size_t max) {
  const auto given = value.string();
  if (!given) return std::nullopt;
  const std::string_view trimmed = text::trimmed(*given);
  if (trimmed.empty()) return std::nullopt;
  return std::string(text::prefixCharacters(trimmed, max));
}

std::optional<std::string> setupReviewOf(JSONValueRef value) {
  const auto path = value.string();
  if (!path || !path->starts_with(kReviewPrefix)) return std::nullopt;
  const std::string_view rest = path->substr(kReviewPrefix.size());
  if (!WorldID::ulid(rest)) return std::nullopt;
  return std::string(rest);
}

}  // namespace

std::optional<BoardHistoryLine> BoardHistoryLine::read(JSONValueRef json) {
  if (!isNonEmptyObject(json)) return std::nullopt;
  const auto atText = json["at"].string();
  const auto at = atText ? VeltoTime::date(*atText) : std::nullopt;
  const auto what = json["what"].string();
  if (!at || !what || what->empty() || text::characterCount(*what) > 40) return std::nullopt;
  std::optional<std::string> said;
  if (const auto given = json["text"].string();
      given && !text::trimmed(*given).empty() && text::characterCount(*given) <= 20000) {
    said = std::string(*given);
  }
  return BoardHistoryLine{*at, std::string(*what), std::move(said)};
}

std::optional<BoardAsk> BoardAsk::read(JSONValueRef json) {
  if (!isNonEmptyObject(json)) return std::nullopt;
  const auto id = json["id"].string();
  if (!id) return std::nullopt;
  auto lowered = lowercasedUUID(*id);
  auto title = trimmedCut(json["title"], 200);
  if (!lowered || !title) return std::nullopt;
  std::vector<BoardAskOption> options;
  for (const JSONValue& element : JSONValue::readItems(json["options"], kMaxOptions)) {
    if (!isNonEmptyObject(element)) continue;
    const auto optionID = element["id"].string();
    auto label = trimmedCut(element["label"], 80);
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
  BoardItemDetail detail{std::move(*item), {}, std::nullopt, std::nullopt, std::nullopt};
  for (const JSONValue& element : JSONValue::readItems(json["history"], maxHistory)) {
    if (auto line = BoardHistoryLine::read(element)) detail.history.push_back(std::move(*line));
  }
  detail.setupReviewID = setupReviewOf(json["setupReview"]);
  detail.log = RunLog::read(json["log"]);
  detail.card = BoardAsk::read(json["card"]);
  return detail;
}

}  // namespace velto
