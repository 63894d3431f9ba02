// The sign-in routes against the loopback fake Core server: the exact bodies they send, the
// preconditions that keep anything from being sent, how answers and failures are read, and
// how sign-ins join the sign-in journey.
#include "client/account/sign_in_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "client/core/clock.h"
#include "client/core/curl_transport.h"
#include "client/core/journey_context.h"
#include "client/core/velto_error.h"
#include "client/telemetry/journey_reporter.h"
#include "client/telemetry/journey_reporter_testing.h"
#include "contract/unexpected_failure.h"
#include "tests/client/account/sign_in_test_support.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/stop_mode.h"

namespace velto {
namespace {

using namespace sign_in_test;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;
using ::testing::SizeIs;
using Code = VeltoError::Code;

// Builds the exact sentence a user sees, so a change of wording in the client fails the tests that
// compare messages. The name is copied into a std::string because a string_view can't be joined to
// a literal with +.
std::string unreadable(std::string_view name) {
  return "Velto's answer to " + std::string(name) + " couldn't be read. This app may need an update.";
}

// GoogleTest builds a new fixture for each test, so every test starts with its own server, clock
// and empty request log. Tests set a reply with server.on, call a route through api(), then read
// back what the server recorded.
class SignInRoutes : public ContractRecorderTest {
 protected:
  // The journey reporter is reached through static functions, so its attempts would otherwise
  // carry over from one test to the next. The journey test counts attempts as 1, 2 and 3 and
  // depends on starting from none.
  void SetUp() override { resetJourneys(); }
  void TearDown() override { journey_reporter_testing::reset(); }

  SignInAPI api() const {
    // Each call builds a new client, so nothing a SignInAPI object holds can leak from one table
    // row into the next. The origin is dereferenced without a check, so the server must have one
    // by then.
    return SignInAPI(*VeltoServer::make(server.origin()), VeltoHTTP(VeltoHTTP::Options{}), clock);
  }

  FakeCoreServer server;
  // Shared with every client that api() builds, so a test can work out an exact expected time from
  // the same now. The Retry-After check relies on nothing moving this clock between the call and
  // the comparison.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

// Bodies are compared as text, not as parsed JSON, so the expected strings fix the member order
// (alphabetical) and the lack of spaces as well as the values. A new member has to be put in its
// sorted place in each expected body.
TEST_F(SignInRoutes, EachRouteSendsExactlyItsBody) {
  // A fragment with a trailing comma, to be spliced into larger bodies. Where a body has an email,
  // the rows cut the fragment just before "install_id", because "email" sorts between
  // "device_name" and "install_id".
  const std::string deviceMembers =
      R"("device_id":"0b7c4e2a-1d3f-4a5b-8c6d-7e8f9a0b1c2d","device_name":"Ada's Mac",)"
      R"("install_id":"11111111-2222-4333-8444-555555555555",)";
  const std::string renewed = R"({"access_token":"a2","refresh_token":"r2","expires_in":60})";
  // The deep link repeats the code given in the first member. An answer whose link lacks it is
  // refused, as AnswersThatBreakTheirRulesAreRefused shows, so keep the two in step when changing
  // either.
  const std::string handoffAnswer =
      R"({"code":"H4ND0FF1","url":"https://x/phone","deep_link":"velto://auth/handoff?code=H4ND0FF1",)"
      R"("expires_at":"2026-01-01T12:03:00Z"})";
  struct Case {
    const char* name;
    std::string path;
    Reply reply;
    std::function<void(const SignInAPI&)> call;
    std::string body;
  };
  const Case cases[] = {
      {"refresh with a request id", "/auth/desktop/refresh", Reply::json(renewed),
       [](const SignInAPI& a) { (void)a.refresh("r1", "dev", "inst", "req-7"); },
       R"({"device_id":"dev","install_id":"inst","refresh_request_id":"req-7","refresh_token":"r1"})"},
      {"refresh without one", "/auth/desktop/refresh", Reply::json(renewed),
       [](const SignInAPI& a) { (void)a.refresh("r1", "dev", "inst", std::nullopt); },
       R"({"device_id":"dev","install_id":"inst","refresh_token":"r1"})"},
      {"redeem", "/auth/device/redeem", Reply::json(grantBody()),
       [](const SignInAPI& a) { (void)a.redeem("one-time", device()); },
       R"({"code":"one-time",)" + deviceMembers + R"("platform":"macos"})"},
      {"mail code, address trimmed", "/auth/device/mail-code", Reply::json(R"({"sent":true})"),
       [](const SignInAPI& a) { a.mailCode("  ada@example.com \n", device()); },
       "{" + deviceMembers.substr(0, deviceMembers.find("\"install_id")) +
           R"("email":"ada@example.com",)" + deviceMembers.substr(deviceMembers.find("\"install_id")) +
           R"("platform":"macos"})"},
      {"mail code redeemed, code canonical", "/auth/device/mail-code/redeem", Reply::json(grantBody()),
       [](const SignInAPI& a) { (void)a.redeemMailCode(" ada@example.com ", "abcd efgh", device()); },
       R"({"code":"ABCD-EFGH",)" + deviceMembers.substr(0, deviceMembers.find("\"install_id")) +
           R"("email":"ada@example.com",)" + deviceMembers.substr(deviceMembers.find("\"install_id")) +
           R"("platform":"macos"})"},
      {"password, address unchanged", "/auth/device/password", Reply::json(grantBody()),
       [](const SignInAPI& a) { (void)a.password(" ada@example.com ", "hunter2", device()); },
       "{" + deviceMembers.substr(0, deviceMembers.find("\"install_id")) +
           R"("email":" ada@example.com ",)" + deviceMembers.substr(deviceMembers.find("\"install_id")) +
           R"("password":"hunter2","platform":"macos"})"},
      {"logout", "/auth/desktop/logout", Reply::json("{}"),
       [](const SignInAPI& a) { a.logout("r1", "dev"); }, R"({"device_id":"dev","refresh_token":"r1"})"},
      {"hand-off without a conversation", "/auth/device/handoff", Reply::json(handoffAnswer),
       [](const SignInAPI& a) { (void)a.phoneHandoff("tok", std::nullopt); }, "{}"},
      {"hand-off with a conversation", "/auth/device/handoff", Reply::json(handoffAnswer),
       [](const SignInAPI& a) { (void)a.phoneHandoff("tok", std::string(kUser)); },
       R"({"return_conversation_id":"aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the count below would grow from row to row, and the second row would already
    // see 2 requests instead of 1.
    server.clearRequests();
    server.on("POST", c.path, c.reply);
    // The ASSERT forms leave the whole test, not just this row. That is wanted here, since after a
    // failed call there may be no request for lastRequest() to return.
    ASSERT_NO_THROW(c.call(api()));
    ASSERT_EQ(server.requestCount(), 1u);
    const RecordedRequest request = server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, c.path);
    EXPECT_EQ(request.body, c.body);
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("accept"), "application/json");
  }
  // Reads the request of the last row in the table, which is a hand-off made with "tok". A row
  // added at the end without that token would break this check.
  EXPECT_EQ(server.lastRequest().header("authorization"), "Bearer tok");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Each rule string does two jobs: it labels the row in a failure and it is the exact text the
// reported violation must carry. Rewording a precondition in the client therefore means changing
// it here too.
TEST_F(SignInRoutes, BrokenPreconditionsSendNothing) {
  // Its ids and name are good, so the platform is the one thing wrong with it. Constructing it
  // already reports a violation of its own, which is why it is built here, before any row's
  // recorder exists; inside a row it would add a second violation.
  const DeviceRegistration watch(std::string(kDevice), std::string(kInstall), "Watch", "watchos");
  struct Case {
    const char* rule;
    std::function<void(const SignInAPI&)> call;
  };
  // Apart from the value under test, the arguments are meant to pass, so that a single rule is
  // broken per row. For example, the mailed-code rows pair a good address with "abc", then the
  // good code "abcdefgh" with "@example.com", which has nothing before the @.
  const Case cases[] = {
      {"a refresh token", [](const SignInAPI& a) { (void)a.refresh("", "d", "i", std::nullopt); }},
      {"the device's ids (edge checks they are UUIDs)",
       [](const SignInAPI& a) { (void)a.refresh("r", "d", "", std::nullopt); }},
      {"a one-time code", [](const SignInAPI& a) { (void)a.redeem(std::string(513, 'c'), device()); }},
      {"a named device and installation, on a system Velto runs on",
       [&](const SignInAPI& a) { (void)a.redeem("code", watch); }},
      {"an address to mail", [](const SignInAPI& a) { a.mailCode("ada at example.com", device()); }},
      {"a code of eight letters and digits",
       [](const SignInAPI& a) { (void)a.redeemMailCode("ada@example.com", "abc", device()); }},
      {"the address the code was mailed to",
       [](const SignInAPI& a) { (void)a.redeemMailCode("@example.com", "abcdefgh", device()); }},
      {"an email and a password", [](const SignInAPI& a) { (void)a.password("ada@example.com", "", device()); }},
      {"the Mac's own token", [](const SignInAPI& a) { (void)a.phoneHandoff("", std::nullopt); }},
      {"a private conversation by UUID",
       [](const SignInAPI& a) { (void)a.phoneHandoff("tok", std::string("chat-1")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    // A recorder per row starts with an empty list, so ElementsAre with one matcher proves that
    // the call reported exactly this rule and no other.
    ScopedContractRecorder recorder;
    EXPECT_THROW(c.call(api()), UnexpectedFailure);
    EXPECT_THAT(recorder.violations(),
                ElementsAre(IsViolation(ContractKind::precondition, c.rule,
                                        "VeltoClient/sign_in_api.cpp")));
  }
  {
    // Logout is the exception to the rows above: an empty device id is still reported once, but
    // the call returns normally. A throw here would escape and fail the test.
    ScopedContractRecorder recorder;
    api().logout("r1", "");  // returns without failing
    EXPECT_THAT(recorder.violations(), SizeIs(1));
  }
  // The log isn't cleared anywhere in this test, so this one check covers every row and the logout
  // as well.
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(SignInRoutes, ErrorAnswersMapToTheirFailures) {
  // The header's 120 is a number of seconds, and the client turns it into a point in time by
  // adding it to the injected clock's now.
  server.on("POST", "/auth/device/mail-code",
            Reply::json(R"({"error":"rate_limited"})", 429).header("Retry-After", "120"));
  const VeltoError limited = errorOf([&] { api().mailCode("ada@example.com", device()); });
  EXPECT_EQ(limited.code, Code::rateLimited);
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.retryAfter, clock->now() + 120s);

  server.on("POST", "/auth/device/password", Reply::json("{}", 401));
  EXPECT_EQ(errorOf([&] { (void)api().password("a@b", "pw", device()); }).code, Code::unauthorized);
  // The body is plain text, not JSON, so the failure code has to come from the status alone.
  server.on("POST", "/auth/device/redeem", Reply::text("down", 503));
  EXPECT_EQ(errorOf([&] { (void)api().redeem("code", device()); }).code, Code::unavailable);
  // The same status and header as the mail-code case above, but here the wait is dropped and
  // callers get a rate limit without a time.
  server.on("POST", "/auth/device/handoff", Reply::json("{}", 429).header("Retry-After", "120"));
  const VeltoError handoffLimited = errorOf([&] { (void)api().phoneHandoff("tok", std::nullopt); });
  EXPECT_EQ(handoffLimited.code, Code::rateLimited);
  EXPECT_EQ(handoffLimited.retryAfter, std::nullopt);  // its headers are not read
  // A 300 is neither a success nor one of the error statuses above. It ends as unreadable with the
  // general "signing in" wording, while a hand-off body that can't be decoded is named "the
  // phone's code".
  server.on("POST", "/auth/device/handoff", Reply::withStatus(300));
  EXPECT_EQ(errorOf([&] { (void)api().phoneHandoff("tok", std::nullopt); }).message,
            unreadable("signing in"));
}

// The answers here arrive as JSON replies with no error status, so the failure comes from reading
// the body. The message names the request that was made, which differs by route.
TEST_F(SignInRoutes, UnreadableAnswersNameWhatWasAsked) {
  struct Case {
    const char* name;
    std::string path;
    std::string answer;
    std::function<void(const SignInAPI&)> call;
    std::string message;
  };
  const auto redeem = [](const SignInAPI& a) { (void)a.redeem("code", device()); };
  const auto mail = [](const SignInAPI& a) { a.mailCode("ada@example.com", device()); };
  const auto renew = [](const SignInAPI& a) { (void)a.refresh("r", "d", "i", std::nullopt); };
  // For a mailed code, "sent" has to be the JSON value true: false, a missing member and the
  // string "true" all end the same way. An empty user id is refused just like a missing
  // expires_in.
  const Case cases[] = {
      {"grant with an empty user id", "/auth/device/redeem",
       R"({"access_token":"a","refresh_token":"r","device_id":"d","user_id":"","expires_in":5})",
       redeem, unreadable("signing in")},
      {"grant without expires_in", "/auth/device/redeem",
       R"({"access_token":"a","refresh_token":"r","device_id":"d","user_id":"u"})", redeem,
       unreadable("signing in")},
      {"sent is false", "/auth/device/mail-code", R"({"sent":false})", mail, unreadable("asking for a code")},
      {"sent is missing", "/auth/device/mail-code", "{}", mail, unreadable("asking for a code")},
      {"sent is a word", "/auth/device/mail-code", R"({"sent":"true"})", mail, unreadable("asking for a code")},
      {"renewal not JSON", "/auth/desktop/refresh", "<html>", renew, unreadable("the refresh")},
      {"hand-off without deep_link", "/auth/device/handoff", R"({"code":"c","url":"u","expires_at":"e"})",
       [](const SignInAPI& a) { (void)a.phoneHandoff("tok", std::nullopt); }, unreadable("the phone's code")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Several rows share a path, so the test relies on a later reply replacing the earlier one for
    // that path.
    server.on("POST", c.path, Reply::json(c.answer));
    const VeltoError error = errorOf([&] { c.call(api()); });
    EXPECT_EQ(error.code, Code::unreadable);
    EXPECT_EQ(error.message, c.message);
  }
}

// Unlike the answers in the test above, these have every member with the right type, but a value
// breaks a rule: the refresh token is empty, or the deep link carries no code. They are refused as
// unreadable answers and must not count as contract violations of the client.
TEST_F(SignInRoutes, AnswersThatBreakTheirRulesAreRefused) {
  server.on("POST", "/auth/desktop/refresh",
            Reply::json(R"({"access_token":"a","refresh_token":"","expires_in":60})"));
  server.on("POST", "/auth/device/handoff",
            Reply::json(R"({"code":"H4ND0FF1","url":"u","deep_link":"velto://auth/handoff","expires_at":"e"})"));
  const auto renew = [&] { (void)api().refresh("r", "d", "i", std::nullopt); };
  const auto handoff = [&] { (void)api().phoneHandoff("tok", std::nullopt); };
  server.clearRequests();
  EXPECT_EQ(errorOf(renew), VeltoError::unreadable("the refresh"));
  EXPECT_EQ(server.lastRequest().path, "/auth/desktop/refresh");
  EXPECT_EQ(errorOf(handoff), VeltoError::unreadable("the phone's code"));
  EXPECT_EQ(server.lastRequest().path, "/auth/device/handoff");
  // One request for each call shows that a refused answer isn't asked for again.
  EXPECT_EQ(server.requestCount(), 2u);
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // These stay after the count of 2, because running the same calls again would send further
  // requests.
  testing::expectNoStop(renew);
  testing::expectNoStop(handoff);
}

// The hand-off's lifetime is measured from the server's own time, not the local clock. With Date
// at 12:00:00 and expiry at 12:03:00 it is 180 seconds. The body also spells the link "deepLink",
// so this shows that both spellings are read.
TEST_F(SignInRoutes, HandOffTakesItsAnswerTimeFromTheDateHeader) {
  const std::string body =
      R"({"code":"H4ND0FF1","url":"https://x/phone","deepLink":"velto://auth/handoff?code=H4ND0FF1",)"
      R"("expires_at":"2026-01-01T12:03:00Z"})";
  server.on("POST", "/auth/device/handoff",
            Reply::json(body).header("Date", "Thu, 01 Jan 2026 12:00:00 GMT"));
  const PhoneHandoff handoff = api().phoneHandoff("tok", std::nullopt);
  EXPECT_EQ(handoff.code, "H4ND0FF1");
  EXPECT_EQ(handoff.answeredAt, Date(std::chrono::seconds(1767268800)));
  EXPECT_DOUBLE_EQ(handoff.lifetime(), 180);
}

// Covers three stages of failure: an error status, a connection dropped without an answer, and a
// server that is no longer there.
TEST_F(SignInRoutes, LogoutNeverFails) {
  server.on("POST", "/auth/desktop/logout", Reply::text("broken", 500));
  EXPECT_NO_THROW(api().logout("r1", "dev"));
  server.on("POST", "/auth/desktop/logout", Reply::hangUp());
  EXPECT_NO_THROW(api().logout("r1", "dev"));
  // Built while the server still runs, since api() needs its origin; after stop() only the call
  // itself should be put to the test.
  const SignInAPI before = api();
  server.stop();
  EXPECT_NO_THROW(before.logout("r1", "dev"));
}

// Two shapes pass, "status" equal to "ok" or "ok" equal to true. The string "yes" in place of true
// isn't enough.
TEST_F(SignInRoutes, ProbeAcceptsOnlyVeltosHealthAnswer) {
  server.on("GET", "/healthz", Reply::json(R"({"status":"ok"})"));
  EXPECT_NO_THROW(api().probe());
  EXPECT_EQ(server.lastRequest().header("accept"), "application/json");
  server.on("GET", "/healthz", Reply::json(R"({"ok":true})"));
  EXPECT_NO_THROW(api().probe());

  server.on("GET", "/healthz", Reply::text("<html>hello</html>"));
  const VeltoError stranger = errorOf([&] { api().probe(); });
  // The server did answer, yet the failure is unavailable and carries no status, so callers can't
  // mistake it for an error that Velto itself sent. A 404, by contrast, keeps its own code, as the
  // last check shows.
  EXPECT_EQ(stranger.code, Code::unavailable);
  EXPECT_EQ(stranger.message, VeltoServer::make(server.origin())->host() + " answered, but not as Velto.");
  EXPECT_EQ(stranger.status, std::nullopt);
  server.on("GET", "/healthz", Reply::json(R"({"ok":"yes"})"));
  EXPECT_EQ(errorOf([&] { api().probe(); }).code, Code::unavailable);
  server.on("GET", "/healthz", Reply::withStatus(404));
  EXPECT_EQ(errorOf([&] { api().probe(); }).code, Code::notFound);
}

TEST_F(SignInRoutes, SecretsFollowNoRedirectToAnotherOriginAndAnswersAreBounded) {
  // The same server under another host name is a different origin. A 307 repeats the method and
  // body, so a followed redirect would deliver the password to this server again and the count
  // would be 2.
  server.on("POST", "/auth/device/password",
            Reply::redirect(307, server.originAs("localhost") + "/auth/device/password"));
  EXPECT_THROW((void)api().password("a@b", "pw", device()), VeltoError);
  EXPECT_EQ(server.requestCount(), 1u);  // the password went nowhere else

  // A relative target stays on the same origin, so this redirect is followed and the grant comes
  // from the second path.
  server.on("POST", "/auth/device/password", Reply::redirect(308, "/auth/device/password2"));
  server.on("POST", "/auth/device/password2", Reply::json(grantBody()));
  EXPECT_EQ(api().password("a@b", "pw", device()).userId, kUser);

  server.on("POST", "/auth/device/redeem", Reply::generated(70000, "application/json"));
  EXPECT_EQ(errorOf([&] { (void)api().redeem("code", device()); }).code, Code::unreadable);
}

TEST_F(SignInRoutes, ASignInJoinsTheSignInJourneyItRunsIn) {
  server.on("POST", "/auth/device/redeem", Reply::json(grantBody()));
  // On its own, a sign-in is one attempt at the signin journey.
  (void)api().redeem("code", device());
  EXPECT_EQ(server.lastRequest().header("x-velto-journey"), "signin");
  ASSERT_THAT(JourneyReporter::recentAttempts(), SizeIs(1));

  // Inside a signin attempt of the caller's, it joins that attempt.
  std::string outerID;
  // The id is read inside the callback because the attempt's context is current only while it
  // runs, and current() is dereferenced without a check. The outer attempt and the sign-in within
  // it count as one, which takes the total from 1 to 2.
  JourneyReporter::record(Journey::signin, [&] {
    outerID = JourneyContext::current()->requestID();
    (void)api().redeem("code", device());
  });
  EXPECT_EQ(server.lastRequest().header("x-velto-request-id"), outerID);
  EXPECT_THAT(JourneyReporter::recentAttempts(), SizeIs(2));

  // A plain context of another journey does not count: the sign-in opens its own attempt.
  JourneyContext::withCurrent(JourneyContext::fresh(), [&] { (void)api().redeem("code", device()); });
  EXPECT_THAT(JourneyReporter::recentAttempts(), SizeIs(3));
}

}  // namespace
}  // namespace velto
