// CollaborationReadRequest: which page CollaborationAPI::read reads, built with designated
// initialisers:
// `collaboration.read({.scope = s, .waitMS = 0, .described = true, .older = false, .limit = 50})`.
//
// Not the operation itself (CollaborationAPI::read), whose comment says what each member means.
#ifndef VELTO_CLIENT_COLLABORATION_COLLABORATION_READ_REQUEST_H_
#define VELTO_CLIENT_COLLABORATION_COLLABORATION_READ_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/collaboration/collaboration_scope.h"

namespace velto {

// The arguments of CollaborationAPI::read, by name; `scope`, `waitMS`, `described`, `older` and
// `limit` are required. A plain value.
struct CollaborationReadRequest {
  CollaborationScope scope;
  std::optional<std::string> cursor = std::nullopt;
  std::int64_t waitMS;
  bool described;
  bool older;
  std::int64_t limit;
};

}  // namespace velto

#endif  // VELTO_CLIENT_COLLABORATION_COLLABORATION_READ_REQUEST_H_
