// ThreadTurn: one request-and-answer turn of a conversation with the assistant (the
// person's message goes out, the assistant works and answers), with its state, progress,
// activity lines and record, and whether it still runs.
//
// The turn has no stored form; it is read afresh from each page.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_TURN_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_TURN_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/conversations/thread_turn_record.h"
#include "client/core/date.h"
#include "client/core/work_progress.h"

namespace velto {

// One turn, identified by `id`; compared field by field. `state`, `progress`, `machine`,
// `cloud`, `activity`, `partial` and `record` are the fields callers change after making
// it. A plain value, safe to share between threads when not modified.
struct ThreadTurn {
  std::string id;                               // the turn id; not empty
  std::string state;                            // the state word as the server names it
  std::optional<WorkProgress> progress;         // progress of the delegated request
  std::optional<std::string> clientKey;         // client key of the starting message
  std::optional<std::string> userMessageID;     // the person's message that started it
  std::optional<std::string> assistantMessageID;  // the assistant's answer
  std::optional<std::string> respondingTurnID;  // the turn that responds in its place
  std::optional<std::string> operationID;       // the server operation running it
  std::optional<std::string> machine;           // the label of the machine running it
  bool cloud = false;                           // it runs in the cloud
  std::vector<std::string> activity;            // activity lines, in order
  std::optional<Date> answeredAt;               // when it was answered
  std::optional<std::string> error;             // its last error, in words
  std::string partial;                          // the answer written so far; may be empty
  ThreadTurnRecord record;                      // what it did beyond its answer

  // The states in which a turn without an answer no longer runs.
  static constexpr std::array<std::string_view, 4> endedStates{"completed", "failed",
                                                               "interrupted", "unknown"};

  // A turn holding every argument unchanged. Preconditions "a turn has an id and a state"
  // (both not empty) and "a continuation is Core's object" (the record's continuation is
  // none or a JSON object) are reported when broken; the turn is still made.
  [[nodiscard]] static ThreadTurn make(
      std::string id, std::string state, std::optional<std::string> clientKey,
      std::optional<std::string> userMessageID, std::optional<std::string> assistantMessageID,
      std::optional<std::string> operationID, std::optional<std::string> machine, bool cloud,
      std::vector<std::string> activity, std::optional<Date> answeredAt,
      std::optional<std::string> error, std::string partial, ThreadTurnRecord record,
      std::optional<WorkProgress> progress, std::optional<std::string> respondingTurnID);

  // Most activity lines a turn keeps (the latest).
  static constexpr std::size_t maximumActivity = 20;

  // One turn object of a page: the id is "turnId", else "id" (display text); none without
  // one. The state defaults to "queued", the partial answer to the empty text; activity
  // lines come from "activity" then "publicActivity"."events" of kind "activity", the last
  // 20 kept. Never throws.
  [[nodiscard]] static std::optional<ThreadTurn> read(JSONValueRef value);

  // Whether the turn still runs: not when another turn responds in its place or it was
  // answered; otherwise unless `state` is exactly one of `endedStates` ("Completed" runs).
  [[nodiscard]] bool running() const;

  friend bool operator==(const ThreadTurn&, const ThreadTurn&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_TURN_H_
