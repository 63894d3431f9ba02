/*
 * Drives a tool client over loopback HTTP against a fake server and checks the owner GET, POST and
 * write calls together with the raw tool call. A test registers the server's replies, makes the
 * call, then reads the recorded request, the time-outs noted by the transport, the token
 * provider's counts and the contract violations. Wrong use by the caller surfaces as
 * UnexpectedFailure with a recorded violation, while refused or unreadable answers surface as
 * VeltoError. Rules common to the four kinds of call are run over the list from roads().
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/core/id_checks.h"
#include "client/core/request_departure.h"
#include "client/core/tool_calls.h"
#include "client/core/tool_client.h"
#include "client/core/tool_client_options.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/core/api_root_test_support.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;
using ::testing::Throws;

// The source name that violations of the owner-route rules are expected to carry.
constexpr const char* kOwnerFile = "VeltoClient/owner_routes.cpp";
const Tool kMapTool("velto_memory_map");

// The person's record as an owner route answers it.
struct Me {
  std::string id;
  friend bool operator==(const Me&, const Me&) = default;
};
// An answer must hold id to decode as Me; other keys, such as "extra" below, are passed over.
VELTO_STORED_FIELDS(Me, id)

// A tool client over plain HTTP to the loopback fake Core server, noting time-outs.
class OwnerRoutesTest : public ::testing::Test {
 protected:
  // Clients made here share the fixture's token provider and transport, so the counts and
  // time-outs a test reads cover every client it made. Without arguments the client has neither an
  // organisation nor a scope.
  [[nodiscard]] ToolClient client(std::optional<std::string> org = std::nullopt,
                                  std::shared_ptr<ActiveOrg> scope = nullptr) const {
    return ToolClient({.server = VeltoServer::fromOrigin(core.origin()),
                       .tokens = tokens,
                       .http = http,
                       .org = std::move(org),
                       .scope = std::move(scope)});
  }
  [[nodiscard]] std::vector<ContractViolation> violations() const {
    return contracts.violations();
  }

  ScopedContractRecorder contracts;
  FakeCoreServer core;
  std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();
  std::shared_ptr<testing::RecordingTransport> transport =
      std::make_shared<testing::RecordingTransport>();
  // Built from transport, so it must stay declared after it: members are initialised in the order
  // of their declaration.
  VeltoHTTP http{transport};
};

TEST_F(OwnerRoutesTest, GetSendsQueryOrgAndExtraHeadersAndDecodesTheAnswer) {
  core.on("GET", "/api/v2/sync", Reply::json(R"({"id":"p1","extra":true})"));
  // The client's own org and the scope's choice differ on purpose, to show that they travel in
  // separate headers: o1 as x-velto-org and o2 as x-velto-default-org. The scope is made for this
  // server's origin, since a scope of another server is refused.
  const auto tools = client("o1", testing::scopeChoosing(core.origin(), "o2"));

  const Me me = tools.ownerGet<Me>("/api/v2/sync", {{"since", "c 1"}, {"full", std::nullopt}},
                                   {{"X-Velto-Account", "acct-1"}});

  EXPECT_EQ(me, Me{"p1"});
  const RecordedRequest sent = core.lastRequest();
  EXPECT_EQ(sent.method, "GET");
  // The space in "c 1" is sent as %20, and a key without a value is sent as its bare name, with no
  // equals sign.
  EXPECT_EQ(sent.target, "/api/v2/sync?since=c%201&full");
  EXPECT_EQ(sent.header("accept"), "application/json");
  EXPECT_EQ(sent.header("authorization"), "Bearer token-1");
  EXPECT_EQ(sent.header("x-velto-org"), "o1");
  EXPECT_EQ(sent.header("x-velto-default-org"), "o2");
  EXPECT_EQ(sent.header("x-velto-account"), "acct-1");
  // A GET has no body to describe and takes no journey id, so both headers are absent rather than
  // empty.
  EXPECT_EQ(sent.header("content-type"), std::nullopt);
  EXPECT_EQ(sent.header("x-velto-journey-id"), std::nullopt);
  EXPECT_EQ(sent.header("x-velto-attempt"), "1");
  EXPECT_TRUE(isUUIDString(sent.header("x-velto-request-id").value_or("")));
  // Time-outs are in seconds.
  EXPECT_THAT(transport->timeouts(), ElementsAre(30));
  EXPECT_THAT(violations(), IsEmpty());
}

TEST_F(OwnerRoutesTest, GetExtraHeaderReplacesTheOneItWouldSend) {
  core.on("GET", "/api/v1/me", Reply::json(R"({"id":"p1"})"));
  (void)client().ownerGet<JSONValue>("/api/v1/me", {}, {{"Accept", "application/vnd.velto+json"}});
  const RecordedRequest sent = core.lastRequest();
  // A count of one shows that the caller's header took the place of the default and was not sent
  // beside it.
  EXPECT_EQ(sent.headers.count("accept"), 1u);
  EXPECT_EQ(sent.header("accept"), "application/vnd.velto+json");
}

TEST_F(OwnerRoutesTest, PostSendsSortedJSONAndTheJourneyIDUnchanged) {
  core.on("POST", "/api/v1/perf", Reply::json(R"({"id":"beacon"})"));
  // Upper-case letters would reveal any lowercasing on the way to the header.
  const std::string journey = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
  // Keys are out of order at both depths, so the body below proves that nested objects are sorted
  // too.
  const JSONValue::Object body{{"zeta", 1}, {"alpha", JSONValue::Object{{"y", 2}, {"x", 3}}}};

  EXPECT_EQ(client().ownerPost<Me>("/api/v1/perf", body, journey), Me{"beacon"});

  const RecordedRequest sent = core.lastRequest();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.body, R"({"alpha":{"x":3,"y":2},"zeta":1})");
  EXPECT_EQ(sent.header("content-type"), "application/json");
  EXPECT_EQ(sent.header("accept"), "application/json");
  EXPECT_EQ(sent.header("x-velto-journey-id"), journey);
  EXPECT_THAT(transport->timeouts(), ElementsAre(30));
}

TEST_F(OwnerRoutesTest, PostRefusesBeforeSending) {
  const auto tools = client();
  // A malformed journey id is a broken precondition: it is recorded and thrown as
  // UnexpectedFailure, not as a VeltoError meant for the person.
  EXPECT_THROW((void)tools.ownerPost<JSONValue>("/api/v1/perf", {}, "not-a-uuid"),
               UnexpectedFailure);
  EXPECT_THAT(violations(), ElementsAre(IsViolation(ContractKind::precondition,
                                                    "an opaque timing journey id", kOwnerFile)));

  // JSON has no infinity, so writing the body fails. That failure reaches the caller as
  // invalidInput and names the path.
  const JSONValue::Object notFinite{{"ms", std::numeric_limits<double>::infinity()}};
  EXPECT_THAT([&] { (void)tools.ownerPost<JSONValue>("/api/v1/perf", notFinite); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::invalidInput,
                                              "This app couldn't write the request to "
                                              "/api/v1/perf.")));
  EXPECT_EQ(core.requestCount(), 0u);
  // Both refusals happen before a token is fetched, so a call that can't be sent costs no token
  // work.
  EXPECT_EQ(tokens->fetches(), 0);
}

TEST_F(OwnerRoutesTest, OnlyOwnerRoutesAreSent) {
  // The server would answer any method and path, so a wrongly sent request would succeed and raise
  // the request count instead of failing by itself.
  core.onPrefix(FakeCoreServer::anyMethod, "/", Reply::json(R"({"id":"p1"})"));
  const auto tools = client();
  for (const std::string path : {"/api/v1/me", "/api/v2/sync"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(tools.ownerGet<Me>(path), Me{"p1"});
    EXPECT_EQ(core.lastRequest().path, path);
  }
  // Refused in turn for an unknown version, a missing leading slash, no version at all, a tool's
  // route, a query inside the path, and an empty path. A query has its own argument on ownerGet.
  const std::vector<std::string> refused = {"/api/v3/x", "api/v1/me", "/api", "/agent/api/v1/x",
                                            "/api/v1/me?x=1", ""};
  for (const auto& path : refused) {
    SCOPED_TRACE(path);
    // A fresh recorder for each path, so that the check below sees just the violations of this
    // round's two calls.
    ScopedContractRecorder recorder;
    EXPECT_THROW((void)tools.ownerGet<JSONValue>(path), UnexpectedFailure);
    EXPECT_THROW((void)tools.ownerWrite("DELETE", path), UnexpectedFailure);
    EXPECT_THAT(recorder.violations(),
                ElementsAre(IsViolation(ContractKind::precondition, "an Owner API route", kOwnerFile),
                            IsViolation(ContractKind::precondition, "an Owner API route", kOwnerFile)));
  }
  // These are the two accepted paths of the first loop; none of the refused ones added a request.
  EXPECT_EQ(core.requestCount(), 2u);
}

TEST_F(OwnerRoutesTest, EmptyPiecesPassTheRouteRuleAndMeetTheServersPathRule) {
  ScopedContractRecorder recorder;
  // With the empty pieces left out, the path reads api, v1, me, so the owner-route rule lets it
  // pass. The two leading slashes then break the general rule for server paths, which is the
  // single violation recorded.
  EXPECT_THROW((void)client().ownerGet<JSONValue>("//api//v1/me"), UnexpectedFailure);
  ASSERT_EQ(recorder.violations().size(), 1u);
  EXPECT_EQ(recorder.violations()[0].message(),
            "a path on the server starts with one slash and carries no query");
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST_F(OwnerRoutesTest, WriteRefusesOtherMethodsAndABodyWithoutItsType) {
  struct Case {
    const char* method;
    std::optional<std::string> body;
    std::optional<std::string> contentType;
    const char* rule;
  };
  // Method names are matched by case, so "post" is refused although "POST" is a write. Body and
  // content type must be given together or both left out; the last two cases each leave out one of
  // them.
  const Case cases[] = {
      {"PATCH", std::nullopt, std::nullopt, "an Owner API write, not PATCH"},
      {"GET", std::nullopt, std::nullopt, "an Owner API write, not GET"},
      {"post", std::nullopt, std::nullopt, "an Owner API write, not post"},
      {"PUT", "bytes", std::nullopt, "a body comes with its content type"},
      {"POST", std::nullopt, "image/jpeg", "a body comes with its content type"},
  };
  const auto tools = client();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    ScopedContractRecorder recorder;
    EXPECT_THROW((void)tools.ownerWrite(c.method, "/api/v1/me/picture", c.body, c.contentType),
                 UnexpectedFailure);
    EXPECT_THAT(recorder.violations(),
                ElementsAre(IsViolation(ContractKind::precondition, c.rule, kOwnerFile)));
  }
  EXPECT_EQ(core.requestCount(), 0u);
  // The arguments are checked before a token is fetched.
  EXPECT_EQ(tokens->fetches(), 0);
}

TEST_F(OwnerRoutesTest, WriteSendsItsBodyAndReturnsTheAnswerUndecoded) {
  core.on("PUT", "/api/v1/me/picture",
          Reply::text("not json", 201).header("X-Picture", "pic-7"));
  core.on("DELETE", "/api/v1/me/picture", Reply::withStatus(204));
  const auto tools = client("o1");

  // The six bytes are not valid UTF-8, which shows that the body is sent as raw bytes and not
  // treated as text or JSON. The length is given so that the comparison below covers exactly these
  // bytes.
  const HTTPAnswer put = tools.ownerWrite("PUT", "/api/v1/me/picture", std::string("\xff\xd8jpeg", 6),
                                          "image/jpeg");
  // An answer that isn't JSON is no failure here: a write hands back status, data and headers for
  // the caller to read.
  EXPECT_EQ(put.status, 201);
  EXPECT_EQ(put.data, "not json");
  EXPECT_EQ(put.header("x-picture"), "pic-7");
  RecordedRequest sent = core.lastRequest();
  EXPECT_EQ(sent.body, std::string("\xff\xd8jpeg", 6));
  EXPECT_EQ(sent.header("content-type"), "image/jpeg");
  EXPECT_EQ(sent.header("accept"), "application/json");
  EXPECT_EQ(sent.header("x-velto-org"), "o1");
  EXPECT_EQ(sent.header("x-velto-journey-id"), std::nullopt);

  // Leaving out both body and content type is allowed, and then no content-type header is sent.
  const HTTPAnswer removed = tools.ownerWrite("DELETE", "/api/v1/me/picture");
  EXPECT_EQ(removed.status, 204);
  EXPECT_EQ(removed.data, "");
  sent = core.lastRequest();
  EXPECT_EQ(sent.method, "DELETE");
  EXPECT_EQ(sent.body, "");
  EXPECT_EQ(sent.header("content-type"), std::nullopt);
  // Writes get 60 seconds, twice the 30 of an owner GET or POST.
  EXPECT_THAT(transport->timeouts(), ElementsAre(60, 60));
}

// One road of the tool client's owner side, sent to `path` (a tool's route for callData).
struct Road {
  const char* name;
  std::string method;
  std::string path;
  // Takes the client as an argument, so that each test can supply its own server, tokens and
  // scope.
  std::function<void(const ToolClient&)> send;
};

// The method and path of an entry must match what its send function requests, because the tests
// register the server's reply under them. If they drift apart, the fake server has no reply set
// for the request. The owner write uses DELETE, which needs no body.
std::vector<Road> roads() {
  return {
      {"owner GET", "GET", "/api/v1/me",
       [](const ToolClient& t) { (void)t.ownerGet<JSONValue>("/api/v1/me"); }},
      {"owner POST", "POST", "/api/v1/me",
       [](const ToolClient& t) { (void)t.ownerPost<JSONValue>("/api/v1/me", {}); }},
      {"owner write", "DELETE", "/api/v1/me", [](const ToolClient& t) { (void)t.ownerWrite("DELETE", "/api/v1/me"); }},
      {"raw tool call", "POST", "/agent/api/v1/velto_memory_map",
       [](const ToolClient& t) { (void)t.callData(kMapTool, JSONValue(JSONValue::Object{}), 100, 30); }},
  };
}

TEST_F(OwnerRoutesTest, FirstRefusedTokenIsRenewedOnceWithinOneJourney) {
  for (const Road& road : roads()) {
    SCOPED_TRACE(road.name);
    // Server and token provider are new for each road, so requests, refusals and renewals count
    // from zero.
    FakeCoreServer server;
    server.on(road.method, road.path,
              FakeCoreServer::inTurn({Reply::withStatus(401), Reply::json(R"({"ok":true})")}));
    // Starts with t1 and has t2 ready for one renewal.
    auto renewing = std::make_shared<FakeTokenProvider>("t1", std::vector<std::string>{"t2"});
    road.send(ToolClient({.server = VeltoServer::fromOrigin(server.origin()),
                          .tokens = renewing,
                          .http = http}));

    // The provider is told which token was refused, t1, and the second request then carries t2.
    EXPECT_THAT(renewing->refused(), ElementsAre("t1"));
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header("authorization"), "Bearer t1");
    EXPECT_EQ(sent[1].header("authorization"), "Bearer t2");
    // The retry keeps the request id and raises the attempt number, so both requests can be
    // recognised as one call.
    EXPECT_EQ(sent[0].header("x-velto-request-id"), sent[1].header("x-velto-request-id"));
    EXPECT_EQ(sent[0].header("x-velto-attempt"), "1");
    EXPECT_EQ(sent[1].header("x-velto-attempt"), "2");
  }
}

TEST_F(OwnerRoutesTest, RefusedAnswersBecomeTheirVeltoError) {
  for (const Road& road : roads()) {
    SCOPED_TRACE(road.name);
    FakeCoreServer server;
    // This 401 is given every time, so the renewed token is refused as well.
    server.on(road.method, road.path, Reply::withStatus(401));
    auto refusing = std::make_shared<FakeTokenProvider>();
    const ToolClient tools({.server = VeltoServer::fromOrigin(server.origin()),
                            .tokens = refusing,
                            .http = http});
    EXPECT_THAT([&] { road.send(tools); },
                Throws<VeltoError>(IsVeltoError(VeltoError::Code::unauthorized,
                                                "Your session ended. Sign in again.")));
    // One renewal and two requests: after the second 401 the call gives up instead of renewing
    // again, which would otherwise loop for as long as the server refuses.
    EXPECT_EQ(refusing->renewals(), 1);
    EXPECT_EQ(server.requestCount(), 2u);

    // Registered for the same route, this reply takes the place of the 401.
    server.on(road.method, road.path, Reply::json(R"({"error":{"code":"not_found"}})", 404));
    try {
      road.send(tools);
      // Without this line, a call that returned normally would let the test pass unnoticed.
      ADD_FAILURE() << "no failure";
    } catch (const VeltoError& error) {
      EXPECT_EQ(error.code, VeltoError::Code::notFound);
      EXPECT_EQ(error.status, 404);
    }
    // Still the one renewal from before: a 404 says nothing about the token, so it doesn't cause
    // another.
    EXPECT_EQ(refusing->renewals(), 1);
  }
}

TEST_F(OwnerRoutesTest, UndecodableAnswerIsUnreadableNamingThePath) {
  // Valid JSON that lacks the required id, while the POST below answers with no JSON at all. Both
  // end in the same unreadable error.
  core.on("GET", "/api/v1/me", Reply::json(R"({"name":"no id"})"));
  core.on("POST", "/api/v1/me", Reply::text("<html>"));
  const auto tools = client();
  EXPECT_THAT([&] { (void)tools.ownerGet<Me>("/api/v1/me"); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unreadable,
                  "Velto's answer to /api/v1/me couldn't be read. This app may need an update.")));
  EXPECT_THAT([&] { (void)tools.ownerPost<JSONValue>("/api/v1/me", {}); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unreadable,
                  "Velto's answer to /api/v1/me couldn't be read. This app may need an update.")));
}

TEST_F(OwnerRoutesTest, RawToolCallReturnsBytesUpToItsLimit) {
  // The answers are 10 and 11 bytes long against a limit of 10, so the limit itself is still
  // allowed and one byte more is not.
  core.on("POST", "/agent/api/v1/velto_memory_map",
          FakeCoreServer::inTurn({Reply::text("0123456789"), Reply::text("0123456789A")}));
  const auto tools = client("o1");

  EXPECT_EQ(tools.callData(kMapTool, JSONValue(JSONValue::Object{{"b", 1}, {"a", 2}}), 10, 45), "0123456789");
  const RecordedRequest sent = core.lastRequest();
  EXPECT_EQ(sent.body, R"({"a":2,"b":1})");
  EXPECT_EQ(sent.header("content-type"), "application/json");
  EXPECT_EQ(sent.header("x-velto-org"), "o1");
  // The raw call uses the caller's time-out, here 45 seconds, instead of a fixed one.
  EXPECT_THAT(transport->timeouts(), ElementsAre(45));

  EXPECT_THAT([&] { (void)tools.callData(kMapTool, NoInput{}, 10, 45); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable,
                                              "Velto's answer to velto_memory_map couldn't be "
                                              "read. This app may need an update.")));
  // The oversized answer did come from the server: the limit rejects what comes back and doesn't
  // hold the request.
  EXPECT_EQ(core.requestCount(), 2u);
}

TEST_F(OwnerRoutesTest, RawToolCallRefusesBadLimitsAndTimeoutsBeforeSending) {
  struct Case {
    std::int64_t limit;
    double timeout;
    const char* rule;
  };
  // Each case lies just outside its range. The limit runs from 1 to 16,000,000 bytes, and the
  // largest value is accepted in the test after this one. The time-out must be above 0 and at most
  // 120 seconds, so 120.5 is refused.
  const Case cases[] = {
      {0, 30, "a bounded answer"},
      {16'000'001, 30, "a bounded answer"},
      {100, 0, "a timeout of up to two minutes"},
      {100, 120.5, "a timeout of up to two minutes"},
  };
  const auto tools = client();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    ScopedContractRecorder recorder;
    EXPECT_THROW((void)tools.callData(kMapTool, NoInput{}, c.limit, c.timeout), UnexpectedFailure);
    ASSERT_EQ(recorder.violations().size(), 1u);
    EXPECT_EQ(recorder.violations()[0].message(), c.rule);
  }
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST_F(OwnerRoutesTest, RawToolCallSendsAnEmptyTokenAfterReportingIt) {
  core.on("POST", "/agent/api/v1/velto_memory_map", Reply::text("{}"));
  auto empty = std::make_shared<FakeTokenProvider>("");
  const ToolClient tools({.server = VeltoServer::fromOrigin(core.origin()),
                          .tokens = empty,
                          .http = http});
  // The missing token is recorded as a broken precondition, but unlike a bad limit it doesn't stop
  // the call: the request goes out and its answer is returned.
  EXPECT_EQ(tools.callData(kMapTool, NoInput{}, 16'000'000, 30), "{}");
  EXPECT_THAT(violations(), ElementsAre(IsViolationAt(ContractKind::precondition,
                                                      "VeltoClient/tool_client.cpp")));
  EXPECT_EQ(violations()[0].message(), "a token to call with");
  EXPECT_EQ(core.requestCount(), 1u);

  // The owner routes ask nothing of the token; the server decides.
  core.on("GET", "/api/v1/me", Reply::json("{}"));
  (void)tools.ownerGet<JSONValue>("/api/v1/me");
  // Still the one violation from the raw call; the owner GET with the same empty token added none.
  EXPECT_EQ(violations().size(), 1u);
}

TEST_F(OwnerRoutesTest, DepartureIsMarkedOnlyWhenARequestLeaves) {
  core.on("GET", "/api/v1/me", Reply::withStatus(500));
  const auto tools = client();
  auto refused = std::make_shared<RequestDeparture>();
  // The path breaks the route rule before anything is sent, so the departure stays unmarked.
  RequestDeparture::withCurrent(refused, [&] {
    EXPECT_THROW((void)tools.ownerGet<JSONValue>("/api/v3/me"), UnexpectedFailure);
  });
  EXPECT_FALSE(refused->mayHaveLeft());

  auto sent = std::make_shared<RequestDeparture>();
  // The server answers 500 and the call throws, yet the request had left. The mark tells these two
  // failures apart: after this one the server may have acted on the request.
  RequestDeparture::withCurrent(sent, [&] {
    EXPECT_THROW((void)tools.ownerGet<JSONValue>("/api/v1/me"), VeltoError);
  });
  EXPECT_TRUE(sent->mayHaveLeft());
}

TEST_F(OwnerRoutesTest, ScopeOfAnotherServerStopsEveryRoad) {
  // The scope was made for a different origin than the fake server's, so its chosen organisation
  // doesn't belong to the server being called. Every road must stop before sending, as the request
  // count of zero confirms.
  const auto tools = client(std::nullopt, testing::scopeChoosing("https://core.velto.app", "o2"));
  for (const Road& road : roads()) {
    SCOPED_TRACE(road.name);
    EXPECT_THROW(road.send(tools), UnexpectedFailure);
  }
  EXPECT_EQ(core.requestCount(), 0u);
}

}  // namespace
}  // namespace velto
