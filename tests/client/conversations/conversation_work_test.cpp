#include <gtest/gtest.h>

#include <string>

#include "client/conversations/conversation_work.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

constexpr const char* kUpperWork = "0A0A0A0A-0000-4000-8000-00000000000A";
constexpr const char* kOwner = "0b0b0b0b-0000-4000-8000-00000000000b";
constexpr const char* kUpperSource = "0C0C0C0C-0000-4000-8000-00000000000C";

// A projection with the three members it needs and `extra` members after them.
std::optional<ConversationWork> readWork(const std::string& extra,
                                         const std::string& id = kUpperWork) {
  return ConversationWork::read(JSONValue::parse(R"({"id":")" + id + R"(","ownerId":")" + kOwner +
                                                 R"(","state":"running")" + extra + "}"));
}

TEST(ConversationWorkRead, NeedsIdOwnerAndState) {
  ScopedContractRecorder contracts;
  for (const char* json :
       {R"([])", R"({"id":"w","ownerId":"0b0b0b0b-0000-4000-8000-00000000000b","state":"x"})",
        R"({"id":"0b0b0b0b-0000-4000-8000-00000000000b","state":"x"})",
        R"({"id":"0b0b0b0b-0000-4000-8000-00000000000b",
            "ownerId":"0b0b0b0b-0000-4000-8000-00000000000b","state":"   "})"}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(ConversationWork::read(JSONValue::parse(json)), std::nullopt);
  }
  const auto numbered = ConversationWork::read(JSONValue::parse(
      R"({"id":"0b0b0b0b-0000-4000-8000-00000000000b",
          "ownerId":"0b0b0b0b-0000-4000-8000-00000000000b","state":12})"));
  ASSERT_TRUE(numbered);
  EXPECT_EQ(numbered->state, "12");
  EXPECT_TRUE(contracts.violations().empty());
}

TEST(ConversationWorkRead, ReadsMembersByTheirRules) {
  const auto work = readWork(
      std::string(R"(,"latestSourceMessageId":")") + kUpperSource + R"(",
      "agentId":")" + kUpperSource + R"(","sourceMessageId":" m1 ","executionState":"completed",
      "waitingDetail":{"kind":"approval","ownerName":"Ada"},"needsInput":"yes",
      "askedByViewer":true,"computerLost":true,"deviceLabel":"Studio",
      "lastActivityAt":"2024-05-01T10:00:00Z","harnessName":")" + std::string(61, 'h') + R"(",
      "levelName":")" + std::string(40, 'l') + R"(","deliveryIssue":")" + std::string(80, 'd') +
      R"(","delivery":{"state":"delivered"})");
  ASSERT_TRUE(work);
  EXPECT_EQ(work->id, "0a0a0a0a-0000-4000-8000-00000000000a");
  EXPECT_EQ(work->latestSourceMessageID, kUpperSource);
  EXPECT_EQ(work->agentID, "0c0c0c0c-0000-4000-8000-00000000000c");
  EXPECT_EQ(work->sourceMessageID, "m1");
  EXPECT_EQ(work->executionState, "completed");
  EXPECT_EQ(work->waitingKind, "approval");
  EXPECT_EQ(work->waitingOwnerName, "Ada");
  EXPECT_FALSE(work->needsInput);
  EXPECT_TRUE(work->askedByViewer);
  EXPECT_TRUE(work->computerLost);
  EXPECT_TRUE(work->lastActivityAt);
  EXPECT_EQ(work->harnessName, std::nullopt);
  EXPECT_EQ(work->levelName, std::string(40, 'l'));
  EXPECT_EQ(work->deliveryIssue, std::string(80, 'd'));
  ASSERT_TRUE(work->delivery);
  EXPECT_EQ(work->delivery->state, "delivered");

  EXPECT_EQ(readWork(R"(,"deliveryIssue":")" + std::string(81, 'd') + "\"")->deliveryIssue,
            std::nullopt);
}

TEST(ConversationWorkRead, RetryNamesATurnOfOneOrMore) {
  const struct {
    const char* value;
    std::optional<std::int64_t> turn;
  } cases[] = {{"3", 3}, {"0", std::nullopt}, {"-2", std::nullopt}, {"2.5", std::nullopt},
               {R"("3")", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(readWork(std::string(R"(,"retryTurnId":)") + c.value)->retryTurnID, c.turn);
  }
}

}  // namespace
}  // namespace velto
