/*
 * Exercises WaitingAPI's answers, undo, snooze ends, bring-backs and approval history against a
 * fake Core server. A test first sets the reply for a tool with answer(), then calls the
 * operation, and compares the one request body sent with the expected JSON. Requests pile up in
 * the server, so a test that sends again clears them before it looks at the next body. Contract
 * reports pile up in the fixture's recorder in the same way. What the caller got wrong is expected
 * to show up there, while odd replies from Core are expected to leave it empty.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/core/clock.h"
#include "client/core/localized_date.h"
#include "client/core/velto_error.h"
#include "client/core/velto_time.h"
#include "client/waiting/waiting_api.h"
#include "tests/client/waiting/waiting_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;
using testing::RefusedCase;
using testing::SendCase;
using testing::WaitingAreaTest;

// The source file that most refusals here must name. Zone and request-construction reports name
// other files.
constexpr const char* kFile = "VeltoClient/waiting_answers.cpp";

// Dereferences without a check, so the text must be a time VeltoTime can read; actionOf below asks
// the same of its JSON.
Date at(const char* iso) { return *VeltoTime::date(iso); }

WaitingReadAction actionOf(const std::string& json) {
  return *WaitingReadAction::read(JSONValue::parse(json));
}

class WaitingAnswersTest : public WaitingAreaTest {
 protected:
  const std::string utc = "Etc/UTC";
  // The device clock stands an hour after the `now` the person snoozed at.
  const Date now = at("2026-01-02T10:00:00Z");
  // The hour between this and `now` makes a hold measured from the wrong one of the two give a
  // different result.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(at("2026-01-02T11:00:00Z"));

  // The choice pairs each value with a label that differs only in its capital, so a test can tell
  // which of the two is matched.
  const WaitingReadAction allow = actionOf(
      R"({"label":"Allow","holdable":true,"tool":{"name":"velto_card_answer",)"
      R"("input":{"cardId":"c1"}},"choose":{"field":"option","options":[)"
      R"({"value":"once","label":"Once"},{"value":"always","label":"Always"}]}})");
  // Carries no "until" of its own, so the end has to be worked out from `now` and the zone when it
  // is sent.
  const WaitingReadAction snooze = actionOf(
      R"({"label":"Later","tool":{"name":"velto_card_act","input":{"cardId":"c1",)"
      R"("action":"snooze"}}})");
};

TEST_F(WaitingAnswersTest, AnswersWithThePickAndHoldAndReadsTheHeldAllowAtArrival) {
  // Held for 90 seconds after the clock's time: more than 120 after `now`'s, so only a
  // reading at arrival finds it held.
  answer("velto_card_answer",
         R"({"status":"held","effectiveAt":"2026-01-02T11:01:30Z",)"
         R"("undo":{"tool":"velto_card_act","input":{"cardId":"c1","undo":true}}})");
  const auto held = waiting.answer(
      {.action = allow, .chosen = "always", .now = now, .zone = utc, .clock = clock.get()});
  // The body is the action's own input with "hold" added because the action is holdable, and the
  // pick stored under the name given by choose.field. Keys come out in alphabetical order, here
  // and in the bodies below.
  EXPECT_EQ(onlyBody("velto_card_answer"), R"({"cardId":"c1","hold":true,"option":"always"})");
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(held->effectiveAt, at("2026-01-02T11:01:30Z"));
  EXPECT_EQ(held->undoTool, Tool("velto_card_act"));
  EXPECT_EQ(JSONValue(held->undoInput).encoded(), R"({"cardId":"c1","undo":true})");

  // Taking it back calls the undo tool with its input.
  core.clearRequests();
  // The first answer's request has to be cleared before this, since onlyBody expects a single one.
  answer("velto_card_act", "{}");
  // Everything the undo needs travels in the held result: the tool name and input that Core sent
  // back, not anything from the original action.
  waiting.undo(*held);
  EXPECT_EQ(onlyBody("velto_card_act"), R"({"cardId":"c1","undo":true})");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(WaitingAnswersTest, AnAnswerCoreDidNotHoldGivesNone) {
  const WaitingReadAction plain =
      actionOf(R"({"label":"Yes","tool":{"name":"velto_card_answer","input":{"cardId":"c1"}}})");
  // Each reply lacks one thing a held result needs. The first is a good held reply, 30 seconds
  // ahead of the clock, but its action is not holdable. The third ends at 11:02:01, which is 121
  // seconds after the clock's 11:00:00 and one past the limit.
  const struct {
    const char* name;
    const WaitingReadAction* action;
    std::string answer;
  } cases[] = {
      {"not holdable", &plain,
       R"({"status":"held","effectiveAt":"2026-01-02T11:00:30Z",)"
       R"("undo":{"tool":"velto_card_act","input":{}}})"},
      {"done at once", &allow, R"({"status":"done"})"},
      {"held too long", &allow,
       R"({"status":"held","effectiveAt":"2026-01-02T11:02:01Z",)"
       R"("undo":{"tool":"velto_card_act","input":{}}})"},
      {"not an object", &allow, "[1]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer("velto_card_answer", c.answer);
    // `allow` offers options, yet no pick is given: leaving the pick out is accepted, and only a
    // pick that was not offered is refused.
    EXPECT_EQ(waiting.answer({.action = *c.action, .now = now, .zone = utc, .clock = clock.get()}),
              std::nullopt);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(WaitingAnswersTest, RefusesWhatCannotBeSentBeforeSending) {
  WaitingReadAction longTool = allow;
  // "velto_" followed by 81 letters, 87 characters in all. The name is changed on a copy of an
  // action already read, so the check made when sending is what meets it.
  longTool.tool->name.rawValue = "velto_" + std::string(81, 'a');
  WaitingReadAction both = allow;
  // The tool alone could be sent; the added page is what refuses it.
  both.open = "/chat";
  const WaitingReadAction page = actionOf(R"({"label":"Open","open":"/chat/c1"})");
  const WaitingReadAction noChoice =
      actionOf(R"({"label":"Yes","tool":{"name":"velto_card_answer","input":{}}})");
  const char* sent = "only an answer with a tool, and no page, is sent";
  const char* offered = "only an option offered is sent";
  // Wraps an answer in a call that runs later, so that the shared helper can make it and watch it
  // being refused.
  const auto answering = [&](const WaitingReadAction& action, std::optional<std::string> pick) {
    // `pick` is copied because the parameter is gone once answering returns. The action is held by
    // reference, so it must outlive the cases, as the locals above do.
    return [&, pick] {
      (void)waiting.answer(
          {.action = action, .chosen = pick, .now = now, .zone = utc, .clock = clock.get()});
    };
  };
  // Picks are matched against an option's value, not its label: "Always" is refused although
  // "always" is offered.
  const RefusedCase cases[] = {
      {"a page", answering(page, std::nullopt), sent},
      {"a page and a tool", answering(both, std::nullopt), sent},
      {"a tool name past 80 words", answering(longTool, std::nullopt), sent},
      {"a pick without a choice", answering(noChoice, "yes"), offered},
      {"a pick that is a label", answering(allow, "Always"), offered},
      {"a pick not offered", answering(allow, "never"), offered},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(WaitingAnswersTest, ASnoozeWithoutAnEndOfItsOwnComesBackAtNine) {
  // `now` is 10:00 in UTC, past that day's 09:00, so the end falls on the next morning.
  const std::string nine = R"("until":"2026-01-03T09:00:00Z")";
  // An end counts as the action's own only if it is a readable time strictly after `now`.
  // 12:00:00.5+02:00 is 10:00:00.5Z, half a second ahead, so it is kept, with its offset and
  // fraction as written. Any other end of a snooze is replaced, while a "dismiss" keeps even an
  // unreadable one.
  const struct {
    const char* name;
    std::string input;
    std::string sent;
  } cases[] = {
      {"no end", R"({"cardId":"c1","action":"snooze"})",
       R"({"action":"snooze","cardId":"c1",)" + nine + "}"},
      {"an end in the past", R"({"action":"snooze","until":"2026-01-02T09:59:59Z"})",
       R"({"action":"snooze",)" + nine + "}"},
      {"an end that is now", R"({"action":"snooze","until":"2026-01-02T10:00:00Z"})",
       R"({"action":"snooze",)" + nine + "}"},
      {"an end that is no time", R"({"action":"snooze","until":"soon"})",
       R"({"action":"snooze",)" + nine + "}"},
      {"an end that is no text", R"({"action":"snooze","until":5})",
       R"({"action":"snooze",)" + nine + "}"},
      {"an end of its own, as written",
       R"({"action":"snooze","until":"2026-01-02T12:00:00.5+02:00"})",
       R"({"action":"snooze","until":"2026-01-02T12:00:00.5+02:00"})"},
      {"another action", R"({"action":"dismiss","until":"soon"})",
       R"({"action":"dismiss","until":"soon"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WaitingReadAction action = actionOf(
        R"({"label":"Later","tool":{"name":"velto_card_act","input":)" + c.input + "}}");
    // input() builds the body without sending it, so the table needs no replies set up.
    EXPECT_EQ(JSONValue(WaitingAPI::input(action, std::nullopt, now, utc)).encoded(), c.sent);
  }
  // Another tool's snooze is left alone.
  const WaitingReadAction other = actionOf(
      R"({"label":"Later","tool":{"name":"velto_task_act","input":{"action":"snooze"}}})");
  EXPECT_EQ(JSONValue(WaitingAPI::input(other, std::nullopt, now, utc)).encoded(),
            R"({"action":"snooze"})");

  // And the answer sends it so, at 09:00 in the person's zone, not the device's.
  answer("velto_card_act", R"({"status":"held"})");
  // 10:00Z is 19:00 in Tokyo, so the next 09:00 there is on 3 January, which is 00:00Z. The reply
  // says "held", but the snooze is not holdable and no end of a hold is given, so nothing comes
  // back.
  EXPECT_EQ(waiting.answer({.action = snooze, .now = now, .zone = "Asia/Tokyo", .clock = clock.get()}),
            std::nullopt);
  EXPECT_EQ(onlyBody("velto_card_act"),
            R"({"action":"snooze","cardId":"c1","until":"2026-01-03T00:00:00Z"})");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(WaitingAnswersTest, AZoneTheDatabaseDoesNotKnowStopsASnoozeBeforeSending) {
  // ICU would read each of these as UTC.
  for (const char* zone : {"Mars/Olympus", "", "GMT+05:00", "asia/tokyo ", "Etc/Unknown"}) {
    SCOPED_TRACE(zone);
    // The recorder is shared by all rounds of the loop, so each round compares with the count it
    // started from.
    const std::size_t before = contracts.violations().size();
    EXPECT_THAT(
        [&] { (void)waiting.answer({.action = snooze, .now = now, .zone = zone, .clock = clock.get()}); },
        Throws<UnexpectedFailure>());
    const auto violations = contracts.violations();
    // Must hold before violations.back() is read, as back() on an empty list is undefined.
    ASSERT_EQ(violations.size(), before + 1);
    EXPECT_THAT(violations.back(),
                IsViolation(ContractKind::precondition, "a zone the time-zone database knows",
                            "VeltoClient/waiting_later.cpp"));
  }
  // Counted once after the loop: none of the five zones let a request out.
  EXPECT_EQ(core.requestCount(), 0u);

  // An answer that needs no end never reads the zone.
  answer("velto_card_answer", R"({"status":"done"})");
  // The same unknown zone that stopped the snooze does no harm here, because only a snooze has an
  // end to work out.
  EXPECT_EQ(
      waiting.answer(
          {.action = allow, .chosen = "once", .now = now, .zone = "Mars/Olympus", .clock = clock.get()}),
      std::nullopt);
  EXPECT_EQ(onlyBody("velto_card_answer"), R"({"cardId":"c1","hold":true,"option":"once"})");
}

TEST_F(WaitingAnswersTest, PassesFailuresOfTheToolOn) {
  // Set through core.on because the reply needs an HTTP status of its own. The failure has to
  // reach the caller as a VeltoError with that status, and not be folded into the empty result
  // that also means "not held".
  core.on("POST", testing::toolPath("velto_card_answer"),
          Reply::json(R"({"error":{"code":"conflict","message":"Already answered."}})", 409));
  EXPECT_THAT(
      [&] {
        (void)waiting.answer(
            {.action = allow, .chosen = "once", .now = now, .zone = utc, .clock = clock.get()});
      },
      Throws<VeltoError>(::testing::Field(&VeltoError::status, 409)));
}

TEST_F(WaitingAnswersTest, BringsBackOnlyWhatVeltoCleared) {
  answer("velto_waiting_bring_back", R"({"ok":true})");
  // The limit of 300 counts only what follows the colon; the whole item is 309 characters long.
  const std::string longest = "question:" + std::string(300, 'q');
  const SendCase sends[] = {
      {"a card", [&] { waiting.bringBack("card:abc"); }, "velto_waiting_bring_back",
       R"({"item":"card:abc"})"},
      {"300 characters", [&] { waiting.bringBack(longest); }, "velto_waiting_bring_back",
       R"({"item":")" + longest + R"("})"},
  };
  expectSends(sends);

  // Drops the two requests just sent, so that any request seen from here on would come from a
  // refused call.
  core.clearRequests();
  const char* phrase = "an item Velto cleared";
  // Only the part that differs from an accepted item is wrong in each case. The final line feed
  // has its own case because some pattern syntaxes let an end anchor match just before one.
  const RefusedCase refusals[] = {
      {"nothing after the colon", [&] { waiting.bringBack("card:"); }, phrase},
      {"a space", [&] { waiting.bringBack("card:a b"); }, phrase},
      {"a final line feed", [&] { waiting.bringBack("card:ab\n"); }, phrase},
      {"another prefix", [&] { waiting.bringBack("task:abc"); }, phrase},
      {"301 characters", [&] { waiting.bringBack("card:" + std::string(301, 'c')); }, phrase},
  };
  expectRefusedBeforeSending(refusals, kFile);
}

TEST_F(WaitingAnswersTest, PagesTheApprovalHistory) {
  // Holds what a reader has to put up with: a null message, a member it does not know, a null
  // "next", and a second list with its own continuation. The decidedAt of "x" shows that any text
  // is accepted there, not only a time.
  answer("velto_approval_history",
         R"({"entries":[{"id":"a1","title":"Deploys","status":"undone","decision":"allow",)"
         R"("decidedAt":"2026-01-02T09:00:00Z","review":{"href":"/caps/mine/x","label":"See"},)"
         R"("card":"card:1","message":null,"extra":1}],"next":null,)"
         R"("access":[{"id":"a2","title":"Mail","status":"allowed","decidedAt":"x"}],)"
         R"("nextAccess":"k2"})");
  const ApprovalHistoryPage page = waiting.approvalHistory(ApprovalHistoryRequest({.query = "mail",
                                                                                   .before = "n1"}));
  EXPECT_EQ(onlyBody("velto_approval_history"), R"({"before":"n1","query":"mail"})");
  ASSERT_EQ(page.entries.size(), 1u);
  EXPECT_EQ(page.entries[0].id, "a1");
  EXPECT_EQ(page.entries[0].decision, "allow");
  // A null message reads the same as one that is absent.
  EXPECT_EQ(page.entries[0].message, std::nullopt);
  EXPECT_EQ(page.entries[0].review, (ApprovalHistoryEntry::Review{"/caps/mine/x", "See"}));
  EXPECT_EQ(page.entries[0].card, "card:1");
  EXPECT_EQ(page.next, std::nullopt);
  // The list is optional, so it has to be there before at(0) looks into it.
  ASSERT_TRUE(page.access.has_value());
  EXPECT_EQ(page.access->at(0).id, "a2");
  EXPECT_EQ(page.nextAccess, "k2");
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // A request out of bounds is reported and sent as it stands; the retry count stays home.
  core.clearRequests();
  answer("velto_approval_history", R"({"entries":[]})");
  // Breaks two rules at once: it continues both lists, and its query is one character longer than
  // the 200 that would fit. The first is reported by the constructor, before anything is sent.
  const ApprovalHistoryRequest both({.query = std::string(201, 'q'), .before = "n1",
                                     .accessBefore = "k1", .attempt = 3});
  EXPECT_EQ(contracts.violations().size(), 1u);
  // The reports do not stop the call: the request goes out and the reply is read as usual. With no
  // "access" in the reply, the page equals a default one.
  EXPECT_EQ(waiting.approvalHistory(both), ApprovalHistoryPage{});
  // The attempt of 3 is missing from the body, while both continuations and the overlong query are
  // sent uncut.
  EXPECT_EQ(onlyBody("velto_approval_history"),
            R"({"accessBefore":"k1","before":"n1","query":")" + std::string(201, 'q') + R"("})");
  // The order follows the calls: the constructor's report first, then the one approvalHistory
  // makes when it sends.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "one history continuation and a nonnegative retry count",
                                      "approval_history.cpp"),
                          IsViolation(ContractKind::precondition,
                                      "a bounded approval history request", kFile)));
}

TEST_F(WaitingAnswersTest, AHistoryReviewIsKeptOnlyWithALinkTheHostMayOpen) {
  // What is kept is a path within the app or an https link. A leading slash is not enough: "//"
  // starts a host name, and so may a slash and a backslash, which web URL parsers treat alike.
  const struct {
    const char* href;
    bool kept;
  } cases[] = {
      {"/chat/card/3f2504e0-4f89-41d3-9a0c-0305e82c3301", true},
      {"https://velto.example/review/1", true},
      {"http://velto.example/review/1", false},
      {"javascript:alert(1)", false},
      {"//evil.example/x", false},
      {"/\\evil.example", false},
      {"file:///etc/passwd", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.href);
    // onlyBody below expects one request, and every round sends its own.
    core.clearRequests();
    // The href goes through the JSON encoder because one of them holds a backslash, which would
    // otherwise break the reply's JSON.
    const std::string entry =
        R"({"id":"a1","title":"T","status":"allowed","decidedAt":"x","review":{"href":)" +
        JSONValue(c.href).encoded() + R"(,"label":"See"}})";
    // The same entry stands in both lists, so the link rule is checked for the access list as
    // well.
    answer("velto_approval_history",
           R"({"entries":[)" + entry + R"(],"access":[)" + entry + "]}");
    const ApprovalHistoryPage page = waiting.approvalHistory(ApprovalHistoryRequest());
    // A default request still sends its empty query, but leaves out the continuations it does not
    // have.
    EXPECT_EQ(onlyBody("velto_approval_history"), R"({"query":""})");
    ASSERT_EQ(page.entries.size(), 1u);
    ASSERT_TRUE(page.access.has_value());
    ASSERT_EQ(page.access->size(), 1u);
    const std::optional<ApprovalHistoryEntry::Review> review =
        c.kept ? std::optional(ApprovalHistoryEntry::Review{c.href, "See"}) : std::nullopt;
    // A link that may not be opened costs the entry only its review; the entry itself stays on the
    // page.
    EXPECT_EQ(page.entries[0].review, review);
    EXPECT_EQ(page.access->at(0).review, review);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(WaitingAnswersTest, RefusesAHistoryPageThatDoesNotDecode) {
  // Leaves out the required decidedAt and the braces, so each page below can add its own ending.
  const std::string entry = R"("id":"a1","title":"T","status":"allowed")";
  // One bad entry refuses the whole page, in either list. The last page differs from the link
  // cases above: its review has no label, and that fails the decoding, whereas a link that may not
  // be opened is only dropped.
  const std::string pages[] = {
       R"({"next":"n"})", R"({"entries":{}})",
        R"({"entries":[{)" + entry + "}]}",
        R"({"entries":[{)" + entry + R"(,"decidedAt":5}]})",
        R"({"entries":[],"access":[{"id":"a"}]})",
        R"({"entries":[{)" + entry + R"(,"decidedAt":"x","review":{"href":"/x"}}]})"};
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    answer("velto_approval_history", page);
    // Reported as an unreadable answer to the named tool, so the fault is laid on the reply and
    // not on the request.
    EXPECT_THAT([&] { (void)waiting.approvalHistory(ApprovalHistoryRequest()); },
                Throws<VeltoError>(IsUnreadableAnswerTo("velto_approval_history")));
  }
}

}  // namespace
}  // namespace velto
