/*
 * Checks how the board's answers become values: a page of items, one item's detail, a history
 * line, a question card and the outcome of a claim. The tests build JSON in memory and pass it to
 * the static read functions, so no client or request is involved. One distinction runs through
 * them: a missing essential makes the whole read throw or return nothing, while a bad optional
 * part is left out and the rest is kept. The make functions follow another rule, reporting a
 * broken precondition and still returning the value.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/velto_error.h"
#include "client/core/velto_time.h"
#include "client/spaces/board_claim.h"
#include "client/spaces/board_item_detail.h"
#include "client/spaces/space_board_page.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;

constexpr const char* kSpace = "01HSPACE0000000000000000AB";

// A readable item whose id ends in `n` (hex digits), in the given state.
JSONValue itemJSON(int n, const char* state = "open", bool upper = false) {
  // A UUID has 36 characters, so 40 leaves room for the terminator. The number is padded to twelve
  // hex digits: 10 ends in 00000000000a, or in 00000000000A with upper set, which also changes the
  // leading letters.
  char id[40];
  std::snprintf(id, sizeof id, upper ? "AAAAAAAA-0000-4000-8000-%012X" : "aaaaaaaa-0000-4000-8000-%012x", n);
  return JSONValue::Object{{"id", std::string(id)}, {"number", n}, {"title", "t"},
                           {"needs", "answer"}, {"state", state}};
}

// Entries in extra are written last and replace the defaults, so {"revision", -1} takes the place
// of 4. A case can thus spoil one field while the rest of the page stays readable.
JSONValue pageJSON(JSONValue::Array items, JSONValue::Object extra = {}) {
  JSONValue::Object object{{"revision", 4}, {"items", std::move(items)}};
  for (const auto& [key, value] : extra) object.insertOrAssign(key, value);
  return JSONValue(std::move(object));
}

TEST(SpaceBoardPage, RefusesAnAnswerWithoutRevisionOrItems) {
  const struct {
    const char* name;
    JSONValue json;
  } cases[] = {
      {"revision -1", pageJSON({}, {{"revision", -1}})},
      {"revision as text", pageJSON({}, {{"revision", "4"}})},
      {"revision 4.5", pageJSON({}, {{"revision", 4.5}})},
      {"items missing", JSONValue::Object{{"revision", 4}}},
      {"items an object", pageJSON({}, {{"items", JSONValue::Object{}}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT([&] { (void)SpaceBoardPage::read(c.json); },
                Throws<VeltoError>(IsVeltoError(
                    VeltoError::Code::unreadable,
                    "Velto's answer to the space's board couldn't be read. This app may need an "
                    "update.")));
  }
  // An empty board is a good answer: with items present but empty, the page has revision 4, no
  // space id and no personal mark.
  EXPECT_EQ(SpaceBoardPage::read(pageJSON({})), (SpaceBoardPage{4, {}, std::nullopt, false}));
}

TEST(SpaceBoardPage, ReadsTheFirstHundredElementsEachIdOnce) {
  ScopedContractRecorder contracts;
  JSONValue::Array many;
  for (int n = 1; n <= 150; ++n) many.push_back(itemJSON(n));
  EXPECT_EQ(SpaceBoardPage::read(pageJSON(many)).items.size(), 100u);

  // The limit of 100 counts elements looked at, not items kept. Of these 120, the first ten are
  // unreadable text, so 90 items remain and the last is number 100. Items 101 to 120 don't fill
  // the gaps.
  JSONValue::Array holes;
  for (int n = 1; n <= 100; ++n) holes.push_back(n <= 10 ? JSONValue("bad") : itemJSON(n));
  for (int n = 101; n <= 120; ++n) holes.push_back(itemJSON(n));
  const auto page = SpaceBoardPage::read(pageJSON(holes));
  EXPECT_EQ(page.items.size(), 90u);
  EXPECT_EQ(page.items.back().number, 100);

  // Three of four stay. The second item 1 is dropped, which is why the first one's state "open"
  // survives over "held". The two spellings of item 0xa both stay, because ids that differ in case
  // count as different here.
  const auto twice = SpaceBoardPage::read(
      pageJSON({itemJSON(1, "open"), itemJSON(1, "held"), itemJSON(0xa, "open"),
                itemJSON(0xa, "open", true)}));
  ASSERT_EQ(twice.items.size(), 3u);
  EXPECT_EQ(twice.items[0].state, "open");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A bad mark never fails the page; it reads as no space id or as not personal. An id one character
// short and an id with a blank inside are both left out, and personal must be a JSON boolean, so
// the text "yes" gives false.
TEST(SpaceBoardPage, ReadsTheSpaceAndPersonalMarks) {
  const struct {
    const char* name;
    JSONValue::Object extra;
    std::optional<std::string> spaceID;
    bool personal;
  } cases[] = {
      {"space of 26", {{"spaceId", kSpace}, {"personal", true}}, kSpace, true},
      {"space of 25", {{"spaceId", std::string(kSpace).substr(1)}}, std::nullopt, false},
      {"space with a space", {{"spaceId", "01HSPACE 000000000000000AB"}}, std::nullopt, false},
      {"personal as text", {{"personal", "yes"}}, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto page = SpaceBoardPage::read(pageJSON({}, c.extra));
    EXPECT_EQ(page.spaceID, c.spaceID);
    EXPECT_EQ(page.personal, c.personal);
  }
}

TEST(SpaceBoardPage, MakersReportAndStillMake) {
  ScopedContractRecorder contracts;
  const auto item = BoardItem::read(itemJSON(1));
  ASSERT_TRUE(item);
  // Breaks three rules in one call: a negative revision, the same item twice, and a space id that
  // is too short. Both copies of the item are still in the page, since make doesn't repair what it
  // is given.
  const auto page = SpaceBoardPage::make(-1, {*item, *item}, "short", false);
  EXPECT_EQ(page.items.size(), 2u);
  // 101 is more than the 100 elements one read looks at, and -2 is no revision. The count is kept
  // as given all the same.
  const auto held = BoardHeldCount::make(101, true, -2);
  EXPECT_EQ(held.count, 101);
  constexpr const char* kFile = "VeltoClient/space_board_page.cpp";
  // ElementsAre also fixes the order: the page's three reports come first, then the two from the
  // held count, in the order of the arguments.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a non-negative revision", kFile),
                          IsViolation(ContractKind::precondition, "each item once", kFile),
                          IsViolation(ContractKind::precondition, "a space's id", kFile),
                          IsViolation(ContractKind::precondition, "a count within one read", kFile),
                          IsViolation(ContractKind::precondition, "a revision", kFile)));
}

TEST(BoardAsk, ReadsUpToFourGoodOptions) {
  const std::string upper = R"("id":"CCCCCCCC-0000-4000-8000-000000000003")";
  // Supplies a good id for the cards below, so that a missing card can only be due to the title or
  // the options. The id is in upper case, and the first card shows that it is stored in lower
  // case.
  auto card = [&](const std::string& rest) {
    return BoardAsk::read(JSONValue::parse("{" + upper + "," + rest + "}"));
  };
  const auto five = card(R"("title":"  Which?  ","options":[{"id":"a","label":" A "},
      {"id":"b","label":"B"},{"id":"c","label":"C"},{"id":"d","label":"D"},{"id":"e","label":"E"}])");
  ASSERT_TRUE(five);
  EXPECT_EQ(five->id, "cccccccc-0000-4000-8000-000000000003");
  EXPECT_EQ(five->title, "Which?");
  EXPECT_EQ(five->options.size(), 4u);
  EXPECT_EQ(five->options[0], (BoardAskOption{"a", "A"}));

  // The fifth option is good but is never reached, because the limit of four counts options looked
  // at. The four before it fail on an upper-case id, a digit in the id, a blank label and an id of
  // 41 characters. With no option left there is no card.
  EXPECT_EQ(card(R"("title":"Q","options":[{"id":"A","label":"x"},{"id":"a1","label":"x"},
      {"id":"x","label":" "},{"id":")" + std::string(41, 'a') + R"(","label":"x"},
      {"id":"good","label":"x"}])"),
            std::nullopt);
  EXPECT_EQ(card(R"("title":" ","options":[{"id":"a","label":"x"}])"), std::nullopt);
  EXPECT_EQ(BoardAsk::read(JSONValue::parse(R"({"id":"x","title":"Q","options":[{"id":"a","label":"x"}]})")),
            std::nullopt);

  // Long words are cut rather than refused: the title goes from 250 to 200 characters and the
  // label from 90 to 80. The id a_b shows that an underscore is allowed.
  const auto cut = card(R"("title":")" + std::string(250, 'q') + R"(","options":[{"id":"a_b","label":")" +
                        std::string(90, 'l') + R"("}])");
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->title, std::string(200, 'q'));
  EXPECT_EQ(cut->options[0].label, std::string(80, 'l'));
}

TEST(BoardItemDetail, ReadsHistorySetupReviewAndCard) {
  // The 250 lines are identical and readable, so the 200 that remain show a plain limit; repeated
  // history lines are not merged.
  JSONValue::Array history;
  for (int n = 0; n < 250; ++n) {
    history.push_back(JSONValue::Object{{"at", "2026-01-01T00:00:00Z"}, {"what", "comment"}});
  }
  const JSONValue answer = JSONValue::Object{
      {"item", itemJSON(1)},
      {"history", history},
      {"setupReview", "/agents/add/review/01HQZ8XK3M9P2R4T6V8W0Y1A2B"},
      {"card", JSONValue::parse(R"({"id":"CCCCCCCC-0000-4000-8000-000000000003","title":"Q",
                                   "options":[{"id":"yes","label":"Yes"}]})")}};
  const auto detail = BoardItemDetail::read(answer);
  EXPECT_EQ(detail.item.number, 1);
  EXPECT_EQ(detail.history.size(), 200u);
  EXPECT_EQ(detail.setupReviewID, "01HQZ8XK3M9P2R4T6V8W0Y1A2B");
  ASSERT_TRUE(detail.card);
  EXPECT_EQ(detail.card->options[0].id, "yes");
  EXPECT_EQ(detail.log, std::nullopt);

  // The review id is taken only when the whole path has the expected form. Each path here departs
  // from the good one in a single way, and the detail still reads, just without a review id.
  const struct {
    const char* name;
    const char* path;
  } badReviews[] = {{"lower case", "/agents/add/review/01hqz8xk3m9p2r4t6v8w0y1a2b"},
                    {"other path", "/agents/review/01HQZ8XK3M9P2R4T6V8W0Y1A2B"},
                    {"trailing slash", "/agents/add/review/01HQZ8XK3M9P2R4T6V8W0Y1A2B/"}};
  for (const auto& c : badReviews) {
    SCOPED_TRACE(c.name);
    const JSONValue bad = JSONValue::Object{{"item", itemJSON(1)}, {"setupReview", c.path}};
    EXPECT_EQ(BoardItemDetail::read(bad).setupReviewID, std::nullopt);
  }

  // The item is the part a detail can't do without: the history is good, yet the read throws.
  const JSONValue noItem = JSONValue::Object{{"history", history}, {"item", "x"}};
  EXPECT_THAT([&] { (void)BoardItemDetail::read(noItem); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unreadable,
                  "Velto's answer to the item couldn't be read. This app may need an update.")));
}

TEST(BoardHistoryLine, ReadsOnlyTimedLines) {
  const std::string text20001(20001, 't');
  // A line needs a readable time and a what that is neither empty nor 41 characters long;
  // otherwise the line is dropped. Text that is too long costs only the text. Outer blanks are
  // kept in both fields, as " put " and " hi " show.
  const struct {
    const char* name;
    JSONValue json;
    std::optional<BoardHistoryLine> line;
  } cases[] = {
      {"full line", JSONValue::Object{{"at", "2026-01-01T00:00:00Z"}, {"what", " put "},
                                      {"text", " hi "}},
       BoardHistoryLine{*VeltoTime::date("2026-01-01T00:00:00Z"), " put ", " hi "}},
      {"text too long",
       JSONValue::Object{{"at", "2026-01-01T00:00:00Z"}, {"what", "put"}, {"text", text20001}},
       BoardHistoryLine{*VeltoTime::date("2026-01-01T00:00:00Z"), "put", std::nullopt}},
      {"what of 41", JSONValue::Object{{"at", "2026-01-01T00:00:00Z"},
                                       {"what", std::string(41, 'w')}},
       std::nullopt},
      {"empty what", JSONValue::Object{{"at", "2026-01-01T00:00:00Z"}, {"what", ""}}, std::nullopt},
      {"at not a time", JSONValue::Object{{"at", "yesterday"}, {"what", "put"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BoardHistoryLine::read(c.json), c.line);
  }
}

TEST(BoardClaim, ReadsTheOutcomeAndOptionalWords) {
  // The outcome keeps its blanks, but words made only of blanks become none. The second argument
  // names what was being read and matters only in the error message, as the last check shows with
  // "the answer".
  EXPECT_EQ(BoardClaim::read(JSONValue::parse(R"({"outcome":" took ","words":"  "})"), "the claim"),
            (BoardClaim{" took ", std::nullopt}));
  EXPECT_EQ(BoardClaim::read(JSONValue::parse(R"({"outcome":"took","words":" Yours "})"), "x"),
            (BoardClaim{"took", " Yours "}));
  const JSONValue longWords = JSONValue::Object{{"outcome", "took"}, {"words", std::string(2001, 'w')}};
  EXPECT_EQ(BoardClaim::read(longWords, "x").words, std::nullopt);
  // A braced list in a range-for needs elements of one type, so the middle value is wrapped in
  // JSONValue. An outcome fails when it is empty, has 41 characters or is not text.
  for (const JSONValue& bad : {JSONValue::parse(R"({"outcome":""})"),
                               JSONValue(JSONValue::Object{{"outcome", std::string(41, 'o')}}),
                               JSONValue::parse(R"({"outcome":3})")}) {
    EXPECT_THAT([&] { (void)BoardClaim::read(bad, "the answer"); },
                Throws<VeltoError>(IsVeltoError(
                    VeltoError::Code::unreadable,
                    "Velto's answer to the answer couldn't be read. This app may need an update.")));
  }
}

}  // namespace
}  // namespace velto
