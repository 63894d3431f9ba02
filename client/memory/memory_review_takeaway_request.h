// MemoryReviewTakeawayRequest: how MemoryAPI::reviewTakeaway withdraws or corrects a
// takeaway line, built with designated initialisers:
// `memory.reviewTakeaway({.viewKey = v, .lineID = id, .action = a, .idempotencyKey = k})`.
//
// Not the answer (TakeawayReviewed).
#ifndef VELTO_CLIENT_MEMORY_MEMORY_REVIEW_TAKEAWAY_REQUEST_H_
#define VELTO_CLIENT_MEMORY_MEMORY_REVIEW_TAKEAWAY_REQUEST_H_

#include <optional>
#include <string>

#include "client/projects/takeaway_choice.h"

namespace velto {

// One review of a line. Every member but `text` is required. A plain value.
struct MemoryReviewTakeawayRequest {
  // The takeaways view.
  std::string viewKey;
  // The line, a UUID.
  std::string lineID;
  TakeawayChoice action;
  // The line in the person's words: a correction, and only a correction, says it.
  std::optional<std::string> text = std::nullopt;
  // One key per choice, a UUID.
  std::string idempotencyKey;
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_MEMORY_REVIEW_TAKEAWAY_REQUEST_H_
