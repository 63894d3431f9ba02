/*
 * Turns the server's JSON for one piece of work into a ConversationWork and derives from its
 * fields what can be done with it: move it, stop it, draw attention to it or fold it away. JSON
 * goes through `read`, which gathers the fields into an Input and hands it to `make`; code that
 * already has the values can call `make` directly, and the same limits then apply. The questions
 * afterwards only read the stored fields and build on one another: foldsWhenDone relies on
 * needsAttention, and its postcondition also on canStop. A change to one of these rules can
 * therefore change when work folds.
 */
#include "client/conversations/conversation_work.h"

#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

using conversations_internal::firstPresent;
using conversations_internal::isOneOf;

bool isSpaceOrTab(char32_t scalar) { return scalar == U' ' || scalar == U'\t'; }

// A text kept only when it has 1 to `max` characters.
std::optional<std::string> bounded(std::optional<std::string> text, std::size_t max) {
  // A text that is too long is dropped whole rather than cut, so what is kept is always the full
  // text. An absent text stays absent.
  if (text && !reading::hasCharacters(*text, 1, max)) return std::nullopt;
  return text;
}

// A name kept unchanged unless only spaces and tabs or longer than `max` characters.
std::optional<std::string> name(std::optional<std::string> text, std::size_t max) {
  // The length test has a minimum of 0 because blank names are the first test's concern. A name
  // that is kept is not trimmed: " Ada " keeps its spaces.
  if (text && (text::allWhere(*text, &isSpaceOrTab) ||
               !reading::hasCharacters(*text, 0, max))) {
    return std::nullopt;
  }
  return text;
}

// Whether the questions are open or their linkage is not known.
bool questionsOpen(const std::optional<WorkQuestions>& questions) {
  // An "unknown" linkage counts as open even with an `openCount` of 0, so work is not treated as
  // done while its questions are uncertain. No questions at all means not open.
  return questions && (questions->openCount > 0 || questions->linkage == "unknown");
}

// Only an explicit true counts as waiting; work without progress is not waiting.
bool taskWaiting(const std::optional<WorkProgress>& progress) {
  return progress && progress->taskWaiting == true;
}

// Matches these two words exactly. foldsWhenDone applies it to both the stored and the effective
// state, so work that ended in another way stays unfolded.
bool completedOrFinished(std::string_view state) {
  return state == "completed" || state == "finished";
}

}  // namespace

// Builds the value from an Input and moves its texts and parts out of it. The results of the
// checks are not used here, so they do not pick another path through the function.
ConversationWork ConversationWork::make(Input input) {
  VELTO_PRE(isUUIDString(input.id) && isUUIDString(input.ownerID),
            "work and owner are Core UUIDs");
  VELTO_PRE(!input.state.empty(), "a work projection names its state");
  VELTO_PRE(input.requestDetails.size() <= maximumRequestDetails,
            "bounded owner request detail rows");
  VELTO_PRE(!input.retryTurnID || *input.retryTurnID > 0, "a Retry names a real turn");

  ConversationWork work;
  // Both ids are stored in lower case, so the same UUID written in different cases compares equal.
  // The source message and thread root ids are kept as given.
  work.id = text::lowercased(input.id);
  work.ownerID = text::lowercased(input.ownerID);
  work.sourceMessageID = std::move(input.sourceMessageID);
  work.threadRootID = std::move(input.threadRootID);
  work.deviceLabel = std::move(input.deviceLabel);
  work.state = std::move(input.state);
  work.executionState = std::move(input.executionState);
  work.delivery = std::move(input.delivery);
  work.deliveryIssue = std::move(input.deliveryIssue);
  work.privateResult = std::move(input.privateResult);
  work.sharedReply = std::move(input.sharedReply);
  work.questions = std::move(input.questions);
  work.requestDetails = std::move(input.requestDetails);
  work.waitingReason = std::move(input.waitingReason);
  work.waitingKind = std::move(input.waitingKind);
  work.waitingOwnerName = std::move(input.waitingOwnerName);
  work.lastActivityAt = input.lastActivityAt;
  work.taskOutcome = std::move(input.taskOutcome);
  work.needsInput = input.needsInput;
  work.progress = std::move(input.progress);
  work.updateDetail = std::move(input.updateDetail);
  work.interruptionNote = std::move(input.interruptionNote);
  work.retryTurnID = input.retryTurnID;
  // These limits are applied here as well as in `read`, so an Input filled in by other code cannot
  // bring in a longer name.
  work.harnessName = bounded(std::move(input.harnessName), maximumHarnessName);
  work.placement = bounded(std::move(input.placement), maximumPlacement);
  work.askedByName = bounded(std::move(input.askedByName), maximumName);
  work.askedByViewer = input.askedByViewer;
  work.agentName = name(std::move(input.agentName), maximumName);
  work.computerLost = input.computerLost;
  work.elsewhere = std::move(input.elsewhere);
  work.ownerName = name(std::move(input.ownerName), maximumName);
  if (input.agentID) work.agentID = lowercasedUUID(*input.agentID);
  work.levelName = bounded(std::move(input.levelName), maximumLevelName);
  work.log = std::move(input.log);
  if (input.latestSourceMessageID) {
    work.latestSourceMessageID = uuidStringOrNil(*input.latestSourceMessageID);
  }
  return work;
}

// Only the id, the owner and the state are required. Without one of them there is no work to show
// and the result is none; the fields after that are optional and do not cause a refusal here.
std::optional<ConversationWork> ConversationWork::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = reading::uuid(json["id"]);
  auto ownerID = reading::uuid(json["ownerId"]);
  auto state = JSONValue::readText(json["state"]);
  if (!id || !ownerID || !state) return std::nullopt;

  Input input;
  input.id = std::move(*id);
  input.ownerID = std::move(*ownerID);
  input.state = std::move(*state);
  input.sourceMessageID = JSONValue::readText(json["sourceMessageId"]);
  input.threadRootID = JSONValue::readText(json["threadRootId"]);
  input.deviceLabel = JSONValue::readText(json["deviceLabel"]);
  input.executionState = JSONValue::readText(json["executionState"]);
  input.delivery = WorkDelivery::read(json["delivery"]);
  input.deliveryIssue = reading::displayText(json["deliveryIssue"], maximumDeliveryIssue);
  input.privateResult = PrivateWorkResult::read(json["privateResult"]);
  // The key comes in two spellings, and both are passed so that either is found.
  input.sharedReply = SharedWorkReply::read(firstPresent(json, "shared_reply", "sharedReply"));
  input.questions = WorkQuestions::read(json["questions"]);
  input.requestDetails = WorkRequestDetail::readRows(json["requestDetails"]);
  input.waitingReason = JSONValue::readText(json["waitingReason"]);
  // When "waitingDetail" is missing or not an object, kind and owner name stay none. The waiting
  // reason above is read on its own and is kept.
  if (const JSONValueRef detail = json["waitingDetail"]; detail.object() != nullptr) {
    input.waitingKind = JSONValue::readText(detail["kind"]);
    input.waitingOwnerName = JSONValue::readText(detail["ownerName"]);
  }
  input.lastActivityAt = reading::time(json["lastActivityAt"]);
  input.taskOutcome = JSONValue::readText(json["taskOutcome"]);
  input.needsInput = reading::flag(json["needsInput"]);
  input.progress = WorkProgress::read(json["progress"]);
  input.updateDetail = WorkUpdateDetail::read(json["updateDetail"]);
  input.interruptionNote = JSONValue::readText(json["interruptionNote"]);
  // A turn of 0 or below is left out instead of passed on, which keeps the precondition in `make`
  // that a retry names a positive turn.
  if (const auto turn = json["retryTurnId"].intValue(); turn && *turn >= 1) {
    input.retryTurnID = *turn;
  }
  input.harnessName = reading::displayText(json["harnessName"], maximumHarnessName);
  input.placement = reading::displayText(json["placement"], maximumPlacement);
  input.askedByName = reading::displayText(json["askedByName"], maximumName);
  input.askedByViewer = reading::flag(json["askedByViewer"]);
  input.agentName = reading::displayText(json["agentName"], maximumName);
  input.computerLost = reading::flag(json["computerLost"]);
  input.elsewhere = WorkElsewhere::read(json["elsewhere"]);
  input.ownerName = reading::displayText(json["ownerName"], maximumName);
  input.agentID = reading::uuid(json["agentId"]);
  input.levelName = reading::displayText(json["levelName"], maximumLevelName);
  input.log = RunLog::read(json["log"]);
  input.latestSourceMessageID =
      conversations_internal::uuidKeepingCase(json["latestSourceMessageId"]);
  return make(std::move(input));
}

bool ConversationWork::isSettled(std::string_view state) { return isOneOf(settledStates, state); }

// The "stopping" test stands beside isLive so that work already being stopped is not offered for
// moving, whatever isLive says.
bool ConversationWork::canMove() const { return state != "stopping" && isLive(); }

// "stopping" is ruled out first; otherwise an open question or a waiting task would offer a second
// stop. After that, work that is no longer live can still be stopped: with state "completed" and a
// retryable delivery the answer is true.
bool ConversationWork::canStop() const {
  if (state == "stopping") return false;
  if (isLive() || taskWaiting(progress) || questionsOpen(questions)) return true;
  return delivery && delivery->retryable;
}

// A delivery needs attention in every state but "delivered" and "superseded". Without a delivery
// only the first line decides.
bool ConversationWork::needsAttention() const {
  if (isLive() || taskWaiting(progress) || questionsOpen(questions)) return true;
  return delivery && delivery->state != "delivered" && delivery->state != "superseded";
}

// True only when every sign says the work is over and nobody has to act. The checks sit in a
// lambda called on the spot, so each early return still passes through the postcondition below.
bool ConversationWork::foldsWhenDone() const {
  const bool folds = [&] {
    if (!completedOrFinished(state) || !completedOrFinished(effectiveState())) return false;
    if (needsAttention() || needsInput) return false;
    // An explicit false from the delivery blocks folding even if the progress says the task is
    // complete. A delivery that does not say is let through to the next step.
    if (delivery && delivery->taskComplete == false) return false;
    // The task state in the progress decides when there is one, and the delivery is asked only
    // otherwise. With `taskState` "running" and a delivery that says complete, the result is
    // false; with neither, it is false too.
    const bool taskComplete = progress && progress->taskState
                                  ? *progress->taskState == "complete"
                                  : delivery && delivery->taskComplete == true;
    if (!taskComplete) return false;
    // Stricter than needsAttention: a "superseded" delivery needs no attention but does not fold.
    // The `retryable` test also upholds the postcondition, since canStop is true for a retryable
    // delivery.
    if (!delivery || delivery->state != "delivered" || delivery->terminal != true ||
        !delivery->messageID || delivery->returnedToParent || delivery->retryable) {
      return false;
    }
    // For the optional fields here presence alone is enough to keep the work unfolded; their
    // content is not looked at.
    if (deliveryIssue || waitingReason || interruptionNote || retryTurnID || computerLost) {
      return false;
    }
    return !(log && log->takenOver);
  }();
  // Reads as "folding implies the rest", so it holds at once when `folds` is false. If another
  // reason to stop is added to canStop, the lambda needs a matching check or this fails.
  VELTO_POST(!folds || (isSettled(effectiveState()) && !needsAttention() && !canStop()),
             "only settled work that needs no one folds");
  return folds;
}

// Prefers the latest source message and falls back to the first one; none when the work has
// neither.
std::optional<std::string> ConversationWork::anchorMessageID() const {
  return latestSourceMessageID ? latestSourceMessageID : sourceMessageID;
}

// Gives a label only when the computer is lost and the label names a machine. An empty label or
// one equal to `veltoLabel` gives none.
std::optional<std::string> ConversationWork::lostMachine() const {
  if (!computerLost || !deviceLabel || deviceLabel->empty() || *deviceLabel == veltoLabel) {
    return std::nullopt;
  }
  return deviceLabel;
}

bool ConversationWork::repeatsPosted(std::optional<std::string_view> text,
                                     std::optional<std::string_view> posted) {
  if (!text || !posted) return false;
  const std::string_view first = text::trimmed(*text);
  const std::string_view second = text::trimmed(*posted);
  // Without this, two blank texts would be equal after trimming and count as a repeat.
  if (first.empty() || second.empty()) return false;
  if (first == second) return true;
  // Covers a text that was cut to `postedCutScalars` scalars: it repeats the post when the post
  // begins with it. A shorter text is no repeat just for being a prefix, and the test is one-way,
  // so a post that begins the text does not count.
  return text::scalarCount(first) == postedCutScalars && second.starts_with(first);
}

}  // namespace velto
