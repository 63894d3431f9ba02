// MemoryViewsRequest: which page of the views Velto keeps MemoryAPI::views reads, built
// with designated initialisers: `memory.views({.query = "budget"})`.
//
// Not the page (views_page.h).
#ifndef VELTO_CLIENT_MEMORY_MEMORY_VIEWS_REQUEST_H_
#define VELTO_CLIENT_MEMORY_MEMORY_VIEWS_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>

namespace velto {

// One page of views; every member may be left out. A plain value.
struct MemoryViewsRequest {
  // Words to find views by: not blank, at most 8,000 characters.
  std::optional<std::string> query = std::nullopt;
  // The cursor the last page gave (1 to 2,048 characters).
  std::optional<std::string> cursor = std::nullopt;
  // The most views of the page, 1 to 200.
  std::optional<std::int64_t> limit = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_MEMORY_VIEWS_REQUEST_H_
