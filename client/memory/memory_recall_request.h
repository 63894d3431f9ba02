// MemoryRecallRequest: what MemoryAPI::recall asks for, built with designated
// initialisers: `memory.recall({.query = "the garden plan", .limit = 10})`.
//
// Not the passages (passage.h).
#ifndef VELTO_CLIENT_MEMORY_MEMORY_RECALL_REQUEST_H_
#define VELTO_CLIENT_MEMORY_MEMORY_RECALL_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>

namespace velto {

// One page of recalled passages. `query` is required. A plain value.
struct MemoryRecallRequest {
  // What to recall: not blank, at most 4,000 characters.
  std::string query;
  // Only from this source (1 to 200 characters).
  std::optional<std::string> source = std::nullopt;
  // The cursor the last page gave (1 to 1,000 characters).
  std::optional<std::string> cursor = std::nullopt;
  // The most passages of the page, 1 to 50.
  std::optional<std::int64_t> limit = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_MEMORY_RECALL_REQUEST_H_
