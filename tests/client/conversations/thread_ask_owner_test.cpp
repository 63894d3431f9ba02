/*
 * Checks an offer to ask an owner: reading it from JSON, making it directly, storing it and
 * reading a list. Reading normalises the owner id and refuses an offer that breaks a rule without
 * reporting anything, while make reports the breach and builds the offer anyway. Decoding the
 * stored form applies neither check, so it can restore an offer that read would refuse.
 */
#include "client/conversations/thread_ask_owner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

// One UUID in both letter cases: input uses the upper-case form and results are compared with the
// lower-case one, which shows that the id is normalised.
constexpr const char* kUpper = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
constexpr const char* kLower = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

TEST(ThreadAskOwner, ReadsAnOffer) {
  ScopedContractRecorder contracts;
  const std::string upper = kUpper;
  const std::string words120(120, 'w');
  struct Case {
    const char* name;
    std::string json;
    std::optional<ThreadAskOwner> expected;
  };
  // The first owner key present decides, so "nobody" refuses the offer although owner_user_id is
  // good. The two length limits act differently: a first name of 50 is cut to 40, but words of
  // 121, one over the limit, refuse the whole offer.
  const Case cases[] = {
      {"upper-case owner stored lower-case",
       R"({"ownerUserId":" )" + upper + R"( ","words":" Ask Ana ","ownerFirstName":"Ana"})",
       ThreadAskOwner{kLower, "Ana", "Ask Ana"}},
      {"snake_case keys and no first name",
       R"({"owner_user_id":")" + upper + R"(","words":")" + words120 + R"("})",
       ThreadAskOwner{kLower, "", words120}},
      {"first name cut to 40",
       R"({"ownerUserId":")" + upper + R"(","words":"Ask","owner_first_name":")" +
           std::string(50, 'n') + R"("})",
       ThreadAskOwner{kLower, std::string(40, 'n'), "Ask"}},
      {"words of 121 characters",
       R"({"ownerUserId":")" + upper + R"(","words":")" + std::string(121, 'w') + R"("})",
       std::nullopt},
      {"blank words", R"({"ownerUserId":")" + upper + R"(","words":"  "})", std::nullopt},
      {"first present owner key decides",
       R"({"ownerUserId":"nobody","owner_user_id":")" + upper + R"(","words":"Ask"})",
       std::nullopt},
      {"owner not a UUID", R"({"ownerUserId":"ana","words":"Ask"})", std::nullopt},
      {"not an object", R"("Ask")", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const JSONValue value = JSONValue::parse(c.json);
    EXPECT_EQ(ThreadAskOwner::read(value), c.expected);
  }
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

TEST(ThreadAskOwner, MakeReportsABrokenOfferAndStillBuildsIt) {
  ScopedContractRecorder contracts;
  EXPECT_EQ(ThreadAskOwner::make(kUpper, "Ana", "Ask"), (ThreadAskOwner{kLower, "Ana", "Ask"}));
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
  // Both the id and the words break the rule, yet the call reports a single violation. The id is
  // lower-cased even though it is no UUID.
  EXPECT_EQ(ThreadAskOwner::make("ANA", "", ""), (ThreadAskOwner{"ana", "", ""}));
  (void)ThreadAskOwner::make(kLower, "", std::string(121, 'w'));
  const auto broken = IsViolation(ContractKind::precondition,
                                  "an owner by id, and words a button holds",
                                  "VeltoClient/thread_ask_owner.cpp");
  EXPECT_THAT(contracts.violations(), ::testing::ElementsAre(broken, broken));
}

TEST(ThreadAskOwner, StoredFormRestoresWhatWasStored) {
  testing::expectRoundTrip(ThreadAskOwner{kLower, "", "Ask"});
  // Decoding runs no initializer rule: the owner id stays as stored.
  EXPECT_EQ(StoredForm::decodeJSON<ThreadAskOwner>(
                R"({"ownerID":"NOT-A-UUID","firstName":"A","words":""})"),
            (ThreadAskOwner{"NOT-A-UUID", "A", ""}));
  // An empty firstName can be stored, but a missing one is an error, so the key must be written
  // even when there is no name.
  testing::expectDecodingError<ThreadAskOwner>(R"({"ownerID":"a","words":"w"})",
                                               DecodingError::Kind::keyNotFound, "",
                                               "No value associated with key \"firstName\".");
}

TEST(ThreadAskOwner, ReadListLooksAtTheFirstFiveElements) {
  const std::string offer =
      R"({"ownerUserId":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","words":"Ask"})";
  // The element without an owner comes first and still takes one of the five places, so only four
  // of the five good offers are read.
  std::string six = "[" + std::string(R"({"words":"no owner"})");
  for (int i = 0; i < 5; ++i) six += "," + offer;
  six += "]";
  EXPECT_EQ(ThreadAskOwner::readList(JSONValue::parse(six)).size(), 4u);
  EXPECT_TRUE(ThreadAskOwner::readList(JSONValue::parse(offer)).empty());
}

}  // namespace
}  // namespace velto
