#include "client/conversations/card_run.h"

#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

JSONValueRef memberElse(JSONValueRef json, std::string_view first,
                        std::string_view second) {
  const JSONValue::Object *object = json.object();
  if (object != nullptr && !object->contains(first))
    return json[second];
  return json[first];
}

} // namespace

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
  VELTO_PRE(!this->id.empty() && text::characterCount(this->id) <= 200,
            "a run is named by its id");
}

std::optional<CardRun> CardRun::read(JSONValueRef json) {
  if (json.object() == nullptr)
    return std::nullopt;
  auto id = JSONValue::readText(memberElse(json, "cycleId", "id"));
  if (!id || text::characterCount(*id) > 200)
    return std::nullopt;
  return CardRun(std::move(*id), JSONValue::readInt(json["seq"]));
}

std::optional<std::pair<std::string, std::string>>
CardBoard::readIDs(JSONValueRef json) {
  const JSONValue::Object *object = json.object();
  if (object == nullptr || object->size() == 0)
    return std::nullopt;
  auto space = JSONValue::readText(memberElse(json, "spaceId", "space_id"));
  if (!space || !isSpaceULID(*space))
    return std::nullopt;
  const auto item = JSONValue::readText(memberElse(json, "itemId", "item_id"));
  if (!item)
    return std::nullopt;
  auto lowered = lowercasedUUID(*item);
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
