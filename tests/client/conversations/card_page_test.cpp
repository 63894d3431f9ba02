/*
 * Checks how a page of cards is read from JSON: which cards are kept, how the waiting counts are
 * found, and how the marker for the next page is cleaned. Each read runs under its own contract
 * recorder where violations matter, since bad server data must be absorbed without a report. Only
 * the last test calls make directly with a bad count, and there a report is expected.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/card_page.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Joins id and title so that a match also shows which duplicate was kept, "a/first" rather than
// "a/again".
std::vector<std::string> idsOf(const CardPage& page) {
  std::vector<std::string> ids;
  for (const Card& card : page.cards) ids.push_back(card.id + "/" + card.title);
  return ids;
}

TEST(CardPage, KeepsTheFirstCardOfEachIDAndSkipsUnreadableOnes) {
  ScopedContractRecorder contracts;
  const CardPage page = CardPage::read(JSONValue::parse(R"({"cards": [
      {"id": "a", "title": "first"}, {"id": "b", "title": "b", "state": "open"},
      {"id": "a", "title": "again"}, {"title": "no id"}, 7], "next": " n2 "})"));
  EXPECT_THAT(idsOf(page), ElementsAre("a/first", "b/b"));
  EXPECT_EQ(page.waiting, 2);
  EXPECT_EQ(page.waitingOnYou, std::nullopt);
  EXPECT_EQ(page.next, "n2");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(CardPage, Counts) {
  const std::string cards = R"("cards": [{"id": "a", "title": "t"}, {"id": "b", "title": "t",
      "state": "open"}, {"id": "c", "title": "t", "state": "done"}])";
  struct Case {
    std::string members;
    std::int64_t waiting;
    std::optional<std::int64_t> waitingOnYou;
  };
  // With no counts.waiting the cards are counted: a and b wait, c is done, giving 2. A value that
  // is present but unusable, such as -3 or "many", gives 0 instead of that count. For the other
  // count, 1000001 is over the limit and blocks needsYou, while the text "5" lets needsYou supply
  // 4.
  const Case cases[] = {
      {cards, 2, std::nullopt},
      {cards + R"(, "counts": {"waiting": -3})", 0, std::nullopt},
      {cards + R"(, "counts": {"waiting": "many"})", 0, std::nullopt},
      {cards + R"(, "counts": {"waiting": "12"})", 12, std::nullopt},
      {cards + R"(, "counts": {"needsYou": 1})", 2, 1},
      {R"("counts": {"waitingOnYou": 1000001, "needsYou": 4})", 0, std::nullopt},
      {R"("counts": {"waitingOnYou": "5", "needsYou": 4})", 0, 4},
      {R"("counts": {"waitingOnYou": 1000000})", 0, 1000000},
      {R"("cards": {"id": "a", "title": "t"}, "counts": {"waiting": 5})", 5, std::nullopt},
      {R"("cards": {"id": "a", "title": "t"})", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    ScopedContractRecorder contracts;
    const CardPage page = CardPage::read(JSONValue::parse("{" + c.members + "}"));
    EXPECT_EQ(page.waiting, c.waiting);
    EXPECT_EQ(page.waitingOnYou, c.waitingOnYou);
    EXPECT_THAT(contracts.violations(), IsEmpty());
  }
  EXPECT_EQ(CardPage::read(JSONValue::parse(R"({"next": "   "})")).next, std::nullopt);
}

TEST(CardPage, MakeCountsWaitingCardsAndReportsNegativeCounts) {
  ScopedContractRecorder contracts;
  // Unlike read, which turns -3 into 0 silently, make reports a negative count and keeps it.
  const CardPage page = CardPage::make({}, -1, std::nullopt, std::nullopt);
  EXPECT_EQ(page.waiting, -1);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "counts are not negative",
                                      "VeltoClient/card_page.cpp")));
}

}  // namespace
}  // namespace velto
