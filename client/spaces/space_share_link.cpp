// The share link of a space and its reader.
#include "client/spaces/space_share_link.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/spaces/space_reading.h"

namespace velto {

// Reads the fields one by one with a fallback for each, so a sparse answer still gives a usable
// link.
SpaceShareLink SpaceShareLink::read(JSONValueRef answer, bool isLive) {
  const JSONValueRef link = answer["link"];
  SpaceShareLink result;
  if (isLive) {
    result.status = live;
  } else {
    // The fallback tests only whether the member is there: with no "status" text, {"link": null}
    // gives "live" and {} gives "none".
    result.status =
        JSONValue::readText(answer["status"]).value_or(std::string(link.has_value() ? live : none));
  }
  result.url = JSONValue::readText(link["url"]);
  result.askFirst = reading::flag(link["limits"]["askFirst"]);
  for (const JSONValue& element : reading::items(link["people"], space_reading::listBound)) {
    if (!element.object()) continue;
    auto id = JSONValue::readText(element["id"]);
    if (!id) continue;
    result.people.push_back(
        Person{std::move(*id),
               JSONValue::readText(element["name"]).value_or(std::string(space_words::someone)),
               JSONValue::readText(element["kind"]).value_or(std::string(guest)),
               JSONValue::readText(element["status"]).value_or(std::string(open))});
  }
  // Runs once the list is complete: of two entries with id "p1", the earlier one stays, even if
  // the later has another status.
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
