// The rules the operations of the waiting area share: the time-out of a tool call and a
// broken precondition that stops an operation before anything is sent. Internal to
// client/waiting.
//
// Not for the records' readers, which never throw.
#ifndef VELTO_CLIENT_WAITING_INTERNAL_OPERATION_RULES_H_
#define VELTO_CLIENT_WAITING_INTERNAL_OPERATION_RULES_H_

#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto::waiting_internal {

// Every tool call of the area waits at most this long, in seconds.
inline constexpr double kTimeout = 30;

}  // namespace velto::waiting_internal

#endif  // VELTO_CLIENT_WAITING_INTERNAL_OPERATION_RULES_H_
