// ConversationWork: the projection of one task delegated from a conversation, as the page
// of that conversation carries it: whose work it is, where it came from and runs, its state
// and what it waits for.
//
// Not for the words shown for the work; the page holds these values as they were read.
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_WORK_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_WORK_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "client/agents/run_log.h"
#include "client/conversations/private_work_result.h"
#include "client/conversations/work_delivery.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/work_progress.h"

namespace velto {

// One delegated task's work, identified by `id`; compared field by field. A plain value,
// safe to share between threads when not modified.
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
  std::optional<std::string> waitingReason;        // why the work waits
  std::optional<std::string> waitingKind;          // the kind of the wait
  std::optional<std::string> waitingOwnerName;     // whom the wait is on
  std::optional<Date> lastActivityAt;              // the last activity
  std::optional<std::string> taskOutcome;          // the task's outcome
  bool needsInput = false;                         // the task needs input
  std::optional<WorkProgress> progress;            // the delegated request's progress
  std::optional<std::string> interruptionNote;     // a note on an interruption
  std::optional<std::int64_t> retryTurnID;         // the turn a Retry names; 1 or more
  std::optional<std::string> harnessName;          // the harness, 1 to 60 characters
  std::optional<std::string> placement;            // where it was placed, 1 to 300 characters
  std::optional<std::string> askedByName;          // who asked, 1 to 200 characters
  bool askedByViewer = false;                      // the viewer asked for it
  std::optional<std::string> agentName;            // the agent doing it
  bool computerLost = false;                       // its computer was lost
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

  // The work of one JSON object: none unless "id" and "ownerId" (display text) are UUIDs
  // in any case (kept lower-cased) and "state" has display text. Every other member is read
  // on its own and left out when it breaks its rule: texts are display text within their
  // bounds (a longer one is dropped, not cut); flags take booleans only; "lastActivityAt" is
  // a string read as a time; "retryTurnId" a whole number of 1 or more; "waitingDetail" an
  // object giving "kind" and "ownerName"; "agentId" a UUID kept lower-cased,
  // "latestSourceMessageId" a UUID with its case kept; delivery, progress and log go through
  // their own readers. Never throws.
  [[nodiscard]] static std::optional<ConversationWork> read(JSONValueRef json);

  friend bool operator==(const ConversationWork&, const ConversationWork&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_WORK_H_
