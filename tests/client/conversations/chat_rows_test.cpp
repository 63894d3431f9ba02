/*
 * Drives ChatAPI's calls for opening, marking and creating conversations against the fixture's
 * local server. A test sets the tool's reply with answer(), makes the call, then compares both the
 * body the server recorded and the value read back. Bodies are compared as parsed JSON, so spacing
 * doesn't matter. Arguments are checked before sending, and the last test proves that refused
 * calls reach no server.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "client/conversations/chat_api.h"
#include "client/conversations/conversation_row.h"
#include "client/core/core_client.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::Throws;

class ChatRowsTest : public testing::ToolClientTest {
 protected:
  ChatAPI api{tools, CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, http),
              std::nullopt};
};

TEST_F(ChatRowsTest, EntryReadsTheConversationRow) {
  answer("velto_conversation_entry", R"({"conversation":{"id":"c 1x","title":"Plans","unread":2}})");
  const ConversationRow row = api.entry("c1");
  EXPECT_EQ(JSONValue::parse(onlyBody("velto_conversation_entry")),
            JSONValue::parse(R"({"conversationId":"c1"})"));
  // The id comes from the answer, not from the argument, and is kept with its space, though
  // entry() itself refuses an argument such as "c 1".
  EXPECT_EQ(row.id, "c 1x");
  EXPECT_EQ(row.title, "Plans");
  EXPECT_EQ(row.unread, 2);

  for (const char* unreadable : {R"({})", R"({"conversation":{"title":"no id"}})"}) {
    SCOPED_TRACE(unreadable);
    answer("velto_conversation_entry", unreadable);
    EXPECT_THAT([&] { (void)api.entry("c1"); },
                Throws<VeltoError>(IsVeltoError(
                    VeltoError::Code::unreadable,
                    VeltoError::unreadable("velto_conversation_entry").message)));
  }
}

// False has to travel as an explicit member, since leaving it out could not clear the mark. The
// reply's content isn't needed: an unrelated member is accepted.
TEST_F(ChatRowsTest, MarkedUnreadIsAlwaysSent) {
  answer("velto_conversation_read", R"({"ignored":true})");
  api.setMarkedUnread("c1", false);
  EXPECT_EQ(JSONValue::parse(lastBody("velto_conversation_read")),
            JSONValue::parse(R"({"conversationId":"c1","markedUnread":false})"));
  api.setMarkedUnread("c1", true);
  EXPECT_EQ(JSONValue::parse(lastBody("velto_conversation_read")),
            JSONValue::parse(R"({"conversationId":"c1","markedUnread":true})"));
}

TEST_F(ChatRowsTest, NewConversationTakesTheFirstIdGiven) {
  struct Case {
    const char* answer;
    const char* id;
  };
  // The order is conversationId, then conversation.id, then session.id. A blank counts as missing,
  // so " " gives way to "b" before "s" is looked at, and the number 7 is read as "7".
  const Case cases[] = {
      {R"({"conversationId":"a","conversation":{"id":"b"}})", "a"},
      {R"({"conversationId":" ","conversation":{"id":"b"},"session":{"id":"s"}})", "b"},
      {R"({"session":{"id":7}})", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    answer("velto_conversation_create", c.answer);
    EXPECT_EQ(api.newConversation(std::nullopt, "k1"), c.id);
    EXPECT_EQ(JSONValue::parse(lastBody("velto_conversation_create")),
              JSONValue::parse(R"({"clientConversationKey":"k1"})"));
  }
  // An empty title is still a title and is sent as "", whereas nullopt above leaves the member
  // out.
  answer("velto_conversation_create", R"({"conversationId":"a"})");
  (void)api.newConversation("", "k1");
  EXPECT_EQ(JSONValue::parse(lastBody("velto_conversation_create")),
            JSONValue::parse(R"({"clientConversationKey":"k1","title":""})"));

  answer("velto_conversation_create", R"({"conversation":{}})");
  EXPECT_THAT([&] { (void)api.newConversation(std::nullopt, "k1"); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unreadable,
                  VeltoError::unreadable("velto_conversation_create").message)));
}

TEST_F(ChatRowsTest, BrokenArgumentsThrowBeforeSending) {
  struct Case {
    const char* phrase;
    std::function<void()> call;
  };
  // 200 characters is the limit, so adding one "x" makes 201, the first length refused for both
  // key and title.
  const std::string longest(200, 'x');
  const Case cases[] = {
      {"a conversation is named by its id", [&] { (void)api.entry("c 1"); }},
      {"a conversation is named by its id", [&] { api.setMarkedUnread("", true); }},
      {"a client conversation key", [&] { (void)api.newConversation(std::nullopt, ""); }},
      {"a client conversation key", [&] { (void)api.newConversation(std::nullopt, longest + "x"); }},
      {"a title of at most 200 characters", [&] { (void)api.newConversation(longest + "x", "k"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phrase);
    // Violations pile up over the loop, so a case is judged by the one entry it adds: the call
    // must both record the rule and throw.
    const std::size_t before = contracts.violations().size();
    EXPECT_THROW(c.call(), UnexpectedFailure);
    const auto violations = contracts.violations();
    ASSERT_EQ(violations.size(), before + 1);
    EXPECT_EQ(violations.back().message(), c.phrase);
  }
  EXPECT_EQ(core.requestCount(), 0U);
}

}  // namespace
}  // namespace velto
