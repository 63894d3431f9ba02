/*
 * Turns a card's JSON into checked values and yields nothing, never a half-filled value, when a
 * required id is missing or malformed. A run stands on its id alone, while a board needs two ids,
 * which readIDs checks in turn before make assembles them.
 */
#include "client/conversations/card_run.h"

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

using conversations_internal::firstPresent;

bool isSpaceULID(std::string_view text) {
  if (text.size() != 26)
    return false;
  for (const char c : text) {
    const bool digit = c >= '0' && c <= '9';
    const bool capital =
        c >= 'A' && c <= 'Z' && c != 'I' && c != 'L' && c != 'O' && c != 'U';
    if (!digit && !capital)
      return false;
  }
  return true;
}

CardRun::CardRun(std::string id, std::optional<std::int64_t> number)
    : id(std::move(id)), number(number) {
  // The checks go through this-> because a bare id names the parameter, which has already been
  // moved from.
  VELTO_PRE(!this->id.empty() && text::characterCount(this->id) <= 200,
            "a run is named by its id");
}

std::optional<CardRun> CardRun::read(JSONValueRef json) {
  if (json.object() == nullptr)
    return std::nullopt;
  auto id = reading::displayText(firstPresent(json, "cycleId", "id"), 200);
  if (!id)
    return std::nullopt;
  // A "seq" that gives no integer leaves number empty, and the run is still returned.
  return CardRun(std::move(*id), JSONValue::readInt(json["seq"]));
}

std::optional<std::pair<std::string, std::string>>
CardBoard::readIDs(JSONValueRef json) {
  if (!reading::isFilledObject(json))
    return std::nullopt;
  auto space = JSONValue::readText(firstPresent(json, "spaceId", "space_id"));
  // The space id must already be in capitals: a lower-case one is refused, whereas the item id is
  // lowered.
  if (!space || !isSpaceULID(*space))
    return std::nullopt;
  auto lowered = reading::uuid(firstPresent(json, "itemId", "item_id"));
  if (!lowered)
    return std::nullopt;
  return std::pair{std::move(*space), std::move(*lowered)};
}

std::optional<CardBoard> CardBoard::make(JSONValueRef json) {
  auto ids = readIDs(json);
  if (!ids)
    return std::nullopt;
  return CardBoard{std::move(ids->first), std::move(ids->second)};
}

} // namespace velto
