/*
 * Checks how an agent's latest result is read and put into words. A reading needs a summary or a
 * report that is not blank; the other members are optional and are dropped when unusable.
 */
#include "client/agents/agent_latest_result.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto {
namespace {

std::optional<AgentLatestResult> resultOf(const std::string& json) {
  return AgentLatestResult::read(JSONValue::parse(json));
}

TEST(AgentLatestResult, NeedsASummaryOrAReport) {
  EXPECT_EQ(resultOf(R"({"summary":"  ","report":" \n "})"), std::nullopt);
  EXPECT_EQ(resultOf(R"({"seq":3})"), std::nullopt);
  EXPECT_EQ(resultOf(R"(["summary"])"), std::nullopt);
  EXPECT_EQ(AgentLatestResult::read(std::nullopt), std::nullopt);

  // A blank summary is dropped, while the report keeps its outer spaces and line break and becomes
  // the body. With no seq, the run gets general words.
  const auto report = resultOf(R"({"summary":" ","report":"  Sorted mail\n"})");
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->summary, std::nullopt);
  EXPECT_EQ(report->report, "  Sorted mail\n");
  EXPECT_EQ(report->body(), "  Sorted mail\n");
  EXPECT_EQ(report->runWords(), "Its last run");

  // Trimming comes before the cut to 600: cutting first would spend two places on spaces and leave
  // 598 letters. A negative seq is taken as it is.
  const auto cut = resultOf(R"({"seq":-2,"summary":"  )" + std::string(700, 's') + R"("})");
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->summary, std::string(600, 's'));
  EXPECT_EQ(cut->runWords(), "Run #-2");
}

// If the camelCase member is present it decides, even when null or invalid: cycleId null and
// needsYou -1 give no value despite usable snake_case twins. filed_count is read because
// filedCount is absent. Ids come out in lower case.
TEST(AgentLatestResult, ReadsIDsAndCountsCamelCaseFirst) {
  const auto result = resultOf(R"({"summary":"s","cycleId":null,
    "cycle_id":"0f8fad5b-d9cb-469f-a165-70867728950e","at":"2026-03-01T10:00:00Z",
    "needsYou":-1,"needs_you":4,"filed_count":3})");
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->cycleID, std::nullopt);
  EXPECT_EQ(result->needsYou, std::nullopt);
  EXPECT_EQ(result->filedCount, 3);
  EXPECT_TRUE(result->at.has_value());
  EXPECT_EQ(resultOf(R"({"summary":"s","cycleId":"0F8FAD5B-D9CB-469F-A165-70867728950E"})")->cycleID,
            "0f8fad5b-d9cb-469f-a165-70867728950e");
}

TEST(AgentLatestResult, CountsInWords) {
  // Zero is worded for needsYou but passed over for filedCount, and a negative count is treated as
  // absent. When both parts exist, a middle dot joins them.
  const struct {
    const char* json;
    std::optional<std::string> counts;
  } cases[] = {
      {R"({"summary":"s","needsYou":0})", "Nothing needs you"},
      {R"({"summary":"s","needsYou":1})", "1 needs you"},
      {R"({"summary":"s","needsYou":2,"filedCount":3})",
       "2 need you \u00B7 3 filed without showing you"},
      {R"({"summary":"s","filedCount":3})", "3 filed without showing you"},
      {R"({"summary":"s","filedCount":0})", std::nullopt},
      {R"({"summary":"s","needsYou":-4})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(resultOf(c.json)->counts(), c.counts);
  }
}

}  // namespace
}  // namespace velto
