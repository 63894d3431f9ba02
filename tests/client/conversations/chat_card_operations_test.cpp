/*
 * Exercises the card calls: listing, showing, answering, acting on, waking and previewing cards.
 * Each test scripts the tool's answer, makes the call, then compares the exact JSON body sent and
 * the value read from the answer. Several calls share velto_card_act and differ only in the action
 * and its extra keys. Refused arguments go through one helper, which demands that nothing has
 * reached the server, so a test that has already sent something must clear the recorded requests
 * first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "client/agents/card_feedback.h"
#include "client/conversations/chat_api.h"
#include "client/core/core_client.h"
#include "client/core/velto_error.h"
#include "client/core/velto_time.h"
#include "contract/unexpected_failure.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;

constexpr const char* kFile = "VeltoClient/chat_card_operations.cpp";
// Expected whenever a card answer has the wrong shape; it names the tool and not the field at
// fault.
constexpr const char* kShowUnreadable =
    "Velto's answer to velto_card_show couldn't be read. This app may need an update.";

class ChatCardOperationsTest : public testing::ToolClientTest {
 protected:
  // Runs `body`, which must throw UnexpectedFailure after reporting exactly `phrase`, having
  // sent nothing.
  void expectRefused(const std::function<void()>& body, const char* phrase) {
    SCOPED_TRACE(phrase);
    // One test may call this helper several times, so the count is taken anew before each call.
    const std::size_t before = contracts.violations().size();
    EXPECT_THROW(body(), UnexpectedFailure);
    const auto violations = contracts.violations();
    // Exactly one new violation: checking stops at the first broken rule. It also makes back()
    // below valid.
    ASSERT_EQ(violations.size(), before + 1);
    EXPECT_THAT(violations.back(), IsViolation(ContractKind::precondition, phrase, kFile));
    // Counts every request since the test began or since the last clearRequests, not just those of
    // this body.
    EXPECT_EQ(core.requestCount(), 0u);
  }

  ChatAPI api{tools, CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, http),
              std::nullopt};
};

TEST_F(ChatCardOperationsTest, CardsSendsTheListInputAndReadsThePage) {
  answer("velto_card_list",
         R"({"cards": [{"id": "a", "title": "t"}], "counts": {"waiting": 4}, "next": "n2"})");
  // The .750 is there on purpose: the body below carries whole seconds, so the fraction is dropped
  // and not rounded up to 09:30:01.
  const Date settled = *VeltoTime::date("2026-01-05T09:30:00.750Z");
  const CardPage page = api.cards({.conversationID = "conv-1", .state = CardState::all,
                                   .cursor = "n1", .limit = 100, .settledSince = settled,
                                   .needsInput = true});
  // The keys are expected in alphabetical order, whatever order the arguments were given in.
  EXPECT_EQ(onlyBody("velto_card_list"),
            R"({"conversationId":"conv-1","cursor":"n1","limit":100,"needsInput":true,)"
            R"("settledSince":"2026-01-05T09:30:00Z","state":"all"})");
  ASSERT_EQ(page.cards.size(), 1u);
  EXPECT_EQ(page.waiting, 4);
  EXPECT_EQ(page.next, "n2");

  const CardPage bare = api.cards({.state = CardState::waiting, .limit = 1});
  // Options left unset don't appear in the body at all, and needsInput is missing too when it
  // isn't asked for.
  EXPECT_EQ(lastBody("velto_card_list"), R"({"limit":1,"state":"waiting"})");
  EXPECT_EQ(bare.cards.size(), 1u);
  (void)api.cards({.state = CardState::waiting, .settledSince = Date::clock::now()});
  // The call above passes the current time as settledSince, and that counts as already past.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ChatCardOperationsTest, CardsRefusesBrokenArgumentsBeforeSending) {
  // One second ahead is refused, so the check allows no such margin for clocks that differ.
  const auto future = Date::clock::now() + std::chrono::seconds(1);
  expectRefused([&] { (void)api.cards({.state = CardState::all, .limit = 0}); },
                "a page of 1 to 100");
  expectRefused([&] { (void)api.cards({.state = CardState::all, .limit = 101}); },
                "a page of 1 to 100");
  expectRefused([&] { (void)api.cards({.conversationID = "a b", .state = CardState::all}); },
                "a conversation is named by its id");
  expectRefused(
      [&] { (void)api.cards({.state = CardState::all, .settledSince = future}); },
      "settled since a time already past");
}

TEST_F(ChatCardOperationsTest, CardFoldsHeldIntoTheCardAndChecksTheID) {
  // The hold sits beside the card in the answer, not inside it, and takes effect 30 seconds from
  // now. The call has to move it into the card's heldDraft.
  answer("velto_card_show", R"({"card": {"id": "c1", "title": "Send?"},
      "held": {"action": "discard", "effectiveAt": ")" +
                                VeltoTime::wholeStyle.format(Date::clock::now() +
                                                             std::chrono::seconds(30)) +
                                R"(", "undo": {"tool": "velto_card_act",
          "input": {"cardId": "c1", "action": "discard", "undo": true}}}})");
  const Card card = api.card("c1");
  EXPECT_EQ(onlyBody("velto_card_show"), R"({"cardId":"c1"})");
  EXPECT_EQ(card.title, "Send?");
  ASSERT_TRUE(card.heldDraft);
  EXPECT_EQ(card.heldDraft->action, CardAction::discard);

  // Four answers that can't stand for card c1: an id that differs only in case, a card that is
  // plain text, a list in place of one card, and a card without a title.
  for (const char* json : {R"({"card": {"id": "C1", "title": "t"}})", R"({"card": "c1"})",
                           R"({"cards": [{"id": "c1", "title": "t"}]})",
                           R"({"card": {"id": "c1"}})"}) {
    SCOPED_TRACE(json);
    answer("velto_card_show", json);
    EXPECT_THAT([&] { (void)api.card("c1"); },
                Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable, kShowUnreadable)));
  }
}

TEST_F(ChatCardOperationsTest, CardRefusesBeforeSending) {
  expectRefused([&] { (void)api.card("c 1"); }, "a card is named by its id");
  // Apart from spaces, length matters as well: 211 characters are too many.
  expectRefused([&] { (void)api.card(std::string(211, 'c')); }, "a card is named by its id");
}

TEST_F(ChatCardOperationsTest, AnswerSendsWhatIsGiven) {
  answer("velto_card_answer", R"({"ok": true})");
  const JSONValue result =
      api.answer({.cardID = "c1", .option = "yes", .text = " as said ",
                  .review = VeltoGrantReview{2, 5, std::string(64, 'a')}, .hold = true});
  EXPECT_EQ(onlyBody("velto_card_answer"),
            R"({"cardId":"c1","hold":true,"option":"yes","review":{"revision":5,"scope_hash":")" +
                std::string(64, 'a') + R"(","version":2},"text":" as said "})");
  // The tool's answer is handed back as it came, without being turned into a type of its own.
  EXPECT_EQ(result, JSONValue::parse(R"({"ok": true})"));
  (void)api.answer({.cardID = "c1", .option = "yes"});
  // With no text, review or hold given, only the card and the option are sent.
  EXPECT_EQ(lastBody("velto_card_answer"), R"({"cardId":"c1","option":"yes"})");
}

TEST_F(ChatCardOperationsTest, AnswerRefusesBeforeSending) {
  // Blank text counts as no words when there is no option, although spaces around real words are
  // sent unchanged.
  expectRefused([&] { (void)api.answer({.cardID = "c1", .text = "   "}); },
                "an option or words");
  expectRefused([&] { (void)api.answer({.cardID = "c1"}); },
                "an option or words");
  // Good words don't excuse a bad option: 41 characters are refused even though the text alone
  // would do.
  expectRefused([&] { (void)api.answer({.cardID = "c1", .option = std::string(41, 'o'),
                                        .text = "w"}); },
                "an option is named by its id");
  // An empty option isn't treated as a missing one. It is refused, not dropped in favour of the
  // words.
  expectRefused([&] { (void)api.answer({.cardID = "c1", .option = "", .text = "w"}); },
                "an option is named by its id");
  expectRefused([&] { (void)api.answer({.cardID = "", .option = "yes"}); },
                "a card is named by its id");
}

TEST_F(ChatCardOperationsTest, ActSendsTheAction) {
  answer("velto_card_act", R"({"ok": true})");
  struct Case {
    std::function<void()> call;
    const char* body;
  };
  // The body argument is sent nested as draft.body, while version, until and hold stay at the top
  // level. An edit may consist of a single space, and checkAgain becomes "check_again" on the
  // wire.
  const Case cases[] = {
      {[&] { (void)api.act({.cardID = "c1", .action = CardAction::send, .version = "v3",
                            .hold = true}); },
       R"({"action":"send","cardId":"c1","hold":true,"version":"v3"})"},
      {[&] { (void)api.act({.cardID = "c1", .action = CardAction::done, .body = "text"}); },
       R"({"action":"done","cardId":"c1","draft":{"body":"text"}})"},
      {[&] { (void)api.act({.cardID = "c1", .action = CardAction::edit, .version = "v2",
                            .body = " "}); },
       R"({"action":"edit","cardId":"c1","draft":{"body":" "},"version":"v2"})"},
      {[&] { (void)api.act({.cardID = "c1", .action = CardAction::snooze, .until = "tomorrow"}); },
       R"({"action":"snooze","cardId":"c1","until":"tomorrow"})"},
      {[&] {
         (void)api.act({.cardID = "c1", .action = CardAction::discard, .hold = true});
       },
       R"({"action":"discard","cardId":"c1","hold":true})"},
      {[&] { (void)api.act({.cardID = "c1", .action = CardAction::checkAgain}); },
       R"({"action":"check_again","cardId":"c1"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    c.call();
    EXPECT_EQ(lastBody("velto_card_act"), c.body);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ChatCardOperationsTest, ActRefusesBeforeSendingInOrder) {
  // This call breaks two rules, a space in the card id and a send without a version. Only the card
  // id is reported, so that check comes first.
  expectRefused([&] { (void)api.act({.cardID = "c 1", .action = CardAction::send}); }, "a card is named by its id");
  expectRefused([&] { (void)api.act({.cardID = "c1", .action = CardAction::send}); },
                "a draft is sent bound to the version shown");
  expectRefused([&] { (void)api.act({.cardID = "c1", .action = CardAction::snooze}); }, "a snooze says until when");
  // An until of 41 characters gets the same phrase as a missing one.
  expectRefused([&] { (void)api.act({.cardID = "c1", .action = CardAction::snooze,
                                     .until = std::string(41, 'u')}); },
                "a snooze says until when");
  // The version is present, so it is the empty body that is refused. One space would have passed.
  expectRefused([&] { (void)api.act({.cardID = "c1", .action = CardAction::edit, .version = "v",
                                     .body = ""}); },
                "an edit says what the draft says");
  // Hold is valid with send and discard; with done it is refused here instead of being silently
  // ignored.
  expectRefused(
      [&] { (void)api.act({.cardID = "c1", .action = CardAction::done, .hold = true}); },
      "only a Send or Discard is held");
}

TEST_F(ChatCardOperationsTest, NotUsefulTrimsTheWords) {
  answer("velto_card_act", "{}");
  // 600 characters in all, of which 500 remain after trimming. The limit of 500 applies to the
  // trimmed words, so this passes.
  const std::string words = std::string(50, ' ') + std::string(500, 'w') + std::string(50, ' ');
  (void)api.notUseful("c1", NotUsefulReason::alreadyHandled, words);
  EXPECT_EQ(lastBody("velto_card_act"),
            R"({"action":"not_useful","cardId":"c1","reason":"already_handled","words":")" +
                std::string(500, 'w') + R"("})");
  (void)api.notUseful("c1", NotUsefulReason::dontKnowThem, " \n ");
  // Words made only of blanks are left out of the body, not sent as an empty text.
  EXPECT_EQ(lastBody("velto_card_act"),
            R"({"action":"not_useful","cardId":"c1","reason":"dont_know_them"})");
  // Needed because the helper below expects a request count of zero, and two requests have gone
  // out by now.
  core.clearRequests();
  expectRefused([&] { (void)api.notUseful("c1", NotUsefulReason::other, std::string(501, 'w')); },
                "at most 500 characters");
}

TEST_F(ChatCardOperationsTest, ShouldHaveShownNeedsAFiledRow) {
  answer("velto_card_act", "{}");
  (void)api.shouldHaveShown("filed:123");
  EXPECT_EQ(onlyBody("velto_card_act"), R"({"action":"should_have_shown","cardId":"filed:123"})");
  core.clearRequests();
  // The prefix must be exactly "filed:" in lower case, and the second call shows that a space
  // after it is refused too.
  expectRefused([&] { (void)api.shouldHaveShown("Filed:123"); }, "a filed row of a run");
  expectRefused([&] { (void)api.shouldHaveShown("filed: 1"); }, "a filed row of a run");
}

TEST_F(ChatCardOperationsTest, WakeReadsTheDelivery) {
  answer("velto_card_act", R"({"delivery": "owed_until_resume"})");
  // "owed_until_resume" sets the first field.
  EXPECT_EQ(api.wake("c1"), (CardWake{true, std::nullopt}));
  EXPECT_EQ(onlyBody("velto_card_act"), R"({"action":"wake","cardId":"c1"})");
  answer("velto_card_act", R"({"delivery": "sent", "holdReason": "paused"})");
  // Any first field other than false would be wrong for a delivery of "sent", and the holdReason
  // in this answer leaves the second field empty.
  EXPECT_EQ(api.wake("c1"), (CardWake{false, std::nullopt}));
}

TEST_F(ChatCardOperationsTest, DraftPreviewReadsTheDraftBesideTheCard) {
  // The draft lies next to the card in the answer, and here there is no card at all. The preview
  // reads only the draft and doesn't insist on a card, unlike the card call on the same tool.
  answer("velto_card_show", R"({"draft": {"to": "ann@example.com", "version": "v1"}})");
  const auto draft = api.draftPreview("c1");
  EXPECT_EQ(onlyBody("velto_card_show"), R"({"cardId":"c1"})");
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->to, "ann@example.com");
  // A recipient and a version are enough for the draft to count as ready here.
  EXPECT_TRUE(draft->ready());
  answer("velto_card_show", R"({"card": {"id": "c1", "title": "t"}})");
  EXPECT_EQ(api.draftPreview("c1"), std::nullopt);
  // A draft of the wrong type gives an empty preview, just as a missing one does, where a
  // malformed card would throw.
  answer("velto_card_show", R"({"draft": "text"})");
  EXPECT_EQ(api.draftPreview("c1"), std::nullopt);
  core.clearRequests();
  expectRefused([&] { (void)api.draftPreview(""); }, "a card is named by its id");
  expectRefused([&] { (void)api.draftPreview("c 1"); }, "a card is named by its id");
}

TEST_F(ChatCardOperationsTest, ToolFailuresPassThrough) {
  // A 404 from the tool reaches the caller as a VeltoError; wake doesn't turn it into a delivery
  // result.
  core.on("POST", testing::toolPath("velto_card_act"), Reply::json(R"({"error": "gone"})", 404));
  EXPECT_THROW((void)api.wake("c1"), VeltoError);
}

}  // namespace
}  // namespace velto
