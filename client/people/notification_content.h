// NotificationContent: what a notice shows (title, subtitle, body), the user info it
// arrived with, and, once updated from a send-message intent, the communication it carries;
// and NotificationRequest, one incoming notice.
//
// Not the delivery: a content handler (communication_notification_service.h) takes it.
#ifndef VELTO_CLIENT_PEOPLE_NOTIFICATION_CONTENT_H_
#define VELTO_CLIENT_PEOPLE_NOTIFICATION_CONTENT_H_

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/people/send_message_intent.h"

namespace velto {

// The content of one notice. Equal field by field; a plain value.
struct NotificationContent {
  std::string title;
  std::string subtitle;
  // The message's text; empty when the notice has none.
  std::string body;
  // The notice's user info: a JSON object ("sender" among its members).
  JSONValue userInfo = JSONValue(JSONValue::Object{});
  // The intent the content was updated from: the desktop shows it as a message from its
  // sender. None for a notice as it arrived.
  std::optional<SendMessageIntent> communication;

  friend bool operator==(const NotificationContent&, const NotificationContent&) = default;
};

// One incoming notice: its identifier and its content.
struct NotificationRequest {
  std::string identifier;
  NotificationContent content;

  friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_NOTIFICATION_CONTENT_H_
