/*
 * Checks how turns and turn records are made, when a turn counts as running, and what equality
 * compares. A broken rule is reported as a contract violation and the value is still made with
 * what it was given. A ScopedContractRecorder collects those reports, so it has to exist before
 * the calls it is meant to watch.
 */
#include "client/conversations/thread_turn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/conversations/thread_turn_record.h"
#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Leaves answeredAt and respondingTurnID empty, so whether the turn runs depends on the state
// alone until a test sets one of them.
ThreadTurn turn(std::string id, std::string state, ThreadTurnRecord record = {}) {
  return ThreadTurn::make(std::move(id), std::move(state), "key", std::nullopt, std::nullopt,
                          std::nullopt, std::nullopt, false, {}, std::nullopt, std::nullopt, "",
                          std::move(record), std::nullopt, std::nullopt);
}

TEST(ThreadTurn, MakeKeepsEveryArgument) {
  ScopedContractRecorder contracts;
  ThreadTurnRecord record;
  // Gives the record something that differs from a default one, so the comparison below fails if
  // make loses it.
  record.waitingNotice = "waits";
  // Arguments go by position and several neighbours are texts, so two swapped ones could still
  // compile. Giving them different values makes a swap show up in the checks below.
  const ThreadTurn made = ThreadTurn::make(
      "t1", "queued", "k", "u", "a", "op", "Mac mini", true, {"Reading", "Writing"},
      testing::at("2024-05-01T10:20:30Z"), "boom", "Hal", record, std::nullopt, "t2");
  EXPECT_EQ(made.id, "t1");
  EXPECT_EQ(made.state, "queued");
  EXPECT_EQ(made.clientKey, "k");
  EXPECT_EQ(made.userMessageID, "u");
  EXPECT_EQ(made.assistantMessageID, "a");
  EXPECT_EQ(made.operationID, "op");
  EXPECT_EQ(made.machine, "Mac mini");
  EXPECT_TRUE(made.cloud);
  EXPECT_THAT(made.activity, ElementsAre("Reading", "Writing"));
  EXPECT_EQ(made.answeredAt, testing::at("2024-05-01T10:20:30Z"));
  EXPECT_EQ(made.error, "boom");
  EXPECT_EQ(made.partial, "Hal");
  EXPECT_EQ(made.record, record);
  EXPECT_EQ(made.respondingTurnID, "t2");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ThreadTurn, BrokenRulesAreReportedAndTheTurnIsStillMade) {
  // The violations must name this file; the record's own test further down expects a different
  // one.
  constexpr const char* kFile = "VeltoClient/thread_turn.cpp";
  ScopedContractRecorder contracts;
  // First report: the state is empty, yet the turn comes back with it unchanged.
  EXPECT_EQ(turn("t1", "").state, "");
  ThreadTurnRecord listed;
  // A list is no object, so this is the second report, and the text below is the third.
  listed.continuation = JSONValue(JSONValue::Array{1});
  EXPECT_EQ(turn("t1", "queued", listed).record.continuation, listed.continuation);
  ThreadTurnRecord texted;
  texted.continuation = JSONValue("go on");
  (void)turn("t1", "queued", texted);
  // An object, like the missing continuation in the last call, keeps the rule and adds no report.
  ThreadTurnRecord object;
  object.continuation = JSONValue(JSONValue::Object{{"step", 2}});
  (void)turn("t1", "queued", object);
  (void)turn("t1", "queued");
  // Five calls and three reports, matched in order, so an extra report from the last two calls
  // would fail here.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a turn has an id and a state",
                                      kFile),
                          IsViolation(ContractKind::precondition,
                                      "a continuation is Core's object", kFile),
                          IsViolation(ContractKind::precondition,
                                      "a continuation is Core's object", kFile)));
}

TEST(ThreadTurn, Running) {
  // Five of the cases turn on the state word and the last two on the marks. State words are
  // compared with their case, so "Completed" does not end a turn.
  struct Case {
    const char* name;
    const char* state;
    bool answered;
    bool responded;
    bool running;
  };
  const Case cases[] = {
      {"queued", "queued", false, false, true},
      {"completed", "completed", false, false, false},
      {"failed", "failed", false, false, false},
      {"interrupted", "interrupted", false, false, false},
      {"unknown", "unknown", false, false, false},
      {"capitalised word runs", "Completed", false, false, true},
      {"queued but answered", "queued", true, false, false},
      {"queued with a responding turn", "queued", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so that a mark set for one does not reach the next.
    ThreadTurn t = turn("t", c.state);
    // Either mark alone stops a turn that is still "queued".
    if (c.answered) t.answeredAt = testing::at("2024-05-01T10:20:30Z");
    if (c.responded) t.respondingTurnID = "t9";
    EXPECT_EQ(t.running(), c.running);
  }
}

TEST(ThreadTurn, EqualityComparesEveryField) {
  ThreadTurn a = turn("t1", "queued");
  ThreadTurn b = a;
  // One changed field with the same id and state is enough to make the turns differ.
  b.partial = "more";
  EXPECT_NE(a, b);
  EXPECT_NE(turn("t1", "queued"), turn("t1", "completed"));
  // The ids agree, so the inequality above comes from the state and not from the id.
  EXPECT_EQ(a.id, turn("t1", "completed").id);
}

TEST(ThreadTurnRecord, MakeKeepsAContinuationOfAnyKind) {
  constexpr const char* kFile = "VeltoClient/thread_turn_record.cpp";
  ScopedContractRecorder contracts;
  // No continuation is allowed and gives the same as a default record, without a report.
  EXPECT_EQ(ThreadTurnRecord::make(std::nullopt), ThreadTurnRecord{});
  const JSONValue object(JSONValue::Object{{"cursor", "c"}});
  EXPECT_EQ(ThreadTurnRecord::make(object).continuation, object);
  // Text breaks the rule: it is kept and accounts for the single report expected below.
  EXPECT_EQ(ThreadTurnRecord::make(JSONValue("text")).continuation, JSONValue("text"));
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a continuation is Core's object", kFile)));
}

}  // namespace
}  // namespace velto
