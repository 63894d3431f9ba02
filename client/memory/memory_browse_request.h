// MemoryBrowseRequest: which page of a source's originals MemoryAPI::browse reads, built
// with designated initialisers: `memory.browse({.source = "mail", .limit = 20})`.
//
// Not the page (browse_page.h).
#ifndef VELTO_CLIENT_MEMORY_MEMORY_BROWSE_REQUEST_H_
#define VELTO_CLIENT_MEMORY_MEMORY_BROWSE_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>

namespace velto {

// One page of originals, newest first; every member may be left out. A plain value.
struct MemoryBrowseRequest {
  // Only this source (1 to 200 characters).
  std::optional<std::string> source = std::nullopt;
  // The cursor the last page gave (1 to 1,000 characters).
  std::optional<std::string> cursor = std::nullopt;
  // The most entries of the page, 1 to 100.
  std::optional<std::int64_t> limit = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_MEMORY_BROWSE_REQUEST_H_
