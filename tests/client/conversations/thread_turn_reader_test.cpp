/*
 * Checks how ThreadTurn::read and ThreadTurnRecord::read turn JSON into a turn and its record. The
 * two helpers parse a text and pass it on: a turn without a usable id comes back as nullopt, while
 * a record comes back as a value whose unread parts stay empty. The cases fix which of two keys
 * wins, which spellings are accepted, where length limits cut, and when a bad part is dropped by
 * itself. No state is shared between tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/thread_turn.h"
#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::at;

// Some tests dereference the result unchecked, which holds because their JSON has an id.
std::optional<ThreadTurn> turn(const std::string& json) {
  const JSONValue value = JSONValue::parse(json);
  return ThreadTurn::read(value);
}

// Not optional: even an empty object gives a record, so tests look at its fields to see what was
// read.
ThreadTurnRecord record(const std::string& json) {
  const JSONValue value = JSONValue::parse(json);
  return ThreadTurnRecord::read(value);
}

TEST(ThreadTurnReader, IDStateAndFields) {
  // An empty turnId does not count as an id, so the reader goes on to "id".
  EXPECT_EQ(turn(R"({"turnId":"","id":"t1"})")->id, "t1");
  // A numeric id is taken as its text.
  EXPECT_EQ(turn(R"({"turnId":7})")->id, "7");
  // Blank text is no id either, and with no "id" to fall back on there is no turn.
  EXPECT_EQ(turn(R"({"turnId":" "})"), std::nullopt);
  // Has no state, so the "queued" below is the reader's default, and mixes one snake_case key in
  // with the camelCase ones.
  const auto read = turn(
      R"({"id":"t1","clientMessageKey":"k","userMessageId":"m1","assistantMessageId":"m2",)"
      R"("responding_turn_id":"t0","operationId":"op","machine":"Box","cloud":true,)"
      R"("answeredAt":"2024-05-01T10:00:00Z","error":"boom","partial":"half"})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->state, "queued");
  EXPECT_EQ(read->clientKey, "k");
  EXPECT_EQ(read->userMessageID, "m1");
  EXPECT_EQ(read->assistantMessageID, "m2");
  EXPECT_EQ(read->respondingTurnID, "t0");
  EXPECT_EQ(read->operationID, "op");
  EXPECT_EQ(read->machine, "Box");
  EXPECT_TRUE(read->cloud);
  EXPECT_EQ(read->answeredAt, at("2024-05-01T10:00:00Z"));
  EXPECT_EQ(read->error, "boom");
  EXPECT_EQ(read->partial, "half");
  // With both keys present, machineLabel goes before machine.
  EXPECT_EQ(turn(R"({"id":"t","machineLabel":"Mac","machine":"Box","lastError":"a","error":"b"})")->machine,
            "Mac");
}

TEST(ThreadTurnReader, KeepsTheLastTwentyActivityLines) {
  std::string activity;
  // Fifteen lines here and ten events below make 25, five more than are kept.
  for (int i = 1; i <= 15; ++i) {
    if (i > 1) activity += ",";
    activity += R"({"text":"a)" + std::to_string(i) + "\"}";
  }
  std::string events;
  for (int i = 1; i <= 10; ++i) {
    if (i > 1) events += ",";
    events += R"({"kind":"activity","data":{"summary":"e)" + std::to_string(i) + "\"}}";
  }
  // The trailing event of another kind must not count: as a line of its own it would push "a6"
  // out.
  const auto read = turn(R"({"id":"t","activity":[)" + activity + R"(],"publicActivity":{"events":[)" +
                         events + R"(,{"kind":"other","data":{"summary":"x"}}]}})");
  // Activity comes before the events, so the five dropped are a1 to a5; a6 to a15 and e1 to e10
  // make the twenty.
  std::vector<std::string> expected;
  for (int i = 6; i <= 15; ++i) expected.push_back("a" + std::to_string(i));
  for (int i = 1; i <= 10; ++i) expected.push_back("e" + std::to_string(i));
  EXPECT_THAT(read->activity, ElementsAreArray(expected));
  // Five entries give three lines: " x " is trimmed, the numeric summary becomes "12", the bare 3
  // gives nothing, and the two blank entries leave one empty line between them.
  EXPECT_THAT(turn(R"({"id":"t","activity":["",{"text":" ","summary":"\n"},{"text":" x "},)"
                   R"({"summary":12},3]})")
                  ->activity,
              ElementsAre("", "x", "12"));
}

TEST(ThreadTurnReader, ContinuationThatIsNoObjectIsLeftOut) {
  ScopedContractRecorder contracts;
  // The reader drops the text without a contract report, whereas ThreadTurn::make reports a
  // continuation that is no object.
  EXPECT_EQ(turn(R"({"id":"t","continuation":"go"})")->record.continuation, std::nullopt);
  EXPECT_EQ(turn(R"({"id":"t","continuation":{"a":1}})")->record.continuation,
            JSONValue::parse(R"({"a":1})"));
  EXPECT_TRUE(contracts.violations().empty());
}

TEST(ThreadTurnRecordReader, ActivityDelegationAndCatchUp) {
  // Missing and null activity both count as not read, which differs from activity that was read
  // and is empty, as below.
  EXPECT_FALSE(record(R"({})").activityRead);
  EXPECT_FALSE(record(R"({"publicActivity":null})").activityRead);
  // An empty event list still marks activity as read. The numeric cursor is kept as text.
  const auto activity = record(R"({"publicActivity":{"events":[],"next_before_seq":41}})");
  EXPECT_TRUE(activity.activityRead);
  EXPECT_EQ(activity.activityBefore, "41");
  // Events arrive as 9 and then "4" but come out ordered by seq, with the text "4" read as a
  // number. The one without a summary, now second, gets the stand-by words.
  const auto steps = record(R"({"public_activity":{"events":[{"seq":9,"kind":"activity"},)"
                            R"({"seq":"4","kind":"activity","data":{"summary":"s"}}]}})");
  ASSERT_EQ(steps.entries.size(), 2U);
  EXPECT_EQ(steps.entries[0].seq, 4);
  EXPECT_EQ(steps.entries[1].summary, "Assistant update");
  // An object in place of the event list gives no entries.
  EXPECT_TRUE(record(R"({"publicActivity":{"events":{"seq":1}}})").entries.empty());

  // Has letters in upper case, so that lower-casing shows in the result.
  const std::string upper = "0A0A0A0A-0000-4000-8000-0000000000AB";
  EXPECT_EQ(record(R"({"delegatedWork":[{"conversationId":")" + upper + "\"}]}").delegatedConversationID,
            "0a0a0a0a-0000-4000-8000-0000000000ab");
  // The same work outside a list is not read.
  EXPECT_EQ(record(R"({"delegatedWork":{"conversationId":")" + upper + "\"}}").delegatedConversationID,
            std::nullopt);
  // An empty first entry leaves the id unset, although the second entry has one.
  EXPECT_EQ(record(R"({"delegatedWork":[{},{"conversationId":")" + upper + "\"}]}").delegatedConversationID,
            std::nullopt);

  // A 26-character id in ULID form, whose alphabet leaves out the letter U. The bad cases are cut
  // from it: substr(1) leaves 25 characters, and adding "U" brings it back to 26, so there the
  // letter alone is wrong.
  const std::string space = "01HZX3K4M5N6P7Q8R9S0T1V2W3";
  struct Case {
    const char* name;
    std::string json;
    std::optional<std::string> space;
    std::optional<std::string> root;
  };
  const Case cases[] = {
      {"space only", R"({"catchUpReturn":{"spaceId":")" + space + "\"}}", space, std::nullopt},
      {"space and root", R"({"catch_up_return":{"space_id":")" + space + R"(","rootId":")" + upper + "\"}}",
       space, upper},
      {"root not a UUID", R"({"catchUpReturn":{"spaceId":")" + space + R"(","rootId":"r"}})",
       std::nullopt, std::nullopt},
      {"25 characters", R"({"catchUpReturn":{"spaceId":")" + space.substr(1) + "\"}}", std::nullopt,
       std::nullopt},
      {"letter U", R"({"catchUpReturn":{"spaceId":")" + space.substr(1) + "U\"}}", std::nullopt,
       std::nullopt},
  };
  // A root that is no UUID takes the good space id down with it, while a missing root does not. An
  // accepted root keeps its upper case, unlike the delegated conversation id above.
  for (const auto& c : cases) {
    const auto read = record(c.json);
    EXPECT_EQ(read.catchUpSpaceID, c.space) << c.name;
    EXPECT_EQ(read.catchUpRootID, c.root) << c.name;
  }
}

TEST(ThreadTurnRecordReader, NoticesFlagsAndOutcome) {
  // Sits on both sides of the length limit: 100 characters stay and 101 are dropped. The number
  // and the empty text go too, but the two spaces stay.
  const auto notices = record(R"({"standingInstructionNotices":[")" + std::string(100, 'n') + R"(",")" +
                              std::string(101, 'n') + R"(","  ",3,""],"orderingRelinquishment":false,)"
                              R"("executionClosed":true,"nativeState":"done","machine_id":"mac-1"})");
  EXPECT_EQ(notices.standingInstructionNotices,
            (std::vector<std::string>{std::string(100, 'n'), "  "}));
  // The value sent was false, so the key's presence is what counts here.
  EXPECT_TRUE(notices.orderingRelinquished);
  EXPECT_TRUE(notices.executionClosed);
  EXPECT_EQ(notices.nativeState, "done");
  EXPECT_EQ(notices.machineID, "mac-1");

  // The status has to be exactly "none"; "None" does not count.
  EXPECT_FALSE(record(R"({"outcome":{"beforeNativeStart":true,"effectStatus":"None"}})").startedNothing);
  EXPECT_TRUE(record(R"({"outcome":{"before_native_start":true,"effect_status":"none"}})").startedNothing);
  // The loss must be an object: true is ignored, while an empty object counts and merely has no
  // label.
  EXPECT_FALSE(record(R"({"outcome":{"computerLost":true}})").computerLost);
  const auto lost = record(R"({"outcome":{"computerLost":{}}})");
  EXPECT_TRUE(lost.computerLost);
  EXPECT_EQ(lost.lostComputer, std::nullopt);
  // A label of 201 characters is left out, not cut.
  EXPECT_EQ(record(R"({"outcome":{"computer_lost":{"label":")" + std::string(201, 'l') + "\"}}}").lostComputer,
            std::nullopt);

  // Three attempts, the middle one empty, with a turn error beside them. The last attempt's error
  // wins over the first one's and over lastError, and the finish time comes from that attempt's
  // terminal, as the outer one has no timestamp.
  const auto attempts = record(
      R"({"lastError":"turn error","outcome":{"terminal":{"observed":true,"drained":true},)"
      R"("execution":{"attempts":[{"providerError":{"message":"first"}},{},)"
      R"({"provider_error":{"message":"third"},"terminal":{"timestamp":"2024-05-01T10:00:00Z"}}]}}})");
  EXPECT_EQ(attempts.diagnostic, "third");
  EXPECT_EQ(attempts.nativeFinishedAt, at("2024-05-01T10:00:00Z"));
  // Without attempts, lastError goes before the outcome's detail.
  EXPECT_EQ(record(R"({"lastError":"turn error","outcome":{"detail":"d"}})").diagnostic, "turn error");
  // A terminal that is observed and drained but has no timestamp gives no finish time.
  EXPECT_EQ(record(R"({"outcome":{"reason":"r","terminal":{"observed":true,"drained":true}}})").nativeFinishedAt,
            std::nullopt);
}

TEST(ThreadTurnRecordReader, PrivateResult) {
  // Text is expected exactly as sent, so " kept " keeps its spaces. Text that is a number drops
  // the whole result, even with good sharing words beside it.
  const struct {
    const char* name;
    const char* turn;
    std::optional<PrivateWorkResult> result;
  } cases[] = {
      {"camelCase", R"({"privateResult":{"text":" kept ","sharing":"Ask Ann"}})",
       PrivateWorkResult{" kept ", "Ask Ann"}},
      {"snake_case", R"({"private_result":{"text":"kept","sharing":"s"}})",
       PrivateWorkResult{"kept", "s"}},
      {"a null camelCase key passes to snake_case",
       R"({"privateResult":null,"private_result":{"text":"kept","sharing":"s"}})",
       PrivateWorkResult{"kept", "s"}},
      {"a number is no text", R"({"privateResult":{"text":5,"sharing":"s"}})", std::nullopt},
      {"none", R"({})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ThreadTurnRecord::read(JSONValue::parse(c.turn)).privateResult, c.result);
  }
}

}  // namespace
}  // namespace velto
