// The writers every host-to-page message of the web-drawn views shares: the envelope around a
// message body, and the number writer. Strings are written by WorldHostMessage::quote.
//
// Not the messages themselves (world_host_message.h and the other bridges' builders) and not
// a general JSON writer (client/core/json_writer.h).
#ifndef VELTO_CLIENT_WORLD_HOST_ENVELOPE_H_
#define VELTO_CLIENT_WORLD_HOST_ENVELOPE_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/world/host_document.h"

namespace velto {

// The text of one host message, without white space: {"<key>":1,"type":"<type>","id":"<id>",
// "body":<body>}, with the body as given. Preconditions, reported only (the text is built all
// the same): "a typed message with its id" (a type, and an id of 1 to 64 characters) and "a
// body is one JSON object" (the body begins with "{" and ends with "}").
//   hostEnvelope("veltoWorld", "back", "m1", "{}")
//     == R"({"veltoWorld":1,"type":"back","id":"m1","body":{}})"
[[nodiscard]] std::string hostEnvelope(std::string_view key, std::string_view type,
                                       std::string_view id, std::string_view body);

// The number text of `value`: a whole value below 1e15 in magnitude as a plain integer
// (negative zero as "0"), any other as the shortest text that reads back as the same double
// (std::to_chars, "1.25"). Precondition "a finite number", reported only; a value that is not
// finite is written as 0.
[[nodiscard]] std::string bridgeNumber(double value);

// `text` written by WorldHostMessage::quote, or null when there is none.
[[nodiscard]] std::string quotedOrNull(const std::optional<std::string>& text);

// Whether `document` (required) may go into a host message as it is: UTF-8 that is one JSON
// value (an object when `object` is set), so it cannot add members to the message or end it
// early. Strings inside it keep "/", U+2028 and U+2029 unescaped: the host hands a message to
// its page as data and never splices it into script or HTML.
[[nodiscard]] bool insertableDocument(const HostDocument& request);

// The "host" object of a scene message: {"platform":...,"appVersion":...,"locale":...}, with
// the app version cut to 40 characters and the locale to 35.
[[nodiscard]] std::string sceneHost(std::string_view platform, std::string_view appVersion,
                                    std::string_view locale);

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_HOST_ENVELOPE_H_
