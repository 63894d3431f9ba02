/*
 * Checks how a recipient is made from an agent or from plain parts, compared, hashed and read back
 * from its stored form. The ways in differ in strictness: making one from an agent quietly gives
 * none when there is no usable handle, making one from parts reports broken rules but still
 * returns a value, and decoding throws. Both making from parts and decoding turn an empty detail
 * into none, whereas direct initialization keeps it. A contract recorder is set up before the
 * calls whose reports are checked.
 */
#include "client/conversations/chat_recipient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "client/agents/agent_summary.h"
#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

constexpr const char* kFile = "VeltoClient/chat_recipient.cpp";

TEST(ChatRecipient, AgentGivesTheHandleOfAStandingAgent) {
  ScopedContractRecorder contracts;
  struct Case {
    const char* kind;
    std::optional<std::string> slug;
    std::optional<std::string> value;
  };
  // Spaces and @ signs are stripped from both ends and one @ is put in front, so "@ scout @"
  // becomes "@scout". A tab is not stripped, and a slug with nothing left gives no recipient. The
  // kind must match "standing" exactly, including case.
  const Case cases[] = {
      {"standing", "@ scout @", "@scout"},
      {"standing", "scout", "@scout"},
      {"standing", "\tscout", "@\tscout"},
      {"standing", "@@ @ ", std::nullopt},
      {"standing", "", std::nullopt},
      {"standing", std::nullopt, std::nullopt},
      {"harness", "scout", std::nullopt},
      {"Standing", "scout", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.slug.value_or("(none)"));
    const auto recipient = ChatRecipient::agent(AgentSummary{"id", c.kind, "Scout", c.slug});
    if (!c.value) {
      EXPECT_EQ(recipient, std::nullopt);
      continue;
    }
    // The handle serves as both value and label; the agent's name "Scout" is not used.
    EXPECT_EQ(recipient, (ChatRecipient{*c.value, *c.value, std::nullopt}));
  }
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

TEST(ChatRecipient, MakeHoldsAnEmptyDetailAsNoneAndReportsBrokenRules) {
  ScopedContractRecorder contracts;
  EXPECT_EQ(ChatRecipient::make("@scout", "Scout", "").detail, std::nullopt);
  // Only a truly empty detail counts as none; a single space is kept.
  EXPECT_EQ(ChatRecipient::make("@scout", "Scout", " ").detail, " ");
  EXPECT_EQ(ChatRecipient::make(std::string(200, 'v'), "L", std::nullopt).value.size(), 200U);
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());

  // Breaks both rules at once, with 201 characters against a limit of 200 and an empty label. Both
  // are reported, and the value comes back uncut.
  const auto tooLong = ChatRecipient::make(std::string(201, 'v'), "", std::nullopt);
  EXPECT_EQ(tooLong.value.size(), 201U);
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(
                  IsViolation(ContractKind::precondition, "a recipient has a value", kFile),
                  IsViolation(ContractKind::precondition, "a recipient is named", kFile)));
}

TEST(ChatRecipient, HashAgreesWithEquality) {
  const std::hash<ChatRecipient> hash;
  const ChatRecipient a{"@a", "A", std::nullopt};
  EXPECT_EQ(hash(a), hash(ChatRecipient{"@a", "A", std::nullopt}));
  // Direct initialization skips the step that turns "" into none, so no detail, an empty detail
  // and "x" remain three different recipients.
  const std::unordered_set<ChatRecipient> set{a, ChatRecipient{"@a", "A", ""},
                                              ChatRecipient{"@a", "A", "x"}};
  EXPECT_EQ(set.size(), 3U);
}

TEST(ChatRecipient, StoredFormRefusesAMissingValueOrLabel) {
  testing::expectRoundTrip(ChatRecipient{"@scout", "Scout", "detail"});
  testing::expectRoundTrip(ChatRecipient{"key", "Session", std::nullopt});
  EXPECT_EQ(StoredForm::decodeJSON<ChatRecipient>(R"({"value":"k","label":"L","detail":""})"),
            (ChatRecipient{"k", "L", std::nullopt}));
  // One check covers value and label together, so even an empty label is reported under "value".
  for (const std::string& json :
       {std::string(R"({"value":"k","label":""})"), std::string(R"({"value":"","label":"L"})"),
        R"({"value":")" + std::string(201, 'v') + R"(","label":"L"})"}) {
    testing::expectDecodingError<ChatRecipient>(json, DecodingError::Kind::dataCorrupted, "value",
                                                "a recipient has a value and a label");
  }
  // An absent key is a different failure from an empty one, and it is reported without a path.
  testing::expectDecodingError<ChatRecipient>(R"({"value":"k"})", DecodingError::Kind::keyNotFound,
                                              "", "No value associated with key \"label\".");
}

}  // namespace
}  // namespace velto
