// HTTPAnswer: what an HTTP exchange brought back: the status, the whole body and the
// response headers under lower-case names.
//
// Not a failure: a status outside 2xx is a successful exchange; the one place that turns it
// into a VeltoError is VeltoError::fromAnswer (client/core/velto_error.h).
#ifndef VELTO_CLIENT_CORE_HTTP_ANSWER_H_
#define VELTO_CLIENT_CORE_HTTP_ANSWER_H_

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/answer_body.h"

namespace velto {

// A value record, compared field by field. Thread safety: a const value may be read from
// many threads. Copy cost: the body and the headers.
struct HTTPAnswer {
  // Response headers: lower-cased names; a name sent more than once holds the values
  // joined with ", " in the order received.
  using Headers = std::map<std::string, std::string, std::less<>>;

  // Stores the fields unchanged. Precondition "an HTTP status, not <status>" (100 to 599)
  // is only reported; the answer is made all the same.
  HTTPAnswer(int status, AnswerBody data, Headers headers);
  // As above with a copy of `data`.
  HTTPAnswer(int status, std::string_view data, Headers headers);

  // The HTTP status code, 100 to 599.
  int status;
  // The whole body as received (after any content encoding is undone), with the room after
  // it that a one-pass reader reads where it lies.
  AnswerBody data;
  // The response headers, names lower-cased.
  Headers headers;

  // Whether 200 <= status <= 299.
  [[nodiscard]] bool succeeded() const noexcept { return status >= 200 && status <= 299; }
  // The value of the header named `lowerCaseName` (looked up exactly, so pass it in lower
  // case: "retry-after"), or none.
  [[nodiscard]] std::optional<std::string_view> header(std::string_view lowerCaseName) const&;
  // would dangle
  std::optional<std::string_view> header(std::string_view lowerCaseName) const&& = delete;

  friend bool operator==(const HTTPAnswer&, const HTTPAnswer&) = default;
};

// Whether `status` is one a failure is made of: 400 to 599 (VeltoError::fromAnswer). Any
// other status outside 2xx (a 3xx nobody followed, a 1xx) is an answer that cannot be read.
[[nodiscard]] constexpr bool isRefusalStatus(int status) noexcept {
  return status >= 400 && status <= 599;
}

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_HTTP_ANSWER_H_
