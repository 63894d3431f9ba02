// The desktop browser sign-in against the loopback fake Core server: the browser pages,
// opening an attempt and its fallbacks, polling and cancelling, and the code exchange with
// and without an attempt (its retry loop on a manual clock).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <stop_token>
#include <string>

#include "client/account/pkce.h"
#include "client/account/sign_in_api.h"
#include "client/core/clock.h"
#include "client/core/curl_transport.h"
#include "client/core/task.h"
#include "contract/cancellation_error.h"
#include "client/core/velto_error.h"
#include "client/telemetry/journey_reporter.h"
#include "client/telemetry/journey_reporter_testing.h"
#include "contract/unexpected_failure.h"
#include "tests/client/account/sign_in_test_support.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"

namespace velto {
namespace {

using namespace sign_in_test;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using Code = VeltoError::Code;
using std::chrono::nanoseconds;

// Sixty-four lower-case letters, a shape accepted as an attempt id. The attempt exchange also
// sends it as the code, because the two must be equal there.
const std::string kAttempt(64, 'a');
const std::string kVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
// Opening an attempt and the browser pages carry this challenge, while polling, cancelling and the
// exchange carry the verifier above.
const std::string kChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";

// The whole message expected with Code::unreadable. The name is the operation as the user reads
// it, such as "opening sign-in", so a change of wording in the client has to be made here too.
std::string unreadable(std::string_view name) {
  return "Velto's answer to " + std::string(name) + " couldn't be read. This app may need an update.";
}

// Gives each test its own fake server and manual clock. Contract violations gather in the
// inherited recorder, which the tests read as contracts.
class DesktopSignIn : public ContractRecorderTest {
 protected:
  // Journeys are read through static calls, so they belong to the process and not to the fixture.
  // Some tests expect exactly one recorded attempt or none, and leftovers from an earlier test
  // would upset those counts.
  void SetUp() override { resetJourneys(); }
  void TearDown() override { journey_reporter_testing::reset(); }

  // Builds a new SignInAPI on every call, so nothing held in the object passes from one call to
  // the next. The clock member is read at that moment, which lets a test swap in a fresh clock
  // between calls.
  SignInAPI api() const {
    return SignInAPI(*VeltoServer::make(server.origin()), VeltoHTTP(VeltoHTTP::Options{}), clock);
  }
  // An empty url stands for this server's own page for the id, the same address desktopAttemptURL
  // gives. Pass a url only to make the answer point elsewhere.
  std::string attemptAnswer(const std::string& id, int expiresIn, std::string url = {}) const {
    if (url.empty()) url = server.origin() + "/auth/login/app?attempt=" + id;
    return JSONValue(JSONValue::Object{{"attempt_id", id}, {"url", url}, {"expires_in", expiresIn}})
        .encoded();
  }
  // Names the attempt twice, as the code and as the attempt, since exchange refuses an attempt
  // that differs from its code.
  SignInGrant exchangeAttempt() const {
    return api().exchange(kAttempt, kVerifier, device(), kAttempt);
  }

  FakeCoreServer server;
  // Shared with the SignInAPI under test, so the waits it asked for can be read back afterwards
  // without any real time passing.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(DesktopSignIn, BrowserPages) {
  const std::string origin = server.origin();
  EXPECT_EQ(api().appSignInURL(kChallenge, "velto"),
            origin + "/auth/login/app?desktop=1&code_challenge=" + kChallenge);
  // Only a scheme other than "velto" is written into the address; the plain one is left out, as
  // the expectation above shows.
  EXPECT_EQ(api().appSignInURL(kChallenge, "velto-debug"),
            origin + "/auth/login/app?desktop=1&code_challenge=" + kChallenge +
                "&desktop_scheme=velto-debug");
  EXPECT_EQ(api().googleURL(kChallenge, "velto"),
            origin + "/auth/login/google?desktop=1&code_challenge=" + kChallenge);
  EXPECT_EQ(api().desktopAttemptURL(kAttempt), origin + "/auth/login/app?attempt=" + kAttempt);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  (void)api().appSignInURL("short", "myapp");
  // The single call breaks two rules and both are recorded. It also returns normally: a throw
  // would fail the test, unlike the calls that send a request, which throw on a broken
  // precondition.
  EXPECT_THAT(contracts.violations(), SizeIs(2));
}

TEST_F(DesktopSignIn, OpeningAnAttemptSendsTheIdsAndTheScheme) {
  // 900 seconds is the longest lifetime accepted; the next test has 901 refused.
  server.on("POST", "/auth/desktop/attempt", Reply::json(attemptAnswer(kAttempt, 900)));
  const auto attempt = api().beginDesktopSignIn(kChallenge, "velto", device());
  ASSERT_TRUE(attempt.has_value());
  EXPECT_EQ(attempt->attemptId, kAttempt);
  EXPECT_EQ(attempt->expiresIn, 900);
  // The body is compared as text, so the keys must come out in alphabetical order. The scheme is
  // sent even when it is "velto", which the page addresses leave out.
  EXPECT_EQ(server.lastRequest().body,
            R"({"client":"desktop","code_challenge":")" + kChallenge +
                R"(","desktop_scheme":"velto","device_id":"0b7c4e2a-1d3f-4a5b-8c6d-7e8f9a0b1c2d",)"
                R"("install_id":"11111111-2222-4333-8444-555555555555"})");

  // Built outside EXPECT_THROW, so the refusal of the blank name has to come from
  // beginDesktopSignIn and not from this constructor.
  const DeviceRegistration unnamed(std::string(kDevice), std::string(kInstall), " ", "macos");
  EXPECT_THROW((void)api().beginDesktopSignIn(kChallenge, "myapp", device()), UnexpectedFailure);
  EXPECT_THROW((void)api().beginDesktopSignIn("short", "velto", device()), UnexpectedFailure);
  EXPECT_THROW((void)api().beginDesktopSignIn(kChallenge, "velto", unnamed), UnexpectedFailure);
  // Still the one request of the successful opening: the three refused calls stopped before
  // sending.
  EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(DesktopSignIn, ServersWithoutAttemptsAndBadAttempts) {
  // A row with none set expects an empty result instead of an error. Every other row must give a
  // code, because the loop dereferences it unchecked; an empty message means only the code is
  // compared.
  struct Case {
    const char* name;
    Reply reply;
    bool none;  // the server has no attempt route
    std::optional<Code> code;
    std::string message;
  };
  // Has the right length and differs from kAttempt in one capital letter, so nothing but the
  // letter case can get it refused.
  const std::string upper = "A" + std::string(63, 'a');
  // A missing route is told from a real failure by the exact answer: the HTML 404 page with its
  // known sentence, even among stray bytes, or a redirect to /login. A JSON 404, another page or
  // another redirect target is an error. Lifetimes of 0 and 901 sit just outside the accepted
  // range. The wrong redirect is reported under "signing in", whereas a bad attempt is reported
  // under "opening sign-in".
  const Case cases[] = {
      {"404 page", Reply::text("<p>There is nothing at this address.</p>", 404).header("Content-Type", "text/html; charset=utf-8"),
       true, std::nullopt, ""},
      {"404 page with stray bytes",
       Reply::text("<p>\xff\xfe There is nothing at this address.</p>", 404).header("Content-Type", "text/html"),
       true, std::nullopt, ""},
      {"404 JSON", Reply::json(R"({"error":"not_found"})", 404), false, Code::notFound, ""},
      {"404 other page", Reply::text("<p>Gone</p>", 404).header("Content-Type", "text/html"), false,
       Code::notFound, ""},
      {"302 to login", Reply::redirect(302, "/login"), true, std::nullopt, ""},
      {"302 elsewhere", Reply::redirect(302, "/auth/login/app"), false, Code::unreadable,
       unreadable("signing in")},
      {"upper-case id", Reply::json(attemptAnswer(upper, 600)), false, Code::unreadable,
       unreadable("opening sign-in")},
      {"expires in 0", Reply::json(attemptAnswer(kAttempt, 0)), false, Code::unreadable,
       unreadable("opening sign-in")},
      {"expires in 901", Reply::json(attemptAnswer(kAttempt, 901)), false, Code::unreadable,
       unreadable("opening sign-in")},
      {"page on another server",
       Reply::json(attemptAnswer(kAttempt, 600, "https://evil.example/auth/login/app?attempt=" + kAttempt)),
       false, Code::unreadable, unreadable("opening sign-in")},
      {"missing url", Reply::json(R"({"attempt_id":"x","expires_in":5})"), false, Code::unreadable,
       unreadable("opening sign-in")},
      {"server failure", Reply::json("{}", 503), false, Code::unavailable, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the reply the previous case left on the same route.
    server.on("POST", "/auth/desktop/attempt", c.reply);
    if (c.none) {
      EXPECT_EQ(api().beginDesktopSignIn(kChallenge, "velto-debug", device()), std::nullopt);
      continue;
    }
    const VeltoError error = errorOf([&] { (void)api().beginDesktopSignIn(kChallenge, "velto", device()); });
    EXPECT_EQ(error.code, *c.code);
    if (!c.message.empty()) {
      EXPECT_EQ(error.message, c.message);
    }
  }
}

TEST_F(DesktopSignIn, PollingAndCancelling) {
  // An attempt that failed on the server is still a readable answer: it comes back as a status
  // with its explanation, not as a thrown error.
  server.on("POST", "/auth/desktop/attempt/status",
            Reply::json(R"({"status":"failed","error":"Denied.","retry_after_seconds":2})"));
  const DesktopSignInStatus status = api().desktopSignInStatus(kAttempt, kVerifier);
  EXPECT_EQ(status.status, DesktopSignInStatus::State::failed);
  EXPECT_EQ(status.explanation(), "Denied.");
  EXPECT_EQ(status.retryAfterSeconds, 2);
  EXPECT_EQ(server.lastRequest().body,
            R"({"attempt_id":")" + kAttempt + R"(","code_verifier":")" + kVerifier + R"("})");

  // "done" isn't a status the client knows, so the answer as a whole counts as unreadable instead
  // of being taken for some default state.
  server.on("POST", "/auth/desktop/attempt/status", Reply::json(R"({"status":"done"})"));
  EXPECT_EQ(errorOf([&] { (void)api().desktopSignInStatus(kAttempt, kVerifier); }).message,
            unreadable("checking sign-in"));

  DesktopSignInStatus explained;
  // The server's text is shown only if it is non-empty, has no line break and is at most 300
  // characters long: 300 pass and 301 don't. Spaces around it don't rule it out. The field is set
  // directly, so no request is needed.
  for (const auto& [error, shown] : std::vector<std::pair<std::string, bool>>{
           {"", false}, {"bad\nline", false}, {std::string(301, 'x'), false}, {std::string(300, 'x'), true},
           {" spaced ", true}}) {
    explained.error = error;
    // The label is cut to 20 characters because two of the texts run to 300 or more.
    EXPECT_EQ(explained.explanation().has_value(), shown) << error.substr(0, 20);
  }

  // An empty object is answer enough, since cancelling returns nothing to the caller.
  server.on("POST", "/auth/desktop/attempt/cancel", Reply::json("{}"));
  EXPECT_NO_THROW(api().cancelDesktopSignIn(kAttempt, kVerifier));
  EXPECT_EQ(server.lastRequest().path, "/auth/desktop/attempt/cancel");

  EXPECT_THROW(api().cancelDesktopSignIn("abc", kVerifier), UnexpectedFailure);
  EXPECT_THROW((void)api().desktopSignInStatus(kAttempt, "short"), UnexpectedFailure);
  // One violation for each of the two refused calls; the earlier calls, including the one with the
  // unreadable answer, recorded none.
  EXPECT_THAT(contracts.violations(), SizeIs(2));
}

TEST_F(DesktopSignIn, ExchangeWithoutAnAttempt) {
  server.on("POST", "/auth/desktop/exchange", Reply::json(grantBody()));
  const SignInGrant grant = api().exchange("one-time-code", kVerifier, device());
  EXPECT_EQ(grant.agentId, kAgent);
  // With no attempt passed, the body has no attempt_id key at all, not an empty one.
  EXPECT_EQ(server.lastRequest().body,
            R"({"code":"one-time-code","code_verifier":")" + kVerifier +
                R"(","device_id":"0b7c4e2a-1d3f-4a5b-8c6d-7e8f9a0b1c2d","device_name":"Ada's Mac",)"
                R"("install_id":"11111111-2222-4333-8444-555555555555","platform":"macos"})");
  EXPECT_EQ(server.lastRequest().header("x-velto-journey"), "signin");
}

TEST_F(DesktopSignIn, ExchangeRefusesAnAttemptThatIsNotTheCode) {
  // A good grant is ready, so a call that wrongly got through would succeed and show up in the
  // request count.
  server.on("POST", "/auth/desktop/exchange", Reply::json(grantBody()));
  // Here the attempt is well formed but isn't the code. In the next call the two are equal, but
  // "code" doesn't have the form of an attempt id. Both break the same rule.
  EXPECT_THROW((void)api().exchange(kAttempt, kVerifier, device(), std::string(64, 'b')), UnexpectedFailure);
  EXPECT_THROW((void)api().exchange("code", kVerifier, device(), "code"), UnexpectedFailure);
  EXPECT_THROW((void)api().exchange("", kVerifier, device()), UnexpectedFailure);
  EXPECT_EQ(server.requestCount(), 0u);
  // Violations are listed in call order. The third call names no attempt, so the empty code falls
  // under the general rule on a code and its verifier.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "the exchange names this exact attempt",
                                      "VeltoClient/sign_in_api.cpp"),
                          IsViolation(ContractKind::precondition, "the exchange names this exact attempt",
                                      "VeltoClient/sign_in_api.cpp"),
                          IsViolation(ContractKind::precondition, "a code and its verifier",
                                      "VeltoClient/sign_in_api.cpp")));
}

TEST_F(DesktopSignIn, AttemptExchangeRetriesTransientFailuresAsOneAttempt) {
  // The replies are given in this order, one per request, so the third try is the first that can
  // succeed.
  server.on("POST", "/auth/desktop/exchange",
            FakeCoreServer::inTurn({Reply::withStatus(503), Reply::withStatus(503), Reply::json(grantBody())}));
  const SignInGrant grant = exchangeAttempt();
  EXPECT_EQ(grant.userId, kUser);
  // The wait grows from one try to the next: 1 second after the first 503 and 2 after the second.
  EXPECT_THAT(clock->sleeps(), ElementsAre(nanoseconds(1s), nanoseconds(2s)));

  const auto requests = server.requests();
  ASSERT_THAT(requests, SizeIs(3));
  // Equal ids collapse in the set, so a size of one shows that the retries share a single request
  // id.
  std::set<std::optional<std::string>> requestIDs;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    requestIDs.insert(requests[i].header("x-velto-request-id"));
    // The try number starts at 1 and is the header that changes: the requests at index 0, 1 and 2
    // carry "1", "2" and "3".
    EXPECT_EQ(requests[i].header("x-velto-attempt"), std::to_string(i + 1));
    EXPECT_NE(requests[i].body.find(R"("attempt_id":")" + kAttempt), std::string::npos);
  }
  EXPECT_THAT(requestIDs, SizeIs(1));
  // The three requests make up one journey attempt, recorded once and not per try.
  EXPECT_THAT(JourneyReporter::recentAttempts(), SizeIs(1));
}

TEST_F(DesktopSignIn, AttemptExchangeHonoursRetryAfterWithinItsTime) {
  server.on("POST", "/auth/desktop/exchange",
            FakeCoreServer::inTurn({Reply::json("{}", 503).header("Retry-After", "5"), Reply::json(grantBody())}));
  (void)exchangeAttempt();
  // The server's 5 seconds take the place of the 1 second the first wait would otherwise last.
  EXPECT_THAT(clock->sleeps(), ElementsAre(nanoseconds(5s)));
}

TEST_F(DesktopSignIn, AttemptExchangeFailsAtOnceWhenRetryingCannotHelp) {
  struct Case {
    const char* name;
    Reply reply;
    Code code;
  };
  // The first two are final answers. A 429 could be retried, but its 50 seconds would end after
  // the 45 the exchange has, so it fails without waiting at all.
  const Case cases[] = {
      {"refused", Reply::json("{}", 401), Code::unauthorized},
      {"conflict", Reply::json("{}", 409), Code::conflict},
      {"retry time beyond the 45 seconds", Reply::json("{}", 429).header("Retry-After", "50"), Code::rateLimited},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The request log and the clock's sleeps both add up over time, so each case starts with empty
    // ones. The new clock takes effect because exchangeAttempt builds its API afresh.
    server.clearRequests();
    clock = std::make_shared<ManualClock>();
    server.on("POST", "/auth/desktop/exchange", c.reply);
    EXPECT_EQ(errorOf([&] { (void)exchangeAttempt(); }).code, c.code);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_THAT(clock->sleeps(), IsEmpty());
  }
}

// A clock that cancels the running task when asked to sleep, then sleeps as ManualClock does.
class CancellingClock final : public Clock {
 public:
  // Copies of a stop_source share one stop state, so a request made through this copy reaches the
  // token the test took from its own source.
  explicit CancellingClock(std::stop_source source) : source_(std::move(source)) {}
  [[nodiscard]] Date now() const override { return inner_.now(); }
  [[nodiscard]] ContinuousClock::time_point continuousNow() const override {
    return inner_.continuousNow();
  }
  [[nodiscard]] UptimeClock::time_point uptimeNow() const override { return inner_.uptimeNow(); }
  // The stop is requested before the inner sleep, so the cancellation is already pending when the
  // wait begins.
  void sleepFor(nanoseconds duration) const override {
    source_.request_stop();
    inner_.sleepFor(duration);
  }

 private:
  // Mutable because sleepFor is const and still has to request the stop.
  mutable std::stop_source source_;
  ManualClock inner_;
};

TEST_F(DesktopSignIn, CancellingDuringTheAttemptExchangesWaitEndsIt) {
  // Every request gets a 503, so without the cancellation the exchange would go on retrying.
  server.on("POST", "/auth/desktop/exchange", Reply::withStatus(503));
  std::stop_source source;
  // Built by hand because api() passes the fixture's ManualClock, which can't cancel anything.
  const SignInAPI cancelling(*VeltoServer::make(server.origin()), VeltoHTTP(VeltoHTTP::Options{}),
                             std::make_shared<CancellingClock>(source));
  EXPECT_THROW(withCancellation(source.get_token(),
                                [&] { (void)cancelling.exchange(kAttempt, kVerifier, device(), kAttempt); }),
               CancellationError);
  // The stop arrives in the first wait, after one request and before a second could be sent.
  EXPECT_EQ(server.requestCount(), 1u);
  EXPECT_THAT(JourneyReporter::recentAttempts(), IsEmpty());  // a cancelled attempt records nothing
}

TEST_F(DesktopSignIn, AttemptExchangeForAnotherDeviceIsTriedUntilTimeRunsOut) {
  // The claims match the grant except for the device, so the mismatch alone makes the answer
  // unacceptable.
  JSONValue::Object claims = matchingClaims();
  claims.insertOrAssign("device_id", "99999999-9999-4999-8999-999999999999");
  server.on("POST", "/auth/desktop/exchange", Reply::json(grantBody(claims)));
  EXPECT_EQ(errorOf([&] { (void)exchangeAttempt(); }).message, unreadable("signing in"));
  // The waits go 1, 2, then 3 seconds each: 1 + 2 + 13 × 3 = 42. One more wait of 3 would reach
  // the 45-second limit, so the exchange gives up and reports the last answer as unreadable.
  std::vector<nanoseconds> expected{nanoseconds(1s), nanoseconds(2s)};
  for (int i = 0; i < 13; ++i) expected.push_back(nanoseconds(3s));  // until 42 of the 45 seconds
  EXPECT_EQ(clock->sleeps(), expected);
  // One request before each of the 15 waits and one after the last.
  EXPECT_EQ(server.requestCount(), 16u);
  EXPECT_THAT(JourneyReporter::recentAttempts(), SizeIs(1));
}

}  // namespace
}  // namespace velto
