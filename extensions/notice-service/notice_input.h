// The notice service's JSON: the push notice it reads on standard input, and the content it
// prints with --print.
//
// Not the notice logic (client/people/communication_notice.h).
#ifndef VELTO_EXTENSIONS_NOTICE_SERVICE_NOTICE_INPUT_H_
#define VELTO_EXTENSIONS_NOTICE_SERVICE_NOTICE_INPUT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "client/people/notification_content.h"

namespace velto::notice_service {

// The most bytes of standard input read as one notice.
inline constexpr std::size_t maximumInput = 65'536;

// The notice of a push payload (a JSON object, as the push service sends it):
//   {"aps":{"alert":{"title":"…","subtitle":"…","body":"…"}},"sender":{…}}
// Title, subtitle and body come from "aps"."alert" (an alert that is a string is the body);
// the user info is the whole payload. None when `text` is not a JSON object.
[[nodiscard]] std::optional<NotificationRequest> readNotice(std::string_view text);

// `content` as one line of JSON: "title", "subtitle", "body", "userInfo" and, for a content
// updated from a send-message intent, "communication" with its sender and recipients (a
// person's picture as base64 JPEG under "image"). Keys sorted; no line feed.
[[nodiscard]] std::string printedContent(const NotificationContent& content);

}  // namespace velto::notice_service

#endif  // VELTO_EXTENSIONS_NOTICE_SERVICE_NOTICE_INPUT_H_
