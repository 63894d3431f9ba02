/*
 * Checks the rows that say what a run did with each email: reading them from JSON, wording them,
 * and building the id of the card for a row. The list keeps each row's position as its id, and
 * rowOf reads a single row for the other tests. Dates are worded by the same helper the expected
 * value uses.
 */
#include "client/agents/agent_run_filed.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "client/agents/result_words.h"
#include "client/core/json_value.h"
#include "client/core/localized_date.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;

constexpr const char* kCycle = "0F8FAD5B-D9CB-469F-A165-70867728950E";

AgentRunFiled rowOf(const std::string& json) {
  // The result is dereferenced unchecked, so the JSON must be an object that reads as a row.
  return *AgentRunFiled::read(JSONValue::parse(json), 0);
}

TEST(AgentRunFiled, ListsObjectsAmongTheFirst300) {
  JSONValue::Array items;
  // 301 objects give 300 rows, the last with id 299. In the next list the 5 is skipped but still
  // takes position 1, so the ids are 0 and 2.
  for (int i = 0; i < 301; ++i) items.push_back(JSONValue::Object{});
  const auto rows = AgentRunFiled::list(JSONValue(items));
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 300u);
  EXPECT_EQ(rows->back().id, 299);
  EXPECT_THAT(*AgentRunFiled::list(JSONValue::parse(R"([{}, 5, {}])")),
              ElementsAre(Field(&AgentRunFiled::id, 0), Field(&AgentRunFiled::id, 2)));
  EXPECT_EQ(AgentRunFiled::list(JSONValue::parse(R"({"rows":[]})")), std::nullopt);
  EXPECT_EQ(AgentRunFiled::list(std::nullopt), std::nullopt);
}

TEST(AgentRunFiled, ReadsARow) {
  const AgentRunFiled row = rowOf(R"({"row":4,"id":"filed:abc:4","from":" Ada ",
    "subject":"Invoice","did":"archived","reason":" Newsletter ","feedback":{"at":"2026-03-05T10:00:00Z"},
    "gmail":"ada@gmail.com:f1","thread_id":"18c2"})");
  EXPECT_EQ(row.row, 4);
  EXPECT_EQ(row.filedID, "filed:abc:4");
  EXPECT_EQ(row.line(), "Ada \u00B7 Invoice");
  EXPECT_EQ(row.did, "Archived");
  EXPECT_EQ(row.detail(), "Archived \u00B7 Newsletter");
  EXPECT_TRUE(row.offered);
  EXPECT_TRUE(row.answered);
  EXPECT_TRUE(row.answeredAt.has_value());
  // The link takes the account from the part before ":f1", writes its @ as %40, and ends with the
  // thread id.
  EXPECT_EQ(row.gmailLink, "https://mail.google.com/mail/u/ada%40gmail.com/#all/18c2");

  const AgentRunFiled bare = rowOf(R"({"feedback":null,"did":5,"row":-1,"reason":"  "})");
  // A "feedback" key that is present but null means an answer can be given and hasn't been; an
  // object there means it has.
  EXPECT_TRUE(bare.offered);
  EXPECT_FALSE(bare.answered);
  EXPECT_EQ(bare.line(), "An email");
  EXPECT_EQ(bare.did, "Filed");
  EXPECT_EQ(bare.detail(), "Filed");
  EXPECT_EQ(bare.row, std::nullopt);
  EXPECT_EQ(bare.reason, std::nullopt);
}

TEST(AgentRunFiled, CardIDFromTheServerOrTheRow) {
  // This id has 6 + 205 = 211 characters. Like the one with a blank, it is refused, and the card
  // id is rebuilt from the lower-cased run id and the row number.
  const std::string long211 = "filed:" + std::string(205, 'x');
  EXPECT_EQ(rowOf(R"({"id":"filed:a b","row":4})").cardID(kCycle),
            "filed:0f8fad5b-d9cb-469f-a165-70867728950e:4");
  EXPECT_EQ(rowOf(R"({"id":")" + long211 + R"(","row":7})").cardID(kCycle),
            "filed:0f8fad5b-d9cb-469f-a165-70867728950e:7");
  // A usable id needs no row. "card:x" lacks the "filed:" prefix and has no row to rebuild from,
  // so it gives none.
  EXPECT_EQ(rowOf(R"({"id":"filed:x"})").cardID(kCycle), "filed:x");
  EXPECT_EQ(rowOf(R"({"id":"card:x"})").cardID(kCycle), std::nullopt);

  ScopedContractRecorder contracts;
  // "run-1" is no UUID, which is reported, but the id is still built from it.
  EXPECT_EQ(rowOf(R"({"row":1})").cardID("run-1"), "filed:run-1:1");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a run by its id",
                                      "VeltoClient/agent_run_filed.cpp")));
}

TEST(AgentRunFiled, AnsweredWords) {
  EXPECT_EQ(AgentRunFiled::answeredWords(std::nullopt), "You said Should've shown me");
  // This is midnight UTC, which is still 4 March in zones west of it. The expected text therefore
  // uses the current locale and time zone instead of a fixed day.
  const Date at = Date(std::chrono::sys_days{std::chrono::year{2026} / 3 / 5});
  EXPECT_EQ(AgentRunFiled::answeredWords(at),
            "You said Should've shown me, " +
                ResultWords::day(at, LocalizedDate::currentLocale(),
                                 LocalizedDate::currentTimeZone()));
}

}  // namespace
}  // namespace velto
