#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/conversations/velto_time.h"
#include "client/waiting/work_lines.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = RunLog::Kind;
using Mark = RunLog::Mark;
using State = WorkLine::State;

Date at(const char* iso) { return *VeltoTime::date(iso); }

RunLog::Line line(Kind kind, Mark mark, std::string text) {
  return RunLog::Line::make(kind, std::nullopt, 0, std::move(text), mark, 1);
}

RunLog logOf(std::vector<RunLog::Line> lines) {
  return RunLog::make(std::nullopt, RunLog::Work::item, true, true, std::nullopt, false,
                      std::nullopt, std::move(lines), 0, std::nullopt, std::nullopt,
                      std::nullopt, std::nullopt, std::nullopt);
}

std::vector<std::string> textsOf(const std::vector<RunLog::Line>& lines) {
  std::vector<std::string> texts;
  for (const auto& l : lines) texts.push_back(l.text);
  return texts;
}

TEST(WorkLineBuilders, CustodyIsAnEventThatEndsInAHandOver) {
  const struct {
    Kind kind;
    Mark mark;
    const char* text;
    bool custody;
  } cases[] = {
      {Kind::event, Mark::handoff, "Ann took it", true},
      {Kind::event, Mark::note, "Ann took it back", true},
      {Kind::event, Mark::ask, "Ann asked to take it", true},
      {Kind::event, Mark::handoff, "Ann put it back", true},
      {Kind::event, Mark::handoff, "Ann put it back: busy today", true},
      {Kind::event, Mark::handoff, "Ann put it back: busy\ntoday", false},
      {Kind::event, Mark::handoff, "Ann put it back later", false},
      {Kind::event, Mark::handoff, "Ann put it back: no, Bo put it back", true},
      {Kind::event, Mark::handoff, "Ann gave it back: done", true},
      {Kind::event, Mark::handoff, "Ann put it on the board", true},
      {Kind::event, Mark::handoff, "Ann picked it up", true},
      {Kind::event, Mark::handoff, "Ann picked it up again", true},
      {Kind::event, Mark::handoff, "Ann picked it up again and again", false},
      {Kind::event, Mark::handoff, "Ann took it\n", false},
      {Kind::event, Mark::handoff, "took it", false},  // the words begin with a space
      {Kind::event, Mark::done, "Ann took it", false},
      {Kind::step, Mark::handoff, "Ann took it", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WorkLines::isCustody(line(c.kind, c.mark, c.text)), c.custody);
  }
}

TEST(WorkLineBuilders, TheOpenQuestionIsTheNewestAskWithWords) {
  EXPECT_EQ(WorkLines::askedWords(line(Kind::event, Mark::ask, "Asked: Which day?")),
            "Which day?");
  EXPECT_EQ(WorkLines::askedWords(line(Kind::event, Mark::ask, "Needs a person:  Sign here ")),
            "Sign here");
  EXPECT_EQ(WorkLines::askedWords(line(Kind::event, Mark::ask, "Which one?")), "Which one?");
  EXPECT_EQ(WorkLines::askedWords(line(Kind::event, Mark::ask, "Asked:Which?")), "Asked:Which?");
  EXPECT_EQ(WorkLines::askedWords(line(Kind::event, Mark::ask, "Back with a person")),
            std::nullopt);
  EXPECT_EQ(WorkLines::askedWords(line(Kind::event, Mark::ask, "Ann asked to take it")),
            std::nullopt);
  EXPECT_EQ(WorkLines::askedWords(line(Kind::step, Mark::ask, "Asked: Q")), std::nullopt);
  EXPECT_EQ(WorkLines::askedWords(line(Kind::event, Mark::note, "Asked: Q")), std::nullopt);

  const RunLog log = logOf({line(Kind::event, Mark::ask, "Asked: Which day?"),
                            line(Kind::step, Mark::done, "Booked"),
                            line(Kind::event, Mark::ask, "Back with a person"),
                            line(Kind::event, Mark::ask, "Needs a person: ")});
  EXPECT_EQ(WorkLines::openQuestion(log), "Which day?");
  EXPECT_EQ(WorkLines::openQuestion(logOf({})), std::nullopt);
  EXPECT_EQ(WorkLines::openQuestion(std::nullopt), std::nullopt);
}

TEST(WorkLineBuilders, RealStepsLeaveOutEventsAsksAndRepeats) {
  ScopedContractRecorder contracts;
  const RunLog log = logOf({line(Kind::step, Mark::done, "A"),
                            line(Kind::milestone, Mark::done, "A"),
                            line(Kind::event, Mark::failed, "B"),
                            line(Kind::event, Mark::note, "Ann took it"),
                            line(Kind::step, Mark::comment, "C"),
                            line(Kind::step, Mark::ask, "D"),
                            line(Kind::event, Mark::lapse, "E"),
                            line(Kind::event, Mark::work, "F"),
                            line(Kind::step, Mark::work, "G")});
  const auto steps = WorkLines::realSteps(log);
  EXPECT_THAT(textsOf(steps), ElementsAre("A", "B", "E", "G"));
  EXPECT_EQ(steps[0].kind, Kind::milestone);  // the newest of the repeats in a row
  EXPECT_THAT(WorkLines::realSteps(std::nullopt), IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WorkLineBuilders, WhoDoesTheWork) {
  ScopedContractRecorder contracts;
  const std::optional<std::string> none;
  const struct {
    const char* name;
    std::optional<std::string> agent;
    std::optional<std::string> owner;
    bool mine;
    std::optional<std::string> logOwner;
    const char* who;
  } cases[] = {
      {"an agent's own name", "  Trip Planner ", "Ann Lee", false, none, "Trip Planner"},
      {"Velto in the cloud, not mine", "Velto in the cloud", "Ann Lee", false, none,
       "Ann's Velto"},
      {"Velto on a computer, mine", "Velto on Ann's Mac", "Ann Lee", true, none, "Your Velto"},
      {"Velto on nothing is a name", "Velto on ", "Ann Lee", false, none, "Velto on"},
      {"another's Velto", "Bo\u2019s Velto", "Ann Lee", false, none, "Ann's Velto"},
      {"the log's owner", "Velto", none, false, "Cy Moss", "Cy's Velto"},
      {"no names", none, none, false, none, "Velto"},
      {"a name too long", std::string(201, 'n'), none, false, none, "Velto"},
      {"Velto in the cloud and more", "Velto in the cloud on Mac", none, false, none,
       "Velto in the cloud on Mac"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkLines::who(c.agent, c.owner, c.mine, c.logOwner), c.who);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WorkLineBuilders, TheComputerByItsName) {
  ScopedContractRecorder contracts;
  const std::optional<std::string> none;
  const struct {
    const char* name;
    std::optional<std::string> label;
    std::optional<std::string> owner;
    bool mine;
    std::optional<std::string> computer;
  } cases[] = {
      {"a possessive label", " Bo\u2019s laptop ", "Ann Lee", false, "Bo\u2019s laptop"},
      {"the owner's own", "ANN'S Mac", "Ann Lee", false, "ANN'S Mac"},
      {"the owner's with a right quote", "ANN\u2019S Mac", "Ann Lee", true, "ANN\u2019S Mac"},
      {"another's", "Studio", "Ann Lee", false, "Ann's Studio"},
      {"mine", "Studio", "Ann Lee", true, "your Studio"},
      {"mine without an owner", "Studio", none, true, "your Studio"},
      {"no owner", "Studio", none, false, "Studio"},
      {"a lone possessive is no possessive", "'s Mac", none, false, "'s Mac"},
      {"Velto is no computer", "Velto", "Ann Lee", false, none},
      {"a label too long", std::string(201, 'l'), "Ann Lee", false, none},
      {"no label", none, "Ann Lee", false, none},
      {"a blank label", "  ", "Ann Lee", false, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkLines::computer(c.label, c.owner, c.mine), c.computer);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

WorkProgress progressAt(const char* state, const char* requestedAt, const char* observedAt) {
  WorkProgress progress;
  progress.requestID = "r1";
  progress.state = state;
  progress.requestedAt = at(requestedAt);
  progress.observedAt = at(observedAt);
  return progress;
}

ThreadTurn turnIn(const char* state, std::vector<std::string> activity = {}) {
  ThreadTurn turn;
  turn.id = "Turn-1";
  turn.state = state;
  turn.activity = std::move(activity);
  return turn;
}

TEST(WorkLineBuilders, ARunningTurnShowsItsNewestActivityAsItsDoing) {
  ScopedContractRecorder contracts;
  ThreadTurn turn = turnIn("running", {"A", " ", "B", "C", "D", "E"});
  turn.progress = progressAt("running", "2026-01-02T09:00:00Z", "2026-01-02T09:01:00Z");
  turn.operationID = "op-1";
  turn.machine = " Studio\t";
  const WorkLine line = WorkLines::ofTurn(turn, false, at("2026-01-02T09:02:05Z"));
  EXPECT_EQ(line.workID, "Turn-1");
  EXPECT_EQ(line.who, "Velto");
  EXPECT_TRUE(line.mine);
  EXPECT_EQ(line.state, State::working);
  EXPECT_EQ(line.doing, "E");
  EXPECT_THAT(line.steps, ElementsAre("B", "C", "D"));
  EXPECT_EQ(line.stepCount, 5);
  EXPECT_EQ(line.lastStep, "E");
  EXPECT_EQ(line.elapsedSeconds, 125);
  EXPECT_EQ(line.elapsed, "2:05");
  EXPECT_EQ(line.computer, "your  Studio\t");
  EXPECT_TRUE(line.canStop);
  EXPECT_EQ(line.waitingOn, std::nullopt);
  EXPECT_EQ(line.answer, std::nullopt);
  EXPECT_EQ(line.dismiss, std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WorkLineBuilders, TurnsByState) {
  ScopedContractRecorder contracts;
  ThreadTurn unknown = turnIn("unknown", {"A"});
  unknown.progress = progressAt("running", "2026-01-02T09:00:00Z", "2026-01-02T09:01:00Z");
  const WorkLine unconfirmed = WorkLines::ofTurn(unknown, false, std::nullopt);
  EXPECT_EQ(unconfirmed.state, State::stopped);
  EXPECT_EQ(unconfirmed.doing, "status unconfirmed");
  EXPECT_EQ(unconfirmed.elapsedSeconds, std::nullopt);
  EXPECT_THAT(unconfirmed.steps, ElementsAre("A"));

  ThreadTurn queued = turnIn("claimed");
  queued.record.waitingNotice = "Waiting for your Mac";
  queued.cloud = true;
  queued.machine = "Studio";
  const WorkLine waitingForComputer = WorkLines::ofTurn(queued, false, std::nullopt);
  EXPECT_EQ(waitingForComputer.state, State::waitingForComputer);
  EXPECT_EQ(waitingForComputer.doing, "waiting to start");
  EXPECT_EQ(waitingForComputer.who, "Velto in the cloud");
  EXPECT_EQ(waitingForComputer.computer, std::nullopt);
  EXPECT_FALSE(waitingForComputer.canStop);

  ThreadTurn later = turnIn("queued");
  later.progress = progressAt("queued", "2026-01-02T09:00:00Z", "2026-01-02T09:01:00Z");
  later.progress->delayReason = "earlier_request";
  const WorkLine afterEarlier = WorkLines::ofTurn(later, false, std::nullopt);
  EXPECT_EQ(afterEarlier.state, State::queued);
  EXPECT_EQ(afterEarlier.doing, "next, after the request above");
  EXPECT_EQ(afterEarlier.elapsed, "1:00");

  ThreadTurn asking = turnIn("running", {"Asked: which?"});
  asking.operationID = "op";
  const WorkLine waiting = WorkLines::ofTurn(asking, true, std::nullopt);
  EXPECT_EQ(waiting.state, State::waitingOnYou);
  EXPECT_EQ(waiting.waitingOn, "you");
  EXPECT_EQ(waiting.answer, (WorkAnswer{WorkAnswer::Card{}}));
  EXPECT_EQ(waiting.dismiss, (WorkDismiss{WorkDismiss::Stop{}}));
  EXPECT_THAT(waiting.steps, IsEmpty());

  ThreadTurn stopping = turnIn("stopping", {"A"});
  stopping.operationID = "op";
  stopping.machine = " \t";
  const WorkLine stoppingLine = WorkLines::ofTurn(stopping, false, std::nullopt);
  EXPECT_EQ(stoppingLine.doing, "stopping");
  EXPECT_FALSE(stoppingLine.canStop);
  EXPECT_EQ(stoppingLine.computer, std::nullopt);
  EXPECT_THAT(stoppingLine.steps, ElementsAre("A"));

  ThreadTurn summarised = turnIn("accepted");
  summarised.progress = progressAt("running", "2026-01-02T09:00:00Z", "2026-01-02T09:01:00Z");
  summarised.progress->summary = "Reading the mail";
  EXPECT_EQ(WorkLines::ofTurn(summarised, false, std::nullopt).doing, "Reading the mail");
  EXPECT_EQ(WorkLines::ofTurn(turnIn("accepted"), false, std::nullopt).doing, "Working");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
