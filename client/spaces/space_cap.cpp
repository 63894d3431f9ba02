// Caps in a space and the outcome of making one, with their readers.
#include "client/spaces/space_cap.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

// Turns left are checked only when given, since none is a valid value. SpaceCap::read does not
// pass through here; it relies on its own required id and its fallback title.
SpaceCap SpaceCap::make(SpaceCap fields) {
  VELTO_PRE(!fields.id.empty() && !fields.title.empty(), "a cap has an id and a title");
  VELTO_PRE(!fields.turnsLeft || *fields.turnsLeft >= 0, "turns left are not negative");
  return fields;
}

std::optional<SpaceCap> SpaceCap::read(JSONValueRef json) {
  auto id = identifierText(json["capId"]);
  if (!id) return std::nullopt;
  using reading::flag;
  SpaceCap cap;
  cap.id = std::move(*id);
  cap.title = JSONValue::readText(json["title"]).value_or(std::string(space_words::untitledCap));
  cap.label = JSONValue::readText(json["label"]);
  cap.broughtBy = SpacePersonRef::someone();
  cap.state = JSONValue::readText(json["state"]).value_or(std::string(space_words::active));
  // A readable person in "broughtBy" wins. Otherwise the text in "from" serves as the name, and
  // with neither the "Someone" set above stays.
  if (auto person = SpacePersonRef::read(json["broughtBy"])) {
    cap.broughtBy = std::move(*person);
  } else if (auto from = JSONValue::readText(json["from"])) {
    cap.broughtBy = SpacePersonRef::someone(*from);
  }
  cap.problem = JSONValue::readText(json["problem"]);
  cap.yours = flag(json["yours"]);
  cap.canRemove = flag(json["canRemove"]);
  // This flag and `supportsProgramCalls` count as true when the answer leaves them out; the other
  // flags count as false.
  cap.live = flag(json["live"], true);
  cap.low = flag(json["low"]);
  cap.supportsProgramCalls = flag(json["supportsProgramCalls"], true);
  cap.callable = flag(json["publicOk"]);
  cap.guestsOk = flag(json["guestsOk"]);
  cap.mayChangeGuests = flag(json["mayChangeGuests"]);
  cap.turnsLeft = space_reading::countWhenGiven(json["turnsLeft"]);
  cap.expiresAt = reading::time(json["expiresAt"]);
  // The end time is read whenever "for" is an object, so `givenUntil` can be set while `givenTo`
  // is none because the person did not read.
  if (json["for"].object()) {
    cap.givenTo = SpacePersonRef::read(json["for"]);
    cap.givenUntil = reading::time(json["for"]["until"]);
  }
  // At most listBound elements are looked at; those that are no objects or have no title are
  // skipped.
  for (const JSONValue& element : reading::items(json["usedBy"], space_reading::listBound)) {
    if (!element.object()) continue;
    if (auto title = JSONValue::readText(element["title"])) cap.usedBy.push_back(std::move(*title));
  }
  return cap;
}

SpaceCapMade SpaceCapMade::make(std::string status, std::optional<std::string> capID,
                                std::optional<std::string> message) {
  VELTO_PRE(!status.empty(), "what came of it");
  return SpaceCapMade{std::move(status), std::move(capID), std::move(message)};
}

std::optional<SpaceCapMade> SpaceCapMade::read(JSONValueRef json) {
  auto status = JSONValue::readText(json["status"]);
  if (!status) return std::nullopt;
  auto message = JSONValue::readText(json["message"]);
  // "reason" is used only when "message" gives no text; with neither, the outcome has no message.
  if (!message) message = JSONValue::readText(json["reason"]);
  // A missing cap id does not fail the read: an outcome may come with a status alone.
  return make(std::move(*status), JSONValue::readText(json["cap"]["capId"]), std::move(message));
}

}  // namespace velto
