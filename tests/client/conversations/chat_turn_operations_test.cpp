/*
 * Checks how ChatAPI::turnSent turns a server answer into a lookup result: a successful answer
 * means found, a 404 not_found means absent, and another failure is thrown. Each test sets the
 * answer for kPath before the call and then reads the recorded requests. Refused arguments must
 * leave no request, only a violation in the contract recorder.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/conversations/chat_api.h"
#include "client/core/core_client.h"
#include "client/core/curl_transport.h"
#include "client/core/tool_client_options.h"
#include "client/core/velto_error.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "contract/unexpected_failure.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"

namespace velto {
namespace {

constexpr const char *kConversation = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
constexpr const char *kPath = "/agent/api/v1/velto_turn_show";

// Member order matters: api is initialized from server, tokens and http, so it is declared last.
// The recorder comes first and thus outlives them all.
class ChatTurnSentTest : public ::testing::Test {
protected:
  ScopedContractRecorder contracts;
  FakeCoreServer server;
  std::shared_ptr<FakeTokenProvider> tokens =
      std::make_shared<FakeTokenProvider>();
  VeltoHTTP http{VeltoHTTP::Options{}};
  ChatAPI api{
      ToolClient({.server = VeltoServer::fromOrigin(server.origin()),
                  .tokens = tokens,
                  .http = http}),
      CoreClient(VeltoServer::fromOrigin(server.origin()), tokens, http),
      std::nullopt};
};

// The answer says nothing about a turn, so success alone decides. The spaces around the key must
// reach the server, since a trimmed key would be a different key.
TEST_F(ChatTurnSentTest, AnyAnswerIsFoundAndSendsBothKeysUnchanged) {
  server.on("POST", kPath, Reply::json(R"({"unexpected":[1,2]})"));
  EXPECT_EQ(api.turnSent(kConversation, " key-1 "), ChatSendLookup::found);
  ASSERT_EQ(server.requestCount(), 1u);
  const JSONValue body = JSONValue::parse(server.lastRequest().body);
  EXPECT_EQ(body["conversationId"].string(), kConversation);
  EXPECT_EQ(body["clientMessageKey"].string(), " key-1 ");
}

// Absent is reserved for the server saying there is no such send. If a conflict were reported as
// absent too, a caller could not tell an unsent message from a failed lookup.
TEST_F(ChatTurnSentTest, NotFoundIsAbsentOtherFailuresPropagate) {
  server.on("POST", kPath, Reply::json(R"({"error":"not_found"})", 404));
  EXPECT_EQ(api.turnSent(kConversation, "k"), ChatSendLookup::absent);

  server.on("POST", kPath, Reply::json(R"({"error":"conflict"})", 409));
  try {
    (void)api.turnSent(kConversation, "k");
    ADD_FAILURE() << "expected a failure";
  } catch (const VeltoError &error) {
    EXPECT_NE(error.code, VeltoError::Code::notFound);
  }
}

// The key may be neither empty nor 201 characters long. The recorder holds one violation per call,
// in call order.
TEST_F(ChatTurnSentTest, BrokenArgumentsThrowBeforeSending) {
  EXPECT_THROW((void)api.turnSent("not-a-uuid", "k"), UnexpectedFailure);
  EXPECT_THROW((void)api.turnSent(kConversation, ""), UnexpectedFailure);
  EXPECT_THROW((void)api.turnSent(kConversation, std::string(201, 'k')),
               UnexpectedFailure);
  EXPECT_EQ(server.requestCount(), 0u);
  const auto violations = contracts.violations();
  ASSERT_EQ(violations.size(), 3u);
  EXPECT_EQ(violations[0].message(), "one of the person's own conversations");
  EXPECT_EQ(violations[1].message(), "a client message key");
}

} // namespace
} // namespace velto
