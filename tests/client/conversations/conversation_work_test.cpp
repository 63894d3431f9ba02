/*
 * Checks how a ConversationWork is built and what it then reports. read() turns a JSON projection
 * into a work or nothing and quietly drops unusable parts; make() applies its rules to an Input
 * and records a violation for those that must hold, yet still returns the work here. The later
 * tests change fields straight on a built work and ask whether it is live, may stop or move, needs
 * attention or folds. Where a recorder is in scope, an empty list of violations means the input
 * was handled as ordinary.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/conversations/conversation_work.h"
#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

// Upper case makes the treatment of letters visible: work, agent and device ids come back in lower
// case, while latestSourceMessageID keeps the case it was given.
constexpr const char* kUpperWork = "0A0A0A0A-0000-4000-8000-00000000000A";
constexpr const char* kOwner = "0b0b0b0b-0000-4000-8000-00000000000b";
constexpr const char* kUpperSource = "0C0C0C0C-0000-4000-8000-00000000000C";

// A projection with the three members it needs and `extra` members after them.
std::optional<ConversationWork> readWork(const std::string& extra,
                                         const std::string& id = kUpperWork) {
  // extra is pasted in after the state, so non-empty text must begin with a comma; the id is
  // pasted in unescaped.
  return ConversationWork::read(JSONValue::parse(R"({"id":")" + id + R"(","ownerId":")" + kOwner +
                                                 R"(","state":"running")" + extra + "}"));
}

TEST(ConversationWorkRead, NeedsIdOwnerAndState) {
  ScopedContractRecorder contracts;
  // Not an object, an id that is no UUID, no owner, and a state of blanks. Each gives nullopt and
  // records no violation, since unreadable data is not treated as a broken contract.
  for (const char* json :
       {R"([])", R"({"id":"w","ownerId":"0b0b0b0b-0000-4000-8000-00000000000b","state":"x"})",
        R"({"id":"0b0b0b0b-0000-4000-8000-00000000000b","state":"x"})",
        R"({"id":"0b0b0b0b-0000-4000-8000-00000000000b",
            "ownerId":"0b0b0b0b-0000-4000-8000-00000000000b","state":"   "})"}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(ConversationWork::read(JSONValue::parse(json)), std::nullopt);
  }
  const auto numbered = ConversationWork::read(JSONValue::parse(
      R"({"id":"0b0b0b0b-0000-4000-8000-00000000000b",
          "ownerId":"0b0b0b0b-0000-4000-8000-00000000000b","state":12})"));
  ASSERT_TRUE(numbered);
  // A number is accepted for state and turned into its text.
  EXPECT_EQ(numbered->state, "12");
  EXPECT_TRUE(contracts.violations().empty());
}

TEST(ConversationWorkRead, ReadsMembersByTheirRules) {
  // Some lengths sit at the edge of their rules: 61 characters of harnessName are too many, while
  // 40 of levelName and 80 of deliveryIssue are still kept. Text that is too long is dropped
  // whole, not cut.
  const auto work = readWork(
      std::string(R"(,"latestSourceMessageId":")") + kUpperSource + R"(",
      "agentId":")" + kUpperSource + R"(","sourceMessageId":" m1 ","executionState":"completed",
      "waitingDetail":{"kind":"approval","ownerName":"Ada"},"needsInput":"yes",
      "askedByViewer":true,"computerLost":true,"deviceLabel":"Studio",
      "lastActivityAt":"2024-05-01T10:00:00Z","harnessName":")" + std::string(61, 'h') + R"(",
      "levelName":")" + std::string(40, 'l') + R"(","deliveryIssue":")" + std::string(80, 'd') +
      R"(","delivery":{"state":"delivered"})");
  ASSERT_TRUE(work);
  EXPECT_EQ(work->id, "0a0a0a0a-0000-4000-8000-00000000000a");
  EXPECT_EQ(work->latestSourceMessageID, kUpperSource);
  EXPECT_EQ(work->agentID, "0c0c0c0c-0000-4000-8000-00000000000c");
  EXPECT_EQ(work->sourceMessageID, "m1");
  EXPECT_EQ(work->executionState, "completed");
  EXPECT_EQ(work->waitingKind, "approval");
  EXPECT_EQ(work->waitingOwnerName, "Ada");
  // The text yes is not a JSON true, so the flag stays false.
  EXPECT_FALSE(work->needsInput);
  EXPECT_TRUE(work->askedByViewer);
  EXPECT_TRUE(work->computerLost);
  EXPECT_TRUE(work->lastActivityAt);
  EXPECT_EQ(work->harnessName, std::nullopt);
  EXPECT_EQ(work->levelName, std::string(40, 'l'));
  EXPECT_EQ(work->deliveryIssue, std::string(80, 'd'));
  ASSERT_TRUE(work->delivery);
  EXPECT_EQ(work->delivery->state, "delivered");

  EXPECT_EQ(readWork(R"(,"deliveryIssue":")" + std::string(81, 'd') + "\"")->deliveryIssue,
            std::nullopt);
}

TEST(ConversationWorkRead, RetryNamesATurnOfOneOrMore) {
  // A turn must be a JSON whole number of 1 or more. The string "3" is refused, although state
  // does accept a number in place of text.
  const struct {
    const char* value;
    std::optional<std::int64_t> turn;
  } cases[] = {{"3", 3}, {"0", std::nullopt}, {"-2", std::nullopt}, {"2.5", std::nullopt},
               {R"("3")", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(readWork(std::string(R"(,"retryTurnId":)") + c.value)->retryTurnID, c.turn);
  }
}

TEST(ConversationWorkRead, ReadsItsParts) {
  // The \t in this raw string reaches the JSON parser as an escape and becomes a tab, so ownerName
  // is blank and reads as absent, while Robin loses its surrounding spaces.
  const auto work = readWork(std::string(R"(,
      "privateResult":{"text":"kept","sharing":"Ask first"},
      "shared_reply":{"space_id":"01HZX3Q9ABCDEFGHJKMNPQRSTV","space_name":"Team",
                      "message_id":")") + kOwner + R"(","root_id":")" + kOwner + R"(",
                      "named_discussion":true},
      "questions":{"openCount":1,"replyReceivedCount":0,"linkage":"published"},
      "requestDetails":{"schema":"velto-request-details/v1","rows":[{"label":"Due","value":"Friday"}]},
      "updateDetail":{"action":"run_velto_upgrade","requiredVersion":"2.0.0"},
      "elsewhere":{"deviceId":")" + kUpperSource + R"(","label":"Laptop"},
      "agentName":"  Robin  ","ownerName":"\t")");
  ASSERT_TRUE(work);
  EXPECT_EQ(work->privateResult, (PrivateWorkResult{"kept", "Ask first"}));
  ASSERT_TRUE(work->sharedReply);
  EXPECT_EQ(work->sharedReply->spaceName, "Team");
  ASSERT_TRUE(work->questions);
  EXPECT_EQ(work->questions->openCount, 1);
  EXPECT_THAT(work->requestDetails, ::testing::ElementsAre(WorkRequestDetail{"Due", "Friday"}));
  ASSERT_TRUE(work->updateDetail);
  EXPECT_EQ(work->updateDetail->requiredVersion, "2.0.0");
  EXPECT_EQ(work->elsewhere,
            (WorkElsewhere{"0c0c0c0c-0000-4000-8000-00000000000c", "Laptop"}));
  EXPECT_EQ(work->agentName, "Robin");
  EXPECT_EQ(work->ownerName, std::nullopt);

  // A present snake_case key decides even when its value is unusable.
  const auto shadowed = readWork(std::string(R"(,"shared_reply":{},"sharedReply":{
      "space_id":"01HZX3Q9ABCDEFGHJKMNPQRSTV","space_name":"Team","message_id":")") + kOwner +
      R"(","root_id":")" + kOwner + R"(","named_discussion":true})");
  EXPECT_EQ(shadowed->sharedReply, std::nullopt);
  // Unreadable parts are simply absent.
  const auto broken = readWork(R"(,"privateResult":{"text":""},"questions":{"linkage":"x"},
      "updateDetail":{"action":"reboot"},"elsewhere":{"label":"x"},"requestDetails":[])");
  // The work must survive its broken parts: an empty result text, a linkage and an action that are
  // not accepted, a place without a device id, and request details given as a list instead of an
  // object.
  ASSERT_TRUE(broken);
  EXPECT_FALSE(broken->privateResult || broken->questions || broken->updateDetail ||
               broken->elsewhere);
  EXPECT_TRUE(broken->requestDetails.empty());
}

TEST(ConversationWorkMake, AppliesItsRulesAndReportsBrokenOnes) {
  ScopedContractRecorder contracts;
  // These limits are soft: a text that is blank or too long, or a latest source that is no UUID,
  // becomes absent. 200 characters of askedByName stay, but 301 of placement do not.
  const ConversationWork work = ConversationWork::make(
      {.id = kUpperWork, .ownerID = kOwner, .state = "running", .harnessName = "",
       .placement = std::string(301, 'p'), .askedByName = std::string(200, 'a'),
       .agentName = " \t ", .ownerName = "\nAda\n", .agentID = kUpperSource,
       .levelName = std::string(41, 'l'), .latestSourceMessageID = "not-a-uuid"});
  EXPECT_EQ(work.id, "0a0a0a0a-0000-4000-8000-00000000000a");
  EXPECT_EQ(work.harnessName, std::nullopt);
  EXPECT_EQ(work.placement, std::nullopt);
  EXPECT_EQ(work.askedByName, std::string(200, 'a'));
  EXPECT_EQ(work.agentName, std::nullopt);
  EXPECT_EQ(work.ownerName, "\nAda\n");  // newlines are not trimmed here
  EXPECT_EQ(work.agentID, "0c0c0c0c-0000-4000-8000-00000000000c");
  EXPECT_EQ(work.levelName, std::nullopt);
  EXPECT_EQ(work.latestSourceMessageID, std::nullopt);
  EXPECT_EQ(ConversationWork::make({.id = kUpperWork, .ownerID = kOwner, .state = "s",
                                    .agentName = std::string(201, 'n'),
                                    .latestSourceMessageID = kUpperSource}),
            ConversationWork::make({.id = kUpperWork, .ownerID = kOwner, .state = "s",
                                    .latestSourceMessageID = kUpperSource}));
  EXPECT_TRUE(contracts.violations().empty());

  // Four hard rules are broken at once: an id that is no UUID, no state, 65 rows and a retry of 0.
  const ConversationWork broken = ConversationWork::make(
      {.id = "w", .ownerID = kOwner, .retryTurnID = 0,
       .requestDetails = std::vector<WorkRequestDetail>(65, WorkRequestDetail{"l", "v"})});
  // The values are kept as given after being reported, in contrast to the soft limits above, which
  // clear them.
  EXPECT_EQ(broken.id, "w");
  EXPECT_EQ(broken.retryTurnID, 0);
  EXPECT_EQ(broken.requestDetails.size(), 65u);
  using ::testing::ElementsAre;
  const char* file = "VeltoClient/conversation_work.cpp";
  // ElementsAre fixes the order of the reports too: ids, state, rows, then the retry turn,
  // although the Input above names the retry before the rows.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "work and owner are Core UUIDs",
                                      file),
                          IsViolation(ContractKind::precondition,
                                      "a work projection names its state", file),
                          IsViolation(ContractKind::precondition,
                                      "bounded owner request detail rows", file),
                          IsViolation(ContractKind::precondition, "a Retry names a real turn",
                                      file)));
}

// Work that is done in every way that lets it fold away.
ConversationWork foldingWork() {
  // The starting point for the fold test, which spoils one condition at a time. What is left unset
  // here, such as needsInput or questions, does not stand in the way of folding.
  WorkProgress progress;
  progress.requestID = "r1";
  progress.state = "completed";
  progress.taskState = "complete";
  WorkDelivery delivery;
  delivery.state = "delivered";
  delivery.terminal = true;
  delivery.messageID = kUpperSource;
  return ConversationWork::make({.id = kUpperWork, .ownerID = kOwner, .state = "completed",
                                 .progress = progress, .executionState = "completed",
                                 .delivery = delivery});
}

TEST(ConversationWorkFacts, FoldsOnlyWhenEveryConditionHolds) {
  ScopedContractRecorder contracts;
  const ConversationWork done = foldingWork();
  EXPECT_TRUE(done.foldsWhenDone());
  EXPECT_FALSE(done.needsAttention());
  EXPECT_FALSE(done.canStop());
  // finished is accepted like completed, for both the state and the execution state.
  EXPECT_EQ(ConversationWork::make({.id = kUpperWork, .ownerID = kOwner, .state = "finished",
                                    .progress = done.progress, .executionState = "finished",
                                    .delivery = done.delivery})
                .foldsWhenDone(),
            true);

  // Each case makes one change to work that folds, so a case that still folds points at the lost
  // condition. A delivery saying the task is not complete overrules progress that says it is, and
  // without progress a delivery that is silent about the task is not enough.
  const struct {
    const char* name;
    std::function<void(ConversationWork&)> change;
  } cases[] = {
      {"state failed", [](ConversationWork& w) { w.state = "failed"; }},
      {"execution still running", [](ConversationWork& w) { w.executionState = "running"; }},
      {"execution failed", [](ConversationWork& w) { w.executionState = "failed"; }},
      {"needs input", [](ConversationWork& w) { w.needsInput = true; }},
      {"task not complete by progress", [](ConversationWork& w) { w.progress->taskState = "open"; }},
      {"no progress and no task completion", [](ConversationWork& w) { w.progress.reset(); }},
      {"delivery says the task is not complete",
       [](ConversationWork& w) { w.delivery->taskComplete = false; }},
      {"no delivery", [](ConversationWork& w) { w.delivery.reset(); }},
      {"delivery not terminal", [](ConversationWork& w) { w.delivery->terminal.reset(); }},
      {"delivery without a message", [](ConversationWork& w) { w.delivery->messageID.reset(); }},
      {"returned to the parent", [](ConversationWork& w) { w.delivery->returnedToParent = true; }},
      {"delivery retryable", [](ConversationWork& w) { w.delivery->retryable = true; }},
      {"delivery withheld", [](ConversationWork& w) { w.delivery->state = "withheld"; }},
      {"a delivery issue", [](ConversationWork& w) { w.deliveryIssue = "space_archived"; }},
      {"a waiting reason", [](ConversationWork& w) { w.waitingReason = "approval"; }},
      {"an interruption note", [](ConversationWork& w) { w.interruptionNote = "stopped"; }},
      {"a retry turn", [](ConversationWork& w) { w.retryTurnID = 4; }},
      {"computer lost", [](ConversationWork& w) { w.computerLost = true; }},
      {"task waiting", [](ConversationWork& w) { w.progress->taskWaiting = true; }},
      {"open questions",
       [](ConversationWork& w) { w.questions = WorkQuestions{1, 0, "published", {}}; }},
      {"questions not linked",
       [](ConversationWork& w) { w.questions = WorkQuestions{0, 0, "unknown", {}}; }},
      {"taken over", [](ConversationWork& w) {
         w.log = RunLog::make({}, RunLog::Work::item, false, false, {}, false, {}, {}, 0, {}, {},
                              RunLog::TakenOver{"Ada", {}}, {}, {});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConversationWork work = done;
    c.change(work);
    EXPECT_FALSE(work.foldsWhenDone());
  }
  // Completion may come from the delivery when the progress names no task state.
  ConversationWork byDelivery = done;
  // The progress stays but no longer names a task state, so taskComplete on the delivery is the
  // one thing left that says the task is done.
  byDelivery.progress->taskState.reset();
  byDelivery.delivery->taskComplete = true;
  EXPECT_TRUE(byDelivery.foldsWhenDone());
  EXPECT_TRUE(contracts.violations().empty());
}

TEST(ConversationWorkFacts, LiveStopMoveAndAttention) {
  // Three deliveries for settled work: exhausted asks for attention but gives nothing to stop,
  // superseded asks for nothing, and retryable both asks for attention and can be stopped.
  WorkDelivery exhausted;
  exhausted.state = "exhausted";
  WorkDelivery superseded;
  superseded.state = "superseded";
  WorkDelivery retryable;
  retryable.state = "pending";
  retryable.id = kUpperSource;
  retryable.retryable = true;
  WorkProgress waiting;
  waiting.taskWaiting = true;
  // Fills in the two ids, so a case lists just what it is about.
  const auto work = [](ConversationWork::Input input) {
    input.id = kUpperWork;
    input.ownerID = kOwner;
    return ConversationWork::make(std::move(input));
  };
  // The execution state outranks the state: completed with a busy execution is live, running with
  // a failed one is not. Live work can be moved and stopped, except while stopping. Settled work
  // can still be stopped when a task waits, questions are open or the delivery may be retried. The
  // spelling Completed is not recognised as settled, so it counts as live.
  const struct {
    const char* name;
    ConversationWork work;
    bool live, canMove, canStop, needsAttention;
  } cases[] = {
      {"running", work({.state = "running"}), true, true, true, true},
      {"completed but the execution runs", work({.state = "completed", .executionState = "busy"}),
       true, true, true, true},
      {"running but the execution failed", work({.state = "running", .executionState = "failed"}),
       false, false, false, false},
      {"stopping while live", work({.state = "stopping"}), true, false, false, true},
      {"stood down", work({.state = "stood_down"}), false, false, false, false},
      {"settled, task waiting", work({.state = "failed", .progress = waiting}), false, false, true,
       true},
      {"settled, questions open",
       work({.state = "failed", .questions = WorkQuestions{2, 0, "published", {}}}), false, false,
       true, true},
      {"settled, delivery exhausted", work({.state = "completed", .delivery = exhausted}), false,
       false, false, true},
      {"settled, delivery superseded", work({.state = "completed", .delivery = superseded}), false,
       false, false, false},
      {"settled, delivery retryable", work({.state = "interrupted", .delivery = retryable}), false,
       false, true, true},
      {"states compare exactly", work({.state = "Completed"}), true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.work.isLive(), c.live);
    EXPECT_EQ(c.work.canMove(), c.canMove);
    EXPECT_EQ(c.work.canStop(), c.canStop);
    EXPECT_EQ(c.work.needsAttention(), c.needsAttention);
    // None of these fold, not even those that need no attention: stood-down work, for one, has no
    // delivery.
    EXPECT_FALSE(c.work.foldsWhenDone());
  }
}

TEST(ConversationWorkFacts, AnchorAndLostMachine) {
  ConversationWork work = ConversationWork::make(
      {.id = kUpperWork, .ownerID = kOwner, .sourceMessageID = "m1", .deviceLabel = "Studio",
       .state = "running", .computerLost = true});
  EXPECT_EQ(work.anchorMessageID(), "m1");
  EXPECT_EQ(work.lostMachine(), "Studio");
  // The latest source takes precedence over sourceMessageID, which is still m1.
  work.latestSourceMessageID = kUpperSource;
  EXPECT_EQ(work.anchorMessageID(), kUpperSource);
  // The label Velto is not reported as a lost machine, although computerLost is still true.
  work.deviceLabel = "Velto";
  EXPECT_EQ(work.lostMachine(), std::nullopt);
  work.deviceLabel.reset();
  EXPECT_EQ(work.lostMachine(), std::nullopt);
  // The label is put back first, so that clearing computerLost is the sole reason for the empty
  // result.
  work.deviceLabel = "Studio";
  work.computerLost = false;
  EXPECT_EQ(work.lostMachine(), std::nullopt);
  work.sourceMessageID.reset();
  work.latestSourceMessageID.reset();
  EXPECT_EQ(work.anchorMessageID(), std::nullopt);
}

TEST(ConversationWorkFacts, RepeatsPosted) {
  // A text of 2000 scalars is taken as cut off at that length, so a post that begins with it
  // counts as a repeat. One of 1999 is taken as whole and must equal the post.
  const std::string cut(2000, 'x');
  const std::string short1999(1999, 'x');
  // The text is trimmed before it is measured: a space, 2000 x and a newline make 2002 characters
  // but count as 2000. Blank texts do not count as repeats, even when both sides are equal.
  const struct {
    const char* name;
    std::optional<std::string> text, posted;
    bool repeats;
  } cases[] = {
      {"equal once trimmed", " Done.\n", "Done.", true},
      {"different", "Done.", "Done!", false},
      {"no text", std::nullopt, "Done.", false},
      {"no post", "Done.", std::nullopt, false},
      {"a blank text", " \n", " \n", false},
      {"a blank post", "Done.", "  ", false},
      {"a cut text the post continues", cut, cut + "yz", true},
      {"a cut text trimmed to 2000 scalars", " " + cut + "\n", cut + "yz", true},
      {"1999 scalars the post continues", short1999, short1999 + "yz", false},
      {"1999 scalars, equal", short1999, short1999, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConversationWork::repeatsPosted(c.text, c.posted), c.repeats);
  }
}

}  // namespace
}  // namespace velto
