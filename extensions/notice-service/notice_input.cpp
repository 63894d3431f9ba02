/*
 * Converts between JSON text and the notice types in both directions. readNotice parses a payload
 * into a request whose content keeps the whole payload as user info; printedContent builds an
 * object from a content, adds the people through personJSON, and encodes it. The functions share
 * no state.
 */
#include "extensions/notice-service/notice_input.h"

#include <cstdint>
#include <span>
#include <utility>

#include "client/core/base64.h"
#include "client/core/json_value.h"
#include "client/core/random_uuid.h"
#include "contract/raw_value.h"

namespace velto::notice_service {

namespace {

// A value that is not a string gives an empty text, so a title of 5 reads as no title rather than
// rejecting the notice.
std::string textOf(JSONValueRef value) {
  const auto text = value.string();
  return text ? std::string(*text) : std::string();
}

// Keeps the key in the output with a default value when the text is absent, unlike personJSON,
// which leaves absent fields out.
JSONValue optionalText(const std::optional<std::string>& text) {
  return text ? JSONValue(*text) : JSONValue();
}

JSONValue personJSON(const IntentPerson& person) {
  JSONValue::Object object{
      {"handle", JSONValue(person.handle.value)},
      {"handleType", JSONValue(rawValue(person.handle.type))},
      {"isMe", JSONValue(person.isMe)},
  };
  if (person.displayName) object.insertOrAssign("displayName", JSONValue(*person.displayName));
  if (person.customIdentifier) {
    object.insertOrAssign("customIdentifier", JSONValue(*person.customIdentifier));
  }
  if (person.contactIdentifier) {
    object.insertOrAssign("contactIdentifier", JSONValue(*person.contactIdentifier));
  }
  if (person.image) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(person.image->data());
    object.insertOrAssign("image", JSONValue(base64Encode(std::span(bytes, person.image->size()))));
  }
  return JSONValue(std::move(object));
}

}  // namespace

std::optional<NotificationRequest> readNotice(std::string_view text) {
  auto payload = JSONValue::tryParse(text);
  if (!payload || payload->object() == nullptr) return std::nullopt;
  NotificationRequest request;
  // The identifier is not taken from the payload, so reading the same text twice gives two
  // different ones.
  request.identifier = randomUUID();
  const JSONValueRef alert = (*payload)["aps"]["alert"];
  // For example, {"aps":{"alert":"Hi"}} gives the body Hi and leaves title and subtitle unset.
  if (alert.string()) {
    request.content.body = textOf(alert);
  } else {
    request.content.title = textOf(alert["title"]);
    request.content.subtitle = textOf(alert["subtitle"]);
    request.content.body = textOf(alert["body"]);
  }
  // Moved last: alert refers into the payload, so moving it earlier would leave the reads above on
  // a moved-from value.
  request.content.userInfo = std::move(*payload);
  return request;
}

std::string printedContent(const NotificationContent& content) {
  JSONValue::Object object{
      {"title", JSONValue(content.title)},
      {"subtitle", JSONValue(content.subtitle)},
      {"body", JSONValue(content.body)},
      {"userInfo", content.userInfo},
  };
  if (const auto& intent = content.communication) {
    JSONValue::Array recipients;
    for (const auto& person : intent->recipients) recipients.push_back(personJSON(person));
    object.insertOrAssign(
        "communication",
        JSONValue(JSONValue::Object{
            {"sender", personJSON(intent->sender)},
            {"recipients", JSONValue(std::move(recipients))},
            {"content", JSONValue(intent->content)},
            {"outgoingMessageType", JSONValue(rawValue(intent->outgoingMessageType))},
            {"speakableGroupName", optionalText(intent->speakableGroupName)},
            {"conversationIdentifier", optionalText(intent->conversationIdentifier)},
        }));
  }
  return JSONValue(std::move(object)).encoded();
}

}  // namespace velto::notice_service
