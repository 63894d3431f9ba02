#include "client/conversations/conversation_open.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/chat_api.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/conversations/chat_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::Throws;
using testing::ChatAPITest;

constexpr const char* kMessage = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kAgent = "AAAAAAAA-1111-2222-3333-444444444444";

TEST(ConversationOpen, SupportedTargets) {
  const std::pair<std::string, bool> cases[] = {
      {"default", true},
      {"Default", false},
      {kMessage, true},
      {"3F2504E0-4F89-41D3-9A0C-0305E82C3301", true},
      {"01HZX3K9PQRSTVWXYZ0123456a", true},
      {"01HZX3K9PQRSTVWXYZ012345I6", false},
      {"01HZX3K9PQRSTVWXYZ012345l6", false},
      {"01HZX3K9PQRSTVWXYZ012345O6", false},
      {"01HZX3K9PQRSTVWXYZ012345u6", false},
      {"01HZX3K9PQRSTVWXYZ0123456", false},
      {"01HZX3K9PQRSTVWXYZ0123456AB", false},
      {"", false},
  };
  for (const auto& [target, supported] : cases) {
    SCOPED_TRACE(target);
    EXPECT_EQ(ConversationOpen::supportsTarget(target), supported);
  }
  EXPECT_EQ(ConversationOpen::discussionKey(std::nullopt), std::nullopt);
  EXPECT_EQ(ConversationOpen::discussionKey(""), std::nullopt);
  EXPECT_EQ(ConversationOpen::discussionKey("MAIN"), std::nullopt);
  EXPECT_EQ(ConversationOpen::discussionKey("Side"), "side");
}

TEST(ConversationOpen, PageObjectTakesTheWindowOverThePresentation) {
  const JSONValue snapshot = JSONValue::parse(R"({
    "conversation_id":"c","space_id":"s","cursor":"9","event_cursor":"e5",
    "read":[{"user_id":"u","logical_read_seq":7},3,{"user_id":"v","up_to_seq":2,"logical_read_seq":9}],
    "presentation":{"has_more":false,"cursor":"p","before":"old","agents_working":["x"]},
    "window":{"messages":[{"id":"m"}],"has_older":true,"before":"b1","has_newer":false}})");
  const JSONValue page = ConversationOpen::pageObject(snapshot);
  EXPECT_EQ(page, JSONValue::parse(R"({
    "hasMore":true,"before":"b1","agentsWorking":["x"],"messages":[{"id":"m"}],
    "shared":true,"eventCursor":"e5",
    "read":[{"userId":"u","logicalReadSeq":7,"upToSeq":7},{"userId":"v","upToSeq":2,"logicalReadSeq":9}]})"));

  // Without a presentation the snapshot's own keys serve, and its cursor never reaches the
  // page.
  const JSONValue own = ConversationOpen::pageObject(JSONValue::parse(
      R"({"cursor":"9","title":"T","window":{"messages":[],"has_older":false,"has_newer":false}})"));
  EXPECT_EQ(own, JSONValue::parse(
                     R"({"title":"T","messages":[],"hasMore":false,"shared":false,)"
                     R"("window":{"messages":[],"hasOlder":false,"hasNewer":false}})"));
}

TEST(ConversationOpen, UnreadAndQuestions) {
  EXPECT_TRUE(ConversationOpen::isUnread(JSONValue::parse(
      R"({"read_state":{"marked_unread":false,"up_to_seq":4},"message_watermark":5})")));
  EXPECT_FALSE(ConversationOpen::isUnread(
      JSONValue::parse(R"({"read_state":{"marked_unread":false,"up_to_seq":4}})")));
  EXPECT_TRUE(ConversationOpen::isUnread(JSONValue::parse(R"({"read_state":{"marked_unread":true}})")));

  std::string questions;
  for (int i = 0; i < 120; ++i) {
    char id[40];
    std::snprintf(id, sizeof id, "00000000-0000-0000-0000-%012d", i == 1 ? 0 : i);
    if (!questions.empty()) questions += ",";
    questions += R"({"id":")" + std::string(id) +
                 R"(","ownerId":"11111111-2222-3333-4444-555555555555","messageId":")" +
                 kMessage + R"(","question":"Q"})";
  }
  const auto read = ConversationOpen::readQuestions(
      JSONValue::parse(R"({"questions":[)" + questions + "]}"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), 99u);
  EXPECT_EQ(ConversationOpen::readQuestions(JSONValue::parse(R"({"questions":{}})")), std::nullopt);
  EXPECT_EQ(ConversationOpen::readQuestions(JSONValue::parse(R"({"presentation":{"questions":[]}})")),
            std::vector<WaitingQuestion>{});
}

TEST(ThreadMessageOwnFacts, PausePagesAndKeys) {
  const std::string lowerAgent = "aaaaaaaa-1111-2222-3333-444444444444";
  const JSONValue messages = JSONValue::parse(R"({
    "3F2504E0-4F89-41D3-9A0C-0305E82C3301":{"staffDelivery":{"words":" Sent ","card_id":"x",
        "pause_control":{"url":"/agents/)" + lowerAgent + R"("},"agentId":")" + kAgent + R"("}},
    "3f2504e0-4f89-41d3-9a0c-0305e82c3301":{"staff_delivery":{"state":7,
        "pauseControl":{"url":"/agents/)" + std::string(kAgent) + R"("},"agent_id":")" + kAgent + R"("}},
    "b":{"staffDelivery":{"pause_control":{"url":"/agents"}}},
    "c":"not an object"})");
  const auto facts = ThreadMessageOwnFacts::byMessage(*messages.object());
  ASSERT_EQ(facts.size(), 2u);
  // Keys equal after lower-casing: the later one in key order wins.
  const ThreadMessageOwnFacts& first = facts.at(kMessage);
  EXPECT_EQ(first.staffDeliveryState, "7");
  EXPECT_EQ(first.staffDelivery, std::nullopt);
  EXPECT_EQ(first.staffPausePage, std::nullopt);  // the agent id in upper case in the url
  EXPECT_EQ(facts.at("b").staffPausePage, "/agents");

  const auto lower = ThreadMessageOwnFacts::read(JSONValue::parse(
      R"({"staffDelivery":{"pause_control":{"url":"/agents/)" + lowerAgent +
      R"("},"agent_id":")" + std::string(kAgent) + R"("}})"));
  EXPECT_EQ(lower->staffPausePage, "/agents/" + lowerAgent);
  EXPECT_EQ(ThreadMessageOwnFacts::read(JSONValue::parse(
                R"({"staffDelivery":{"pause_control":{"url":"/agents/)" + lowerAgent + R"("}}})"))
                ->staffPausePage,
            std::nullopt);
}

class ConversationMediaTest : public ChatAPITest {
 protected:
  ConversationMedia image{kMessage, 2, 3, "image/png", std::nullopt};
};

TEST_F(ConversationMediaTest, FetchesTheMediaRoute) {
  const std::string path = "/api/v1/conversations/default/open/media/" + std::string(kMessage) + "/2";
  server.on("GET", path, Reply::text("PNG"));
  EXPECT_EQ(api.conversationMedia("default", image, "Side", ConversationOpenAccess::retained), "PNG");
  EXPECT_EQ(server.lastRequest().target,
            path + "?revision=3&access=retained&discussion_id=side&expectedAccount=acct-7");
  (void)api.conversationMedia("default", image, "main", ConversationOpenAccess::live);
  EXPECT_EQ(server.lastRequest().target, path + "?revision=3&access=live&expectedAccount=acct-7");
}

TEST_F(ConversationMediaTest, Failures) {
  const std::string path = "/api/v1/conversations/default/open/media/" + std::string(kMessage) + "/2";
  server.on("GET", path, Reply::text(""));
  EXPECT_THAT([&] { (void)api.conversationMedia("default", image, std::nullopt, ConversationOpenAccess::live); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unreadable,
                  "Velto's answer to conversation media couldn't be read. This app may need an update.")));
  server.on("GET", path, Reply::generated(16'777'217));
  EXPECT_THAT([&] { (void)api.conversationMedia("default", image, std::nullopt, ConversationOpenAccess::live); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable,
                                              "The file response exceeded its limit.")));
  const std::size_t sent = server.requestCount();

  ConversationMedia broken = image;
  broken.blockIndex = 100;
  EXPECT_THAT([&] { (void)api.conversationMedia("default", broken, std::nullopt, ConversationOpenAccess::live); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unreadable,
                  "Velto's answer to conversation media reference couldn't be read. This app "
                  "may need an update.")));
  EXPECT_THROW((void)api.conversationMedia("Default", image, std::nullopt, ConversationOpenAccess::live),
               UnexpectedFailure);
  api.expectedAccount.reset();
  EXPECT_THAT([&] { (void)api.conversationMedia("default", image, std::nullopt, ConversationOpenAccess::live); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unauthorized,
                                              "Connect the original account.")));
  EXPECT_EQ(server.requestCount(), sent);
}

}  // namespace
}  // namespace velto
