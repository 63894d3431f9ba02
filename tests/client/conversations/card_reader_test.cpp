/*
 * Checks how Card::read turns a server's JSON object into a Card, field by field. One full card
 * serves as the base: a first test reads it whole, and a second removes or mistypes its members
 * one at a time and compares against the same card with only the affected fields reset. The later
 * tests use small cards to pin down fallbacks between member names, size limits, and fields that
 * depend on other fields. Reads go through a fixed time, and readOrFail turns a missing card into
 * a test failure.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/conversations/card.h"
#include "client/core/velto_time.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kULID = "01HZX3K8Q9V7T6S5R4P3N2M1KJ";
// Sent in upper case and expected back in lower case, which shows that the reader normalizes the
// UUIDs it keeps.
constexpr const char* kUUID = "0F8FAD5B-D9CB-469F-A165-70867728950E";
constexpr const char* kUUIDLower = "0f8fad5b-d9cb-469f-a165-70867728950e";
// A fixed time keeps the results the same on any day. It lies ten seconds before the held draft in
// the full card takes effect.
const Date kNow = *VeltoTime::date("2024-05-01T10:00:00Z");

// The result is dereferenced without a check, so the text must be a readable date.
Date at(const char* text) { return *VeltoTime::date(text); }

// A card object with every member the reader looks at set to a readable value.
std::string fullCardJSON() {
  // These are strings because two character pointers cannot be joined with +, and the text below
  // is built from pieces.
  const std::string ulid = kULID;
  const std::string uuid = kUUID;
  // Some members come with a second source, so that removing the first shows the fallback: draftId
  // "d1" beside draft "d2", createdAt beside at, dueAt beside deadlineAt. Others hold entries that
  // must be dropped, such as 3 in actions and true in sources. Changing a value here means
  // changing the expectations in both tests that read the full card.
  return R"({
    "id": "c1", "cardId": "other", "title": "Send the draft?", "question": "unused",
    "agent": {"slug": "@@scout ", "id": ")" + uuid + R"(", "name": "Scout"},
    "actions": ["send", "SEND", 3, "open_gmail", "send"],
    "options": [{"id": "yes", "label": "Yes"}, "No"],
    "cycle": {"cycleId": "run1", "seq": 4},
    "kind": "approval", "body": "Please look", "state": "open",
    "answerTool": "velto_mail_answer", "from": "Scout Agent",
    "conversationId": "conv-1", "createdAt": "2024-05-01T09:00:00Z",
    "at": "2024-04-30T09:00:00Z", "draftId": "d1", "draft": {"draftId": "d2"},
    "source": "velto",
    "refs": {"artifact": "notes", "gmailDraftId": "r-1_a b", "thread": "thread-f:1234"},
    "sources": [" gmail ", 7, true],
    "provenance": {"device": "Mac", "profile": "work"},
    "band": "fresh",
    "authorization": {"state": "pending",
                      "review": {"version": 2, "revision": 3, "scope_hash": ")" +
         std::string(64, 'a') + R"("},
                      "needs_preparation": true, "sourceMessageId": ")" + uuid + R"(",
                      "workId": ")" + uuid + R"(", "class": "acts"},
    "gaps": [{"need": "computer_use", "words": "Grant access"}],
    "machine": "Studio",
    "about": [{"from": "Ann", "subject": "Lunch"}], "senders": [{"name": "Ann"}],
    "dueAt": "2024-05-02T09:00:00Z", "deadlineAt": "2024-05-03T09:00:00Z",
    "senderLine": "First email from this sender",
    "feedback": {"answer": "not_useful", "reason": "not_urgent"},
    "settledAt": "2024-05-01T09:30:00Z",
    "needsYou": false, "homeSharedId": "sh-1", "messageId": ")" + uuid + R"(",
    "links": [{"id": "l1", "label": "Open", "url": "/spaces/x"}],
    "actionUrl": "/spaces/s1",
    "held": {"action": "send", "effectiveAt": "2024-05-01T10:00:10Z",
             "undo": {"tool": "velto_card_act",
                      "input": {"cardId": "c1", "action": "send", "undo": true}}},
    "ref": "world-filing-drift:)" + ulid + R"(",
    "detail": {"reviewText": "Review me", "operationId": ")" + uuid + R"("},
    "setupOutcome": {"status": "applied", "message": "Done",
                     "href": "/agents/add/review/)" + ulid + "?change=" + ulid + R"(",
                     "label": "View setup"},
    "presentation": {"schema": "velto-agent-setup-presentation/v1", "headline": "New tools",
                     "why": "Asked", "effect": "More",
                     "changes": [{"part": "tools", "title": "Tools", "state": "changed",
                                  "after": "new"}]},
    "writer": {"kind": "sign_in"},
    "board": {"spaceId": ")" + ulid + R"(", "itemId": ")" + uuid + R"("},
    "recoveryDetails": ["Check the key", "Then retry", "ignored"],
    "recovery": "check_again"
  })";
}

// Parses afresh on each call, so a test can change its card without touching another's.
JSONValue fullCard() { return JSONValue::parse(fullCardJSON()); }

// The card must hold an object, because the pointer from object() is used unchecked. An existing
// member is replaced and a new one added, so this serves both to mistype a member and to extend a
// small card.
JSONValue with(JSONValue card, std::string_view key, JSONValue value) {
  card.object()->insertOrAssign(key, std::move(value));
  return card;
}

// Needs an object for the same reason as with().
JSONValue without(JSONValue card, std::string_view key) {
  card.object()->erase(key);
  return card;
}

// A failed read is recorded and an empty Card returned, so the caller's remaining checks still
// run. ASSERT_TRUE cannot be used here, since it needs a function that returns void.
Card readOrFail(const JSONValue& json) {
  auto card = Card::read(json, kNow);
  EXPECT_TRUE(card.has_value());
  return card.value_or(Card{});
}

TEST(CardRead, ReadsEveryMemberOfAFullCard) {
  // Must exist before the read, so that the check at the end of the test covers whatever the read
  // reports.
  ScopedContractRecorder contracts;
  const Card card = readOrFail(fullCard());
  EXPECT_EQ(card.id, "c1");
  EXPECT_EQ(card.title, "Send the draft?");
  // "@@scout " loses both signs and the trailing space.
  EXPECT_EQ(card.agent, "scout");
  EXPECT_EQ(card.options.size(), 2u);
  EXPECT_EQ(card.run, CardRun("run1", 4));
  EXPECT_EQ(card.kind, "approval");
  EXPECT_EQ(card.body, "Please look");
  EXPECT_EQ(card.state, "open");
  EXPECT_EQ(card.answerTool, "velto_mail_answer");
  EXPECT_EQ(card.from, "Scout Agent");
  EXPECT_EQ(card.conversationID, "conv-1");
  EXPECT_EQ(card.at, at("2024-05-01T09:00:00Z"));
  EXPECT_EQ(card.draftID, "d1");
  EXPECT_EQ(card.source, "velto");
  // "SEND" and 3 are dropped, since offers match exact text only, but the repeated "send" stays:
  // the list is not made unique.
  EXPECT_THAT(card.offers, ElementsAre(CardOffer::send, CardOffer::openGmail, CardOffer::send));
  // The artifact "notes" gets the prefix "a/".
  EXPECT_EQ(card.document, "a/notes");
  // " gmail " is trimmed and the number 7 becomes text, while true is dropped.
  EXPECT_THAT(card.sources, ElementsAre("gmail", "7"));
  EXPECT_EQ(card.provenance, (CardProvenance{std::nullopt, "Mac", "work"}));
  // The draft id is preferred to the thread, and the space in "r-1_a b" is escaped as %20.
  EXPECT_EQ(card.gmailLink, "https://mail.google.com/mail/u/0/#drafts?compose=r-1_a%20b");
  EXPECT_EQ(card.band, "fresh");
  EXPECT_EQ(card.authorizationState, "pending");
  EXPECT_EQ(card.authorizationScope, std::nullopt);
  EXPECT_EQ(card.authorizationReview, (VeltoGrantReview{2, 3, std::string(64, 'a')}));
  // No flag asks for this; the presence of a review object is enough.
  EXPECT_TRUE(card.authorizationReviewRequired);
  EXPECT_TRUE(card.authorizationNeedsPreparation);
  EXPECT_EQ(card.authorizationSourceMessageID, kUUIDLower);
  EXPECT_EQ(card.authorizationWorkID, kUUIDLower);
  EXPECT_EQ(card.authorizationClass, "acts");
  ASSERT_EQ(card.gaps.size(), 1u);
  EXPECT_EQ(card.gaps[0].words, "Grant access");
  EXPECT_EQ(card.machine, "Studio");
  ASSERT_TRUE(card.about);
  EXPECT_EQ(card.about->from, "Ann");
  // dueAt comes before the later deadlineAt, which counts only when dueAt gives no date.
  EXPECT_EQ(card.dueAt, at("2024-05-02T09:00:00Z"));
  EXPECT_EQ(card.senderLine, "First email from this sender");
  ASSERT_TRUE(card.feedback);
  EXPECT_EQ(card.feedback->reason, "not_urgent");
  // The actions hold no "not_useful", so this comes from the feedback member alone.
  EXPECT_TRUE(card.takesFeedback);
  EXPECT_EQ(card.lesson, std::nullopt);
  EXPECT_EQ(card.quieter, std::nullopt);
  ASSERT_TRUE(card.closure);
  EXPECT_EQ(card.closure->at, at("2024-05-01T09:30:00Z"));
  // The server's false overrides what the kind would decide, since an approval otherwise needs the
  // person.
  EXPECT_FALSE(card.needsYou);
  EXPECT_EQ(card.homeSharedID, "sh-1");
  EXPECT_EQ(card.messageID, kUUIDLower);
  ASSERT_EQ(card.links.size(), 1u);
  EXPECT_EQ(card.links[0].url, "/spaces/x");
  ASSERT_TRUE(card.heldDraft);
  EXPECT_EQ(card.heldDraft->action, CardAction::send);
  EXPECT_FALSE(card.companyInboxReview);
  EXPECT_EQ(card.filingDriftSpace, std::nullopt);  // kept on a "suggestion" only
  EXPECT_EQ(card.capRequestReview, "Review me");
  ASSERT_TRUE(card.setupOutcome);
  EXPECT_EQ(card.setupOutcome->label, "View setup");
  EXPECT_EQ(card.setupHeadline, "New tools");
  EXPECT_EQ(card.setupWhy, "Asked");
  EXPECT_EQ(card.setupEffect, "More");
  EXPECT_EQ(card.presented.size(), 1u);
  EXPECT_EQ(card.writerKind, "sign_in");
  // The item's UUID is put in lower case, while the space's ULID is kept as sent.
  EXPECT_EQ(card.board, (CardBoard{kULID, kUUIDLower}));
  // Three lines are sent and only the first two are taken.
  EXPECT_THAT(card.recoveryDetails, ElementsAre("Check the key", "Then retry"));
  EXPECT_EQ(card.recovery, "check_again");
  EXPECT_EQ(card.operationID, kUUIDLower);
  EXPECT_EQ(card.proposalSpace, std::nullopt);
  EXPECT_EQ(card.calendarConsentPath, std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Each member missing, or of a kind the reader cannot use, leaves its field at its default
// and changes nothing else.
TEST(CardRead, EachMemberMissingOrMistypedFallsBackAlone) {
  ScopedContractRecorder contracts;
  // The baseline for each comparison below. It is trusted as correct because the previous test
  // checks it field by field.
  const Card full = readOrFail(fullCard());
  struct Case {
    const char* key;
    std::function<void(Card&)> expect;
  };
  // Each row names one member and edits a copy of the full card into what should remain without
  // it. Where a second source exists, the row sets that value rather than clearing: without "from"
  // the line becomes "@scout", since the slug comes before the agent's name, and without dueAt the
  // date moves to the deadline, 3 May.
  const Case cases[] = {
      {"agent", [](Card& c) { c.agent.reset(); }},
      {"actions", [](Card& c) { c.offers.clear(); }},
      {"options", [](Card& c) { c.options.clear(); }},
      {"cycle", [](Card& c) { c.run.reset(); }},
      {"body", [](Card& c) { c.body.reset(); }},
      {"state", [](Card& c) { c.state = "waiting"; }},
      {"answerTool", [](Card& c) { c.answerTool = "velto_card_answer"; }},
      {"from", [](Card& c) { c.from = "@scout"; }},
      {"conversationId", [](Card& c) { c.conversationID.reset(); }},
      {"createdAt", [](Card& c) { c.at = at("2024-04-30T09:00:00Z"); }},
      {"draftId", [](Card& c) { c.draftID = "d2"; }},
      {"refs",
       [](Card& c) {
         // One member feeds two fields, so both must go. The link needs the draft id or the
         // thread, and refs holds both.
         c.document.reset();
         c.gmailLink.reset();
       }},
      {"sources", [](Card& c) { c.sources.clear(); }},
      {"provenance", [](Card& c) { c.provenance.reset(); }},
      {"band", [](Card& c) { c.band.reset(); }},
      {"authorization",
       [](Card& c) {
         c.authorizationState.reset();
         c.authorizationReview.reset();
         // With the review object gone, nothing else in the card requires a review. The scope is
         // not reset here because the full card has none.
         c.authorizationReviewRequired = false;
         c.authorizationNeedsPreparation = false;
         c.authorizationSourceMessageID.reset();
         c.authorizationWorkID.reset();
         c.authorizationClass.reset();
       }},
      {"gaps", [](Card& c) { c.gaps.clear(); }},
      {"machine", [](Card& c) { c.machine.reset(); }},
      {"about", [](Card& c) { c.about.reset(); }},
      {"dueAt", [](Card& c) { c.dueAt = at("2024-05-03T09:00:00Z"); }},
      {"senderLine", [](Card& c) { c.senderLine.reset(); }},
      {"settledAt", [](Card& c) { c.closure.reset(); }},
      {"needsYou", [](Card& c) { c.needsYou = true; }},  // an approval needs the person
      {"homeSharedId", [](Card& c) { c.homeSharedID.reset(); }},
      {"messageId", [](Card& c) { c.messageID.reset(); }},
      {"links", [](Card& c) { c.links.clear(); }},
      {"held", [](Card& c) { c.heldDraft.reset(); }},
      {"detail",
       [](Card& c) {
         // The operation id is read from the same member as the review text.
         c.capRequestReview.reset();
         c.operationID.reset();
       }},
      {"setupOutcome", [](Card& c) { c.setupOutcome.reset(); }},
      {"presentation",
       [](Card& c) {
         // The headline, the two texts and the list of changes come from this one member.
         c.setupHeadline.reset();
         c.setupWhy.reset();
         c.setupEffect.reset();
         c.presented.clear();
       }},
      {"writer", [](Card& c) { c.writerKind.reset(); }},
      {"board", [](Card& c) { c.board.reset(); }},
      {"recoveryDetails", [](Card& c) { c.recoveryDetails.clear(); }},
      {"recovery", [](Card& c) { c.recovery.reset(); }},
  };
  for (const Case& c : cases) {
    // Starting from the full result means that a change in some unrelated field fails the
    // comparison too.
    Card expected = full;
    c.expect(expected);
    // 2.5 suits as a wrong value for each row: it is no text, list, object or boolean, and being
    // no whole number it is not turned into text, as 7 is in the sources.
    for (const JSONValue& json :
         {without(fullCard(), c.key), with(fullCard(), c.key, JSONValue(2.5))}) {
      // Looking the member up again tells the two copies apart in the failure message.
      SCOPED_TRACE(json[c.key] ? std::string(c.key) + " mistyped" : std::string(c.key) + " missing");
      EXPECT_EQ(readOrFail(json), expected);
    }
  }
  // A missing "kind" falls back to "item", and what only an approval carries goes with it.
  Card item = full;
  item.kind = "item";
  item.capRequestReview.reset();
  item.operationID.reset();
  // needsYou stays false although the kind changes, because the server still sends it.
  EXPECT_EQ(readOrFail(without(fullCard(), "kind")), item);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(CardRead, NoIDOrNoTitleIsNoCard) {
  // The fallback names alone make a card: "cardId" gives the id and "question" the title. The
  // checks below then show the defaults of a card with nothing else.
  const JSONValue bare = JSONValue::parse(R"({"cardId": "k1", "question": "Lunch?"})");
  const Card card = readOrFail(bare);
  EXPECT_EQ(card.id, "k1");
  EXPECT_EQ(card.title, "Lunch?");
  EXPECT_EQ(card.kind, "item");
  EXPECT_EQ(card.state, "waiting");
  EXPECT_EQ(card.answerTool, "velto_card_answer");
  EXPECT_TRUE(card.options.empty());
  EXPECT_FALSE(card.needsYou);

  // A whole number is accepted as an id and becomes text, and "summary" can serve as the title.
  EXPECT_EQ(readOrFail(JSONValue::parse(R"({"id": 42, "summary": "s"})")).id, "42");
  // A blank id counts as missing, so the lookup goes on to "cardId".
  EXPECT_EQ(readOrFail(JSONValue::parse(R"({"id": "  ", "cardId": "k2", "title": "t"})")).id,
            "k2");
  // A card needs both an id and a title after trimming. An id of 2.5 is refused where 42 is not,
  // an object is no title, and a list around a card is not unwrapped.
  for (const char* json : {R"({"title": "t"})", R"({"id": "c1"})", R"({"id": "c1", "title": " "})",
                           R"({"id": 2.5, "title": "t"})", R"({})", R"([{"id": "c1"}])",
                           R"({"id": "c1", "title": {"text": "t"}})"}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(Card::read(JSONValue::parse(json), kNow), std::nullopt);
  }
}

TEST(CardRead, AgentSlugAndFromLine) {
  const Card card =
      readOrFail(JSONValue::parse(R"({"id": "c", "title": "t", "agent": {"slug": "@@scout "}})"));
  EXPECT_EQ(card.agent, "scout");
  // With no "from" the line is built from the cleaned slug, so one sign is put back in place of
  // the two sent.
  EXPECT_EQ(card.from, "@scout");
  const Card named = readOrFail(
      JSONValue::parse(R"({"id": "c", "title": "t", "agent": {"slug": "@ ", "name": "Scout"}})"));
  // Nothing is left of "@ " after cleaning, so there is no agent and the name supplies the line.
  EXPECT_EQ(named.agent, std::nullopt);
  EXPECT_EQ(named.from, "Scout");
  // agentName comes before the slug, which would have given "@s".
  EXPECT_EQ(readOrFail(JSONValue::parse(
                           R"({"id": "c", "title": "t", "agentName": "Ann", "agent": {"slug": "s"}})"))
                .from,
            "Ann");
}

TEST(CardRead, DatesFallBackByTheirOwnRules) {
  const Card unreadable = readOrFail(JSONValue::parse(
      R"({"id": "c", "title": "t", "createdAt": "yesterday", "at": "2024-05-01T08:00:00Z"})"));
  // Text that is no date does not end the search: the reader moves on to "at".
  EXPECT_EQ(unreadable.at, at("2024-05-01T08:00:00Z"));
  // A number under "dueAt" stops the lookup of "due_at" but "deadlineAt" still counts.
  const Card due = readOrFail(JSONValue::parse(
      R"({"id": "c", "title": "t", "dueAt": 5, "due_at": "2024-05-02T08:00:00Z",
          "deadlineAt": "2024-05-03T08:00:00Z"})"));
  EXPECT_EQ(due.dueAt, at("2024-05-03T08:00:00Z"));
  const Card snake = readOrFail(JSONValue::parse(
      R"({"id": "c", "title": "t", "due_at": "2024-05-02T08:00:00Z"})"));
  EXPECT_EQ(snake.dueAt, at("2024-05-02T08:00:00Z"));
}

TEST(CardRead, NeedsYouFromTheServerOrDecided) {
  struct Case {
    const char* json;
    bool needsYou;
  };
  // A readable server value wins over the decision made from the card. The text "no" is not a
  // boolean, so the approval decides true. In the third row the mistyped needsYou hides needs_you,
  // and an item without options decides false. Options alone are enough for true, while a space
  // proposal without them is not.
  const Case cases[] = {
      {R"({"id": "c", "title": "t", "kind": "approval", "needsYou": "no"})", true},
      {R"({"id": "c", "title": "t", "needs_you": true})", true},
      {R"({"id": "c", "title": "t", "needsYou": "yes", "needs_you": true})", false},
      {R"({"id": "c", "title": "t", "kind": "approval", "needsYou": false})", false},
      {R"({"id": "c", "title": "t", "options": ["Yes"]})", true},
      {R"({"id": "c", "title": "t", "kind": "space_proposal"})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(readOrFail(JSONValue::parse(c.json)).needsYou, c.needsYou);
  }
}

TEST(CardRead, AuthorizationReviewRequired) {
  struct Case {
    const char* authorization;
    bool required;
  };
  // A scope must carry the number 1 as its version to pass without review: a missing version, 2
  // and the text "1" all require it. A scopeVersion of 3 requires it even when the scope says 1,
  // but a mistyped scope_version hides scopeVersion. An empty review object is enough, and of the
  // two review_required spellings either may be true.
  const Case cases[] = {
      {R"({"scope": {"action": "tools.use"}})", true},
      {R"({"scope": {"version": 2}})", true},
      {R"({"scope": {"version": "1"}})", true},
      {R"({"scope": {"version": 1}})", false},
      {R"({"scope": {"version": 1}, "scopeVersion": 3})", true},
      {R"({"scope_version": "3", "scopeVersion": 3})", false},
      {R"({"scope_version": 1})", false},
      {R"({"review": {}})", true},
      {R"({"review_required": true})", true},
      {R"({"review_required": false, "reviewRequired": true})", true},
      {R"({"reviewRequired": "true"})", false},
      {R"({})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.authorization);
    const Card card = readOrFail(JSONValue::parse(std::string(R"({"id": "c", "title": "t", "authorization": )") +
                                                  c.authorization + "}"));
    EXPECT_EQ(card.authorizationReviewRequired, c.required);
  }
  const Card prepared = readOrFail(JSONValue::parse(
      R"({"id": "c", "title": "t", "authorization": {"needs_preparation": false,
          "needsPreparation": true, "sourceMessageId": "not-a-uuid", "class": "Acts"}})"));
  // The two spellings are joined by "or", so the false under the first does not hide the true
  // under the second.
  EXPECT_TRUE(prepared.authorizationNeedsPreparation);
  EXPECT_EQ(prepared.authorizationSourceMessageID, std::nullopt);
  // Class names match exactly, so "Acts" is refused where "acts" is read.
  EXPECT_EQ(prepared.authorizationClass, std::nullopt);
}

TEST(CardRead, RecoveryAndItsDetails) {
  const std::string agent = std::string(R"("agent": {"id": ")") + kUUID + R"("})";
  const std::string resume = std::string(R"("resumeAgentId": ")") + kUUID + R"(")";
  struct Case {
    std::string members;
    std::optional<std::string> recovery;
  };
  // A known recovery word is taken as sent, in exact case. Otherwise "resume_agent" follows when
  // the agent's id equals resumeAgentId, unless the card is done. An unusable resumeAgentId hides
  // the other spelling, and ids differing only in case do not match.
  const Case cases[] = {
      {R"("recovery": "review_access")", "review_access"},
      {R"("recovery": "Review_access")", std::nullopt},
      {R"("recovery": "other", )" + agent + ", " + resume, "resume_agent"},
      {R"("state": "done", )" + agent + ", " + resume, std::nullopt},
      {agent + R"(, "resumeAgentId": "x", "resume_agent_id": ")" + kUUID + R"(")", std::nullopt},
      {std::string(R"("agent": {"id": ")") + kUUIDLower + R"("}, )" + resume, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    const Card card =
        readOrFail(JSONValue::parse(R"({"id": "c", "title": "t", )" + c.members + "}"));
    EXPECT_EQ(card.recovery, c.recovery);
  }
  const Card details = readOrFail(JSONValue::parse(
      R"({"id": "c", "title": "t", "recovery_details": ["first", 2, "third"]})"));
  // The 2 uses up the second place, so "third" is not moved up to fill it.
  EXPECT_THAT(details.recoveryDetails, ElementsAre("first"));
  const Card longLine = readOrFail(JSONValue::parse(
      R"({"id": "c", "title": "t", "recoveryDetails": [")" + std::string(201, 'x') +
      R"(", " kept as sent "]})"));
  // A line of 201 characters is dropped, not cut, and the next one keeps its outer spaces.
  EXPECT_THAT(longLine.recoveryDetails, ElementsAre(" kept as sent "));
}

TEST(CardRead, ApprovalByTypeReadsItsOperationButNoReview) {
  const Card card = readOrFail(JSONValue::parse(
      std::string(R"({"id": "c", "title": "t", "type": "approval",
          "detail": {"reviewText": "r", "operationId": ")") +
      kUUID + R"("}})"));
  EXPECT_EQ(card.kind, "approval");
  // "type" can supply the kind, and that is enough for the operation id. The review text asks for
  // more: it is read only when "kind" itself says approval.
  EXPECT_EQ(card.operationID, kUUIDLower);
  EXPECT_EQ(card.capRequestReview, std::nullopt);
  const Card tooLong = readOrFail(JSONValue::parse(
      R"({"id": "c", "title": "t", "kind": "approval", "detail": {"reviewText": ")" +
      std::string(60'001, 'r') + R"("}})"));
  // Text that is too long is dropped whole, not shortened.
  EXPECT_EQ(tooLong.capRequestReview, std::nullopt);
}

TEST(CardRead, EdgeSetupReviewPageFromTheBody) {
  const std::string page = std::string("https://velto.example/agents/add/review/") + kULID;
  struct Case {
    std::string source;
    std::string line;
    std::optional<std::string> page;
  };
  // The address must stand alone on a line of the body, though spaces and tabs around it are
  // trimmed. It has to end with the 26-character ULID, so a query, a fragment or one extra
  // character rules it out, as do plain http, an empty host and a source other than "edge".
  const Case cases[] = {
      {"edge", " \t" + page + " ", page},
      {"edge", page + "?x=1", std::nullopt},
      {"edge", page + "#top", std::nullopt},
      {"core", page, std::nullopt},
      {"edge", "http://velto.example/agents/add/review/" + std::string(kULID), std::nullopt},
      {"edge", "https:///agents/add/review/" + std::string(kULID), std::nullopt},
      {"edge", page + "0", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " " + c.line);
    JSONValue json = JSONValue::parse(R"({"id": "c", "title": "t"})");
    // The inner call sets the source and the outer one the body. The line is placed between other
    // text to show that the reader searches the body line by line.
    json = with(with(std::move(json), "source", JSONValue(c.source)), "body",
                JSONValue("Your agent changed.\n\n" + c.line + "\nThanks"));
    EXPECT_EQ(readOrFail(json).setupReviewPage, c.page);
  }
}

TEST(CardRead, ProjectReviewPageOnAnEdgeApprovalWithoutOptions) {
  const std::string page =
      std::string("https://velto.example/spaces/") + kULID + "/memory/" + kULID;
  // extra is pasted in after the url's closing quote, so it must be empty or begin with a comma.
  const auto read = [](const std::string& extra, const std::string& url) {
    return readOrFail(JSONValue::parse(
        R"({"id": "c", "title": "t", "source": "edge", "kind": "approval", "actionUrl": ")" +
        url + "\"" + extra + "}"));
  };
  EXPECT_EQ(read("", page).projectReviewPage, page);
  // The same card with options to answer gets no review page.
  EXPECT_EQ(read(R"(, "options": ["Yes"])", page).projectReviewPage, std::nullopt);
  // A user name before the host is refused even though host and path are right.
  EXPECT_EQ(read("", "https://ann@velto.example/spaces/" + std::string(kULID) + "/memory/" +
                         kULID)
                .projectReviewPage,
            std::nullopt);
  EXPECT_EQ(read("", "http://velto.example/spaces/" + std::string(kULID) + "/memory/" + kULID)
                .projectReviewPage,
            std::nullopt);
}

TEST(CardRead, DriftSpaceOnlyOnASuggestion) {
  const auto read = [](const char* kind) {
    return readOrFail(JSONValue::parse(std::string(R"({"id": "c", "title": "t", "kind": ")") +
                                       kind + R"(", "ref": "world-filing-drift:)" + kULID +
                                       "\"}"));
  };
  // Both cards carry the same ref, so only the kind makes the difference.
  EXPECT_EQ(read("suggestion").filingDriftSpace, kULID);
  EXPECT_EQ(read("failure").filingDriftSpace, std::nullopt);
  const Card inbox = readOrFail(JSONValue::parse(
      R"({"id": "c", "title": "t", "source": "edge", "ref": "company-inbox:team"})"));
  EXPECT_TRUE(inbox.companyInboxReview);
  const Card paddedSource = readOrFail(JSONValue::parse(
      R"({"id": "c", "title": "t", "source": " edge", "ref": "company-inbox:team"})"));
  // The source is compared untrimmed, so a leading space is enough to miss "edge".
  EXPECT_FALSE(paddedSource.companyInboxReview);
}

TEST(CardRead, ConsentPathNeedsTheServersNeedsYou) {
  const std::string id = kUUIDLower;
  // The wait value is the card's own id.
  const std::string consent = "/integrations/auth/google/link?wait=" + id;
  const auto read = [&](const std::string& extra) {
    return readOrFail(JSONValue::parse(
        R"({"id": ")" + id + R"(", "title": "t", "source": "core", "kind": "provider_consent",
            "options": ["Connect"], "actionUrl": ")" + consent + "\"" + extra + "}"));
  };
  EXPECT_EQ(read(R"(, "needsYou": true)").calendarConsentPath, consent);
  // The options make needsYou true here, but that is the reader's own decision. The path is given
  // only when the server itself sent true, so the two fields disagree on purpose.
  const Card decided = read("");
  EXPECT_TRUE(decided.needsYou);
  EXPECT_EQ(decided.calendarConsentPath, std::nullopt);
  // Even with the server's true, a card that is done gives no path.
  EXPECT_EQ(read(R"(, "needsYou": true, "state": "done")").calendarConsentPath, std::nullopt);
}

TEST(CardRead, OffersAndFeedbackFromActions) {
  const Card card = readOrFail(JSONValue::parse(
      R"({"id": "c", "title": "t", "actions": ["send", "SEND", 4, "not_useful", " done"]})"));
  // Matching is exact, so "SEND" and " done" are dropped along with the number. "not_useful" is an
  // offer and also opens the card to feedback.
  EXPECT_THAT(card.offers, ElementsAre(CardOffer::send, CardOffer::notUseful));
  EXPECT_TRUE(card.takesFeedback);
  // The word counts only inside a list; as the plain value of actions it is ignored.
  EXPECT_FALSE(readOrFail(JSONValue::parse(R"({"id": "c", "title": "t", "actions": "not_useful"})"))
                   .takesFeedback);
  // A feedback member counts even when it holds just the text "x".
  EXPECT_TRUE(readOrFail(JSONValue::parse(R"({"id": "c", "title": "t", "feedback": "x"})"))
                  .takesFeedback);
}

TEST(CardRead, BoundsAndShapesOfSmallFields) {
  // Each value fails its own rule: 81 characters are too long, a space is not allowed in the two
  // ids, "m1" is no UUID, "robot" is no known writer and 7 is no text. The card itself is still
  // read.
  const Card card = readOrFail(JSONValue::parse(
      R"({"id": "c", "title": "t", "machine": ")" + std::string(81, 'm') +
      R"(", "homeSharedId": "a b", "messageId": "m1", "refs": {"artifact": "a b"},
          "writer": {"kind": "robot"}, "authorization": {"workId": 7}})"));
  EXPECT_EQ(card.machine, std::nullopt);
  EXPECT_EQ(card.homeSharedID, std::nullopt);
  EXPECT_EQ(card.messageID, std::nullopt);
  EXPECT_EQ(card.document, std::nullopt);
  EXPECT_EQ(card.writerKind, std::nullopt);
  EXPECT_EQ(card.authorizationWorkID, std::nullopt);
  // Exactly 80 characters pass, which fixes the limit between 80 and 81.
  EXPECT_EQ(readOrFail(JSONValue::parse(R"({"id": "c", "title": "t", "machine": ")" +
                                        std::string(80, 'm') + "\"}"))
                .machine,
            std::string(80, 'm'));
}

TEST(CardRead, GmailLinkOfADraftElseOfAThread) {
  // The draft wins although a thread is given too. In a draft id the slash and question mark are
  // escaped, while "-" and "_" stay.
  EXPECT_EQ(Card::gmailLinkDraft("r-1_a/b?", "t:1"),
            "https://mail.google.com/mail/u/0/#drafts?compose=r-1_a%2Fb%3F");
  // The thread is split at colons and the last part that is not empty is used, here "18a_b-c".
  // Unlike in a draft id, "_" and "-" are escaped as well.
  EXPECT_EQ(Card::gmailLinkDraft(std::nullopt, "thread-f::18a_b-c:"),
            "https://mail.google.com/mail/u/0/#all/18a%5Fb%2Dc");
  // Colons alone leave no part to link to, so the result is the same as with no ids at all.
  EXPECT_EQ(Card::gmailLinkDraft(std::nullopt, ":::"), std::nullopt);
  EXPECT_EQ(Card::gmailLinkDraft(std::nullopt, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace velto
