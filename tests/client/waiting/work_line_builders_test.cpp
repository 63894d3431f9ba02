/*
 * Checks how WorkLines turns a thread turn or a conversation work into a WorkLine: its state, the
 * words for what it is doing, whose Velto does it, what it waits on, and whether the viewer may
 * stop, answer or dismiss it. The first tests take single steps, such as reading a run log's lines
 * or wording a name. The later ones fill a ThreadTurn for ofTurn, or have workOf parse a
 * ConversationWork for WorkLines::of, and check the finished line. Times are fixed in the fixtures
 * or handed in, so elapsed values can be compared exactly. The JSON helpers build the progress,
 * log and question members that workOf pastes into one object.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/core/clock.h"
#include "client/core/velto_time.h"
#include "client/waiting/work_lines.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = RunLog::Kind;
using Mark = RunLog::Mark;
using State = WorkLine::State;

// `iso` has to be a time that VeltoTime::date can read, because the result is dereferenced without
// a check.
Date at(const char* iso) { return *VeltoTime::date(iso); }

// Kind, mark and text are what the tests vary. The other arguments are held fixed, so a difference
// in a result comes from these three.
RunLog::Line line(Kind kind, Mark mark, std::string text) {
  return RunLog::Line::make(kind, std::nullopt, 0, std::move(text), mark, 1);
}

// The log differs from test to test in its lines alone. Their order matters: they run from the
// oldest to the newest.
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
    // The words alone do not decide: "Ann took it" fails as a step, and as an event marked done.
    // The text must also end in the hand-over. After "put it back" or "gave it back" a colon and a
    // reason may follow on the same line, so a line break in the reason refuses it, as does one
    // after "took it". "picked it up" allows a single "again" and nothing more.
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
  // The prefix goes first and the rest is trimmed, so neither the second space after the colon nor
  // the one at the end is left.
  EXPECT_EQ(WorkLines::askedWords(line(Kind::event, Mark::ask, "Needs a person:  Sign here ")),
            "Sign here");
  EXPECT_EQ(WorkLines::askedWords(line(Kind::event, Mark::ask, "Which one?")), "Which one?");
  // The prefix includes the space after its colon. Without that space nothing is taken off and the
  // whole text is the question.
  EXPECT_EQ(WorkLines::askedWords(line(Kind::event, Mark::ask, "Asked:Which?")), "Asked:Which?");
  // Some lines marked ask only say who holds the work now. They carry no question, and neither
  // does a custody line such as the next one.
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
  // Going back from the newest line, "Needs a person: " has no words left after its prefix, "Back
  // with a person" is no question and "Booked" is no ask, so the oldest line still holds the open
  // question.
  EXPECT_EQ(WorkLines::openQuestion(log), "Which day?");
  EXPECT_EQ(WorkLines::openQuestion(logOf({})), std::nullopt);
  EXPECT_EQ(WorkLines::openQuestion(std::nullopt), std::nullopt);
}

TEST(WorkLineBuilders, RealStepsLeaveOutEventsAsksAndRepeats) {
  ScopedContractRecorder contracts;
  // Events are not left out as a whole: failed and lapse stay (B and E), while the custody note
  // and the event marked work (F) go. Among the steps, comment (C) and ask (D) go, and work (G)
  // stays.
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
  // The two A lines differ in kind and still count as a repeat.
  EXPECT_EQ(steps[0].kind, Kind::milestone);  // the newest of the repeats in a row
  EXPECT_THAT(WorkLines::realSteps(std::nullopt), IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WorkLineBuilders, WhoDoesTheWork) {
  ScopedContractRecorder contracts;
  const std::optional<std::string> none;
  const struct {
    const char* name;
    // A real name is trimmed and used whatever the owner is. "Velto on " names no computer after
    // the "on", so it counts as a name and comes out as "Velto on". "Velto in the cloud on Mac"
    // fits neither known form and stands whole.
    std::optional<std::string> agent;
    std::optional<std::string> owner;
    bool mine;
    // Steps in when the work itself names no owner: "Cy Moss" gives "Cy's Velto".
    std::optional<std::string> logOwner;
    // A name that only says Velto, where it runs or whose it is gives way to one worded for the
    // viewer: "Your Velto" when it is mine, otherwise the owner's first name with Velto, and plain
    // Velto when no name is known. A name of 201 characters is treated as no name.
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
    // A possessive already in the label comes before this flag: the label with the right quote is
    // mine, and still gets no "your" in front. Straight and curly quotes both count, and so does a
    // capital S.
    bool mine;
    // No value means there is no computer to name: the label is missing, blank, 201 characters
    // long or just "Velto". Otherwise the label is trimmed and, unless it has an owner in it
    // already, gets "your" or the owner's first name, or stays bare when neither is known.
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
  // The clock starts here. When the caller has no server time it is read at observedAt, so 09:00
  // to 09:01 gives "1:00" for the queued turn below.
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
  // The id of a turn keeps its capital, whereas the id of a work comes out in lower case.
  EXPECT_EQ(line.workID, "Turn-1");
  EXPECT_EQ(line.who, "Velto");
  EXPECT_TRUE(line.mine);
  EXPECT_EQ(line.state, State::working);
  EXPECT_EQ(line.doing, "E");
  // The blank activity is left out, which makes five. The newest, E, is already shown as the
  // doing, so the steps are the three before it, and A is only seen in stepCount.
  EXPECT_THAT(line.steps, ElementsAre("B", "C", "D"));
  EXPECT_EQ(line.stepCount, 5);
  EXPECT_EQ(line.lastStep, "E");
  // From the request at 09:00:00 to the server's 09:02:05 is 125 seconds. The server's time is
  // used here and not the observedAt of 09:01:00.
  EXPECT_EQ(line.elapsedSeconds, 125);
  EXPECT_EQ(line.elapsed, "2:05");
  // "your " is put before the machine's name as it stands, so its leading space makes two and its
  // tab stays. WorkLines::computer differs here: it trims its label.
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
  // The doing is a fixed phrase and not the newest activity, so A is not used up and remains a
  // step.
  EXPECT_EQ(unconfirmed.doing, "status unconfirmed");
  // The snapshot says running and has both its times, but a turn in state unknown shows no clock.
  EXPECT_EQ(unconfirmed.elapsedSeconds, std::nullopt);
  EXPECT_THAT(unconfirmed.steps, ElementsAre("A"));

  ThreadTurn queued = turnIn("claimed");
  queued.record.waitingNotice = "Waiting for your Mac";
  queued.cloud = true;
  queued.machine = "Studio";
  const WorkLine waitingForComputer = WorkLines::ofTurn(queued, false, std::nullopt);
  EXPECT_EQ(waitingForComputer.state, State::waitingForComputer);
  // The words of the waiting notice do not reach the line; the doing is the same phrase that a
  // plain wait to start gets.
  EXPECT_EQ(waitingForComputer.doing, "waiting to start");
  EXPECT_EQ(waitingForComputer.who, "Velto in the cloud");
  // A turn in the cloud names no computer, even though its machine is filled in.
  EXPECT_EQ(waitingForComputer.computer, std::nullopt);
  EXPECT_FALSE(waitingForComputer.canStop);

  ThreadTurn later = turnIn("queued");
  later.progress = progressAt("queued", "2026-01-02T09:00:00Z", "2026-01-02T09:01:00Z");
  later.progress->delayReason = "earlier_request";
  const WorkLine afterEarlier = WorkLines::ofTurn(later, false, std::nullopt);
  EXPECT_EQ(afterEarlier.state, State::queued);
  EXPECT_EQ(afterEarlier.doing, "next, after the request above");
  // No server time is given, so the clock is read at the snapshot's observedAt, one minute after
  // the request.
  EXPECT_EQ(afterEarlier.elapsed, "1:00");

  ThreadTurn asking = turnIn("running", {"Asked: which?"});
  asking.operationID = "op";
  // The second argument is true here, and the running turn comes out as waiting on the viewer: it
  // is answered through its card and dismissed by stopping it.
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
  // The turn still has its operationID, but a stop already under way cannot be asked for again.
  EXPECT_FALSE(stoppingLine.canStop);
  // A machine of nothing but blanks counts as none, although blanks around a real name are kept.
  EXPECT_EQ(stoppingLine.computer, std::nullopt);
  EXPECT_THAT(stoppingLine.steps, ElementsAre("A"));

  ThreadTurn summarised = turnIn("accepted");
  summarised.progress = progressAt("running", "2026-01-02T09:00:00Z", "2026-01-02T09:01:00Z");
  summarised.progress->summary = "Reading the mail";
  // With no activity to show, the snapshot's summary is the doing. Without either, the line falls
  // back to "Working", as the next check shows.
  EXPECT_EQ(WorkLines::ofTurn(summarised, false, std::nullopt).doing, "Reading the mail");
  EXPECT_EQ(WorkLines::ofTurn(turnIn("accepted"), false, std::nullopt).doing, "Working");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

constexpr const char* kOwner = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
constexpr const char* kViewer = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kQuestion = "16fd2706-8baf-433b-82eb-8c7fada847da";
// Lower case is the form in which ids come out. A delivery below spells this same id in capitals,
// and the line is expected to give back this constant.
constexpr const char* kMessage = "9b2f5a1e-6c3d-4e8f-a0b1-c2d3e4f5a6b7";

// A progress snapshot requested at 09:00 and observed at 09:01, with `more` members.
std::string progressJSON(const std::string& more = "", const std::string& state = "running",
                         bool terminal = false) {
  // `more` is pasted in after `terminal`, so it must start with a comma. Nothing ties `state` to
  // `terminal`: a finished snapshot has to set both, as terminalProgress does.
  return R"({"schema":"velto-work-progress/v1","requestId":"r1","sequence":1,"state":")" +
         state +
         R"(","requestedAt":"2026-01-02T09:00:00Z","observedAt":"2026-01-02T09:01:00Z",)"
         R"("terminal":)" + (terminal ? "true" : "false") + more + "}";
}

// `lines` is the inside of the array, without brackets, while `more` brings its own leading comma.
// Each log is marked forOwner, and the last test relies on that to find a work to be the viewer's
// when no viewer is given.
std::string logJSON(const std::string& lines, const std::string& more = "") {
  return R"({"schema":"velto-run-log/v1","forOwner":true,"lines":[)" + lines + "]" + more + "}";
}

// The text is pasted in unescaped, so it must not hold quotes, backslashes or line breaks.
std::string lineJSON(const char* kind, const char* mark, const char* text) {
  return std::string(R"({"kind":")") + kind + R"(","mark":")" + mark + R"(","text":")" + text +
         R"(","t":0})";
}

// An empty `forYou` leaves the member out, while "[]" sends a list that holds no question for the
// viewer; the tests use both. Here the result has no leading comma, so the caller adds it.
std::string forYouJSON(int openCount, const std::string& forYou) {
  return R"("questions":{"openCount":)" + std::to_string(openCount) +
         R"(,"replyReceivedCount":0,"linkage":"published")" +
         (forYou.empty() ? "" : R"(,"forYou":)" + forYou) + "}";
}

// A work of kOwner in `state` with the members of `more` (a JSON object's members, each
// after a comma).
ConversationWork workOf(const std::string& state, const std::string& more = "") {
  // ownerName stands before `more` so that a case can give it again: of two members with one name
  // the later is used, which is how the nameless work below gets its blank owner.
  const auto work = ConversationWork::read(JSONValue::parse(
      R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","ownerId":")" + std::string(kOwner) +
      R"(","state":")" + state + R"(","ownerName":"Ann Lee")" + more + "}"));
  // An ASSERT needs a function that returns void, so this only records the failure. The empty work
  // returned next lets the test run on without dereferencing nothing.
  EXPECT_TRUE(work.has_value());
  return work.value_or(ConversationWork{});
}

// It lies 2 minutes and 5 seconds after the requestedAt in progressJSON, which is where 125 and
// "2:05" come from.
const Date kNow = at("2026-01-02T09:02:05Z");

TEST(WorkLineBuilders, AnExecutionThatRunsIsNotTerminal) {
  ScopedContractRecorder contracts;
  // The work's state says completed and its execution says running. The execution wins, so the
  // line stays live and can be stopped.
  const ConversationWork work = workOf(
      "completed", R"(,"executionState":"running","progress":)" + progressJSON() +
                       R"(,"log":)" +
                       logJSON(lineJSON("step", "done", "A") + "," + lineJSON("step", "work", "B") +
                               "," + lineJSON("step", "done", "C") + "," +
                               lineJSON("step", "work", "D")));
  const WorkLine line = WorkLines::of(work, kOwner, kNow);
  EXPECT_EQ(line.workID, "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_TRUE(line.mine);
  EXPECT_EQ(line.who, "Your Velto");
  EXPECT_EQ(line.state, State::working);
  // The newest line is a step marked work, so it is what is being done now and is not listed among
  // the steps.
  EXPECT_EQ(line.doing, "D");
  // B is marked work too but is no longer the newest, so it is neither doing nor a listed step. It
  // still counts in stepCount, which covers all four lines.
  EXPECT_THAT(line.steps, ElementsAre("A", "C"));
  EXPECT_EQ(line.lastStep, "C");
  EXPECT_EQ(line.stepCount, 4);
  EXPECT_EQ(line.elapsedSeconds, 125);
  EXPECT_EQ(line.elapsed, "2:05");
  EXPECT_EQ(line.forWhom, "you");
  EXPECT_TRUE(line.canStop);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WorkLineBuilders, AnOwnersConsentWaitsOnTheOwnerOnly) {
  ScopedContractRecorder contracts;
  const ConversationWork work =
      workOf("running", R"(,"progress":)" + progressJSON(R"(,"taskState":"waiting_for_consent")"));
  const WorkLine owner = WorkLines::of(work, kOwner, kNow);
  EXPECT_EQ(owner.state, State::waitingOnYou);
  EXPECT_EQ(owner.doing, "waiting on you");
  // There is no log to take a question from, so the wording follows from the taskState; approval
  // has a sentence of its own further down.
  EXPECT_EQ(owner.question, "It needs you to connect an account.");
  EXPECT_EQ(owner.waitingOn, "you");
  EXPECT_EQ(owner.answer, (WorkAnswer{WorkAnswer::Card{}}));
  EXPECT_EQ(owner.dismiss, (WorkDismiss{WorkDismiss::Stop{}}));
  EXPECT_EQ(owner.elapsed, "2:05");  // no question's time: the work's clock

  const WorkLine other = WorkLines::of(work, kViewer, kNow);
  // Consent is the owner's to give, so for another viewer nothing is waiting on them: the state
  // stays working, and only the doing words and waitingOn name the owner.
  EXPECT_EQ(other.state, State::working);
  EXPECT_EQ(other.doing, "waiting on Ann");
  EXPECT_EQ(other.waitingOn, "Ann");
  EXPECT_EQ(other.answer, std::nullopt);
  EXPECT_EQ(other.dismiss, std::nullopt);
  // This viewer neither owns the work nor asked for it, so there is no stop. One who asked from a
  // message does get it, as a later test shows.
  EXPECT_FALSE(other.canStop);
  EXPECT_EQ(other.forWhom, std::nullopt);

  const ConversationWork nameless = workOf(
      "running", R"(,"ownerName":"  ","progress":)" +
                     progressJSON(R"(,"taskState":"waiting_for_approval")"));
  // A blank owner name is no name, so the words fall back to "its owner" and do not leave a gap in
  // the sentence.
  EXPECT_EQ(WorkLines::of(nameless, kViewer, kNow).doing, "waiting on its owner");
  EXPECT_EQ(WorkLines::of(nameless, kOwner, kNow).question, "It needs your approval.");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WorkLineBuilders, AQuestionForTheViewerIsAnsweredInTheThread) {
  ScopedContractRecorder contracts;
  const std::string forYou = std::string(R"([{"id":")") + kQuestion + R"(","ownerId":")" +
                             kOwner + R"(","messageId":")" + kMessage +
                             R"(","messageRevision":2,"askedAt":"2026-01-02T08:00:00Z"}])";
  const ConversationWork work =
      workOf("running", "," + forYouJSON(1, forYou) + R"(,"askedByName":"Bo Moss","log":)" +
                            logJSON(lineJSON("event", "ask", "Asked: Which day?")));
  const WorkLine line = WorkLines::of(work, kViewer, kNow);
  // The viewer is not the owner. The line waits on them because the question is listed in forYou,
  // and that entry also supplies all they need to reply or to put it away.
  EXPECT_EQ(line.state, State::waitingOnYou);
  // The forYou entry carries no words, so they come from the log's newest ask, without its prefix.
  EXPECT_EQ(line.question, "Which day?");
  EXPECT_EQ(line.answer, (WorkAnswer{WorkAnswer::Reply{kMessage, kQuestion, kOwner, 2}}));
  EXPECT_EQ(line.dismiss, (WorkDismiss{WorkDismiss::PutAway{kOwner, kQuestion}}));
  // A question has its own clock, which starts at its askedAt: 08:00:00 to 09:02:05 is 3725
  // seconds. In words that is rounded down to whole hours, so 1 hour 2 minutes reads as 1 hour.
  EXPECT_EQ(line.elapsedSeconds, 3725);
  EXPECT_EQ(line.elapsed, "asked 1 hour ago");
  EXPECT_EQ(line.forWhom, "Bo");
  EXPECT_EQ(line.who, "Ann's Velto");
  // Without the server's time or a progress snapshot, the device's clock counts.
  const auto clock = std::make_shared<ManualClock>(at("2026-01-02T10:30:00Z"));
  // Two and a half hours after the question was asked, again rounded down.
  EXPECT_EQ(WorkLines::of(work, kViewer, std::nullopt, clock).elapsed, "asked 2 hours ago");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WorkLineBuilders, OpenQuestionsWithoutAnAnswerPathWaitOnAReply) {
  ScopedContractRecorder contracts;
  // Someone else's work the viewer asked for: it waits on the viewer, who cannot dismiss it.
  const ConversationWork asked = workOf(
      "running", "," + forYouJSON(1, "") + R"(,"askedByViewer":true,"sourceMessageId":")" +
                     kMessage + R"(")");
  const WorkLine line = WorkLines::of(asked, kViewer, kNow);
  // One question is open, but no forYou entry says which message to reply to. The state therefore
  // stays working and there is no answer or dismiss, although waitingOn still says "you".
  EXPECT_EQ(line.state, State::working);
  EXPECT_EQ(line.doing, "waiting on a reply");
  EXPECT_EQ(line.waitingOn, "you");
  // No log gives the words either, so a general sentence stands in for the question.
  EXPECT_EQ(line.question, "It asked you something in this conversation.");
  EXPECT_EQ(line.answer, std::nullopt);
  EXPECT_EQ(line.dismiss, std::nullopt);
  EXPECT_TRUE(line.canStop);  // the viewer asked, from a message
  EXPECT_EQ(line.forWhom, "you");

  // Open questions for others: the log's question, nobody named.
  const ConversationWork others = workOf(
      "running", "," + forYouJSON(2, "[]") + R"(,"log":)" +
                     logJSON(lineJSON("event", "ask", "Needs a person: Sign the form")));
  const WorkLine waiting = WorkLines::of(others, kViewer, kNow);
  EXPECT_EQ(waiting.state, State::working);
  EXPECT_EQ(waiting.doing, "waiting on a reply");
  EXPECT_EQ(waiting.question, "Sign the form");
  // Two questions are open, but the list for the viewer is empty and the viewer did not ask for
  // the work, so there is nobody to name.
  EXPECT_EQ(waiting.waitingOn, std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WorkLineBuilders, ATakenOverRunStopsWhateverWaits) {
  ScopedContractRecorder contracts;
  const std::string forYou = std::string(R"([{"id":")") + kQuestion + R"(","ownerId":")" +
                             kOwner + R"(","messageId":")" + kMessage + R"("}])";
  const ConversationWork work = workOf(
      "running", "," + forYouJSON(1, forYou) + R"(,"log":)" +
                     logJSON("", R"(,"takenOver":{"by":"Bo Moss","at":"2026-01-02T09:00:30Z"})"));
  const WorkLine line = WorkLines::of(work, kOwner, kNow);
  // The open question alone would have made this wait on the viewer. The takeover comes first and
  // clears both the answer and the dismissal with it.
  EXPECT_EQ(line.state, State::stopped);
  // The full name is used here, unlike waitingOn and forWhom, which give the first name only.
  EXPECT_EQ(line.doing, "taken over by Bo Moss");
  EXPECT_EQ(line.answer, std::nullopt);
  EXPECT_EQ(line.dismiss, std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WorkLineBuilders, StatesAndDoingWords) {
  ScopedContractRecorder contracts;
  const std::string terminalProgress =
      progressJSON(R"(,"finishedAt":"2026-01-02T09:00:05Z")", "completed", true);
  const struct {
    const char* name;
    std::string state;
    // These members can overrule `state`. A task that still waits keeps a completed work live, and
    // a delay behind an earlier request puts a running one back to queued. A snapshot in state
    // claimed counts as queued until it has a startedAt, after which the line is working and
    // "Preparing". computerLost changes only the words: a failed work is stopped either way.
    std::string more;
    State lineState;
    // No value when the state says enough: a line waiting for a computer has no doing words.
    std::optional<std::string> doing;
  } cases[] = {
      // With a list of questions for the viewer, input it waits for is no approval.
      {"a terminal task that waits for input", "completed",
       "," + forYouJSON(0, "[]") + R"(,"progress":)" +
           progressJSON(R"(,"taskWaiting":true,"taskState":"waiting_for_input")"),
       State::working, "waiting on a reply"},
      {"a terminal task that waits otherwise", "completed",
       R"(,"progress":)" + progressJSON(R"(,"taskWaiting":true)"), State::working, "Working"},
      {"completed", "completed", "", State::done, "answered"},
      {"shared with the task open", "completed",
       std::string(R"(,"delivery":{"state":"delivered","taskComplete":false,"messageId":")") +
           "9B2F5A1E-6C3D-4E8F-A0B1-C2D3E4F5A6B7" + R"("})",
       State::done, "Reply shared \u00b7 task open"},
      {"its computer was lost", "failed", R"(,"computerLost":true)", State::stopped,
       "ended: its computer went offline"},
      {"failed", "failed", "", State::stopped, "failed"},
      {"stood down", "stood_down", "", State::stopped, "stood down"},
      {"interrupted", "interrupted", "", State::stopped, "stopped"},
      {"waiting for a computer", "running", R"(,"waitingReason":"device_offline")",
       State::waitingForComputer, std::nullopt},
      {"claimed, not started", "running",
       R"(,"progress":)" + progressJSON("", "claimed"),
       State::queued, "waiting to start"},
      {"after an earlier request", "running",
       R"(,"progress":)" + progressJSON(R"(,"delayReason":"earlier_request")"), State::queued,
       "next, after the request above"},
      {"queued without progress", "queued", "", State::queued, "waiting to start"},
      {"stopping", "stopping", "", State::working, "stopping"},
      {"the state's words", "claimed",
       R"(,"progress":)" + progressJSON(R"(,"startedAt":"2026-01-02T09:00:01Z")", "claimed"),
       State::working, "Preparing"},
      {"unknown", "unknown", "", State::working, "Checking it still runs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WorkLine line = WorkLines::of(workOf(c.state, c.more), kOwner, kNow);
    // In the last case a work whose state is unknown stays working while it is checked. A turn in
    // state unknown is shown as stopped instead.
    EXPECT_EQ(line.state, c.lineState);
    EXPECT_EQ(line.doing, c.doing);
    // A work that is stopping still has a live line in state working, so live() does not cover it
    // and it is named by its own state.
    if (!line.live() || c.state == "stopping") {
      EXPECT_FALSE(line.canStop);
    }
  }

  const WorkLine shared = WorkLines::of(
      workOf("completed", std::string(R"(,"delivery":{"state":"delivered","taskComplete":false,)") +
                              R"("messageId":"9B2F5A1E-6C3D-4E8F-A0B1-C2D3E4F5A6B7"},"progress":)" +
                              terminalProgress),
      kOwner, kNow);
  EXPECT_EQ(shared.answerMessageID, kMessage);
  // A finished work's clock ends at finishedAt, five seconds after the request, and not at kNow.
  // It is also written differently from a running one, "5s" and not "0:05".
  EXPECT_EQ(shared.elapsed, "5s");
  EXPECT_EQ(WorkLines::headWords(shared), "Reply shared \u00b7 task open");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WorkLineBuilders, WithoutAViewerTheOwnersLogMakesItMine) {
  ScopedContractRecorder contracts;
  const ConversationWork work = workOf(
      "running", R"(,"deviceLabel":"Studio","log":)" +
                     logJSON("", R"(,"item":{"id":"i1","number":4,"space":"s","title":"Plan"})"));
  const WorkLine line = WorkLines::of(work, std::nullopt, std::nullopt);
  // No viewer is given to compare with the owner, so the log being marked for its owner is what
  // makes the work the viewer's.
  EXPECT_TRUE(line.mine);
  EXPECT_EQ(line.computer, "your Studio");
  // The task is named by the title of the log's item.
  EXPECT_EQ(line.task, "Plan");
  EXPECT_EQ(line.elapsedSeconds, std::nullopt);
  // The same work without a log has nothing to show whose it is. It counts as somebody else's, and
  // the computer is named after the owner.
  const WorkLine other = WorkLines::of(workOf("running", R"(,"deviceLabel":"Studio")"),
                                       std::nullopt, std::nullopt);
  EXPECT_FALSE(other.mine);
  EXPECT_EQ(other.computer, "Ann's Studio");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
