/*
 * Checks the sentences shown for a piece of conversation work: its delivery, delivery issue,
 * waiting reason, lost computer, watchers and needed update. Tests of the work itself fill a
 * ConversationWork::Input, pass it through ConversationWork::make and compare the result with a
 * full literal, so a change of wording has to be made here too. Where there is nothing to say the
 * answer is std::nullopt, not an empty string. Two tests also use a ScopedContractRecorder, which
 * must exist before the calls whose reports it collects.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/conversation_work.h"
#include "client/conversations/work_update_detail.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

constexpr const char* kWork = "0a0a0a0a-0000-4000-8000-00000000000a";

// Sets just the id, owner and state; everything else keeps its default, so each test adds only the
// fields its sentence depends on. The same UUID serves as both id and owner because no sentence
// contains either.
ConversationWork::Input workInput(std::string state = "completed") {
  return {.id = kWork, .ownerID = kWork, .state = std::move(state)};
}

// Leaves the flags at their defaults. The table below relies on those being false, as its plain
// rows must reach the wording of the state alone.
WorkDelivery deliveryIn(std::string state) {
  WorkDelivery delivery;
  delivery.state = std::move(state);
  return delivery;
}

// The rows fix an order of precedence. A result returned to the parent wins over the state, so
// even "exhausted" reads as included in the response. Within "delivered", a recovered reply comes
// before the plain result wording.
TEST(WorkWords, DeliveryWords) {
  const auto words = [](WorkDelivery delivery, bool needsInput = false,
                        std::optional<WorkQuestions> questions = std::nullopt) {
    ConversationWork::Input input = workInput();
    input.needsInput = needsInput;
    input.delivery = std::move(delivery);
    input.questions = std::move(questions);
    return ConversationWork::make(std::move(input)).deliveryWords();
  };
  // Sets two flags together, since the "Result shared." wording needs both. terminalOnly below has
  // just the first and gets "Selected update shared." instead.
  const auto final = [](WorkDelivery delivery) {
    delivery.terminal = true;
    delivery.taskComplete = true;
    return delivery;
  };
  // Takes a pointer to member, so one helper can set whichever bool flag a row names. It works on
  // a copy and returns it, which lets calls be nested to set two flags.
  const auto with = [](WorkDelivery delivery, bool WorkDelivery::*flag) {
    delivery.*flag = true;
    return delivery;
  };
  WorkDelivery terminalOnly = deliveryIn("delivered");
  terminalOnly.terminal = true;
  // One open question and no replies received. With needsInput set this gives "Question shared.";
  // the row with 0 open and 1 received falls back to "Result shared."
  const WorkQuestions open{1, 0, "published", {}};
  // The sentences are computed while the table is built, before the loop runs. The trace therefore
  // names the row of a failed comparison, but not of a failure inside make or deliveryWords.
  const struct {
    const char* name;
    std::optional<std::string> words;
    std::optional<std::string> expected;
  } cases[] = {
      {"returned, complete, whatever the state",
       words(with(with(deliveryIn("exhausted"), &WorkDelivery::returnedToParent),
                  &WorkDelivery::responseComplete)),
       "Included in Velto’s response."},
      {"returned, withheld",
       words(with(with(deliveryIn("delivered"), &WorkDelivery::returnedToParent),
                  &WorkDelivery::responseWithheld)),
       "Returned to Velto; response withheld."},
      {"returned, pending", words(with(deliveryIn("delivered"), &WorkDelivery::returnedToParent)),
       "Returned to Velto; response pending."},
      {"pending, final", words(final(deliveryIn("pending"))),
       "The selected result is saved; sharing is pending."},
      {"retrying", words(deliveryIn("retrying")), "Sharing the selected update."},
      {"delivered, recovered", words(with(final(deliveryIn("delivered")), &WorkDelivery::recovered)),
       "Reply recovered; earlier notice retained."},
      {"delivered, a question", words(final(deliveryIn("delivered")), true, open),
       "Question shared."},
      {"delivered, input needed but no open question",
       words(final(deliveryIn("delivered")), true, WorkQuestions{0, 1, "published", {}}),
       "Result shared."},
      {"delivered, final", words(final(deliveryIn("delivered"))), "Result shared."},
      {"delivered, terminal without task completion", words(terminalOnly),
       "Selected update shared."},
      {"withheld", words(deliveryIn("withheld")), "Result sharing withheld."},
      {"outcome unknown", words(deliveryIn("outcome_unknown")),
       "Checking whether the selected result was shared."},
      {"exhausted", words(deliveryIn("exhausted")), "Result sharing needs attention."},
      {"superseded", words(deliveryIn("superseded")),
       "A later selected update replaces this update."},
      {"a state the client does not know", words(deliveryIn("lost")), std::nullopt},
      {"no delivery", ConversationWork::make(workInput()).deliveryWords(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.words, c.expected);
  }
}

// Several codes share one sentence, and codes are matched exactly: "stopped" has its own words,
// while "Stopped" gets the general sentence for an unknown issue. No issue gives no words.
TEST(WorkWords, DeliveryIssueWords) {
  const char* kStopped = "This task was stopped. The result remains private.";
  const char* kRetries = "Automatic sharing retries ended. The saved result is available privately.";
  const struct {
    std::optional<std::string> issue;
    std::optional<std::string> words;
  } cases[] = {
      {"audience_scope_changed",
       "The conversation’s audience or access changed. The result remains private."},
      {"task_stopped", kStopped},
      {"stopped", kStopped},
      {"authority_revoked", "The task’s authority ended. The result remains private."},
      {"selection_invalid", "The selected report needs correction before it can be shared."},
      {"retries_exhausted", kRetries},
      {"retry_exhausted", kRetries},
      {"delivery_retry_exhausted", kRetries},
      {"Stopped",
       "The selected result could not be shared. Open the private conversation for its "
       "disposition."},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // The "none" is only a label for the trace; the input below still receives the empty optional.
    SCOPED_TRACE(c.issue.value_or("none"));
    ConversationWork::Input input = workInput();
    input.deliveryIssue = c.issue;
    EXPECT_EQ(ConversationWork::make(std::move(input)).deliveryIssueWords(), c.words);
  }
}

TEST(WorkWords, WaitingWords) {
  // Overwrites id, owner, state and reason after taking the input, so a row passes only the fields
  // that shape its sentence, and a value it gave for one of those four would be lost.
  const auto words = [](std::optional<std::string> reason, ConversationWork::Input input) {
    input.id = kWork;
    input.ownerID = kWork;
    input.state = "running";
    input.waitingReason = std::move(reason);
    return ConversationWork::make(std::move(input)).waitingWords();
  };
  // Shared ending of the update sentences, so those rows differ only in how the computer is named.
  const char* kUpdate = " needs a Velto update before it can answer.";
  // The update rows show how the name is built. "  Ada Lovelace" with Studio gives "Ada's Studio";
  // an owner name with an at sign is left out, giving "Studio"; no label gives "Ada's computer".
  // The label "Velto" counts as no label. A waitingKind then swaps the whole sentence, not the
  // name. A reason outside the known ones gets a general sentence, unlike an unknown delivery
  // state, which gets none.
  const struct {
    const char* name;
    std::optional<std::string> words;
    std::optional<std::string> expected;
  } cases[] = {
      {"no reason", words(std::nullopt, {}), std::nullopt},
      {"harness not on the machine, none named", words("harness_not_on_machine", {}),
       "Waiting for The harness asked for on the selected computer. It never runs on another "
       "harness."},
      {"harness not on the machine", words("harness_not_on_machine", {.harnessName = "Codex"}),
       "Waiting for Codex on the selected computer. It never runs on another harness."},
      {"no runtime", words("harness_no_runtime", {.harnessName = "Codex"}),
       "Codex can't take this yet, so it waits. It never runs on another harness."},
      {"signed out", words("signed_out", {}), "The selected computer is signed out."},
      {"paused", words("paused", {}), "The selected computer is paused."},
      {"work disabled", words("work_disabled", {}),
       "The selected computer is not taking assistant work."},
      {"offline", words("offline", {}), "Waiting for the selected computer to reconnect."},
      {"another reason", words("queue_full", {}), "Waiting for the selected computer."},
      {"update, owner and computer",
       words("update_required", {.deviceLabel = "Studio", .waitingOwnerName = "  Ada Lovelace"}),
       std::string("Ada's Studio") + kUpdate},
      {"update, owner name with an at sign",
       words("update_required", {.deviceLabel = "Studio", .waitingOwnerName = "ada@example.com"}),
       std::string("Studio") + kUpdate},
      {"update, owner only", words("update_required", {.waitingOwnerName = "Ada"}),
       std::string("Ada's computer") + kUpdate},
      {"update, the Velto label and no owner", words("update_required", {.deviceLabel = "Velto"}),
       std::string("The computer that would answer") + kUpdate},
      {"update, assistant setup",
       words("update_required", {.deviceLabel = "Studio", .waitingKind = "claude_setup"}),
       "Studio needs its assistant setup finished before it can answer."},
      {"update, checking", words("update_required", {.waitingKind = "checking"}),
       "Checking The computer that would answer before this can start."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.words, c.expected);
  }
}

// Leading spaces are skipped and the word ends at the next space; a tab stays inside it. There is
// no length limit, and a name that is blank or contains an at sign gives none.
TEST(WorkWords, OwnerFirstWordSplitsAtSpacesOnly) {
  EXPECT_EQ(ConversationWork::ownerFirstWord("  Ada Lovelace"), "Ada");
  EXPECT_EQ(ConversationWork::ownerFirstWord("Ada\tLovelace"), "Ada\tLovelace");
  EXPECT_EQ(ConversationWork::ownerFirstWord(std::string(300, 'a')), std::string(300, 'a'));
  EXPECT_EQ(ConversationWork::ownerFirstWord("   "), std::nullopt);
  EXPECT_EQ(ConversationWork::ownerFirstWord("a@b"), std::nullopt);
}

TEST(WorkWords, LostAndWatchers) {
  // The fields are changed on the finished value from here on. The words are worked out from the
  // current fields at each call, so make need not run again.
  ConversationWork work = ConversationWork::make(workInput("failed"));
  work.computerLost = true;
  work.deviceLabel = "Studio";
  EXPECT_EQ(work.lostWords(), "Studio went offline. Nobody stopped it.");
  // "Velto" is not taken as a computer's name, so the sentence falls back to "The computer".
  work.deviceLabel = "Velto";
  EXPECT_EQ(work.lostWords(), "The computer went offline. Nobody stopped it.");
  // The next two checks each take away one condition, first the failed state and then the lost
  // flag, to show that both are needed.
  work.state = "running";
  EXPECT_EQ(work.lostWords(), std::nullopt);
  work.computerLost = false;
  work.state = "failed";
  EXPECT_EQ(work.lostWords(), std::nullopt);

  // Created after the checks on lostWords, so the final expectation covers only the making of the
  // log and the calls to watchersWords.
  ScopedContractRecorder contracts;
  RunLog log = RunLog::make({}, RunLog::Work::item, true, true, {}, false, {}, {}, 0, {}, {}, {},
                            {}, "Ada and Ben follow this");
  // The work gets its own copy of the log, so the reset further down changes only that copy.
  work.log = log;
  // The state is "failed" again at this point. The watchers are set and the argument is true, so
  // the settled state alone keeps the words back.
  EXPECT_EQ(work.watchersWords(true), std::nullopt);  // settled
  work.state = "running";
  EXPECT_EQ(work.watchersWords(true), "Ada and Ben follow this");
  EXPECT_EQ(work.watchersWords(false), std::nullopt);
  // Removes the last condition: with the work running and the argument true, a log without
  // watchers gives none and reports nothing.
  work.log->watchers.reset();
  EXPECT_EQ(work.watchersWords(true), std::nullopt);
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

// Each sentence starts from the action, and the known versions are added after it in a fixed
// order: observed, then required or latest.
TEST(WorkWords, UpdateDetailWords) {
  const struct {
    const char* name;
    // Filled by position: action, component, observed, required and published version. The
    // component picks the name before the observed version, "Velto CLI" for cli and "Velto app"
    // for desktop or none.
    WorkUpdateDetail detail;
    std::string words;
  } cases[] = {
      {"none, latest app only", {"none", {}, {}, {}, "2.1.0"},
       "Velto is checking this computer. This request resumes automatically when it is ready. "
       "Latest app: 2.1.0."},
      {"open the machine, the CLI seen", {"open_machine", "cli", "1.0.0", {}, {}},
       "On Studio, open Connect apps in Velto and finish the Claude Code setup. Velto CLI 1.0.0."},
      {"install the CLI, the app seen, a helper required",
       {"install_cli", "desktop", "1.0.0", "1.4.0", {}},
       "Update Velto on Studio to install its bundled command-line helper. Velto app 1.0.0. "
       "Required helper: 1.4.0."},
      {"upgrade", {"run_velto_upgrade", {}, {}, {}, {}},
       "Update Velto on Studio. If the Velto CLI was installed separately, run velto upgrade "
       "there."},
      {"check for an app update, no component", {"check_app_update", {}, "3.0.0", {}, {}},
       "On Studio, choose Velto → Check for updates, install the update, then reopen Velto. You "
       "do not need to send this request again. Velto app 3.0.0."},
  };
  // Reports add up in this one recorder, so the check for none has to come before the call with an
  // empty name.
  ScopedContractRecorder contracts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.detail.words("Studio"), c.words);
  }
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
  // An empty computer name is reported, yet the sentence is still built. The name is simply put in
  // as it is, which leaves the two spaces after "on".
  EXPECT_EQ((WorkUpdateDetail{"install_cli", {}, {}, {}, {}}.words("")),
            "Update Velto on  to install its bundled command-line helper.");
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(IsViolation(ContractKind::precondition,
                                                 "the computer needing attention",
                                                 "VeltoClient/work_words.cpp")));
}
}  // namespace
}  // namespace velto
