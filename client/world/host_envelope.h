// The writers every host-to-page message of the web-drawn views shares: the envelope around a
// message body, and the number writer. Strings are written by WorldHostMessage::quote.
//
// Not the messages themselves (world_host_message.h and the other bridges' builders) and not
// a general JSON writer (client/core/json_writer.h).
#ifndef VELTO_CLIENT_WORLD_HOST_ENVELOPE_H_
#define VELTO_CLIENT_WORLD_HOST_ENVELOPE_H_

#include <string>
#include <string_view>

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

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_HOST_ENVELOPE_H_
