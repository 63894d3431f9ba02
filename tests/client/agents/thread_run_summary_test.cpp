#include "client/agents/thread_run_summary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {
namespace {

using ::testing::ElementsAre;

// The blocks must be a JSON array, since array() is dereferenced directly. The default text shows
// up in a result only when the block's summary falls back.
std::optional<ThreadRunSummary> summaryOf(const std::string& blocks,
                                          std::string_view text = "the message") {
  const JSONValue value = JSONValue::parse(blocks);
  return ThreadRunSummary::make(*value.array(), text);
}

TEST(ThreadRunSummary, ReadsTheFirstRunSummaryBlock) {
  const auto summary = summaryOf(R"([{"type":"text"},
    {"type":"run_summary","cycle_id":" 0F8FAD5B-D9CB-469F-A165-70867728950E ",
     "agentId":"7C9E6679-7425-40DE-944B-E07FC1F90AE7","summary":"  Sorted 9 mails ",
     "cardIds":["c1","\tc2","c1","","has space","c3"],"filedCount":3},
    {"type":"run_summary","cycle_id":"16fd2706-8baf-433b-82eb-8c7fada847da"}])");
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(summary->cycleID, "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(summary->agentID, "7c9e6679-7425-40de-944b-e07fc1f90ae7");
  EXPECT_EQ(summary->summary, "Sorted 9 mails");
  // The second c1, the empty id and the id with a space are dropped. The tab in "\tc2" neither
  // drops that id nor is trimmed away.
  EXPECT_THAT(summary->cardIDs, ElementsAre("c1", "\tc2", "c3"));
  EXPECT_EQ(summary->filedCount, 3);
  EXPECT_EQ(summary->filedTitle(), "Filed without showing you (3)");
}

TEST(ThreadRunSummary, FallsBackOrGivesNone) {
  const auto bare = summaryOf(
      R"([{"type":"run_summary","cycleId":"0f8fad5b-d9cb-469f-a165-70867728950e",
           "summary":"  ","filed_count":-2,"agent_id":"nope"}])",
      " as passed ");
  ASSERT_TRUE(bare.has_value());
  // The fallback is the passed text untouched, spaces included, whereas a summary from the block
  // is trimmed.
  EXPECT_EQ(bare->summary, " as passed ");
  // A negative count reads as zero, and a malformed agent id is left out; neither costs the
  // summary.
  EXPECT_EQ(bare->filedCount, 0);
  EXPECT_EQ(bare->filedTitle(), "Filed without showing you (0)");
  EXPECT_EQ(bare->agentID, std::nullopt);

  // Here nothing can be returned: a space in the cycle id, an id of 201 characters, a null
  // cycle_id that hides the good cycleId, and a block of another type.
  for (const std::string& blocks :
       {std::string(R"([{"type":"run_summary","cycle_id":"0f8fad5b d9cb-469f-a165-70867728950e"}])"),
        R"([{"type":"run_summary","cycle_id":")" + std::string(201, 'a') + R"("}])",
        std::string(R"([{"type":"run_summary","cycle_id":null,"cycleId":"0f8fad5b-d9cb-469f-a165-70867728950e"}])"),
        std::string(R"([{"type":"staff_run","cycleId":"0f8fad5b-d9cb-469f-a165-70867728950e"}])")}) {
    SCOPED_TRACE(blocks);
    EXPECT_EQ(summaryOf(blocks), std::nullopt);
  }
}

TEST(ThreadRunSummary, ReadsSixtyFourCardIDsAtMost) {
  std::string ids;
  // Builds 65 quoted ids, c0 to c64, with a comma before all but the first: one more than is kept.
  for (int i = 0; i < 65; ++i) ids += (i ? ",\"c" : "\"c") + std::to_string(i) + "\"";
  const auto summary = summaryOf(
      R"([{"type":"run_summary","cycle_id":"0f8fad5b-d9cb-469f-a165-70867728950e","card_ids":[)" +
      ids + "]}]");
  ASSERT_EQ(summary->cardIDs.size(), 64u);
  // The first 64 are kept, so c64 is the one left off.
  EXPECT_EQ(summary->cardIDs.back(), "c63");
}

TEST(ThreadRunSummary, StoredFormRoundTrips) {
  const ThreadRunSummary summary{"0f8fad5b-d9cb-469f-a165-70867728950e", std::nullopt, "s",
                                 {"c1"}, 2};
  // The absent agent id is omitted, not written as null.
  EXPECT_EQ(StoredForm::encodeJSON(summary),
            R"({"cardIDs":["c1"],"cycleID":"0f8fad5b-d9cb-469f-a165-70867728950e","filedCount":2,"summary":"s"})");
  EXPECT_EQ(StoredForm::decode<ThreadRunSummary>(StoredForm::encode(summary)), summary);
  // Only filedCount is missing here, and decoding does not fill in a zero.
  EXPECT_THROW((void)StoredForm::decodeJSON<ThreadRunSummary>(
                   R"({"cycleID":"c","summary":"s","cardIDs":[]})"),
               DecodingError);
}

}  // namespace
}  // namespace velto
