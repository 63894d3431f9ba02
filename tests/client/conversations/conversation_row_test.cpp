/*
 * Checks the row that stands for one conversation in a list: building it under rules, changing its
 * counts, storing it and reading it from loosely formed JSON. The ways in treat bad values
 * differently, and the tests hold them apart. Building reports each broken rule and still returns
 * the row, decoding takes stored values without checking the rules, and reading drops or replaces
 * bad values before a row is built. A contract recorder collects the reports, so a test can assert
 * both which rules were broken and that none were.
 */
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

// Violations carry the source path they were raised in, and the matchers compare it.
constexpr const char* kFile = "VeltoClient/conversation_row.cpp";

// With its defaults this gives a row that breaks no rule, so a report in a test comes from the
// argument the test changed.
ConversationRow row(std::string id, std::vector<ConversationRow> history = {},
                    std::optional<std::string> sharedID = std::nullopt, std::int64_t unread = 0,
                    std::string title = "Chat") {
  return ConversationRow::make(std::move(id), ConversationKind::shared, std::move(title), unread,
                               0, std::nullopt, std::nullopt, false, false, false, std::nullopt,
                               std::nullopt, std::nullopt, std::nullopt, std::move(history),
                               std::move(sharedID));
}

TEST(ConversationKind, ReadsExactlyTheThreeRawValues) {
  // Raw values are matched with their case. What an unknown kind turns into is up to the reader:
  // further down "box" becomes space, while "Shared" becomes own.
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
  // The count goes back to zero first, so that the mark alone has to be enough.
  r.unread = 0;
  r.markedUnread = true;
  EXPECT_TRUE(r.showsUnread());
}

TEST(ConversationRow, EachBrokenRuleIsReportedInOrder) {
  // Must exist before the first row is built. It collects reports while building goes on, which is
  // why `broken` can be inspected afterwards.
  ScopedContractRecorder contracts;
  (void)row("c1", {}, std::string(210, 's'));
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // Breaks five rules in one call: empty id and title (a single rule), empty shared id, count -1,
  // a history that lacks the row's own id, and "x" twice. One report does not stop the later
  // checks. The row of 211 characters adds the sixth, where 210 added none.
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
  // The history includes "c1" itself, as the rules demand; without it this line would already
  // leave a violation.
  ConversationRow r = row("c1", {row("c0"), row("c1")}, std::nullopt, 4);
  r.markedUnread = true;
  // nullopt means leave as it is, while 0 and false are real changes. Clearing the count does not
  // clear the mark, so this row still shows as unread.
  const ConversationRow read = r.updating(0, std::nullopt);
  EXPECT_EQ(read.unread, 0);
  EXPECT_TRUE(read.markedUnread);
  const ConversationRow unmarked = r.updating(std::nullopt, false);
  EXPECT_EQ(unmarked.unread, 4);
  EXPECT_FALSE(unmarked.markedUnread);
  // Comparing the whole row also catches a change to a field the test does not name.
  ConversationRow expected = r;
  expected.unread = 0;
  EXPECT_EQ(read, expected);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // Reported twice: first by the check of updating, then by the rule for counts applied when the
  // new row is built. The value is kept as given, not raised to zero.
  EXPECT_EQ(r.updating(-2, std::nullopt).unread, -2);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a count is not negative", kFile),
                          IsViolation(ContractKind::precondition, "counts are not negative",
                                      kFile)));
}

TEST(ConversationRow, StoredFormRoundTripsWithItsHistory) {
  ScopedContractRecorder contracts;
  // Nested rows, a time and a space id are filled in, so the round trip covers more than plain
  // text and numbers.
  ConversationRow entry = row("c1", {row("c0"), row("c1")}, "shared-1", 2);
  entry.kind = ConversationKind::space;
  entry.updatedAt = testing::at("2024-05-01T10:20:30Z");
  entry.spaceID = "01HZX3J5K6M7N8P9Q0R1S2T3V4";
  testing::expectRoundTrip(entry);
  const JSONValue stored = StoredForm::encode(row("c0"));
  // Members without a value are left out instead of written as null, and the keys come in
  // alphabetical order.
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
  // The kind is an exception to the leniency above: "group" matches no raw value, so decoding
  // fails and names the member.
  testing::expectDecodingError<ConversationRow>(
      R"({"ended":false,"history":[],"id":"c","isDefault":false,"kind":"group",)"
      R"("markedUnread":false,"title":"t","unread":0,"waiting":0})",
      DecodingError::Kind::dataCorrupted, "kind",
      "Cannot initialize from invalid String value group");
}

// The row read from `json`, which must give one.
ConversationRow readRow(std::string_view json) {
  const auto read = ConversationRow::read(JSONValue::parse(json));
  EXPECT_TRUE(read.has_value()) << json;
  // EXPECT_TRUE does not end the test, so an empty row is handed back and the caller's own checks
  // fail too instead of reading a missing value.
  return read.value_or(ConversationRow{});
}

TEST(ConversationRowRead, IdKindAndTitleFallBackInOrder) {
  struct Case {
    const char* json;
    const char* id;
    ConversationKind kind;
    const char* title;
    std::optional<std::string> slug;
  };
  // The id is trimmed, `id` goes before `conversationId`, and the number 42 becomes text. A blank
  // title counts as missing; metadata.title then goes before the slug, and a shared row without
  // either gets a text of its own. The slug is stored without its "@", and a lone "@" is no slug.
  const Case cases[] = {
      {R"({"id":" c1 ","conversationId":"c2","title":"T"})", "c1", ConversationKind::own, "T",
       std::nullopt},
      {R"({"conversationId":42,"kind":"box"})", "42", ConversationKind::space, "Conversation",
       std::nullopt},
      {R"({"id":"c","kind":"Shared"})", "c", ConversationKind::own, "Conversation", std::nullopt},
      {R"({"id":"c","kind":"shared"})", "c", ConversationKind::shared, "Shared conversation",
       std::nullopt},
      {R"({"id":"c","kind":"shared","agentSlug":"@ada"})", "c", ConversationKind::shared, "@ada",
       "ada"},
      {R"({"id":"c","agentSlug":"@ada","metadata":{"title":"Plans"}})", "c",
       ConversationKind::own, "Plans", "ada"},
      {R"({"id":"c","agentSlug":"@","title":"  "})", "c", ConversationKind::own, "Conversation",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const ConversationRow row = readRow(c.json);
    EXPECT_EQ(row.id, c.id);
    EXPECT_EQ(row.kind, c.kind);
    EXPECT_EQ(row.title, c.title);
    EXPECT_EQ(row.agentSlug, c.slug);
  }
  // A title has a default but an id has none, so a blank id gives no row. Neither does a list,
  // even with a good row inside.
  EXPECT_EQ(ConversationRow::read(JSONValue::parse(R"({"id":" ","title":"T"})")), std::nullopt);
  EXPECT_EQ(ConversationRow::read(JSONValue::parse(R"([{"id":"c"}])")), std::nullopt);
  EXPECT_EQ(ConversationRow::read(nullptr), std::nullopt);
}

TEST(ConversationRowRead, TimesPreviewAndCounts) {
  struct Case {
    const char* json;
    std::optional<std::string> updatedAt;
    std::optional<std::string> preview;
    std::int64_t unread;
  };
  // A time that cannot be used makes way for the next key: "soon" is no date, and the number
  // 1714557600 is not accepted either. For unread, -4 and 2.5 give 0 while the text "7" gives 7. A
  // preview without a line falls back to lastMessage but still supplies the time.
  const Case cases[] = {
      {R"({"updatedAt":"soon","lastActiveAt":"2024-05-01T10:00:00Z","unread":-4})",
       "2024-05-01T10:00:00Z", std::nullopt, 0},
      {R"({"updatedAt":1714557600,"startedAt":"2024-05-02T10:00:00Z","unread":"7"})",
       "2024-05-02T10:00:00Z", std::nullopt, 7},
      {R"({"preview":{"line":" hi ","at":"2024-05-03T10:00:00Z"},"lastMessage":"x"})",
       "2024-05-03T10:00:00Z", "hi", 0},
      {R"({"preview":{"at":"2024-05-03T10:00:00Z"},"lastMessage":"last"})",
       "2024-05-03T10:00:00Z", "last", 0},
      {R"({"preview":12,"unread":2.5})", std::nullopt, "12", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    JSONValue json = JSONValue::parse(c.json);
    // Added here so the cases can leave it out; without an id no row would be read.
    json.object()->insertOrAssign("id", JSONValue("c"));
    const auto row = ConversationRow::read(json);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->updatedAt, c.updatedAt ? std::optional(testing::at(*c.updatedAt)) : std::nullopt);
    EXPECT_EQ(row->preview, c.preview);
    EXPECT_EQ(row->unread, c.unread);
  }
}

TEST(ConversationRowRead, FlagsAndOtherMembers) {
  const ConversationRow row = readRow(
      R"({"id":"c","left":true,"markedUnread":"true","isDefault":true,"waiting":3,)"
      R"("agentId":"a1","spaceId":"s1","createdAt":"2024-05-01T10:00:00Z","sharedId":"sh"})");
  EXPECT_TRUE(row.ended);
  // Flags have to be real booleans: the text "true" is not accepted, although a count written as
  // text is.
  EXPECT_FALSE(row.markedUnread);
  EXPECT_TRUE(row.isDefault);
  EXPECT_EQ(row.waiting, 3);
  EXPECT_EQ(row.agentID, "a1");
  EXPECT_EQ(row.spaceID, "s1");
  EXPECT_EQ(row.createdAt, testing::at("2024-05-01T10:00:00Z"));
  EXPECT_EQ(row.sharedID, "sh");
}

TEST(ConversationRowRead, SharedIDFromTheFirstKeyPresentWithinItsBound) {
  struct Case {
    std::string json;
    std::optional<std::string> sharedID;
  };
  const std::string longest(210, 's');
  // A `sharedId` that is present but null still decides, so the older value under `shared_id` is
  // not used. An id of 211 characters is dropped, not cut to 210, since a shortened id would name
  // something else.
  const Case cases[] = {
      {R"({"id":"c","sharedId":null,"shared_id":"old"})", std::nullopt},
      {R"({"id":"c","shared_id":"old"})", "old"},
      {R"({"id":"c","sharedId":")" + longest + R"("})", longest},
      {R"({"id":"c","sharedId":")" + longest + R"(s"})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(readRow(c.json).sharedID, c.sharedID);
  }
}

TEST(ConversationRowRead, HistoryIsKeptOnlyWhenItHoldsThisChatAmongOthers) {
  // Building a row reports a history that breaks the rules. The empty list of violations at the
  // end shows that reading sorts such histories out beforehand.
  ScopedContractRecorder contracts;
  struct Case {
    const char* history;
    std::vector<std::string> ids;
  };
  // Entries without an id and repeats go first, and what is left must hold "c" and at least one
  // other chat. A history of "c" alone, one without "c" and a value that is no list all end up
  // empty, while the row itself is still read.
  const Case cases[] = {
      {R"([{"id":"old"},{"id":"c"}])", {"old", "c"}},
      {R"([{"id":"old"},{"title":"no id"},{"id":"old","title":"again"},{"id":"c"}])",
       {"old", "c"}},
      {R"([{"id":"c"}])", {}},
      {R"([{"id":"old"},{"id":"older"}])", {}},
      {R"({"id":"c"})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.history);
    const ConversationRow row = readRow(std::string(R"({"id":"c","history":)") + c.history + "}");
    std::vector<std::string> ids;
    for (const ConversationRow& chat : row.history) ids.push_back(chat.id);
    EXPECT_EQ(ids, c.ids);
  }
  const ConversationRow kept = readRow(R"({"id":"c","history":[{"id":"old"},{"id":"old","title":"x"},{"id":"c"}]})");
  ASSERT_EQ(kept.history.size(), 2U);
  // The first "old" has no title and gets the default one. Had the repeat won, the title would be
  // "x".
  EXPECT_EQ(kept.history[0].title, "Conversation");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
