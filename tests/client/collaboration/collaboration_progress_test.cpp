/*
 * Checks the reading of progress reports and runs, which answer an unusable value with an empty
 * optional rather than a failure. Progress cases vary the valid report from progressJSON(), and
 * run cases build on a lone requestedAt. Two outcomes are kept apart: some faults lose the whole
 * report or run, others cost just the part they are in. going() and waitingOnYou() are then asked
 * of reports that did read.
 */
#include "client/collaboration/collaboration_progress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/collaboration/collaboration_run.h"
#include "tests/client/collaboration/collaboration_test_support.h"

namespace velto {
namespace {

using testing::with;
using testing::without;

// A valid report without step, plan, reason or label, so a test that adds one of them knows where
// a changed result comes from.
JSONValue progressJSON() {
  return JSONValue::parse(R"({"seq":1,"at":"2024-05-01T10:20:30Z","text":"Reading","state":"working"})");
}

// Counts pieces, not bytes: 1000 times "é" is 1000 characters in 2000 bytes.
std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The text limit is in characters: 1000 "é" read at 2000 bytes, while 1001 "a" are refused at 1001
// bytes. A step object with numbers out of range, such as 3 of 2 or a total of 1001, refuses the
// whole report, but a step that is a string does not.
TEST(CollaborationProgress, RefusesWhatBreaksARequiredRule) {
  struct Case {
    const char* name;
    JSONValue value;
    bool reads;
  } const cases[] = {
      {"the base", progressJSON(), true},
      {"seq 0", with(progressJSON(), "seq", "0"), false},
      {"seq -1", with(progressJSON(), "seq", "-1"), false},
      {"seq 1.5", with(progressJSON(), "seq", "1.5"), false},
      {"seq as a string", with(progressJSON(), "seq", R"("1")"), false},
      {"no at", without(progressJSON(), "at"), false},
      {"empty text", with(progressJSON(), "text", R"("")"), false},
      {"1000 characters in any script", with(progressJSON(), "text", "\"" + repeated("é", 1000) + "\""), true},
      {"1001 characters", with(progressJSON(), "text", "\"" + repeated("a", 1001) + "\""), false},
      {"state in upper case", with(progressJSON(), "state", R"("WORKING")"), false},
      {"step done above total", with(progressJSON(), "step", R"({"done":3,"total":2})"), false},
      {"step done -1", with(progressJSON(), "step", R"({"done":-1,"total":2})"), false},
      {"step total 0", with(progressJSON(), "step", R"({"done":0,"total":0})"), false},
      {"step total 1001", with(progressJSON(), "step", R"({"done":0,"total":1001})"), false},
      {"step a string", with(progressJSON(), "step", R"("3/4")"), true},
      {"not an object", JSONValue::parse("[1]"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CollaborationProgress::read(c.value).has_value(), c.reads);
  }
}

TEST(CollaborationProgress, ReadsOptionalPartsAlone) {
  JSONValue value = with(progressJSON(), "step", R"({"done":1,"total":4,"name":""})");
  value = with(value, "reason", "\"" + repeated("r", 4001) + "\"");
  std::string steps = "[";
  // Sixty steps, s0 to s59, to go past the fifty that are looked at.
  for (int i = 0; i < 60; ++i) steps += (i ? "," : "") + std::string(R"({"id":"s)") + std::to_string(i) + R"(","name":"n"})";
  steps += "]";
  value = with(value, "plan", R"({"steps":)" + steps + "}");
  // Writes through the pointers find() gives into value, so s1 is replaced in place by a step with
  // an id of 201 characters. The plan must already be set at this point.
  value.object()->find("plan")->object()->find("steps")->array()->operator[](1) =
      JSONValue::parse(R"({"id":")" + repeated("i", 201) + R"(","name":"n"})");
  const auto progress = CollaborationProgress::read(value);
  ASSERT_TRUE(progress.has_value());
  // The empty step name becomes nullopt, while the numbers 1 and 4 are kept.
  EXPECT_EQ(progress->step, (CollaborationStep{1, 4, std::nullopt}));
  EXPECT_EQ(progress->reason, std::nullopt);
  EXPECT_FALSE(progress->final);
  ASSERT_EQ(progress->plan.size(), 49u);  // the first 50, one of them skipped
  // The skipped s1 still used up one of the fifty places: s2 moves to index 1, and the last step
  // is s49, not s50.
  EXPECT_EQ(progress->plan[1].id, "s2");
  EXPECT_EQ(progress->plan.back().id, "s49");
}

// Both reports have the same state and the same words. Unless derived is true the label is
// dropped, and the waiting state by itself does not make waitingOnYou() true.
TEST(CollaborationProgress, WaitsOnYouOnlyWithADerivedLabel) {
  const JSONValue waiting = with(progressJSON(), "state", R"("waiting_on_person")");
  const auto notDerived =
      CollaborationProgress::read(with(waiting, "blockedLabel", R"({"derived":false,"text":"Waiting on you"})"));
  const auto derived =
      CollaborationProgress::read(with(waiting, "blockedLabel", R"({"derived":true,"text":"Waiting on you"})"));
  // Ends the test if either read failed, because the checks below dereference both.
  ASSERT_TRUE(notDerived && derived);
  EXPECT_EQ(notDerived->label, std::nullopt);
  EXPECT_FALSE(notDerived->waitingOnYou());
  EXPECT_TRUE(derived->waitingOnYou());
}

TEST(CollaborationProgress, GoesUntilDoneOrFailed) {
  // Walks the list the class itself offers, so a state added there is tested too and must be
  // readable.
  for (const std::string_view state : CollaborationProgress::states) {
    SCOPED_TRACE(state);
    const auto progress = CollaborationProgress::read(with(progressJSON(), "state", "\"" + std::string(state) + "\""));
    ASSERT_TRUE(progress.has_value());
    EXPECT_EQ(progress->going(), state != "done" && state != "failed");
  }
}

TEST(CollaborationRun, ReadsAroundARequiredRequestTime) {
  const JSONValue base = JSONValue::parse(R"({"requestedAt":"2024-05-01T10:20:30Z"})");
  EXPECT_EQ(CollaborationRun::read(JSONValue::parse("{}")), std::nullopt);
  // The outer blanks and the tab are trimmed from machine, but the line separator U+2028 inside
  // agentName makes it nullopt. The raw strings leave the escapes for the JSON parser to decode.
  const auto run = CollaborationRun::read(
      with(with(with(base, "machine", R"("  Mac mini\t")"), "agentName", R"("a\u2028b")"), "conversationId",
           R"("6F9619FF-8B86-D011-B42D-00C04FC964FF")"));
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->machine, "Mac mini");
  EXPECT_EQ(run->agentName, std::nullopt);
  EXPECT_EQ(run->conversationID, testing::kContextID);
  EXPECT_EQ(CollaborationRun::read(with(base, "conversationId", R"("c-1")"))->conversationID, std::nullopt);
}

// Blanks around a text are trimmed, and one with nothing left, such as " \t ", counts as none. A
// break inside the text, be it \n, \r\n or U+0085, refuses it and is not turned into a space.
TEST(CollaborationRun, KeepsOneLineTexts) {
  struct Case {
    const char* sent;
    std::optional<std::string> line;
  } const cases[] = {
      {R"("  Studio ")", "Studio"},
      {R"("a\nb")", std::nullopt},
      {R"("a\r\nb")", std::nullopt},
      {R"("a\u0085b")", std::nullopt},
      {R"(" \t ")", std::nullopt},
      {"7", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    EXPECT_EQ(CollaborationRun::oneLineText(JSONValue::parse(c.sent)), c.line);
  }
  // The length is measured after trimming: these 202 characters read because 200 remain, while 201
  // without blanks are refused.
  EXPECT_TRUE(CollaborationRun::oneLineText(JSONValue(" " + repeated("m", 200) + " ")).has_value());
  EXPECT_FALSE(CollaborationRun::oneLineText(JSONValue(repeated("m", 201))).has_value());
}

}  // namespace
}  // namespace velto
