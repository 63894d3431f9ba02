#include "client/core/core_client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <span>
#include <system_error>

#include "client/core/bounded_fetch.h"
#include "client/core/call_failure.h"
#include "client/core/event_stream.h"
#include "client/core/http_transport.h"
#include "client/core/internal/held_members.h"
#include "client/core/journey.h"
#include "client/core/journey_attempt_scope.h"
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

// An open file descriptor, closed when it goes.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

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
  const FileHandle file(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) throw VeltoError::invalidInput(std::string(kMissingOriginal));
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
      throw CallFailure::ofAnswer(status, body, std::nullopt, "file upload");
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
  download(
      path, query, limit,
      [&body, limit](std::optional<std::uint64_t> length) {
        // One allocation for an answer that says its length, never more than the limit.
        body.reserve(static_cast<std::size_t>(
            std::min<std::uint64_t>(length.value_or(0), static_cast<std::uint64_t>(limit))));
      },
      [&body](std::string_view piece) { body.append(piece); });
  return body;
}

void CoreClient::streamedDownload(std::string_view path, const std::vector<URLQueryItem>& query,
                                  std::int64_t limit,
                                  const std::function<void(std::string_view)>& onBytes) const {
  download(path, query, limit, nullptr, onBytes);
}

void CoreClient::download(std::string_view path, const std::vector<URLQueryItem>& query,
                          std::int64_t limit,
                          const std::function<void(std::optional<std::uint64_t>)>& onLength,
                          const std::function<void(std::string_view)>& onBytes) const {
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
    throw CallFailure::ofAnswer(status, refusal, std::nullopt, "file download");
  };
  (void)CallFailure::authorized(tokenSource(), CallFailure::RefusedToken::renewOnce, sendOnce);
}

namespace {

using ServerSentEventSink = EventStreamSink<ServerSentEvent>;

// One open event stream, read on its reader task: each piece of the body is decoded into a
// batch of events there and handed to the consumer whole.
class EventStreamReader {
 public:
  using Phase = VeltoError::LivePhase;

  EventStreamReader(const CoreClient& client, std::string path, std::vector<URLQueryItem> query,
                    std::optional<std::string> lastEventID, bool renewOnAuth,
                    std::function<void()> onOpen, CallFailure::RefusedToken onRefusedToken,
                    const ServerSentEventSink& sink)
      : client_(client),
        path_(std::move(path)),
        query_(std::move(query)),
        lastEventID_(std::move(lastEventID)),
        renewOnAuth_(renewOnAuth),
        onRefusedToken_(onRefusedToken),
        onOpen_(std::move(onOpen)),
        sink_(sink) {}

  void run() {
    const std::optional<JourneyContext> context = JourneyContext::current();
    live_ = context && context->journey() == Journey::chatLive;
    if (!VELTO_PRE(client_.tokens != nullptr, "a Core client has a token source")) {
      throw UnexpectedFailure();
    }
    const std::string url = client_.server.url(path_, query_);
    // The consumer lets a transfer held back by the backlog bound go on; the resumer
    // outlives this reader for a consumer that calls it late.
    sink_.onResume([resumer = resumer_] { resumer->resume(); });
    (void)CallFailure::authorized(*client_.tokens, onRefusedToken_,
                                  [&](const std::string& token, bool renewable) {
                                    token_ = token;
                                    return readOnce(url, renewable);
                                  });
  }

 private:
  // Why the reader stopped the transfer, or how far it got.
  enum class Stage {
    awaitingHead,
    notHTTP,
    renewAfter401,
    errorBody,
    otherStatus,
    events,
    unreadableBody,
    renewAfterAuth,
    consumerGone,
  };

  // What the decoder shows the reader of a 2xx body: the stream opening, "ready" and "auth".
  class Watch final : public ServerSentEventDecoder::Watch {
   public:
    Watch(EventStreamReader& reader, Phase& readPhase) : reader_(reader), readPhase_(readPhase) {}

    void connected() override {
      reader_.markOpen();
      readPhase_ = Phase::afterReady;
    }
    // False keeps the event back and stops: Core asked for a fresh token.
    bool dispatching(std::string_view name) override {
      if (reader_.renewOnAuth_ && name == "auth") return false;
      if (name == "ready") readPhase_ = Phase::afterReady;
      reader_.markOpen();
      return true;
    }

   private:
    EventStreamReader& reader_;
    Phase& readPhase_;
  };

  std::optional<Phase> phase(Phase value) const {
    return live_ ? std::optional<Phase>(value) : std::nullopt;
  }

  // Reads one answer with token_. None when it was a 401 that `renewable` lets renew.
  std::optional<Done> readOnce(const std::string& url, bool renewable) {
    HTTPRequest request = VeltoHTTP::request(url, "GET", kStreamTimeout);
    request.setHeader("Accept", "application/json");
    request.setHeader("Authorization", bearer(token_));
    request.setHeader("Accept", "text/event-stream");
    if (lastEventID_) request.setHeader("Last-Event-ID", *lastEventID_);
    requireHeaderLines(request);
    checkCancellation();
    const HTTPRequest stamped = client_.http.stamping(std::move(request));

    Stage stage = Stage::awaitingHead;
    int status = 0;
    std::optional<std::string> retryAfter;
    std::string errorBody;
    Phase readPhase = Phase::beforeReady;
    bool holdingBack = false;

    HTTPExchange exchange;
    exchange.request = &stamped;
    // Redirects stay on Core's origin, so the bearer token never reaches another host; one
    // that leaves it comes back as a 3xx and ends the stream as unreadable.
    exchange.redirects.allowed = [](std::string_view from, std::string_view to) {
      return sameOrigin(from, to);
    };
    exchange.resumer = resumer_;
    exchange.onHead = [&](const HTTPResponseHead& head) {
      status = head.status;
      if (status == 0) {
        stage = Stage::notHTTP;
        return ReceiveStep::stop;
      }
      if (CallFailure::asksRenewal(status, renewable)) {
        stage = Stage::renewAfter401;
        return ReceiveStep::stop;
      }
      if (status >= 400 && status <= 599) {
        stage = Stage::errorBody;
        for (const auto& [name, value] : head.headers) {
          if (name == "retry-after") {
            retryAfter = value;
            break;
          }
        }
        return ReceiveStep::proceed;
      }
      if (status < 200 || status > 299) {
        stage = Stage::otherStatus;
        return ReceiveStep::stop;
      }
      stage = Stage::events;
      return ReceiveStep::proceed;
    };
    exchange.onBody = [&](std::string_view piece) {
      if (stage == Stage::errorBody) {
        const auto room = static_cast<std::size_t>(CoreClient::eventErrorBodyBound) - errorBody.size();
        errorBody.append(piece.substr(0, room));
        return errorBody.size() < static_cast<std::size_t>(CoreClient::eventErrorBodyBound)
                   ? ReceiveStep::proceed
                   : ReceiveStep::stop;
      }
      // A consumer that fell behind holds the transfer back (nothing more is received)
      // until it has taken what waits; the piece comes again then.
      if (holdingBack) {
        if (sink_.holdBack()) return ReceiveStep::pause;
        holdingBack = false;
      }
      // A batch holds at most one slice of a piece, however large the piece.
      Watch watch(*this, readPhase);
      for (std::size_t at = 0; at < piece.size(); at += kDecodeSlice) {
        const auto outcome = decoder_.decode(piece.substr(at, kDecodeSlice), batch_, watch);
        if (!batch_.empty()) {
          const auto queued = sink_.yield(batch_);
          if (queued == ServerSentEventSink::Queued::no &&
              outcome == ServerSentEventDecoder::Outcome::more) {
            stage = Stage::consumerGone;
            return ReceiveStep::stop;
          }
          holdingBack = queued == ServerSentEventSink::Queued::overBound;
        }
        switch (outcome) {
          case ServerSentEventDecoder::Outcome::more:
            break;
          case ServerSentEventDecoder::Outcome::stopped:
            stage = Stage::renewAfterAuth;
            return ReceiveStep::stop;
          case ServerSentEventDecoder::Outcome::lineTooLong:
          case ServerSentEventDecoder::Outcome::dataTooLong:
            stage = Stage::unreadableBody;
            return ReceiveStep::stop;
        }
      }
      return ReceiveStep::proceed;
    };
    // The events of all the pieces that came together reach the consumer at once.
    exchange.onWait = [this] { sink_.flush(); };
    exchange.stop = currentStopToken();

    const HTTPTransferResult result = client_.http.session()->perform(exchange);
    const std::string host = CallFailure::serverName(client_.server);
    switch (stage) {
      case Stage::awaitingHead:
        if (endedWithoutAnswer(result)) {
          throw CallFailure::withoutAnswer(result, host, phase(Phase::cancelledBeforeHeaders),
                                           phase(Phase::beforeHeaders));
        }
        throw VeltoError::unreadable(path_);
      case Stage::notHTTP:
      case Stage::otherStatus:
      case Stage::unreadableBody:
        throw VeltoError::unreadable(path_);
      case Stage::renewAfter401:
        return std::nullopt;
      case Stage::errorBody:
        if (result.end == HTTPTransferResult::End::cancelled) {
          throw CallFailure::withoutAnswer(result, host, phase(Phase::cancelledBeforeHeaders));
        }
        if (result.end == HTTPTransferResult::End::failed) {
          if (!live_) throw CallFailure::withoutAnswer(result, host);
          errorBody.clear();
        }
        throw CallFailure::ofAnswer(status, errorBody, retryAfter, path_);
      case Stage::events:
        if (endedWithoutAnswer(result)) {
          throw CallFailure::withoutAnswer(
              result, host,
              phase(readPhase == Phase::afterReady ? Phase::cancelledAfterReady
                                                   : Phase::cancelledBeforeReady),
              phase(readPhase));
        }
        return Done{};
      case Stage::renewAfterAuth:
        // Core asked for a fresh token: renew, then end so the caller opens the stream again.
        (void)client_.tokens->renewAccessToken(token_);
        return Done{};
      case Stage::consumerGone:
        return Done{};
    }
    return Done{};
  }

  void markOpen() {
    if (open_) return;
    open_ = true;
    if (onOpen_) onOpen_();
  }

  const CoreClient& client_;
  std::string path_;
  std::vector<URLQueryItem> query_;
  std::optional<std::string> lastEventID_;
  bool renewOnAuth_;
  CallFailure::RefusedToken onRefusedToken_;
  std::function<void()> onOpen_;
  const ServerSentEventSink& sink_;
  std::shared_ptr<TransferResumer> resumer_ = std::make_shared<TransferResumer>();

  bool live_ = false;
  bool open_ = false;
  std::string token_;
  ServerSentEventDecoder decoder_;
  // The batch being filled; yield() hands it over and leaves an empty one.
  ServerSentEventBatch batch_;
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
  return EventStream<ServerSentEvent>::start(
      [client = *this, path = std::move(request.path), query = std::move(request.query),
       lastEventID = std::move(lastEventID), renewOnAuth = request.renewOnAuth,
       onOpen = std::move(request.onOpen),
       onRefusedToken = request.onRefusedToken](const ServerSentEventSink& sink) {
        JourneyAttemptScope::run([&] {
          EventStreamReader(client, path, query, lastEventID, renewOnAuth, onOpen,
                            onRefusedToken, sink)
              .run();
        });
      });
}

// The one definition of the handle ChatAPI holds its Core route client by.
template class Held<CoreClient>;

}  // namespace velto
