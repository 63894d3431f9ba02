// ConversationWork: the projection of one task delegated from a conversation, as the page
// of that conversation and the work's own read carry it: whose work it is, where it came
// from and runs, its state and what it waits for, its questions, the delivery of its result
// and the facts derived from them (live, can stop or move, needs attention, folds away).
//
// Not for the words shown for the work (work_words.cpp); the page holds these values as read.
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_WORK_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_WORK_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/agents/run_log.h"
#include "client/conversations/private_work_result.h"
#include "client/conversations/shared_work_reply.h"
#include "client/conversations/work_delivery.h"
#include "client/conversations/work_elsewhere.h"
#include "client/conversations/work_questions.h"
#include "client/conversations/work_request_detail.h"
#include "client/conversations/work_update_detail.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/work_progress.h"

namespace velto {

// One delegated task's work, identified by `id`; compared field by field. Made by read() or
// make(). A plain value, safe to share between threads when not modified.
struct ConversationWork {
  std::string id;                                  // the execution conversation, lower-case UUID
  std::string ownerID;                             // the owner's Core id, lower-case UUID
  std::optional<std::string> sourceMessageID;      // the message the work came from
  std::optional<std::string> threadRootID;         // the root message of its thread
  std::optional<std::string> deviceLabel;          // the computer the work is on
  std::string state;                               // the work's state; not empty
  std::optional<std::string> executionState;       // overrides `state` for liveness
  std::optional<WorkDelivery> delivery;            // the delivery of the result
  std::optional<std::string> deliveryIssue;        // why the result was not shared
  std::optional<PrivateWorkResult> privateResult;  // the result kept private
  std::optional<SharedWorkReply> sharedReply;      // where the reply was shared
  std::optional<WorkQuestions> questions;          // the task's question counts
  std::vector<WorkRequestDetail> requestDetails;   // the owner's request details, at most 64
  std::optional<std::string> waitingReason;        // why the work waits
  std::optional<std::string> waitingKind;          // the kind of the wait
  std::optional<std::string> waitingOwnerName;     // whom the wait is on
  std::optional<Date> lastActivityAt;              // the last activity
  std::optional<std::string> taskOutcome;          // the task's outcome
  bool needsInput = false;                         // the task needs input
  std::optional<WorkProgress> progress;            // the delegated request's progress
  std::optional<WorkUpdateDetail> updateDetail;    // what a computer must update first
  std::optional<std::string> interruptionNote;     // a note on an interruption
  std::optional<std::int64_t> retryTurnID;         // the turn a Retry names; 1 or more
  std::optional<std::string> harnessName;          // the harness, 1 to 60 characters
  std::optional<std::string> placement;            // where it was placed, 1 to 300 characters
  std::optional<std::string> askedByName;          // who asked, 1 to 200 characters
  bool askedByViewer = false;                      // the viewer asked for it
  std::optional<std::string> agentName;            // the agent doing it
  bool computerLost = false;                       // its computer was lost
  std::optional<WorkElsewhere> elsewhere;          // another computer and its name
  std::optional<std::string> ownerName;            // the owner's display name
  std::optional<std::string> agentID;              // the agent's id, lower-case UUID
  std::optional<std::string> levelName;            // the agent's level, 1 to 40 characters
  std::optional<RunLog> log;                       // the run log of the work
  std::optional<std::string> latestSourceMessageID;  // the latest source message, a UUID

  // Bounds of the texts kept, in characters.
  static constexpr std::size_t maximumDeliveryIssue = 80;
  static constexpr std::size_t maximumHarnessName = 60;
  static constexpr std::size_t maximumPlacement = 300;
  static constexpr std::size_t maximumName = 200;  // askedByName, agentName, ownerName
  static constexpr std::size_t maximumLevelName = 40;
  // The most request detail rows a projection holds.
  static constexpr std::size_t maximumRequestDetails = 64;
  // The states of work that has ended, compared exactly.
  static constexpr std::array<std::string_view, 5> settledStates{
      "finished", "completed", "failed", "interrupted", "stood_down"};
  // The device label that never names a computer.
  static constexpr std::string_view veltoLabel = "Velto";
  // The length, in Unicode scalars, at which a posted text is taken to have been cut.
  static constexpr std::size_t postedCutScalars = 2000;

  // What make() takes, by name, in the order of the designated initializer:
  //   ConversationWork::make({.id = work, .ownerID = owner, .state = "running"});
  // Each carries the field of its name.
  struct Input {
    std::string id{};
    std::string ownerID{};
    std::optional<std::string> sourceMessageID{};
    std::optional<std::string> threadRootID{};
    std::optional<std::string> deviceLabel{};
    std::string state{};
    std::optional<std::string> waitingReason{};
    std::optional<std::string> waitingKind{};
    std::optional<std::string> waitingOwnerName{};
    std::optional<Date> lastActivityAt{};
    std::optional<std::string> taskOutcome{};
    bool needsInput = false;
    std::optional<WorkProgress> progress{};
    std::optional<WorkUpdateDetail> updateDetail{};
    std::optional<std::string> interruptionNote{};
    std::optional<std::int64_t> retryTurnID{};
    std::optional<std::string> executionState{};
    std::optional<WorkDelivery> delivery{};
    std::optional<std::string> deliveryIssue{};
    std::optional<WorkQuestions> questions{};
    std::vector<WorkRequestDetail> requestDetails{};
    std::optional<std::string> harnessName{};
    std::optional<std::string> placement{};
    std::optional<std::string> askedByName{};
    bool askedByViewer = false;
    std::optional<std::string> agentName{};
    bool computerLost = false;
    std::optional<WorkElsewhere> elsewhere{};
    std::optional<std::string> ownerName{};
    std::optional<std::string> agentID{};
    std::optional<std::string> levelName{};
    std::optional<RunLog> log{};
    std::optional<std::string> latestSourceMessageID{};
    std::optional<PrivateWorkResult> privateResult{};
    std::optional<SharedWorkReply> sharedReply{};
  };

  // The work of `input`: `id`, `ownerID` and a UUID `agentID` lower-cased (another agentID
  // dropped), `latestSourceMessageID` kept only when a UUID (case kept); harnessName,
  // placement, askedByName and levelName dropped when empty or past their bounds; agentName
  // and ownerName dropped when only spaces and tabs or longer than 200 characters, else kept
  // as handed over; every other field as handed over. The rules "work and owner are Core
  // UUIDs", "a work projection names its state", "bounded owner request detail rows" and "a
  // Retry names a real turn" are reported when broken; the work is made all the same.
  [[nodiscard]] static ConversationWork make(Input input);

  // The work of one JSON object: none unless "id" and "ownerId" (display text) are UUIDs
  // in any case and "state" has display text. Every other member is read on its own and
  // left out when it breaks its rule: texts are display text within their bounds (a longer
  // one is dropped, not cut); flags take booleans only; "lastActivityAt" is a string read
  // as a time; "retryTurnId" a whole number of 1 or more; "waitingDetail" an object giving
  // "kind" and "ownerName"; "requestDetails" the rows WorkRequestDetail::readRows reads;
  // "shared_reply" (else "sharedReply") and the other parts go through their own readers.
  // The value is then made by make(). Never throws.
  [[nodiscard]] static std::optional<ConversationWork> read(JSONValueRef json);

  // `executionState` when present, else `state`.
  [[nodiscard]] const std::string& effectiveState() const& {
    return executionState ? *executionState : state;
  }
  const std::string& effectiveState() const&& = delete;  // would dangle
  // Whether `state` is one of the settled states.
  [[nodiscard]] static bool isSettled(std::string_view state);

  // The work runs on: its effective state is not settled.
  [[nodiscard]] bool isLive() const { return !isSettled(effectiveState()); }
  // The work may move to another computer: live and not "stopping".
  [[nodiscard]] bool canMove() const;
  // The work may be stopped: not "stopping", and live, waiting on its task, with open or
  // unknown questions, or with a delivery that may be retried.
  [[nodiscard]] bool canStop() const;
  // Someone must look at the work: live, waiting on its task, with open or unknown
  // questions, or with a delivery neither delivered nor superseded.
  [[nodiscard]] bool needsAttention() const;
  // The work is done and needs no one, so it folds away: completed or finished (state and
  // effective state), nothing open, its task complete, its result delivered to a message
  // for good, nothing noted against it and no take-over in its log. Postcondition "only
  // settled work that needs no one folds", reported only.
  [[nodiscard]] bool foldsWhenDone() const;
  // The message the work hangs on: the latest source message, else the source message.
  [[nodiscard]] std::optional<std::string> anchorMessageID() const;
  // The label of the computer the work lost: with `computerLost`, a device label that is
  // not empty and not "Velto"; otherwise none.
  [[nodiscard]] std::optional<std::string> lostMachine() const;

  // ----- Words shown for the work (work_words.cpp)

  // How the result was delivered, one sentence; none without a delivery or for a delivery
  // state the client does not know.
  [[nodiscard]] std::optional<std::string> deliveryWords() const;
  // Why the result was not shared, by the `deliveryIssue` code; none without one.
  [[nodiscard]] std::optional<std::string> deliveryIssueWords() const;
  // What the work waits for, by the `waitingReason` code; none without one.
  [[nodiscard]] std::optional<std::string> waitingWords() const;
  // That the computer of settled work went offline; none unless `computerLost` and settled.
  [[nodiscard]] std::optional<std::string> lostWords() const;
  // Who watches the viewer's own live work: the run log's watchers line; none otherwise.
  // Postcondition "one sentence, or none", reported only.
  [[nodiscard]] std::optional<std::string> watchersWords(bool mine) const;
  // The first piece of `name` split at U+0020 only, empty pieces dropped; none when the
  // name holds an "@" or has no piece. No length bound (unlike firstWord()).
  [[nodiscard]] static std::optional<std::string> ownerFirstWord(std::string_view name);

  // Whether `posted` repeats `text` (both trimmed of white space and newlines): equal, or
  // `text` holds exactly 2000 Unicode scalars (the length a post is cut at) and `posted`
  // begins with it. False when either is none or trims to nothing.
  [[nodiscard]] static bool repeatsPosted(std::optional<std::string_view> text,
                                          std::optional<std::string_view> posted);

  friend bool operator==(const ConversationWork&, const ConversationWork&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_WORK_H_
