/*
 * Checks how a JSON answer becomes an AboutYou value and with which message decoding refuses it.
 * Small builders nest the JSON: line goes into card, card goes through withCard into the head of
 * answer, and changes stands beside it, so a case can state just the part it varies. decode passes
 * the text to StoredForm, and failureOf turns a DecodingError into its message, which lets one
 * table hold accepted and refused answers alike. The last test stands apart and checks
 * CardChoiceRule on plain strings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/core/velto_instant.h"
#include "client/memory/about_you.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// kLine1 to kLine3 are put on cards. kGone is on no card, so it serves as the id of a properly
// dropped line and as an added id that has to be refused.
constexpr const char* kLine1 = "11111111-0000-4000-8000-000000000001";
constexpr const char* kLine2 = "22222222-0000-4000-8000-000000000002";
constexpr const char* kLine3 = "33333333-0000-4000-8000-000000000003";
constexpr const char* kGone = "44444444-0000-4000-8000-000000000004";

// "About you " and a phrase: the message of each failure.
const std::string kNoLines = "About you has no card lines it can read";
// For the faults of a single line: an id that is no UUID, blank text, or text over 8,000 UTF-16
// units. Trouble with the list as a whole, such as a missing array or 201 lines, gives kNoLines
// instead.
const std::string kBadLine = "About you has a line without its identity or its words";
const std::string kBadCard =
    "About you has a card without its version or when Velto wrote it, or a line twice";
// A blank waiting text, or one of 8,001 units, gives this message too when there is no card, so
// such a text doesn't count as a reason.
const std::string kCardOrWaiting = "About you has neither a card nor why there is none, or both";
const std::string kBadSeen = "About you has a seen marker without its version";
const std::string kNoChanges = "About you doesn't say what changed";
const std::string kNoAdded = "About you has no new lines it can read";
const std::string kBadAdded = "About you names a new line that is not on the card";
const std::string kNoReworded = "About you has no reworded lines it can read";
const std::string kBadReworded = "About you names a reworded line that is not on the card";
const std::string kNoDropped = "About you has no lines no longer on the card it can read";
const std::string kBadDropped = "About you names a dropped line that is on the card";
// Also given when one id stands twice in the same list, as when kLine1 is added twice.
const std::string kTwoLists = "About you names one line in two lists";
const std::string kBadFirstLook = "About you has a first look that doesn't name every line new";
const std::string kChangesNoCard = "About you has changes but no card";
// The lower bounds differ: own_lines may be 0, but max_lines of 0 is refused.
const std::string kNoLineCounts = "About you doesn't say how many lines are yours";

// The text has a space at each end so that a test can see it is kept as sent. `more` is raw JSON
// placed inside the object and must bring its own leading comma.
std::string line(const std::string& id, const std::string& more = "") {
  return R"({"line_id":")" + id + R"(","text":" Likes tea ")" + more + "}";
}

// `lines` is the inside of the array: finished line objects joined by commas, or nothing for a
// card without lines.
std::string card(const std::string& lines, const std::string& more = "") {
  return R"({"version":3,"written_at":"2024-05-01T10:00:00Z","lines":[)" + lines + "]" + more + "}";
}

// Each list argument is raw JSON for the inside of its brackets, so the default gives an empty
// array, not a missing member. A case about a missing list therefore has to write its own object.
std::string changes(bool firstLook, const std::string& added = "", const std::string& reworded = "",
                    const std::string& dropped = "") {
  // The first piece is made a std::string because two string literals or char pointers can't be
  // joined with +.
  return std::string(R"({"first_look":)") + (firstLook ? "true" : "false") + R"(,"added":[)" + added +
         R"(],"reworded":[)" + reworded + R"(],"dropped":[)" + dropped + "]}";
}

// An answer: `head` members, then changes, then the line counts.
std::string answer(const std::string& head, const std::string& changesJSON,
                   const std::string& counts = R"("own_lines":1,"max_lines":200)") {
  // `head` must hold at least one member and no comma at its end, since a comma follows it here;
  // an empty head would give "{," and fail as JSON before any rule is reached.
  return "{" + head + R"(,"changes":)" + changesJSON + "," + counts + "}";
}

// Gives a bare member without braces, so more members can be joined on, as the case with both a
// card and waiting does.
std::string withCard(const std::string& cardJSON) { return R"("card":)" + cardJSON; }
const std::string kWaiting = R"("waiting":"Reading your mail")";
const std::string kTwoLines = card(line(kLine1) + "," + line(kLine2));

// `added` holds bare id strings, while `reworded` and `dropped` hold objects. A quoted id in
// `reworded` is thus one of the refused cases.
std::string quoted(const std::string& id) { return "\"" + id + "\""; }

AboutYou decode(const std::string& json) { return StoredForm::decodeJSON<AboutYou>(json); }

// The message of the failure `json` decodes with; empty when it decodes.
std::string failureOf(const std::string& json) {
  // Just DecodingError is caught. An exception of another type leaves this function and fails the
  // test that called it.
  try {
    (void)decode(json);
  } catch (const DecodingError& error) {
    // Checked here once for all refusals in the table. It is an EXPECT because an ASSERT returns
    // without a value and so can't be used in a function that returns a string.
    EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
    return error.debugDescription();
  }
  return {};
}

// Mixes the two spellings in one answer: the dropped entry has lineId and the counts are ownLines
// and maxLines, while the rest is in snake case.
TEST(AboutYou, DecodesACardWithItsChanges) {
  const AboutYou about = decode(answer(
      withCard(card(line(kLine1, R"(,"yours":true,"date":"2024-05-01T10:00:00Z","source":"Mail")") +
                    "," + line(kLine2, R"(,"yours":"yes","date":"2024-05-0")"))) +
          R"(,"seen":{"version":2,"seen_at":"2024-04-30T09:00:00Z"})",
      changes(false, quoted(kLine1), R"({"line_id":")" + std::string(kLine2) + R"(","was":" Liked coffee "})",
              R"({"lineId":")" + std::string(kGone) + R"(","text":"Has a cat"})"),
      R"("ownLines":1,"maxLines":200)"));
  // Stops the test here if there is no card, because the lines below dereference it.
  ASSERT_TRUE(about.card.has_value());
  EXPECT_EQ(about.card->version, 3);
  EXPECT_EQ(about.card->writtenAt, VeltoInstant::parse("2024-05-01T10:00:00Z"));
  ASSERT_EQ(about.card->lines.size(), 2u);
  const CardLine& first = about.card->lines[0];
  EXPECT_EQ(first.id, kLine1);
  EXPECT_EQ(first.text, " Likes tea ");
  EXPECT_TRUE(first.yours);
  // Just the day is left of "2024-05-01T10:00:00Z".
  EXPECT_EQ(first.date, "2024-05-01");
  ASSERT_TRUE(first.sources.has_value());
  EXPECT_EQ(first.sources->label, "Mail");
  // The second line has "yes" for yours and a date one digit short. Neither fails the card: yours
  // reads as false and the date as absent.
  EXPECT_FALSE(about.card->lines[1].yours);
  EXPECT_EQ(about.card->lines[1].date, std::nullopt);
  EXPECT_EQ(about.card->lines[1].sources, std::nullopt);
  EXPECT_EQ(about.waiting, std::nullopt);
  // The extra parentheses keep the macro from taking the comma inside the braces as the start of
  // another argument.
  EXPECT_EQ(about.seen, (AboutYou::Seen{2, VeltoInstant::parse("2024-04-30T09:00:00Z")}));
  EXPECT_THAT(about.changes.added, ElementsAre(kLine1));
  EXPECT_THAT(about.changes.reworded, ElementsAre(AboutYou::Reworded{kLine2, " Liked coffee "}));
  EXPECT_THAT(about.changes.dropped, ElementsAre(AboutYou::Dropped{kGone, "Has a cat"}));
  EXPECT_EQ(about.ownLines, 1);
  EXPECT_EQ(about.maxLines, 200);
  EXPECT_TRUE(about.news());
}

// A seen marker needs its version but not its time: without seen_at it still decodes, with an
// empty seenAt.
TEST(AboutYou, DecodesWaitingWithoutNews) {
  const AboutYou about = decode(answer(kWaiting + R"(,"seen":{"version":1})", changes(false)));
  EXPECT_EQ(about.card, std::nullopt);
  EXPECT_EQ(about.waiting, "Reading your mail");
  EXPECT_EQ(about.seen, (AboutYou::Seen{1, std::nullopt}));
  EXPECT_FALSE(about.news());
  // A card by itself is no news: two lines with empty change lists and no first look give false.
  EXPECT_FALSE(decode(answer(withCard(kTwoLines), changes(false))).news());
}

// The camel case values beside a snake case one are picked to show up if they were read:
// "nonsense" is no time and -1 is no valid count.
TEST(AboutYou, ReadsSnakeCaseBeforeCamelCase) {
  const AboutYou about = decode(answer(
      withCard(R"({"version":1,"written_at":"2024-05-01T10:00:00Z","writtenAt":"nonsense","lines":[)" +
               line(kLine1) + "]}") +
          R"(,"seen":{"version":1,"seen_at":null,"seenAt":"2024-04-30T09:00:00Z"})",
      R"({"firstLook":true,"added":[")" + std::string(kLine1) + R"("],"reworded":[],"dropped":[]})",
      R"("own_lines":0,"ownLines":-1,"maxLines":5)"));
  EXPECT_EQ(about.card->writtenAt, VeltoInstant::parse("2024-05-01T10:00:00Z"));
  // A null still counts as present, so seen_at hides the valid time in seenAt and the result is
  // empty.
  EXPECT_EQ(about.seen->seenAt, std::nullopt);
  EXPECT_TRUE(about.changes.firstLook);
  EXPECT_EQ(about.ownLines, 0);
  // Each member picks its spelling by itself: own_lines comes from snake case, but with no
  // max_lines in the answer the 5 comes from maxLines.
  EXPECT_EQ(about.maxLines, 5);
  EXPECT_TRUE(about.news());
}

// Messages are compared whole, so a changed word in the decoder breaks its cases here. Ids are
// compared letter by letter: a card line starting aaaaaaaa doesn't match an added id starting
// AAAAAAAA, though both are the same UUID by value.
TEST(AboutYou, RejectsContradictionsWithTheirMessages) {
  std::string lines200, lines201;
  // Indexes 0 to 199 fill lines200. Index 200 goes to lines201 alone and without a comma, because
  // 200 % 200 is 0.
  for (int i = 0; i < 201; ++i) {
    // A UUID has 36 characters and the terminator takes one more. The last group is padded to 12
    // digits, so index 7 ends in 000000000007.
    char id[37];
    std::snprintf(id, sizeof id, "11111111-0000-4000-8000-%012d", i);
    (i < 200 ? lines200 : lines201) += std::string(i % 200 ? "," : "") + line(id);
  }
  // Joins the 200 lines and the single one into 201 lines with different ids, so the count is what
  // gets refused and not a repeated id.
  lines201 = lines200 + "," + lines201;
  const std::string waiting8001 = R"("waiting":")" + std::string(8001, 'w') + R"(")";
  const std::string three = card(line(kLine1) + "," + line(kLine2) + "," + line(kLine3));
  // The two long lines show that text is measured in UTF-16 units. The escaped pair is one
  // character of two units, so 7,999 + 2 = 8,001 is refused and 7,998 + 2 = 8,000 passes.
  const struct {
    const char* name;
    std::string json;
    std::string message;  // empty: decodes
  } cases[] = {
      {"200 lines", answer(withCard(card(lines200)), changes(false)), ""},
      {"201 lines", answer(withCard(card(lines201)), changes(false)), kNoLines},
      {"lines missing", answer(withCard(R"({"version":1,"written_at":"2024-05-01"})"), changes(false)),
       kNoLines},
      {"a card that is a string", answer(withCard(R"("card")"), changes(false)), kNoLines},
      {"a line id that is no UUID", answer(withCard(card(line("line-1"))), changes(false)), kBadLine},
      {"a blank line", answer(withCard(card(R"({"line_id":")" + std::string(kLine1) + R"(","text":" "})")),
                              changes(false)),
       kBadLine},
      {"a line of 8,001 UTF-16 units",
       answer(withCard(card(R"({"line_id":")" + std::string(kLine1) + R"(","text":")" +
                            std::string(7999, 'a') + "\\ud83d\\ude00" + R"("})")),
              changes(false)),
       kBadLine},
      {"a line of 8,000 UTF-16 units",
       answer(withCard(card(R"({"line_id":")" + std::string(kLine1) + R"(","text":")" +
                            std::string(7998, 'a') + "\\ud83d\\ude00" + R"("})")),
              changes(false)),
       ""},
      {"two lines with one id", answer(withCard(card(line(kLine1) + "," + line(kLine1))), changes(false)),
       kBadCard},
      {"version 0", answer(withCard(R"({"version":0,"written_at":"2024-05-01","lines":[]})"), changes(false)),
       kBadCard},
      {"a written time that is none",
       answer(withCard(R"({"version":1,"written_at":"yesterday","lines":[]})"), changes(false)), kBadCard},
      {"a card and waiting", answer(withCard(kTwoLines) + "," + kWaiting, changes(false)), kCardOrWaiting},
      {"neither", answer(R"("card":null)", changes(false)), kCardOrWaiting},
      {"waiting of only white space", answer(R"("waiting":" \n ")", changes(false)), kCardOrWaiting},
      {"waiting of 8,001 units", answer(waiting8001, changes(false)), kCardOrWaiting},
      {"seen version 0", answer(kWaiting + R"(,"seen":{"version":0})", changes(false)), kBadSeen},
      {"seen version as a string", answer(kWaiting + R"(,"seen":{"version":"2"})", changes(false)), kBadSeen},
      {"changes missing", "{" + kWaiting + R"(,"own_lines":0,"max_lines":1})", kNoChanges},
      {"first look as 1", answer(kWaiting, R"({"first_look":1,"added":[],"reworded":[],"dropped":[]})"),
       kNoChanges},
      {"first look as a string",
       answer(kWaiting, R"({"first_look":"false","added":[],"reworded":[],"dropped":[]})"), kNoChanges},
      {"added missing", answer(kWaiting, R"({"first_look":false,"reworded":[],"dropped":[]})"), kNoAdded},
      {"an added id that differs in case",
       answer(withCard(card(line("aaaaaaaa-0000-4000-8000-000000000001"))),
              changes(false, "\"AAAAAAAA-0000-4000-8000-000000000001\"")),
       kBadAdded},
      {"an added id not on the card", answer(withCard(kTwoLines), changes(false, quoted(kGone))), kBadAdded},
      {"reworded as an object", answer(kWaiting, R"({"first_look":false,"added":[],"reworded":{},"dropped":[]})"),
       kNoReworded},
      {"reworded without was",
       answer(withCard(kTwoLines), changes(false, "", R"({"line_id":")" + std::string(kLine1) + R"("})")),
       kBadReworded},
      {"reworded that is a string", answer(withCard(kTwoLines), changes(false, "", quoted(kLine1))),
       kBadReworded},
      {"dropped missing", answer(kWaiting, R"({"first_look":false,"added":[],"reworded":[]})"), kNoDropped},
      {"a dropped line on the card",
       answer(withCard(kTwoLines),
              changes(false, "", "", R"({"line_id":")" + std::string(kLine1) + R"(","text":"t"})")),
       kBadDropped},
      {"one id added and reworded",
       answer(withCard(kTwoLines), changes(false, quoted(kLine1),
                                           R"({"line_id":")" + std::string(kLine1) + R"(","was":"w"})")),
       kTwoLists},
      {"one id added twice", answer(withCard(kTwoLines), changes(false, quoted(kLine1) + "," + quoted(kLine1))),
       kTwoLists},
      {"a first look naming every line",
       answer(withCard(three), changes(true, quoted(kLine1) + "," + quoted(kLine2) + "," + quoted(kLine3))),
       ""},
      {"a first look naming two of three",
       answer(withCard(three), changes(true, quoted(kLine1) + "," + quoted(kLine2))), kBadFirstLook},
      {"a first look without a card", answer(kWaiting, changes(true)), kBadFirstLook},
      {"a dropped line without a card",
       answer(kWaiting, changes(false, "", "", R"({"line_id":")" + std::string(kGone) + R"(","text":"t"})")),
       kChangesNoCard},
      {"own lines negative", answer(kWaiting, changes(false), R"("own_lines":-1,"max_lines":1)"),
       kNoLineCounts},
      {"max lines 0", answer(kWaiting, changes(false), R"("own_lines":0,"max_lines":0)"), kNoLineCounts},
      {"own lines as digits", answer(kWaiting, changes(false), R"("own_lines":"1","max_lines":1)"),
       kNoLineCounts},
      {"max lines missing", answer(kWaiting, changes(false), R"("own_lines":1)"), kNoLineCounts},
  };
  // EXPECT lets the table run on after a mismatch, and the trace says which case it was.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureOf(c.json), c.message);
  }
}

// Counts scalars, not characters or bytes: 100 accented letters are 200 scalars and pass, though
// they take 300 bytes in UTF-8. One more "a" makes 201 scalars in 101 characters and fails.
TEST(CardChoiceRule, TakesOneLineOfUpTo200Scalars) {
  const std::string accented = "e\u0301";  // one character, two scalars
  // Spaces around the words are allowed, but spaces alone are not, and a tab or line break is
  // refused even at the very end.
  const struct {
    std::string text;
    bool line;
  } cases[] = {
      {std::string(200, 'a'), true},
      {std::string(201, 'a'), false},
      {[&] {
         std::string out;
         for (int i = 0; i < 100; ++i) out += accented;
         return out;
       }(),
       true},
      {[&] {
         std::string out = "a";
         for (int i = 0; i < 100; ++i) out += accented;
         return out;
       }(),
       false},
      {"   ", false},
      {"Likes\ttea", false},
      {"Likes tea\n", false},
      {" Likes tea ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CardChoiceRule::isLine(c.text), c.line);
  }
}

}  // namespace
}  // namespace velto
