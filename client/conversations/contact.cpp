/*
 * Turns one JSON object into a contact: a missing user id or name rejects the whole record, while
 * a problem in another field costs only that field, which falls back to none, a default or a
 * shorter list.
 */
#include "client/conversations/contact.h"

#include <utility>

#include "client/core/answer_reading.h"

namespace velto {

std::optional<Contact> Contact::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto id = JSONValue::readText(json["userId"]);
  if (!id) return std::nullopt;
  auto name = JSONValue::readText(json["name"]);
  if (!name) return std::nullopt;

  Contact contact;
  contact.id = std::move(*id);
  contact.name = std::move(*name);
  contact.picture = PersonPicture::read(json["picture"]);
  contact.via = JSONValue::readText(json["via"]);
  contact.hidden = reading::flag(json["hidden"]);
  // Kept as three states, unlike the two flags around it: an absent value stays none here, while
  // absent "hidden" reads as false and absent "connected" as true.
  contact.mayAddDirectly = json["mayAddDirectly"].boolValue();
  contact.connected = reading::flag(json["connected"], true);
  contact.organizations = reading::displayTexts(json["organizations"], Contact::listBound);
  contact.capID = JSONValue::readText(json["conversation"]["capId"]);
  contact.conversationID = JSONValue::readText(json["conversation"]["conversationId"]);
  contact.spaces = reading::records(json["spaces"], Contact::listBound, [](const JSONValue& item) {
    return JSONValue::readText(item["name"]);
  });
  return contact;
}

}  // namespace velto
