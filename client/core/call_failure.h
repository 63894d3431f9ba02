// CallFailure: how one call to the server fails, decided in one place for every road (tool
// calls, owner routes, the Core routes, file transfers, event streams, pictures, sign-in):
// the single renewal of a refused token on the routes whose rule allows it, and the turn of
// an answer outside 2xx, an exchange that brought no answer or an answer past its bound into
// a VeltoError with its words, naming the server the same way everywhere.
//
// Not a sender (VeltoHTTP, the transfers and the event stream reader send) and not the error
// model (VeltoError holds the codes and the messages).
#ifndef VELTO_CLIENT_CORE_CALL_FAILURE_H_
#define VELTO_CLIENT_CORE_CALL_FAILURE_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "client/core/access_token_provider.h"
#include "client/core/call_failure_answer.h"
#include "client/core/date.h"
#include "client/core/http_answer.h"
#include "client/core/http_request.h"
#include "client/core/journey_attempt_scope.h"
#include "client/core/velto_error.h"
#include "client/core/velto_server.h"
#include "contract/unexpected_failure.h"

namespace velto {

struct HTTPTransferResult;

// The failure rules of a call. Never instantiated; every member is pure but for the token
// provider's calls and the cancellation check of answerLost, and safe from many threads.
struct CallFailure {
  CallFailure() = delete;

  // What a route does with a 401 answer to its first send.
  enum class RefusedToken {
    // Renew the token once, with the refused one, and send again in the same journey
    // context (the same request id, the next attempt).
    renewOnce,
    // Fail at once with the answer, like any other 4xx (the change feed).
    fail,
  };

  // Whether the answer `status` of a send that may still renew (`renewable`) asks for the
  // renewal: a 401 to it.
  [[nodiscard]] static constexpr bool asksRenewal(int status, bool renewable) noexcept {
    return renewable && status == 401;
  }

  // Runs the sends of one authenticated call: asks `tokens` for a token once and calls
  // `send(token, renewable)`, which makes one send with it and returns a std::optional.
  // `renewable` is true for the first send under renewOnce only. A send whose answer
  // asksRenewal() drops that answer and returns none; then the token is renewed once with
  // exactly the one that send carried, and `send` runs again with `renewable` false.
  // Returns the value of the send that returned one. What the provider or `send` throws
  // passes through unchanged; a send that returns none when not offered a renewal breaks
  // "a send asks for a renewal only when offered" (`UnexpectedFailure`). Runs in the journey
  // context bound to the task, or a fresh one for its length (JourneyAttemptScope), so both
  // sends carry one request id and consecutive attempt numbers.
  template <typename Send>
  [[nodiscard]] static auto authorized(AccessTokenProvider& tokens, RefusedToken rule, Send&& send) {
    return JourneyAttemptScope::run([&] {
      std::string token = tokens.accessToken();
      const bool renewable = rule == RefusedToken::renewOnce;
      auto first = send(std::as_const(token), renewable);
      if (first) return std::move(*first);
      if (!renewable) throw renewalNotOffered();
      token = tokens.renewAccessToken(token);
      auto second = send(std::as_const(token), false);
      if (second) return std::move(*second);
      throw renewalNotOffered();
    });
  }

  // What the failures of `request` name when its answer cannot be read: its answer bound's
  // answerTo when it has one (a tool, a route's path, "signing in"), else its URL's path. A
  // view into `request`.
  [[nodiscard]] static std::string_view answerTo(const HTTPRequest& request) noexcept;
  static std::string_view answerTo(const HTTPRequest&&) = delete;  // would dangle

  // The text that names the server of `url` in a failure: its host as the URL holds it,
  // lower case, without scheme or port (an IPv6 address keeps its brackets); "the server"
  // when the URL names none.
  [[nodiscard]] static std::string serverName(std::string_view url);
  // The name of `server`'s origin, as above ("127.0.0.1" for "http://127.0.0.1:8443").
  [[nodiscard]] static std::string serverName(const VeltoServer& server);

  // The failure of an answer of `status` and `body` outside 2xx to a call for `answerTo`: a
  // status of 400 to 599 is VeltoError::fromAnswer of it, the body and `retryAfter` (the
  // Retry-After value, or none) at `now`; any other (a redirect nobody followed, a 1xx) the
  // unreadable failure naming `answerTo`.
  [[nodiscard]] static VeltoError ofAnswer(const CallFailureAnswer& answer);
  // As above for a whole answer, with the Retry-After of its headers.
  [[nodiscard]] static VeltoError ofAnswer(const HTTPAnswer& answer, std::string_view answerTo,
                                           Date now = Date::clock::now());
  // `answer` itself when it succeeded (2xx); else throws ofAnswer(answer, answerTo).
  [[nodiscard]] static HTTPAnswer succeeded(HTTPAnswer answer, std::string_view answerTo);

  // The failure of an exchange with `server` (a serverName) that brought no answer to read:
  // cancelled, aborted by its own callback or stopped by a receiver gives answerLost with
  // `cancelledPhase` (and throws `CancellationError` instead when the running task is
  // cancelled); a transport failure gives VeltoError::transport of its code and OS error
  // with `failedPhase`; a refused redirect the transport failure of a refused protocol; a
  // completed exchange the failure of an answer that is not HTTP.
  [[nodiscard]] static VeltoError withoutAnswer(
      const HTTPTransferResult& result, std::string_view server,
      std::optional<VeltoError::LivePhase> cancelledPhase = std::nullopt,
      std::optional<VeltoError::LivePhase> failedPhase = std::nullopt);

  // The failure of an answer from `server` that is not HTTP: unreadable "<server>'s answer
  // wasn't HTTP.".
  [[nodiscard]] static VeltoError notHTTP(std::string_view server);

 private:
  // Reports "a send asks for a renewal only when offered"; the failure to throw.
  [[nodiscard]] static UnexpectedFailure renewalNotOffered();
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_CALL_FAILURE_H_
