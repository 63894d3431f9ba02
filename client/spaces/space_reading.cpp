// The shared reading rules of the spaces area.
#include "client/spaces/space_reading.h"

#include "client/conversations/velto_time.h"
#include "client/core/text.h"

namespace velto {

std::optional<std::string> identifierText(JSONValueRef json) {
  auto text = JSONValue::readText(json);
  if (!text || text->find(' ') != std::string::npos || text::characterCount(*text) > 200) {
    return std::nullopt;
  }
  return text;
}

namespace space_reading {

std::int64_t count(JSONValueRef json) {
  const auto value = JSONValue::readInt(json);
  return value && *value > 0 ? *value : 0;
}

std::optional<std::string> cutText(JSONValueRef json, std::size_t count) {
  const auto text = JSONValue::readText(json);
  if (!text) return std::nullopt;
  return std::string(text::prefixCharacters(*text, count));
}

std::optional<std::int64_t> whole(JSONValueRef json) {
  const auto value = json.intValue();
  if (!value || *value < 0) return std::nullopt;
  return value;
}

std::optional<Date> time(JSONValueRef json) {
  const auto text = json.string();
  if (!text) return std::nullopt;
  return VeltoTime::date(*text);
}

std::vector<std::string> textList(JSONValueRef json) {
  std::vector<std::string> texts;
  for (const JSONValue& element : items(json)) {
    if (auto text = JSONValue::readText(element)) texts.push_back(std::move(*text));
  }
  return texts;
}

}  // namespace space_reading
}  // namespace velto
