/*
 * Checks the two calls that bring an agent in: connecting a new one, and allowing or denying one
 * that asked. The fixture holds prepared answers by tool name, records what is sent and collects
 * contract violations. The tests go from the exact JSON sent, through answers that must not be
 * accepted, to requests refused before sending, and end by looking for a connection code in
 * everything the calls leave behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/agents/agents_api.h"
#include "client/agents/agent_connect.h"
#include "client/core/log.h"
#include "client/core/url_encoding.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* kFile = "VeltoClient/agents_api_connect.cpp";
constexpr const char* kConnected =
    R"({"agent":{"id":"a1","name":"Scout"},"code":"C-1","mcpUrl":"https://mcp.example/m"})";
// The id is in capitals while the requests use "reg_1". The answer is accepted all the same, so
// ids are matched without regard to case.
constexpr const char* kAllowed = R"({"registration":{"id":"REG_1","agentName":"Scout","status":"allowed"}})";

using AgentConnectTest = testing::AgentsAPITest;

TEST_F(AgentConnectTest, SendsTheConnectAndAllowWireForms) {
  answer("velto_agent_connect", kConnected);
  answer("velto_agent_allow", kAllowed);
  // Name and code are sent trimmed. The denial is made with a code, keys and both flags set, yet
  // only the decision and the id go out, so a refusal never passes on a code or access.
  const testing::SendCase cases[] = {
      {"connect", [&] { (void)api.connect(AgentConnectRequest::make(" Scout ", AgentKeysChoice::only({"k1"}), true)); },
       "velto_agent_connect",
       R"({"grant":{"connect":true,"keys":[{"keyId":"k1"}],"limitCeilings":{"maxRecipients":10,"runsPerHour":60},)"
       R"("maxActiveCaps":10,"maxCapTtlSeconds":86400},"name":"Scout"})"},
      {"allow", [&] { (void)api.allow(AgentAllowDecision::make("reg_1", true, " 1234 ", AgentKeysChoice::all(), true, false)); },
       "velto_agent_allow",
       R"({"approvalMode":"auto","code":"1234","connect":true,"decision":"allow","keys":"all","registrationId":"reg_1"})"},
      {"deny", [&] { (void)api.allow(AgentAllowDecision::make("reg_1", false, "1234", AgentKeysChoice::all(), true, true)); },
       "velto_agent_allow", R"({"decision":"deny","registrationId":"reg_1"})"},
  };
  expectSends(cases);
  const AgentConnection connection = api.connect(AgentConnectRequest::make("Scout", AgentKeysChoice::all(), false));
  EXPECT_EQ(connection.code, "C-1");
  EXPECT_EQ(connection.mcpUrl, "https://mcp.example/m");
  // The request is a denial, but the prepared answer says allowed. The status must come from the
  // answer and not from what was asked.
  EXPECT_EQ(api.allow(AgentAllowDecision::make("reg_1", false, std::nullopt, std::nullopt, false, false)).registration.status,
            "allowed");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AgentConnectTest, RejectsAnswersAboutNothingOrAnotherRequest) {
  const auto request = AgentConnectRequest::make("Scout", AgentKeysChoice::all(), false);
  // An empty code, an empty agent id and a missing agent each make the answer unreadable, since
  // the caller could do nothing with such a connection.
  for (const char* json : {R"({"agent":{"id":"a1","name":"S"},"code":""})", R"({"agent":{"id":"","name":"S"},"code":"c"})",
                           R"({"code":"c"})"}) {
    SCOPED_TRACE(json);
    answer("velto_agent_connect", json);
    EXPECT_THAT([&] { (void)api.connect(request); }, testing::throwsUnreadable("velto_agent_connect"));
  }
  // The answer is well formed but concerns reg_2, while reg_1 was asked about. Taking it would
  // show the decision on the wrong request.
  answer("velto_agent_allow", R"({"registration":{"id":"reg_2","agentName":"S","status":"allowed"}})");
  EXPECT_THAT([&] { (void)api.allow(AgentAllowDecision::make("reg_1", false, std::nullopt, std::nullopt, false, false)); },
              testing::throwsUnreadable("velto_agent_allow"));
}

TEST_F(AgentConnectTest, RefusesBrokenRequestsWithoutSending) {
  // Making a request does not refuse anything by itself; the check comes when it is handed to the
  // API, which is why these can be built outside the cases.
  const auto blank = AgentConnectRequest::make("  ", AgentKeysChoice::all(), false);
  const auto long81 = AgentConnectRequest::make(std::string(81, 'n'), AgentKeysChoice::all(), false);
  // The same key id is repeated 51 times, so the limit counts entries and not distinct keys.
  const auto keys51 = AgentConnectRequest::make("n", AgentKeysChoice::only(std::vector<std::string>(51, "k")), false);
  const auto noCode = AgentAllowDecision::make("r", true, "  ", std::nullopt, false, false);
  // A denial needs no code, so the slash in the id is the only thing wrong here.
  const auto badID = AgentAllowDecision::make("r/1", false, std::nullopt, std::nullopt, false, false);
  const testing::RefusedCase cases[] = {
      {"blank name", [&] { (void)api.connect(blank); }, "a named agent, and the keys it is given"},
      {"81 characters", [&] { (void)api.connect(long81); }, "a named agent, and the keys it is given"},
      {"51 keys", [&] { (void)api.connect(keys51); }, "a named agent, and the keys it is given"},
      {"no code", [&] { (void)api.allow(noCode); }, "a named request, and the code when it is allowed"},
      {"bad id", [&] { (void)api.allow(badID); }, "a named request, and the code when it is allowed"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

// Connection codes never reach a log line, a contract phrase or a failure, also when the
// server's refusal repeats the whole request it got.
TEST_F(AgentConnectTest, CodesReachNoLogOrFailure) {
  // Capturing starts before the first call, so that lines logged while sending or while handling
  // either failure are included.
  log_testing::captureLog();
  // The request body is repeated in each field that could reach a person or a log. It is
  // percent-encoded in the link so that the link stays well formed; the code has only letters,
  // digits and a hyphen, which encoding leaves as they are, so the search would still find it
  // there.
  core.onPrefix("POST", "/", [](const RecordedRequest& request) {
    const JSONValue echo(JSONValue::Object{
        {"error", JSONValue::Object{{"code", "invalid_input"},
                                    {"message", "Refused " + request.body},
                                    {"reason", "bad_code_" + request.body},
                                    {"openUrl", "https://help.example/?r=" + percentEncodeQueryComponent(request.body)}}}});
    return Reply::json(echo.encoded(), 400);
  });
  std::string seen;
  const auto error = testing::failureOf<VeltoError>(
      [&] { (void)api.allow(AgentAllowDecision::make("reg_1", true, "K7-SECRET", std::nullopt, false, false)); });
  ASSERT_TRUE(error.has_value());
  // The server's own message is replaced by the fixed text for the error code, which keeps the
  // repeated body out.
  EXPECT_EQ(error->message, VeltoError::defaultMessage(VeltoError::Code::invalidInput));
  seen += error->message + error->reason.value_or("") + error->openURL.value_or("");
  // A connect answer that cannot be read holds a code that must not show either.
  answer("velto_agent_connect", R"({"agent":{"id":"","name":"S"},"code":"K7-SECRET","mcpUrl":"https://m/K7-SECRET"})");
  const auto unreadable = testing::failureOf<VeltoError>(
      [&] { (void)api.connect(AgentConnectRequest::make("S", AgentKeysChoice::all(), false)); });
  ASSERT_TRUE(unreadable.has_value());
  seen += unreadable->message + unreadable->reason.value_or("");
  // Log lines and violations join the failure texts in one string, so a single search covers them
  // all.
  for (const std::string& line : log_testing::capturedLog()) seen += line;
  for (const ContractViolation& violation : contracts.violations()) seen += violation.description();
  log_testing::stopCapturing();
  EXPECT_THAT(seen, Not(HasSubstr("K7-SECRET")));
  // Shows that the code really was sent. Without this, the search above would also pass if the
  // request had been refused early.
  EXPECT_THAT(core.requests()[0].body, HasSubstr("K7-SECRET"));
}

}  // namespace
}  // namespace velto
