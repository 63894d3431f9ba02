/*
 * Builds cards by three routes and checks what comes out: Card::make from a Card::Input,
 * Card::read from wire JSON, and StoredForm decoding of an encoded card. The tests of make start
 * from basic(), change a field or two and look at the card that results, so an expectation traces
 * back to the field that differs. Where a test breaks a contract on purpose, a
 * ScopedContractRecorder lives around the call and its violations are compared afterwards. The
 * last test joins the other two routes, taking one richly filled card from JSON to stored form and
 * back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/card.h"
#include "client/core/stored_form.h"
#include "client/core/velto_time.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// IsViolation gets this path along with the contract kind and the phrase, so the rule table below
// also pins where a violation is reported from.
constexpr const char* kFile = "VeltoClient/card_record.cpp";
// Twenty-six digits and capitals. The same letters in lower case break the Space rule in the table
// below, so the case matters.
constexpr const char* kULID = "01HZX3K8Q9V7T6S5R4P3N2M1KJ";
const Date kNow = *VeltoTime::date("2024-05-01T10:00:00Z");

// Source, options, offers, band and the authorization fields stay unset, so a test sees their
// defaults until it fills them in.
Card::Input basic(std::string kind = "item") {
  return Card::Input{.id = "c1",
                     .kind = std::move(kind),
                     .title = "Lunch?",
                     .state = "waiting",
                     .answerTool = "velto_card_answer"};
}

// Raw values match exactly. The lookup takes open_gmail but not the enumerator's own spelling, and
// it neither folds case nor trims, so "All" and " all" give nullopt. The size with the first and
// last case catches an added or dropped offer and a change at either end of the order.
TEST(CardOffer, RawValuesAreExact) {
  EXPECT_EQ(allCases<CardOffer>().size(), 14u);
  EXPECT_EQ(allCases<CardOffer>().front(), CardOffer::send);
  EXPECT_EQ(allCases<CardOffer>().back(), CardOffer::notUseful);
  EXPECT_EQ(fromRawValue<CardOffer>("open_gmail"), CardOffer::openGmail);
  EXPECT_EQ(fromRawValue<CardOffer>("openGmail"), std::nullopt);
  EXPECT_EQ(fromRawValue<CardState>("waiting"), CardState::waiting);
  EXPECT_EQ(fromRawValue<CardState>("all"), CardState::all);
  EXPECT_EQ(fromRawValue<CardState>("All"), std::nullopt);
  EXPECT_EQ(fromRawValue<CardState>(" all"), std::nullopt);
}

// A kind can need the user by itself, as box_proposal does, or a single option can make a plain
// item need them. Similar kinds don't follow suit: space_proposal stays false, and so does
// "Approval" with a capital.
TEST(Card, NeedsYouByKindOrOptions) {
  EXPECT_TRUE(Card::needsYouKind("box_proposal", {}));
  EXPECT_FALSE(Card::needsYouKind("space_proposal", {}));
  EXPECT_FALSE(Card::needsYouKind("Approval", {}));
  EXPECT_TRUE(Card::needsYouKind("item", {CardOption("y", "Yes", false, false, {}, false)}));

  ScopedContractRecorder contracts;
  EXPECT_TRUE(Card::make(basic("approval")).needsYou);
  // An explicit needsYou wins over the one derived from the kind: approval alone gives true, but
  // with false in the input the card says false. Neither path may report a violation.
  Card::Input told = basic("approval");
  told.needsYou = false;
  EXPECT_FALSE(Card::make(told).needsYou);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Repeated offers are kept in order and not merged, so code that counts or lists offers has to
// expect duplicates.
TEST(Card, OffersCountsRepeats) {
  Card::Input input = basic();
  input.offers = {CardOffer::send, CardOffer::send};
  const Card card = Card::make(input);
  EXPECT_TRUE(card.hasOffer(CardOffer::send));
  EXPECT_FALSE(card.hasOffer(CardOffer::openGmail));
  EXPECT_THAT(card.offers, ElementsAre(CardOffer::send, CardOffer::send));
}

TEST(Card, DerivedFacts) {
  struct Case {
    const char* name;
    std::string kind;
    std::optional<std::string> source;
    std::string state;
    bool waiting, agentNeeds, judged, providerConsent, projectSuggestion;
  };
  // Each row changes kind, source or state and lists all five answers. Source decides much of it:
  // an absent source counts like core for agent_needs, while edge and velto turn it off. For a
  // plain item the two differ, since no source leaves it judged and core does not. State moves
  // waiting alone, so the done item is still judged.
  const Case cases[] = {
      {"open waits", "item", std::nullopt, "open", true, false, true, false, false},
      {"done is settled", "item", std::nullopt, "done", false, false, true, false, false},
      {"Waiting is not waiting", "item", std::nullopt, "Waiting", false, false, true, false,
       false},
      {"item from core", "item", "core", "waiting", true, false, false, false, false},
      {"needs, no source", "agent_needs", std::nullopt, "waiting", true, true, false, false,
       false},
      {"needs from core", "agent_needs", "core", "waiting", true, true, false, false, false},
      {"needs from edge", "agent_needs", "edge", "waiting", true, false, false, false, false},
      {"needs from velto", "agent_needs", "velto", "waiting", true, false, false, false, false},
      {"consent from core", "provider_consent", "core", "waiting", true, false, false, true,
       false},
      {"consent from agent", "provider_consent", "scout", "waiting", true, false, true, false,
       false},
      {"suggestion from core", "suggestion", "core", "waiting", true, false, false, false, true},
      {"held wake", "held_wake", "scout", "waiting", true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Card::Input input = basic(c.kind);
    input.source = c.source;
    input.state = c.state;
    const Card card = Card::make(input);
    EXPECT_EQ(card.waiting(), c.waiting);
    EXPECT_EQ(card.agentNeeds(), c.agentNeeds);
    EXPECT_EQ(card.judged(), c.judged);
    EXPECT_EQ(card.providerConsent(), c.providerConsent);
    EXPECT_EQ(card.projectSuggestion(), c.projectSuggestion);
  }

  // With no source the apps offer holds, and naming edge as the source switches it off.
  Card::Input apps = basic("apps_offer");
  EXPECT_TRUE(Card::make(apps).appsOffer());
  apps.source = "edge";
  EXPECT_FALSE(Card::make(apps).appsOffer());
  EXPECT_TRUE(Card::make(basic("turn")).edgeRequest());
  EXPECT_FALSE(Card::make(basic("box_proposal")).edgeRequest());
  EXPECT_TRUE(Card::make(basic("space_proposal")).proposal());
  Card::Input fresh = basic();
  // The band compares exactly, so "fresh" makes a report and "Fresh" does not.
  fresh.band = "fresh";
  EXPECT_TRUE(Card::make(fresh).report());
  fresh.band = "Fresh";
  EXPECT_FALSE(Card::make(fresh).report());

  // A suggestion from core is normally a project suggestion, as in the table. Naming a drift Space
  // makes it a filing drift instead, and the two must not both hold for one card.
  Card::Input drift = basic("suggestion");
  drift.source = "core";
  drift.filingDriftSpace = kULID;
  const Card drifted = Card::make(drift);
  EXPECT_TRUE(drifted.filingDrift());
  EXPECT_FALSE(drifted.projectSuggestion());
}

// A settled time needs both a settled state and a closure carrying a date. With the closure dated
// kNow, "open" gives nothing and "done" gives kNow; taking the closure away while the state stays
// "done" gives nothing again.
TEST(Card, SettledAtOnlyOnceSettled) {
  Card::Input input = basic();
  input.closure = CardClosure(std::nullopt, std::nullopt, kNow, std::nullopt, std::nullopt);
  input.state = "open";
  EXPECT_EQ(Card::make(input).settledAt(), std::nullopt);
  input.state = "done";
  EXPECT_EQ(Card::make(input).settledAt(), kNow);
  input.closure.reset();
  EXPECT_EQ(Card::make(input).settledAt(), std::nullopt);
}

// The input is reused, so each step builds on the last. A card that asks for no review is
// supported; one that still needs preparation is not. Once a review is required, neither its
// absence nor a stamp without a scope is enough.
TEST(Card, AuthorizationReviewSupported) {
  const VeltoGrantReview stamp{2, 1, std::string(64, 'a')};
  Card::Input input = basic();
  EXPECT_TRUE(Card::make(input).authorizationReviewSupported());
  input.authorizationNeedsPreparation = true;
  EXPECT_FALSE(Card::make(input).authorizationReviewSupported());
  input.authorizationNeedsPreparation = false;
  input.authorizationReviewRequired = true;
  EXPECT_FALSE(Card::make(input).authorizationReviewSupported());
  input.authorizationReview = stamp;
  EXPECT_FALSE(Card::make(input).authorizationReviewSupported());  // no scope
}

// Breaking a rule is reported as a precondition, yet make still returns a card. Callers therefore
// can't take a returned card as proof that its input kept the rules.
TEST(Card, MakeReportsEachBrokenRuleAndKeepsTheValue) {
  struct Case {
    const char* phrase;
    std::function<void(Card::Input&)> breakRule;
  };
  const Case cases[] = {
      {"a card has an id and a title", [](Card::Input& i) { i.title.clear(); }},
      {"a bounded cap request review", [](Card::Input& i) { i.capRequestReview = ""; }},
      {"a drift notice names its Space by its ULID",
       [](Card::Input& i) { i.filingDriftSpace = "01hzx3k8q9v7t6s5r4p3n2m1kj"; }},
      {"a card's message is named by its id", [](Card::Input& i) { i.messageID = "m1"; }},
      {"a document is named by its a/ handle", [](Card::Input& i) { i.document = "notes"; }},
      {"an agent is named by its slug", [](Card::Input& i) { i.agent = "@scout"; }},
      {"an execution conversation id when linked",
       [](Card::Input& i) { i.authorizationWorkID = "w1"; }},
      {"a retained original id when linked",
       [](Card::Input& i) { i.authorizationSourceMessageID = "s1"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phrase);
    // A fresh recorder for each row keeps violations from adding up, and ElementsAre then demands
    // exactly one, so a lambda may break no second rule by accident.
    ScopedContractRecorder contracts;
    Card::Input input = basic("suggestion");
    c.breakRule(input);
    const Card card = Card::make(input);
    EXPECT_THAT(contracts.violations(),
                ElementsAre(IsViolation(ContractKind::precondition, c.phrase, kFile)));
    EXPECT_EQ(card.id, "c1");
  }
  // The offending value itself survives too: the agent comes back with its "@", neither stripped
  // nor dropped. This recorder takes the violation that make reports here.
  ScopedContractRecorder contracts;
  Card::Input input = basic();
  input.agent = "@scout";
  EXPECT_EQ(Card::make(input).agent, "@scout");
}

// An implausible home id is dropped, unlike the broken fields above, which stay on the card. The
// longest id kept here has 210 characters and 211 is too many; a tab, a no-break space or an empty
// string also loses the id.
TEST(Card, MakeKeepsOnlyPlausibleHomeSharedIDs) {
  for (const auto& [id, kept] : std::vector<std::pair<std::string, bool>>{
           {"sh-1", true}, {std::string(210, 's'), true}, {std::string(211, 's'), false},
           {"a\u00A0b", false}, {"a\tb", false}, {"", false}}) {
    SCOPED_TRACE(id);
    Card::Input input = basic();
    input.homeSharedID = id;
    EXPECT_EQ(Card::make(input).homeSharedID.has_value(), kept);
  }
}

TEST(Card, StoredFormRoundTripsEveryField) {
  const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
  // The raw string is closed and reopened wherever a UUID, ULID or 64-character hash is spliced
  // in. The held draft takes effect ten seconds after kNow, the time passed to read, so it still
  // lies ahead when the card is read.
  const JSONValue json = JSONValue::parse(R"({
    "id": "c1", "title": "Send?", "kind": "suggestion", "source": "core",
    "agent": {"slug": "scout"}, "actions": ["send", "not_useful"],
    "options": [{"id": "yes", "label": "Yes", "requiresUnlock": true}],
    "cycle": {"cycleId": "run1", "seq": 4}, "createdAt": "2024-05-01T09:00:00.123Z",
    "refs": {"artifact": "notes", "thread": "t:1"}, "sources": ["mail"],
    "provenance": {"device": "Mac"}, "band": "fresh",
    "authorization": {"state": "pending", "sourceMessageId": ")" + uuid + R"(",
      "review": {"version": 2, "revision": 1, "scope_hash": ")" + std::string(64, 'b') + R"("},
      "scope": {"action": "tools.use", "version": 2, "resources": [],
                "rules": [{"id": "r1", "tool": "velto_show", "definition_hash": ")" +
                                          std::string(64, 'c') + R"(",
                           "fixed_input": {}, "max_calls_per_task": 1, "effect": false}]}},
    "gaps": [{"need": "computer_use", "words": "Grant", "link": {"url": "codex://threads/0f8fad5b-d9cb-469f-a165-70867728950e"}}],
    "about": [{"from": "Ann", "subject": "Lunch"}], "senderLine": "Hi",
    "feedback": {"answer": "not_useful", "at": "2024-05-01T09:00:00Z"},
    "boardState": {"event": "done", "actor": "Ann"},
    "clearedByVelto": {"item": "card:c9", "words": "Cleared"},
    "links": [{"id": "l1", "label": "Open", "url": "https://example.com/x"}],
    "held": {"action": "discard", "effectiveAt": "2024-05-01T10:00:10Z",
             "undo": {"tool": "velto_card_act",
                      "input": {"cardId": "c1", "action": "discard", "undo": true}}},
    "ref": "world-filing-drift:)" + std::string(kULID) + R"(",
    "board": {"spaceId": ")" + std::string(kULID) + R"(", "itemId": ")" + uuid + R"("},
    "presentation": {"schema": "velto-agent-setup-presentation/v1", "headline": "H",
                     "changes": [{"part": "p", "title": "t", "state": "kept", "after": "a",
                                  "before": "b", "decisionBearing": true}]},
    "recoveryDetails": ["line"], "recovery": "waiting", "writer": {"kind": "secret"}
  })");
  const auto card = Card::read(json, kNow);
  // Equality after the round trip would also hold if a part had been lost while reading, since
  // both sides would lack it. These checks make sure the nested parts are there before they are
  // compared.
  ASSERT_TRUE(card);
  ASSERT_TRUE(card->authorizationScope);
  ASSERT_TRUE(card->heldDraft);
  ASSERT_TRUE(card->closure && card->closure->cleared);
  ASSERT_EQ(card->gaps.size(), 1u);
  const Card back = StoredForm::decodeJSON<Card>(StoredForm::encodeJSON(*card));
  EXPECT_EQ(back, *card);

  const JSONValue stored = StoredForm::encode(*card);
  // Stored keys differ from wire keys: "actions" is stored as "offers" and "held" as "heldDraft".
  // Renaming a stored key would change the form that decoding reads back.
  EXPECT_EQ(stored["id"].string(), "c1");
  EXPECT_EQ(stored["offers"].array()->size(), 2u);
  EXPECT_EQ(stored["heldDraft"]["action"].string(), "discard");
  EXPECT_FALSE(stored["setupOutcome"]);  // none leaves its key out
  // Decoding is strict about missing fields, so an object with just an id throws and yields no
  // half-filled card.
  EXPECT_THROW((void)StoredForm::decodeJSON<Card>(R"({"id": "c1"})"), DecodingError);
}

}  // namespace
}  // namespace velto
