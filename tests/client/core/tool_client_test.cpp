/*
 * Drives ToolClient against a loopback fake Core server and checks what is sent, how answers are
 * decoded, and which error or contract violation a failure gives. Small records with stored forms
 * serve as inputs and answers. The fixture joins server, token provider, client identity and
 * transport, and its tests run once over plain HTTP and once over HTTPS. A test usually sets a
 * reply for a path, makes a call, then reads the recorded requests, the token provider's counts
 * and the contract recorder. Zero requests and zero token fetches are how a test shows that a
 * refusal came early.
 */
#include "client/core/tool_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/core/active_org.h"
#include "client/core/answer_cursor.h"
#include "client/core/curl_transport.h"
#include "client/core/id_checks.h"
#include "client/core/journey_context.h"
#include "client/core/request_departure.h"
#include "client/core/tool_calls.h"
#include "client/core/tool_client_options.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"
#include "tests/support/memory_defaults.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {

// Records of one tool's input and answer, declared with their stored forms.
struct Nested {
  // z stands before y, and ListInput's fields are out of order too, so a sorted body cannot come
  // from declaration order. The expected text is a, b, limit, nested, with y before z inside
  // nested.
  std::string z;
  std::string y;
};
VELTO_STORED_FIELDS(Nested, z, y)

struct ListInput {
  int limit = 0;
  std::string b;
  // Left unset, this field is missing from the sent object altogether; it is not written as null.
  std::optional<std::string> cursor;
  Nested nested;
  std::string a;
};
VELTO_STORED_FIELDS(ListInput, limit, b, cursor, nested, a)

// Inputs whose numbers cannot be written: one written straight to text, one (with a point in
// time) through its JSONValue.
struct RatioInput {
  double ratio = 0;
};
VELTO_STORED_FIELDS(RatioInput, ratio)

struct DatedRatioInput {
  Date at;
  double ratio = 0;
};
VELTO_STORED_FIELDS(DatedRatioInput, at, ratio)

// An input whose own stored coding fails, with the writer's kind of failure.
struct RefusedInput {};

template <>
struct StoredCoding<RefusedInput> {
  static JSONValue encode(const RefusedInput&) { throw EncodingError("refused by its coding"); }
  static RefusedInput decode(const JSONValue&, StoredPath&) { return {}; }
};

struct Agent {
  std::string id;
  // An answer may leave this out, and it then decodes to nullopt. The id is required: an agent
  // holding just a displayName makes the whole answer unreadable.
  std::optional<std::string> displayName;
  friend bool operator==(const Agent&, const Agent&) = default;
};
VELTO_STORED_FIELDS(Agent, id, displayName)

struct AgentList {
  std::vector<Agent> agents;
};
VELTO_STORED_FIELDS(AgentList, agents)

namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::Optional;
using ::testing::Property;
using ::testing::StrEq;
using ::testing::Throws;
using ::testing::ThrowsMessage;

// Expected violations are matched with this file name as well as their rule.
constexpr const char* kToolFile = "VeltoClient/tool_client.cpp";
const std::string kAgentsPath = "/agent/api/v1/velto_agent_list";
// The second agent has no displayName, to cover the optional field. The text's byte length also
// serves as the exact limit in AnswersPastTheirBoundAreUnreadable, which takes it from size(), so
// the text can change without touching that test.
const std::string kAgentsAnswer = R"({"agents":[{"id":"a1","displayName":"Ada"},{"id":"a2"}]})";

// Hands the fake server's CA file to the transport, so that the HTTPS runs can check its
// certificate against a known issuer.
VeltoHTTP::Options trustingTheTestCA() {
  VeltoHTTP::Options options;
  options.extraCAFile = FakeCoreServer::caFile();
  return options;
}

// A ToolClient against the loopback fake Core server, over plain HTTP or HTTPS.
class ToolClientTest : public ::testing::TestWithParam<bool> {
 protected:
  // The test parameter picks the scheme, true for HTTPS. It can be read this early because
  // googletest sets it before it constructs the fixture.
  ToolClientTest() : core(FakeCoreServer::Options{.https = GetParam()}) {}

  [[nodiscard]] VeltoServer server() const { return VeltoServer::fromOrigin(core.origin()); }
  // Clients made here are given the same token provider and transport, so fetch and renewal counts
  // add up over the clients of one test.
  [[nodiscard]] ToolClient client(std::optional<std::string> org = std::nullopt,
                                  std::shared_ptr<ActiveOrg> scope = nullptr) const {
    return ToolClient({.server = server(),
                       .tokens = tokens,
                       .http = http,
                       .org = std::move(org),
                       .scope = std::move(scope)});
  }
  // A scope of `origin` with ann bound and `choice` chosen.
  [[nodiscard]] static std::shared_ptr<ActiveOrg> scopeChoosing(const std::string& origin,
                                                                const std::string& choice) {
    auto scope = std::make_shared<ActiveOrg>(VeltoServer::fromOrigin(origin),
                                             std::make_shared<MemoryDefaults>());
    // o9 is bound beside the choice so that a test can later switch to a second org of the same
    // user.
    static_cast<void>(scope->bind("ann", {choice, "o9"}));
    scope->choose(choice);
    return scope;
  }

  // Declared first, so it is built before the server, tokens and transport and destroyed after
  // them. Tests that expect violations in a loop put a recorder of their own inside the loop body.
  ScopedContractRecorder contracts;
  FakeCoreServer core;
  std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();
  // Must stay above http, whose initializer reads it: members are initialised in the order of
  // their declaration, and swapping the two would pass on an object not yet constructed.
  const ClientIdentity identity = ClientIdentity::make(
      "mac", "2.4", "311", std::nullopt, "0b6a2c8e-4f1d-4a57-9d3c-2e8f6a1b7c90");
  VeltoHTTP http{trustingTheTestCA(), identity};
};

INSTANTIATE_TEST_SUITE_P(Transports, ToolClientTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "https" : "http"; });

TEST_P(ToolClientTest, SendsSortedInputWithEveryHeaderAndDecodesTheAnswer) {
  core.on("POST", kAgentsPath, Reply::json(kAgentsAnswer));
  // The client's own org and the scope's choice differ, so that x-velto-org and
  // x-velto-default-org cannot be mistaken for one another below.
  const auto tools = client("o1", scopeChoosing(core.origin(), "o2"));

  const ListInput input{.limit = 50, .b = "B", .cursor = std::nullopt,
                        .nested = {.z = "Z", .y = "Y"}, .a = "A"};
  // The counter belongs to the class and may already have been raised by earlier tests, so the
  // check is on its growth by one rather than on its value.
  const std::uint64_t inPlace = AnswerCursor::inPlaceCount();
  const auto answer = tools.call<AgentList>("velto_agent_list", input, 30);

  EXPECT_THAT(answer.agents, ElementsAre(Agent{"a1", "Ada"}, Agent{"a2", std::nullopt}));
  // An answer of an announced length is decoded in the buffer it was read into.
  EXPECT_EQ(AnswerCursor::inPlaceCount(), inPlace + 1);
  ASSERT_EQ(core.requestCount(), 1u);
  const auto sent = core.lastRequest();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, kAgentsPath);
  EXPECT_EQ(sent.body, R"({"a":"A","b":"B","limit":50,"nested":{"y":"Y","z":"Z"}})");
  EXPECT_EQ(sent.header("accept"), "application/json");
  EXPECT_EQ(sent.header("content-type"), "application/json");
  EXPECT_EQ(sent.header("authorization"), "Bearer token-1");
  EXPECT_EQ(sent.header("x-velto-org"), "o1");
  EXPECT_EQ(sent.header("x-velto-default-org"), "o2");
  EXPECT_EQ(sent.header("x-velto-client"), "mac/2.4 (311)");
  EXPECT_EQ(sent.header("x-velto-install"), "0b6a2c8e-4f1d-4a57-9d3c-2e8f6a1b7c90");
  EXPECT_EQ(sent.header("x-velto-attempt"), "1");
  EXPECT_EQ(sent.header("x-velto-journey"), std::nullopt);
  const auto requestID = sent.header("x-velto-request-id");
  ASSERT_TRUE(requestID.has_value());
  EXPECT_EQ(lowercasedUUID(*requestID), requestID);
  EXPECT_EQ(tokens->fetches(), 1);
  EXPECT_EQ(tokens->renewals(), 0);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_P(ToolClientTest, SendsNoInputAsAnEmptyObjectAndTakesJSONValues) {
  core.on("POST", "/agent/api/v1/velto_directory", Reply::json(R"({"rows":[1,2]})"));
  const auto tools = client();

  const JSONValue answer = tools.call<JSONValue>("velto_directory");
  EXPECT_EQ(answer, JSONValue(JSONValue::Object{{"rows", JSONValue::Array{1, 2}}}));
  EXPECT_EQ(core.lastRequest().body, "{}");

  // Keys are given as b before a, and d before c inside. The expected body shows sorting at both
  // depths for a ready JSONValue too.
  const JSONValue input(JSONValue::Object{{"b", 1}, {"a", JSONValue::Object{{"d", 1}, {"c", 2}}}});
  static_cast<void>(tools.call<JSONValue>("velto_directory", input, 45));
  EXPECT_EQ(core.lastRequest().body, R"({"a":{"c":2,"d":1},"b":1})");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_P(ToolClientTest, JoinsTheCallersJourneyAndKeepsHeadersTheCallerSet) {
  core.on("POST", kAgentsPath, Reply::json(kAgentsAnswer));
  const auto tools = client();
  const JourneyContext journey = JourneyContext::fresh(Journey::chatList);

  // Both calls run under one current journey, so they send its request id and the attempt number
  // counts on from call to call: 1, then 2. Without a journey around it, a call starts again at
  // attempt 1 with an id of its own.
  JourneyContext::withCurrent(journey, [&] {
    static_cast<void>(tools.call<AgentList>("velto_agent_list"));
    static_cast<void>(tools.call<AgentList>("velto_agent_list"));
  });
  const auto sent = core.requests();
  ASSERT_EQ(sent.size(), 2u);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sent[i].header("x-velto-request-id"), journey.requestID());
    EXPECT_EQ(sent[i].header("x-velto-attempt"), std::to_string(i + 1));
    EXPECT_EQ(sent[i].header("x-velto-journey"), "chat.list");
  }

  // A road that sets a stamping header itself keeps its value.
  core.clearRequests();
  // The builder is handed the token and makes the whole request, which is why it writes the
  // Authorization header, the timeout and the body itself.
  const auto answer = tools.exchange(
      [&](const std::string& token) {
        auto request = VeltoHTTP::request(core.url(kAgentsPath), "POST", 30);
        request.setHeader("Authorization", "Bearer " + token);
        request.setHeader("X-Velto-Request-Id", "caller-id");
        request.body = "{}";
        return request;
      },
      {});
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(core.lastRequest().header("x-velto-request-id"), "caller-id");
}

TEST_P(ToolClientTest, RenewsTheTokenOnceAfterAFirst401) {
  // The trace is: token-1 is fetched and sent as attempt 1, the 401 hands token-1 to the renewal,
  // and token-2 goes out as attempt 2 under the same request id. The renewal is not a fetch, so
  // fetches stays at 1.
  core.on("POST", kAgentsPath,
          FakeCoreServer::inTurn({Reply::json(R"({"error":"unauthorized"})", 401),
                                  Reply::json(kAgentsAnswer)}));
  const auto answer = client().call<AgentList>("velto_agent_list", NoInput{}, 30);

  EXPECT_EQ(answer.agents.size(), 2u);
  const auto sent = core.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].header("authorization"), "Bearer token-1");
  EXPECT_EQ(sent[1].header("authorization"), "Bearer token-2");
  EXPECT_EQ(sent[0].path, kAgentsPath);
  EXPECT_EQ(sent[1].path, kAgentsPath);
  EXPECT_EQ(sent[0].header("x-velto-request-id"), sent[1].header("x-velto-request-id"));
  EXPECT_EQ(sent[0].header("x-velto-attempt"), "1");
  EXPECT_EQ(sent[1].header("x-velto-attempt"), "2");
  EXPECT_EQ(sent[1].body, "{}");
  EXPECT_EQ(tokens->fetches(), 1);
  EXPECT_THAT(tokens->refused(), ElementsAre("token-1"));
}

// The route's path is put together on the stack for names of a usual length, and on the heap
// past them.
TEST_P(ToolClientTest, PostsToTheRouteOfAToolWhateverTheLengthOfItsName) {
  // The route's prefix is 14 characters, so names of 113, 114 and 115 give paths of 127, 128 and
  // 129, one on either side of 128. 7 and 300 stand for a short name and one far past that length.
  for (const std::size_t length : {7, 113, 114, 115, 300}) {
    SCOPED_TRACE(length);
    // "velto_" takes 6 characters and the rest is filled with t, so 7 leaves a single one. A
    // length under 6 must not be added to the list: the subtraction is unsigned and would wrap to
    // a huge count.
    const std::string name = "velto_" + std::string(length - 6, 't');
    const std::string path = "/agent/api/v1/" + name;
    core.on("POST", path, Reply::json("{}"));
    core.clearRequests();
    static_cast<void>(client().call<JSONValue>(Tool(name), NoInput{}, 30));
    ASSERT_EQ(core.requestCount(), 1u);
    EXPECT_EQ(core.lastRequest().path, path);
  }
}

TEST_P(ToolClientTest, A401AfterTheRenewalEndsTheSession) {
  core.on("POST", kAgentsPath, Reply::withStatus(401));
  EXPECT_THAT([&] { static_cast<void>(client().call<AgentList>("velto_agent_list")); },
              Throws<VeltoError>(AllOf(
                  IsVeltoError(VeltoError::Code::unauthorized, "Your session ended. Sign in again."),
                  Field(&VeltoError::status, Optional(401)))));
  // The second 401 does not start another renewal. Two requests and one renewal are the most a
  // call makes here; without that limit a server that keeps refusing would keep the call going
  // round.
  EXPECT_EQ(core.requestCount(), 2u);
  EXPECT_EQ(tokens->renewals(), 1);
}

TEST_P(ToolClientTest, MapsRefusedAndUnreadableAnswers) {
  struct Case {
    std::string name;
    Reply reply;
    VeltoError::Code code;
    std::string message;
  };
  const std::string unreadable =
      "Velto's answer to velto_agent_list couldn't be read. This app may need an update.";
  // The 403, 404 and 503 are mapped by status, with the server's own message where the body holds
  // one and the code's default message otherwise. The others are unreadable and name the tool,
  // except 600, whose message names the host because the answer was not taken as HTTP at all.
  const Case cases[] = {
      {"403", Reply::withStatus(403), VeltoError::Code::notAllowed,
       std::string(VeltoError::defaultMessage(VeltoError::Code::notAllowed))},
      {"404 with the server's words",
       Reply::json(R"({"error":{"code":"not_found","message":"No such agent."}})", 404),
       VeltoError::Code::notFound, "No such agent."},
      {"503", Reply::withStatus(503), VeltoError::Code::unavailable,
       std::string(VeltoError::defaultMessage(VeltoError::Code::unavailable))},
      {"empty 200", Reply::withStatus(200), VeltoError::Code::unreadable, unreadable},
      {"200 of another shape", Reply::json(R"({"agents":{"id":"a1"}})"),
       VeltoError::Code::unreadable, unreadable},
      {"200 missing a required field", Reply::json(R"({"agents":[{"displayName":"A"}]})"),
       VeltoError::Code::unreadable, unreadable},
      {"200 that is not JSON", Reply::text("<html>"), VeltoError::Code::unreadable, unreadable},
      // Neither an answer nor a failure the server meant; none may break a rule of ours.
      {"304", Reply::withStatus(304), VeltoError::Code::unreadable, unreadable},
      {"302 without a Location", Reply::withStatus(302), VeltoError::Code::unreadable, unreadable},
      {"600", Reply::withStatus(600), VeltoError::Code::unreadable,
       "127.0.0.1's answer wasn't HTTP."},
  };
  const auto tools = client();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core.clearRequests();
    core.on("POST", kAgentsPath, c.reply);
    // The provider is shared by the cases, so its count is compared with the value before the
    // call. None of these statuses may lead to a renewal; that is kept for a 401.
    const int renewalsBefore = tokens->renewals();
    EXPECT_THAT([&] { static_cast<void>(tools.call<AgentList>("velto_agent_list")); },
                Throws<VeltoError>(IsVeltoError(c.code, c.message)));
    // One request per case: the 503 is not tried again, and the 302 has no Location to follow.
    EXPECT_EQ(core.requestCount(), 1u);
    EXPECT_EQ(tokens->renewals(), renewalsBefore);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A tool's answer is read up to its bound (64 MiB unless the caller sets one): past it the
// call fails as unreadable naming the tool, announced or not, and the rest is never read.
TEST_P(ToolClientTest, AnswersPastTheirBoundAreUnreadable) {
  const std::string unreadable =
      "Velto's answer to velto_agent_list couldn't be read. This app may need an update.";
  const auto tools = client();
  EXPECT_EQ(tools.answerBound(), 64 * 1024 * 1024);
  for (const bool announced : {false, true}) {
    SCOPED_TRACE(announced ? "with a length" : "chunked");
    // 100,000,000 bytes is past the default bound of 67,108,864. With a length announced the
    // excess can be known from the headers; chunked, it shows only while the body is being read.
    Reply huge = Reply::generated(100'000'000, "application/json");
    if (!announced) huge.chunked();
    core.on("POST", kAgentsPath, huge);
    EXPECT_THAT([&] { static_cast<void>(tools.call<JSONValue>("velto_agent_list")); },
                Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable, unreadable)));
  }

  // A bound the caller sets holds for copies made for an org; an answer of exactly the
  // bound is read.
  auto bounded = client();
  // The bound is inclusive: a limit equal to the answer's size lets it through, and one byte less
  // fails. The reply is chunked, so no announced length can settle the matter beforehand.
  bounded.setAnswerBound(static_cast<std::int64_t>(kAgentsAnswer.size()));
  core.on("POST", kAgentsPath, Reply::json(kAgentsAnswer).chunked());
  EXPECT_EQ(bounded.inOrg("o1").call<AgentList>("velto_agent_list").agents.size(), 2u);
  // The org copy is made anew after this change, so it carries the new bound. Nothing here says
  // that a copy made earlier would follow it.
  bounded.setAnswerBound(static_cast<std::int64_t>(kAgentsAnswer.size()) - 1);
  EXPECT_THAT([&] { static_cast<void>(bounded.inOrg("o1").call<AgentList>("velto_agent_list")); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable, unreadable)));
  EXPECT_EQ(core.lastRequest().header("x-velto-org"), "o1");

  // Zero is reported and ignored, leaving the last bound in place. It comes last so that the
  // recorder holds this one violation and nothing from the calls above.
  bounded.setAnswerBound(0);
  EXPECT_EQ(bounded.answerBound(), static_cast<std::int64_t>(kAgentsAnswer.size()) - 1);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a bounded answer has a positive limit", kToolFile)));
}

TEST_P(ToolClientTest, RefusesTimeoutsOutsideTwoMinutesBeforeEncodingOrSending) {
  core.on("POST", kAgentsPath, Reply::json(kAgentsAnswer));
  const auto tools = client();
  // An input that cannot be written: the timeout is checked before it is looked at.
  const JSONValue unwritable(JSONValue::Object{{"x", std::nan("")}});
  // The list covers zero, a negative, just over the limit, NaN and infinity. NaN matters because
  // its comparisons are false, so a check that only looked for too small or too large would let it
  // pass.
  for (const double timeout : {0.0, -1.0, 120.001, std::nan(""), HUGE_VAL}) {
    SCOPED_TRACE(timeout);
    // A new recorder for each round lets ElementsAre expect exactly one violation, not those
    // gathered in earlier rounds.
    ScopedContractRecorder local;
    EXPECT_THROW(static_cast<void>(tools.call<JSONValue>("velto_agent_list", unwritable, timeout)),
                 UnexpectedFailure);
    EXPECT_THAT(local.violations(),
                ElementsAre(IsViolation(ContractKind::precondition,
                                        "a timeout of up to two minutes", kToolFile)));
  }
  EXPECT_EQ(core.requestCount(), 0u);
  EXPECT_EQ(tokens->fetches(), 0);

  // Exactly 120 seconds is still allowed. This call also shows that the zero counts above came
  // from the refusals and not from a server that could not be reached.
  static_cast<void>(tools.call<JSONValue>("velto_agent_list", NoInput{}, 120));
  EXPECT_EQ(core.requestCount(), 1u);
}

TEST_P(ToolClientTest, RefusesABadOrgOrAForeignScopeBeforeSending) {
  core.on("POST", kAgentsPath, Reply::json(kAgentsAnswer));
  struct Case {
    std::string name;
    std::optional<std::string> org;
    bool foreignScope;
    std::string rule;
  };
  const Case cases[] = {
      {"empty org", "", false, "an org is named by its id"},
      {"org of 65 characters", std::string(65, 'o'), false, "an org is named by its id"},
      {"scope of another server", std::nullopt, true, "the scope kept for this server"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedContractRecorder local;
    // The choice o2 is an acceptable org in itself, so the scope's origin is the one thing wrong
    // in this case.
    const auto scope = c.foreignScope ? scopeChoosing("https://elsewhere.example.com", "o2")
                                      : nullptr;
    const auto tools = client(c.org, scope);  // reported here, and again by each call
    EXPECT_THROW(static_cast<void>(tools.call<AgentList>("velto_agent_list")), UnexpectedFailure);
    const auto violation = IsViolation(ContractKind::precondition, c.rule, kToolFile);
    EXPECT_THAT(local.violations(), ElementsAre(violation, violation));
  }
  EXPECT_EQ(core.requestCount(), 0u);
  EXPECT_EQ(tokens->fetches(), 0);

  // 64 characters is an org; the scope of this very server is fine.
  static_cast<void>(client(std::string(64, 'o'), scopeChoosing(core.origin(), "o2"))
                        .call<AgentList>("velto_agent_list"));
  EXPECT_EQ(core.requestCount(), 1u);
}

TEST_P(ToolClientTest, RefusesInputsThatAreNotJSONObjects) {
  const auto tools = client();
  const std::string notAnObject = "A tool's input is a JSON object, and velto_agent_list's was not.";
  struct Case {
    std::string name;
    JSONValue input;
    std::string message;
  };
  // The string case holds the text {} to show that the value's kind decides, not what its text
  // would parse to. The last case is an object, so it passes that check and fails only when its
  // NaN is written, hence the other message.
  const Case cases[] = {
      {"array", JSONValue(JSONValue::Array{1}), notAnObject},
      {"string", JSONValue("{}"), notAnObject},
      {"number", JSONValue(1), notAnObject},
      {"null", JSONValue(), notAnObject},
      {"NaN inside", JSONValue(JSONValue::Object{{"n", JSONValue::Array{std::nan("")}}}),
       "This app couldn't write the request for velto_agent_list."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither a status nor a reason is set, because the failure arises before there is any answer
    // to take them from.
    EXPECT_THAT([&] { static_cast<void>(tools.call<JSONValue>("velto_agent_list", c.input, 30)); },
                Throws<VeltoError>(AllOf(IsVeltoError(VeltoError::Code::invalidInput, c.message),
                                         Field(&VeltoError::status, std::nullopt),
                                         Field(&VeltoError::reason, std::nullopt))));
  }
  // A record type that is not an object in its stored form fails the same way.
  EXPECT_THAT([&] {
    static_cast<void>(tools.call<JSONValue>("velto_agent_list", std::vector<int>{1, 2}, 30));
  }, Throws<VeltoError>(IsVeltoError(VeltoError::Code::invalidInput, notAnObject)));
  // So does a record holding a number that cannot be written, however it is written; a
  // failure of the input's own coding passes through as it is.
  const std::string unwritable = "This app couldn't write the request for velto_agent_list.";
  // JSON has no form for NaN or infinity, so both count as unwritable. RatioInput and
  // DatedRatioInput take the two ways of writing and must end in the same error.
  EXPECT_THAT([&] {
    static_cast<void>(tools.call<JSONValue>("velto_agent_list", RatioInput{.ratio = std::nan("")}, 30));
  }, Throws<VeltoError>(IsVeltoError(VeltoError::Code::invalidInput, unwritable)));
  EXPECT_THAT([&] {
    static_cast<void>(tools.call<JSONValue>(
        "velto_agent_list", DatedRatioInput{.at = Date{}, .ratio = HUGE_VAL}, 30));
  }, Throws<VeltoError>(IsVeltoError(VeltoError::Code::invalidInput, unwritable)));
  EXPECT_THAT([&] { static_cast<void>(tools.call<JSONValue>("velto_agent_list", RefusedInput{}, 30)); },
              ThrowsMessage<EncodingError>(StrEq("refused by its coding")));
  // No reply was set for the path, as no request is expected: the input is written before a token
  // is fetched, so a bad one costs neither.
  EXPECT_EQ(core.requestCount(), 0u);
  EXPECT_EQ(tokens->fetches(), 0);
}

TEST_P(ToolClientTest, RefusesLineBreaksInHeaderValuesBeforeAnythingLeaves) {
  core.on("POST", kAgentsPath, Reply::json(kAgentsAnswer));
  struct Case {
    std::string name;
    std::string token;
    std::optional<std::string> org;
  };
  // Sent as it stands, the first token would end its header at the CR LF and begin another. The
  // NUL case gives its length of 3, since a string made from the bare literal would stop at the
  // NUL and hold just "t".
  const Case cases[] = {
      {"token with CR LF", "t\r\nX-Injected: 1", std::nullopt},
      {"token with NUL", std::string("t\0u", 3), std::nullopt},
      {"org with LF", "token-1", "o1\nx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedContractRecorder local;
    auto base = ToolClient({.server = server(),
                            .tokens = std::make_shared<FakeTokenProvider>(c.token),
                            .http = http});
    const auto tools = c.org ? base.inOrg(*c.org) : base;
    const auto departure = std::make_shared<RequestDeparture>();
    RequestDeparture::withCurrent(departure, [&] {
      EXPECT_THROW(static_cast<void>(tools.call<AgentList>("velto_agent_list")), UnexpectedFailure);
    });
    EXPECT_FALSE(departure->mayHaveLeft());
    // Contains is used instead of ElementsAre because inOrg may report the org text under a rule
    // of its own as well.
    EXPECT_THAT(local.violations(),
                testing::Contains(IsViolation(ContractKind::precondition,
                                              "a header holds no line break or NUL", kToolFile)));
  }
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST_P(ToolClientTest, ReportsAnEmptyTokenAndStillSends) {
  core.on("POST", kAgentsPath, Reply::json(kAgentsAnswer));
  const ToolClient tools({.server = server(),
                          .tokens = std::make_shared<FakeTokenProvider>(""),
                          .http = http});
  static_cast<void>(tools.call<AgentList>("velto_agent_list"));
  EXPECT_EQ(core.requestCount(), 1u);
  // Matched without a space after Bearer: with an empty token that space ends the value, and HTTP
  // does not count trailing whitespace as part of it.
  EXPECT_THAT(core.lastRequest().header("authorization"), Optional(testing::StartsWith("Bearer")));
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a token to call with",
                                      kToolFile)));
}

TEST_P(ToolClientTest, MarksTheDepartureJustBeforeARequestIsHandedOver) {
  const auto tools = client();
  const auto callWith = [&](const std::shared_ptr<RequestDeparture>& departure) {
    RequestDeparture::withCurrent(departure, [&] {
      static_cast<void>(tools.call<AgentList>("velto_agent_list"));
    });
  };
  const VeltoError offline(VeltoError::Code::offline, "This device is offline.");

  {  // The token cannot be had: nothing left, the provider's failure unchanged.
    // This block runs first, while no request has been made, so the zero count holds here and the
    // count of 1 in the next block needs no clearing.
    tokens->failFetchWith(std::make_exception_ptr(offline));
    const auto departure = std::make_shared<RequestDeparture>();
    EXPECT_THAT([&] { callWith(departure); }, Throws<VeltoError>(testing::Eq(offline)));
    EXPECT_FALSE(departure->mayHaveLeft());
    EXPECT_EQ(core.requestCount(), 0u);
    // Cleared because the blocks share the provider: the next one needs a working fetch, so that
    // its failure can only be the renewal's.
    tokens->failFetchWith(nullptr);
  }
  {  // The renewal fails after a 401: one request left.
    core.on("POST", kAgentsPath, Reply::withStatus(401));
    tokens->failRenewalWith(std::make_exception_ptr(offline));
    const auto departure = std::make_shared<RequestDeparture>();
    EXPECT_THAT([&] { callWith(departure); }, Throws<VeltoError>(testing::Eq(offline)));
    EXPECT_TRUE(departure->mayHaveLeft());
    EXPECT_EQ(core.requestCount(), 1u);
    tokens->failRenewalWith(nullptr);
  }
  {  // The connection drops without an answer.
    core.on("POST", kAgentsPath, Reply::hangUp());
    const auto departure = std::make_shared<RequestDeparture>();
    EXPECT_THROW(callWith(departure), VeltoError);
    // The server may have acted on the request before it dropped the connection, and the client
    // cannot tell. The mark therefore stays set although the call failed.
    EXPECT_TRUE(departure->mayHaveLeft());
  }
  {  // Success.
    core.on("POST", kAgentsPath, Reply::json(kAgentsAnswer));
    const auto departure = std::make_shared<RequestDeparture>();
    callWith(departure);
    EXPECT_TRUE(departure->mayHaveLeft());
  }
  EXPECT_EQ(RequestDeparture::current(), nullptr);  // the binding ended with its scope
}

TEST_P(ToolClientTest, FollowsRedirectsOnlyWithinTheOrigin) {
  // A 307 keeps the method and body, so the second address is set up for POST and must receive the
  // same {} again.
  core.on("POST", kAgentsPath, Reply::redirect(307, "/agent/api/v1/velto_agent_list_moved"));
  core.on("POST", "/agent/api/v1/velto_agent_list_moved", Reply::json(kAgentsAnswer));
  const auto tools = client();
  EXPECT_EQ(tools.call<AgentList>("velto_agent_list").agents.size(), 2u);
  ASSERT_EQ(core.requestCount(), 2u);
  EXPECT_EQ(core.lastRequest().path, "/agent/api/v1/velto_agent_list_moved");
  EXPECT_EQ(core.lastRequest().header("authorization"), "Bearer token-1");
  EXPECT_EQ(core.lastRequest().body, "{}");

  // The same server under another host name is another origin: the token must not follow.
  core.clearRequests();
  // localhost leads to the same server, where the moved path still answers. Had the redirect been
  // followed, the call would have succeeded with two requests, so the count of 1 below shows that
  // it was not.
  core.on("POST", kAgentsPath,
          Reply::redirect(307, core.originAs("localhost") + "/agent/api/v1/velto_agent_list_moved"));
  EXPECT_THAT([&] { static_cast<void>(tools.call<AgentList>("velto_agent_list")); },
              Throws<VeltoError>(Field(&VeltoError::code, VeltoError::Code::offline)));
  EXPECT_EQ(core.requestCount(), 1u);
}

TEST_P(ToolClientTest, SendsBothOrgHeadersAndInOrgDropsTheScope) {
  core.on("POST", kAgentsPath, Reply::json(kAgentsAnswer));
  const auto scope = scopeChoosing(core.origin(), "o2");
  const auto scoped = client(std::nullopt, scope);

  static_cast<void>(scoped.call<AgentList>("velto_agent_list"));
  EXPECT_EQ(core.lastRequest().header("x-velto-default-org"), "o2");
  EXPECT_EQ(core.lastRequest().header("x-velto-org"), std::nullopt);

  scope->choose(std::nullopt);  // read when each request is made
  static_cast<void>(scoped.call<AgentList>("velto_agent_list"));
  EXPECT_EQ(core.lastRequest().header("x-velto-default-org"), std::nullopt);
  // An org is chosen again before inOrg is tried. Otherwise the missing default-org header below
  // could mean merely that nothing was chosen, and not that the copy had dropped the scope.
  scope->choose("o9");

  const auto inOrg = scoped.inOrg("o3");
  EXPECT_EQ(inOrg.scope(), nullptr);
  EXPECT_EQ(inOrg.server(), scoped.server());
  static_cast<void>(inOrg.call<AgentList>("velto_agent_list"));
  EXPECT_EQ(core.lastRequest().header("x-velto-org"), "o3");
  EXPECT_EQ(core.lastRequest().header("x-velto-default-org"), std::nullopt);

  // inOrg with a text that is not an org id is reported, and the copy still acts in it.
  const auto spaced = scoped.inOrg("o 4");
  static_cast<void>(spaced.call<AgentList>("velto_agent_list"));
  EXPECT_EQ(core.lastRequest().header("x-velto-org"), "o 4");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "an org by its id", kToolFile)));
}

// Records the directory phase of the running journey whenever the token is renewed.
class PhaseRecordingTokens final : public AccessTokenProvider {
 public:
  std::string accessToken() override { return "token-1"; }
  // Runs in the middle of a call, between the 401 and the second request, so it sees the phase as
  // the client left it at that moment. A missing journey or phase holder is recorded as nullopt.
  std::string renewAccessToken(const std::string&) override {
    const auto context = JourneyContext::current();
    phaseAtRenewal = context && context->directoryPhase() ? context->directoryPhase()->phase()
                                                          : std::nullopt;
    renewed = true;
    return "token-2";
  }
  bool renewed = false;
  // Starts at a value the test does not expect, so that the nullopt check cannot pass on a field
  // nobody wrote.
  std::optional<DirectoryTimeoutPhase> phaseAtRenewal = DirectoryTimeoutPhase::renewal;
};

TEST_P(ToolClientTest, MarksTheDirectoryPhaseOnlyForTheDirectoryTool) {
  // The 401 forces a renewal inside the call, which gives the provider its chance to look at the
  // phase.
  const auto renewThenAnswer =
      FakeCoreServer::inTurn({Reply::withStatus(401), Reply::json(R"({"rows":[]})")});
  core.on("POST", "/agent/api/v1/velto_directory", renewThenAnswer);
  core.on("POST", "/agent/api/v1/velto_spaces", Reply::json("{}"));
  const auto recording = std::make_shared<PhaseRecordingTokens>();
  const ToolClient tools({.server = server(), .tokens = recording, .http = http});
  const JourneyContext chatList = JourneyContext::fresh(Journey::chatList);

  JourneyContext::withCurrent(chatList, [&] {
    static_cast<void>(tools.call<JSONValue>("velto_directory"));
  });
  ASSERT_TRUE(recording->renewed);
  EXPECT_EQ(recording->phaseAtRenewal, std::nullopt);  // cleared by the first 401
  // The phase was empty at the renewal and is transport now, so the second request marked it
  // again, and the mark outlives the call.
  EXPECT_EQ(chatList.directoryPhase()->phase(), DirectoryTimeoutPhase::transport);

  // A new journey is needed because chatList already carries a mark. It is of the same kind, which
  // leaves the tool's name as the difference that keeps the phase empty.
  const JourneyContext other = JourneyContext::fresh(Journey::chatList);
  JourneyContext::withCurrent(other, [&] {
    static_cast<void>(tools.call<JSONValue>("velto_spaces"));
  });
  EXPECT_EQ(other.directoryPhase()->phase(), std::nullopt);
}

}  // namespace
}  // namespace velto
