/*
 * Runs the calls that decide on requests, offers, proposals, memory asks and held answers, and
 * checks both directions: the tool and JSON body that go out, and what is made of the JSON that
 * comes back. The tests on the SpacesAPITest fixture share its fake `core`, its `api` and its
 * `contracts` recorder. A reply has to be set before the call that reads it, and it stays in force
 * until another replaces it. An Allow asked for with a hold may come back as a value that `undo`
 * later turns into a second tool call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "client/core/clock.h"
#include "client/core/held_allow.h"
#include "client/core/velto_error.h"
#include "client/spaces/held_answer.h"
#include "client/waiting/approval_decision.h"
#include "contract/unexpected_failure.h"
#include "tests/client/spaces/spaces_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::SpacesAPITest;
using testing::failureOf;
using testing::toolPath;

// Handed to expectRefusedBeforeSending with each refused case's phrase. It starts with
// VeltoClient/, unlike the client/ paths of the includes, so it can't be copied from an include
// line.
constexpr const char* kFile = "VeltoClient/space_decision_operations.cpp";
constexpr ApprovalDecision kAllow = ApprovalDecision::allow;
constexpr ApprovalDecision kDeny = ApprovalDecision::deny;
constexpr ApprovalDecision kWithdraw = ApprovalDecision::withdraw;

// An undo input object of `count` members.
std::string inputOf(int count) {
  // The keys are numbered so that no two members are alike, which would blur the count. A count of
  // 2 gives {"k0":1,"k1":1}, and 0 gives {}.
  std::string members;
  for (int i = 0; i < count; ++i) members += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
  return "{" + members + "}";
}

// A held answer of velto_approval_decide.
std::string held(const std::string& effectiveAt, const std::string& tool, const std::string& input,
                 const std::string& status = "held") {
  // The input goes in as raw JSON without quotes, which lets a caller pass a list where an object
  // belongs. The other three values land inside quotes unescaped, so they must hold no quote or
  // backslash.
  return R"({"status":")" + status + R"(","effectiveAt":")" + effectiveAt + R"(","undo":{"tool":")" +
         tool + R"(","input":)" + input + "}}";
}

// Each row pairs one call with the tool and the whole body it must send. The expected bodies list
// their keys in alphabetical order; keep to that in new rows.
TEST_F(SpacesAPITest, SendsEachDecisionInputObject) {
  // One reply serves both tools: the decisions need a readable status, or they would throw as
  // unreadable, and heldAnswers finds an empty list.
  core.onPrefix("POST", "/agent/api/v1/", Reply::json(R"({"status":"done","answers":[]})"));
  // 500 characters is the longest reason that is sent; the next test has 501 refused.
  const std::string reason500(500, 'r');
  // 40 characters is the longest id used for a memory ask that is sent; the next test refuses 41.
  const std::string ask40(40, 'a');
  // The rows also fix what is left out and what is kept. An optional argument that isn't given
  // adds no key, so there is no null capId or note. Blanks inside or around a given value go out
  // untouched, as in " no " and " c 1 ". Words given with send false are dropped from the body, as
  // "Hi" is.
  const struct {
    const char* name;
    std::function<void()> call;
    // All the decisions on asks share velto_approval_decide and differ by "kind", while
    // velto_space_answer both lists and decides: the listing body has a spaceId but no answerId.
    const char* tool;
    std::string body;
  } cases[] = {
      {"allow a request with a cap", [&] { (void)api.decideRequest("q1", kAllow, "c1"); },
       "velto_approval_decide",
       R"({"approvalId":"q1","capId":"c1","decision":"allow","kind":"space_request"})"},
      {"withdraw a request", [&] { (void)api.decideRequest("q1", kWithdraw); }, "velto_approval_decide",
       R"({"approvalId":"q1","decision":"withdraw","kind":"space_request"})"},
      {"decline an offer with 500 characters", [&] { (void)api.decideOffer("o1", kDeny, reason500); },
       "velto_approval_decide",
       R"({"approvalId":"o1","decision":"deny","kind":"space_cap","note":")" + reason500 + R"("})"},
      {"withdraw an offer", [&] { (void)api.decideOffer("o1", kWithdraw); }, "velto_approval_decide",
       R"({"approvalId":"o1","decision":"withdraw","kind":"space_cap"})"},
      {"decline a proposal with blanks", [&] { (void)api.decideProposal("p1", kDeny, " no "); },
       "velto_approval_decide",
       R"({"approvalId":"p1","decision":"deny","kind":"space_proposal","note":" no "})"},
      {"deny a memory ask", [&] { (void)api.decideMemoryAsk(ask40, false); }, "velto_approval_decide",
       R"({"approvalId":")" + ask40 + R"(","decision":"deny","kind":"space_memory"})"},
      {"allow a memory ask", [&] { (void)api.decideMemoryAsk("m1", true); }, "velto_approval_decide",
       R"({"approvalId":"m1","decision":"allow","kind":"space_memory"})"},
      {"hold a request's Allow", [&] { (void)api.allowRequest("q1", " c 1 "); }, "velto_approval_decide",
       R"({"approvalId":"q1","capId":" c 1 ","decision":"allow","hold":true,"kind":"space_request"})"},
      {"hold a memory Allow", [&] { (void)api.allowMemoryAsk("m1"); }, "velto_approval_decide",
       R"({"approvalId":"m1","decision":"allow","hold":true,"kind":"space_memory"})"},
      {"held answers", [&] { (void)api.heldAnswers("s1"); }, "velto_space_answer", R"({"spaceId":"s1"})"},
      {"send other words", [&] { (void)api.decideAnswer({.answer = "h1", .space = "s1",
                                                         .send = true, .text = " Hi ",
                                                         .sharedOnly = false}); },
       "velto_space_answer", R"({"answerId":"h1","send":true,"sharedOnly":false,"spaceId":"s1","text":" Hi "})"},
      {"drop, words left out", [&] { (void)api.decideAnswer({.answer = "h1", .space = "s1",
                                                             .send = false, .text = "Hi"}); },
       "velto_space_answer", R"({"answerId":"h1","send":false,"spaceId":"s1"})"},
      {"send as held", [&] { (void)api.decideAnswer({.answer = " h 1", .space = "s1", .send = true,
                                                     .sharedOnly = true}); },
       "velto_space_answer", R"({"answerId":" h 1","send":true,"sharedOnly":true,"spaceId":"s1"})"},
  };
  expectSends(cases);
  // The values at the limits and those with blanks must pass the argument checks without a
  // recorded violation, not merely be sent.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Each row breaks an argument rule, and its phrase tells which one. Given but empty is not the
// same as left out: an empty cap with a withdrawal is refused as a cap, and an empty reason is
// refused even for a decline. The length of an answer's words is checked even when send is false,
// though they would not be sent then; 10,001 characters are too many.
TEST_F(SpacesAPITest, RefusesBrokenDecisionArgumentsBeforeSending) {
  const std::string ask41(41, 'a');
  const struct {
    const char* name;
    // The lambdas capture locals such as ask41 by reference, so they have to run before the test
    // body ends.
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"a bad request", [&] { (void)api.decideRequest("q 1", kAllow); }, "a request is named by its id"},
      {"a cap with a denial", [&] { (void)api.decideRequest("q1", kDeny, "c1"); },
       "a cap answers a request only when it is allowed"},
      {"a cap with a withdrawal", [&] { (void)api.decideRequest("q1", kWithdraw, ""); },
       "a cap answers a request only when it is allowed"},
      {"a bad offer", [&] { (void)api.decideOffer("", kDeny); }, "an offer is named by its id"},
      {"a reason with an Allow", [&] { (void)api.decideOffer("o1", kAllow, "why"); },
       "a reason only for a decline, in at most 500 characters"},
      {"an empty reason", [&] { (void)api.decideOffer("o1", kDeny, ""); },
       "a reason only for a decline, in at most 500 characters"},
      {"a reason of 501", [&] { (void)api.decideProposal("p1", kDeny, std::string(501, 'r')); },
       "a reason only for a decline, in at most 500 characters"},
      {"a reason with a withdrawal", [&] { (void)api.decideProposal("p1", kWithdraw, "why"); },
       "a reason only for a decline, in at most 500 characters"},
      {"a bad proposal", [&] { (void)api.decideProposal("p 1", kAllow); }, "a proposal is named by its id"},
      {"a memory ask of 41", [&] { (void)api.decideMemoryAsk(ask41, true); }, "an ask is named by its id"},
      {"hold a bad request", [&] { (void)api.allowRequest("q 1"); }, "a request is named by its id"},
      {"hold a memory ask of 41", [&] { (void)api.allowMemoryAsk(ask41); }, "an ask is named by its id"},
      {"held answers of a bad space", [&] { (void)api.heldAnswers("s 1"); }, "a space is named by its id"},
      {"an empty answer", [&] { (void)api.decideAnswer({.answer = "", .space = "s1", .send = true}); }, "an answer in a space"},
      {"an answer in a bad space", [&] { (void)api.decideAnswer({.answer = "h1", .space = "",
                                                                 .send = true}); }, "an answer in a space"},
      {"empty words", [&] { (void)api.decideAnswer({.answer = "h1", .space = "s1", .send = true,
                                                    .text = ""}); }, "words, when there are any"},
      {"10,001 words, not sent", [&] { (void)api.decideAnswer({.answer = "h1", .space = "s1",
                                                               .send = false,
                                                               .text = std::string(10001, 'w')}); },
       "words, when there are any"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

// A number is accepted as a status and turned into text, so 202 gives "202"; text is trimmed, so "
// allowed " gives "allowed".
TEST_F(SpacesAPITest, DecisionsGiveTheStatusAsText) {
  answer("velto_approval_decide", R"({"status":202})");
  EXPECT_EQ(api.decideRequest("q1", kAllow), "202");
  answer("velto_approval_decide", R"({"status":" allowed "})");
  EXPECT_EQ(api.decideOffer("o1", kAllow), "allowed");

  // The message names the tool whose answer failed, so this matcher fits calls to
  // velto_approval_decide alone.
  const auto unreadable = IsVeltoError(VeltoError::Code::unreadable,
                                       "Velto's answer to velto_approval_decide couldn't be read. "
                                       "This app may need an update.");
  // A missing status, a blank one and a boolean all count as unreadable, although a number does
  // not.
  for (const char* body : {R"({})", R"({"status":" "})", R"({"status":true})"}) {
    SCOPED_TRACE(body);
    answer("velto_approval_decide", body);
    EXPECT_THAT([&] { (void)api.decideMemoryAsk("m1", true); }, ::testing::Throws<VeltoError>(unreadable));
    // An Allow with a hold reads the same status, so a missing one throws here. An empty result is
    // kept for a readable answer that merely isn't held.
    EXPECT_THAT([&] { (void)api.allowRequest("q1"); }, ::testing::Throws<VeltoError>(unreadable));
  }
}

// The window has an upper edge only: 00:02:00 is two minutes ahead and still held, 00:02:01 is
// not, while a time already past is held. The undo tool needs the prefix velto_ and then 1 to 80
// characters, with capitals, slashes and dots refused. Its input has to be an object of at most 20
// members.
TEST_F(SpacesAPITest, AnAllowIsHeldOnlyWithinTheWindowAndWithAnUndoOfTheVeltoForm) {
  // Nothing moves this clock during the test, so the times in the cases can be read as distances
  // from its start. The calls get a raw pointer, and this local keeps the clock alive for them.
  const auto clock = std::make_shared<ManualClock>();  // 2024-01-01T00:00:00Z
  // The 80 are counted after the prefix, so the whole name has 86 characters. The case for 81 adds
  // one more u.
  const std::string tool80 = "velto_" + std::string(80, 'u');
  const struct {
    const char* name;
    std::string answer;
    // This member shares its name with the helper `held`, yet the rows still call the helper,
    // since they stand outside the struct's scope.
    bool held;
  } cases[] = {
      {"a minute ahead", held("2024-01-01T00:01:00Z", "velto_space_unallow", R"({"approvalId":"q1"})"), true},
      {"two minutes ahead", held("2024-01-01T00:02:00Z", "velto_undo", "{}"), true},
      {"already past", held("2023-12-31T23:59:00Z", "velto_undo", "{}"), true},
      {"an undo tool of 80 words", held("2024-01-01T00:01:00Z", tool80, "{}"), true},
      {"20 input members", held("2024-01-01T00:01:00Z", "velto_undo", inputOf(20)), true},
      {"ten minutes ahead", held("2024-01-01T00:10:00Z", "velto_undo", "{}"), false},
      {"121 seconds ahead", held("2024-01-01T00:02:01Z", "velto_undo", "{}"), false},
      {"status allowed", held("2024-01-01T00:01:00Z", "velto_undo", "{}", "allowed"), false},
      {"status Held", held("2024-01-01T00:01:00Z", "velto_undo", "{}", "Held"), false},
      {"an undo tool of another form", held("2024-01-01T00:01:00Z", "space_undo", "{}"), false},
      {"an undo tool in capitals", held("2024-01-01T00:01:00Z", "velto_Undo", "{}"), false},
      {"an undo tool with a path", held("2024-01-01T00:01:00Z", "velto_undo/../x", "{}"), false},
      {"an undo tool of no words", held("2024-01-01T00:01:00Z", "velto_", "{}"), false},
      {"an undo tool of 81 words", held("2024-01-01T00:01:00Z", tool80 + "u", "{}"), false},
      {"21 input members", held("2024-01-01T00:01:00Z", "velto_undo", inputOf(21)), false},
      {"an input that is a list", held("2024-01-01T00:01:00Z", "velto_undo", "[]"), false},
  };
  // Both kinds of Allow must judge the same answer alike. An answer that fails a condition gives
  // an empty optional, not an exception.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer("velto_approval_decide", c.answer);
    EXPECT_EQ(api.allowRequest("q1", std::nullopt, clock.get()).has_value(), c.held);
    EXPECT_EQ(api.allowMemoryAsk("m1", clock.get()).has_value(), c.held);
  }
  answer("velto_approval_decide", held("2024-01-01T00:01:00Z", "velto_space_unallow", R"({"approvalId":"q1"})"));
  const auto allow = api.allowRequest("q1", std::nullopt, clock.get());
  ASSERT_TRUE(allow);
  EXPECT_EQ(allow->undoTool, Tool("velto_space_unallow"));
  // The answer says 00:01:00 and the clock still stands at 00:00:00, hence exactly one minute.
  EXPECT_EQ(allow->effectiveAt, clock->now() + std::chrono::minutes(1));
  // Answers that aren't held are ordinary input, so none of the rows above may record a violation.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The undo call is built from the answer alone: the tool it named gets the input it carried, with
// every member unchanged.
TEST_F(SpacesAPITest, UndoCallsTheHeldUndoToolWithItsInput) {
  const auto clock = std::make_shared<ManualClock>();
  answer("velto_approval_decide", held("2024-01-01T00:01:00Z", "velto_space_unallow", R"({"approvalId":"q1","undo":true})"));
  const auto allow = api.allowRequest("q1", std::nullopt, clock.get());
  ASSERT_TRUE(allow);
  // This answer has no status, which would fail a decision, but undo accepts it.
  answer("velto_space_unallow", R"({"ignored":[1]})");
  // Clears away the Allow's own request, so that onlyBody finds just the one sent by undo. It has
  // to stand between the two calls.
  core.clearRequests();
  api.undo(*allow);
  EXPECT_EQ(onlyBody("velto_space_unallow"), R"({"approvalId":"q1","undo":true})");

  // Replaces the good reply for the same tool. The held Allow is still usable after the first
  // undo, so the second attempt reaches the core and its error comes back to the caller.
  core.on("POST", toolPath("velto_space_unallow"),
          Reply::json(R"({"error":{"code":"conflict","message":"Too late."}})", 409));
  const auto failure = failureOf<VeltoError>([&] { api.undo(*allow); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, VeltoError::Code::conflict);
}

// Of the six entries two survive: the first h1 and the one with id 2. The second h1, the entry
// with no id, the one with a blank id and the bare "h3" are skipped.
TEST_F(SpacesAPITest, HeldAnswersAreReadFirstOfEachID) {
  answer("velto_space_answer", R"({"answers":[
    {"answerId":"h1","text":"  Sure, at noon. ","publicationReview":true,
     "answers":{"author":" Ann ","text":" When? "}},
    {"answerId":"h1","text":"again"},
    {"text":"no id"},{"answerId":" ","text":"blank id"},
    {"answerId":2,"text":7,"publicationReview":"true","answers":{"text":["x"]}},"h3"]})");
  // Ids and guest names are made presentable, words are not: the number 2 becomes "2" and " Ann "
  // loses its blanks, while " When? " keeps them. A value of the wrong type falls back, so the
  // text 7 becomes empty, the string "true" counts as false, and a missing author becomes "A
  // guest".
  EXPECT_THAT(api.heldAnswers("s1"),
              ElementsAre(HeldAnswer{.id = "h1", .text = "  Sure, at noon. ", .publicationReview = true,
                                     .guest = "Ann", .answering = " When? "},
                          HeldAnswer{.id = "2", .text = "", .publicationReview = false,
                                     .guest = "A guest", .answering = ""}));
  // A missing list, or an object in its place, reads as no answers rather than as an unreadable
  // one.
  for (const char* body : {R"({})", R"({"answers":{"answerId":"h1"}})"}) {
    SCOPED_TRACE(body);
    answer("velto_space_answer", body);
    EXPECT_THAT(api.heldAnswers("s1"), IsEmpty());
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Four of the parameters are neighbouring strings, so a swap would still compile. A different
// value for each makes it show up here.
TEST(HeldAnswer, MakeTakesTheReviewFlagLastAndStoresEachValueInItsOwnField) {
  // This test has no fixture, so it needs its own recorder, alive before the call with an empty id
  // further down.
  ScopedContractRecorder contracts;
  const HeldAnswer made = HeldAnswer::make("h1", "words", "Ann", "question?", true);
  EXPECT_EQ(made.id, "h1");
  EXPECT_EQ(made.text, "words");
  EXPECT_EQ(made.guest, "Ann");
  EXPECT_EQ(made.answering, "question?");
  EXPECT_TRUE(made.publicationReview);
  EXPECT_FALSE(HeldAnswer::make("h1", "words", "Ann", "question?", false).publicationReview);
  EXPECT_THAT(contracts.violations(), IsEmpty());
  (void)HeldAnswer::make("", "", "", "", false);
  // Just one violation is expected: the empty id breaks the rule, while empty words, guest and
  // question do not.
  EXPECT_THAT(contracts.violations(), ElementsAre(IsViolation(ContractKind::precondition, "an answer has an id",
                                                              "VeltoClient/held_answer.cpp")));
}

}  // namespace
}  // namespace velto
