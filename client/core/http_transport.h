// HTTPTransport: the thin interface under VeltoHTTP that moves one request and its answer
// over the wire, handing the answer's head and body to the caller as they arrive, with the
// redirect policy it follows. CurlTransport (client/core/curl_transport.h) is the one
// implementation.
//
// Not where requests are stamped, bounded or turned into VeltoError values: that is
// VeltoHTTP's job. A transport reports what happened; it throws only what a callback threw.
#ifndef VELTO_CLIENT_CORE_HTTP_TRANSPORT_H_
#define VELTO_CLIENT_CORE_HTTP_TRANSPORT_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/http_request.h"

namespace velto {

// Which redirects an exchange follows. A redirect answer (301, 302, 303, 307 or 308 with a
// Location) is followed when `allowed` accepts its target (resolved to an absolute URL);
// otherwise the redirect answer is delivered as the answer, or the exchange fails when
// `failWhenRefused` is set. A redirect from https to http is never followed, whatever
// `allowed` says. At most 16 redirects are followed (then CURLE_TOO_MANY_REDIRECTS).
// A value; cheap to copy. `allowed` is called on the sending thread.
// A RedirectPolicy of client/core/redirect_policy.h fits as
//   RedirectRule{[p](std::string_view, std::string_view to) { return p.decide(to).has_value(); }}
struct RedirectRule {
  // Decides whether the redirect from URL `from` to the absolute URL `to` is followed;
  // empty follows none.
  std::function<bool(std::string_view from, std::string_view to)> allowed;
  // Whether a redirect that `allowed` refuses fails the exchange (true) or comes back as
  // the answer (false).
  bool failWhenRefused = false;

  // Follows none: every redirect answer comes back as the answer.
  [[nodiscard]] static RedirectRule none();
  // Follows a redirect to the same origin (sameOrigin of client/core/bounded_fetch.h) only;
  // a redirect to another origin fails the exchange, so a bearer token and a body never
  // reach another host.
  [[nodiscard]] static RedirectRule sameOriginOnly();
};

// The head of the answer that an exchange delivers (not of a redirect it followed).
struct HTTPResponseHead {
  // The status code, 200 to 599; 0 when the answer was not HTTP.
  int status = 0;
  // Headers in the order received, names lower-cased, values trimmed of spaces and tabs.
  std::vector<std::pair<std::string, std::string>> headers;
  // The length the answer announced (Content-Length), or none.
  std::optional<std::uint64_t> contentLength;
  // The URL that gave this answer (after any redirect followed).
  std::string url;
};

// `seconds` as a time limit of an exchange: at least a millisecond (also for NaN and for 0
// or less) and at most a year.
[[nodiscard]] std::chrono::nanoseconds exchangeLimit(double seconds) noexcept;

// One header line an exchange adds to its request's, sent as it stands.
struct HTTPHeaderField {
  std::string_view name;
  std::string_view value;
};

// What an exchange's callbacks answer: go on, stop the transfer at once, or (onBody of an
// exchange with a resumer only) hold it until the resumer lets it go on.
enum class ReceiveStep {
  proceed,
  stop,
  // Nothing of the piece was taken: the transfer receives nothing more until
  // TransferResumer::resume(), then hands the same piece over again (possibly with more
  // bytes after it). Its idle time-out does not run meanwhile; cancelling the exchange still
  // ends it at once.
  pause,
};

// Lets a transfer that its receiver paused go on. The receiver's side (often another thread
// than the one running the transfer) calls resume(); the transport binds a wake-up for the
// length of the exchange and resumes the transfer on its own thread, as libcurl requires.
//
// Thread safety: every member may be called from any thread. Not copyable; share it through
// std::shared_ptr, so a late resume() never reaches a transfer that has ended.
class TransferResumer {
 public:
  TransferResumer() = default;
  TransferResumer(const TransferResumer&) = delete;
  TransferResumer& operator=(const TransferResumer&) = delete;

  // Lets the paused transfer go on; called before the pause takes hold, it ends that pause
  // at once. Does nothing once the exchange has ended.
  void resume();

  // For the transport: whether resume() was called since the last look (which clears it).
  [[nodiscard]] bool takeResume() noexcept;
  // For the transport: `wake` (which must not block) is called by every resume() until
  // unbind(); unbind() waits for a wake that is running.
  void bind(std::function<void()> wake);
  void unbind();

 private:
  std::mutex mutex_;
  std::function<void()> wake_;
  bool requested_ = false;
};

// One exchange: the request and how to treat its answer. The callbacks run on the sending
// thread, inside perform(); they must not call back into the transport. An exception thrown
// by a callback stops the transfer and is rethrown by perform().
struct HTTPExchange {
  // The request, sent as it stands (headers are checked by the caller).
  const HTTPRequest* request = nullptr;
  // Headers sent after the request's own, in order, on every hop (a sender's stamp, added
  // without copying the request); checked by the caller as the request's are.
  std::span<const HTTPHeaderField> extraHeaders;
  // Which redirects are followed.
  RedirectRule redirects;
  // A limit on the whole exchange, redirects included, counted from the start of
  // perform(); none leaves only the idle limit. Either limit passed fails the exchange with
  // CURLE_OPERATION_TIMEDOUT. The idle limit is always the request's time-out: no byte
  // received or sent for that long, measured to the millisecond.
  std::optional<std::chrono::nanoseconds> totalLimit;
  // Called once with the head of the delivered answer, before any of its body. A final
  // answer whose status HTTP has no final answer for (a 1xx that ends the head, 600 or more)
  // comes as a head of status 0, and the exchange ends after it: completed, with no body.
  std::function<ReceiveStep(const HTTPResponseHead&)> onHead;
  // Called with each piece of the delivered answer's body as it arrives: pieces of any
  // size, never empty. Without it the body is dropped. It may answer ReceiveStep::pause only
  // when `resumer` is set (without one, pause stops the transfer).
  std::function<ReceiveStep(std::string_view)> onBody;
  // Resumes a transfer that onBody paused.
  std::shared_ptr<TransferResumer> resumer;
  // Called once the delivered answer has begun, each time the transfer has handed over all
  // the network had for now and is about to wait for more: a receiver that gathers pieces
  // hands them on here rather than piece by piece.
  std::function<void()> onWait;
  // A streamed upload body, used instead of the request's body: fills the buffer and
  // answers the count of bytes written, 0 at the end. With it, redirects are never
  // followed (the body cannot be read twice).
  std::function<std::size_t(std::span<char>)> upload;
  // The upload's size when known (sent as Content-Length; else chunked).
  std::optional<std::uint64_t> uploadSize;
  // Stops the exchange when its stop is requested.
  std::stop_token stop;
};

// Facts about the exchange, from the transport's own measurements.
struct HTTPTransferMetrics {
  // New connections opened (0 when every hop reused a kept-alive connection).
  std::int64_t newConnections = 0;
  // Whether the delivered (last) hop had begun to receive its answer.
  bool responseStarted = false;
  // Redirects followed.
  int redirectsFollowed = 0;
  // Wall time of the whole exchange.
  std::chrono::microseconds elapsed{0};
};

// How an exchange ended.
struct HTTPTransferResult {
  enum class End {
    // The answer was received whole (any status), or the head alone of an answer that
    // was not HTTP (status 0).
    completed,
    // The transport failed: `transportCode` (a CURLcode) and `osErrno` say how; a passed
    // idle or total limit is CURLE_OPERATION_TIMEDOUT.
    failed,
    // A callback answered ReceiveStep::stop (or pause without a resumer).
    stoppedByReceiver,
    // The exchange's stop token was requested.
    cancelled,
    // A redirect was refused by a policy with failWhenRefused; `refusedRedirect` holds
    // its target.
    redirectRefused,
  };

  End end = End::failed;
  // The CURLcode of a failed exchange (0 otherwise).
  int transportCode = 0;
  // The OS error number of a failed connect, or 0.
  int osErrno = 0;
  // The head of the delivered answer, once it arrived.
  std::optional<HTTPResponseHead> head;
  // The target of a refused redirect.
  std::optional<std::string> refusedRedirect;
  HTTPTransferMetrics metrics;
};

// One exchange under way, moved on by its owner a step at a time: each step runs on the
// thread that calls it, so the exchange's callbacks run there too. Steps may come from
// different threads, one at a time. Dropping it ends an exchange still under way (its
// connection is closed) and gives its resources back to the transport, which must outlive
// it.
//
// Thread safety: interrupt() may be called from any thread; everything else from one
// thread at a time.
class HTTPTransfer {
 public:
  virtual ~HTTPTransfer() = default;

  // Moves the exchange on until its callbacks have been handed what the network had for now
  // (the moment its onWait would run), until it ends, or until interrupt(). The exchange's
  // own stop token is not looked at: `stop` requested during the step ends the exchange as
  // cancelled. Time between steps counts as neither silence nor movement: the idle limit
  // starts again with each step, while the total limit keeps running. Returns false once
  // the exchange has ended (result() tells how), and from then on. Throws what a callback
  // threw (the exchange has then ended) and std::bad_alloc.
  [[nodiscard]] virtual bool step(const std::stop_token& stop) = 0;

  // How the exchange ended; meaningful once step() has returned false.
  [[nodiscard]] virtual const HTTPTransferResult& result() const noexcept = 0;

  // Makes a step under way (on another thread) return soon, leaving the exchange as it is;
  // the step after it goes on. Before a step it ends the next one at once. Never blocks
  // for long.
  virtual void interrupt() noexcept = 0;
};

// Moves requests over the wire. Implementations are safe to use from many threads at once
// (each perform() on its own thread); they keep connections, DNS answers and TLS sessions
// for later exchanges and never keep answers.
class HTTPTransport {
 public:
  virtual ~HTTPTransport() = default;

  // Runs one exchange on the calling thread until it completes, fails, is stopped by a
  // callback or is cancelled through its stop token. Throws only what a callback threw
  // (after the transfer is released) and std::bad_alloc.
  [[nodiscard]] virtual HTTPTransferResult perform(const HTTPExchange& exchange) = 0;

  // Begins `exchange` (which must outlive the transfer) for its owner to move on with
  // HTTPTransfer::step. Nothing goes over the wire before the first step. This default
  // runs the whole exchange with perform() in the first step; a transport that can stop
  // between pieces overrides it.
  [[nodiscard]] virtual std::unique_ptr<HTTPTransfer> start(const HTTPExchange& exchange);

  // Whether this transport keeps answers to serve later requests (none of ours does).
  [[nodiscard]] virtual bool cachesAnswers() const noexcept { return false; }
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_HTTP_TRANSPORT_H_
