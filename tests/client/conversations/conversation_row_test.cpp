#include "client/conversations/conversation_row.h"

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

constexpr const char* kFile = "VeltoClient/conversation_row.cpp";

ConversationRow row(std::string id, std::vector<ConversationRow> history = {},
                    std::optional<std::string> sharedID = std::nullopt, std::int64_t unread = 0,
                    std::string title = "Chat") {
  return ConversationRow::make(std::move(id), ConversationKind::shared, std::move(title), unread,
                               0, std::nullopt, std::nullopt, false, false, false, std::nullopt,
                               std::nullopt, std::nullopt, std::nullopt, std::move(history),
                               std::move(sharedID));
}

TEST(ConversationKind, ReadsExactlyTheThreeRawValues) {
  EXPECT_EQ(fromRawValue<ConversationKind>("own"), ConversationKind::own);
  EXPECT_EQ(fromRawValue<ConversationKind>("space"), ConversationKind::space);
  EXPECT_EQ(fromRawValue<ConversationKind>("Shared"), std::nullopt);
  EXPECT_EQ(fromRawValue<ConversationKind>("dm"), std::nullopt);
}

TEST(ConversationRow, ShowsUnreadForACountOrAMark) {
  ConversationRow r = row("c1");
  EXPECT_FALSE(r.showsUnread());
  r.unread = 1;
  EXPECT_TRUE(r.showsUnread());
  r.unread = 0;
  r.markedUnread = true;
  EXPECT_TRUE(r.showsUnread());
}

TEST(ConversationRow, EachBrokenRuleIsReportedInOrder) {
  ScopedContractRecorder contracts;
  (void)row("c1", {}, std::string(210, 's'));
  EXPECT_THAT(contracts.violations(), IsEmpty());

  const ConversationRow broken = row("", {row("x"), row("x")}, "", -1, "");
  EXPECT_EQ(broken.unread, -1);
  EXPECT_EQ(broken.sharedID, "");
  (void)row("c1", {}, std::string(211, 's'));
  EXPECT_THAT(
      contracts.violations(),
      ElementsAre(
          IsViolation(ContractKind::precondition, "a conversation has an id and a title", kFile),
          IsViolation(ContractKind::precondition, "a shared conversation is named by its id",
                      kFile),
          IsViolation(ContractKind::precondition, "counts are not negative", kFile),
          IsViolation(ContractKind::precondition, "an entry's history holds the chat in use",
                      kFile),
          IsViolation(ContractKind::precondition, "each earlier chat once", kFile),
          IsViolation(ContractKind::precondition, "a shared conversation is named by its id",
                      kFile)));
}

TEST(ConversationRow, UpdatingChangesOnlyWhatIsGiven) {
  ScopedContractRecorder contracts;
  ConversationRow r = row("c1", {row("c0"), row("c1")}, std::nullopt, 4);
  r.markedUnread = true;
  const ConversationRow read = r.updating(0, std::nullopt);
  EXPECT_EQ(read.unread, 0);
  EXPECT_TRUE(read.markedUnread);
  const ConversationRow unmarked = r.updating(std::nullopt, false);
  EXPECT_EQ(unmarked.unread, 4);
  EXPECT_FALSE(unmarked.markedUnread);
  ConversationRow expected = r;
  expected.unread = 0;
  EXPECT_EQ(read, expected);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  EXPECT_EQ(r.updating(-2, std::nullopt).unread, -2);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a count is not negative", kFile),
                          IsViolation(ContractKind::precondition, "counts are not negative",
                                      kFile)));
}

TEST(ConversationRow, StoredFormRoundTripsWithItsHistory) {
  ScopedContractRecorder contracts;
  ConversationRow entry = row("c1", {row("c0"), row("c1")}, "shared-1", 2);
  entry.kind = ConversationKind::space;
  entry.updatedAt = testing::at("2024-05-01T10:20:30Z");
  entry.spaceID = "01HZX3J5K6M7N8P9Q0R1S2T3V4";
  testing::expectRoundTrip(entry);
  const JSONValue stored = StoredForm::encode(row("c0"));
  EXPECT_EQ(stored.encoded(),
            R"({"ended":false,"history":[],"id":"c0","isDefault":false,"kind":"shared",)"
            R"("markedUnread":false,"title":"Chat","unread":0,"waiting":0})");
  // Decoding checks none of the rules.
  EXPECT_EQ(StoredForm::decodeJSON<ConversationRow>(
                R"({"ended":false,"history":[],"id":"","isDefault":false,"kind":"own",)"
                R"("markedUnread":false,"title":"","unread":-3,"waiting":0,"extra":1})")
                .unread,
            -3);
  EXPECT_THAT(contracts.violations(), IsEmpty());
  testing::expectDecodingError<ConversationRow>(
      R"({"ended":false,"history":[],"id":"c","isDefault":false,"kind":"group",)"
      R"("markedUnread":false,"title":"t","unread":0,"waiting":0})",
      DecodingError::Kind::dataCorrupted, "kind",
      "Cannot initialize from invalid String value group");
}

}  // namespace
}  // namespace velto
