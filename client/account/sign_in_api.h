// SignInAPI: the client of the server's sign-in routes. Each operation is one plain HTTPS
// request to a route under /auth/ (or the health probe /healthz) with a small JSON body of
// text members in snake_case: token renewal, device-code, mailed-code and password
// sign-ins, sign-out, the phone hand-off, the probe, and the desktop browser sign-in
// (attempts, their status, cancelling and the code exchange).
//
// Not a token store and not a tool-call client: the session holder (session_tokens.h) keeps
// the tokens a sign-in gives. Request and
// answer bodies here carry secrets and never reach a log line or a failure report.
#ifndef VELTO_CLIENT_ACCOUNT_SIGN_IN_API_H_
#define VELTO_CLIENT_ACCOUNT_SIGN_IN_API_H_

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/account/device_registration.h"
#include "client/account/phone_handoff.h"
#include "client/account/sign_in_grant.h"
#include "client/account/sign_in_post_request.h"
#include "client/core/http_answer.h"
#include "client/core/json_value.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "contract/raw_value.h"

namespace velto {

class Clock;

// The answer of opening a desktop sign-in attempt.
struct DesktopSignInAttempt {
  std::string attemptId;      // "attempt_id": 64 lower-case hexadecimal digits
  std::string url;            // "url": the page to open in the browser
  std::int64_t expiresIn = 0;  // "expires_in": seconds, 1 to 900

  // Reads the three required members (snake_case or camelCase); none when missing or of
  // the wrong type.
  [[nodiscard]] static std::optional<DesktopSignInAttempt> decode(std::string_view json);

  friend bool operator==(const DesktopSignInAttempt&, const DesktopSignInAttempt&) = default;
};

// The answer of polling a desktop sign-in attempt.
struct DesktopSignInStatus {
  // The attempt's state; raw values "pending", "ready", "cancelled", "expired", "failed".
  enum class State { pending, ready, cancelled, expired, failed };

  State status = State::pending;                  // "status", required
  std::optional<std::string> error;               // "error": the server's words
  std::optional<std::int64_t> retryAfterSeconds;  // "retry_after_seconds": poll hint

  // Reads a status answer; none when "status" is missing or not one of the five words, or
  // a member has the wrong type.
  [[nodiscard]] static std::optional<DesktopSignInStatus> decode(std::string_view json);

  // The server's error text when it is non-empty, at most 300 bytes and free of control
  // and format characters; else none. Not trimmed.
  [[nodiscard]] std::optional<std::string> explanation() const;

  friend bool operator==(const DesktopSignInStatus&, const DesktopSignInStatus&) = default;
};

template <>
struct RawValues<DesktopSignInStatus::State> {
  using S = DesktopSignInStatus::State;
  static constexpr std::array values{RawCase{S::pending, "pending"}, RawCase{S::ready, "ready"},
                                     RawCase{S::cancelled, "cancelled"},
                                     RawCase{S::expired, "expired"}, RawCase{S::failed, "failed"}};
};

// The sign-in client: a value holding the server every route is built on, the sender, and
// the clock the attempt exchange waits on. Cheap to copy; every operation is an independent
// blocking call and may run on many threads at once.
//
// Failures, for every route: a broken precondition is reported and throws
// `UnexpectedFailure` before anything is sent; transport failures throw the `VeltoError` of
// VeltoHTTP::send; an answer with a status of 400 to 599 throws the `VeltoError` built from
// it (Retry-After gives its retry time); an answer that does not read throws
// `VeltoError::unreadable` naming what was asked; a cancelled task throws
// `CancellationError`. Redirects, where followed, go only to the same origin, and the
// answers of requests that carry a secret are read to at most 65536 bytes.
struct SignInAPI {
  // The bound of every answer read with one.
  static constexpr std::int64_t answerBound = 65536;

  // A client of `server` that sends through `http` and waits on `clock` (null:
  // Clock::system(), client/core/clock.h).
  SignInAPI(VeltoServer server, VeltoHTTP http, std::shared_ptr<const Clock> clock = nullptr);

  // The origin every route is built on.
  VeltoServer server;
  // The sender.
  VeltoHTTP http;
  // The wall and continuous clocks and the sleeper of the attempt exchange.
  std::shared_ptr<const Clock> clock;

  // ---- Token claims ----

  // The claims of an access token as a JSON object, or none (see AccessTokenClaims).
  [[nodiscard]] static std::optional<JSONValue::Object> claims(std::string_view accessToken);
  // The session id of an access token as a lower-case UUID, or none.
  [[nodiscard]] static std::optional<std::string> sessionID(std::string_view accessToken);
  // The account id ("sub") of an access token lower-cased, or none.
  [[nodiscard]] static std::optional<std::string> accountID(std::string_view accessToken);

  // ---- Routes ----

  // POST /auth/desktop/refresh with refresh_token, device_id, install_id and, when given,
  // refresh_request_id; 30 s. Preconditions "a refresh token" and "the device's ids (edge
  // checks they are UUIDs)". An answer without both tokens breaks "a renewed token and its
  // refresh token" and is refused (reading::refuse). Unreadable answers name "the refresh".
  [[nodiscard]] RenewedGrant refresh(std::string_view refreshToken, std::string_view deviceID,
                                     std::string_view installID,
                                     std::optional<std::string_view> requestID) const;

  // A sign-in: POST /auth/device/redeem with the device's four fields and code; 30 s.
  // Preconditions: the registration isValid, "a one-time code" (1 to 512 characters).
  [[nodiscard]] SignInGrant redeem(std::string_view code, const DeviceRegistration& device) const;

  // POST /auth/device/mail-code with the device's fields and the trimmed email; 30 s. The
  // answer must be an object whose "sent" is true, else unreadable ("asking for a code").
  // Preconditions: the registration isValid, "an address to mail" (MailCode::addressable).
  void mailCode(std::string_view email, const DeviceRegistration& device) const;

  // A sign-in: POST /auth/device/mail-code/redeem with the device's fields, the trimmed
  // email and the canonical code; 30 s. Preconditions: the registration isValid, "the
  // address the code was mailed to", "a code of eight letters and digits".
  [[nodiscard]] SignInGrant redeemMailCode(std::string_view email, std::string_view code,
                                           const DeviceRegistration& device) const;

  // A sign-in: POST /auth/device/password with the device's fields, the email unchanged and
  // the password; 30 s. Preconditions: the registration isValid, "an email and a password".
  [[nodiscard]] SignInGrant password(std::string_view email, std::string_view password,
                                     const DeviceRegistration& device) const;

  // POST /auth/desktop/logout with refresh_token and device_id; 10 s. Never fails: a broken
  // precondition ("the session's refresh token and device") returns at once, and any answer
  // or failure of the send is dropped (a cancellation is not swallowed).
  void logout(std::string_view refreshToken, std::string_view deviceID) const;

  // POST /auth/device/handoff with "Authorization: Bearer <token>" and
  // return_conversation_id when given (else "{}"); 30 s. Preconditions "the Mac's own token"
  // and "a private conversation by UUID". An app link without the code breaks "the app's
  // link carries the code" and is refused, unreadable naming "the phone's code".
  // An answer outside 2xx below 400 is unreadable ("signing in"); 400-599 carry no retry
  // time. answeredAt comes from the answer's "date" header.
  [[nodiscard]] PhoneHandoff phoneHandoff(std::string_view accessToken,
                                          std::optional<std::string_view> returnConversationID) const;

  // GET /healthz; 10 s. Succeeds when the 2xx answer is an object with "ok": true or
  // "status": "ok"; any other 2xx throws unavailable "<host> answered, but not as Velto.".
  void probe() const;

  // ---- Desktop browser sign-in ----

  // The app sign-in page: /auth/login/app?desktop=1&code_challenge=...[&desktop_scheme=...]
  // (the scheme only when it is not "velto"). Preconditions "a PKCE challenge of 43
  // characters" and "edge hands codes back to velto:// or velto-debug://", reported only.
  [[nodiscard]] std::string appSignInURL(std::string_view challenge, std::string_view scheme) const;
  // The Google sign-in page: /auth/login/google with the same items and rules.
  [[nodiscard]] std::string googleURL(std::string_view challenge, std::string_view scheme) const;
  // The page of an attempt: /auth/login/app?attempt=<id>. The precondition that `id` is an
  // attempt id is reported only.
  [[nodiscard]] std::string desktopAttemptURL(std::string_view id) const;

  // Opens an attempt: POST /auth/desktop/attempt with code_challenge, device_id,
  // install_id, client "desktop" and desktop_scheme; 12 s, redirects refused. None when the
  // server has no attempt route (a 404 HTML page saying "There is nothing at this
  // address.", or a 302 to "/login"). The attempt must have a valid id, expiresIn 1-900
  // and the url of desktopAttemptURL on this server, else unreadable ("opening sign-in").
  [[nodiscard]] std::optional<DesktopSignInAttempt> beginDesktopSignIn(
      std::string_view challenge, std::string_view scheme, const DeviceRegistration& device) const;

  // POST /auth/desktop/attempt/status with attempt_id and code_verifier; 8 s, redirects
  // refused. Unreadable answers name "checking sign-in". Precondition "an attempt and its
  // verifier".
  [[nodiscard]] DesktopSignInStatus desktopSignInStatus(std::string_view id,
                                                        std::string_view verifier) const;

  // POST /auth/desktop/attempt/cancel; 8 s, redirects refused; a 2xx answer is success.
  void cancelDesktopSignIn(std::string_view id, std::string_view verifier) const;

  // A sign-in: POST /auth/desktop/exchange with the device's fields, code and
  // code_verifier. Without an attempt id: 30 s, redirects followed. With one (it must be an
  // attempt id equal to the code: "the exchange names this exact attempt"): one journey
  // attempt that tries for up to 45 seconds on `clock`, each try with redirects refused and
  // a time-out of 6 s or less; the grant must match the device.
  [[nodiscard]] SignInGrant exchange(std::string_view code, std::string_view verifier,
                                     const DeviceRegistration& device,
                                     std::optional<std::string_view> attemptID = std::nullopt) const;

  // ---- Shared machinery ----

  // The JSON text of a body map with sorted keys; "{}" when it cannot be encoded.
  [[nodiscard]] static std::string body(const std::map<std::string, std::string>& members);

  // Whether `id` is an attempt id: exactly 64 characters, each 0-9 or a-f.
  [[nodiscard]] static bool isAttemptID(std::string_view id);

  // POSTs `members` to `path` with the JSON headers and `timeout` seconds; the 2xx answer.
  // `bounded` reads the answer to at most answerBound bytes (always so when redirects are
  // refused).
  [[nodiscard]] HTTPAnswer post(const SignInPostRequest& request) const;

  // post(), then the answer read as a SignInGrant ("signing in") with non-empty tokens and
  // user id; a body with attempt_id must carry a validated attempt id (precondition "an
  // exchange carries a validated attempt ID") and a device_id the grant matches.
  [[nodiscard]] SignInGrant grant(std::string_view path,
                                  const std::map<std::string, std::string>& members,
                                  bool allowRedirects, double timeout) const;

  // The retrying exchange of an attempt (see exchange). Precondition: the body has an
  // attempt_id member.
  [[nodiscard]] SignInGrant exchangeAttempt(const std::map<std::string, std::string>& members) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_SIGN_IN_API_H_
