// PhoneHandoff: the short-lived code the signed-in Mac asks for to move its session to the
// person's phone, with the rules for how long the code lives on this Mac and when to ask
// for a fresh one.
//
// Not a network client (SignInAPI::phoneHandoff asks for it) and not a store: the code is a
// secret of the session and is never logged from here.
#ifndef VELTO_CLIENT_ACCOUNT_PHONE_HANDOFF_H_
#define VELTO_CLIENT_ACCOUNT_PHONE_HANDOFF_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"

namespace velto {

// The answer of the hand-off route. A value record, equal when all five fields are equal.
struct PhoneHandoff {
  // The lifetime assumed whenever the answer does not give a usable one, in seconds.
  static constexpr double mintedLifetime = 290;

  std::string code;                 // "code": the code the phone redeems
  std::string url;                  // "url": the hand-off's web address
  std::string deepLink;             // "deep_link": the app's link that carries the code
  std::string expiresAt;            // "expires_at": ISO 8601 text
  std::optional<Date> answeredAt;   // from the answer's "date" header, not the body

  // Reads the four members (snake_case or camelCase names, all required strings) of an
  // answer body; answeredAt is none. None when the body is not such an object.
  [[nodiscard]] static std::optional<PhoneHandoff> decode(std::string_view json);

  // The date of an HTTP date text "EEE, dd MMM yyyy HH:mm:ss GMT" (English names, GMT or
  // UTC), or none for any other text.
  [[nodiscard]] static std::optional<Date> httpDate(std::string_view text);

  // How long the code lives, in seconds: expiresAt (ISO 8601, with or without fractional
  // seconds) minus answeredAt when that is above 0 and at most 3600; else 290.
  [[nodiscard]] double lifetime() const;

  // When the code runs out on this Mac's clock: `requestedAt` plus the lifetime.
  // Postcondition "a code expires after it was asked for".
  [[nodiscard]] Date localExpiry(Date requestedAt) const;

  // How long to wait before asking for a fresh code: the lifetime less 30 seconds (or
  // times 0.66 for a lifetime of 90 seconds or less), less the time elapsed since
  // `requestedAt` (ignored when the clock went backwards), clamped to 10...270 seconds.
  // Postcondition "a refresh neither in a tight loop nor after the code ran out".
  [[nodiscard]] std::chrono::duration<double> refreshDelay(Date requestedAt, Date now) const;

  friend bool operator==(const PhoneHandoff&, const PhoneHandoff&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_PHONE_HANDOFF_H_
