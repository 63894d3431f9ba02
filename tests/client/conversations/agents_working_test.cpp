/*
 * Checks two readers that run over the same JSON array: one returns the lines of working agents,
 * the other the approval links keyed by line position. The two results must stay in step, since a
 * link's key is an index into the lines that were kept, not into the array. Malformed items are
 * left out without breaking a contract.
 */
#include "client/conversations/agents_working.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// Both arguments are JSON texts, not plain strings: a caller adds its own quotes, which also lets
// it pass a number.
std::string agent(const std::string& words, const std::string& waiting = "") {
  std::string item = R"({"words":)" + words;
  if (!waiting.empty()) item += R"(,"waiting":)" + waiting;
  return item + "}";
}

std::string approval(const std::string& url, const std::string& reason = "approval") {
  return R"({"reason":")" + reason + R"(","approvalUrl":")" + url + R"("})";
}

TEST(AgentsWorking, ReadsTheFirstTwentyElements) {
  ScopedContractRecorder contracts;
  std::string items = "[";
  for (int i = 1; i <= 25; ++i) {
    items += (i > 1 ? "," : "") + agent("\"agent " + std::to_string(i) + "\"");
  }
  items += "]";
  // Of 25 items the first 20 are read, so the last line is "agent 20".
  const auto lines = readAgentsWorking(JSONValue::parse(items));
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines.back(), "agent 20");
  // Words are trimmed, and the whole number 7 becomes "7". The fraction 1.5, empty words, an item
  // without words and an item that is not an object give no line.
  EXPECT_THAT(readAgentsWorking(JSONValue::parse(
                  R"([{"words":" Reading "},{"words":7},{"words":""},{},"x",{"words":1.5}])")),
              ElementsAre("Reading", "7"));
  EXPECT_THAT(readAgentsWorking(JSONValue::parse("{}")), IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(AgentsWorking, ALongLineIsDroppedAndLinksMoveUpWithTheirLines) {
  ScopedContractRecorder contracts;
  const std::string long501 = "\"" + std::string(501, 'w') + "\"";
  const JSONValue page = JSONValue::parse(
      "[" + agent("\"first\"") + "," + agent(long501, approval("https://a.example/1")) + "," +
      agent("\"third\"", approval(" https://a.example/3 ")) + "]");
  EXPECT_THAT(readAgentsWorking(page), ElementsAre("first", "third"));
  EXPECT_THAT(readApprovalLinks(page), ElementsAre(Pair(1, "https://a.example/3")));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(AgentsWorking, RefusedApprovalLinks) {
  struct Case {
    const char* name;
    std::string waiting;
  };
  const Case cases[] = {
      {"upper-case scheme", approval("HTTPS://a.example/x")},
      {"a space inside", approval("https://a.example/x y")},
      {"2001 characters", approval("https://a.example/" + std::string(1983, 'x'))},
      {"a capital reason", approval("https://a.example/x", "Approval")},
      {"plain http", approval("http://a.example/x")},
      {"an empty waiting object", "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(readApprovalLinks(JSONValue::parse("[" + agent("\"a\"", c.waiting) + "]")),
                IsEmpty());
  }
  // 18 + 1982 = 2000 characters, the longest link accepted.
  const std::string longest = "https://a.example/" + std::string(1982, 'x');
  EXPECT_THAT(readApprovalLinks(JSONValue::parse("[" + agent("\"a\"", approval(longest)) + "]")),
              ElementsAre(Pair(0, longest)));
}

}  // namespace
}  // namespace velto
