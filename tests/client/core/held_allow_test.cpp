/*
 * Checks how JSON answers are read into a HeldAllow or a HeldDraft, and how a HeldAllow is undone
 * through a ToolClient. The reading tests start from a well-formed answer timed against one fixed
 * moment, spoil a part of it and look at whether a value still comes out. A HeldDraft keeps the
 * same limit on the start time but needs no status, and its undo has to match the card and the
 * action. The undo tests build a HeldAllow directly, without the reader, and then look at what
 * reached the server and what was thrown.
 */
#include "client/core/held_allow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/tool_client_options.h"
#include "client/core/velto_error.h"
#include "client/core/velto_time.h"
#include "contract/unexpected_failure.h"
#include "tests/client/core/api_root_test_support.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"

namespace velto {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

// Handed to the readers as the present time, so limits can be tested to the second without a
// clock.
const Date kNow = *VeltoTime::date("2024-05-01T10:00:00Z");

// The ISO text of `kNow` moved by `offset`.
std::string timeAfterNow(std::chrono::seconds offset) {
  // The style writes whole seconds, so offsets in seconds survive the way to text and back: 30 s
  // after `kNow` reads as 10:00:30 again.
  return VeltoTime::wholeStyle.format(kNow + offset);
}

// A JSON object of `count` members "k0".."kN" with numbers.
JSONValue::Object membersOf(int count) {
  // Counting starts at 0, so `membersOf(20)` holds "k0" to "k19".
  JSONValue::Object object;
  for (int i = 0; i < count; ++i) object.insertOrAssign("k" + std::to_string(i), i);
  return object;
}

// A held answer as the deciding tools send it; tests change one member at a time.
JSONValue heldAnswer() {
  // Built anew on each call, so a test may change its copy freely. The start 30 s ahead lies well
  // inside the 120 s limit and is not what makes a changed answer fail.
  return JSONValue::Object{
      {"status", "held"},
      {"effectiveAt", timeAfterNow(seconds(30))},
      {"undo", JSONValue::Object{{"tool", "velto_waiting_undo"},
                                 {"input", JSONValue::Object{{"cardId", "c1"}}}}},
  };
}

TEST(HeldAllow, ReadsAHeldAnswer) {
  const auto held = HeldAllow::of(heldAnswer(), kNow);
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(held->effectiveAt, kNow + seconds(30));
  EXPECT_EQ(held->undoTool, Tool("velto_waiting_undo"));
  EXPECT_EQ(held->undoInput, (JSONValue::Object{{"cardId", "c1"}}));
}

TEST(HeldAllow, RefusesAnswersOutsideTheHeldForm) {
  struct Case {
    const char* name;
    // Edits a fresh good answer in place; `held` then says whether the result must still be read.
    std::function<void(JSONValue&)> change;
    bool held;
  };
  const auto set = [](std::string key, JSONValue value) {
    // Key and value are captured by value because the returned function runs later, in the loop,
    // when the arguments of `set` are gone.
    return [key, value](JSONValue& answer) { answer.object()->insertOrAssign(key, value); };
  };
  const auto setUndo = [](std::string key, JSONValue value) {
    // Reaches into the "undo" object and so relies on that member still being there, which holds
    // because each case makes just one change.
    return [key, value](JSONValue& answer) {
      (*answer.object())["undo"].object()->insertOrAssign(key, value);
    };
  };
  // The limit counts the letters after "velto_", so a name of 86 characters passes and one of 87
  // doesn't.
  const std::string letters80(80, 'a');
  // Limits are tested from both sides: 120 and 121 seconds, 80 and 81 letters, 20 and 21 members.
  // The start time has no such limit in the past, as an hour ago still counts as held. An empty
  // input is accepted, but a missing one is refused.
  const Case cases[] = {
      {"as sent", [](JSONValue&) {}, true},
      {"status Held", set("status", "Held"), false},
      {"status missing", [](JSONValue& a) { a.object()->erase("status"); }, false},
      {"status not a string", set("status", true), false},
      {"starts exactly 120 s after now", set("effectiveAt", timeAfterNow(seconds(120))), true},
      {"starts 121 s after now", set("effectiveAt", timeAfterNow(seconds(121))), false},
      {"started an hour ago", set("effectiveAt", timeAfterNow(-hours(1))), true},
      {"effectiveAt too short to read", set("effectiveAt", "2024-05-0"), false},
      {"effectiveAt a number", set("effectiveAt", 1714557600), false},
      {"effectiveAt missing", [](JSONValue& a) { a.object()->erase("effectiveAt"); }, false},
      {"undo missing", [](JSONValue& a) { a.object()->erase("undo"); }, false},
      {"undo not an object", set("undo", "velto_waiting_undo"), false},
      {"tool of 80 letters", setUndo("tool", "velto_" + letters80), true},
      {"tool of 81 letters", setUndo("tool", "velto_" + letters80 + "a"), false},
      {"tool with a digit", setUndo("tool", "velto_undo2"), false},
      {"tool with a capital", setUndo("tool", "velto_Undo"), false},
      {"tool of another prefix", setUndo("tool", "agent_undo"), false},
      {"tool with nothing after the prefix", setUndo("tool", "velto_"), false},
      {"tool missing", [](JSONValue& a) { (*a.object())["undo"].object()->erase("tool"); }, false},
      {"input of 20 members", setUndo("input", membersOf(20)), true},
      {"input of 21 members", setUndo("input", membersOf(21)), false},
      {"input an array", setUndo("input", JSONValue::Array{JSONValue("cardId")}), false},
      {"input empty", setUndo("input", JSONValue::Object{}), true},
      {"input missing", [](JSONValue& a) { (*a.object())["undo"].object()->erase("input"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JSONValue answer = heldAnswer();
    c.change(answer);
    EXPECT_EQ(HeldAllow::of(answer, kNow).has_value(), c.held);
  }
  // Roots of the wrong shape give no value instead of failing. The array holds a good answer,
  // which shows that the reader doesn't look inside it.
  EXPECT_FALSE(HeldAllow::of(JSONValue(JSONValue::Object{}), kNow));
  EXPECT_FALSE(HeldAllow::of(JSONValue(JSONValue::Array{heldAnswer()}), kNow));
  EXPECT_FALSE(HeldAllow::of(JSONValueRef(), kNow));
}

// A card's "held" member for `action`, undone through velto_card_act for card c1.
JSONValue heldDraft(std::string_view action) {
  // The action stands in two places, on the object and in the undo's input, and the two have to
  // agree. There is no "status" here, which sets this form apart from `heldAnswer`.
  return JSONValue::Object{
      {"action", action},
      {"effectiveAt", timeAfterNow(seconds(10))},
      {"undo", JSONValue::Object{{"tool", "velto_card_act"},
                                 {"input", JSONValue::Object{{"cardId", "c1"},
                                                             {"action", action},
                                                             {"undo", true}}}}},
  };
}

TEST(HeldDraft, ReadsAHeldSendOrDiscardWithoutAStatus) {
  for (const auto action : {CardAction::send, CardAction::discard}) {
    SCOPED_TRACE(std::string(rawValue(action)));
    const JSONValue held = heldDraft(rawValue(action));
    // "c1" is the card being read. The undo's input has to name the same id, or no draft is made.
    const auto draft = HeldDraft::make(held, "c1", kNow);
    ASSERT_TRUE(draft.has_value());
    EXPECT_EQ(draft->action, action);
    EXPECT_EQ(draft->receipt.undoTool, Tool("velto_card_act"));
    EXPECT_EQ(draft->receipt.effectiveAt, kNow + seconds(10));
    // The same object has no "status", so it is no held Allow of a deciding tool.
    EXPECT_FALSE(HeldAllow::of(held, kNow));
  }
}

TEST(HeldDraft, UndoMustFitTheCardAndTheAction) {
  struct Case {
    const char* name;
    std::string action;
    JSONValue undo;
    // No value means that `make` has to refuse the draft.
    std::optional<CardAction> expected;
  };
  const auto undo = [](std::string tool, JSONValue::Object input) {
    return JSONValue(JSONValue::Object{{"tool", std::move(tool)}, {"input", std::move(input)}});
  };
  // Two undo forms are known. `velto_card_act` must repeat the held action, so a held "send" with
  // "discard" in its input is refused. `velto_card_answer` names the action as its option and fits
  // a send but not a discard. Both need the exact card id and a boolean true for "undo". In the
  // last two cases the undo agrees with the action, so it is the action itself that is refused.
  const Case cases[] = {
      {"send undone by answering", "send",
       undo("velto_card_answer", {{"cardId", "c1"}, {"option", "send"}, {"undo", true}}),
       CardAction::send},
      {"discard undone by answering", "discard",
       undo("velto_card_answer", {{"cardId", "c1"}, {"option", "discard"}, {"undo", true}}),
       std::nullopt},
      {"act with another action", "send",
       undo("velto_card_act", {{"cardId", "c1"}, {"action", "discard"}, {"undo", true}}),
       std::nullopt},
      {"act without an action", "send", undo("velto_card_act", {{"cardId", "c1"}, {"undo", true}}),
       std::nullopt},
      {"another tool", "send",
       undo("velto_card_undo", {{"cardId", "c1"}, {"action", "send"}, {"undo", true}}),
       std::nullopt},
      {"card id in another case", "send",
       undo("velto_card_act", {{"cardId", "C1"}, {"action", "send"}, {"undo", true}}),
       std::nullopt},
      {"card id missing", "send", undo("velto_card_act", {{"action", "send"}, {"undo", true}}),
       std::nullopt},
      {"undo the text true", "send",
       undo("velto_card_act", {{"cardId", "c1"}, {"action", "send"}, {"undo", "true"}}),
       std::nullopt},
      {"undo false", "send",
       undo("velto_card_act", {{"cardId", "c1"}, {"action", "send"}, {"undo", false}}),
       std::nullopt},
      {"empty input", "send", undo("velto_card_act", {}), std::nullopt},
      {"an action that is no draft's", "done",
       undo("velto_card_act", {{"cardId", "c1"}, {"action", "done"}, {"undo", true}}),
       std::nullopt},
      {"an action in another case", "Send",
       undo("velto_card_act", {{"cardId", "c1"}, {"action", "Send"}, {"undo", true}}),
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JSONValue held = heldDraft(c.action);
    // Replaces the whole undo, so nothing of the matching one from `heldDraft` can make a case
    // pass.
    held.object()->insertOrAssign("undo", c.undo);
    const auto draft = HeldDraft::make(held, "c1", kNow);
    // Wrapping the action in an optional lets a refusal and a wrong action be caught by one
    // comparison.
    EXPECT_EQ(draft ? std::optional(draft->action) : std::nullopt, c.expected);
  }
}

TEST(HeldDraft, ActionFallsBackToTheEffectOnlyWhenAbsent) {
  // Moves the action from the object into "effect". The undo's input still says "send", so the
  // draft is complete once the fallback finds it there.
  JSONValue fromEffect = heldDraft("send");
  fromEffect.object()->erase("action");
  fromEffect.object()->insertOrAssign("effect", JSONValue::Object{{"action", "send"}});
  EXPECT_TRUE(HeldDraft::make(fromEffect, "c1", kNow));

  // The copy keeps its valid "effect", so a fallback would succeed. Refusing shows that an action
  // of the wrong type is not treated as absent.
  JSONValue notAString = fromEffect;
  notAString.object()->insertOrAssign("action", 5);
  EXPECT_FALSE(HeldDraft::make(notAString, "c1", kNow));

  // A null member is still present, so it blocks the fallback just as the number does.
  JSONValue nullAction = fromEffect;
  nullAction.object()->insertOrAssign("action", nullptr);
  EXPECT_FALSE(HeldDraft::make(nullAction, "c1", kNow));
}

TEST(HeldDraft, RefusesWhatIsNoHeldAllow) {
  // One second past the limit with everything else valid, so the time alone is the reason for the
  // refusal.
  JSONValue late = heldDraft("send");
  late.object()->insertOrAssign("effectiveAt", timeAfterNow(seconds(121)));
  EXPECT_FALSE(HeldDraft::make(late, "c1", kNow));
  EXPECT_FALSE(HeldDraft::make(JSONValue(JSONValue::Object{}), "c1", kNow));
  EXPECT_FALSE(HeldDraft::make(JSONValue("send"), "c1", kNow));
}

// Undoing against the loopback fake Core server.
class HeldAllowUndoTest : public ::testing::Test {
 protected:
  // Makes a new client on each call. The server and the transport belong to the fixture, so what
  // they recorded can be read after the temporary client is gone.
  [[nodiscard]] ToolClient client() const {
    return ToolClient({.server = VeltoServer::fromOrigin(core.origin()),
                       .tokens = std::make_shared<FakeTokenProvider>(),
                       .http = VeltoHTTP(transport)});
  }

  FakeCoreServer core;
  std::shared_ptr<testing::RecordingTransport> transport =
      std::make_shared<testing::RecordingTransport>();
};

TEST_F(HeldAllowUndoTest, SendsTheStoredInputAndIgnoresTheAnswer) {
  // The answer is an array, not an object, so an undo that tried to read a result from it would
  // have nothing to find.
  core.on("POST", "/agent/api/v1/velto_waiting_undo", Reply::json(R"([1,"whatever"])"));
  // The nested members are given as "b" then "a", while the body expected below has "a" first:
  // keys are sorted when the input is written, at the inner level too.
  const JSONValue::Object input{{"cardId", "c1"}, {"nested", JSONValue::Object{{"b", 1}, {"a", 2}}}};
  const HeldAllow held{kNow, Tool("velto_waiting_undo"), input};

  held.undo(client());

  const RecordedRequest sent = core.lastRequest();
  EXPECT_EQ(sent.body, R"({"cardId":"c1","nested":{"a":2,"b":1}})");
  EXPECT_EQ(sent.header("authorization"), "Bearer token-1");
  // Matches exactly one recorded timeout, so it also shows that the undo made a single request.
  EXPECT_THAT(transport->timeouts(), ::testing::ElementsAre(30));
}

TEST_F(HeldAllowUndoTest, AFailedCallPassesThrough) {
  core.on("POST", "/agent/api/v1/velto_waiting_undo", Reply::withStatus(409));
  const HeldAllow held{kNow, Tool("velto_waiting_undo"), {}};
  try {
    held.undo(client());
    // Reached only if the undo returns normally; without it, a swallowed error would let the test
    // pass.
    ADD_FAILURE() << "undone";
  } catch (const VeltoError& error) {
    EXPECT_EQ(error.code, VeltoError::Code::conflict);
    EXPECT_EQ(error.status, 409);
  }
  // A conflict is reported at once and not tried again.
  EXPECT_EQ(core.requestCount(), 1u);
}

TEST_F(HeldAllowUndoTest, AnUndoWithoutAToolCallsNothing) {
  // Has to exist before the undo runs, so that the broken precondition is recorded for the check
  // below.
  ScopedContractRecorder contracts;
  const HeldAllow held{kNow, Tool(""), {}};
  // The call ends in an UnexpectedFailure and not a VeltoError: a broken precondition is a mistake
  // in the calling program, not an answer from the server.
  EXPECT_THROW(held.undo(client()), UnexpectedFailure);
  EXPECT_THAT(contracts.violations(),
              ::testing::Contains(IsViolation(ContractKind::precondition, "an undo names its tool",
                                              "VeltoClient/held_allow.cpp")));
  // Shows that the tool is checked before anything is sent.
  EXPECT_EQ(core.requestCount(), 0u);
}

}  // namespace
}  // namespace velto
