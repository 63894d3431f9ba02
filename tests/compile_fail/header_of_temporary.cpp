// Must not compile: a header's text viewed in an answer that is gone at the end of the
// statement.
#include <optional>
#include <string_view>

#include "client/core/http_answer.h"

std::optional<std::string_view> retryAfter() {
  return velto::HTTPAnswer(503, "", {{"retry-after", "5"}}).header("retry-after");
}
