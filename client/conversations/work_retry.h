// WorkRetry: Core's answer to retrying delegated work from a cut-off turn: whether it
// retried, and its words about it.
//
// Not for retrying the delivery of a result (ChatAPI::retryWorkDelivery answers unread).
#ifndef VELTO_CLIENT_CONVERSATIONS_WORK_RETRY_H_
#define VELTO_CLIENT_CONVERSATIONS_WORK_RETRY_H_

#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto {

// The answer of a retry; compared field by field. A plain value, safe to share between
// threads when not modified.
struct WorkRetry {
  bool retried = false;              // Core retried the turn
  std::optional<std::string> words;  // Core's words about it, shown as they are

  // The retry of a JSON object whose "retried" is a boolean, with "words" as display text;
  // none for anything else. Never throws.
  [[nodiscard]] static std::optional<WorkRetry> read(JSONValueRef json);

  friend bool operator==(const WorkRetry&, const WorkRetry&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_WORK_RETRY_H_
