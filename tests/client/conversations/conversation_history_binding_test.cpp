/*
 * Checks how a history binding is built from an authority and two ids, how it is written to the
 * wire and how it is stored. Building reports broken preconditions through the contract layer and
 * still returns a value, so the building tests open a ScopedContractRecorder before they call
 * make. The wire and stored forms are separate encodings with different keys and a different
 * treatment of absent ids.
 */
#include "client/conversations/conversation_history_binding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kUpperID = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
constexpr const char* kDiscussion = "3f2504e0-4f89-41d3-9a0c-0305e82c3302";
constexpr const char* kFile = "VeltoClient/conversation_history_binding.cpp";

// Fields are filled by position, so reordering them in the aggregate would change what this
// builds. A departure date makes the authority fail make's check for a current viewer copy.
ConversationHistoryAuthority authority(std::optional<std::string> space,
                                       std::optional<Date> departure) {
  return ConversationHistoryAuthority{
      "inc-1",      std::move(space), testing::at("2024-05-01T08:00:00Z"), departure, std::nullopt,
      std::nullopt, std::nullopt};
}

TEST(ConversationHistoryBinding, MakeKeepsIdsAsGiven) {
  ScopedContractRecorder contracts;
  const auto binding =
      ConversationHistoryBinding::make(authority("01HSPACE", std::nullopt), kUpperID, kDiscussion);
  // The upper-case id must come back unchanged; make does not fold case as the head reader does.
  EXPECT_EQ(binding, (ConversationHistoryBinding{"inc-1", kUpperID, kDiscussion, "01HSPACE"}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ConversationHistoryBinding, MakeReportsBrokenRulesAndStillBuilds) {
  ScopedContractRecorder contracts;
  const auto departed = ConversationHistoryBinding::make(
      authority(std::nullopt, testing::at("2024-05-01T09:00:00Z")), kUpperID, std::nullopt);
  const auto badIDs =
      ConversationHistoryBinding::make(authority(std::nullopt, std::nullopt), "c-1", "main");
  EXPECT_EQ(departed.conversationID, kUpperID);
  EXPECT_EQ(badIDs.discussionID, "main");
  // The departure breaks the viewer rule once. In the second call "c-1" breaks it again and "main"
  // breaks the discussion rule: Main is given as no discussion, not by its name.
  EXPECT_THAT(
      contracts.violations(),
      ElementsAre(IsViolation(ContractKind::precondition, "a signed current viewer copy", kFile),
                  IsViolation(ContractKind::precondition, "a signed current viewer copy", kFile),
                  IsViolation(ContractKind::precondition, "a named discussion or Main", kFile)));
}

TEST(ConversationHistoryBinding, WireHasFourMembersWithNulls) {
  const ConversationHistoryBinding bare{"inc-1", kUpperID, std::nullopt, std::nullopt};
  // Exact text is compared, so member order counts as well as the explicit nulls.
  EXPECT_EQ(bare.wire().encoded(),
            std::string(R"({"conversation_id":")") + kUpperID +
                R"(","discussion_id":null,"incarnation":"inc-1","space_id":null})");
  const ConversationHistoryBinding full{"inc-1", kUpperID, kDiscussion, "01HSPACE"};
  EXPECT_EQ(full.wire().encoded(), std::string(R"({"conversation_id":")") + kUpperID +
                                       R"(","discussion_id":")" + kDiscussion +
                                       R"(","incarnation":"inc-1","space_id":"01HSPACE"})");
}

TEST(ConversationHistoryBinding, StoredForm) {
  testing::expectRoundTrip(
      ConversationHistoryBinding{"inc-1", kUpperID, std::nullopt, std::nullopt});
  testing::expectRoundTrip(ConversationHistoryBinding{"inc-1", kUpperID, kDiscussion, "s"});
  // Unlike the wire form, the stored form leaves absent ids out.
  EXPECT_EQ(
      StoredForm::encodeJSON(ConversationHistoryBinding{"i", "c", std::nullopt, std::nullopt}),
      R"({"conversationID":"c","incarnation":"i"})");
  testing::expectDecodingError<ConversationHistoryBinding>(
      R"({"incarnation":"i"})", DecodingError::Kind::keyNotFound, "",
      "No value associated with key \"conversationID\".");
}

}  // namespace
}  // namespace velto
