#include "client/conversations/contact.h"

#include <utility>

namespace velto {

namespace {

std::vector<std::string> texts(JSONValueRef list) {
  std::vector<std::string> result;
  for (const JSONValue& item : JSONValue::readItems(list, Contact::listBound)) {
    if (auto text = JSONValue::readText(item)) result.push_back(std::move(*text));
  }
  return result;
}

std::vector<std::string> spaceNames(JSONValueRef list) {
  std::vector<std::string> result;
  for (const JSONValue& item : JSONValue::readItems(list, Contact::listBound)) {
    const auto* object = item.object();
    if (object == nullptr || object->empty()) continue;
    if (auto name = JSONValue::readText(item["name"])) result.push_back(std::move(*name));
  }
  return result;
}

}  // namespace

std::optional<Contact> Contact::read(JSONValueRef json) {
  const auto* object = json.object();
  if (object == nullptr || object->empty()) return std::nullopt;
  auto id = JSONValue::readText(json["userId"]);
  if (!id) return std::nullopt;
  auto name = JSONValue::readText(json["name"]);
  if (!name) return std::nullopt;

  Contact contact;
  contact.id = std::move(*id);
  contact.name = std::move(*name);
  contact.picture = PersonPicture::read(json["picture"]);
  contact.via = JSONValue::readText(json["via"]);
  contact.hidden = json["hidden"].boolValue().value_or(false);
  contact.mayAddDirectly = json["mayAddDirectly"].boolValue();
  contact.connected = json["connected"].boolValue().value_or(true);
  contact.organizations = texts(json["organizations"]);
  contact.capID = JSONValue::readText(json["conversation"]["capId"]);
  contact.conversationID = JSONValue::readText(json["conversation"]["conversationId"]);
  contact.spaces = spaceNames(json["spaces"]);
  return contact;
}

}  // namespace velto
