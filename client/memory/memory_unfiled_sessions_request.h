// MemoryUnfiledSessionsRequest: which page of the sessions filed under no project
// MemoryAPI::unfiledSessions reads, built with designated initialisers:
// `memory.unfiledSessions({.limit = 20, .summary = true})`.
//
// Not the page (SessionsPage).
#ifndef VELTO_CLIENT_MEMORY_MEMORY_UNFILED_SESSIONS_REQUEST_H_
#define VELTO_CLIENT_MEMORY_MEMORY_UNFILED_SESSIONS_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>

namespace velto {

// One page of unfiled sessions; every member may be left out. A plain value.
struct MemoryUnfiledSessionsRequest {
  // The cursor the last page gave.
  std::optional<std::string> cursor = std::nullopt;
  // The most sessions of the page.
  std::optional<std::int64_t> limit = std::nullopt;
  // Whether the page carries its summary; sent only when given.
  std::optional<bool> summary = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_MEMORY_UNFILED_SESSIONS_REQUEST_H_
