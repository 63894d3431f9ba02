// Fetching older steps of a turn, against the loopback fake Core server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/chat_api.h"
#include "client/conversations/thread_activity_page.h"
#include "client/core/core_client.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/support/tool_api_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::failureOf;

constexpr const char* kTool = "velto_turn_show";

// Built without an account: fetching older steps works without one, unlike the newest thread page.
class ChatTurnActivityTest : public testing::ToolClientTest {
 protected:
  ChatAPI api{tools, CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, http), std::nullopt};
};

// The answer lists step 2 before step 1, and the page returns step 1 first. The cursor c-1 from
// this page is then passed to the next call, as a caller paging backwards would do.
TEST_F(ChatTurnActivityTest, FetchesTheOlderPage) {
  answer(kTool, R"({"activity":[{"seq":2,"kind":"activity"},{"seq":1,"kind":"activity"}],)"
                R"("activityBefore":"c-1","activity_before":"ignored"})");
  const ThreadActivityPage page = api.turnActivity("c1", "t1", "c-3");
  // Compared as text, so the alphabetical order of the keys is part of the expectation.
  EXPECT_EQ(onlyBody(kTool), R"({"activityBefore":"c-3","conversationId":"c1","turnId":"t1"})");
  ASSERT_EQ(page.entries.size(), 2U);
  EXPECT_EQ(page.entries[0].seq, 1);
  EXPECT_EQ(page.before, "c-1");

  // Only the camelCase cursor is read: without it this is the oldest page.
  answer(kTool, R"({"activity":[],"activity_before":"c-0"})");
  EXPECT_EQ(api.turnActivity("c1", "t1", "c-1"), (ThreadActivityPage{{}, std::nullopt}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The first answer has no activity and the second has an object where a list belongs. The third is
// well formed but returns c-3, the very cursor that was asked for; accepting it would let a caller
// request the same page forever.
TEST_F(ChatTurnActivityTest, AnAnswerThatDoesNotMoveIsUnreadable) {
  const char* answers[] = {
      R"({"activityBefore":"c-1"})",
      R"({"activity":{},"activityBefore":"c-1"})",
      R"({"activity":[{"seq":2,"kind":"activity"}],"activityBefore":"c-3"})",
  };
  for (const char* reply : answers) {
    SCOPED_TRACE(reply);
    answer(kTool, reply);
    const auto error = failureOf<VeltoError>([&] { (void)api.turnActivity("c1", "t1", "c-3"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, VeltoError::unreadable(kTool));
  }
}

TEST_F(ChatTurnActivityTest, BrokenArgumentsSendNothing) {
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.turnActivity("c1", "t 1", "c"); }));
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.turnActivity("c1", "t1", ""); }));
  EXPECT_TRUE(
      failureOf<UnexpectedFailure>([&] { (void)api.turnActivity("c1", "t1", std::string(501, 'c')); }));
  // Must come before the next call, which is valid and does send. A cursor of 500 characters is
  // the longest accepted; 501 was refused above.
  EXPECT_EQ(core.requestCount(), 0U);
  answer(kTool, R"({"activity":[]})");
  EXPECT_NO_THROW((void)api.turnActivity("c1", "t1", std::string(500, 'c')));
  constexpr const char* kFile = "VeltoClient/chat_turn_activity.cpp";
  // Violations are listed in call order. There are three for four calls, because the 500-character
  // cursor breaks no rule.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a conversation and its turn, by their ids", kFile),
                          IsViolation(ContractKind::precondition, "a cursor an earlier page gave", kFile),
                          IsViolation(ContractKind::precondition, "a cursor an earlier page gave", kFile)));
}

}  // namespace
}  // namespace velto
