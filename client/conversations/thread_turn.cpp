/*
 * Builds a turn from ready parts and decides from three of its fields whether it is still in
 * progress. ThreadTurn::read ends in make, so the checks here cover turns read from a page as well
 * as those put together by hand. The running answer is worked out from the current fields at each
 * call, so a changed state counts at once.
 */
#include "client/conversations/thread_turn.h"

#include <algorithm>
#include <utility>

#include "contract/check.h"

namespace velto {

ThreadTurn ThreadTurn::make(
    std::string id, std::string state, std::optional<std::string> clientKey,
    std::optional<std::string> userMessageID, std::optional<std::string> assistantMessageID,
    std::optional<std::string> operationID, std::optional<std::string> machine, bool cloud,
    std::vector<std::string> activity, std::optional<Date> answeredAt,
    std::optional<std::string> error, std::string partial, ThreadTurnRecord record,
    std::optional<WorkProgress> progress, std::optional<std::string> respondingTurnID) {
  // Both checks read their arguments before the moves below empty them, so they have to stay ahead
  // of the assignments.
  VELTO_PRE(!id.empty() && !state.empty(), "a turn has an id and a state");
  VELTO_PRE(ThreadTurnRecord::isCoreContinuation(record.continuation),
            "a continuation is Core's object");
  ThreadTurn turn;
  turn.id = std::move(id);
  turn.state = std::move(state);
  turn.progress = std::move(progress);
  turn.clientKey = std::move(clientKey);
  turn.userMessageID = std::move(userMessageID);
  turn.assistantMessageID = std::move(assistantMessageID);
  turn.respondingTurnID = std::move(respondingTurnID);
  turn.operationID = std::move(operationID);
  turn.machine = std::move(machine);
  turn.cloud = cloud;
  turn.activity = std::move(activity);
  turn.answeredAt = answeredAt;
  turn.error = std::move(error);
  turn.partial = std::move(partial);
  turn.record = std::move(record);
  return turn;
}

bool ThreadTurn::running() const {
  // A responding turn or an answer time outweighs the state word: "started" with an answer time is
  // not running.
  if (respondingTurnID || answeredAt) return false;
  // A word outside the list counts as running, so "queued" gives true and "failed" gives false.
  return std::find(endedStates.begin(), endedStates.end(), state) == endedStates.end();
}

}  // namespace velto
