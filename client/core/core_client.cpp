#include "client/core/core_client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <span>
#include <system_error>

#include "client/core/bounded_fetch.h"
#include "client/core/call_failure.h"
#include "client/core/call_failure_answer.h"
#include "client/core/event_stream.h"
#include "client/core/http_transport.h"
#include "client/core/internal/held_members.h"
#include "client/core/journey.h"
#include "client/core/journey_attempt_scope.h"
#include "client/core/private_files.h"
#include "client/core/server_sent_event.h"
#include "client/core/task.h"
#include "client/core/url_encoding.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::string_view kCoreRouteRule = "Core's routes are under /api";
constexpr std::string_view kConversationsPrefix = "/api/conversations/";
constexpr double kJSONTimeout = 30;
constexpr double kBoundedGetTimeout = 15;
constexpr double kStreamTimeout = 120;
// The most bytes of a received piece an event stream decodes into one batch.
constexpr std::size_t kDecodeSlice = 1 << 20;
// Built as a two-minute request, then given the transfers' own idle limit.
constexpr double kTransferBuildTimeout = 120;
constexpr double kTransferTimeout = 320;
// The slowest link a file transfer is given time for, in bytes a second (256 kbit/s): a
// transfer of up to n bytes may last kTransferTimeout plus n over this in all, so a server
// that trickles its bytes cannot hold it open for longer than an honest slow link needs.
constexpr double kTransferSlowestRate = 32 * 1024;

constexpr std::string_view kMissingOriginal =
    "This file's original isn't on this device. Remove it and attach it again.";
constexpr std::string_view kUnavailableOriginal =
    "The saved original is unavailable or exceeds 25 MiB.";
constexpr std::string_view kDownloadOverLimit = "The file response exceeded its limit.";

std::string bearer(const std::string& token) { return "Bearer " + token; }

// The request of a route with Accept and Authorization set, in that order.
HTTPRequest authorizedRequest(std::string url, std::string_view method, double timeout,
                              const std::string& token) {
  HTTPRequest request = VeltoHTTP::request(std::move(url), method, timeout);
  request.setHeader("Accept", "application/json");
  request.setHeader("Authorization", bearer(token));
  return request;
}

// Requests that skip VeltoHTTP::send (transfers and streams) are checked here instead: a
// header line break or NUL would let a token or an id write headers of its own.
void requireHeaderLines(const HTTPRequest& request) {
  if (!VELTO_PRE(hasCleanHeaderLines(request), "a header holds no line break or NUL")) {
    throw UnexpectedFailure();
  }
}

// Whether `path` is the bytes route of one conversation file: under /api/conversations/,
// ending in /bytes, without "..".
bool isFileBytesPath(std::string_view path) {
  return path.starts_with(kConversationsPrefix) && path.ends_with("/bytes") &&
         path.find("..") == std::string_view::npos;
}

// What a call that returns nothing gives back from its last send, for CallFailure::authorized.
struct Done {};

// The total time limit of a file transfer that may carry up to `bytes` bytes.
std::chrono::nanoseconds transferTimeLimit(std::uint64_t bytes) {
  return exchangeLimit(kTransferTimeout + static_cast<double>(bytes) / kTransferSlowestRate);
}

bool endedWithoutAnswer(const HTTPTransferResult& result) {
  return result.end == HTTPTransferResult::End::failed ||
         result.end == HTTPTransferResult::End::cancelled;
}

}  // namespace

bool isCoreRoute(std::string_view path) {
  if (!path.starts_with('/')) return false;
  path.remove_prefix(1);
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) return false;
  if (path.substr(0, slash) != "api") return false;
  const std::string_view rest = path.substr(slash + 1);
  return !rest.empty() && rest.front() != '/';
}

CoreClient::CoreClient(VeltoServer server, std::shared_ptr<AccessTokenProvider> tokens,
                       VeltoHTTP http)
    : server(std::move(server)), tokens(std::move(tokens)), http(std::move(http)) {}

AccessTokenProvider& CoreClient::tokenSource() const {
  if (!VELTO_PRE(tokens != nullptr, "a Core client has a token source")) throw UnexpectedFailure();
  return *tokens;
}

HTTPAnswer CoreClient::request(const RequestBuilder& build,
                               std::optional<std::int64_t> bound) const {
  return CallFailure::authorized(
      tokenSource(), CallFailure::RefusedToken::renewOnce,
      [&](const std::string& token, bool renewable) -> std::optional<HTTPAnswer> {
        const HTTPRequest sent = build(token);
        HTTPAnswer answer = http.send(sent, !bound.has_value(), bound);
        if (CallFailure::asksRenewal(answer.status, renewable)) return std::nullopt;
        return CallFailure::succeeded(std::move(answer), CallFailure::answerTo(sent));
      });
}

HTTPAnswer CoreClient::withRequestContext(std::optional<std::int64_t> bound,
                                          const RequestBuilder& build) const {
  return JourneyAttemptScope::run([&] { return request(build, bound); });
}

HTTPAnswer CoreClient::getAnswer(std::string_view path,
                                 const std::vector<URLQueryItem>& query) const {
  if (!VELTO_PRE(isCoreRoute(path), kCoreRouteRule)) throw UnexpectedFailure();
  const std::string url = server.url(path, query);
  return withRequestContext(std::nullopt, [&](const std::string& token) {
    HTTPRequest request = authorizedRequest(url, "GET", kJSONTimeout, token);
    request.answerBound = AnswerBound{answerBound, std::string(path)};
    return request;
  });
}

HTTPAnswer CoreClient::postAnswer(std::string_view path, const JSONValue& body) const {
  if (!VELTO_PRE(isCoreRoute(path), kCoreRouteRule)) throw UnexpectedFailure();
  std::string bytes;
  try {
    bytes = CoreBodyEncoder{}.encode(body);
  } catch (const EncodingError&) {
    throw VeltoError::invalidInput("This app couldn't write the request to " + std::string(path) +
                                   ".");
  }
  const std::string url = server.url(path);
  return withRequestContext(std::nullopt, [&](const std::string& token) {
    HTTPRequest request = VeltoHTTP::request(url, "POST", kJSONTimeout);
    request.setHeader("Accept", "application/json");
    request.body = bytes;
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Authorization", bearer(token));
    request.answerBound = AnswerBound{answerBound, std::string(path)};
    return request;
  });
}

HTTPAnswer CoreClient::boundedGet(std::string_view path, const std::vector<URLQueryItem>& query,
                                  const std::vector<std::pair<std::string, std::string>>& headers,
                                  std::int64_t maximumBytes) const {
  if (!VELTO_PRE(maximumBytes > 0 && isCoreRoute(path), "a bounded route")) {
    throw UnexpectedFailure();
  }
  const std::string url = server.url(path, query);
  HTTPAnswer answer = withRequestContext(maximumBytes, [&](const std::string& token) {
    HTTPRequest request = authorizedRequest(url, "GET", kBoundedGetTimeout, token);
    for (const auto& [name, value] : headers) request.setHeader(name, value);
    // What an answer past the bound, or one that cannot be read, names: the route.
    request.answerBound = AnswerBound{maximumBytes, std::string(path)};
    return request;
  });
  VELTO_POST(static_cast<std::int64_t>(answer.data.size()) <= maximumBytes,
             "an answer within the budget");
  return answer;
}

void CoreClient::uploadFile(std::string_view path, const std::filesystem::path& source,
                            std::int64_t maximumBytes) const {
  if (!VELTO_PRE(isFileBytesPath(path) && source.is_absolute(), "one exact original upload") ||
      !VELTO_PRE(maximumBytes == fileTransferBound, "launch transfer bound")) {
    throw UnexpectedFailure();
  }
  const std::string url = server.url(path);

  // Examined before opening, so a FIFO or a device is refused without blocking on it; the
  // size sent is then read from the descriptor the body is read through.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(source, error);
  if (error) throw VeltoError::invalidInput(std::string(kMissingOriginal));
  if (!std::filesystem::is_regular_file(status)) {
    throw VeltoError::invalidInput(std::string(kUnavailableOriginal));
  }
  // opened here: the caller's original, streamed to the server, not read back.
  const private_files::FileDescriptor file(
      ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) throw VeltoError::invalidInput(std::string(kMissingOriginal));
  struct stat facts {};
  if (::fstat(file.get(), &facts) != 0) throw VeltoError::invalidInput(std::string(kMissingOriginal));
  if (!S_ISREG(facts.st_mode) || facts.st_size < 0 || facts.st_size > maximumBytes) {
    throw VeltoError::invalidInput(std::string(kUnavailableOriginal));
  }
  const auto size = static_cast<std::uint64_t>(facts.st_size);

  const std::string host = CallFailure::serverName(server);
  // One send with `token`; none when its answer asks for the renewal.
  const auto sendOnce = [&](const std::string& token, bool renewable) -> std::optional<Done> {
    HTTPRequest request = authorizedRequest(url, "PUT", kTransferBuildTimeout, token);
    request.setHeader("Content-Type", "application/octet-stream");
    request.setHeader("Content-Length", std::to_string(size));
    request.timeout = kTransferTimeout;
    requireHeaderLines(request);
    const HTTPRequest stamped = http.stamping(std::move(request));

    if (::lseek(file.get(), 0, SEEK_SET) != 0) {
      throw VeltoError::invalidInput(std::string(kMissingOriginal));
    }
    std::uint64_t sent = 0;
    int status = 0;
    bool notHTTP = false;
    bool answerTooLarge = false;
    std::string body;

    HTTPExchange exchange;
    exchange.request = &stamped;
    exchange.redirects = RedirectRule::none();
    exchange.totalLimit = transferTimeLimit(size + transferAnswerBound);
    exchange.uploadSize = size;
    exchange.upload = [&](std::span<char> buffer) -> std::size_t {
      const std::uint64_t left = size - sent;
      if (left == 0 || buffer.empty()) return 0;
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
      ssize_t got;
      do {
        got = ::read(file.get(), buffer.data(), want);
      } while (got < 0 && errno == EINTR);
      // A file that shrinks or fails while it is sent is no longer the original announced.
      if (got <= 0) throw VeltoError::invalidInput(std::string(kUnavailableOriginal));
      sent += static_cast<std::uint64_t>(got);
      return static_cast<std::size_t>(got);
    };
    exchange.onHead = [&](const HTTPResponseHead& head) {
      status = head.status;
      notHTTP = head.status == 0;
      return notHTTP ? ReceiveStep::stop : ReceiveStep::proceed;
    };
    exchange.onBody = [&](std::string_view piece) {
      if (static_cast<std::int64_t>(body.size() + piece.size()) > transferAnswerBound) {
        answerTooLarge = true;
        return ReceiveStep::stop;
      }
      body.append(piece);
      return ReceiveStep::proceed;
    };
    exchange.stop = currentStopToken();

    const HTTPTransferResult result = http.session()->perform(exchange);
    if (endedWithoutAnswer(result)) throw CallFailure::withoutAnswer(result, host);
    if (notHTTP || answerTooLarge || !result.head) throw VeltoError::unreadable("file upload");
    if (CallFailure::asksRenewal(status, renewable)) return std::nullopt;
    // A redirect is never followed: it cannot be read, like any status that is no failure
    // the server meant.
    if (status < 200 || status > 299) {
      throw CallFailure::ofAnswer({.status = status, .body = body, .answerTo = "file upload"});
    }
    return Done{};
  };
  (void)CallFailure::authorized(tokenSource(), CallFailure::RefusedToken::renewOnce, sendOnce);
}

std::string CoreClient::fileBytes(std::string_view path) const {
  if (!VELTO_PRE(isFileBytesPath(path), "one exact file download")) throw UnexpectedFailure();
  return boundedDownload(path, {}, fileTransferBound);
}

std::string CoreClient::boundedDownload(std::string_view path,
                                        const std::vector<URLQueryItem>& query,
                                        std::int64_t limit) const {
  std::string body;
  download({.path = std::string(path),
            .query = query,
            .limit = limit,
            .onLength =
                [&body, limit](std::optional<std::uint64_t> length) {
                  // One allocation for an answer that says its length, never more than the
                  // limit.
                  body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
                      length.value_or(0), static_cast<std::uint64_t>(limit))));
                },
            .onBytes = [&body](std::string_view piece) { body.append(piece); }});
  return body;
}

void CoreClient::streamedDownload(std::string_view path, const std::vector<URLQueryItem>& query,
                                  std::int64_t limit,
                                  const std::function<void(std::string_view)>& onBytes) const {
  download({.path = std::string(path), .query = query, .limit = limit, .onBytes = onBytes});
}

void CoreClient::download(const CoreDownloadRequest& request) const {
  const std::string_view path = request.path;
  const std::vector<URLQueryItem>& query = request.query;
  const std::int64_t limit = request.limit;
  const std::function<void(std::optional<std::uint64_t>)>& onLength = request.onLength;
  const std::function<void(std::string_view)>& onBytes = request.onBytes;
  if (!VELTO_PRE(limit >= 1 && limit <= fileTransferBound && isCoreRoute(path),
                 "a bounded authenticated download")) {
    throw UnexpectedFailure();
  }
  const std::string url = server.url(path, query);
  const std::string host = CallFailure::serverName(server);
  // One send with `token`; none when its answer asks for the renewal.
  const auto sendOnce = [&](const std::string& token, bool renewable) -> std::optional<Done> {
    HTTPRequest request = authorizedRequest(url, "GET", kTransferBuildTimeout, token);
    request.timeout = kTransferTimeout;
    requireHeaderLines(request);
    const HTTPRequest stamped = http.stamping(std::move(request));

    int status = 0;
    bool notHTTP = false;
    bool renew = false;
    bool overLimit = false;
    bool succeeded = false;
    std::int64_t bound = limit;
    std::int64_t received = 0;
    // The body of an answer outside 2xx, for its failure.
    std::string refusal;

    HTTPExchange exchange;
    exchange.request = &stamped;
    exchange.redirects = RedirectRule::none();
    exchange.totalLimit = transferTimeLimit(static_cast<std::uint64_t>(limit));
    exchange.onHead = [&](const HTTPResponseHead& head) {
      status = head.status;
      // Neither 2xx nor a failure the server meant (a redirect is never followed): the
      // answer cannot be read, and its body is not wanted.
      if (status == 0 || ((status < 200 || status > 299) && !isRefusalStatus(status))) {
        notHTTP = true;
        return ReceiveStep::stop;
      }
      if (CallFailure::asksRenewal(status, renewable)) {
        renew = true;
        return ReceiveStep::stop;
      }
      succeeded = status >= 200 && status <= 299;
      bound = succeeded ? limit : transferAnswerBound;
      if (succeeded && onLength) onLength(head.contentLength);
      return ReceiveStep::proceed;
    };
    exchange.onBody = [&](std::string_view piece) {
      if (received + static_cast<std::int64_t>(piece.size()) > bound) {
        overLimit = true;
        return ReceiveStep::stop;
      }
      received += static_cast<std::int64_t>(piece.size());
      if (succeeded) {
        onBytes(piece);
      } else {
        refusal.append(piece);
      }
      return ReceiveStep::proceed;
    };
    exchange.stop = currentStopToken();

    const HTTPTransferResult result = http.session()->perform(exchange);
    if (notHTTP) throw VeltoError::unreadable("file download");
    if (renew) return std::nullopt;
    if (overLimit) throw VeltoError(VeltoError::Code::unreadable, std::string(kDownloadOverLimit));
    if (endedWithoutAnswer(result)) throw CallFailure::withoutAnswer(result, host);
    if (!result.head) throw VeltoError::unreadable("file download");
    if (succeeded) return Done{};
    throw CallFailure::ofAnswer(
        {.status = status, .body = std::move(refusal), .answerTo = "file download"});
  };
  (void)CallFailure::authorized(tokenSource(), CallFailure::RefusedToken::renewOnce, sendOnce);
}

namespace {

// One open event stream. A task of its own opens it (token, request, one renewal after a
// 401, the error body of a refusal) and hands the transfer over once its 2xx head has come,
// with the body bytes that came in the same read; from then on the consumer moves the
// transfer on itself, inside next(), and each piece of the body is decoded into a batch of
// events on that thread: no event crosses threads.
class EventStreamReader final : public EventSource<ServerSentEvent> {
 public:
  using Phase = VeltoError::LivePhase;
  using Batch = ServerSentEventBatch;

  EventStreamReader(const CoreClient& client, std::string path, std::vector<URLQueryItem> query,
                    std::optional<std::string> lastEventID, bool renewOnAuth,
                    std::function<void()> onOpen, CallFailure::RefusedToken onRefusedToken)
      : client_(client),
        path_(std::move(path)),
        query_(std::move(query)),
        lastEventID_(std::move(lastEventID)),
        renewOnAuth_(renewOnAuth),
        onRefusedToken_(onRefusedToken),
        onOpen_(std::move(onOpen)) {}

  ~EventStreamReader() override { stop(); }

  EventStreamReader(const EventStreamReader&) = delete;
  EventStreamReader& operator=(const EventStreamReader&) = delete;

  // Starts the opening task, which sees the task-bound values bound here (the journey
  // context among them) but not the caller's cancellation.
  void open() {
    opener_ = spawnLinked(std::stop_token(), [this] { runOpening(); });
  }

  bool pull(std::vector<Batch>& batches, std::vector<Batch>& spare) override {
    std::lock_guard pulling(pullLock_);
    if (stopped_.load()) return false;
    batches_ = &batches;
    spare_ = &spare;
    if (!handedOver_ && !takeOver()) return false;
    // The events of the pieces that came with the head go first.
    if (!batches.empty()) return true;
    if (ended_) {
      if (!endPending_) return false;
      endPending_ = false;
      return finishReading();
    }
    const std::stop_token stop = currentStopToken();
    while (batches.empty()) {
      const bool goesOn = transfer_->step(stop);
      if (stopped_.load()) return false;
      if (!goesOn) {
        ended_ = true;
        // The events before the end go first; what ended the body comes at the next pull.
        if (!batches.empty()) {
          endPending_ = true;
          return true;
        }
        return finishReading();
      }
    }
    return true;
  }

  void stop() noexcept override {
    // Two threads may end the stream at once (a terminate() beside a cancelled pull).
    std::lock_guard stopping(stopLock_);
    {
      std::lock_guard lock(openLock_);
      stopped_ = true;
    }
    opened_.notify_all();
    opener_.cancel();
    {
      std::lock_guard lock(transferLock_);
      if (transfer_) transfer_->interrupt();
    }
    opener_.join();
    std::lock_guard pulling(pullLock_);
    std::lock_guard lock(transferLock_);
    transfer_.reset();
  }

  bool waitUntilPulled(std::chrono::milliseconds timeout) override {
    std::unique_lock lock(openLock_);
    (void)opened_.wait_for(lock, timeout, [&] { return open_ || stopped_.load(); });
    return open_ && !openFailure_ && !stopped_.load();
  }

 private:
  // Why the transfer stopped, or how far it got.
  enum class Stage {
    awaitingHead,
    notHTTP,
    renewAfter401,
    errorBody,
    otherStatus,
    events,
    unreadableBody,
    renewAfterAuth,
  };

  // What the decoder shows the reader of a 2xx body: the stream opening, and the events its
  // decoder watches for, "auth" and "ready". The first event added marks the stream open
  // too, once the piece it came in is decoded.
  class Watch final : public ServerSentEventDecoder::Watch {
   public:
    explicit Watch(EventStreamReader& reader) : reader_(reader) {}

    void connected() override {
      reader_.markOpen();
      reader_.readPhase_ = Phase::afterReady;
    }
    // False keeps the event back and stops: Core asked for a fresh token.
    bool dispatching(std::string_view name) override {
      if (name == "auth") return !reader_.renewOnAuth_;
      if (name == "ready") reader_.readPhase_ = Phase::afterReady;
      return true;
    }

   private:
    EventStreamReader& reader_;
  };

  std::optional<Phase> phase(Phase value) const {
    return live_ ? std::optional<Phase>(value) : std::nullopt;
  }

  // The opening task: opens the stream, then hands it over (or its failure).
  void runOpening() {
    std::exception_ptr failure;
    try {
      JourneyAttemptScope::run([&] {
        const std::optional<JourneyContext> context = JourneyContext::current();
        live_ = context && context->journey() == Journey::chatLive;
        if (!VELTO_PRE(client_.tokens != nullptr, "a Core client has a token source")) {
          throw UnexpectedFailure();
        }
        url_ = client_.server.url(path_, query_);
        (void)CallFailure::authorized(*client_.tokens, onRefusedToken_,
                                      [&](const std::string& token, bool renewable) {
                                        token_ = token;
                                        return openOnce(renewable);
                                      });
      });
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard lock(openLock_);
      open_ = true;
      openFailure_ = failure;
    }
    opened_.notify_all();
  }

  // Waits for the opening task and takes the transfer over, or throws what the opening
  // ended with; throws `CancellationError` when the calling task is cancelled meanwhile.
  // False when the stream was stopped first.
  bool takeOver() {
    {
      std::unique_lock lock(openLock_);
      const std::stop_token cancellation = currentStopToken();
      (void)opened_.wait(lock, cancellation, [&] { return open_ || stopped_.load(); });
      if (stopped_.load()) return false;
      if (!open_) throw CancellationError();
    }
    handedOver_ = true;
    if (openFailure_) {
      ended_ = true;
      std::rethrow_exception(openFailure_);
    }
    receiving_ = true;
    ended_ = transferEnded_;
    endPending_ = transferEnded_;
    if (!early_.empty()) {
      const std::string early = std::move(early_);
      early_ = std::string();
      if (receiveBody(early) == ReceiveStep::stop) {
        // The body ends here; the transfer goes with the end's reading.
        ended_ = true;
        endPending_ = true;
      }
    }
    return true;
  }

  // Opens the stream with token_. None when the answer was a 401 that `renewable` lets
  // renew; throws what an answer other than 2xx ends the stream with.
  std::optional<Done> openOnce(bool renewable) {
    HTTPRequest request = VeltoHTTP::request(url_, "GET", kStreamTimeout);
    request.setHeader("Accept", "application/json");
    request.setHeader("Authorization", bearer(token_));
    request.setHeader("Accept", "text/event-stream");
    if (lastEventID_) request.setHeader("Last-Event-ID", *lastEventID_);
    requireHeaderLines(request);
    checkCancellation();
    {
      // The transfer of an answer that asked for a renewal goes before what it used.
      std::lock_guard lock(transferLock_);
      transfer_.reset();
    }
    request_ = client_.http.stamping(std::move(request));
    renewable_ = renewable;

    stage_ = Stage::awaitingHead;
    status_ = 0;
    retryAfter_.reset();
    errorBody_.clear();
    readPhase_ = Phase::beforeReady;
    transferEnded_ = false;

    exchange_ = HTTPExchange{};
    exchange_.request = &request_;
    // Redirects stay on Core's origin, so the bearer token never reaches another host; one
    // that leaves it comes back as a 3xx and ends the stream as unreadable.
    exchange_.redirects.allowed = [](std::string_view from, std::string_view to) {
      return sameOrigin(from, to);
    };
    exchange_.onHead = [this](const HTTPResponseHead& head) { return receiveHead(head); };
    exchange_.onBody = [this](std::string_view piece) { return receiveBody(piece); };
    {
      std::unique_ptr<HTTPTransfer> started = client_.http.session()->start(exchange_);
      std::lock_guard lock(transferLock_);
      transfer_ = std::move(started);
    }
    const std::stop_token stop = currentStopToken();
    bool goesOn = true;
    while (goesOn && stage_ == Stage::awaitingHead) goesOn = transfer_->step(stop);
    // The error body is read here, up to its bound.
    while (goesOn && stage_ == Stage::errorBody) goesOn = transfer_->step(stop);
    transferEnded_ = !goesOn;
    if (stage_ == Stage::events) return Done{};

    const HTTPTransferResult& result = transfer_->result();
    const std::string host = CallFailure::serverName(client_.server);
    switch (stage_) {
      case Stage::awaitingHead:
        if (endedWithoutAnswer(result)) {
          throw CallFailure::withoutAnswer(result, host, phase(Phase::cancelledBeforeHeaders),
                                           phase(Phase::beforeHeaders));
        }
        throw VeltoError::unreadable(path_);
      case Stage::renewAfter401:
        return std::nullopt;
      case Stage::errorBody:
        if (result.end == HTTPTransferResult::End::cancelled) {
          throw CallFailure::withoutAnswer(result, host, phase(Phase::cancelledBeforeHeaders));
        }
        if (result.end == HTTPTransferResult::End::failed) {
          if (!live_) throw CallFailure::withoutAnswer(result, host);
          errorBody_.clear();
        }
        throw CallFailure::ofAnswer({.status = status_,
                                     .body = std::move(errorBody_),
                                     .retryAfter = retryAfter_,
                                     .answerTo = path_});
      default:
        throw VeltoError::unreadable(path_);
    }
  }

  ReceiveStep receiveHead(const HTTPResponseHead& head) {
    status_ = head.status;
    if (status_ == 0) {
      stage_ = Stage::notHTTP;
      return ReceiveStep::stop;
    }
    if (CallFailure::asksRenewal(status_, renewable_)) {
      stage_ = Stage::renewAfter401;
      return ReceiveStep::stop;
    }
    if (status_ >= 400 && status_ <= 599) {
      stage_ = Stage::errorBody;
      for (const auto& [name, value] : head.headers) {
        if (name == "retry-after") {
          retryAfter_ = value;
          break;
        }
      }
      return ReceiveStep::proceed;
    }
    if (status_ < 200 || status_ > 299) {
      stage_ = Stage::otherStatus;
      return ReceiveStep::stop;
    }
    stage_ = Stage::events;
    return ReceiveStep::proceed;
  }

  ReceiveStep receiveBody(std::string_view piece) {
    if (stage_ == Stage::errorBody) {
      const auto room = static_cast<std::size_t>(CoreClient::eventErrorBodyBound) - errorBody_.size();
      errorBody_.append(piece.substr(0, room));
      return errorBody_.size() < static_cast<std::size_t>(CoreClient::eventErrorBodyBound)
                 ? ReceiveStep::proceed
                 : ReceiveStep::stop;
    }
    // Events are decoded only on the consumer's thread: the pieces that come with the head,
    // before the consumer takes the transfer over, wait for it (one read's worth).
    if (!receiving_) {
      early_.append(piece);
      return ReceiveStep::proceed;
    }
    // A batch holds at most one slice of a piece, however large the piece.
    Watch watch(*this);
    for (std::size_t at = 0; at < piece.size(); at += kDecodeSlice) {
      Batch batch;
      if (!spare_->empty()) {
        batch = std::move(spare_->back());
        spare_->pop_back();
      }
      const auto outcome = decoder_.decode(piece.substr(at, kDecodeSlice), batch, watch);
      if (!batch.empty()) markOpen();
      (batch.empty() ? *spare_ : *batches_).push_back(std::move(batch));
      switch (outcome) {
        case ServerSentEventDecoder::Outcome::more:
          break;
        case ServerSentEventDecoder::Outcome::stopped:
          stage_ = Stage::renewAfterAuth;
          return ReceiveStep::stop;
        case ServerSentEventDecoder::Outcome::lineTooLong:
        case ServerSentEventDecoder::Outcome::dataTooLong:
          stage_ = Stage::unreadableBody;
          return ReceiveStep::stop;
      }
    }
    return ReceiveStep::proceed;
  }

  // What the end of the 2xx body leads to: false for a normal end; throws the failure.
  bool finishReading() {
    const HTTPTransferResult result = transfer_->result();
    {
      std::lock_guard lock(transferLock_);
      transfer_.reset();
    }
    switch (stage_) {
      case Stage::events:
        if (endedWithoutAnswer(result)) {
          throw CallFailure::withoutAnswer(
              result, CallFailure::serverName(client_.server),
              phase(readPhase_ == Phase::afterReady ? Phase::cancelledAfterReady
                                                    : Phase::cancelledBeforeReady),
              phase(readPhase_));
        }
        return false;
      case Stage::renewAfterAuth:
        // Core asked for a fresh token: renew, then end so the caller opens the stream again.
        (void)client_.tokens->renewAccessToken(token_);
        return false;
      default:
        throw VeltoError::unreadable(path_);
    }
  }

  void markOpen() {
    if (markedOpen_) return;
    markedOpen_ = true;
    if (onOpen_) onOpen_();
  }

  const CoreClient client_;
  const std::string path_;
  const std::vector<URLQueryItem> query_;
  const std::optional<std::string> lastEventID_;
  const bool renewOnAuth_;
  const CallFailure::RefusedToken onRefusedToken_;
  const std::function<void()> onOpen_;

  // Set by the opening task, read by the consumer once it has taken the stream over.
  bool live_ = false;
  std::string url_;
  std::string token_;
  // Whether a 401 to the answer being opened renews: only the first under renewOnce.
  bool renewable_ = false;
  HTTPRequest request_;
  HTTPExchange exchange_;
  Stage stage_ = Stage::awaitingHead;
  int status_ = 0;
  std::optional<std::string> retryAfter_;
  std::string errorBody_;
  Phase readPhase_ = Phase::beforeReady;
  // The transfer had ended by the time the opening task handed it over.
  bool transferEnded_ = false;
  // The body bytes that came before the consumer took the transfer over.
  std::string early_;

  Task<void> opener_;
  std::mutex stopLock_;
  // Guards open_, openFailure_ and the wait for them; opened_ is told when they change.
  std::mutex openLock_;
  std::condition_variable_any opened_;
  bool open_ = false;
  std::exception_ptr openFailure_;
  std::atomic<bool> stopped_{false};
  // Guards the transfer pointer against interrupt() from stop().
  std::mutex transferLock_;
  std::unique_ptr<HTTPTransfer> transfer_;

  // The consumer's alone, under pullLock_ (held by a pull, waited for by stop()).
  std::mutex pullLock_;
  bool handedOver_ = false;
  bool receiving_ = false;
  bool ended_ = false;
  bool endPending_ = false;
  bool markedOpen_ = false;
  ServerSentEventDecoder decoder_{"auth", "ready"};
  std::vector<Batch>* batches_ = nullptr;
  std::vector<Batch>* spare_ = nullptr;
};

}  // namespace

std::string CoreClient::conversationEventsPath(std::string_view conversationID) {
  const std::string segment = percentEncodePathSegment(conversationID);
  if (!VELTO_PRE(!segment.empty() && !isDotSegment(segment), "a conversation id is one path segment")) {
    throw UnexpectedFailure();
  }
  return std::string(kConversationsPrefix) + segment + "/events";
}

EventStream<ServerSentEvent> CoreClient::events(CoreEventsRequest request) const {
  const std::string_view path = request.path;
  std::optional<std::string>& lastEventID = request.lastEventID;
  if (!VELTO_PRE(isCoreRoute(path), kCoreRouteRule) ||
      !VELTO_PRE(!lastEventID || lastEventID->find_first_of("\r\n") == std::string::npos,
                 "an event id is one header line")) {
    return EventStream<ServerSentEvent>::failed(std::make_exception_ptr(UnexpectedFailure()));
  }
  auto reader = std::make_unique<EventStreamReader>(
      *this, std::move(request.path), std::move(request.query), std::move(lastEventID),
      request.renewOnAuth, std::move(request.onOpen), request.onRefusedToken);
  reader->open();
  return EventStream<ServerSentEvent>::pulled(std::move(reader));
}

// The one definition of the handle ChatAPI holds its Core route client by.
template class Held<CoreClient>;

}  // namespace velto
