#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/agents/agents_api.h"
#include "client/agents/agent_feedback.h"
#include "tests/client/agents/agents_api_test_support.h"
#include "tests/support/stop_mode.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Operation = AgentFeedbackWrite::Operation;

constexpr const char* kFile = "VeltoClient/agents_api_feedback.cpp";
constexpr const char* kTool = "velto_agent_feedback";
constexpr const char* kID = "6f1c2b7e-8d4a-4c3b-9e2f-1a2b3c4d5e6f";
constexpr const char* kUpper = "6F1C2B7E-8D4A-4C3B-9E2F-1A2B3C4D5E6F";

std::string feedbackObject(const std::string& id, const std::string& body) {
  return R"({"id":")" + id + R"(","revision":1,"state":"active","body":")" + body + R"("})";
}

using AgentFeedbackTest = testing::AgentsAPITest;

TEST_F(AgentFeedbackTest, SendsEachFeedbackInput) {
  answer(kTool, R"({"feedback":[]})");
  const std::string cursor2000(2000, 'c');
  const auto give = AgentFeedbackWrite::make("@scout", Operation::give, std::nullopt, "Nice", std::nullopt,
                                             std::nullopt, std::nullopt, "app:key-1");
  const testing::SendCase lists[] = {
      {"list", [&] { (void)api.feedback("@scout", std::nullopt, 1); }, kTool,
       R"({"agent":"@scout","limit":1,"operation":"list"})"},
      {"list on", [&] { (void)api.feedback("a1", cursor2000, 200); }, kTool,
       R"({"agent":"a1","cursor":")" + cursor2000 + R"(","limit":200,"operation":"list"})"},
  };
  expectSends(lists);
  answer(kTool, R"({"feedback":)" + feedbackObject(kID, "b") + "}");
  const testing::SendCase others[] = {
      {"show", [&] { (void)api.feedback("a1", std::string(kUpper)); }, kTool,
       R"({"agent":"a1","feedbackId":")" + std::string(kUpper) + R"(","operation":"show"})"},
      {"give", [&] { (void)api.sendFeedback(give); }, kTool,
       R"({"agent":"@scout","body":"Nice","idempotencyKey":"app:key-1","operation":"give"})"},
  };
  expectSends(others);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AgentFeedbackTest, KeepsEachRecordOnceInTheServersOrder) {
  answer(kTool, R"({"feedback":[)" + feedbackObject("f1", "first") + "," + feedbackObject("F1", "other case") + "," +
                    feedbackObject("f1", "second") + "," + feedbackObject("f2", "b") + "," +
                    feedbackObject("f1", "third") + R"(],"hasMore":false,"nextCursor":"n"})");
  const AgentFeedbackPage page = api.feedback("a1", std::nullopt, 10);
  ASSERT_EQ(page.feedback.size(), 3u);
  EXPECT_EQ(page.feedback[0].current.body, "first");
  EXPECT_EQ(page.feedback[1].id(), "F1");
  EXPECT_EQ(page.feedback[2].id(), "f2");
  EXPECT_EQ(page.hasMore, false);
  EXPECT_EQ(page.nextCursor, "n");
}

TEST_F(AgentFeedbackTest, ChecksTheRecordAnsweredAgainstTheOneNamed) {
  answer(kTool, R"({"feedback":)" + feedbackObject(kID, "b") + "}");
  const AgentFeedback read = api.feedback("a1", std::string(kUpper));
  EXPECT_EQ(read.id(), kID);
  const auto revise = AgentFeedbackWrite::make("a1", Operation::revise, kUpper, "b", std::nullopt, std::nullopt, 1, "app:key-1");
  const AgentFeedback revised = api.sendFeedback(revise);
  EXPECT_EQ(revised.id(), kID);
  answer(kTool, R"({"feedback":)" + feedbackObject("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", "b") + "}");
  EXPECT_THAT([&] { (void)api.feedback("a1", std::string(kID)); }, testing::throwsUnreadable(kTool));
  // A write about another record: the server has acted, so what it said happened comes back
  // (reported on the server-data log), and nothing stops the process.
  const std::string other = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
  const auto withdraw =
      AgentFeedbackWrite::make("a1", Operation::withdraw, kID, std::nullopt, std::nullopt, std::nullopt, 2, "app:key-2");
  for (const AgentFeedbackWrite* write : {&revise, &withdraw}) {
    core.clearRequests();
    const AgentFeedback sent = api.sendFeedback(*write);
    EXPECT_EQ(sent.id(), other);
    EXPECT_THAT(onlyBody(kTool), ::testing::HasSubstr(R"("feedbackId":")"));
    velto::testing::expectNoStop([&] { (void)api.sendFeedback(*write); });
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // New feedback is not checked against anything.
  (void)api.sendFeedback(AgentFeedbackWrite::make("a1", Operation::give, std::nullopt, "b", std::nullopt, std::nullopt,
                                                  std::nullopt, "app:key-1"));
  answer(kTool, R"({"feedback":{"id":"x"}})");
  EXPECT_THAT([&] { (void)api.feedback("a1", std::string(kID)); }, testing::throwsUnreadable(kTool));
}

TEST_F(AgentFeedbackTest, RefusesBrokenFeedbackCallsWithoutSending) {
  const auto spaced = AgentFeedbackWrite::make("a 1", Operation::give, std::nullopt, "b", std::nullopt, std::nullopt,
                                               std::nullopt, "app:key-1");
  const auto zero = AgentFeedbackWrite::make("a1", Operation::revise, kID, "b", std::nullopt, std::nullopt, 0, "app:key-1");
  const testing::RefusedCase cases[] = {
      {"a spaced agent", [&] { (void)api.feedback("a 1", std::nullopt, 10); }, "an agent is named by its id or @slug"},
      {"limit 0", [&] { (void)api.feedback("a1", std::nullopt, 0); }, "a page of 1 to 200"},
      {"limit 201", [&] { (void)api.feedback("a1", std::nullopt, 201); }, "a page of 1 to 200"},
      {"an empty cursor", [&] { (void)api.feedback("a1", "", 10); }, "a cursor the server gave"},
      {"a cursor of 2001", [&] { (void)api.feedback("a1", std::string(2001, 'c'), 10); }, "a cursor the server gave"},
      {"show an id that is no UUID", [&] { (void)api.feedback("a1", std::string("f1")); }, "feedback is named by its id"},
      {"send as a spaced agent", [&] { (void)api.sendFeedback(spaced); },
       "an agent by its id or @slug, and feedback as its operation takes it"},
      {"revise from revision 0", [&] { (void)api.sendFeedback(zero); },
       "an agent by its id or @slug, and feedback as its operation takes it"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

}  // namespace
}  // namespace velto
