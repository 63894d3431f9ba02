// CollaborationLogRequest: which log CollaborationAPI::log reads, built with designated
// initialisers:
// `collaboration.log({.scope = s, .contextID = c, .ownerID = o, .everything = true, .limit = 50})`.
//
// Not the operation itself (CollaborationAPI::log), whose comment says what each member means.
#ifndef VELTO_CLIENT_COLLABORATION_COLLABORATION_LOG_REQUEST_H_
#define VELTO_CLIENT_COLLABORATION_COLLABORATION_LOG_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/collaboration/collaboration_scope.h"

namespace velto {

// The arguments of CollaborationAPI::log, by name; `scope`, `contextID`, `ownerID`, `everything`
// and `limit` are required. A plain value.
struct CollaborationLogRequest {
  CollaborationScope scope;
  std::string contextID;
  std::string ownerID;
  bool everything;
  std::optional<std::string> cursor = std::nullopt;
  std::int64_t limit;
};

}  // namespace velto

#endif  // VELTO_CLIENT_COLLABORATION_COLLABORATION_LOG_REQUEST_H_
