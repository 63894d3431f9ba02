// ThreadTurnRecord: what an assistant turn did beyond its answer text: its newest page of
// public activity, a waiting notice, where its delegated work and a catch-up go, a private
// result, standing-instruction notices, the state and outcome of its native execution, the
// computer that ran it, the references it used and produced, and the continuation the
// server hands back on the next request.
//
// Not for the turn itself (thread_turn.h) or for fetching older activity.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_TURN_RECORD_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_TURN_RECORD_H_

#include <optional>
#include <string>
#include <vector>

#include "client/conversations/private_work_result.h"
#include "client/conversations/thread_activity_entry.h"
#include "client/conversations/thread_reference.h"
#include "client/core/date.h"
#include "client/core/json_value.h"


namespace velto {

// A turn's record; every field starts at its default (`ThreadTurnRecord{}`) and may be
// changed. Compared field by field. A plain value, safe to share between threads when not
// modified.
struct ThreadTurnRecord {
  std::vector<ThreadActivityEntry> entries;          // newest page of activity, oldest first
  std::optional<std::string> activityBefore;         // cursor of older activity
  bool activityRead = false;                         // the turn carried public activity
  std::optional<std::string> waitingNotice;          // a notice that the turn waits
  std::optional<std::string> delegatedConversationID;  // lowercased UUID
  std::optional<std::string> catchUpSpaceID;         // 26-character space id
  std::optional<std::string> catchUpRootID;          // UUID of the root message
  std::optional<PrivateWorkResult> privateResult;    // a private result of the work
  // Each 1 to 100 characters; no bound of their own, so at most reading::kListBound.
  std::vector<std::string> standingInstructionNotices;
  std::optional<std::string> nativeState;            // the native execution's state
  bool executionClosed = false;                      // the execution is closed
  bool orderingRelinquished = false;                 // the turn gave up its place in order
  std::optional<JSONValue> continuation;             // Core's object for continuing the work
  bool startedNothing = false;                       // nothing started, nothing took effect
  bool computerLost = false;                         // the computer was reported lost
  std::optional<std::string> lostComputer;           // its label, 1 to 200 characters
  std::optional<std::string> diagnostic;             // the one line of diagnosis to show
  std::optional<Date> nativeFinishedAt;              // when the native work finished
  std::optional<std::string> machineID;              // the computer that ran the turn
  std::vector<ThreadReference> sources;              // what the turn drew on
  std::vector<ThreadReference> results;              // what the turn produced

  // A record at its defaults but for `continuation`. Precondition "a continuation is Core's
  // object": none or a JSON object; when broken it is reported and the value kept.
  [[nodiscard]] static ThreadTurnRecord make(std::optional<JSONValue> continuation);

  // The record of a turn object (camelCase key first in each pair): public activity and its
  // cursor, waiting notice, delegated conversation, catch-up return, standing-instruction
  // notices, private result (PrivateWorkResult::read), native state, closure, relinquished
  // ordering, continuation (objects only), the outcome's facts with the last attempt's
  // diagnostic and finish time, machine, sources and results. Anything it cannot read stays
  // at its default; never throws. The activity is the page ThreadActivityPage::read makes
  // of "events" and the cursor.
  [[nodiscard]] static ThreadTurnRecord read(JSONValueRef turn);

  // Whether `continuation` is none or a JSON object (the rule of the turn and its record).
  [[nodiscard]] static bool isCoreContinuation(const std::optional<JSONValue>& continuation) {
    return !continuation || continuation->object() != nullptr;
  }

  friend bool operator==(const ThreadTurnRecord&, const ThreadTurnRecord&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_TURN_RECORD_H_
