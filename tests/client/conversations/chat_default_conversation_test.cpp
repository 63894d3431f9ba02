/*
 * Runs ChatAPI::defaultConversation against canned tool answers. A good answer becomes a
 * DefaultConversation with optional active parts, while one without a usable conversation id, or
 * with a part of the wrong type, raises the unreadable error. Neither outcome may record a
 * contract violation.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/chat_api.h"
#include "client/conversations/default_conversation.h"
#include "client/core/core_client.h"
#include "client/core/velto_error.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using ::testing::Throws;

constexpr const char* kTool = "velto_conversation_default";
constexpr const char* kUnreadable =
    "Velto's answer to velto_conversation_default couldn't be read. This app may need an "
    "update.";

class ChatDefaultConversationTest : public testing::ToolClientTest {
 protected:
  // Built from the base fixture's own members, so answers set through the fixture reach this
  // client.
  ChatAPI api{tools, CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, http),
              std::nullopt};
};

TEST_F(ChatDefaultConversationTest, AsksWithNoInputAndReturnsTheAnswer) {
  answer(kTool, R"({"conversationId":"c1","activeConversationId":"c2","activeTurnId":7})");
  const DefaultConversation found = api.defaultConversation();
  EXPECT_EQ(onlyBody(kTool), "{}");
  EXPECT_EQ(found.conversationId, "c1");
  EXPECT_EQ(found.activeConversationId, "c2");
  // The turn id stays a JSON value: the number 7 is neither turned into text nor refused.
  EXPECT_EQ(found.activeTurnId, JSONValue(7));

  answer(kTool, R"({"conversationId":"c1"})");
  const DefaultConversation bare = api.defaultConversation();
  EXPECT_EQ(bare.activeConversationId, std::nullopt);
  EXPECT_EQ(bare.activeTurnId, std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ChatDefaultConversationTest, AnAnswerNamingNoConversationIsUnreadable) {
  // The first three lack a usable id: empty, absent, or a number. The fourth has a good one, yet a
  // mistyped optional field still spoils the whole answer.
  for (const char* json : {R"({"conversationId":""})", R"({})", R"({"conversationId":3})",
                           R"({"conversationId":"c1","activeConversationId":4})"}) {
    SCOPED_TRACE(json);
    answer(kTool, json);
    EXPECT_THAT([&] { (void)api.defaultConversation(); },
                Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable, kUnreadable)));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
