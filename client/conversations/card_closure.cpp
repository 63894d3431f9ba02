/*
 * Reads from a card's JSON how the card was settled. CardClosure::read collects the event, actor,
 * time and answer, passes the cleared item to CardCleared::read, and builds the result through the
 * constructor, which is where long texts are shortened. Bad input is met in two ways: an overlong
 * closure text is cut, while a cleared entry that breaks a rule is dropped whole and leaves the
 * other parts standing.
 */
#include "client/conversations/card_closure.h"

#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"

namespace velto {

using conversations_internal::firstPresent;

namespace {

std::optional<std::string> cut(std::optional<std::string> value,
                               std::size_t maximum) {
  if (value)
    value = reading::cut(std::move(*value), maximum);
  return value;
}

bool isClearedItem(std::string_view item) {
  std::string_view id;
  if (item.starts_with("card:")) {
    id = item.substr(5);
  } else if (item.starts_with("question:")) {
    id = item.substr(9);
  } else {
    return false;
  }
  // Checks only what follows the prefix, so "card:" alone fails for want of an id.
  return reading::hasCharacters(id, 1, 300) && !reading::holdsWhiteSpace(id);
}

} // namespace

std::optional<CardCleared> CardCleared::read(JSONValueRef json) {
  if (json.object() == nullptr)
    return std::nullopt;
  const auto item = json["item"].string();
  auto words = reading::trimmedText(json["words"], 400);
  if (!item || !words || !isClearedItem(*item))
    return std::nullopt;
  for (const char32_t c : text::Scalars(*words)) {
    if (text::isNewline(c))
      return std::nullopt;
  }
  return CardCleared{std::string(*item), std::move(*words)};
}

CardClosure::CardClosure(std::optional<std::string> event,
                         std::optional<std::string> actor,
                         std::optional<Date> at,
                         std::optional<std::string> answer,
                         std::optional<CardCleared> cleared)
    : event(cut(std::move(event), maximumText)),
      actor(cut(std::move(actor), maximumText)), at(at),
      answer(cut(std::move(answer), maximumText)), cleared(std::move(cleared)) {
}

std::optional<CardClosure> CardClosure::read(JSONValueRef card) {
  const JSONValueRef board = firstPresent(card, "boardState", "board_state");
  auto event = JSONValue::readText(board["event"]);
  auto actor = JSONValue::readText(board["actor"]);
  std::optional<Date> at = reading::time(board["at"]);
  // The card's own settled time counts only when the board gives no readable one.
  if (!at)
    at = reading::time(firstPresent(card, "settledAt", "settled_at"));
  auto answer = JSONValue::readText(card["answer"]);
  auto cleared = CardCleared::read(
      firstPresent(card, "clearedByVelto", "cleared_by_velto"));
  // One readable part is enough for a closure, so callers must expect one without a time.
  if (!event && !actor && !at && !answer && !cleared)
    return std::nullopt;
  return CardClosure(std::move(event), std::move(actor), at, std::move(answer),
                     std::move(cleared));
}

} // namespace velto
