/*
 * Runs VeltoHTTP against a fake server on loopback and checks both ends of an exchange: the
 * request the server recorded, and the HTTPAnswer, VeltoError or CancellationError the caller got.
 * Two small transports take the place of the real one where a send must be stopped while its body
 * arrives, or must end in a way that is scripted. The installed identity is shared by all senders,
 * so the fixture clears it around each of its tests. A rule that a test breaks on purpose is
 * caught by a ScopedContractRecorder inside the test, which leaves the fixture's own recorder
 * empty. Tests of kept answer memory run on a fresh thread, because that memory belongs to a
 * thread.
 */
#include "client/core/velto_http.h"

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/core/answer_body.h"
#include "client/core/curl_transport.h"
#include "client/core/http_transport.h"
#include "client/core/journey_context.h"
#include "client/core/task.h"
#include "client/core/velto_error.h"
#include "client/core/work_progress_clock.h"
#include "contract/cancellation_error.h"
#include "contract/unexpected_failure.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fresh_thread.h"

namespace velto {
namespace {

using testing::onFreshThread;

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Optional;
using Code = VeltoError::Code;
using namespace std::chrono_literals;

// The source file a violation reported by the sender must carry. IsViolation compares it along
// with the kind and the phrase.
constexpr auto kFile = "VeltoClient/velto_http.cpp";
// MatchesRegex has to match the whole string, so an id with capitals, braces or anything before or
// after it fails.
constexpr auto kUUID = "[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}";
// A fixed id for a journey, so that a test can tell the journey's own id from one made up for a
// single send.
constexpr auto kRequestID = "0e4c1b57-6a0f-4b8e-9c1d-2f3a4b5c6d7e";

// Has no fourth value, so its client header ends after the build number: "mac/2.4 (311)". The
// static is built on first use and lives until the process ends, so the reference stays valid.
const ClientIdentity& senderIdentity() {
  static const ClientIdentity identity = ClientIdentity::make(
      "mac", "2.4", "311", std::nullopt, "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
  return identity;
}

// Differs from senderIdentity() in both headers it produces, so a recorded request shows which of
// the two was stamped. The fourth value adds a part in the brackets: "mac/3.0 (400; a1b2c3)".
const ClientIdentity& installedOne() {
  static const ClientIdentity identity = ClientIdentity::make(
      "mac", "3.0", "400", "a1b2c3", "11111111-2222-4333-8444-555555555555");
  return identity;
}

// A sender that trusts the fake server's test CA.
VeltoHTTP senderFor(std::optional<ClientIdentity> identity = std::nullopt) {
  // Given no identity, the sender has none of its own, and its requests carry the installed one if
  // there is one.
  return VeltoHTTP(VeltoHTTP::Options{.extraCAFile = FakeCoreServer::caFile()}, std::move(identity));
}

// The time-out is in seconds and may be a fraction: 0.3 is 300 ms.
HTTPRequest get(const FakeCoreServer& server, std::string_view path, double timeout = 10) {
  return VeltoHTTP::request(server.url(path), "GET", timeout);
}

// The VeltoError `body` throws; a test failure when it throws nothing or something else.
VeltoError veltoErrorOf(const std::function<void()>& body) {
  // Both failure branches still return an error, because ADD_FAILURE does not end the function.
  // The caller's own checks then run against unexpected() and usually fail as well, below the
  // message that names the cause.
  try {
    body();
  } catch (const VeltoError& error) {
    return error;
  } catch (const std::exception& other) {
    // The exception is caught by reference, so typeid gives the type that was thrown and not
    // std::exception.
    ADD_FAILURE() << "threw " << typeid(other).name() << ": " << other.what();
    return VeltoError::unexpected();
  }
  ADD_FAILURE() << "threw nothing";
  return VeltoError::unexpected();
}

// Every test starts and ends with no installed identity and a contract recorder.
class VeltoHTTPTest : public ContractRecorderTest {
 protected:
  // An identity left installed would put client and install headers on requests of later tests
  // that expect none. Clearing it before the test as well covers one installed outside this
  // fixture.
  void SetUp() override { VeltoHTTP::resetInstalledIdentityForTesting(); }
  void TearDown() override { VeltoHTTP::resetInstalledIdentityForTesting(); }
};

// The sender's identity is taken whole or not at all: with both present, client and install both
// come from the sender. With neither, the two headers are absent, not empty.
TEST_F(VeltoHTTPTest, StampsTheSendersIdentityElseTheInstalledOneElseNone) {
  FakeCoreServer server({.https = true});
  server.on("GET", "/me", Reply::json("{}"));
  struct Case {
    const char* name;
    std::optional<ClientIdentity> onSender;
    std::optional<ClientIdentity> installed;
    std::optional<std::string> client;
    std::optional<std::string> install;
  };
  const Case cases[] = {
      {"sender's own", senderIdentity(), std::nullopt, "mac/2.4 (311)", senderIdentity().install},
      {"installed", std::nullopt, installedOne(), "mac/3.0 (400; a1b2c3)", installedOne().install},
      {"sender's wins", senderIdentity(), installedOne(), "mac/2.4 (311)", senderIdentity().install},
      {"neither", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The third row installs an identity, and without this reset the "neither" row after it would
    // still be stamped with it.
    VeltoHTTP::resetInstalledIdentityForTesting();
    if (c.installed) VeltoHTTP::installIdentity(*c.installed);
    const HTTPAnswer answer = senderFor(c.onSender).send(get(server, "/me"), false);
    EXPECT_EQ(answer.status, 200);
    const RecordedRequest received = server.lastRequest();
    EXPECT_EQ(received.header("x-velto-client"), c.client);
    EXPECT_EQ(received.header("x-velto-install"), c.install);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Outside a journey no id or count carries over from one send to the next, even through the same
// sender. Two sends therefore give two ids, both with attempt 1, and no journey header at all.
TEST_F(VeltoHTTPTest, WithoutAJourneyEachSendGetsANewRequestIDAndAttemptOne) {
  FakeCoreServer server;
  server.on("GET", "/me", Reply::json("{}"));
  const VeltoHTTP http = senderFor();
  (void)http.send(get(server, "/me"), false);
  (void)http.send(get(server, "/me"), false);
  const std::vector<RecordedRequest> received = server.requests();
  ASSERT_EQ(received.size(), 2u);
  for (const RecordedRequest& r : received) {
    EXPECT_THAT(r.header("x-velto-request-id"), Optional(MatchesRegex(kUUID)));
    EXPECT_EQ(r.header("x-velto-attempt"), "1");
    EXPECT_EQ(r.header("x-velto-journey"), std::nullopt);
  }
  EXPECT_NE(received[0].header("x-velto-request-id"), received[1].header("x-velto-request-id"));
}

// The id and the count come from the context that is current during the send. Whether redirects
// are followed, the second argument of send, makes no difference to the count: the sends are
// numbered 1 and 2.
TEST_F(VeltoHTTPTest, SendsInOneJourneyShareTheRequestIDAndCountAttempts) {
  FakeCoreServer server;
  server.on("GET", "/me", Reply::json("{}"));
  const VeltoHTTP http = senderFor();
  const JourneyContext context(kRequestID, Journey::chatList);
  JourneyContext::withCurrent(context, [&] {
    (void)http.send(get(server, "/me"), false);
    (void)http.send(get(server, "/me"), true);
  });
  const std::vector<RecordedRequest> received = server.requests();
  ASSERT_EQ(received.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(received[i].header("x-velto-request-id"), kRequestID);
    EXPECT_EQ(received[i].header("x-velto-attempt"), std::to_string(i + 1));
    EXPECT_EQ(received[i].header("x-velto-journey"), "chat.list");
  }
}

// Header names are compared without regard to case, so the caller's X-VELTO-ATTEMPT takes the
// place of the stamped one. Each header is decided on its own: the caller set the client but not
// the install, so the install is still stamped. The journey's counter moves on even when its
// number is not used, which is why the second send is attempt 2.
TEST_F(VeltoHTTPTest, KeepsHeadersTheCallerSetWhileTheCounterMovesOn) {
  FakeCoreServer server;
  server.on("GET", "/me", Reply::json("{}"));
  const VeltoHTTP http = senderFor(senderIdentity());
  HTTPRequest request = get(server, "/me");
  request.setHeader("X-Velto-Request-Id", "caller-id");
  request.setHeader("X-VELTO-ATTEMPT", "7");
  request.setHeader("x-velto-client", "mine");
  // Copied before the send, so that comparing whole requests afterwards shows that send() adds its
  // headers elsewhere. stamp() is different: it changes the request it is given.
  const HTTPRequest before = request;
  const JourneyContext context(kRequestID, std::nullopt);
  JourneyContext::withCurrent(context, [&] {
    (void)http.send(request, false);
    (void)http.send(get(server, "/me"), false);
  });
  EXPECT_EQ(request, before) << "the caller's request is not changed";
  const std::vector<RecordedRequest> received = server.requests();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].headers.count("x-velto-request-id"), 1u);
  EXPECT_EQ(received[0].header("x-velto-request-id"), "caller-id");
  EXPECT_EQ(received[0].headers.count("x-velto-attempt"), 1u);
  EXPECT_EQ(received[0].header("x-velto-attempt"), "7");
  EXPECT_EQ(received[0].header("x-velto-client"), "mine");
  EXPECT_EQ(received[0].header("x-velto-install"), senderIdentity().install);
  EXPECT_EQ(received[1].header("x-velto-request-id"), kRequestID);
  EXPECT_EQ(received[1].header("x-velto-attempt"), "2") << "the first send was counted too";
}

// stamp() needs no sender and takes the installed identity. stampIdentity() takes the identity as
// an argument and adds nothing about the request itself, neither an id nor an attempt.
TEST_F(VeltoHTTPTest, StampChangesTheRequestInPlaceWithTheInstalledIdentity) {
  VeltoHTTP::installIdentity(installedOne());
  HTTPRequest request = VeltoHTTP::request("https://core.velto.app/api/v1/pictures/x", "GET", 30);
  VeltoHTTP::stamp(request);
  EXPECT_EQ(request.header("x-velto-client"), "mac/3.0 (400; a1b2c3)");
  EXPECT_EQ(request.header("x-velto-install"), installedOne().install);
  EXPECT_THAT(request.header("x-velto-request-id"), Optional(MatchesRegex(kUUID)));
  EXPECT_EQ(request.header("x-velto-attempt"), "1");

  HTTPRequest identityOnly = VeltoHTTP::request("https://core.velto.app/x", "GET", 30);
  VeltoHTTP::stampIdentity(identityOnly, senderIdentity());
  // ElementsAre fixes the number and the order of the headers, so a request id slipping in here
  // would fail the test.
  EXPECT_THAT(identityOnly.headers,
              ElementsAre(std::pair<std::string, std::string>("x-velto-client", "mac/2.4 (311)"),
                          std::pair<std::string, std::string>("x-velto-install", senderIdentity().install)));
}

// The request has to reach the server as the caller built it, although libcurl adds headers of its
// own to some requests. The POST with no body must stay a POST and must not gain a content type.
TEST_F(VeltoHTTPTest, SendsEachMethodWithItsBodyAndTheCallersHeaders) {
  FakeCoreServer server;
  server.onPrefix(FakeCoreServer::anyMethod, "/api/v1/", [](const RecordedRequest&) {
    return Reply::json(R"({"ok":true})");
  });
  struct Case {
    const char* method;
    std::string body;
    std::optional<std::string> contentType;
  };
  const Case cases[] = {
      {"GET", "", std::nullopt},
      {"POST", R"({"a":1})", "application/json"},
      {"POST", "", std::nullopt},
      {"PUT", R"({"b":2})", "application/json"},
      {"PATCH", R"({"c":3})", "application/json"},
      {"DELETE", "", std::nullopt},
  };
  const VeltoHTTP http = senderFor();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.body);
    HTTPRequest request = VeltoHTTP::request(server.url("/api/v1/things?x=1"), c.method, 30);
    request.body = c.body;
    request.setHeader("Accept", "application/json");
    request.setHeader("Authorization", "Bearer t0k");
    if (c.contentType) request.setHeader("Content-Type", *c.contentType);
    const HTTPAnswer answer = http.send(request, true);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.data, R"({"ok":true})");
    const RecordedRequest received = server.lastRequest();
    EXPECT_EQ(received.method, c.method);
    EXPECT_EQ(received.target, "/api/v1/things?x=1");
    EXPECT_EQ(received.body, c.body);
    EXPECT_EQ(received.header("content-type"), c.contentType) << "no form type of curl's own";
    EXPECT_EQ(received.header("authorization"), "Bearer t0k");
    EXPECT_EQ(received.header("accept"), "application/json");
    // libcurl can add "Expect: 100-continue" to an upload by itself and then wait for the server's
    // go-ahead before it sends the body.
    EXPECT_EQ(received.header("expect"), std::nullopt);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A 404 is an answer and not an error: send() returns it with its body, and only succeeded() tells
// it apart. Header names are lowered before they are stored, so X-Twice and x-twice fall under one
// key and their values are joined in the order they came, "a, b".
TEST_F(VeltoHTTPTest, ReturnsAnyStatusWithHeadersUnderLowerCaseNames) {
  FakeCoreServer server;
  server.on("GET", "/gone", Reply::json(R"({"error":"not_found"})", 404)
                                .header("Retry-After", "3")
                                .header("X-Twice", "a")
                                .header("x-twice", "b"));
  const HTTPAnswer answer = senderFor().send(get(server, "/gone"), true);
  EXPECT_EQ(answer.status, 404);
  EXPECT_FALSE(answer.succeeded());
  EXPECT_EQ(answer.data, R"({"error":"not_found"})");
  EXPECT_EQ(answer.header("retry-after"), "3");
  EXPECT_EQ(answer.header("content-type"), "application/json");
  EXPECT_EQ(answer.header("x-twice"), "a, b");
  EXPECT_EQ(answer.headers.count("Retry-After"), 0u);
}

// A status HTTP has no final answer for is the server's fault: an unreadable answer, never
// a broken rule of the client's own (which could stop the process).
TEST_F(VeltoHTTPTest, AFinalStatusOutsideHTTPIsUnreadableAndBreaksNoRule) {
  FakeCoreServer server;
  // A 101 ends the head (no upgrade was asked for), so it is a final 1xx.
  for (const int status : {600, 999, 101}) {
    SCOPED_TRACE(status);
    server.on("GET", "/odd", Reply::text("hi", status));
    // The status has to be refused by both kinds of read. The limit of 100 bytes is far above the
    // two bytes of the body, so the error of the bounded send can come only from the status.
    for (const bool bounded : {false, true}) {
      const VeltoError error = veltoErrorOf([&] {
        (void)senderFor().send(get(server, "/odd"), true,
                               bounded ? std::optional<std::int64_t>(100) : std::nullopt);
      });
      EXPECT_EQ(error.code, Code::unreadable);
      EXPECT_EQ(error.message, "127.0.0.1's answer wasn't HTTP.");
    }
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// With false as the second argument a redirect is an ordinary answer, and the caller reads the
// target from its location header.
TEST_F(VeltoHTTPTest, RefusedRedirectComesBackAsTheRedirectAnswer) {
  FakeCoreServer server;
  server.on("GET", "/new", Reply::json("{}"));
  server.on("GET", "/old", Reply::redirect(302, "/new"));
  const HTTPAnswer answer = senderFor().send(get(server, "/old"), false);
  EXPECT_EQ(answer.status, 302);
  EXPECT_EQ(answer.header("location"), "/new");
  EXPECT_EQ(server.requestCount(), 1u) << "the target is never asked";
}

// 307 and 308 repeat the method and the body, while a POST answered with 301, 302 or 303 goes on
// as a GET without one. The token goes along only because the target has the same origin. The
// request id also stays the same, so both hops can be found under one id.
TEST_F(VeltoHTTPTest, FollowsARedirectOnTheSameOrigin) {
  FakeCoreServer server({.https = true});
  server.onPrefix(FakeCoreServer::anyMethod, "/new", [](const RecordedRequest&) {
    return Reply::json(R"({"here":true})");
  });
  struct Case {
    int status;
    const char* method;
    const char* followedWith;
    const char* followedBody;
  };
  const Case cases[] = {
      {307, "POST", "POST", R"({"a":1})"},
      {308, "PUT", "PUT", R"({"a":1})"},
      {303, "POST", "GET", ""},
      {302, "POST", "GET", ""},
      {301, "GET", "GET", ""},
  };
  const VeltoHTTP http = senderFor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // The server keeps what it recorded until it is told to clear it, and each row expects exactly
    // two requests: the one to /old and the one that followed.
    server.clearRequests();
    server.on(FakeCoreServer::anyMethod, "/old", Reply::redirect(c.status, "/new?from=old"));
    HTTPRequest request = VeltoHTTP::request(server.url("/old"), c.method, 30);
    request.body = R"({"a":1})";
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Authorization", "Bearer t0k");
    const HTTPAnswer answer = http.send(request, true);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.data, R"({"here":true})");
    const std::vector<RecordedRequest> received = server.requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].method, c.followedWith);
    EXPECT_EQ(received[1].target, "/new?from=old");
    EXPECT_EQ(received[1].body, c.followedBody);
    EXPECT_EQ(received[1].header("authorization"), "Bearer t0k");
    EXPECT_EQ(received[1].header("x-velto-request-id"), received[0].header("x-velto-request-id"));
  }
}

// An origin is the scheme, the host name and the port together. In the first case localhost leads
// to the same server on the same port, yet counts as another origin because the name differs. The
// request carries a token, which must not travel to an origin the caller did not name.
TEST_F(VeltoHTTPTest, ARedirectToAnotherOriginFailsAndNeverReachesIt) {
  FakeCoreServer server;
  FakeCoreServer secure({.https = true});
  secure.on("GET", "/old", Reply::redirect(302, server.url("/new")));
  server.on("GET", "/new", Reply::json("{}"));
  server.on("GET", "/elsewhere", Reply::redirect(307, server.originAs("localhost") + "/new"));
  struct Case {
    const char* name;
    std::string url;
  };
  const Case cases[] = {
      {"another host name", server.url("/elsewhere")},
      {"https to http", secure.url("/old")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearRequests();
    HTTPRequest request = VeltoHTTP::request(c.url, "GET", 30);
    request.setHeader("Authorization", "Bearer t0k");
    const VeltoError error = veltoErrorOf([&] { (void)senderFor().send(request, true); });
    EXPECT_EQ(error.code, Code::offline);
    // The message names the host the caller asked for, not the one the redirect pointed to.
    EXPECT_EQ(error.message, "Velto couldn't reach 127.0.0.1.");
    // Both cases end with the same code, although only the second one changes the protocol.
    EXPECT_EQ(error.transportCode, CURLE_UNSUPPORTED_PROTOCOL);
    // In the first case the server has recorded /elsewhere, so the check looks for the target's
    // path and not for an empty list.
    for (const RecordedRequest& r : server.requests()) EXPECT_NE(r.path, "/new");
  }
}

// The bound is inclusive: 65,536 bytes pass and 65,537 fail. An announced length can be compared
// before the body is read, but a chunked answer states no length, so its bytes have to be counted
// as they arrive. The last row, 64 MiB, is 1,024 times the bound.
TEST_F(VeltoHTTPTest, ABoundHoldsAtTheLimitAndFailsOneByteOver) {
  FakeCoreServer server;
  struct Case {
    const char* name;
    Reply reply;
    bool passes;
  };
  const Case cases[] = {
      {"announced, at the bound", Reply::generated(65'536), true},
      {"announced, one over", Reply::generated(65'537), false},
      {"chunked, at the bound", Reply::generated(65'536).chunked(), true},
      {"chunked, one over", Reply::generated(65'537).chunked(), false},
      {"chunked, far over", Reply::generated(64u << 20).chunked(), false},
  };
  const VeltoHTTP http = senderFor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("GET", "/body", c.reply);
    if (c.passes) {
      const HTTPAnswer answer = http.send(get(server, "/body"), false, 65'536);
      // The size alone would not show that the content is right, so the first three bytes are
      // compared with the generator's as well.
      EXPECT_EQ(answer.data.size(), 65'536u);
      EXPECT_EQ(answer.data.view().substr(0, 3), std::string({Reply::generatedByte(0), Reply::generatedByte(1),
                                                       Reply::generatedByte(2)}));
    } else {
      // Past the bound the answer to what was asked cannot be read: the path, or what the
      // request's answer bound names.
      EXPECT_EQ(veltoErrorOf([&] { (void)http.send(get(server, "/body"), false, 65'536); }),
                VeltoError::unreadable("/body"));
      HTTPRequest named = get(server, "/body");
      // The limit is the same as in the send above, so the failure is the same and only the
      // wording changes: the name given here takes the place of the path.
      named.answerBound = AnswerBound{65'536, "signing in"};
      EXPECT_EQ(veltoErrorOf([&] { (void)http.send(named, false, 65'536); }).message,
                "Velto's answer to signing in couldn't be read. This app may need an update.");
    }
  }
}

// The 40 events come 50 ms apart and take about 2 s, while the time-out is 0.3 s. No gap is long
// enough to count as silence, and the 360 bytes are far below the limit of 1 MiB, so only a
// deadline for the whole read can end this one.
TEST_F(VeltoHTTPTest, ABoundedReadEndsAtItsDeadlineWhileBytesStillArrive) {
  FakeCoreServer server;
  server.on("GET", "/slow", Reply::events(std::vector<std::string>(40, "data: x\n\n"), 50ms));
  const VeltoError error =
      veltoErrorOf([&] { (void)senderFor().send(get(server, "/slow", 0.3), false, 1 << 20); });
  EXPECT_EQ(error.code, Code::offline);
  EXPECT_EQ(error.message, "127.0.0.1 didn't answer in time.");
  EXPECT_EQ(error.transportCode, CURLE_OPERATION_TIMEDOUT);
}

// The time-out bounds silence; a server that keeps trickling bytes still meets the limit of
// the whole exchange.
TEST_F(VeltoHTTPTest, AnUnboundedSendEndsAtAMultipleOfItsTimeoutWhileBytesStillArrive) {
  FakeCoreServer server;
  // The 60 pieces come 40 ms apart, so the answer lasts about 2.4 s and no gap comes near the
  // time-out of 0.2 s. The limit of the whole exchange must therefore stay below 12 times the
  // time-out, or the answer would finish first and nothing would be thrown.
  server.on("GET", "/trickle", Reply::events(std::vector<std::string>(60, "x"), 40ms));
  const VeltoError error =
      veltoErrorOf([&] { (void)senderFor().send(get(server, "/trickle", 0.2), true); });
  EXPECT_EQ(error.code, Code::offline);
  EXPECT_EQ(error.message, "127.0.0.1 didn't answer in time.");
  EXPECT_EQ(error.transportCode, CURLE_OPERATION_TIMEDOUT);
}

// Failures to connect, to resolve the name or to get an answer are offline, and a certificate that
// cannot be verified is notAllowed. The libcurl code is kept beside them for a finer reading.
// There is no status in any row, because no HTTP answer arrived.
TEST_F(VeltoHTTPTest, TransportFailuresNameTheHost) {
  FakeCoreServer untrusted({.https = true, .certificate = ServerCertificate::untrusted});
  FakeCoreServer wrongHost({.https = true, .certificate = ServerCertificate::wrongHost});
  FakeCoreServer silent;
  silent.on("GET", "/slow", Reply::json("{}").delayed(5s));
  FakeCoreServer hangsUp;
  hangsUp.on("GET", "/x", Reply::hangUp());
  std::string refusedURL;
  {
    // This server ends with the block, which leaves an address where nothing listens any more. It
    // starts while the others hold their ports, so its port is none of theirs.
    FakeCoreServer gone;
    refusedURL = gone.url("/x");
  }
  struct Case {
    const char* name;
    std::string url;
    double timeout;
    Code code;
    std::string message;
    int transportCode;
  };
  // The silent server waits 5 s against a time-out of 1 s. Names under .invalid are reserved and
  // never resolve, so the last row does not depend on a real domain.
  const Case cases[] = {
      {"refused connection", refusedURL, 10, Code::offline, "Velto couldn't reach 127.0.0.1.",
       CURLE_COULDNT_CONNECT},
      {"untrusted certificate", untrusted.url("/x"), 10, Code::notAllowed,
       "127.0.0.1 didn't present a certificate this device trusts.", CURLE_PEER_FAILED_VERIFICATION},
      {"certificate for another host", wrongHost.url("/x"), 10, Code::notAllowed,
       "127.0.0.1 didn't present a certificate this device trusts.", CURLE_PEER_FAILED_VERIFICATION},
      {"idle past the time-out", silent.url("/slow"), 1, Code::offline,
       "127.0.0.1 didn't answer in time.", CURLE_OPERATION_TIMEDOUT},
      {"connection closed without an answer", hangsUp.url("/x"), 10, Code::offline,
       "Velto couldn't reach 127.0.0.1.", CURLE_GOT_NOTHING},
      {"unresolvable host", "https://no-such-host.invalid/x", 10, Code::offline,
       "Velto couldn't reach no-such-host.invalid.", CURLE_COULDNT_RESOLVE_HOST},
  };
  const VeltoHTTP http = senderFor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VeltoError error = veltoErrorOf(
        [&] { (void)http.send(VeltoHTTP::request(c.url, "GET", c.timeout), true); });
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(error.transportCode, c.transportCode);
    EXPECT_EQ(error.status, std::nullopt);
  }
}

// The 404 has to come first: once a 2xx has set the clock, a Date that was wrongly taken from a
// failure could no longer be told by an empty clock.
TEST_F(VeltoHTTPTest, OnlyA2xxDateMovesTheProgressClock) {
  FakeCoreServer server;
  server.on("GET", "/missing", Reply::json("{}", 404).header("Date", "Wed, 01 May 2024 08:00:00 GMT"));
  server.on("GET", "/me", Reply::json("{}").header("Date", "Wed, 01 May 2024 09:00:00 GMT"));
  const VeltoHTTP http = senderFor();
  // Copied before anything is sent, so it can know the time only by sharing the clock with the
  // sender that did the sending.
  const VeltoHTTP copy = http;
  (void)http.send(get(server, "/missing"), false);
  EXPECT_EQ(http.progressClock()->now(), std::nullopt);
  (void)http.send(get(server, "/me"), false);
  const std::optional<Date> now = copy.progressClock()->now();
  ASSERT_TRUE(now.has_value()) << "copies share the clock";
  // The clock runs on from the Date it was given, so the reading is checked against a range: from
  // 09:00:00 up to, but not including, 09:01:00.
  EXPECT_GE(*now, WorkProgressClock::parseHTTPDate("Wed, 01 May 2024 09:00:00 GMT").value());
  EXPECT_LT(*now, WorkProgressClock::parseHTTPDate("Wed, 01 May 2024 09:01:00 GMT").value());
}

TEST_F(VeltoHTTPTest, CancellingTheTaskEndsARunningRequestPromptly) {
  FakeCoreServer server;
  server.on("GET", "/slow", Reply::json("{}").delayed(10s));
  const VeltoHTTP http = senderFor();
  const auto started = std::chrono::steady_clock::now();
  auto task = spawn([&] { return http.send(get(server, "/slow", 60), true); });
  // Waiting until the server has the request makes sure that the cancel meets a running exchange.
  // Without it the cancel could come before the send, which is the case of the next test.
  ASSERT_TRUE(server.waitForRequests(1, 5s));
  task.cancel();
  EXPECT_THROW((void)task.get(), CancellationError);
  // Neither the answer, due after 10 s, nor the time-out of 60 s can end the send within 5 s, so
  // only the cancel can.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "ended long before the answer";
}

// The stop is requested before send() is called, so the send has to look at the token before it
// puts anything on the wire, and not only while it waits.
TEST_F(VeltoHTTPTest, ACancelledTaskSendsNothing) {
  FakeCoreServer server;
  server.on("GET", "/me", Reply::json("{}"));
  const VeltoHTTP http = senderFor();
  std::stop_source cancelled;
  cancelled.request_stop();
  EXPECT_THROW(withCancellation(cancelled.get_token(), [&] { (void)http.send(get(server, "/me"), true); }),
               CancellationError);
  EXPECT_EQ(server.requestCount(), 0u);
}


// Follows the memory of one answer through a thread: a dropped 1 MiB answer leaves its memory
// behind, small answers do not take it, a later half-size answer does, and an answer of
// keptCapacity bytes does not replace it.
TEST_F(VeltoHTTPTest, AThreadKeepsTheMemoryOfOneAnswerForItsNextUpToTheCap) {
  constexpr std::size_t kLarge = 1 << 20;
  FakeCoreServer server;
  server.on("GET", "/large", Reply::generated(kLarge, "application/json"));
  server.on("GET", "/small", Reply::json("{}"));
  server.on("GET", "/chunked", Reply::generated(kLarge / 2, "application/json").chunked());
  server.on("GET", "/huge", Reply::generated(AnswerBody::keptCapacity, "application/json"));
  const VeltoHTTP http = senderFor();
  struct Seen {
    std::size_t afterLarge = 0, afterSmall = 0, afterChunked = 0, afterHuge = 0;
    std::size_t smallRoom = 0;
    bool smallInTheSameMemory = false, chunkedInTheSameMemory = false, whole = true;
  };
  // A new thread starts with nothing kept, so the byte counts do not depend on earlier sends. The
  // results are carried out in a struct and checked after the thread is done.
  const Seen seen = onFreshThread([&] {
    Seen s;
    const char* memory = nullptr;
    {
      // The answer has to die at the end of this block, because its memory goes to the thread only
      // when it is dropped. keptBytes() is read right after that.
      const HTTPAnswer answer = http.send(get(server, "/large"), false);
      // This pointer outlives the answer it came from and is only compared with later addresses,
      // never read through.
      memory = answer.data.data();
      s.whole = answer.data.size() == kLarge;
    }
    s.afterLarge = AnswerBody::keptBytes();
    // Small answers the host keeps, each in room of its own size: the large answer's memory
    // stays with the thread.
    std::vector<HTTPAnswer> small;
    // The answers stay in the vector, so none of their memory is handed back before afterSmall is
    // read.
    for (int i = 0; i < 3; ++i) {
      small.push_back(http.send(get(server, "/small"), false));
      s.smallInTheSameMemory = s.smallInTheSameMemory || small.back().data.data() == memory;
      s.smallRoom = std::max(s.smallRoom, small.back().data.capacity());
      s.whole = s.whole && small.back().data == "{}";
    }
    s.afterSmall = AnswerBody::keptBytes();
    {
      // This answer does not announce its length, yet its 524,288 bytes fit into the kept 1 MiB
      // and are read straight into it.
      const HTTPAnswer answer = http.send(get(server, "/chunked"), false);
      s.chunkedInTheSameMemory = answer.data.data() == memory;
      s.whole = s.whole && answer.data.size() == kLarge / 2;
    }
    s.afterChunked = AnswerBody::keptBytes();
    {
      const HTTPAnswer answer = http.send(get(server, "/huge"), false);
      s.whole = s.whole && answer.data.size() == AnswerBody::keptCapacity;
    }
    s.afterHuge = AnswerBody::keptBytes();
    return s;
  });
  EXPECT_TRUE(seen.whole);
  // The server announced the length, so the room is exact: 1,048,576 bytes and the padding.
  EXPECT_EQ(seen.afterLarge, kLarge + AnswerBody::padding);
  EXPECT_FALSE(seen.smallInTheSameMemory);
  EXPECT_LE(seen.smallRoom, 64u * 1024);
  EXPECT_EQ(seen.afterSmall, kLarge + AnswerBody::padding);
  EXPECT_TRUE(seen.chunkedInTheSameMemory);
  EXPECT_EQ(seen.afterChunked, kLarge + AnswerBody::padding);
  EXPECT_EQ(seen.afterHuge, kLarge + AnswerBody::padding) << "an answer past the cap is not kept";
}

// A transport that sends through a real one and, once the first piece of an answer's body
// is taken, asks `stop` to end the exchange: a send cancelled while its body arrives.
class StopAfterFirstPiece final : public HTTPTransport {
 public:
  StopAfterFirstPiece(std::shared_ptr<HTTPTransport> wire, std::stop_source stop)
      : wire_(std::move(wire)), stop_(std::move(stop)) {}
  // Works on a copy of the exchange in which only onBody is replaced. The lambda refers to the
  // caller's exchange, so the wire must not call it after perform() has returned.
  HTTPTransferResult perform(const HTTPExchange& exchange) override {
    HTTPExchange relayed = exchange;
    relayed.onBody = [this, &exchange](std::string_view piece) {
      // The piece goes to the sender's own handler first, so that the answer already holds memory
      // when the stop comes. Its step is returned unchanged, so the exchange ends through the stop
      // and not through a refused piece. Asking again on later pieces has no effect.
      const ReceiveStep step = exchange.onBody(piece);
      stop_.request_stop();
      return step;
    };
    return wire_->perform(relayed);
  }

 private:
  std::shared_ptr<HTTPTransport> wire_;
  // Copies of a stop_source share one state, so a stop asked for here is seen by the tokens of the
  // source the test holds.
  std::stop_source stop_;
};

// An answer that never reaches the caller must still return its memory to the thread that was
// reading it, whether the connection broke, a limit was passed or the task was cancelled.
TEST_F(VeltoHTTPTest, ASendThatFailsOrIsCancelledGivesItsAnswersMemoryBack) {
  constexpr std::size_t kSize = 1 << 20;
  FakeCoreServer server;
  server.on("GET", "/cut", Reply::generated(kSize, "application/json").dropAfter(kSize / 2));
  server.on("GET", "/long", Reply::generated(kSize, "application/json").chunked());
  // The first piece, 262,144 bytes, sets off the stop, and the 10 s before the second leave the
  // cancel as the only way for the send to end early.
  server.on("GET", "/stalls", Reply::events({std::string(kSize / 4, 'x'), "y"}, 10s));
  const VeltoHTTP http = senderFor();
  // A stop cannot be taken back, so only one row may use this source. A second one would be
  // cancelled before it sent anything.
  std::stop_source stop;
  const VeltoHTTP stopping(std::make_shared<StopAfterFirstPiece>(http.session(), stop));
  struct Case {
    const char* name;
    std::function<void()> send;
    // The code of the failure; none: the send is cancelled.
    std::optional<Code> code;
    // The memory kept after the send; 0: some memory, past the first piece's.
    std::size_t kept;
  };
  // The first answer announces 1 MiB and breaks off after half of it. Its room was taken for the
  // announced length, so the kept size is exact although only 524,288 bytes came. In the other
  // rows the room depends on how far it had grown by the end, so only a lower limit is checked.
  const Case cases[] = {
      {"cut short", [&] { (void)http.send(get(server, "/cut"), false); }, Code::offline,
       kSize + AnswerBody::padding},
      {"past the answer bound",
       [&] {
         HTTPRequest request = get(server, "/long");
         request.answerBound = AnswerBound{.bytes = kSize / 4, .answerTo = "the long answer"};
         (void)http.send(request, false);
       },
       Code::unreadable, 0},
      {"past a bounded read's limit", [&] { (void)http.send(get(server, "/long"), false, kSize / 4); },
       Code::unreadable, 0},
      {"cancelled",
       [&] { withCancellation(stop.get_token(), [&] { (void)stopping.send(get(server, "/stalls"), false); }); },
       std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct Seen {
      bool threw = false;
      std::optional<Code> code;
      std::size_t kept = 0;
    };
    // Each row gets a thread of its own, or the memory kept from the row before would satisfy the
    // check.
    const Seen seen = onFreshThread([&] {
      Seen s;
      try {
        c.send();
      } catch (const VeltoError& error) {
        s.threw = true;
        s.code = error.code;
      } catch (const CancellationError&) {
        s.threw = true;
      }
      // Read after the handlers, when unwinding has already destroyed whatever the send was
      // holding.
      s.kept = AnswerBody::keptBytes();
      return s;
    });
    EXPECT_TRUE(seen.threw);
    EXPECT_EQ(seen.code, c.code);
    if (c.kept != 0) {
      EXPECT_EQ(seen.kept, c.kept);
    } else {
      EXPECT_GT(seen.kept, AnswerBody::padding);
    }
  }
}

// The remote port stands for the connection, so equal ports mean that one connection carried all
// six sends. They mix two methods, small and 300,000-byte answers, and both kinds of read: sends 0
// and 3 are bounded, one of them a ping and the other a large answer.
TEST_F(VeltoHTTPTest, ReusesOneConnectionAcrossSends) {
  for (bool https : {false, true}) {
    SCOPED_TRACE(https ? "https" : "http");
    FakeCoreServer server({.https = https});
    server.on("POST", "/agent/api/v1/velto_ping", Reply::json("{}"));
    server.on("GET", "/big", Reply::generated(300'000));
    const VeltoHTTP http = senderFor();
    for (int i = 0; i < 6; ++i) {
      HTTPRequest request = VeltoHTTP::request(server.url(i % 2 ? "/big" : "/agent/api/v1/velto_ping"),
                                               i % 2 ? "GET" : "POST", 30);
      (void)http.send(request, true, i % 3 == 0 ? std::optional<std::int64_t>(1 << 20) : std::nullopt);
    }
    const std::vector<RecordedRequest> received = server.requests();
    ASSERT_EQ(received.size(), 6u);
    for (const RecordedRequest& r : received) EXPECT_EQ(r.remotePort, received.front().remotePort);
  }
}

// Both rows end with the same libcurl time-out code, so only the phase tells a server that began
// to answer from one that did not. The first reply starts and is then held open past the 0.3 s,
// and the second would begin only after 5 s.
TEST_F(VeltoHTTPTest, ATimedOutDirectoryReadMarksThePhaseOnlyOnceTheAnswerBegan) {
  FakeCoreServer server;
  const std::string path = "/agent/api/v1/velto_directory";
  struct Case {
    const char* name;
    Reply reply;
    std::optional<DirectoryTimeoutPhase> phase;
  };
  const Case cases[] = {
      {"answer begun", Reply::events({"", "data: x\n\n"}, 0ms).holdOpen(),
       DirectoryTimeoutPhase::responseStarted},
      {"no answer yet", Reply::json("{}").delayed(5s), std::nullopt},
  };
  const VeltoHTTP http = senderFor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("POST", path, c.reply);
    // The phase is stored in the context and read from it after the failure, so each row needs a
    // new one, or it could see the mark of the row before.
    const JourneyContext context = JourneyContext::fresh(Journey::chatList);
    HTTPRequest request = VeltoHTTP::request(server.url(path), "POST", 0.3);
    const VeltoError error = veltoErrorOf([&] {
      JourneyContext::withCurrent(context, [&] { (void)http.send(request, true, 1 << 20); });
    });
    EXPECT_EQ(error.transportCode, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(context.directoryPhase()->phase(), c.phase);
  }
}

// A transport that ends every exchange as scripted, for outcomes a real socket cannot make.
class ScriptedTransport final : public HTTPTransport {
 public:
  explicit ScriptedTransport(HTTPTransferResult result) : result_(std::move(result)) {}
  // Ignores the exchange and calls none of its callbacks, so the sender sees no head and no body,
  // only the scripted end.
  HTTPTransferResult perform(const HTTPExchange&) override { return result_; }

 private:
  HTTPTransferResult result_;
};

// libcurl reports an abort by callback when a task is cancelled, but here no task is. The send
// must then fail as unavailable and not as a CancellationError, with a message that tells the user
// to check first, since the request may have been carried out.
TEST_F(VeltoHTTPTest, AnAbortNobodyAskedForIsALostAnswer) {
  HTTPTransferResult aborted;
  aborted.end = HTTPTransferResult::End::failed;
  aborted.transportCode = CURLE_ABORTED_BY_CALLBACK;
  HTTPTransferResult headless;
  // Ends as completed although no head was ever handed over, so there is no status to build an
  // answer from.
  headless.end = HTTPTransferResult::End::completed;
  struct Case {
    const char* name;
    HTTPTransferResult result;
    Code code;
    std::string message;
  };
  const Case cases[] = {
      {"aborted", aborted, Code::unavailable,
       "core.velto.app's answer didn't arrive. Check before you try again."},
      {"not HTTP", headless, Code::unreadable, "core.velto.app's answer wasn't HTTP."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VeltoHTTP http(std::make_shared<ScriptedTransport>(c.result));
    const VeltoError error = veltoErrorOf([&] {
      (void)http.send(VeltoHTTP::request("https://core.velto.app/api/v1/me", "GET", 30), true);
    });
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.message, c.message);
  }
}

// Each of these breaks a precondition of send(), which reports it and throws UnexpectedFailure
// before it uses the network. Line breaks matter because they end a header line: what follows one
// would be read as a further header, or as another request line.
TEST_F(VeltoHTTPTest, RefusesBrokenRequestsBeforeSendingAnything) {
  FakeCoreServer server;
  server.onPrefix(FakeCoreServer::anyMethod, "/", Reply::json("{}"));
  struct Case {
    const char* name;
    // Changes a request that is valid as it stands, so each row breaks one rule, and ElementsAre
    // accepts only that one violation.
    std::function<void(HTTPRequest&)> change;
    std::optional<std::int64_t> bound;
    const char* phrase;
  };
  // The plain http rows show that the host is taken from the parsed URL and not from how the text
  // begins: a loopback address may be only the first labels of a longer name, or the user part
  // before an @. The NUL row gives the string's length, since a literal without it would end at
  // the NUL and hold nothing wrong.
  const Case cases[] = {
      {"no URL", [](HTTPRequest& r) { r.url = "not a url"; }, std::nullopt, "a request names its server"},
      {"a path without its server", [](HTTPRequest& r) { r.url = "/agent/api/v1/velto_ping"; }, std::nullopt, "a request names its server"},
      {"bound of 0", [](HTTPRequest&) {}, 0, "a bounded answer has a positive limit"},
      {"bounded without a time-out", [](HTTPRequest& r) { r.timeout = 0; }, 10,
       "a bounded answer has a size and a timeout"},
      {"line feed in a value", [](HTTPRequest& r) { r.setHeader("X-Velto-Org", "o1\nX-Evil: 1"); },
       std::nullopt, "a header holds no line break or NUL"},
      {"carriage return in a token",
       [](HTTPRequest& r) { r.setHeader("Authorization", "Bearer a\r\nHost: elsewhere"); },
       std::nullopt, "a header holds no line break or NUL"},
      {"NUL in a value", [](HTTPRequest& r) { r.setHeader("X-Velto-Org", std::string("o1\0x", 4)); },
       std::nullopt, "a header holds no line break or NUL"},
      {"colon in a name", [](HTTPRequest& r) { r.setHeader("X-A: b\r\nX-C", "d"); }, std::nullopt,
       "a header holds no line break or NUL"},
      {"line break in the method", [](HTTPRequest& r) { r.method = "GET / HTTP/1.1\r\nX:"; },
       std::nullopt, "a method is one word"},
      {"plain http elsewhere", [](HTTPRequest& r) { r.url = "http://core.velto.app/x"; }, std::nullopt,
       "plain http only on loopback"},
      {"plain http to a name that starts as loopback",
       [](HTTPRequest& r) { r.url = "http://127.0.0.1.example.com/x"; }, std::nullopt,
       "plain http only on loopback"},
      {"plain http with loopback as the user",
       [](HTTPRequest& r) { r.url = "http://127.0.0.1@example.com/x"; }, std::nullopt,
       "plain http only on loopback"},
      {"plain http in capitals elsewhere", [](HTTPRequest& r) { r.url = "HTTP://CORE.VELTO.APP/x"; },
       std::nullopt, "plain http only on loopback"},
  };
  const VeltoHTTP http = senderFor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedContractRecorder recorder;
    HTTPRequest request = get(server, "/x");
    c.change(request);
    EXPECT_THROW((void)http.send(request, true, c.bound), UnexpectedFailure);
    EXPECT_THAT(recorder.violations(),
                ElementsAre(IsViolation(ContractKind::precondition, c.phrase, kFile)));
  }
  EXPECT_EQ(server.requestCount(), 0u);
}

// The header check reads a value a word at a time: a CR, LF or NUL is found in every place
// of a word and of the tail after it, and the bytes next to them, or with the high bit set,
// never count.
TEST(HeaderLines, ALineBreakOrNulIsFoundAtEveryPlaceAndItsNeighboursNever) {
  // With words of eight bytes, sizes below 8 are a tail alone, 8 and 16 are whole words without
  // one, and 20 is two words and a tail of four.
  for (std::size_t size = 1; size <= 20; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      std::string value(size, 'a');
      for (const char found : {'\r', '\n', '\0'}) {
        value[at] = found;
        EXPECT_TRUE(holdsLineBreakOrNul(value)) << size << " " << at << " " << int{found};
      }
      // These lie one step from NUL, LF or CR (0x01, 0x09, 0x0b, 0x0c, 0x0e), or are the same
      // three with the high bit set (0x80, 0x8a, 0x8d). A word-wide test that carries between
      // bytes or drops the high bit would take them for the real ones.
      for (const char near : {'\x01', '\x09', '\x0b', '\x0c', '\x0e', '\x80', '\x8a', '\x8d', '\xff'}) {
        // Also overwrites the NUL that the loop above left in this place, so the value holds no
        // forbidden byte by now.
        value[at] = near;
        EXPECT_FALSE(holdsLineBreakOrNul(value)) << size << " " << at << " " << int{near};
      }
    }
  }
  EXPECT_FALSE(holdsLineBreakOrNul(""));
  EXPECT_FALSE(holdsLineBreakOrNul("Bearer eyJhbGciOiJIUzI1NiJ9.e30.sig-_~"));
}
// However a URL spells the loopback address, the sender reads it as libcurl connects to it.
TEST_F(VeltoHTTPTest, ReadsTheServerOfAURLAsLibcurlDoes) {
  FakeCoreServer server;
  server.on("GET", "/x", Reply::json("{}"));
  const std::string port = std::to_string(server.port());
  const VeltoHTTP http = senderFor();
  // Besides the usual form: an address with parts left out, one with a hexadecimal part, and
  // capitals in the scheme and the name. In the last URL the dot segments fold /y/../x into /x,
  // the query is not part of the recorded path, and the fragment is not sent.
  for (const std::string& url :
       {server.url("/x"), "http://127.1:" + port + "/x", "http://0x7f.0.0.1:" + port + "/x",
        "HTTP://LocalHost:" + port + "/x", "http://127.0.0.1:" + port + "/y/../x?q=1#f"}) {
    SCOPED_TRACE(url);
    server.clearRequests();
    EXPECT_EQ(http.send(VeltoHTTP::request(url, "GET", 10), false).status, 200);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.lastRequest().path, "/x");
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Each URL is judged on its own, whatever the send before it went to: the same URL again, a
// plain http one elsewhere between two to loopback, and loopback spelt another way.
TEST_F(VeltoHTTPTest, JudgesTheURLOfEverySendWhateverTheOneBeforeWentTo) {
  FakeCoreServer server;
  server.on("GET", "/x", Reply::json("{}"));
  const std::string port = std::to_string(server.port());
  const VeltoHTTP http = senderFor();
  const std::string loopback = server.url("/x");
  const std::string elsewhere = "http://core.velto.app/x";
  // The order is the test: a verdict remembered from the send before would let through the refused
  // URL that follows an accepted one, or refuse the accepted one after it. The refused URL also
  // comes twice in a row, so a repeat of it has to be refused again.
  for (const std::string& url : {loopback, loopback, elsewhere, loopback, elsewhere, elsewhere,
                                 "http://localhost:" + port + "/x", loopback}) {
    SCOPED_TRACE(url);
    const HTTPRequest request = VeltoHTTP::request(url, "GET", 10);
    if (url == elsewhere) {
      ScopedContractRecorder recorder;
      EXPECT_THROW((void)http.send(request, false), UnexpectedFailure);
      EXPECT_THAT(recorder.violations(),
                  ElementsAre(IsViolation(ContractKind::precondition,
                                          "plain http only on loopback", kFile)));
    } else {
      EXPECT_EQ(http.send(request, false).status, 200);
    }
  }
  // Four sends to the server's own URL and one to localhost arrive, and the three to the other
  // host do not.
  EXPECT_EQ(server.requestCount(), 5u);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The URL check reads what follows the host a word at a time: a space, a control byte or DEL
// is found in every place of a short rest, of a word and of the last word that overlaps it,
// and the URL is refused as libcurl refuses it.
TEST_F(VeltoHTTPTest, RefusesAURLWithASpaceOrControlByteInAnyPlaceAfterItsHost) {
  FakeCoreServer server;
  const VeltoHTTP http = senderFor();
  // With the slash, 2, 7, 8, 9, 13, 16, 17 and 22 bytes follow the host, so lengths just below, at
  // and just above one and two words of eight bytes are covered.
  for (const std::size_t size : {1, 6, 7, 8, 12, 15, 16, 21}) {
    for (std::size_t at = 0; at < size; ++at) {
      // The space, both ends of the control range without NUL, and DEL, which lies apart from that
      // range at 0x7f.
      for (const char bad : {' ', '\x01', '\x1f', '\x7f'}) {
        std::string rest(size, 'a');
        rest[at] = bad;
        SCOPED_TRACE(::testing::Message() << size << " " << at << " " << int{bad});
        ScopedContractRecorder recorder;
        EXPECT_THROW((void)http.send(VeltoHTTP::request(server.url("/") + rest, "GET", 10), false),
                     UnexpectedFailure);
        EXPECT_THAT(recorder.violations(),
                    ElementsAre(IsViolation(ContractKind::precondition,
                                            "a request names its server", kFile)));
      }
    }
  }
  EXPECT_EQ(server.requestCount(), 0u);
}

// Unlike send(), request() only reports: it throws nothing and keeps the method and the time-out
// it was given. Methods are compared with regard to case, so "get" is reported. A time-out must be
// above 0 and at most 120, so 0.5 and 120 pass while 0 and 120.001 do not.
TEST_F(VeltoHTTPTest, RequestReportsUnusualMethodsAndTimeoutsButBuildsTheRequest) {
  struct Case {
    const char* method;
    double timeout;
    std::vector<std::string> phrases;
  };
  // NaN is false in every ordered comparison, so the check has to ask whether the time-out lies
  // within the range. Asking whether it lies outside would let NaN pass.
  const Case cases[] = {
      {"POST", 120, {}},
      {"DELETE", 0.5, {}},
      {"get", 30, {"a method Velto's routes use, not get"}},
      {"HEAD", 30, {"a method Velto's routes use, not HEAD"}},
      {"GET", 0, {"a timeout of up to two minutes"}},
      {"GET", 120.001, {"a timeout of up to two minutes"}},
      {"GET", std::numeric_limits<double>::quiet_NaN(), {"a timeout of up to two minutes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.timeout));
    ScopedContractRecorder recorder;
    const HTTPRequest request = VeltoHTTP::request("https://core.velto.app/x", c.method, c.timeout);
    EXPECT_EQ(request.method, c.method);
    EXPECT_EQ(request.url, "https://core.velto.app/x");
    EXPECT_TRUE(request.headers.empty());
    std::vector<std::string> phrases;
    for (const auto& v : recorder.violations()) phrases.push_back(v.message());
    // Whole lists are compared, so a normal request must report nothing and an unusual one exactly
    // one violation.
    EXPECT_EQ(phrases, c.phrases);
  }
}

// Both ends of the range count, 200 and 299, and their neighbours 199 and 300 do not.
TEST(HTTPAnswer, SucceedsOnlyFor2xxAndReportsAStatusOutsideHTTP) {
  for (int status : {199, 200, 204, 299, 300, 404}) {
    SCOPED_TRACE(status);
    EXPECT_EQ(HTTPAnswer(status, "", {}).succeeded(), status >= 200 && status <= 299);
  }
  ScopedContractRecorder recorder;
  // The status is reported as a broken precondition but kept, so the answer exists and still shows
  // 99.
  const HTTPAnswer odd(99, "x", {});
  EXPECT_EQ(odd.status, 99);
  EXPECT_THAT(recorder.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "an HTTP status, not 99",
                                      "VeltoClient/http_answer.cpp")));
}

// Keys are changed and sorted inside nested objects too: bodyText stands before attachmentIds in
// the input, but attachment_ids comes first in the output. Values are left as they are. The text
// therefore does not depend on the order in which the caller listed the keys.
TEST(CoreBodyEncoder, WritesSnakeCaseKeysSortedAtEveryDepth) {
  const JSONValue body = JSONValue::Object{
      {"spaceId", "s1"},
      {"idempotencyKey", "app:k"},
      {"draft", JSONValue::Object{{"bodyText", "Hi"}, {"attachmentIds", JSONValue::Array{"a"}}}},
  };
  EXPECT_EQ(CoreBodyEncoder{}.encode(body),
            R"({"draft":{"attachment_ids":["a"],"body_text":"Hi"},"idempotency_key":"app:k","space_id":"s1"})");
}

}  // namespace
}  // namespace velto
