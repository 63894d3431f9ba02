/*
 * Checks how a conversation head is read from server JSON, how a revoked copy is made from it, and
 * how it is stored. The reader is strict about the id, the current flag and the cursor, and falls
 * back to defaults for several optional members, so the tests pair refused input with input that
 * is tolerated. Heads mostly come from readHead, which supplies valid members for a test to
 * override. Stored heads are decoded by a separate path that does not repeat the reader's checks.
 */
#include "client/conversations/conversation_history_head.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/velto_error.h"
#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;

constexpr const char* kID = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kUpperID = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";

// A head object: the given members after a valid id, current flag, cursor and floor, which a
// member of the same key replaces (the last of a repeated key wins).
ConversationHistoryHead readHead(const std::string& members) {
  // The comma is added just when members follow, because JSON allows no trailing comma before the
  // closing brace.
  const JSONValue json = JSONValue::parse(std::string(R"({"conversation_id":")") + kID +
                                          R"(","current":true,"cursor":"7","floor":"0")" +
                                          (members.empty() ? "" : ",") + members + "}");
  return ConversationHistoryHead::read(json);
}

// The whole message is rebuilt here, so a refusal is matched by the name of the part that failed
// and not just by its error code.
std::string unreadable(std::string_view name) {
  return "Velto's answer to " + std::string(name) +
         " couldn't be read. This app may need an update.";
}

TEST(ConversationHistoryHead, ReadsAHead) {
  // Both ids go in upper case and are expected in lower case. The floor of 2 replaces readHead's
  // 0, while the cursor of 7 stays and becomes the target, next to a separate journal cursor of 9.
  const auto head =
      readHead(std::string(R"("conversation_id":")") + kUpperID + R"(","shared_id":")" + kUpperID +
               R"(","space_id":"01HSPACE","admitted":true,"floor":"2",)"
               R"("journal_cursor":"9","updated_at":"2024-05-01T10:20:30Z","unread":true)");
  EXPECT_EQ(head.id, kID);
  EXPECT_EQ(head.sharedID, kID);
  EXPECT_EQ(head.spaceID, "01HSPACE");
  EXPECT_TRUE(head.shared);
  EXPECT_EQ(head.admitted, true);
  EXPECT_TRUE(head.current);
  EXPECT_EQ(head.target, 7);
  EXPECT_EQ(head.floor, 2);
  EXPECT_EQ(head.journalCursor, 9);
  EXPECT_EQ(head.updatedAt, testing::at("2024-05-01T10:20:30Z"));
  EXPECT_TRUE(head.unread);

  // Optional members of the wrong kind do not refuse the head: a textual flag reads as false or as
  // no value, and an unreadable date becomes distantPast. With no journal cursor given, the
  // cursor's 7 is used for it.
  const auto plain = readHead(R"("unread":"yes","admitted":"no","updated_at":"yesterday")");
  EXPECT_EQ(plain.sharedID, std::nullopt);
  EXPECT_FALSE(plain.shared);
  EXPECT_EQ(plain.admitted, std::nullopt);
  EXPECT_EQ(plain.journalCursor, 7);
  EXPECT_EQ(plain.updatedAt, distantPast);
  EXPECT_FALSE(plain.unread);

  // A space id alone makes the head shared. A null shared id counts as absent, whereas a number in
  // its place is refused in RefusesBrokenParts.
  EXPECT_TRUE(readHead(R"("space_id":"s")").shared);
  EXPECT_EQ(readHead(R"("shared_id":null)").sharedID, std::nullopt);
}

TEST(ConversationHistoryHead, PositionsAreDecimalText) {
  struct Case {
    const char* name;
    std::string members;
    std::optional<std::int64_t> target;  // none: refused as "conversation history head"
  };
  // A leading plus sign is accepted, but a sign below zero, a fraction, a space or a bare JSON
  // number is not. The 64-bit row is one more than the largest signed value, 9223372036854775807,
  // so it must be refused and not wrap to a negative position.
  const Case cases[] = {
      {"42", R"("cursor":"42","journal_cursor":"42")", 42},
      {"+42", R"("cursor":"+42","journal_cursor":"42")", 42},
      {"-1", R"("cursor":"-1")", std::nullopt},
      {"4.0", R"("cursor":"4.0")", std::nullopt},
      {"leading space", R"("cursor":" 4")", std::nullopt},
      {"JSON number", R"("cursor":42)", std::nullopt},
      {"beyond 64 bits", R"("cursor":"9223372036854775808")", std::nullopt},
      {"no cursor", R"("cursor":null)", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.target) {
      EXPECT_EQ(readHead(c.members).target, *c.target);
    } else {
      EXPECT_THAT([&] { static_cast<void>(readHead(c.members)); },
                  Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable,
                                                  unreadable("conversation history head"))));
    }
  }
}

TEST(ConversationHistoryHead, RefusesBrokenParts) {
  // These rows spell out the whole object, since readHead puts in a valid floor and so cannot
  // express a head without one.
  struct Case {
    const char* name;
    std::string json;
    std::string_view failure;  // empty: read
  };
  const std::string id = std::string(R"("conversation_id":")") + kID + "\"";
  // A floor may be missing or unreadable when the head is neither admitted nor current. Leaving
  // admitted out, or making the head current, turns the same gap into a refusal. The journal
  // cursor has a similar split: the unreadable "x" is tolerated, but a readable 5 below the
  // cursor's 7 is refused under its own name.
  const Case cases[] = {
      {"not admitted, not current, no floor",
       "{" + id + R"(,"current":false,"cursor":"3","admitted":false})", ""},
      {"admitted absent, no floor", "{" + id + R"(,"current":false,"cursor":"3"})",
       ConversationHistoryHead::unreadableHead},
      {"current, no floor", "{" + id + R"(,"current":true,"cursor":"3","admitted":false})",
       ConversationHistoryHead::unreadableHead},
      {"floor as a number",
       "{" + id + R"(,"current":false,"cursor":"3","admitted":false,"floor":0})", ""},
      {"negative floor", "{" + id + R"(,"current":true,"cursor":"3","floor":"-1"})",
       ConversationHistoryHead::unreadableHead},
      {"id not a UUID", R"({"conversation_id":"c1","current":true,"cursor":"3","floor":"0"})",
       ConversationHistoryHead::unreadableHead},
      {"current as text", "{" + id + R"(,"current":"true","cursor":"3","floor":"0"})",
       ConversationHistoryHead::unreadableHead},
      {"journal not a number",
       "{" + id + R"(,"current":true,"cursor":"7","floor":"0","journal_cursor":"x"})", ""},
      {"journal below cursor",
       "{" + id + R"(,"current":true,"cursor":"7","floor":"0","journal_cursor":"5"})",
       ConversationHistoryHead::unreadableJournal},
      {"shared id not a UUID",
       "{" + id + R"(,"current":true,"cursor":"7","floor":"0","shared_id":"s"})",
       ConversationHistoryHead::unreadableSharedID},
      {"shared id a number",
       "{" + id + R"(,"current":true,"cursor":"7","floor":"0","shared_id":5})",
       ConversationHistoryHead::unreadableSharedID},
      {"not an object", "[]", ConversationHistoryHead::unreadableHead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const JSONValue json = JSONValue::parse(c.json);
    if (c.failure.empty()) {
      EXPECT_NO_THROW(static_cast<void>(ConversationHistoryHead::read(json)));
    } else {
      EXPECT_THAT(
          [&] { static_cast<void>(ConversationHistoryHead::read(json)); },
          Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable, unreadable(c.failure))));
    }
  }
  // Same input as the "floor as a number" row, read again to check the value the head ends up
  // with.
  const JSONValue floorless =
      JSONValue::parse("{" + id + R"(,"current":false,"cursor":"3","admitted":false,"floor":0})");
  EXPECT_EQ(ConversationHistoryHead::read(floorless).floor, 0);
  // A journal cursor equal to the cursor is the lowest one accepted.
  EXPECT_EQ(readHead(R"("journal_cursor":"7")").journalCursor, 7);
}

TEST(ConversationHistoryHead, Revoked) {
  // Starts with target 10 and journal cursor 12, so that a revocation at 3 lies below both and one
  // at 20 lies above both.
  ConversationHistoryHead head = readHead(R"("cursor":"10","journal_cursor":"12")");
  ScopedContractRecorder contracts;
  // A revocation can raise positions but not lower them: 3 leaves 10 and 12 alone, while 20 lifts
  // both to 20. Without a cursor just the current flag changes. The copies are independent, so the
  // head itself is still current afterwards.
  const auto low = head.revoked(3);
  EXPECT_FALSE(low.current);
  EXPECT_EQ(low.target, 10);
  EXPECT_EQ(low.journalCursor, 12);
  const auto high = head.revoked(20);
  EXPECT_EQ(high.target, 20);
  EXPECT_EQ(high.journalCursor, 20);
  const auto none = head.revoked(std::nullopt);
  EXPECT_FALSE(none.current);
  EXPECT_EQ(none.target, 10);
  EXPECT_TRUE(head.current);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // A negative cursor is reported as a broken precondition, yet the copy still comes back revoked
  // with its target at 10, so a bad cursor does not keep access alive.
  const auto negative = head.revoked(-1);
  EXPECT_FALSE(negative.current);
  EXPECT_EQ(negative.target, 10);
  EXPECT_THAT(
      contracts.violations(),
      ElementsAre(IsViolation(ContractKind::precondition, "an optional authoritative raw cursor",
                              "VeltoClient/conversation_history_head.cpp")));
}

TEST(ConversationHistoryHead, StoredForm) {
  // The half second in the date checks that fractions survive storage. Comparing the encoded text
  // before and after covers the stored members together, and the two checks below compare the id
  // and the date as values.
  const auto head = readHead(std::string(R"("shared_id":")") + kID +
                             R"(","admitted":false,"updated_at":"2024-05-01T10:20:30.5Z")");
  const auto back = StoredForm::decodeJSON<ConversationHistoryHead>(StoredForm::encodeJSON(head));
  EXPECT_EQ(StoredForm::encodeJSON(back), StoredForm::encodeJSON(head));
  EXPECT_EQ(back.sharedID, kID);
  EXPECT_EQ(back.updatedAt, head.updatedAt);

  // The distant past survives a round trip.
  const auto plain = readHead("");
  EXPECT_EQ(
      StoredForm::decodeJSON<ConversationHistoryHead>(StoredForm::encodeJSON(plain)).updatedAt,
      distantPast);

  // Left without its closing brace so that the uses below can add the unread member or end the
  // object without it.
  const std::string stored = std::string(R"({"id":")") + kID +
                             R"(","shared":false,"current":true,"target":7,"floor":0,)"
                             R"("journalCursor":7,"updatedAt":"2024-05-01T10:20:30Z")";
  // A missing admitted member decodes to no value, but a missing unread member is a decoding
  // error, so stored data must carry it.
  const auto noAdmitted =
      StoredForm::decodeJSON<ConversationHistoryHead>(stored + R"(,"unread":false})");
  EXPECT_EQ(noAdmitted.admitted, std::nullopt);
  testing::expectDecodingError<ConversationHistoryHead>(stored + "}",
                                                        DecodingError::Kind::keyNotFound, "",
                                                        "No value associated with key \"unread\".");
  // Decoding does not apply the reader's rules.
  EXPECT_EQ(StoredForm::decodeJSON<ConversationHistoryHead>(
                R"({"id":"x","shared":true,"current":true,"target":7,"floor":0,"journalCursor":1,)"
                R"("updatedAt":"2024-05-01T10:20:30Z","unread":false})")
                .journalCursor,
            1);
}

}  // namespace
}  // namespace velto
