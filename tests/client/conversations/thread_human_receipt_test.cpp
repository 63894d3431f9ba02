/*
 * Checks how a receipt, which ties a person to a delivery and a read time, is read from the wire,
 * merged with others and stored. Reading is strict about the person and lenient about the times,
 * and it lower-cases the id. Merging joins two lists by id, and the stored form keeps the id
 * untouched.
 */
#include "client/conversations/thread_human_receipt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::at;

constexpr const char* kUpper = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
constexpr const char* kLower = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

TEST(ThreadHumanReceipt, ReadsTheWireForm) {
  ScopedContractRecorder contracts;
  struct Case {
    const char* name;
    std::string json;
    // The fields are the id, the delivery time and the read time, in that order; nullopt stands
    // for no receipt at all.
    std::optional<ThreadHumanReceipt> expected;
  };
  const std::string uuid = kUpper;
  // A userId of the wrong type lets user_id take over, but a deliveredAt that is present as null
  // settles the matter and delivered_at is not consulted. An unreadable time such as "soon" is
  // only left out.
  const Case cases[] = {
      {"number userId, then an upper-case user_id",
       R"({"userId":7,"user_id":")" + uuid + R"(","readAt":"2024-05-01T10:20:30Z"})",
       ThreadHumanReceipt{kLower, std::nullopt, at("2024-05-01T10:20:30Z")}},
      {"null deliveredAt decides over delivered_at",
       R"({"userId":")" + uuid +
           R"(","deliveredAt":null,"delivered_at":"2024-05-01T10:20:30Z"})",
       ThreadHumanReceipt{kLower, std::nullopt, std::nullopt}},
      {"snake_case dates", R"({"user_id":")" + uuid +
                               R"(","delivered_at":"2024-05-01T10:20:30Z","read_at":"soon"})",
       ThreadHumanReceipt{kLower, at("2024-05-01T10:20:30Z"), std::nullopt}},
      {"a user id that is no UUID", R"({"userId":"ana"})", std::nullopt},
      {"a user id with spaces around it", R"({"userId":" )" + uuid + R"( "})", std::nullopt},
      {"no user id", R"({"readAt":"2024-05-01T10:20:30Z"})", std::nullopt},
      {"not an object", R"([])", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ThreadHumanReceipt::read(JSONValue::parse(c.json)), c.expected);
  }
  // Bad input from the wire yields nullopt and is never reported as a broken contract.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ThreadHumanReceipt, MergingKeepsTheLatestDatesPerPerson) {
  ScopedContractRecorder contracts;
  using List = std::vector<ThreadHumanReceipt>;
  const Date t0 = at("2024-05-01T09:00:00Z");
  const Date t1 = at("2024-05-01T10:00:00Z");
  const Date t2 = at("2024-05-01T10:05:00Z");
  // For "a" the later delivery t1 beats t0, and the read time t2 fills the gap in the first list.
  // The result puts "a" ahead of "b" although "b" came first.
  EXPECT_EQ(ThreadHumanReceipt::merging(List{{"b", std::nullopt, t0}, {"a", t1, std::nullopt}},
                                        List{{"a", t0, t2}}),
            (List{{"a", t1, t2}, {"b", std::nullopt, t0}}));
  // Two absent lists stay absent, but one empty list is enough to give an empty list.
  EXPECT_EQ(ThreadHumanReceipt::merging(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(ThreadHumanReceipt::merging(std::nullopt, List{}), List{});
  EXPECT_EQ(ThreadHumanReceipt::merging(List{{"a", t1, std::nullopt}}, std::nullopt),
            (List{{"a", t1, std::nullopt}}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Ids are matched as written and lower-cased afterwards, so "A1" and "a1" stay two entries that
// both end up as "a1".
TEST(ThreadHumanReceipt, MergingTellsIdsApartByCaseBeforeLowerCasing) {
  ScopedContractRecorder contracts;
  using List = std::vector<ThreadHumanReceipt>;
  const Date t1 = at("2024-05-01T10:00:00Z");
  const auto merged =
      ThreadHumanReceipt::merging(List{{"A1", t1, std::nullopt}}, List{{"a1", std::nullopt, t1}});
  ASSERT_TRUE(merged);
  EXPECT_THAT(*merged, ElementsAre(ThreadHumanReceipt{"a1", t1, std::nullopt},
                                   ThreadHumanReceipt{"a1", std::nullopt, t1}));
  (void)ThreadHumanReceipt::merging(List{{"", t1, std::nullopt}}, std::nullopt);
  // The only report comes from the empty id; the merge of "A1" and "a1" added none.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a human fact names its person",
                                      "VeltoClient/thread_human_receipt.cpp")));
}

TEST(ThreadHumanReceipt, StoredFormKeepsValuesAsTheyAre) {
  // The fraction .123 has to survive the round trip.
  testing::expectRoundTrip(ThreadHumanReceipt{kLower, at("2024-05-01T10:20:30.123Z"),
                                              std::nullopt});
  // Unlike the wire reader, decoding neither demands a UUID nor lower-cases the id, and absent
  // times are allowed.
  EXPECT_EQ(StoredForm::decodeJSON<ThreadHumanReceipt>(R"({"userID":"ANA"})"),
            (ThreadHumanReceipt{"ANA", std::nullopt, std::nullopt}));
  testing::expectDecodingError<ThreadHumanReceipt>(
      R"({"readAt":"2024-05-01T10:20:30Z"})", DecodingError::Kind::keyNotFound, "",
      "No value associated with key \"userID\".");
}

}  // namespace
}  // namespace velto
