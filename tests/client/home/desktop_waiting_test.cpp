/*
 * Covers the cards that wait on the user: listing them, answering one, reading the waiting count,
 * and parsing a card with its options and its edge id. Calls through DesktopAPI run on canned
 * answers and also check the outgoing body, while the card and count readers are static and get
 * JSON or a URL directly. Two kinds of failure are kept apart: a bad argument is a precondition
 * violation that throws before a request is made, and an answer that can't be read throws a
 * VeltoError.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/velto_error.h"
#include "client/home/desktop_api.h"
#include "contract/unexpected_failure.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;

constexpr const char* kFile = "VeltoClient/desktop_waiting.cpp";

std::optional<DesktopCard> readCard(const std::string& json) {
  return DesktopCard::read(JSONValue::parse(json));
}

// Keeps the order of the cards, which lets the caller check both duplicates and order.
std::vector<std::string> idsOf(const WaitingCards& waiting) {
  std::vector<std::string> ids;
  for (const DesktopCard& card : waiting.cards) ids.push_back(card.id);
  return ids;
}

class DesktopWaitingTest : public testing::ToolAPITest<DesktopAPI> {};

TEST_F(DesktopWaitingTest, WaitingListsWaitingCardsOnceWithTheLargerTotal) {
  answer("velto_card_list", R"({"cards": [
      {"id": "a", "kind": "item", "title": "A"}, {"id": "A", "kind": "item", "title": "B"},
      {"id": "a", "kind": "item", "title": "again"},
      {"id": "d", "kind": "item", "title": "D", "state": "done"}, 4],
      "counts": {"waitingOnYou": 1}})");
  const WaitingCards waiting = api.waiting(100);
  EXPECT_EQ(onlyBody("velto_card_list"), R"({"limit":100,"needsInput":true,"state":"waiting"})");
  // Ids differ by case, so "a" and "A" are two cards, and the second "a" is dropped in favour of
  // the first. The card that is done and the bare 4 are left out too.
  EXPECT_THAT(idsOf(waiting), ElementsAre("a", "A"));
  EXPECT_EQ(waiting.cards[0].title, "A");
  // The server counts 1 but two cards were read, so the larger number is used. The next answer
  // shows the other side: no cards and a count of 7 give a total of 7.
  EXPECT_EQ(waiting.total, 2);

  answer("velto_card_list", R"({"cards": [], "counts": {"waitingOnYou": 7}})");
  EXPECT_EQ(api.waiting(1), (WaitingCards{{}, 7}));
  EXPECT_EQ(lastBody("velto_card_list"), R"({"limit":1,"needsInput":true,"state":"waiting"})");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(DesktopWaitingTest, WaitingRefusesABadLimitAndAnAnswerWithoutCards) {
  // The values just outside 1 to 100.
  for (const std::int64_t limit : {0, 101}) {
    EXPECT_THROW((void)api.waiting(limit), UnexpectedFailure);
  }
  EXPECT_EQ(core.requestCount(), 0u);
  // One violation for each of the two refused limits.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a page of 1 to 100", kFile),
                          IsViolation(ContractKind::precondition, "a page of 1 to 100", kFile)));
  // Unlike the count, the cards array is required. If it is missing or is an object, the call
  // fails, so a broken answer can't pass for an empty list.
  for (const char* json : {R"({"counts": {}})", R"({"cards": {}})"}) {
    answer("velto_card_list", json);
    EXPECT_THAT([&] { (void)api.waiting(5); },
                Throws<VeltoError>(IsVeltoError(
                    VeltoError::Code::unreadable,
                    "Velto's answer to velto_card_list couldn't be read. This app may need an "
                    "update.")));
  }
}

TEST_F(DesktopWaitingTest, AnswerSendsOnlyWhatIsGiven) {
  answer("velto_card_answer", R"({"held": true})");
  // An option or text that wasn't given, and a hold of false, add no member to the body at all.
  EXPECT_EQ(api.answer("c1", "allow", std::nullopt, false), JSONValue::parse(R"({"held": true})"));
  EXPECT_EQ(onlyBody("velto_card_answer"), R"({"cardId":"c1","option":"allow"})");
  (void)api.answer("c1", std::nullopt, " words ", true);
  // The words go out with their spaces. Blankness is judged on its own, as the refused "  " below
  // shows.
  EXPECT_EQ(lastBody("velto_card_answer"), R"({"cardId":"c1","hold":true,"text":" words "})");
}

TEST_F(DesktopWaitingTest, AnswerRefusesBeforeSending) {
  struct Case {
    std::string card;
    std::optional<std::string> option;
    std::optional<std::string> text;
    const char* phrase;
  };
  // An id may not hold a space or reach 201 characters, and an option may not reach 41. Blank
  // words count as none, so they need an option beside them.
  const Case cases[] = {
      {"c 1", "allow", std::nullopt, "a card is named by its id"},
      {std::string(201, 'c'), "allow", std::nullopt, "a card is named by its id"},
      {"c1", std::string(41, 'o'), std::nullopt,
       "an option is named by its id, up to 40 characters"},
      {"c1", std::nullopt, "  ", "an option or words"},
      {"c1", std::nullopt, std::nullopt, "an option or words"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phrase);
    // A recorder made anew for each case holds that case's violation alone, which lets the check
    // ask for exactly one.
    ScopedContractRecorder recorder;
    EXPECT_THROW((void)api.answer(c.card, c.option, c.text, false), UnexpectedFailure);
    EXPECT_THAT(recorder.violations(),
                ElementsAre(IsViolation(ContractKind::precondition, c.phrase, kFile)));
  }
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST(DesktopAPI, WaitingOnYou) {
  struct Case {
    const char* counts;
    std::optional<std::int64_t> count;
  };
  // A string isn't a count, so "5" gives way to needsYou and yields 3. The number 1000001 is above
  // the limit and yields nothing, even with a usable needsYou beside it. Both 0 and 1000000 are
  // within the range.
  const Case cases[] = {
      {R"({"waitingOnYou": 1000001, "needsYou": 3})", std::nullopt},
      {R"({"waitingOnYou": "5", "needsYou": 3})", 3},
      {R"({"waitingOnYou": -1})", std::nullopt},
      {R"({"needsYou": 2.5})", std::nullopt},
      {R"({"waitingOnYou": 1000000})", 1000000},
      {R"({"waitingOnYou": 0})", 0},
      {R"({})", std::nullopt},
      {R"([7])", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counts);
    EXPECT_EQ(DesktopAPI::waitingOnYou(JSONValue::parse(c.counts)), c.count);
  }
  // Missing counts give no number, which differs from a count of 0.
  EXPECT_EQ(DesktopAPI::waitingOnYou(std::nullopt), std::nullopt);
}

TEST(DesktopCard, ReadsACardLeniently) {
  const auto card = readCard(R"({"id": " c1", "kind": "approval", "title": 5,
      "question": "  Allow it?  ", "body": " ", "source": "",
      "options": ["  Approve  ", {"id": "DECLINE", "title": "No", "destructive": true},
                  {"value": "v"}, 3, " ", {"label": ""}],
      "conversationId": "conv", "agent": {"slug": "scout"},
      "actionUrl": "https://edge.example/cards/e-1/answer"})");
  ASSERT_TRUE(card);
  EXPECT_EQ(card->id, " c1");
  // The title is a number, not text, so the trimmed question takes its place.
  EXPECT_EQ(card->title, "Allow it?");
  EXPECT_EQ(card->body, std::nullopt);
  // An empty source is kept as it is, because the default applies when the member is missing.
  EXPECT_EQ(card->source, "");
  EXPECT_EQ(card->state, "waiting");
  EXPECT_TRUE(card->waits());
  // Plain text is trimmed and serves as both id and label, and so does a lone value. The number,
  // the blank text and the empty label give no option.
  EXPECT_THAT(card->options,
              ElementsAre(DesktopCardOption{"Approve", "Approve", false, false},
                          DesktopCardOption{"DECLINE", "No", false, true},
                          DesktopCardOption{"v", "v", false, false}));
  EXPECT_TRUE(card->isRequest());
  EXPECT_EQ(card->allowOption()->id, "Approve");
  // The denying option is found in capitals too, and its id keeps the server's spelling for the
  // answer.
  EXPECT_EQ(card->denyOption()->id, "DECLINE");
  EXPECT_EQ(card->edgeCardID(), "e-1");
  EXPECT_EQ(card->agentSlug, "scout");
  EXPECT_EQ(card->conversationID, "conv");

  // Without a source the card counts as coming from "agent", or from "edge" once it has an
  // actionUrl, even one as bare as "/x".
  EXPECT_EQ(readCard(R"({"id": "c", "kind": "k", "title": "t"})")->source, "agent");
  EXPECT_EQ(readCard(R"({"id": "c", "kind": "k", "title": "t", "actionUrl": "/x"})")->source,
            "edge");
  EXPECT_FALSE(readCard(R"({"id": "c", "kind": "k", "title": "t", "options": ["Allow"]})")
                   ->isRequest());
  const std::string longLabel(50, 'x');
  const auto option = DesktopCardOption::read(JSONValue(" " + longLabel + " "));
  // The label keeps its 50 characters while the id made from it is cut to 40, the longest option
  // id that answer accepts.
  EXPECT_EQ(option, (DesktopCardOption{std::string(40, 'x'), longLabel, false, false}));
  EXPECT_EQ(DesktopCardOption::read(JSONValue::parse(R"({"id": "only"})"))->label, "only");
}

TEST(DesktopCard, RefusesWhatIsNoCard) {
  // The first entry has a title that is blank text, and there the question doesn't step in as it
  // does for a title that isn't text. The id of 201 characters is one past the limit; the check
  // after the loop accepts 200.
  for (const std::string& json :
       {std::string(R"({"id": "c", "kind": "k", "title": "  ", "question": "q"})"),
        R"({"id": ")" + std::string(201, 'c') + R"(", "kind": "k", "title": "t"})",
        std::string(R"({"id": "c", "kind": "", "title": "t"})"),
        std::string(R"({"id": "", "kind": "k", "title": "t"})"),
        std::string(R"({"id": 3, "kind": "k", "title": "t"})"),
        std::string(R"({"id": "c", "kind": "k"})"), std::string(R"(["c"])")}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(readCard(json), std::nullopt);
  }
  EXPECT_TRUE(readCard(R"({"id": ")" + std::string(200, 'c') + R"(", "kind": "k", "title": "t"})"));
}

TEST(DesktopCard, EdgeCardID) {
  struct Case {
    std::string url;
    std::optional<std::string> id;
  };
  // Doubled and trailing slashes are tolerated, but the path must end in "answer" and "cards" must
  // be lower case. An id may have up to 64 characters, and an escaped space rules it out.
  const Case cases[] = {
      {"https://edge.example/v1/cards/abc/answer", "abc"},
      {"/cards//abc/answer/", "abc"},
      {"/cards/abc", std::nullopt},
      {"/cards/" + std::string(65, 'a') + "/answer", std::nullopt},
      {"/cards/" + std::string(64, 'a') + "/answer", std::string(64, 'a')},
      {"/cards/a%20b/answer", std::nullopt},
      {"/Cards/abc/answer", std::nullopt},
      {"not a url", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(DesktopCard::edgeCardID(c.url), c.id);
  }
}

TEST(WaitingCards, MakeReportsATotalBelowTheCards) {
  // Has to exist before make is called, or the violation wouldn't be recorded.
  ScopedContractRecorder contracts;
  const WaitingCards waiting = WaitingCards::make({DesktopCard{}}, 0);
  // One card against a count of 0 is reported but not corrected or thrown, so the total stays 0.
  // The waiting call avoids this by passing the larger number.
  EXPECT_EQ(waiting.total, 0);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "the count covers every card listed",
                                      "VeltoClient/desktop_card.cpp")));
}

}  // namespace
}  // namespace velto
