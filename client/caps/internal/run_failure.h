// The failure a cap tool's answer names when it says it did not succeed ("ok": false): its
// code, and the first line of the server's words for the person. Internal to client/caps.
//
// Not for refused HTTP answers (VeltoError::fromAnswer) nor for answers that do not read.
#ifndef VELTO_CLIENT_CAPS_INTERNAL_RUN_FAILURE_H_
#define VELTO_CLIENT_CAPS_INTERNAL_RUN_FAILURE_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "client/core/json_value.h"
#include "client/core/velto_error.h"

namespace velto::caps_internal {

// The longest message kept from the server's words, in characters.
inline constexpr std::size_t kLongestRunMessage = 300;

// The message when the server gives no words of its own for a failed cap run.
inline constexpr std::string_view kRunNotRead = "It could not be read just now.";

// The failure made from the member "error" of an answer (missing or of any kind):
// - code: "error"."code" when it is the raw value of a VeltoError code, else upstream. The
//   codes that speak of the person's own session or app (unauthorized, needs_person,
//   offline, unknown_tool, unreadable) become upstream too: they come from the cap's side
//   and must not sign the person out or ask them to update the app;
// - message: the first line of "error"."message" trimmed of spaces and tabs, else "error"
//   itself when it is text, trimmed; cut to 300 characters; when neither gives any text
//   that is not blank, `fallback`, or without one the code's default message.
// No other facts. Never throws a failure of its own.
[[nodiscard]] VeltoError runFailure(JSONValueRef error,
                                    std::optional<std::string_view> fallback = std::nullopt);

// Throws runFailure(answer["error"], fallback) when the answer's "ok" is the Boolean false;
// does nothing for any other answer.
void throwIfNotOK(const JSONValue& answer,
                  std::optional<std::string_view> fallback = std::nullopt);

}  // namespace velto::caps_internal

#endif  // VELTO_CLIENT_CAPS_INTERNAL_RUN_FAILURE_H_
