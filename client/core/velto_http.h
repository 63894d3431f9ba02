// VeltoHTTP: the one HTTP sender of the client library. It stamps every request with who
// is asking and the journey it belongs to, refuses or follows redirects as the caller asks
// (same origin only), bounds the answer's size and total time when asked, turns transport
// failures into VeltoError values, feeds the server's Date to the progress clock and hands
// back an HTTPAnswer.
//
// Not for route rules, tokens or the JSON of tool calls (the tool client and the Core route
// client build on this), and not a cache.
#ifndef VELTO_CLIENT_CORE_VELTO_HTTP_H_
#define VELTO_CLIENT_CORE_VELTO_HTTP_H_

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/client_identity.h"
#include "client/core/http_answer.h"
#include "client/core/http_request.h"
#include "client/core/http_transport_options.h"
#include "client/core/json_value.h"

namespace velto {

class HTTPTransport;
class WorkProgressClock;

// The sender. A value: copies share the transport (its connections) and the progress clock.
// Thread safety: send() may run on many threads at once on one value or its copies; the
// installed identity is process-wide and guarded by its own lock.
// Copy cost: two shared pointers, an optional identity and its client text.
class VeltoHTTP {
 public:
  // Settings of a new transport (extra CA for tests, connect time-out, user agent).
  using Options = HTTPTransportOptions;

  // The five stamping header names, lower case as sent.
  struct Header {
    static constexpr std::string_view client = "x-velto-client";
    static constexpr std::string_view install = "x-velto-install";
    static constexpr std::string_view requestID = "x-velto-request-id";
    static constexpr std::string_view attempt = "x-velto-attempt";
    static constexpr std::string_view journey = "x-velto-journey";
  };

  // How many times its time-out an unbounded send may last in all, however its bytes
  // trickle in: the time-out itself only bounds silence.
  static constexpr double totalTimeMultiple = 4;

  // The methods Velto's routes use, compared exactly (upper case).
  static constexpr std::array<std::string_view, 5> allowedMethods{"GET", "POST", "PUT", "PATCH",
                                                                  "DELETE"};

  // A sender over `session` that stamps `identity` (none: the installed identity), with a
  // new progress clock. A null session breaks "a sender has a session" and gets a new
  // transport with default options.
  explicit VeltoHTTP(std::shared_ptr<HTTPTransport> session,
                     std::optional<ClientIdentity> identity = std::nullopt);
  // A sender over a new CurlTransport made with `options`. Throws std::runtime_error as
  // CurlTransport's constructor does.
  explicit VeltoHTTP(const Options& options, std::optional<ClientIdentity> identity = std::nullopt);

  // The process-wide transport that keeps no answers, made on first use; the widget builds
  // its sender on it. Postcondition "a session that caches no answer".
  [[nodiscard]] static const std::shared_ptr<HTTPTransport>& uncachedSession();

  // Replaces the process-wide installed identity; later stampings see it. Postcondition
  // "the installed identity is the one given".
  static void installIdentity(const ClientIdentity& identity);
  // The installed identity, or none.
  [[nodiscard]] static std::optional<ClientIdentity> installedIdentity();
  // Forgets the installed identity. For tests only.
  static void resetInstalledIdentityForTesting();

  // Stamps `request` in place with the installed identity and the running task's journey
  // context (see stamping); for readers that send a request themselves.
  static void stamp(HTTPRequest& request);
  // Sets only "x-velto-client" and "x-velto-install" from `identity`, each only when absent.
  static void stampIdentity(HTTPRequest& request, const ClientIdentity& identity);
  // A copy of `request` stamped with this sender's identity (else the installed one; with
  // neither, no identity headers) and the running task's journey context: request id (the
  // context's, else a new lower-case UUID), attempt (the context's next send number, bumped
  // even when the header is already set; 1 without a context) and journey word (only a
  // context with a journey). A header the request already holds (any case) is kept.
  [[nodiscard]] HTTPRequest stamping(HTTPRequest request) const;

  // A request for `url` with `method` and `timeout` seconds. Preconditions, reported only:
  // "a method Velto's routes use, not <method>" (one of allowedMethods) and "a timeout of
  // up to two minutes" (0 < timeout <= 120). The caller adds its own headers.
  [[nodiscard]] static HTTPRequest request(std::string url, std::string_view method, double timeout);

  // Stamps a copy of `request` and sends it; returns the answer whatever its status.
  // Redirects: with `allowRedirects`, those to the same origin are followed and one to
  // another origin (or https -> http) fails; without, a redirect comes back as the 3xx
  // answer. `maximumBytes`: the body may hold at most that many bytes and the request's
  // time-out bounds the whole exchange; none reads the whole body with the time-out as an
  // idle limit (no byte moving for that long) and totalTimeMultiple times it as the limit
  // of the whole exchange, up to the request's answerBound when it has one (past it:
  // unreadable naming its answerTo, and no more of the body is read).
  // Throws `UnexpectedFailure` (after reporting) before sending when the URL has no host
  // ("a request names its server"), the bound is below 1 ("a bounded answer has a positive
  // limit"), the time-out of a bounded read is not positive, a header name or value holds
  // CR, LF or NUL ("a header holds no line break or NUL"), or the URL is plain http to a
  // host that is not loopback ("plain http only on loopback").
  // Throws `CancellationError` when the running task is cancelled before or while sending.
  // Throws VeltoError, made by CallFailure and naming the URL's host (its serverName):
  // transport failures as VeltoError::transport (time-out, untrusted certificate, refused or
  // unresolvable connection, a refused redirect); a transfer ended without an answer that
  // nobody cancelled as answerLost; a body over either bound, announced or counted, as
  // unreadable naming CallFailure::answerTo(request) (the answer bound's answerTo, else the
  // URL's path: a bounded read names its answer through answerBound too); an answer that is
  // not HTTP (a final 1xx, a status of 600 or more among them) as unreadable "<host>'s
  // answer wasn't HTTP.".
  // A 2xx answer's Date header (up to 80 characters) moves the progress clock.
  [[nodiscard]] HTTPAnswer send(const HTTPRequest& request, bool allowRedirects,
                                std::optional<std::int64_t> maximumBytes = std::nullopt) const;

  // The transport every request of this sender goes through.
  [[nodiscard]] const std::shared_ptr<HTTPTransport>& session() const& noexcept { return session_; }
  const std::shared_ptr<HTTPTransport>& session() const&& = delete;  // would dangle
  // The clock fed with the Date header of every 2xx answer; shared by copies.
  [[nodiscard]] const std::shared_ptr<WorkProgressClock>& progressClock() const& noexcept {
    return progressClock_;
  }
  const std::shared_ptr<WorkProgressClock>& progressClock() const&& = delete;  // would dangle
  // The identity this sender stamps; none means the installed identity.
  [[nodiscard]] const std::optional<ClientIdentity>& identity() const& noexcept { return identity_; }
  const std::optional<ClientIdentity>& identity() const&& = delete;  // would dangle

 private:
  std::shared_ptr<HTTPTransport> session_;
  std::shared_ptr<WorkProgressClock> progressClock_;
  std::optional<ClientIdentity> identity_;
  // The client text of `identity_`, made once (empty without one).
  std::string clientText_;
};

// The JSON encoder of Core route bodies: object keys at every depth rewritten from camelCase
// to snake_case (JSONValue::snakeCasingKeys), output with sorted keys and no white space.
// A value without state; cheap to copy.
struct CoreBodyEncoder {
  // The body bytes of `value`. Throws EncodingError when a number in it is not finite.
  [[nodiscard]] std::string encode(const JSONValue& value) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_VELTO_HTTP_H_
