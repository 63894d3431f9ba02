/*
 * Makes a record that carries only a continuation, checking the value before it is moved into the
 * record.
 */
#include "client/conversations/thread_turn_record.h"

#include <utility>

#include "contract/check.h"

namespace velto {

ThreadTurnRecord ThreadTurnRecord::make(std::optional<JSONValue> continuation) {
  VELTO_PRE(isCoreContinuation(continuation), "a continuation is Core's object");
  ThreadTurnRecord record;
  record.continuation = std::move(continuation);
  return record;
}

}  // namespace velto
