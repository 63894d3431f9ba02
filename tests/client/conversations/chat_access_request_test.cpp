// Asking for access from a conversation, against the loopback fake Core server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/conversations/chat_api.h"
#include "client/core/core_client.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::failureOf;

// Tool name used to script the fake answer and to look up the recorded request body.
constexpr const char* kTool = "velto_cap_request";

class ChatAccessRequestTest : public testing::ToolClientTest {
 protected:
  // The last argument stays empty here, where ChatAPITest passes an account id. The other
  // arguments come from base-class members, which exist before this initializer runs.
  ChatAPI api{tools, CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, http), std::nullopt};
};

// 200 characters is the longest conversation id that an access request takes, since the next test
// has 201 refused. The server's " r-1 " comes back as "r-1", so the id is trimmed as well as the
// ask.
TEST_F(ChatAccessRequestTest, SendsTheTrimmedAskAndReturnsTheRequestID) {
  answer(kTool, R"({"requestId":" r-1 "})");
  const std::string conversation(200, 'c');
  EXPECT_EQ(api.requestAccess(conversation, "\n  the team calendar \n"), "r-1");
  // The body is compared as text, so an extra key or a different key order would fail too.
  EXPECT_EQ(onlyBody(kTool),
            R"({"conversationId":")" + conversation + R"(","what":"the team calendar"})");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ChatAccessRequestTest, BrokenArgumentsSendNothing) {
  // Stays one character over the 4,000 limit even after the leading space added below is trimmed
  // away.
  const std::string ask4001(4001, 'a');
  // Two line breaks trim to nothing, so this counts as an empty ask.
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.requestAccess("c1", "\n\n"); }));
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.requestAccess("c1", " " + ask4001); }));
  EXPECT_TRUE(failureOf<UnexpectedFailure>(
      [&] { (void)api.requestAccess(std::string(201, 'c'), "calendar"); }));
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.requestAccess("", "calendar"); }));
  const char* ask = "what the person asks for, in 1 to 4,000 characters";
  const char* conversation = "a conversation, by its id";
  const char* file = "VeltoClient/chat_access_request.cpp";
  // One violation for each call, in call order: two broken asks, then a conversation id of 201
  // characters and an empty one.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, ask, file),
                          IsViolation(ContractKind::precondition, ask, file),
                          IsViolation(ContractKind::precondition, conversation, file),
                          IsViolation(ContractKind::precondition, conversation, file)));
  // The arguments are checked before anything goes out, so the server has seen no request at all.
  EXPECT_EQ(core.requestCount(), 0u);
}

// An id under "id" is no substitute for "requestId". The call throws instead of returning an empty
// string.
TEST_F(ChatAccessRequestTest, AnAnswerWithoutARequestIDIsUnreadable) {
  answer(kTool, R"({"id":"r-1"})");
  const auto failure = failureOf<VeltoError>([&] { (void)api.requestAccess("c1", "calendar"); });
  // Stops here if nothing was thrown, because the next line dereferences the optional.
  ASSERT_TRUE(failure);
  EXPECT_THAT(*failure, IsVeltoError(VeltoError::Code::unreadable,
                                     "Velto's answer to velto_cap_request couldn't be read. This "
                                     "app may need an update."));
}

}  // namespace
}  // namespace velto
