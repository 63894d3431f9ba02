/*
 * Checks how CallFailure turns answers, broken transfers and refused tokens into VeltoErrors,
 * first by calling it directly and then through the clients. The direct tests pass in statuses,
 * transfer results and send callbacks; the last test sends requests to a loopback server that
 * answers 401 first, and watches the token, request id and attempt number of each send. The shared
 * rule is one renewal and one resend at most, and only where the route allows it.
 */
#include "client/core/call_failure.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/core/call_failure_answer.h"
#include "client/core/core_client.h"
#include "client/core/curl_transport.h"
#include "client/core/event_stream.h"
#include "client/core/http_transport.h"
#include "client/core/journey_context.h"
#include "client/core/server_sent_event.h"
#include "client/core/tool_calls.h"
#include "client/core/tool_client.h"
#include "client/core/tool_client_options.h"
#include "tests/client/core/core_client_test_support.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/temp_folder.h"

namespace velto {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::clientFor;
using testing::CountingTokens;
using testing::veltoErrorFrom;
using Code = VeltoError::Code;
using Phase = VeltoError::LivePhase;
using RefusedToken = CallFailure::RefusedToken;

// The source name that reported violations must carry; IsViolation matches on it.
constexpr const char* kFile = "VeltoClient/call_failure.cpp";

TEST(CallFailure, NamesTheServerByItsHostWithoutThePort) {
  // The name keeps only the host, in lower case; an IPv6 host keeps its brackets. Text without a
  // readable host gives the fixed words "the server", so a message built on the name still reads
  // as a sentence.
  const std::pair<std::string, std::string> cases[] = {
      {"http://127.0.0.1:9/api/x?y=1", "127.0.0.1"},
      {"https://Core.Example.COM:8443", "core.example.com"},
      {"https://core.velto.app/agent/api/v1/velto_directory", "core.velto.app"},
      {"http://[::1]:8080/", "[::1]"},
      {"not a url", "the server"},
      {"", "the server"},
  };
  for (const auto& [url, name] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ(CallFailure::serverName(url), name);
  }
  EXPECT_EQ(CallFailure::serverName(*VeltoServer::make("https://core.example.com:8443")),
            "core.example.com");
}

TEST(CallFailure, AnAnswerOutsideSuccessIsTheServersFailureOrUnreadable) {
  // The time is passed in so that a relative retry-after can be checked exactly: 120 gives now +
  // 120 s, with no second clock reading to allow for.
  const Date now = Date::clock::now();
  const VeltoError missing =
      CallFailure::ofAnswer(HTTPAnswer(404, R"({"error":"not_found"})", {}), "/api/x", now);
  EXPECT_EQ(missing.code, Code::notFound);
  EXPECT_EQ(missing.status, 404);

  const VeltoError busy = CallFailure::ofAnswer(
      HTTPAnswer(503, "down", {{"retry-after", "120"}}), "/api/x", now);
  EXPECT_EQ(busy.code, Code::unavailable);
  EXPECT_EQ(busy.retryAfter, now + 120s);

  // A 401 whatever the body says; no headers, no retry time.
  const VeltoError refused = CallFailure::ofAnswer({.status = 401,
                                                    .body = R"({"error":{"code":"not_found"}})",
                                                    .answerTo = "file upload",
                                                    .now = now});
  // The body names not_found, yet the result equals that of a 401 with an empty body, so the
  // status decides and the body's code is ignored.
  EXPECT_EQ(refused, VeltoError::fromAnswer(401, "", std::nullopt, now));
  EXPECT_EQ(refused.message, "Your session ended. Sign in again.");

  // A redirect nobody followed and a final 1xx are no failure the server meant.
  ScopedContractRecorder contracts;
  for (const int status : {302, 304, 199}) {
    SCOPED_TRACE(status);
    EXPECT_EQ(CallFailure::ofAnswer(
                  {.status = status, .body = "", .answerTo = "velto_directory", .now = now}),
              VeltoError::unreadable("velto_directory"));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());

  const HTTPAnswer ok(204, "", {});
  // A success passes through unchanged, which lets callers wrap an exchange in this call; a status
  // such as 409 is thrown as a VeltoError instead.
  EXPECT_EQ(CallFailure::succeeded(ok, "/api/x"), ok);
  EXPECT_EQ(veltoErrorFrom([&] { (void)CallFailure::succeeded(HTTPAnswer(409, "", {}), "/api/x"); })
                ->code,
            Code::conflict);
}

TEST(CallFailure, WhatAnUnreadableAnswerNames) {
  HTTPRequest request = VeltoHTTP::request("https://core.velto.app/api/v1/x/history?a=1", "GET", 10);
  EXPECT_EQ(CallFailure::answerTo(request), "/api/v1/x/history");
  // A name given with the answer bound takes the place of the path. Without one the path is used,
  // stripped of its query.
  request.answerBound = AnswerBound{10, "velto_directory"};
  EXPECT_EQ(CallFailure::answerTo(request), "velto_directory");
}

TEST(CallFailure, AnExchangeWithoutAnAnswer) {
  using End = HTTPTransferResult::End;
  struct Case {
    const char* name;
    End end;
    int transportCode;
    VeltoError expected;
  };
  // withoutAnswer gets two phases: the first for ends that amount to a cancellation, the second
  // for a timeout or a refused redirect. An abort by callback arrives as a failed transfer, so its
  // curl code has to be checked to see it as a cancellation. A refused redirect has no curl code
  // of its own (0 here) and is reported as CURLE_UNSUPPORTED_PROTOCOL. A transfer that completed
  // without an answer is unreadable and uses neither phase.
  const Case cases[] = {
      {"cancelled", End::cancelled, 0,
       VeltoError::answerLost("127.0.0.1", Phase::cancelledBeforeHeaders)},
      {"aborted by its own callback", End::failed, CURLE_ABORTED_BY_CALLBACK,
       VeltoError::answerLost("127.0.0.1", Phase::cancelledBeforeHeaders)},
      {"stopped by a receiver", End::stoppedByReceiver, 0,
       VeltoError::answerLost("127.0.0.1", Phase::cancelledBeforeHeaders)},
      {"timed out", End::failed, CURLE_OPERATION_TIMEDOUT,
       VeltoError::transport(CURLE_OPERATION_TIMEDOUT, "127.0.0.1", Phase::beforeHeaders)},
      {"a refused redirect", End::redirectRefused, 0,
       VeltoError::transport(CURLE_UNSUPPORTED_PROTOCOL, "127.0.0.1", Phase::beforeHeaders)},
      {"a head that is not HTTP", End::completed, 0,
       VeltoError(Code::unreadable, "127.0.0.1's answer wasn't HTTP.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HTTPTransferResult result;
    result.end = c.end;
    result.transportCode = c.transportCode;
    EXPECT_EQ(CallFailure::withoutAnswer(result, "127.0.0.1", Phase::cancelledBeforeHeaders,
                                         Phase::beforeHeaders),
              c.expected);
  }
  EXPECT_EQ(VeltoError::transport(CURLE_OPERATION_TIMEDOUT, "127.0.0.1").message,
            "127.0.0.1 didn't answer in time.");
}

TEST(CallFailure, RenewsOnceWithTheRefusedTokenOnlyWhenTheRuleAllows) {
  for (const RefusedToken rule : {RefusedToken::renewOnce, RefusedToken::fail}) {
    const bool renews = rule == RefusedToken::renewOnce;
    SCOPED_TRACE(renews ? "renew once" : "fail");
    CountingTokens tokens;
    std::vector<std::pair<std::string, bool>> sends;
    // The callback stands for one send. An empty optional asks for a renewal and a value ends the
    // call. With renewOnce the first send gets t1 and true and returns nothing, t1 is handed in
    // for renewal, and the second send gets t2 and false and returns 2, the number of sends.
    const int result = CallFailure::authorized(
        tokens, rule, [&](const std::string& token, bool renewable) -> std::optional<int> {
          sends.emplace_back(token, renewable);
          if (renewable) return std::nullopt;  // as a 401 would
          return static_cast<int>(sends.size());
        });
    if (renews) {
      EXPECT_EQ(result, 2);
      EXPECT_THAT(sends, ElementsAre(std::pair<std::string, bool>{"t1", true},
                                     std::pair<std::string, bool>{"t2", false}));
      EXPECT_THAT(tokens.refused(), ElementsAre("t1"));
    } else {
      // Under fail even the first send is told that no renewal is on offer, so it must settle the
      // outcome itself.
      EXPECT_EQ(result, 1);
      EXPECT_THAT(sends, ElementsAre(std::pair<std::string, bool>{"t1", false}));
      EXPECT_THAT(tokens.refused(), IsEmpty());
    }
  }
}

TEST(CallFailure, ASendThatAsksForARenewalItWasNotOfferedIsABrokenRule) {
  for (const RefusedToken rule : {RefusedToken::renewOnce, RefusedToken::fail}) {
    SCOPED_TRACE(rule == RefusedToken::renewOnce ? "renew once" : "fail");
    ScopedContractRecorder contracts;
    CountingTokens tokens;
    int sends = 0;
    EXPECT_THROW((void)CallFailure::authorized(tokens, rule,
                                               [&](const std::string&, bool) -> std::optional<int> {
                                                 ++sends;
                                                 return std::nullopt;
                                               }),
                 UnexpectedFailure);
    // With renewOnce the first empty result is allowed and the second breaks the rule; with fail
    // the first one already does. Either way the call throws instead of sending again.
    EXPECT_EQ(sends, rule == RefusedToken::renewOnce ? 2 : 1) << "never a third send";
    EXPECT_THAT(contracts.violations(),
                ElementsAre(IsViolation(ContractKind::precondition,
                                        "a send asks for a renewal only when offered", kFile)));
  }
}

// A provider whose renewal is refused: the call ends with that failure, unchanged.
class RefusingRenewal final : public AccessTokenProvider {
 public:
  std::string accessToken() override { return "t1"; }
  std::string renewAccessToken(const std::string&) override {
    // Thrown from inside authorized, between the first send and the resend.
    throw VeltoError(Code::unauthorized, "Signed out.");
  }
};

TEST(CallFailure, ARefusedRenewalEndsTheCallUnchanged) {
  RefusingRenewal tokens;
  int sends = 0;
  const auto failure = veltoErrorFrom([&] {
    (void)CallFailure::authorized(tokens, RefusedToken::renewOnce,
                                  [&](const std::string&, bool renewable) -> std::optional<int> {
                                    ++sends;
                                    if (renewable) return std::nullopt;
                                    return 0;
                                  });
  });
  EXPECT_EQ(failure, VeltoError(Code::unauthorized, "Signed out."));
  // Without a new token there is nothing to resend with, so the callback ran only once.
  EXPECT_EQ(sends, 1);
}

// The renewal rule of every road to the server, over the loopback server: each route answered
// 401 first, then `ok` (or 401 again), with no journey context bound by the caller.
TEST(CallFailure, TheRenewalRuleOfEveryRoute) {
  constexpr const char* kBytes = "/api/conversations/c1/files/f1/bytes";
  constexpr const char* kEvents = "/api/conversations/c1/events";
  TempFolder folder;
  const auto original = folder.file("a.bin", "abc");
  // Reads a stream to its end, so that a failure raised while opening or while reading reaches
  // veltoErrorFrom alike.
  const auto drain = [](EventStream<ServerSentEvent> stream) {
    while (stream.next()) {
    }
  };
  // One route to the server. The path is registered on the fake server and call has to arrive at
  // the same one; for a tool that is the tool's name behind /agent/api/v1/. The ok reply must be
  // something the call can read, or the success round would fail for an unrelated reason.
  struct Case {
    const char* name;
    const char* method;
    std::string path;
    Reply ok;
    // Whether a first 401 is renewed.
    bool renews;
    std::function<void(const CoreClient&, const ToolClient&)> call;
  };
  const std::vector<Case> cases = {
      {"tool call", "POST", "/agent/api/v1/velto_agent_list", Reply::json("{}"), true,
       [](const CoreClient&, const ToolClient& tools) {
         (void)tools.call<JSONValue>("velto_agent_list");
       }},
      {"owner route", "GET", "/api/v1/me", Reply::json("{}"), true,
       [](const CoreClient&, const ToolClient& tools) { (void)tools.ownerGet<JSONValue>("/api/v1/me"); }},
      {"Core GET", "GET", "/api/v1/freshness", Reply::json("{}"), true,
       [](const CoreClient& core, const ToolClient&) { (void)core.get<JSONValue>("/api/v1/freshness"); }},
      {"Core POST", "POST", "/api/v1/mirror", Reply::json("{}"), true,
       [](const CoreClient& core, const ToolClient&) {
         (void)core.post<JSONValue>("/api/v1/mirror", JSONValue(JSONValue::Object{{"k", 1}}));
       }},
      {"bounded GET", "GET", "/api/authz/mirror", Reply::generated(10), true,
       [](const CoreClient& core, const ToolClient&) {
         (void)core.boundedGet("/api/authz/mirror", {}, {}, 100);
       }},
      {"upload", "PUT", kBytes, Reply::withStatus(200), true,
       [&](const CoreClient& core, const ToolClient&) {
         core.uploadFile(kBytes, original, CoreClient::fileTransferBound);
       }},
      {"download", "GET", kBytes, Reply::generated(5), true,
       [](const CoreClient& core, const ToolClient&) { (void)core.fileBytes(kBytes); }},
      {"event stream", "GET", kEvents, Reply::events({"data: a\n\n"}, 0ms), true,
       [&](const CoreClient& core, const ToolClient&) { drain(core.events({.path = kEvents})); }},
      {"event stream that must not renew (the change feed's rule)", "GET", kEvents,
       Reply::events({"data: a\n\n"}, 0ms), false,
       [&](const CoreClient& core, const ToolClient&) {
         // The one route here that sets the rule for refused tokens; the others leave it at its
         // default, which renews.
         drain(core.events({.path = kEvents, .onRefusedToken = RefusedToken::fail}));
       }},
  };
  for (const Case& c : cases) {
    for (const bool twice : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (twice ? ", 401 twice" : ", 401 then success"));
      // A new server and new tokens for each round: the queue of replies has to start at its 401
      // and the tokens at t1.
      FakeCoreServer server;
      server.on(c.method, c.path,
                FakeCoreServer::inTurn({Reply::withStatus(401), twice ? Reply::withStatus(401) : c.ok}));
      auto tokens = std::make_shared<CountingTokens>();
      const CoreClient core = clientFor(server, tokens);
      const ToolClient tools({.server = VeltoServer::fromOrigin(server.origin()),
                              .tokens = tokens,
                              .http = VeltoHTTP(VeltoHTTP::Options{})});
      // With no context bound, the request id checked below has to be made for the call itself.
      ASSERT_EQ(JourneyContext::currentInPlace(), nullptr);

      const auto failure = veltoErrorFrom([&] { c.call(core, tools); });
      const auto requests = server.requests();
      // Here the first 401 ends the call in both rounds, even when a success is waiting as the
      // next reply.
      if (!c.renews) {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code, Code::unauthorized);
        EXPECT_EQ(failure->status, 401);
        EXPECT_THAT(tokens->refused(), IsEmpty());
        EXPECT_EQ(requests.size(), 1U);
        continue;
      }
      EXPECT_THAT(tokens->refused(), ElementsAre("t1"));
      ASSERT_EQ(requests.size(), 2U) << "one renewal, one resend, never a third";
      EXPECT_EQ(requests[0].header("authorization"), "Bearer t1");
      EXPECT_EQ(requests[1].header("authorization"), "Bearer t2");
      EXPECT_TRUE(requests[0].header("x-velto-request-id"));
      // Both sends belong to one request, so the id stays the same and only the attempt number and
      // the token move on.
      EXPECT_EQ(requests[0].header("x-velto-request-id"), requests[1].header("x-velto-request-id"));
      EXPECT_EQ(requests[0].header("x-velto-attempt"), "1");
      EXPECT_EQ(requests[1].header("x-velto-attempt"), "2");
      if (twice) {
        // The second 401 is final and reaches the caller as an unauthorized error.
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code, Code::unauthorized);
        EXPECT_EQ(failure->status, 401);
      } else {
        EXPECT_EQ(failure, std::nullopt);
      }
    }
  }
}

}  // namespace
}  // namespace velto
