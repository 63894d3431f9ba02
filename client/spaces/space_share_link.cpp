// The share link of a space and its reader.
#include "client/spaces/space_share_link.h"

#include <utility>

#include "client/spaces/space_reading.h"

namespace velto {
namespace {

// The text of `json`, else `fallback`.
std::string textOr(JSONValueRef json, std::string_view fallback) {
  auto text = JSONValue::readText(json);
  return text ? std::move(*text) : std::string(fallback);
}

}  // namespace

SpaceShareLink SpaceShareLink::read(JSONValueRef answer, bool isLive) {
  const JSONValueRef link = answer["link"];
  SpaceShareLink result;
  if (isLive) {
    result.status = live;
  } else {
    result.status = textOr(answer["status"], link.has_value() ? live : none);
  }
  result.url = JSONValue::readText(link["url"]);
  result.askFirst = space_reading::flag(link["limits"]["askFirst"]);
  for (const JSONValue& element : space_reading::items(link["people"])) {
    if (!element.object()) continue;
    auto id = JSONValue::readText(element["id"]);
    if (!id) continue;
    result.people.push_back(Person{std::move(*id), textOr(element["name"], space_words::someone),
                                   textOr(element["kind"], guest), textOr(element["status"], open)});
  }
  space_reading::keepFirstOfEachID(result.people,
                                   [](const Person& person) -> const std::string& { return person.id; });
  result.qrPngBase64 = JSONValue::readText(answer["qrPngBase64"]);
  return result;
}

std::optional<Bytes> SpaceShareLink::qrPNG() const {
  if (!qrPngBase64) return std::nullopt;
  return base64Decode(*qrPngBase64);
}

}  // namespace velto
