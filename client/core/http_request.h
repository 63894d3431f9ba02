// HTTPRequest: one HTTP request as the client builds it before sending: URL, method,
// headers in the order set, body bytes and the time-out.
//
// Not a sender and not a URL builder: VeltoHTTP (client/core/velto_http.h) stamps and sends
// it; VeltoServer (client/core/velto_server.h) builds the URL.
#ifndef VELTO_CLIENT_CORE_HTTP_REQUEST_H_
#define VELTO_CLIENT_CORE_HTTP_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velto {

// The most bytes an answer's body may hold, and what the answer is to (a tool, a path) for
// the unreadable failure past it (VeltoError::unreadable(answerTo)).
struct AnswerBound {
  // The bound of answers read whole that nothing else bounds (tool calls, the Core client's
  // JSON GET and POST), generous for JSON: 64 MiB.
  static constexpr std::int64_t defaultBytes = 64 * 1024 * 1024;

  std::int64_t bytes = defaultBytes;
  std::string answerTo;

  friend bool operator==(const AnswerBound&, const AnswerBound&) = default;
};

// A value record; copies are independent. Header names are compared case-insensitively
// (ASCII) by every member; each name appears at most once when set through setHeader.
// Thread safety: a const value may be read from many threads. Copy cost: the strings.
struct HTTPRequest {
  // The absolute URL ("https://core.velto.app/agent/api/v1/velto_agent_list").
  std::string url;
  // "GET", "POST", "PUT", "PATCH" or "DELETE" (VeltoHTTP::allowedMethods).
  std::string method = "GET";
  // Header names and values in the order set.
  std::vector<std::pair<std::string, std::string>> headers;
  // The body bytes; empty sends none (a POST then sends an empty body).
  std::string body;
  // Seconds of silence (no byte received or sent) after which the exchange fails as timed
  // out, measured to the millisecond. VeltoHTTP::send also bounds the whole exchange: by
  // the time-out itself for a bounded read, else by VeltoHTTP::totalTimeMultiple times it.
  double timeout = 60;
  // For a send without its own size bound: the bound of the answer's body; past it no more
  // is read and the send fails as unreadable naming answerBound->answerTo. None reads it all.
  std::optional<AnswerBound> answerBound;

  // The value of header `name` (any case), or none.
  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const&;
  std::optional<std::string_view> header(std::string_view name) const&& = delete;  // would dangle
  // Whether header `name` (any case) is set.
  [[nodiscard]] bool hasHeader(std::string_view name) const { return header(name).has_value(); }
  // Sets header `name` to `value`, replacing a value set under the name in any case (the
  // header keeps its place); else appends it. The value is checked only when sent.
  void setHeader(std::string_view name, std::string_view value);
  // Sets header `name` only when the request has no value for it yet; whether it was set.
  bool setHeaderIfAbsent(std::string_view name, std::string_view value);
  // Removes header `name` (any case); whether there was one.
  bool removeHeader(std::string_view name);

  friend bool operator==(const HTTPRequest&, const HTTPRequest&) = default;
};

// The path of an absolute URL, without its query or fragment ("https://h:1/api/x?y=1" gives
// "/api/x"); "/" when it has none.
[[nodiscard]] std::string_view urlPath(std::string_view url) noexcept;

// Whether two header names are equal ignoring ASCII case.
[[nodiscard]] bool sameHeaderName(std::string_view a, std::string_view b) noexcept;

// Whether `text` holds a CR, LF or NUL: in a header name or value it would end the line and
// let the text (a token, an id) write header lines of its own.
[[nodiscard]] bool holdsLineBreakOrNul(std::string_view text) noexcept;

// Whether no header name or value of `request` holds a CR, LF or NUL.
[[nodiscard]] bool hasCleanHeaderLines(const HTTPRequest& request) noexcept;

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_HTTP_REQUEST_H_
