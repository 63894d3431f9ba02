#include "client/conversations/card_closure.h"

#include <utility>

#include "client/conversations/velto_time.h"
#include "client/core/text.h"

namespace velto {
namespace {

// The member `first`, else `second` when the object has no `first` member at
// all.
JSONValueRef memberElse(JSONValueRef json, std::string_view first,
                        std::string_view second) {
  const JSONValue::Object *object = json.object();
  if (object != nullptr && !object->contains(first))
    return json[second];
  return json[first];
}

std::optional<std::string> cut(std::optional<std::string> value,
                               std::size_t maximum) {
  if (value)
    value = std::string(text::prefixCharacters(*value, maximum));
  return value;
}

std::optional<Date> dateOf(JSONValueRef json) {
  const auto text = json.string();
  if (!text)
    return std::nullopt;
  return VeltoTime::date(*text);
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
  if (id.empty() || text::characterCount(id) > 300)
    return false;
  for (const char32_t c : text::Scalars(id)) {
    if (text::isWhiteSpace(c))
      return false;
  }
  return true;
}

} // namespace

std::optional<CardCleared> CardCleared::read(JSONValueRef json) {
  if (json.object() == nullptr)
    return std::nullopt;
  const auto item = json["item"].string();
  const auto words = json["words"].string();
  if (!item || !words || !isClearedItem(*item))
    return std::nullopt;
  const std::string_view trimmed = text::trimmed(*words);
  if (trimmed.empty() || text::characterCount(trimmed) > 400)
    return std::nullopt;
  for (const char32_t c : text::Scalars(trimmed)) {
    if (text::isNewline(c))
      return std::nullopt;
  }
  return CardCleared{std::string(*item), std::string(trimmed)};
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
  const JSONValueRef board = memberElse(card, "boardState", "board_state");
  auto event = JSONValue::readText(board["event"]);
  auto actor = JSONValue::readText(board["actor"]);
  std::optional<Date> at = dateOf(board["at"]);
  if (!at)
    at = dateOf(memberElse(card, "settledAt", "settled_at"));
  auto answer = JSONValue::readText(card["answer"]);
  auto cleared =
      CardCleared::read(memberElse(card, "clearedByVelto", "cleared_by_velto"));
  if (!event && !actor && !at && !answer && !cleared)
    return std::nullopt;
  return CardClosure(std::move(event), std::move(actor), at, std::move(answer),
                     std::move(cleared));
}

} // namespace velto
