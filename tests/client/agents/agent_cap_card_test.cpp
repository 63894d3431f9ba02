/*
 * Checks how capability cards and their operations are read from loosely shaped JSON, and how
 * cards are then gathered into groups. Operations reduce to a text key, and that key takes part in
 * deciding which cards belong together. Entries without a usable name or id, and repeats of an
 * earlier one, are dropped without failing the list.
 */
#include "client/agents/agent_cap_card.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(CapOperationWords, ReadsNamesWordsAndWrites) {
  const auto words = CapOperationWords::list(JSONValue::parse(R"([
      " read ", {"op":"send","category":"write","effect":false}, {"name":"tag","category":"x","effect":true},
      {"op":"  ","name":"dropped"}, {"name":"list","does":"  ","description":"no"},
      {"name":"show","description":" Shows "}, "read", 4])"));
  // Either category "write" or a true effect makes an operation a write, so "send" is one despite
  // its false effect. A blank "does" on "list" still hides the description, which is used for
  // "show" because "does" is absent there. The blank op, the second "read" and the number 4 are
  // dropped.
  EXPECT_THAT(words, ElementsAre(CapOperationWords{"read", std::nullopt, false}, CapOperationWords{"send", std::nullopt, true},
                                 CapOperationWords{"tag", std::nullopt, true}, CapOperationWords{"list", std::nullopt, false},
                                 CapOperationWords{"show", "Shows", false}));
  // Each part is name, words and w or r, in list order, so the same operations in another order
  // give another key.
  EXPECT_EQ(CapOperationWords::key(words), "read::r;send::w;tag::w;list::r;show:Shows:r");
}

TEST(AgentCapCard, ReadsCardsByTheirFirstIdMember) {
  const auto cards = AgentCapCard::list(JSONValue::parse(R"([
      {"capId":" c1 ","id":"ignored","label":"  ","title":"T","own":"true"},
      {"cap_id":"c2","title":" Mail ","state":" on ","kind":"mailbox","triggers":[" email ",1],
       "mail":{"program":" gmail ","keyId":"k1"},"reason":" r ","own":true},
      {"capId":5,"id":"c3"}, {"id":"  "}, {"label":"x"}, {"capId":"c1","label":"again"}])"));
  // The first id member present decides even if it is unusable: a capId of 5 drops the card and
  // "c3" is not tried. The second c1 is dropped as a repeat.
  ASSERT_EQ(cards.size(), 2u);
  // A blank label goes straight to the id; the title "T" is not used. The next card has no label
  // at all and does take its title.
  EXPECT_EQ(cards[0].label, "c1");
  EXPECT_EQ(cards[0].state, "waiting");
  EXPECT_FALSE(cards[0].own);
  // State, reason and program are trimmed, but the trigger " email " keeps its spaces, and the
  // trigger that is a number is dropped.
  EXPECT_EQ(cards[1], (AgentCapCard{"c2", "Mail", "on", {}, "r", "mailbox", {" email "}, true, "gmail", "k1"}));
  EXPECT_THAT(AgentCapCard::list(JSONValue::parse(R"({"capId":"c1"})")), IsEmpty());
}

// A card with the given id, label, operations and kind, the rest as read by default.
AgentCapCard card(std::string id, std::string label, std::vector<CapOperationWords> operations = {},
                  std::optional<std::string> kind = std::nullopt) {
  AgentCapCard made;
  made.capID = std::move(id);
  made.label = std::move(label);
  made.operations = std::move(operations);
  made.kind = std::move(kind);
  return made;
}

TEST(AgentCapCard, DerivesInboxesAndMailPrograms) {
  AgentCapCard mailbox = card("c", "c", {}, "mailbox");
  EXPECT_TRUE(mailbox.isInbox());
  // A mailbox counts as an inbox by its kind alone, while offering email takes the "email"
  // trigger.
  EXPECT_FALSE(mailbox.offersEmail());
  AgentCapCard email = card("c", "c");
  email.triggers = {"email"};
  EXPECT_TRUE(email.isInbox());
  EXPECT_TRUE(email.offersEmail());
  mailbox.mailProgram = "gmail";
  // The matching program is not enough; the key id has to be set and match too.
  EXPECT_FALSE(mailbox.runs("gmail", "k1"));
  mailbox.mailKeyID = "k1";
  EXPECT_TRUE(mailbox.runs("gmail", "k1"));
  EXPECT_FALSE(mailbox.runs("gmail", "k2"));
}

TEST(AgentCapGroup, GroupsByTitleOperationsKindAndInbox) {
  ScopedContractRecorder contracts;
  const std::vector<CapOperationWords> read{{"read", std::nullopt, false}, {"send", std::nullopt, true}};
  const std::vector<CapOperationWords> swapped{read[1], read[0]};
  const std::vector<AgentCapCard> cards{
      card("1", "Notes  (work)", read), card("2", "NOTES (home)", read), card("3", "Notes", swapped),
      card("4", "Notes", read, "mailbox"), card("5", "(only a note)"), card("6", "notes (x)", read),
  };
  // The note in brackets is cut from the title and case is ignored, so cards 1, 2 and 6 fall
  // together. Card 3 has its operations in another order and card 4 is a mailbox, so each stands
  // alone. Card 5 keeps its full label, as cutting the note would leave nothing.
  const auto groups = AgentCapGroup::grouping(cards);
  std::vector<std::string> titles;
  std::vector<std::size_t> sizes;
  for (const AgentCapGroup& group : groups) {
    titles.push_back(group.title);
    sizes.push_back(group.cards.size());
  }
  EXPECT_THAT(titles, ElementsAre("Notes", "Notes", "Notes", "(only a note)"));
  EXPECT_THAT(sizes, ElementsAre(3u, 1u, 1u, 1u));
  // Card 6 joins the first group although others come between, so cards needn't be neighbours.
  // Groups keep the order and the spelling of their first card.
  EXPECT_EQ(groups[0].cards[2].capID, "6");
  EXPECT_TRUE(groups[2].isInbox);
  EXPECT_EQ(groups[0].id(), "Notes|read::r;send::w");
  EXPECT_THAT(AgentCapGroup::grouping({}), IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
