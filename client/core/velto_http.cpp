#include "client/core/velto_http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <mutex>
#include <utility>

#include "client/core/journey_context.h"
#include "client/core/random_uuid.h"
#include "client/core/task.h"
#include "client/core/velto_error.h"
#include "client/core/velto_server.h"
#include "client/telemetry/journey.h"
#include "contract/check.h"

namespace velto {

namespace {

// The process-wide installed identity.
struct InstalledIdentity {
  std::mutex lock;
  std::optional<ClientIdentity> value;
};

InstalledIdentity& installed() {
  static InstalledIdentity box;
  return box;
}

struct URLCleanup {
  void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};

// The scheme and host of an absolute URL, lower-cased; none when it cannot be read or names
// no host.
struct URLParts {
  std::string scheme;
  std::string host;
  std::string path;
};

std::optional<URLParts> urlParts(const std::string& text) {
  std::unique_ptr<CURLU, URLCleanup> url(curl_url());
  if (!url) throw std::bad_alloc();
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
  URLParts parts;
  const auto get = [&](CURLUPart part, std::string& into) {
    char* value = nullptr;
    if (curl_url_get(url.get(), part, &value, 0) != CURLUE_OK || value == nullptr) return false;
    into = value;
    curl_free(value);
    return true;
  };
  if (!get(CURLUPART_SCHEME, parts.scheme) || !get(CURLUPART_HOST, parts.host) || parts.host.empty()) {
    return std::nullopt;
  }
  get(CURLUPART_PATH, parts.path);
  for (auto* text : {&parts.scheme, &parts.host}) {
    std::transform(text->begin(), text->end(), text->begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  }
  return parts;
}

// A header name as HTTP allows it: visible ASCII without ":".
bool isHeaderName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return c > 0x20 && c < 0x7f && c != ':';
  });
}

// A method as HTTP allows it: visible ASCII, no separators that could end the request line.
bool isMethodWord(std::string_view method) {
  return !method.empty() && std::all_of(method.begin(), method.end(), [](char c) {
    return c > 0x20 && c < 0x7f;
  });
}

void stampWith(HTTPRequest& request, const std::optional<ClientIdentity>& identity) {
  if (identity) VeltoHTTP::stampIdentity(request, *identity);
  const std::optional<JourneyContext> context = JourneyContext::current();
  if (!request.hasHeader(VeltoHTTP::Header::requestID)) {
    request.headers.emplace_back(VeltoHTTP::Header::requestID,
                                 context ? context->requestID() : randomUUID());
  }
  // The counter moves even when the caller set the attempt, so the next send gets the next one.
  const std::int64_t attempt = context ? context->nextSend() : 1;
  request.setHeaderIfAbsent(VeltoHTTP::Header::attempt, std::to_string(attempt));
  if (context && context->journey()) {
    request.setHeaderIfAbsent(VeltoHTTP::Header::journey, rawValue(*context->journey()));
  }
}

}  // namespace

VeltoHTTP::VeltoHTTP(std::shared_ptr<HTTPTransport> session, std::optional<ClientIdentity> identity)
    : session_(std::move(session)),
      progressClock_(std::make_shared<WorkProgressClock>()),
      identity_(std::move(identity)) {
  if (!VELTO_PRE(session_ != nullptr, "a sender has a session")) {
    session_ = std::make_shared<CurlTransport>();
  }
}

VeltoHTTP::VeltoHTTP(const Options& options, std::optional<ClientIdentity> identity)
    : VeltoHTTP(std::make_shared<CurlTransport>(options), std::move(identity)) {}

const std::shared_ptr<HTTPTransport>& VeltoHTTP::uncachedSession() {
  static const std::shared_ptr<HTTPTransport> session = [] {
    std::shared_ptr<HTTPTransport> made = std::make_shared<CurlTransport>();
    VELTO_POST(!made->cachesAnswers(), "a session that caches no answer");
    return made;
  }();
  return session;
}

void VeltoHTTP::installIdentity(const ClientIdentity& identity) {
  InstalledIdentity& box = installed();
  {
    std::lock_guard lock(box.lock);
    box.value = identity;
  }
  std::optional<ClientIdentity> readBack;
  {
    std::lock_guard lock(box.lock);
    readBack = box.value;
  }
  VELTO_POST(readBack == identity, "the installed identity is the one given");
}

std::optional<ClientIdentity> VeltoHTTP::installedIdentity() {
  InstalledIdentity& box = installed();
  std::lock_guard lock(box.lock);
  return box.value;
}

void VeltoHTTP::resetInstalledIdentityForTesting() {
  InstalledIdentity& box = installed();
  std::lock_guard lock(box.lock);
  box.value.reset();
}

void VeltoHTTP::stamp(HTTPRequest& request) { stampWith(request, installedIdentity()); }

void VeltoHTTP::stampIdentity(HTTPRequest& request, const ClientIdentity& identity) {
  request.setHeaderIfAbsent(Header::client, identity.client());
  request.setHeaderIfAbsent(Header::install, identity.install);
}

HTTPRequest VeltoHTTP::stamping(HTTPRequest request) const {
  stampWith(request, identity_ ? identity_ : installedIdentity());
  return request;
}

HTTPRequest VeltoHTTP::request(std::string url, std::string_view method, double timeout) {
  VELTO_PRE(std::find(allowedMethods.begin(), allowedMethods.end(), method) != allowedMethods.end(),
            "a method Velto's routes use, not " + std::string(method));
  VELTO_PRE(timeout > 0 && timeout <= 120, "a timeout of up to two minutes");
  HTTPRequest made;
  made.url = std::move(url);
  made.method = std::string(method);
  made.timeout = timeout;
  return made;
}

HTTPAnswer VeltoHTTP::send(const HTTPRequest& request, bool allowRedirects,
                           std::optional<std::int64_t> maximumBytes) const {
  const std::optional<URLParts> parts = urlParts(request.url);
  if (!VELTO_PRE(parts.has_value(), "a request names its server")) throw UnexpectedFailure();
  if (!VELTO_PRE(!maximumBytes || *maximumBytes > 0, "a bounded answer has a positive limit")) {
    throw UnexpectedFailure();
  }
  // A token or id must never carry a second header or request into the stream.
  const HTTPRequest stamped = stamping(request);
  if (!VELTO_PRE(isMethodWord(stamped.method), "a method is one word")) throw UnexpectedFailure();
  const bool headersSafe = std::all_of(stamped.headers.begin(), stamped.headers.end(), [](const auto& h) {
    return isHeaderName(h.first) && !holdsLineBreakOrNul(h.second);
  });
  if (!VELTO_PRE(headersSafe, "a header holds no line break or NUL")) throw UnexpectedFailure();
  if (!VELTO_PRE(parts->scheme == "https" || VeltoServer::isLoopbackHost(parts->host),
                 "plain http only on loopback")) {
    throw UnexpectedFailure();
  }
  const std::string server = parts->host;

  checkCancellation();
  const std::optional<JourneyContext> context = JourneyContext::current();
  const bool directoryMetrics = context && context->journey() == Journey::chatList &&
                                parts->path == "/agent/api/v1/velto_directory" && allowRedirects;
  checkCancellation();

  HTTPExchange exchange;
  exchange.request = &stamped;
  exchange.redirects = allowRedirects ? RedirectRule::sameOriginOnly() : RedirectRule::none();
  exchange.stop = currentStopToken();
  std::string data;
  bool overBound = false;
  bool overAnswerBound = false;
  if (maximumBytes) {
    // The bounded read: the time-out bounds the whole exchange, and no more than the bound
    // is ever held.
    if (!VELTO_PRE(*maximumBytes >= 1 && request.timeout > 0,
                   "a bounded answer has a size and a timeout")) {
      throw UnexpectedFailure();
    }
    const auto bound = static_cast<std::uint64_t>(*maximumBytes);
    exchange.deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(request.timeout));
    exchange.onHead = [&data, &overBound, bound](const HTTPResponseHead& head) {
      if (head.contentLength && *head.contentLength > bound) {
        overBound = true;
        return ReceiveStep::stop;
      }
      data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(head.contentLength.value_or(0), bound)));
      return ReceiveStep::proceed;
    };
    exchange.onBody = [&data, &overBound, bound](std::string_view piece) {
      if (data.size() + piece.size() > bound) {
        overBound = true;
        return ReceiveStep::stop;
      }
      data.append(piece);
      return ReceiveStep::proceed;
    };
  } else {
    // The answer bound a caller set: the body is read as it comes, with no more than the
    // bound ever held.
    const std::uint64_t bound = request.answerBound
                                    ? static_cast<std::uint64_t>(std::max<std::int64_t>(request.answerBound->bytes, 0))
                                    : std::numeric_limits<std::uint64_t>::max();
    exchange.onHead = [&data, &overAnswerBound, bound](const HTTPResponseHead& head) {
      if (head.contentLength && *head.contentLength > bound) {
        overAnswerBound = true;
        return ReceiveStep::stop;
      }
      data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(head.contentLength.value_or(0), bound)));
      return ReceiveStep::proceed;
    };
    exchange.onBody = [&data, &overAnswerBound, bound](std::string_view piece) {
      if (piece.size() > bound - data.size()) {
        overAnswerBound = true;
        return ReceiveStep::stop;
      }
      // Growing by doubling, but never past the bound (std::string's own growth would go
      // to twice the old capacity), so no more than the bound is ever held.
      if (piece.size() > data.capacity() - data.size()) {
        std::string grown;
        grown.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
            bound, std::max<std::uint64_t>(2 * data.capacity(), data.size() + piece.size()))));
        grown.append(data);
        data.swap(grown);
      }
      data.append(piece);
      return ReceiveStep::proceed;
    };
  }

  HTTPTransferResult result = session_->perform(exchange);
  using End = HTTPTransferResult::End;
  switch (result.end) {
    case End::cancelled:
      checkCancellation();
      throw VeltoError::answerLost(server);
    case End::stoppedByReceiver:
      if (overBound) throw VeltoError::unreadable("signing in");
      if (overAnswerBound) throw VeltoError::unreadable(request.answerBound->answerTo);
      throw VeltoError::answerLost(server);
    case End::redirectRefused:
      // What libcurl itself answers for a redirect its protocol rules refuse.
      throw VeltoError::transport(CURLE_UNSUPPORTED_PROTOCOL, server);
    case End::failed:
      if (result.transportCode == CURLE_OPERATION_TIMEDOUT && directoryMetrics &&
          result.metrics.responseStarted) {
        context->setDirectoryPhase(DirectoryTimeoutPhase::responseStarted);
      }
      if (result.transportCode == CURLE_ABORTED_BY_CALLBACK) throw VeltoError::answerLost(server);
      throw VeltoError::transport(result.transportCode, server, std::nullopt, result.osErrno);
    case End::completed:
      break;
  }
  if (!result.head || result.head->status < 100 || result.head->status > 999) {
    throw VeltoError(VeltoError::Code::unreadable, server + "'s answer wasn't HTTP.");
  }

  HTTPAnswer::Headers headers;
  for (auto& [name, value] : result.head->headers) {
    auto [at, inserted] = headers.try_emplace(name, value);
    if (!inserted) at->second.append(", ").append(value);
  }
  const int status = result.head->status;
  if (status >= 200 && status <= 299) {
    if (const auto date = headers.find("date"); date != headers.end() && date->second.size() <= 80) {
      progressClock_->observe(date->second);
    }
  }
  return HTTPAnswer(status, std::move(data), std::move(headers));
}

std::string CoreBodyEncoder::encode(const JSONValue& value) const {
  return value.snakeCasingKeys().encoded();
}

}  // namespace velto
