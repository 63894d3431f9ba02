/*
 * Checks the snapshot that reports how work on a request is going: reading it from JSON, choosing
 * between two snapshots, wording it for people and storing it. Most tests start from one base
 * snapshot and change a few members, so a result can be traced to that change. Broken required
 * members refuse the whole snapshot, while most broken optional ones are merely dropped. Times are
 * measured against a server time passed in by the caller, with the snapshot's own observation as
 * the fallback.
 */
#include "client/core/work_progress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "client/core/clock.h"
#include "client/core/velto_time.h"
#include "client/core/work_progress_clock.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Many expected numbers below rest on these times: the observation comes exactly 60 seconds after
// the request, and there is no start, finish or progress time. Changing them shifts the durations
// and delay limits in later tests.
constexpr const char* kBase = R"({"schema":"velto-work-progress/v1","requestId":"req-1",
  "sequence":3,"state":"running","requestedAt":"2024-05-01T10:00:00Z",
  "observedAt":"2024-05-01T10:01:00Z","terminal":false})";

// Member "<omit>" removes the base member.
constexpr const char* kOmit = "<omit>";

// Takes the value without a check, so pass only texts that date() can read; dereferencing an empty
// optional is undefined behaviour.
Date at(std::string_view text) { return *VeltoTime::date(text); }

// The base snapshot with the members of `overrides` (a JSON object) set or removed.
JSONValue snapshotJSON(std::string_view overrides = "{}") {
  const JSONValue base = JSONValue::parse(kBase);
  const JSONValue changes = JSONValue::parse(overrides);
  JSONValue::Object merged;
  // A base member that the overrides name is left out here whatever its new value is. That is what
  // makes removal work: the second loop merely has to skip the marker. Merging stops at the top
  // level, so a nested object is replaced as a whole.
  for (const auto& [key, value] : *base.object()) {
    if (!changes.object()->contains(key)) merged.insertOrAssign(key, value);
  }
  for (const auto& [key, value] : *changes.object()) {
    if (value.string() != std::optional<std::string_view>(kOmit)) merged.insertOrAssign(key, value);
  }
  return JSONValue(std::move(merged));
}

// Gives none when the snapshot is refused. Tests that dereference the result directly rely on
// overrides that break no required rule.
std::optional<WorkProgress> readWith(std::string_view overrides) {
  const JSONValue json = snapshotJSON(overrides);
  return WorkProgress::read(json);
}

WorkProgress base() { return *readWith("{}"); }

TEST(WorkProgress, ReadsAFullSnapshot) {
  // Mixes both spellings of the member names on purpose of coverage: camel case and snake case are
  // read alike, and requestId wins over request_id when both are present. The request id loses its
  // outer blanks and the message id is put in lower case, but the summary keeps its blanks.
  const auto progress = readWith(R"({"request_id":"ignored","requestId":"  req-1 ",
      "taskState":"sharing_result","task_waiting":true,"startedAt":"2024-05-01T10:00:05Z",
      "finished_at":"2024-05-01T10:02:00Z","lastActivityAt":"2024-05-01T10:00:30Z",
      "last_progress_at":"2024-05-01T10:00:40Z","lastRecoveryAt":"2024-05-01T10:00:50Z",
      "delay_reason":"recovering","blockingMessageId":"3F2504E0-4F89-41D3-9A0C-0305E82C3301",
      "milestone":{"summary":"  Drafted  ","recorded_at":"2024-05-01T10:00:40Z","sequence":2}})");
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->requestID, "req-1");
  EXPECT_EQ(progress->sequence, 3);
  EXPECT_EQ(progress->state, "running");
  EXPECT_EQ(progress->taskState, "sharing_result");
  EXPECT_EQ(progress->taskWaiting, true);
  EXPECT_EQ(progress->requestedAt, at("2024-05-01T10:00:00Z"));
  EXPECT_EQ(progress->observedAt, at("2024-05-01T10:01:00Z"));
  EXPECT_EQ(progress->startedAt, at("2024-05-01T10:00:05Z"));
  EXPECT_EQ(progress->finishedAt, at("2024-05-01T10:02:00Z"));
  EXPECT_EQ(progress->lastActivityAt, at("2024-05-01T10:00:30Z"));
  EXPECT_EQ(progress->lastProgressAt, at("2024-05-01T10:00:40Z"));
  EXPECT_EQ(progress->lastRecoveryAt, at("2024-05-01T10:00:50Z"));
  EXPECT_EQ(progress->delayReason, "recovering");
  EXPECT_EQ(progress->blockingMessageID, "3f2504e0-4f89-41d3-9a0c-0305e82c3301");
  EXPECT_FALSE(progress->terminal);
  EXPECT_EQ(progress->summary, "  Drafted  ");
}

TEST(WorkProgress, RefusesSnapshotsThatBreakARule) {
  const std::string state80(80, 's');
  struct Case {
    const char* name;
    std::string overrides;
    bool read;
  };
  // A finish that reads as a time but lies before the request refuses the snapshot, whereas an
  // unreadable finish leaves it standing. Sequence numbers run from 0 to 2^53 - 1, the range in
  // which a double holds each whole number exactly. The overlong time would be short enough for
  // VeltoTime::date, which takes 64 characters, so it is the tighter limit of 40 that refuses it.
  const Case cases[] = {
      {"schema differs", R"({"schema":"velto-work-progress/v2"})", false},
      {"schema with a space", R"({"schema":"velto-work-progress/v1 "})", false},
      {"no request id", R"({"requestId":"<omit>"})", false},
      {"blank request id", R"({"requestId":"  "})", false},
      {"request id as a number", R"({"requestId":42})", true},
      {"request id of 200 units", R"({"requestId":")" + std::string(200, 'r') + "\"}", true},
      {"request id of 201 units", R"({"requestId":")" + std::string(201, 'r') + "\"}", false},
      {"sequence 3.5", R"({"sequence":3.5})", false},
      {"sequence -1", R"({"sequence":-1})", false},
      {"sequence 2^53", R"({"sequence":9007199254740992})", false},
      {"sequence as text", R"({"sequence":"3"})", false},
      {"sequence 0", R"({"sequence":0})", true},
      {"sequence 2^53 - 1", R"({"sequence":9007199254740991})", true},
      {"state of 80", R"({"state":")" + state80 + "\"}", true},
      {"state of 81", R"({"state":")" + state80 + "s\"}", false},
      {"empty state", R"({"state":""})", false},
      {"state as a number", R"({"state":1})", false},
      {"observed 1 ms before requested", R"({"observedAt":"2024-05-01T09:59:59.999Z"})", false},
      {"observed at the request", R"({"observedAt":"2024-05-01T10:00:00Z"})", true},
      {"requested before 1970", R"({"requestedAt":"1969-12-31T23:59:59Z"})", false},
      {"time over 40 characters", R"({"requestedAt":"2024-05-01T10:00:00.000000000000000000000Z"})",
       false},
      {"terminal as text", R"({"terminal":"false"})", false},
      {"finished before requested", R"({"finishedAt":"2024-05-01T09:00:00Z"})", false},
      {"unreadable finish", R"({"finishedAt":"later"})", true},
      {"empty object", R"({"schema":"<omit>","requestId":"<omit>","sequence":"<omit>",
          "state":"<omit>","requestedAt":"<omit>","observedAt":"<omit>","terminal":"<omit>"})",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readWith(c.overrides).has_value(), c.read);
  }
  // JSON that is not an object, and a reference to no value at all, are refused in the same quiet
  // way.
  EXPECT_EQ(WorkProgress::read(JSONValue::parse("[]")), std::nullopt);
  EXPECT_EQ(WorkProgress::read(JSONValueRef()), std::nullopt);
}

TEST(WorkProgress, OptionalFieldsThatBreakTheirRuleAreNone) {
  EXPECT_EQ(readWith(R"({"finishedAt":"later"})")->finishedAt, std::nullopt);
  EXPECT_EQ(readWith(R"({"taskState":")" + std::string(81, 't') + "\"}")->taskState, std::nullopt);
  EXPECT_EQ(readWith(R"({"taskState":")" + std::string(80, 't') + "\"}")->taskState,
            std::string(80, 't'));
  // "yes" is not a boolean, so the other spelling is asked. In the next check false is a proper
  // value and wins; treating it as missing would wrongly give true.
  EXPECT_EQ(readWith(R"({"taskWaiting":"yes","task_waiting":true})")->taskWaiting, true);
  EXPECT_EQ(readWith(R"({"taskWaiting":false,"task_waiting":true})")->taskWaiting, false);
  EXPECT_EQ(base().taskWaiting, std::nullopt);
  // Delay reasons are matched with their case, so a capital letter makes the reason unknown and it
  // is dropped.
  EXPECT_EQ(readWith(R"({"delayReason":"Recovering"})")->delayReason, std::nullopt);
  EXPECT_EQ(readWith(R"({"delayReason":"earlier_request"})")->delayReason, "earlier_request");
  EXPECT_EQ(readWith(R"({"blockingMessageId":"m-1"})")->blockingMessageID, std::nullopt);
  EXPECT_EQ(readWith(R"({"startedAt":5})")->startedAt, std::nullopt);
}

TEST(WorkProgress, MilestoneSummaryRules) {
  // The summary is pasted in as raw JSON, so callers bring their own quotes. This lets one row
  // pass the number 5 where a text belongs.
  const auto milestone = [](const std::string& summary, const std::string& rest) {
    return R"({"milestone":{"summary":)" + summary + "," + rest + "}}";
  };
  const std::string ok = R"("recordedAt":"2024-05-01T10:00:40Z","sequence":1)";
  struct Case {
    const char* name;
    std::string overrides;
    bool kept;
  };
  const Case cases[] = {
      {"280 characters", milestone("\"" + std::string(280, 'x') + "\"", ok), true},
      {"281 characters", milestone("\"" + std::string(281, 'x') + "\"", ok), false},
      {"no recorded time", milestone(R"("s")", R"("sequence":1)"), false},
      {"sequence 1.5", milestone(R"("s")", R"("recordedAt":"2024-05-01T10:00:40Z","sequence":1.5)"),
       false},
      {"blank summary", milestone(R"(" \n ")", ok), false},
      {"summary as a number", milestone("5", ok), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto progress = readWith(c.overrides);
    // A milestone that breaks a rule costs the snapshot its summary but not its validity, so
    // reading has to succeed in the refused rows too.
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->summary.has_value(), c.kept);
  }
}

TEST(WorkProgress, DurationWords) {
  ScopedContractRecorder contracts;
  struct Case {
    double seconds;
    const char* words;
  };
  // Fractions of a second are cut, so 59.9 is still 59s. Hours are the largest unit and do not
  // roll over into days: 90061 = 25 * 3600 + 60 + 1. Once a larger unit appears the smaller ones
  // stay, even at zero.
  const Case cases[] = {
      {0, "0s"},          {45, "45s"},        {59.9, "59s"},
      {60, "1m 0s"},      {125, "2m 5s"},     {3599, "59m 59s"},
      {3600, "1h 0m 0s"}, {3607, "1h 0m 7s"}, {90061, "25h 1m 1s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(WorkProgress::durationWords(c.seconds), c.words);
  }
  // Has to come before the bad values below, since the recorder collects violations from the whole
  // test.
  EXPECT_THAT(contracts.violations(), IsEmpty());

  EXPECT_EQ(WorkProgress::durationWords(-5), "0s");
  EXPECT_EQ(WorkProgress::durationWords(std::nan("")), "0s");
  // Infinity is held to 2^53 - 1 seconds: 2501999792983 * 3600 + 36 * 60 + 31 = 9007199254740991.
  // Converting an unbounded double to an integer would be undefined behaviour.
  EXPECT_EQ(WorkProgress::durationWords(std::numeric_limits<double>::infinity()),
            "2501999792983h 36m 31s");
  // One violation for each of the three bad values. The contract is reported, yet a usable text is
  // still returned.
  EXPECT_EQ(contracts.violations().size(), 3u);
  EXPECT_THAT(contracts.violations().front(),
              IsViolation(ContractKind::precondition, "a finite nonnegative duration",
                          "VeltoClient/work_progress.cpp"));
}

TEST(WorkProgress, KeepingNewest) {
  const WorkProgress held = base();
  // Copies the base and sets just the fields that take part in the choice, so a row's outcome
  // cannot come from any other difference.
  const auto with = [&](std::int64_t sequence, bool terminal, std::string_view observed,
                        std::string request = "req-1") {
    WorkProgress p = held;
    p.requestID = std::move(request);
    p.sequence = sequence;
    p.terminal = terminal;
    p.observedAt = at(observed);
    return p;
  };
  const auto t0 = "2024-05-01T10:01:00Z";
  const auto t1 = "2024-05-01T10:02:00Z";
  struct Case {
    const char* name;
    WorkProgress self;
    WorkProgress received;
    bool keepsSelf;
  };
  // A different request id settles the matter first, in favour of the received snapshot, even
  // against a finished one with a higher sequence. For the same request, a finished snapshot is
  // not undone by a running one. Being finished does not help a received snapshot with a lower
  // sequence, though: 5 running stays over 3 terminal. With equal sequences the later observation
  // counts.
  const Case cases[] = {
      {"another request replaces", with(9, true, t1), with(1, false, t0, "req-2"), false},
      {"terminal self over a later running one", with(3, true, t0), with(5, false, t1), true},
      {"running self over a lower terminal one", with(5, false, t0), with(3, true, t1), true},
      {"higher sequence received", with(3, false, t0), with(4, false, t0), false},
      {"equal sequence, self observed later", with(3, false, t1), with(3, false, t0), true},
      {"equal sequence and time", with(3, false, t0), with(3, false, t0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.self.keepingNewest(c.received), c.keepsSelf ? c.self : c.received);
  }

  ScopedContractRecorder contracts;
  // An empty request id on either side would make the comparison of ids meaningless, so it breaks
  // the precondition. Only the recorded violation matters here, and the returned snapshot is
  // thrown away.
  static_cast<void>(with(1, false, t0, "").keepingNewest(held));
  EXPECT_THAT(contracts.violations(), ElementsAre(IsViolation(ContractKind::precondition,
                                                              "two identified progress snapshots",
                                                              "VeltoClient/work_progress.cpp")));
}

TEST(WorkProgress, ElapsedAndTimingRunOnTheServerClock) {
  // The server says 10:01:30; the device's own time plays no part.
  auto time = std::make_shared<ManualClock>(Date(std::chrono::seconds(0)));
  WorkProgressClock clock(time);
  clock.observe("Wed, 01 May 2024 10:01:30 GMT");
  // The server's estimate is now 10:01:45, which is 105 seconds after the request.
  time->advance(15s);

  WorkProgress progress = base();  // requested 10:00:00, observed 10:01:00
  EXPECT_EQ(progress.elapsed(clock.now()), 105.0);
  EXPECT_EQ(progress.timingWords(clock.now()), "Waiting 1m 45s");
  // With a start the words count from there, 10:00:45 to 10:01:45, and change from waiting to
  // working. elapsed() keeps counting from the request, which is why it gives 60 and not 15
  // seconds below.
  progress.startedAt = at("2024-05-01T10:00:45Z");
  EXPECT_EQ(progress.timingWords(clock.now()), "Working for 1m 0s");

  // Without a server time, or with one before the observation, the observation stands in.
  EXPECT_EQ(progress.elapsed(std::nullopt), 60.0);
  EXPECT_EQ(progress.elapsed(at("2024-05-01T10:00:10Z")), 60.0);
  // The time passed in lies before the start, so using it as it is would give a negative duration.
  // The observation at 10:01:00 is 15 seconds after the start.
  EXPECT_EQ(progress.timingWords(at("2024-05-01T10:00:10Z")), "Working for 15s");
}

TEST(WorkProgress, TimingWordsForEachCase) {
  const Date now = at("2024-05-01T10:03:00Z");
  WorkProgress unconfirmed = base();
  unconfirmed.state = "execution_unconfirmed";
  // The start is set to show that it is not used: counting from it would give 1m 0s, but for these
  // two states the words go back to the request at 10:00:00.
  unconfirmed.startedAt = at("2024-05-01T10:02:00Z");
  EXPECT_EQ(unconfirmed.timingWords(now), "3m 0s since request");
  unconfirmed.state = "unknown";
  EXPECT_EQ(unconfirmed.timingWords(now), "3m 0s since request");

  WorkProgress done = base();
  // A terminal snapshot is measured up to its finish and not up to the current time. Without a
  // finish no duration is made up, so elapsed() gives none.
  done.terminal = true;
  EXPECT_EQ(done.timingWords(now), "Timing unavailable");
  EXPECT_EQ(done.elapsed(now), std::nullopt);
  done.finishedAt = at("2024-05-01T10:00:42Z");
  EXPECT_EQ(done.timingWords(now), "42s total");
  EXPECT_EQ(done.elapsed(now), 42.0);
  // The same 42 seconds are worded as one attempt, because the task itself is still waiting.
  done.taskWaiting = true;
  EXPECT_EQ(done.timingWords(now), "Attempt took 42s");
  done.finishedAt = at("2024-05-01T09:59:00Z");  // only a decoded record can hold this
  // The finish is a minute before the request, and the difference of -60 is raised to zero.
  EXPECT_EQ(done.elapsed(now), 0.0);
  EXPECT_EQ(done.timingWords(now), "Attempt took 0s");
}

TEST(WorkProgress, DelayWords) {
  // Counts from 10:01:00, which is both the observation and the last progress set below, so the
  // argument is the age of the progress in seconds.
  const auto after = [](int seconds) {
    return at("2024-05-01T10:01:00Z") + std::chrono::seconds(seconds);
  };
  WorkProgress progress = base();
  progress.lastProgressAt = at("2024-05-01T10:01:00Z");
  // The notice starts at exactly 120 seconds without progress; one second less gives none.
  EXPECT_EQ(progress.delayWords(after(119)), std::nullopt);
  EXPECT_EQ(
      progress.delayWords(after(120)),
      "Taking longer than expected. Your message is saved; Velto will continue automatically.");

  WorkProgress recovering = progress;
  recovering.delayReason = "recovering";
  EXPECT_EQ(
      recovering.delayWords(after(120)),
      "Taking longer than expected. Your message is saved; Velto is recovering automatically.");
  // The state "unknown" leads to the recovering sentence even with no delay reason set.
  WorkProgress unknown = progress;
  unknown.state = "unknown";
  EXPECT_EQ(
      unknown.delayWords(after(120)),
      "Taking longer than expected. Your message is saved; Velto is recovering automatically.");
  WorkProgress unconfirmed = progress;
  unconfirmed.state = "execution_unconfirmed";
  EXPECT_EQ(unconfirmed.delayWords(after(120)),
            "Velto can\u2019t confirm whether this work is still running. Your request is saved.");

  WorkProgress earlier = progress;
  earlier.delayReason = "earlier_request";
  // Waiting behind an earlier request is said at once, without the two minutes.
  EXPECT_EQ(earlier.delayWords(after(0)),
            "Your message is saved. Velto will get to it after the earlier request.");
  WorkProgress choosing = progress;
  choosing.state = "choosing";
  // Ten minutes is well past the limit, so it is the state that silences the notice.
  EXPECT_EQ(choosing.delayWords(after(600)), std::nullopt);
  // Built from the snapshot that speaks at zero seconds, to show that being terminal overrides the
  // delay reason as well.
  WorkProgress terminal = earlier;
  terminal.terminal = true;
  EXPECT_EQ(terminal.delayWords(after(600)), std::nullopt);

  // Without progress the start counts, without a start the request (10:00:00).
  WorkProgress fresh = base();
  EXPECT_EQ(fresh.delayWords(std::nullopt), std::nullopt);  // observed 60 s after request
  // Exactly 120 seconds after the request. Setting the start to 10:01:00 then moves the count, and
  // 10:02:59 is 119 seconds in, again too early.
  EXPECT_TRUE(fresh.delayWords(at("2024-05-01T10:02:00Z")).has_value());
  fresh.startedAt = at("2024-05-01T10:01:00Z");
  EXPECT_EQ(fresh.delayWords(at("2024-05-01T10:02:59Z")), std::nullopt);
}

TEST(WorkProgress, StateAndTaskStateWords) {
  struct Case {
    const char* key;
    const char* words;
  };
  // The keys are matched with their case, so "Running" falls through to the words for an
  // unrecognised state. "choosing" does so too, although delayWords gives it a meaning of its own.
  const Case states[] = {
      {"queued", "Waiting to start"},
      {"claimed", "Preparing"},
      {"starting", "Starting"},
      {"accepted", "Working"},
      {"running", "Working"},
      {"working", "Working"},
      {"reading", "Reading"},
      {"thinking", "Thinking"},
      {"waiting", "Waiting"},
      {"waiting_for_device", "Waiting for a device"},
      {"stopping", "Stop requested"},
      {"completed", "Attempt finished"},
      {"finished", "Attempt finished"},
      {"failed", "Attempt failed"},
      {"interrupted", "Stopped"},
      {"unknown", "Recovering automatically"},
      {"execution_unconfirmed", "Checking execution"},
      {"Running", "Status unavailable"},
      {"choosing", "Status unavailable"},
  };
  for (const auto& c : states) {
    SCOPED_TRACE(c.key);
    WorkProgress progress = base();
    progress.state = c.key;
    EXPECT_EQ(progress.stateWords(), c.words);
  }
  const Case tasks[] = {
      {"considering_input", "Considering new input"},
      {"waiting_for_work", "Working on it"},
      {"waiting_for_approval", "Waiting for approval"},
      {"waiting_for_consent", "Waiting for you to connect an account"},
      {"sharing_result", "Sharing the result"},
      {"continuing_request", "Continuing the request"},
      {"recovering_attempt", "Recovering automatically"},
      {"continuation_failed", "Continuation failed"},
      {"continuation_stopped", "Stopped"},
      {"checking_result_sharing", "Checking result sharing"},
      {"result_sharing_needs_attention", "Result sharing needs attention"},
      {"result_withheld", "Result sharing withheld"},
      {"completed", "Task complete"},
      {"result_shared", "Reply shared \u00b7 task open"},
      {"outcome_unknown", "Task outcome unknown"},
      {"waiting_for_input", "Waiting on you"},
  };
  for (const auto& c : tasks) {
    SCOPED_TRACE(c.key);
    WorkProgress progress = base();
    // The state "failed" has words of its own, so getting the task's words from stateWords() shows
    // that a recognised task state takes precedence.
    progress.state = "failed";
    progress.taskState = c.key;
    EXPECT_EQ(progress.taskStateWords(), c.words);
    EXPECT_EQ(progress.stateWords(), c.words);
  }
  WorkProgress other = base();
  other.taskState = "Completed";
  // An unrecognised task state yields no words, and stateWords() falls back to those of the
  // running state.
  EXPECT_EQ(other.taskStateWords(), std::nullopt);
  EXPECT_EQ(other.stateWords(), "Working");

  WorkProgress input = base();
  input.taskState = "waiting_for_input";
  // The arguments tell whom the task waits for, and the name is shortened to its first word.
  // Called without arguments, as in the table above, the words address the reader.
  EXPECT_EQ(input.taskStateWords(false, "Ann Lee"), "Waiting on Ann");
  EXPECT_EQ(input.taskStateWords(true, "Ann Lee"), "Waiting on you");
}

TEST(WorkProgress, WaitingOn) {
  ScopedContractRecorder contracts;
  struct Case {
    const char* name;
    bool you;
    std::optional<std::string> who;
    const char* words;
  };
  // A name starting with "you" in any case is not shown, because "Waiting on You" would read as if
  // the asker were meant. Names with an at sign or of more than 200 characters are replaced by the
  // neutral wording too.
  const Case cases[] = {
      {"the asker", true, "Ann Lee", "Waiting on you"},
      {"another person", false, "Ann Lee", "Waiting on Ann"},
      {"first word you", false, "YOU there", "Waiting on its owner"},
      {"first word You", false, "You", "Waiting on its owner"},
      {"an at sign", false, "ann@example.com", "Waiting on its owner"},
      {"201 characters", false, std::string(201, 'a'), "Waiting on its owner"},
      {"no name", false, std::nullopt, "Waiting on its owner"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkProgress::waitingOn(c.you, c.who), c.words);
  }
  // Odd or missing names are ordinary input here and not a breach of contract.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WorkProgress, StoredFormRoundTripsAndRequiresItsFields) {
  // Sets nearly all optional fields, so that one lost or changed on the way through storage makes
  // the comparison fail. The start carries 250 ms to check that fractions survive.
  const auto full = readWith(R"({"taskState":"completed","taskWaiting":false,
      "startedAt":"2024-05-01T10:00:05.250Z","finishedAt":"2024-05-01T10:02:00Z","terminal":true,
      "lastProgressAt":"2024-05-01T10:00:40Z","delayReason":"recovering",
      "blockingMessageId":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","sequence":9007199254740991,
      "milestone":{"summary":"s","recordedAt":"2024-05-01T10:00:40Z","sequence":2}})");
  ASSERT_TRUE(full);
  EXPECT_EQ(StoredForm::decodeJSON<WorkProgress>(StoredForm::encodeJSON(*full)), *full);
  EXPECT_EQ(StoredForm::decodeJSON<WorkProgress>(StoredForm::encodeJSON(base())), base());
  // Pins the exact stored text, since saved records depend on it: keys in alphabetical order,
  // empty optional fields left out, and no schema member. The key is requestID here, while the
  // snapshots read earlier spell it requestId, so the two forms cannot be swapped.
  EXPECT_EQ(
      StoredForm::encodeJSON(base()),
      R"({"observedAt":"2024-05-01T10:01:00Z","requestID":"req-1",)"
      R"("requestedAt":"2024-05-01T10:00:00Z","sequence":3,"state":"running","terminal":false})");
  // The stored text lacks nothing but observedAt, so the error must name that key. A decode that
  // returns normally has to be failed by hand, or the checks in the handler would be skipped
  // unnoticed.
  try {
    static_cast<void>(StoredForm::decodeJSON<WorkProgress>(
        R"({"requestID":"r","sequence":1,"state":"s","requestedAt":"2024-05-01T10:00:00Z","terminal":true})"));
    ADD_FAILURE() << "decoded";
  } catch (const DecodingError& error) {
    EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
    EXPECT_EQ(error.debugDescription(), "No value associated with key \"observedAt\".");
  }
}

}  // namespace
}  // namespace velto
