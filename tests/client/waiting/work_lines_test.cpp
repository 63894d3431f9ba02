/*
 * Checks the words and small values derived from a line of work: durations, step counts, header,
 * clock, meta and answer texts, and the question that a waiting line stands for. Most tests take a
 * WorkLine from lineIn, set the fields a case needs and compare what a WorkLines function returns
 * with exact text. Where a ScopedContractRecorder is alive, legal input must leave its list of
 * violations empty, while broken input must be reported and still yield a result. The last test
 * turns to WorkLine itself, whose make reports broken rules but hands the line back unchanged.
 */
#include "client/waiting/work_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using State = WorkLine::State;

// These ids are in upper case on purpose: the waiting-question test expects them back in lower
// case, so 0F8FAD5B at the start here becomes 0f8fad5b in the made question.
constexpr const char* kWait = "0F8FAD5B-D9CB-469F-A165-70867728950E";
constexpr const char* kOwner = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";
constexpr const char* kMessage = "16FD2706-8BAF-433B-82EB-8C7FADA847DA";

// Fills in just the work id and the name, which the rule "a line names its work and who does it"
// asks for. Other fields keep their defaults, so a waitingOnYou line from here still lacks the
// answer and dismiss that WorkLine::make wants.
WorkLine lineIn(State state) {
  WorkLine line;
  line.workID = "w1";
  line.who = "Scout";
  line.state = state;
  return line;
}

TEST(WorkLines, ClockStepAndAskedAgoWords) {
  ScopedContractRecorder contracts;
  // The rows sit on both sides of each change of unit. Parts of a unit are cut, not rounded: 59.9
  // stays 0:59, 754 is 12 * 60 + 34 and gives 12:34, and 7199 is still 1 hour. For 1e300 the
  // expected day count is far below 1e300 / 86400, so the seconds must be capped before they
  // become a whole number.
  const struct {
    double seconds;
    const char* clock;
    const char* asked;
  } durations[] = {
      {0, "0:00", "asked just now"},
      {59.9, "0:59", "asked just now"},
      {60, "1:00", "asked 1 min ago"},
      {754, "12:34", "asked 12 min ago"},
      {3599, "59:59", "asked 59 min ago"},
      {3600, "running 1 hour", "asked 1 hour ago"},
      {7199, "running 1 hour", "asked 1 hour ago"},
      {7200, "running 2 hours", "asked 2 hours ago"},
      {86399, "running 23 hours", "asked 23 hours ago"},
      {86400, "running 1 day", "asked 1 day ago"},
      {172800, "running 2 days", "asked 2 days ago"},
      {1e300, "running 104249991374 days", "asked 104249991374 days ago"},
  };
  for (const auto& c : durations) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(WorkLines::clockWords(c.seconds), c.clock);
    EXPECT_EQ(WorkLines::askedAgoWords(c.seconds), c.asked);
  }
  EXPECT_EQ(WorkLines::stepsWords(0), "0 steps");
  EXPECT_EQ(WorkLines::stepsWords(1), "1 step");
  EXPECT_EQ(WorkLines::stepsWords(12), "12 steps");
  // With no steps counted there is no number worth showing, so the label changes to a phrase of
  // its own instead of "All 0 steps".
  EXPECT_EQ(WorkLines::allStepsWords(0), "The whole log");
  EXPECT_EQ(WorkLines::allStepsWords(1), "All 1 step");
  EXPECT_EQ(WorkLines::allStepsWords(4), "All 4 steps");
  // Taken before the bad durations below, so that the two violations found later can come from
  // nothing else in this test.
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // A duration that is no duration is reported and counts as none.
  EXPECT_EQ(WorkLines::clockWords(-5), "0:00");
  // NaN compares false with every number, so a guard that merely asks whether the value is below
  // zero would miss it.
  EXPECT_EQ(WorkLines::askedAgoWords(std::nan("")), "asked just now");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a nonnegative duration",
                                      "work_lines.cpp"),
                          IsViolation(ContractKind::precondition, "a nonnegative duration",
                                      "work_lines.cpp")));
}

TEST(WorkLines, HeaderWordsByState) {
  ScopedContractRecorder contracts;
  // Builds one table line. An empty {} for doing or elapsed means no value, which several states
  // word differently from a present one.
  const auto with = [](State state, std::optional<std::string> doing,
                       std::optional<std::string> elapsed, std::int64_t steps) {
    WorkLine line = lineIn(state);
    line.doing = std::move(doing);
    line.elapsed = std::move(elapsed);
    line.stepCount = steps;
    return line;
  };
  // A done line whose doing equals this text is worded as a shared reply with the task still open.
  // Its elapsed time is then left out: the case passes "2m 5s" and expects just the two steps
  // after the phrase.
  const std::string taskOpen(WorkLines::replyTaskOpen);
  // Shows which fields each state uses. Working shows doing and leaves out its 4 steps,
  // waitingOnYou ignores doing, and queued and stopped fall back to fixed words without it. Done
  // and stopped add the time and steps, but a stopped line with no time and 0 steps is the bare
  // word, with no separator left hanging.
  const struct {
    const char* name;
    WorkLine line;
    std::optional<std::string> waitingFor;
    std::string words;
  } cases[] = {
      {"working, no steps part", with(State::working, "Reading mail", "1:00", 4), {},
       "Reading mail"},
      {"working without words", with(State::working, {}, {}, 0), {}, "Working"},
      {"waiting on you", with(State::waitingOnYou, "x", "1:00", 2), {}, "waiting on you"},
      {"queued", with(State::queued, {}, {}, 0), {}, "waiting to start"},
      {"queued with words", with(State::queued, "next, after the request above", {}, 0), {},
       "next, after the request above"},
      {"a computer named", with(State::waitingForComputer, {}, {}, 0), "Ann's Mac",
       "waiting for Ann's Mac"},
      {"no computer", with(State::waitingForComputer, {}, {}, 0), {}, "waiting for a computer"},
      {"answered", with(State::done, {}, "2m 5s", 2), {},
       "answered in 2m 5s \u00b7 2 steps"},
      {"a shared reply", with(State::done, taskOpen, "2m 5s", 2), {},
       "Reply shared \u00b7 task open \u00b7 2 steps"},
      {"stopped", with(State::stopped, "failed", "5s", 1), {}, "failed after 5s \u00b7 1 step"},
      {"stopped without words", with(State::stopped, {}, {}, 0), {}, "stopped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkLines::headWords(c.line, c.waitingFor), c.words);
  }

  WorkLine computer = with(State::waitingForComputer, {}, {}, 0);
  computer.computer = "your Mac";
  EXPECT_EQ(WorkLines::headWords(computer), "waiting for your Mac");
  // A name passed by the caller wins over the computer stored on the line; the stored one is used
  // when nothing is passed, as in the check before.
  EXPECT_EQ(WorkLines::headWords(computer, "a cloud computer"), "waiting for a cloud computer");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WorkLines, WaitingClockAndMetaWords) {
  WorkLine line = lineIn(State::waitingOnYou);
  EXPECT_EQ(WorkLines::waitingHeadWords(line), "waiting on you");
  // An empty elapsed text counts as none, otherwise the words would end in a separator with
  // nothing behind it.
  line.elapsed = "";
  EXPECT_EQ(WorkLines::waitingHeadWords(line), "waiting on you");
  line.elapsed = "asked 5 min ago";
  EXPECT_EQ(WorkLines::waitingHeadWords(line), "waiting on you \u00b7 asked 5 min ago");

  for (State state : {State::working, State::queued, State::waitingForComputer}) {
    WorkLine clocked = lineIn(state);
    clocked.elapsed = "1:00";
    EXPECT_EQ(WorkLines::headClock(clocked), "1:00");
  }
  // These states give no header clock even though elapsed is set. Their time belongs in the words
  // instead, as in "waiting on you · asked 5 min ago" or "answered in 2m 5s".
  for (State state : {State::waitingOnYou, State::done, State::stopped}) {
    WorkLine clocked = lineIn(state);
    clocked.elapsed = "1:00";
    EXPECT_EQ(WorkLines::headClock(clocked), std::nullopt);
  }

  // The computer comes before the person whatever order the fields were set in, and with neither
  // there is no text at all rather than an empty one.
  WorkLine meta = lineIn(State::working);
  EXPECT_EQ(WorkLines::metaWords(meta), std::nullopt);
  meta.forWhom = "you";
  EXPECT_EQ(WorkLines::metaWords(meta), "for you");
  meta.computer = "Ann's Mac";
  EXPECT_EQ(WorkLines::metaWords(meta), "on Ann's Mac \u00b7 for you");
}

TEST(WorkLines, AnswerWordsOnlyWhenTheySaySomething) {
  // The stock sentences are matched after trimming, so " It finished.\n" says nothing new and is
  // dropped. The match is otherwise exact: an exclamation mark is enough to keep the text. Kept
  // text comes back with its blanks, since trimming serves the comparison alone.
  EXPECT_EQ(WorkLines::answerWords(std::nullopt), std::nullopt);
  EXPECT_EQ(WorkLines::answerWords("  "), std::nullopt);
  EXPECT_EQ(WorkLines::answerWords(" It finished.\n"), std::nullopt);
  EXPECT_EQ(WorkLines::answerWords("It did not finish."), std::nullopt);
  EXPECT_EQ(WorkLines::answerWords("It finished!"), "It finished!");
  EXPECT_EQ(WorkLines::answerWords("  The flight is booked. "), "  The flight is booked. ");
}

TEST(WorkLines, TheWaitingQuestionAnAnswerInTheThreadCloses) {
  ScopedContractRecorder contracts;
  WorkLine line = lineIn(State::waitingOnYou);
  line.mine = true;
  // The order is message, wait, owner, revision. In the made question below they return as
  // messageID, id, ownerID and messageRevision 3.
  line.answer = WorkAnswer{WorkAnswer::Reply{kMessage, kWait, kOwner, 3}};

  // A listed question with the same ids in lower case is found.
  WaitingQuestion listed = *WaitingQuestion::read(JSONValue::parse(
      std::string(R"({"id":")") + kWait + R"(","ownerId":")" + kOwner + R"(","messageId":")" +
      kMessage + R"(","question":"Which day?","agent":{"name":"Planner"}})"));
  // The decoy differs from the listed question in its owner alone and stands first in the list, so
  // a match on wait and message ids without the owner would return the wrong one.
  WaitingQuestion other = listed;
  other.ownerID = "00000000-0000-4000-8000-000000000000";
  EXPECT_EQ(WorkLines::waitingQuestion(line, {other, listed}), listed);

  // Without one, the question is made from the line.
  const auto made = WorkLines::waitingQuestion(line, {other});
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->id, "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(made->ownerID, "7c9e6679-7425-40de-944b-e07fc1f90ae7");
  EXPECT_EQ(made->messageID, "16fd2706-8baf-433b-82eb-8c7fada847da");
  // Stands in while the line has no question of its own; once line.question is set below, that
  // text is used.
  EXPECT_EQ(made->question, "It asked you something in this conversation.");
  EXPECT_EQ(made->messageRevision, 3);
  EXPECT_EQ(made->agentName, "Scout");
  EXPECT_EQ(made->askerName, "Someone");
  EXPECT_TRUE(made->yours);
  line.question = "Which flight?";
  EXPECT_EQ(WorkLines::waitingQuestion(line, {})->question, "Which flight?");

  // Ids that are no UUIDs give none, and so does an answer on the card.
  WorkLine notIDs = line;
  // Just the wait id is malformed here, which shows that one bad id is enough to give no question.
  notIDs.answer = WorkAnswer{WorkAnswer::Reply{kMessage, "wait-1", kOwner, std::nullopt}};
  EXPECT_EQ(WorkLines::waitingQuestion(notIDs, {}), std::nullopt);
  WorkLine card = line;
  card.answer = WorkAnswer{WorkAnswer::Card{}};
  // The matching question is in the list, yet a card answer gives none: a Card carries no reply
  // ids to look it up by.
  EXPECT_EQ(WorkLines::waitingQuestion(card, {listed}), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WorkLine, StatesItsRulesAndKeepsTheLine) {
  ScopedContractRecorder contracts;
  WorkLine waiting = lineIn(State::waitingOnYou);
  waiting.waitingOn = "you";
  waiting.answer = WorkAnswer{WorkAnswer::Card{}};
  waiting.dismiss = WorkDismiss{WorkDismiss::Stop{}};
  // A waitingOnYou line needs both a way to answer and a dismiss; with the two set above, make
  // returns an equal line and reports nothing.
  EXPECT_EQ(WorkLine::make(waiting), waiting);
  EXPECT_TRUE(waiting.live());
  EXPECT_FALSE(lineIn(State::done).live());
  EXPECT_FALSE(lineIn(State::stopped).live());
  EXPECT_EQ(fromRawValue<State>("waiting_for_computer"), State::waitingForComputer);
  EXPECT_EQ(fromRawValue<State>("Working"), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // Breaks four rules at once: no work id, four steps beside an untouched count, an infinite
  // clock, and waiting without answer or dismiss. Infinity is not negative, so the clock rule must
  // also ask for a finite value.
  WorkLine broken = lineIn(State::waitingOnYou);
  broken.workID.clear();
  broken.steps = {"a", "b", "c", "d"};
  broken.elapsedSeconds = std::numeric_limits<double>::infinity();
  EXPECT_EQ(WorkLine::make(broken), broken);
  // ElementsAre fixes both number and order, so make has to go on checking after the first broken
  // rule, and reordering its checks breaks this test.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a line names its work and who does it", "work_line.cpp"),
                          IsViolation(ContractKind::precondition,
                                      "a short list of steps and a count", "work_line.cpp"),
                          IsViolation(ContractKind::precondition, "a nonnegative clock",
                                      "work_line.cpp"),
                          IsViolation(ContractKind::precondition,
                                      "waiting on you: an answer path and a dismiss",
                                      "work_line.cpp")));
}

}  // namespace
}  // namespace velto
