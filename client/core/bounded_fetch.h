// Reading a body yourself, within a cap: the same-origin test that redirect policies
// (redirect_policy.h) use, and the bounded read that stops at the first byte past its cap.
//
// Not for requests to Core's tool or plain routes (VeltoHTTP::send and CoreClient bound
// and stamp those); the callers here stamp their own request before reading.
#ifndef VELTO_CLIENT_CORE_BOUNDED_FETCH_H_
#define VELTO_CLIENT_CORE_BOUNDED_FETCH_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/bounded_data_limits.h"
#include "client/core/http_request.h"
#include "client/core/http_transport.h"
#include "client/core/redirect_policy.h"

namespace velto {

// Whether two URLs share an origin: schemes equal ignoring ASCII case (or both absent),
// hosts equal ignoring ASCII case (or both absent), and ports equal (or both absent). A port
// written out is not matched against the scheme's default: "https://a.example:443/" and
// "https://a.example/" are not the same origin. An empty host counts as absent. False when
// either is no URL the client's reader splits (URLParts::split), such as one on a host
// outside the host rule.
[[nodiscard]] bool sameOrigin(std::string_view a, std::string_view b);

// The body of a bounded read and the head of the answer it came with.
struct BoundedBody {
  // The body bytes, at most the cap.
  std::string data;
  // The answer's status, headers and announced length.
  HTTPResponseHead response;
};

// The largest cap of a bounded read: 64 MiB.
inline constexpr std::int64_t maximumBoundedFetchCap = 67'108'864;

// Sends `request` (stamped by the caller) through `session` and reads the body as it
// arrives, following only the redirects the limits' `policy` accepts (a refused one is the
// answer). Returns none, stopping the transfer, when the answer announces more than `cap`
// bytes or a byte arrives past the cap; a body of exactly the cap passes. A status outside
// 2xx is returned like any other. Time limits are the request's time-out, as an idle limit,
// and `deadline`, when given, for the whole exchange (passing it fails as a transport
// time-out). `cap` and `policy` are required.
// Throws `UnexpectedFailure` before sending when the cap is not 1 to 64 MiB ("a cap of up to
// 64 MiB") or a header holds CR, LF or NUL ("a header holds no line break or NUL");
// VeltoError::transport for a transport failure, naming the URL's host; unreadable
// "<host>'s answer wasn't HTTP." for an answer that is not HTTP; `CancellationError` when
// the running task is cancelled. A redirect to another origin is never followed while the
// request carries an Authorization header, so a bearer token stays on its origin.
[[nodiscard]] std::optional<BoundedBody> boundedData(const HTTPRequest& request,
                                                     HTTPTransport& session,
                                                     const BoundedDataLimits& limits);

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_BOUNDED_FETCH_H_
