// StreamDecideRequest: the decision StreamAPI::decide sends, built with designated initialisers:
// `stream.decide({.approvalId = id, .kind = k, .decision = d})`.
//
// Not the operation itself (StreamAPI::decide), whose comment says what each member means.
#ifndef VELTO_CLIENT_WAITING_STREAM_DECIDE_REQUEST_H_
#define VELTO_CLIENT_WAITING_STREAM_DECIDE_REQUEST_H_

#include <optional>
#include <string>

#include "client/waiting/approval_decision.h"

namespace velto {

// The arguments of StreamAPI::decide, by name; `approvalId`, `kind` and `decision` are required. A
// plain value.
struct StreamDecideRequest {
  std::string approvalId;
  ApprovalKind kind;
  ApprovalDecision decision;
  bool hold = false;
  std::optional<std::string> shown = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_STREAM_DECIDE_REQUEST_H_
