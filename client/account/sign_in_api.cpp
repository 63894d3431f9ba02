/*
 * Sends the sign-in, refresh and sign-out requests of a device and checks the answers before
 * handing them on. A route checks its arguments, builds its members and usually goes through post,
 * which throws on an answer outside 2xx; routes that yield a session go through grant, which also
 * refuses incomplete ones. Browser sign-in is a sequence: beginDesktopSignIn opens an attempt,
 * desktopSignInStatus follows it, and exchange turns it into a session or cancelDesktopSignIn ends
 * it. The calls change nothing in the object, so the caller carries the attempt id and verifier
 * from step to step.
 */
#include "client/account/sign_in_api.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "client/account/mail_code.h"
#include "client/conversations/chat_stored_file.h"
#include "client/core/call_failure.h"
#include "client/core/call_failure_answer.h"
#include "client/core/clock.h"
#include "client/core/decode_answer.h"
#include "client/core/id_checks.h"
#include "client/core/journey_context.h"
#include "client/core/server_refusal.h"
#include "client/core/text.h"
#include "client/telemetry/journey_reporter.h"
#include "contract/check.h"
#include "contract/cancellation_error.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

using Members = std::map<std::string, std::string>;
using Seconds = std::chrono::duration<double>;

constexpr std::string_view kSigningIn = "signing in";
constexpr std::string_view kDeviceRule = "a named device and installation, on a system Velto runs on";

// Throws UnexpectedFailure when a reported precondition failed.
void require(bool holds) {
  if (!holds) throw UnexpectedFailure();
}

// The device's four members plus `extra`.
Members withDevice(const DeviceRegistration& device, Members extra) {
  Members members = device.fields();
  // A member in extra wins over a device member of the same name.
  for (auto& [name, value] : extra) members.insert_or_assign(name, std::move(value));
  return members;
}

bool isAppScheme(std::string_view scheme) { return scheme == "velto" || scheme == "velto-debug"; }

// Runs `body` as a sign-in: inside the running task's signin journey context when there is
// one (it joins that attempt), else as a new attempt at the signin journey.
template <typename Body>
auto asSignIn(Body&& body) {
  const auto context = JourneyContext::current();
  if (context && context->journey() == Journey::signin) return body();
  return JourneyReporter::record(Journey::signin, std::forward<Body>(body));
}

// The failure of an answer outside 2xx that carries no retry time, for the routes that
// build their own request: 400-599 as the server's failure, anything else unreadable.
VeltoError failureWithoutHeaders(const HTTPAnswer& answer, Date now) {
  return CallFailure::ofAnswer({.status = answer.status,
                                .body = std::string(answer.data.view()),
                                .answerTo = std::string(kSigningIn),
                                .now = now});
}

// Makes a bounded read of `request` name signing in when its answer runs past `bound`.
void namingSigningIn(HTTPRequest& request, std::int64_t bound) {
  request.answerBound = AnswerBound{bound, std::string(kSigningIn)};
}

// Whether a 2xx body is a JSON object whose member `key` is exactly `value`.
bool memberIs(std::string_view json, std::string_view key, const JSONValue& value) {
  // Text that is not JSON, a body that is not an object and a missing member all give false, so
  // callers treat them alike as a wrong answer.
  const auto parsed = JSONValue::tryParse(json);
  if (!parsed || parsed->object() == nullptr) return false;
  const JSONValue* member = parsed->object()->find(key);
  return member != nullptr && *member == value;
}

}  // namespace

// ---- Records of the desktop sign-in ----

std::optional<DesktopSignInAttempt> DesktopSignInAttempt::decode(std::string_view json) {
  const auto parsed = JSONValue::tryParse(json);
  if (!parsed || parsed->object() == nullptr) return std::nullopt;
  // Keys are turned into camel case first, so attempt_id in the answer is found as attemptId. One
  // missing or mistyped member makes the whole record undecodable.
  const JSONValue value = parsed->camelCasingKeys();
  const auto id = value["attemptId"].string();
  const auto url = value["url"].string();
  const auto expiresIn = value["expiresIn"].intValue();
  if (!id || !url || !expiresIn) return std::nullopt;
  return DesktopSignInAttempt{std::string(*id), std::string(*url), *expiresIn};
}

// An unknown status word fails the decode instead of falling back to some state. The members error
// and retryAfterSeconds may be absent or null, but a value of the wrong type fails the decode too.
std::optional<DesktopSignInStatus> DesktopSignInStatus::decode(std::string_view json) {
  const auto parsed = JSONValue::tryParse(json);
  if (!parsed || parsed->object() == nullptr) return std::nullopt;
  const JSONValue value = parsed->camelCasingKeys();
  const auto word = value["status"].string();
  if (!word) return std::nullopt;
  const auto state = fromRawValue<State>(*word);
  if (!state) return std::nullopt;
  DesktopSignInStatus status;
  status.status = *state;
  const auto error = value["error"];
  if (error && !error.isNull()) {
    const auto text = error.string();
    if (!text) return std::nullopt;
    status.error = std::string(*text);
  }
  const auto retry = value["retryAfterSeconds"];
  if (retry && !retry.isNull()) {
    const auto seconds = retry.intValue();
    if (!seconds) return std::nullopt;
    status.retryAfterSeconds = *seconds;
  }
  return status;
}

// Gives the error text only when it is non-empty, short and free of control characters. The limit
// counts bytes, not characters: 300 bytes pass, 301 give nothing, and text with multi-byte
// characters reaches it sooner.
std::optional<std::string> DesktopSignInStatus::explanation() const {
  if (!error || error->empty() || error->size() > 300 || hasControlCharacter(*error)) {
    return std::nullopt;
  }
  return error;
}

// ---- The record and its shared machinery ----

SignInAPI::SignInAPI(VeltoServer server_, VeltoHTTP http_, std::shared_ptr<const Clock> clock_)
    : server(std::move(server_)),
      http(std::move(http_)),
      clock(clock_ ? std::move(clock_) : Clock::system()) {}

std::optional<JSONValue::Object> SignInAPI::claims(std::string_view accessToken) {
  return AccessTokenClaims::claims(accessToken);
}
std::optional<std::string> SignInAPI::sessionID(std::string_view accessToken) {
  return AccessTokenClaims::sessionID(accessToken);
}
std::optional<std::string> SignInAPI::accountID(std::string_view accessToken) {
  return AccessTokenClaims::accountID(accessToken);
}

std::string SignInAPI::body(const Members& members) {
  try {
    JSONValue::Object object;
    for (const auto& [name, value] : members) object.insertOrAssign(name, JSONValue(value));
    return JSONValue(std::move(object)).encoded();
  } catch (const std::exception&) {
    // A failure to build or encode the members gives an empty object instead of an exception, so
    // the request is still sent and the server's answer decides.
    return "{}";
  }
}

bool SignInAPI::isAttemptID(std::string_view id) {
  // The length check is needed as well: empty text contains no wrong character and would otherwise
  // pass.
  return id.size() == 64 && !containsNonLowercaseHex(id);
}

HTTPAnswer SignInAPI::post(const SignInPostRequest& request) const {
  const auto& path = request.path;
  const auto& members = request.members;
  const auto& allowRedirects = request.allowRedirects;
  const auto& timeout = request.timeout;
  const auto& bounded = request.bounded;
  HTTPRequest sent = VeltoHTTP::request(server.url(path), "POST", timeout);
  sent.setHeader("Accept", "application/json");
  sent.setHeader("Content-Type", "application/json");
  sent.body = body(members);
  // Refusing redirects forces the bound, so bounded = false takes effect only on a route that
  // follows them, such as mailCode.
  const bool readBounded = bounded || !allowRedirects;
  if (readBounded) namingSigningIn(sent, answerBound);
  HTTPAnswer answer = http.send(sent, allowRedirects,
                                readBounded ? std::optional<std::int64_t>(answerBound) : std::nullopt);
  if (answer.succeeded()) return answer;
  // A retry time in this failure is later compared with the same clock's now in exchangeAttempt,
  // so both places must use one clock.
  throw CallFailure::ofAnswer(answer, kSigningIn, clock->now());
}

SignInGrant SignInAPI::grant(std::string_view path, const Members& members, bool allowRedirects,
                             double timeout) const {
  const HTTPAnswer answer = post({.path = std::string(path),
                                  .members = members,
                                  .allowRedirects = allowRedirects,
                                  .timeout = timeout});
  SignInGrant result = decodeAnswer(answer.data, SignInGrant::decode, kSigningIn);
  // Decoding alone lets empty strings through to here; callers take a returned grant as whole, so
  // an empty token or user id is refused.
  if (result.accessToken.empty() || result.refreshToken.empty() || result.userId.empty()) {
    throw VeltoError::unreadable(kSigningIn);
  }
  // Only the exchange of a browser attempt carries attempt_id. Its grant must also match the
  // device that asked, and a mismatch counts as an unreadable answer, which exchangeAttempt may
  // ask for again.
  if (const auto attempt = members.find("attempt_id"); attempt != members.end()) {
    require(VELTO_PRE(isAttemptID(attempt->second), "an exchange carries a validated attempt ID"));
    const auto device = members.find("device_id");
    if (device == members.end() || !result.matches(device->second)) {
      throw VeltoError::unreadable(kSigningIn);
    }
  }
  return result;
}

// ---- Routes ----

RenewedGrant SignInAPI::refresh(std::string_view refreshToken, std::string_view deviceID,
                                std::string_view installID,
                                std::optional<std::string_view> requestID) const {
  require(VELTO_PRE(!refreshToken.empty(), "a refresh token"));
  require(VELTO_PRE(!deviceID.empty() && !installID.empty(),
                    "the device's ids (edge checks they are UUIDs)"));
  Members members{{"refresh_token", std::string(refreshToken)},
                  {"device_id", std::string(deviceID)},
                  {"install_id", std::string(installID)}};
  // Left out of the body when the caller has none, as in SessionTokens::renew.
  if (requestID) members.emplace("refresh_request_id", std::string(*requestID));
  const HTTPAnswer answer = post(
      {.path = "/auth/desktop/refresh", .members = members, .allowRedirects = true, .timeout = 30});
  RenewedGrant renewed = decodeAnswer(answer.data, RenewedGrant::decode, "the refresh");
  // Both are required, because the caller replaces its old pair with this one and an empty refresh
  // token would fail the precondition of the next refresh.
  if (renewed.accessToken.empty() || renewed.refreshToken.empty()) {
    throw reading::refuse("the refresh", "tokens", "a renewed token and its refresh token");
  }
  return renewed;
}

SignInGrant SignInAPI::redeem(std::string_view code, const DeviceRegistration& device) const {
  require(VELTO_PRE(device.isValid(), kDeviceRule));
  // Counted in characters rather than bytes: 1 and 512 pass, 0 and 513 do not.
  const auto length = text::characterCount(code);
  require(VELTO_PRE(length >= 1 && length <= 512, "a one-time code"));
  const Members members = withDevice(device, {{"code", std::string(code)}});
  // The checks run before asSignIn, so a bad argument is not recorded as an attempt at signing in.
  return asSignIn([&] { return grant("/auth/device/redeem", members, true, 30); });
}

void SignInAPI::mailCode(std::string_view email, const DeviceRegistration& device) const {
  require(VELTO_PRE(device.isValid(), kDeviceRule));
  require(VELTO_PRE(MailCode::addressable(email), "an address to mail"));
  // Trimmed here and in redeemMailCode alike, so that both requests name the same address.
  const Members members = withDevice(device, {{"email", std::string(text::trimmed(email))}});
  // The answer carries no secret: read it whole, as the route's other answers are.
  const HTTPAnswer answer = post({.path = "/auth/device/mail-code",
                                  .members = members,
                                  .allowRedirects = true,
                                  .timeout = 30,
                                  .bounded = false});
  // A 2xx status is not enough; the body must also say that the code was sent.
  if (!memberIs(answer.data, "sent", JSONValue(true))) {
    throw VeltoError::unreadable("asking for a code");
  }
}

SignInGrant SignInAPI::redeemMailCode(std::string_view email, std::string_view code,
                                      const DeviceRegistration& device) const {
  require(VELTO_PRE(device.isValid(), kDeviceRule));
  require(VELTO_PRE(MailCode::addressable(email), "the address the code was mailed to"));
  // The canonical form is what gets sent, not the text as entered; text that has none is refused
  // before any request.
  const auto canonical = MailCode::canonical(code);
  require(VELTO_PRE(canonical.has_value(), "a code of eight letters and digits"));
  const Members members = withDevice(
      device, {{"email", std::string(text::trimmed(email))}, {"code", *canonical}});
  return asSignIn([&] { return grant("/auth/device/mail-code/redeem", members, true, 30); });
}

SignInGrant SignInAPI::password(std::string_view email, std::string_view password_,
                                const DeviceRegistration& device) const {
  require(VELTO_PRE(device.isValid(), kDeviceRule));
  require(VELTO_PRE(!email.empty() && !password_.empty(), "an email and a password"));
  // Both go out exactly as given; unlike in the mail code routes, the email is not trimmed.
  const Members members =
      withDevice(device, {{"email", std::string(email)}, {"password", std::string(password_)}});
  return asSignIn([&] { return grant("/auth/device/password", members, true, 30); });
}

// A broken precondition only returns here, where the other routes throw. The answer is not looked
// at, so a refused sign-out returns just like an accepted one, and of the failures while sending
// only CancellationError gets out, so that a cancelled task still stops.
void SignInAPI::logout(std::string_view refreshToken, std::string_view deviceID) const {
  if (!VELTO_PRE(!refreshToken.empty() && !deviceID.empty(),
                 "the session's refresh token and device")) {
    return;
  }
  try {
    HTTPRequest request = VeltoHTTP::request(server.url("/auth/desktop/logout"), "POST", 10);
    request.setHeader("Accept", "application/json");
    request.setHeader("Content-Type", "application/json");
    request.body = body({{"refresh_token", std::string(refreshToken)},
                         {"device_id", std::string(deviceID)}});
    (void)http.send(request, true, answerBound);
  } catch (const CancellationError&) {
    throw;
  } catch (...) {
    // Signing out is best effort: the server ends the session on its own in time.
  }
}

PhoneHandoff SignInAPI::phoneHandoff(std::string_view accessToken,
                                     std::optional<std::string_view> returnConversationID) const {
  require(VELTO_PRE(!accessToken.empty(), "the Mac's own token"));
  require(VELTO_PRE(!returnConversationID || isUUIDString(*returnConversationID),
                    "a private conversation by UUID"));
  HTTPRequest request = VeltoHTTP::request(server.url("/auth/device/handoff"), "POST", 30);
  request.setHeader("Accept", "application/json");
  request.setHeader("Content-Type", "application/json");
  // The only request here that carries an access token; refresh and logout send the refresh token
  // in the body instead.
  request.setHeader("Authorization", "Bearer " + std::string(accessToken));
  Members members;
  if (returnConversationID) members.emplace("return_conversation_id", *returnConversationID);
  request.body = body(members);
  namingSigningIn(request, answerBound);
  const HTTPAnswer answer = http.send(request, true, answerBound);
  if (!answer.succeeded()) throw failureWithoutHeaders(answer, clock->now());
  PhoneHandoff handoff = decodeAnswer(answer.data, PhoneHandoff::decode, "the phone's code");
  // Taken from the server's own Date header, when there is one, so that the time of the answer
  // does not depend on this device's clock.
  if (const auto date = answer.header("date")) handoff.answeredAt = PhoneHandoff::httpDate(*date);
  // The code and the link are separate members of the answer, so they are checked against each
  // other and a link without the code is refused.
  if (handoff.deepLink.find(handoff.code) == std::string::npos) {
    throw reading::refuse("the phone's code", "deep_link", "the app's link carries the code");
  }
  return handoff;
}

void SignInAPI::probe() const {
  HTTPRequest request = VeltoHTTP::request(server.url("/healthz"), "GET", 10);
  request.setHeader("Accept", "application/json");
  const HTTPAnswer answer = http.send(request, true);
  if (!answer.succeeded()) throw failureWithoutHeaders(answer, clock->now());
  // Either {"ok":true} or {"status":"ok"} passes. Another site may answer 200 at this path too,
  // for instance with an HTML page; that fails both tests and is reported under the host's name.
  if (!memberIs(answer.data, "ok", JSONValue(true)) &&
      !memberIs(answer.data, "status", JSONValue("ok"))) {
    throw VeltoError(VeltoError::Code::unavailable,
                     server.host() + " answered, but not as Velto.");
  }
}

// ---- Desktop browser sign-in ----

namespace {

std::vector<URLQueryItem> pageItems(std::string_view challenge, std::string_view scheme) {
  std::vector<URLQueryItem> items{{"desktop", "1"}, {"code_challenge", std::string(challenge)}};
  // The scheme velto is left out, so it gives two items, while velto-debug adds desktop_scheme as
  // a third.
  if (scheme != "velto") items.push_back({"desktop_scheme", std::string(scheme)});
  return items;
}

void checkPage(std::string_view challenge, std::string_view scheme) {
  // An S256 challenge is a 32-byte hash in base64url without padding: 256 bits at 6 bits a
  // character need 43 characters.
  VELTO_PRE(text::characterCount(challenge) == 43, "a PKCE challenge of 43 characters");
  VELTO_PRE(isAppScheme(scheme), "edge hands codes back to velto:// or velto-debug://");
}

}  // namespace

std::string SignInAPI::appSignInURL(std::string_view challenge, std::string_view scheme) const {
  checkPage(challenge, scheme);
  return server.url("/auth/login/app", pageItems(challenge, scheme));
}

std::string SignInAPI::googleURL(std::string_view challenge, std::string_view scheme) const {
  checkPage(challenge, scheme);
  return server.url("/auth/login/google", pageItems(challenge, scheme));
}

// beginDesktopSignIn compares the url in the server's answer with this one as a whole, so a change
// of path or parameter must be made on both sides or every new attempt is refused.
std::string SignInAPI::desktopAttemptURL(std::string_view id) const {
  VELTO_PRE(isAttemptID(id), "an attempt from Zaru");
  return server.url("/auth/login/app", {{"attempt", std::string(id)}});
}

std::optional<DesktopSignInAttempt> SignInAPI::beginDesktopSignIn(
    std::string_view challenge, std::string_view scheme, const DeviceRegistration& device) const {
  require(VELTO_PRE(device.isValid(), kDeviceRule));
  require(VELTO_PRE(challenge.size() == 43, "a PKCE S256 challenge"));
  require(VELTO_PRE(isAppScheme(scheme), "a known Mac app callback scheme"));
  // Built by hand rather than through post, which throws on everything outside 2xx, because the
  // 404 and 302 answers below have to be told apart.
  HTTPRequest request = VeltoHTTP::request(server.url("/auth/desktop/attempt"), "POST", 12);
  request.setHeader("Accept", "application/json");
  request.setHeader("Content-Type", "application/json");
  request.body = body({{"code_challenge", std::string(challenge)},
                       {"device_id", device.deviceID},
                       {"install_id", device.installID},
                       {"client", "desktop"},
                       {"desktop_scheme", std::string(scheme)}});
  namingSigningIn(request, answerBound);
  // Redirects are not followed, so that a 302 arrives here as an answer of its own.
  const HTTPAnswer answer = http.send(request, false, answerBound);
  if (answer.status == 404) {
    // Only a 404 that is an HTML page with this phrase returns nothing. Any other 404, such as one
    // with a JSON body, is thrown as a failure.
    const auto type = answer.header("content-type");
    // The phrase is ASCII, so finding it in the raw bytes is the same as finding it in the
    // text with invalid sequences replaced.
    if (type && type->starts_with("text/html") &&
        answer.data.view().find("There is nothing at this address.") != std::string_view::npos) {
      return std::nullopt;
    }
    throw CallFailure::ofAnswer(answer, kSigningIn, clock->now());
  }
  if (answer.status == 302) {
    // The target must be exactly /login. A missing header or a longer target such as /login?next=x
    // makes the answer unreadable.
    if (answer.header("location") == "/login") return std::nullopt;
    throw VeltoError::unreadable(kSigningIn);
  }
  if (answer.succeeded()) {
    DesktopSignInAttempt attempt =
        decodeAnswer(answer.data, DesktopSignInAttempt::decode, "opening sign-in");
    // The url must be the one built from the id and this server, so the page to open is on the
    // server that was asked. For expiresIn, 1 and 900 pass, 0 and 901 do not.
    if (!isAttemptID(attempt.attemptId) || attempt.expiresIn < 1 || attempt.expiresIn > 900 ||
        attempt.url != desktopAttemptURL(attempt.attemptId)) {
      throw VeltoError::unreadable("opening sign-in");
    }
    return attempt;
  }
  throw CallFailure::ofAnswer(answer, kSigningIn, clock->now());
}

DesktopSignInStatus SignInAPI::desktopSignInStatus(std::string_view id,
                                                   std::string_view verifier) const {
  require(VELTO_PRE(isAttemptID(id) && verifier.size() == 43, "an attempt and its verifier"));
  // With redirects refused, the verifier goes to this address only, and post puts its bound on the
  // answer.
  const HTTPAnswer answer = post(
      {.path = "/auth/desktop/attempt/status",
       .members = {{"attempt_id", std::string(id)}, {"code_verifier", std::string(verifier)}},
       .allowRedirects = false,
       .timeout = 8});
  return decodeAnswer(answer.data, DesktopSignInStatus::decode, "checking sign-in");
}

// Unlike logout, this throws when the server refuses; the body of a successful answer is ignored.
void SignInAPI::cancelDesktopSignIn(std::string_view id, std::string_view verifier) const {
  require(VELTO_PRE(isAttemptID(id) && verifier.size() == 43, "an attempt and its verifier"));
  (void)post(
      {.path = "/auth/desktop/attempt/cancel",
       .members = {{"attempt_id", std::string(id)}, {"code_verifier", std::string(verifier)}},
       .allowRedirects = false,
       .timeout = 8});
}

SignInGrant SignInAPI::exchange(std::string_view code, std::string_view verifier,
                                const DeviceRegistration& device,
                                std::optional<std::string_view> attemptID) const {
  require(VELTO_PRE(device.isValid(), kDeviceRule));
  // A range, where the attempt routes ask for exactly 43: PKCE allows verifiers of 43 to 128
  // characters.
  const auto verifierLength = text::characterCount(verifier);
  require(VELTO_PRE(!code.empty() && verifierLength >= 43 && verifierLength <= 128,
                    "a code and its verifier"));
  if (attemptID) {
    // For an attempt the code is the attempt id itself, so the same 64 hex digits are sent under
    // both names.
    require(VELTO_PRE(isAttemptID(*attemptID) && *attemptID == code,
                      "the exchange names this exact attempt"));
  }
  Members members =
      withDevice(device, {{"code", std::string(code)}, {"code_verifier", std::string(verifier)}});
  if (!attemptID) {
    // This path sends one request; only an exchange that names its attempt is repeated after a
    // failure.
    return asSignIn([&] { return grant("/auth/desktop/exchange", members, true, 30); });
  }
  members.emplace("attempt_id", std::string(*attemptID));
  // Records a signin journey of its own even inside a running one, which asSignIn would join. The
  // loop runs inside the recorded body, so its tries count as one attempt.
  return JourneyReporter::record(Journey::signin, [&] { return exchangeAttempt(members); });
}

// Repeats the same exchange until it gets a grant, meets a failure not worth repeating or runs
// short of its 45 seconds. If each try uses up its timeout with a transient failure and no retry
// time, tries start at 0, 7, 15, 24, 33 and 42 seconds; the last has 3 seconds instead of 6, and
// its failure is thrown.
SignInGrant SignInAPI::exchangeAttempt(const Members& members) const {
  require(VELTO_PRE(members.contains("attempt_id"), "this exchange has an exact receipt at Zaru"));
  // The deadline is kept on the continuous clock, while retry times are dates compared with now();
  // the two scales must not be mixed in one subtraction.
  const auto deadline = clock->continuousNow() + std::chrono::seconds(45);
  double pause = 1;
  double timeout = 6;
  while (true) {
    try {
      return grant("/auth/desktop/exchange", members, false, timeout);
    } catch (const VeltoError& error) {
      // Only a VeltoError gets here, so a cancellation leaves the loop at once. Unreadable answers
      // are repeated because the request names the same attempt each time.
      const bool worthAnother = error.isTransient() || error.code == VeltoError::Code::unreadable ||
                                (error.status && *error.status >= 500);
      if (!worthAnother) throw;
      double untilRetry = 0;
      if (error.retryAfter) {
        // Negative when the retry time has already passed; the larger pause then wins below.
        untilRetry = std::chrono::duration_cast<Seconds>(*error.retryAfter - clock->now()).count();
      }
      // The server's time counts only when it is the longer one: with a pause of 2, a request for
      // 5 seconds waits 5 and one for 1 second waits 2.
      const double wait = std::max(untilRetry, pause);
      const double remaining =
          std::chrono::duration_cast<Seconds>(deadline - clock->continuousNow()).count();
      // Goes on only if at least 1 second is left after the wait: with 10 seconds remaining, a
      // wait of 9 passes and one of 9.5 throws the last failure. An infinite or NaN wait must stop
      // here, since it cannot be converted to nanoseconds.
      if (!std::isfinite(wait) || remaining - wait < 1) throw;
      clock->sleepFor(std::chrono::duration_cast<std::chrono::nanoseconds>(Seconds(wait)));
      // Without longer retry times the waits are 1, 2, 3 and then 3 again.
      pause = std::min(pause * 2, 3.0);
      // Cut so that the next try ends by the deadline: 6 seconds remaining and a wait of 3 leave a
      // timeout of 3. The check above keeps it at 1 or more.
      timeout = std::min(6.0, remaining - wait);
    }
  }
}

}  // namespace velto
