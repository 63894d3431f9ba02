// ApprovalHistoryRequestFields: what an ApprovalHistoryRequest is made from, built with
// designated initialisers: `ApprovalHistoryRequest({.query = "deploy", .before = next})`.
//
// Not the request itself (approval_history.h), which checks what it is given.
#ifndef VELTO_CLIENT_WAITING_APPROVAL_HISTORY_REQUEST_FIELDS_H_
#define VELTO_CLIENT_WAITING_APPROVAL_HISTORY_REQUEST_FIELDS_H_

#include <cstdint>
#include <optional>
#include <string>

namespace velto {

// One page of the approval history; every member empty (or 0) unless given. A plain value.
struct ApprovalHistoryRequestFields {
  // What to search the history for; may be empty.
  std::string query = {};
  // The `next` of an earlier page.
  std::optional<std::string> before = std::nullopt;
  // The `nextAccess` of an earlier page.
  std::optional<std::string> accessBefore = std::nullopt;
  // How many times the caller has retried this request.
  std::int64_t attempt = 0;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_APPROVAL_HISTORY_REQUEST_FIELDS_H_
