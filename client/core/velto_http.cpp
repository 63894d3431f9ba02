#include "client/core/velto_http.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstring>
#include <limits>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "client/core/answer_body.h"
#include "client/core/byte_words.h"
#include "client/core/call_failure.h"
#include "client/core/curl_transport.h"
#include "client/core/http_transport.h"
#include "client/core/journey.h"
#include "client/core/journey_context.h"
#include "client/core/random_uuid.h"
#include "client/core/task.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "client/core/velto_server.h"
#include "client/core/work_progress_clock.h"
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

// The scheme, host and path of an absolute URL, scheme and host lower-cased. The views point
// into the URL read, or into `owned` when libcurl had to read it; not copyable, so they stay
// valid.
struct URLParts {
  std::string_view scheme;
  std::string_view host;
  std::string_view path;
  std::string owned;

  URLParts() = default;
  URLParts(const URLParts&) = delete;
  URLParts& operator=(const URLParts&) = delete;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// The value of 1 to 5 decimal digits.
int smallNumber(std::string_view digits) {
  int value = 0;
  for (const char digit : digits) value = value * 10 + (digit - '0');
  return value;
}

// Whether libcurl could read `label` as a number of an IPv4 address (decimal, octal or
// "0x" hexadecimal).
bool isNumberLabel(std::string_view label) {
  if (label.size() >= 2 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X')) {
    return std::all_of(label.begin() + 2, label.end(), [](char c) {
      return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
  }
  return allDigits(label);
}

// Whether `host` is a host name libcurl keeps as it stands: lower-case letters, digits, "-"
// and "." in labels that are not empty, and either some label that is no number or the
// four decimal numbers of a dotted IPv4 address written as libcurl writes it back.
bool isPlainHost(std::string_view host) {
  if (host.empty()) return false;
  int labels = 0;
  bool allNumbers = true;
  bool dottedQuad = true;
  // One pass: each label is judged at the "." or the end that closes it, knowing whether it
  // held digits only.
  std::size_t start = 0;
  bool digitsOnly = true;
  for (std::size_t at = 0; at <= host.size(); ++at) {
    if (at < host.size() && host[at] != '.') {
      const char c = host[at];
      if (!((c >= 'a' && c <= 'z') || isDigit(c) || c == '-')) return false;
      digitsOnly = digitsOnly && isDigit(c);
      continue;
    }
    const std::string_view label = host.substr(start, at - start);
    if (label.empty()) return false;
    ++labels;
    allNumbers = allNumbers && (digitsOnly || isNumberLabel(label));
    dottedQuad = dottedQuad && digitsOnly && label.size() <= 3 &&
                 (label.size() == 1 || label[0] != '0') && smallNumber(label) <= 255;
    start = at + 1;
    digitsOnly = true;
  }
  return !allNumbers || (dottedQuad && labels == 4);
}

// Whether every byte of `text` is visible ASCII (0x21 to 0x7e), eight bytes at a time.
bool isVisibleASCII(std::string_view text) {
  using namespace byte_words;
  const auto outside = [](std::uint64_t w) { return hasByteBelow(w, 0x21) || hasByteAbove(w, 0x7E); };
  const char* const at = text.data();
  const std::size_t size = text.size();
  if (size < 8) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7f; });
  }
  for (std::size_t i = 0; i + 8 < size; i += 8) {
    if (outside(load(at + i))) return false;
  }
  // The last eight bytes, which overlap the word before when the size is not a multiple of 8.
  return !outside(load(at + size - 8));
}

// Reads a URL as every route builds it without libcurl: lower-case http or https, a plain
// host (isPlainHost), an optional port of 1 to 65535 without a leading zero, and visible
// ASCII after it, with no dot segment in the path. Libcurl reads these to the same parts.
// False, with `parts` untouched, for anything else.
bool readPlainURL(std::string_view url, URLParts& parts) {
  std::string_view scheme;
  if (url.starts_with("https://")) {
    scheme = url.substr(0, 5);
  } else if (url.starts_with("http://")) {
    scheme = url.substr(0, 4);
  } else {
    return false;
  }
  url.remove_prefix(scheme.size() + 3);
  const std::size_t authorityEnd = text::offsetOfFirst<'/', '?', '#'>(url);
  std::string_view host = url.substr(0, authorityEnd);
  const std::string_view rest = url.substr(authorityEnd);
  if (const auto colon = host.find(':'); colon != std::string_view::npos) {
    const std::string_view port = host.substr(colon + 1);
    if (!allDigits(port) || port.size() > 5 || port[0] == '0' || smallNumber(port) > 65535) {
      return false;
    }
    host = host.substr(0, colon);
  }
  if (!isPlainHost(host)) return false;
  if (!isVisibleASCII(rest)) return false;
  std::string_view path = rest.substr(0, text::offsetOfFirst<'?', '#'>(rest));
  // No "/." in the path: most paths hold no "." at all.
  for (std::size_t dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.', dot + 1)) {
    if (dot > 0 && path[dot - 1] == '/') return false;
  }
  if (path.empty()) path = "/";
  parts.scheme = scheme;
  parts.host = host;
  parts.path = path;
  return true;
}

// Reads `text` into `parts` (see URLParts); false when it cannot be read or names no host.
bool readURL(const std::string& text, URLParts& parts) {
  if (readPlainURL(text, parts)) return true;
  std::unique_ptr<CURLU, URLCleanup> url(curl_url());
  if (!url) throw std::bad_alloc();
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
  std::string scheme, host, path;
  const auto get = [&](CURLUPart part, std::string& into) {
    char* value = nullptr;
    if (curl_url_get(url.get(), part, &value, 0) != CURLUE_OK || value == nullptr) return false;
    into = value;
    curl_free(value);
    return true;
  };
  if (!get(CURLUPART_SCHEME, scheme) || !get(CURLUPART_HOST, host) || host.empty()) return false;
  get(CURLUPART_PATH, path);
  for (auto* part : {&scheme, &host}) {
    std::transform(part->begin(), part->end(), part->begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  }
  parts.owned = scheme + host + path;
  const std::string_view owned = parts.owned;
  parts.scheme = owned.substr(0, scheme.size());
  parts.host = owned.substr(scheme.size(), host.size());
  parts.path = owned.substr(scheme.size() + host.size());
  return true;
}

// What send() read from the URL this thread sent to last, when it was read without libcurl
// and is at most kURLBytes long: the parts as offsets into that text, and whether its host is
// loopback. A thread's sends mostly go to the URL of the send before, which is then not read
// again. Plain bytes, so the memo needs no allocation and nothing to end with the thread.
struct LastURLRead {
  static constexpr std::size_t kURLBytes = 256;
  std::array<char, kURLBytes> url;
  // 0: none yet.
  std::size_t urlSize = 0;
  std::size_t schemeSize = 0;
  std::size_t hostAt = 0;
  std::size_t hostSize = 0;
  std::size_t pathAt = 0;
  // 0 for the path "/".
  std::size_t pathSize = 0;
  bool loopback = false;
};

// Reads the URL `text` of a send into `parts`, as readURL does, and whether its host is
// loopback (VeltoServer::isLoopbackHost); false when it names no server.
bool readSentURL(const std::string& text, URLParts& parts, bool& loopback) {
  constinit thread_local LastURLRead last{};
  const std::string_view url = text;
  if (last.urlSize != 0 && url == std::string_view(last.url.data(), last.urlSize)) {
    parts.scheme = url.substr(0, last.schemeSize);
    parts.host = url.substr(last.hostAt, last.hostSize);
    parts.path =
        last.pathSize == 0 ? std::string_view("/") : url.substr(last.pathAt, last.pathSize);
    loopback = last.loopback;
    return true;
  }
  if (!readURL(text, parts)) return false;
  loopback = VeltoServer::isLoopbackHost(parts.host);
  if (parts.owned.empty() && url.size() <= LastURLRead::kURLBytes) {
    // The views point into `text`: kept as offsets for the next send to the same URL.
    const auto offset = [&url](std::string_view part) {
      return static_cast<std::size_t>(part.data() - url.data());
    };
    // A path of "/" may be the one readPlainURL gives a URL without a path, which is not in
    // `text`; read back, either is "/".
    const bool rootPath = parts.path == "/";
    std::memcpy(last.url.data(), url.data(), url.size());
    last.urlSize = url.size();
    last.schemeSize = parts.scheme.size();
    last.hostAt = offset(parts.host);
    last.hostSize = parts.host.size();
    last.pathAt = rootPath ? 0 : offset(parts.path);
    last.pathSize = rootPath ? 0 : parts.path.size();
    last.loopback = loopback;
  }
  return true;
}

// A header name as HTTP allows it: visible ASCII without ":".
bool isHeaderName(std::string_view name) {
  return !name.empty() && isVisibleASCII(name) &&
         std::char_traits<char>::find(name.data(), name.size(), ':') == nullptr;
}

// A method as HTTP allows it: visible ASCII, no separators that could end the request line.
bool isMethodWord(std::string_view method) {
  return !method.empty() && std::all_of(method.begin(), method.end(), [](char c) {
    return c > 0x20 && c < 0x7f;
  });
}

// The headers stamping adds to a request, each only when the request holds none of its name
// (any case), in the order sent. The names are VeltoHTTP::Header's; the values point into
// the identity and the context it was made with, or into the stamp's own texts. Not
// copyable, so they stay valid.
struct Stamp {
  std::array<HTTPHeaderField, 5> fields;
  std::size_t count = 0;
  std::string client;
  std::string requestID;
  std::array<char, 24> attempt{};

  Stamp() = default;
  Stamp(const Stamp&) = delete;
  Stamp& operator=(const Stamp&) = delete;

  void add(std::string_view name, std::string_view value) { fields[count++] = {name, value}; }
  [[nodiscard]] std::span<const HTTPHeaderField> lines() const { return {fields.data(), count}; }
};

// Whether every stamp name is `shortest` to `longest` bytes long.
constexpr bool stampNamesWithin(std::size_t shortest, std::size_t longest) {
  using H = VeltoHTTP::Header;
  for (const std::string_view name : {H::client, H::install, H::requestID, H::attempt, H::journey}) {
    if (name.size() < shortest || name.size() > longest) return false;
  }
  return true;
}
static_assert(stampNamesWithin(VeltoHTTP::Header::client.size(), VeltoHTTP::Header::requestID.size()));

// Stamps `request` for `identity` (null: no identity headers; `clientText` is its client text
// when already made, else empty) and `context` into `stamp`. Moves the context's counter on
// even when the request carries its own attempt, so the next send gets the next one.
void stampOf(const HTTPRequest& request, const ClientIdentity* identity, std::string_view clientText,
             const JourneyContext* context, Stamp& stamp) {
  using H = VeltoHTTP::Header;
  bool hasClient = false, hasInstall = false, hasRequestID = false, hasAttempt = false,
       hasJourney = false;
  for (const auto& header : request.headers) {
    const std::string_view name = header.first;
    // The stamp's names are 14 to 18 bytes long: a name of another length is none of them.
    if (name.size() < H::client.size() || name.size() > H::requestID.size()) continue;
    hasClient = hasClient || sameHeaderName(name, H::client);
    hasInstall = hasInstall || sameHeaderName(name, H::install);
    hasRequestID = hasRequestID || sameHeaderName(name, H::requestID);
    hasAttempt = hasAttempt || sameHeaderName(name, H::attempt);
    hasJourney = hasJourney || sameHeaderName(name, H::journey);
  }
  if (identity != nullptr) {
    if (!hasClient) {
      if (clientText.empty()) {
        stamp.client = identity->client();
        clientText = stamp.client;
      }
      stamp.add(H::client, clientText);
    }
    if (!hasInstall) stamp.add(H::install, identity->install);
  }
  if (!hasRequestID) {
    if (context) {
      stamp.add(H::requestID, context->requestID());
    } else {
      stamp.requestID = randomUUID();
      stamp.add(H::requestID, stamp.requestID);
    }
  }
  const std::int64_t attempt = context ? context->nextSend() : 1;
  if (!hasAttempt) {
    const auto written = std::to_chars(stamp.attempt.data(), stamp.attempt.data() + stamp.attempt.size(), attempt);
    stamp.add(H::attempt, std::string_view(stamp.attempt.data(), static_cast<std::size_t>(written.ptr - stamp.attempt.data())));
  }
  if (context && context->journey() && !hasJourney) stamp.add(H::journey, rawValue(*context->journey()));
}

void stampWith(HTTPRequest& request, const std::optional<ClientIdentity>& identity) {
  Stamp stamp;
  stampOf(request, identity ? &*identity : nullptr, {}, JourneyContext::currentInPlace(), stamp);
  for (const HTTPHeaderField& field : stamp.lines()) {
    request.headers.emplace_back(std::string(field.name), std::string(field.value));
  }
}

}  // namespace

VeltoHTTP::VeltoHTTP(std::shared_ptr<HTTPTransport> session, std::optional<ClientIdentity> identity)
    : session_(std::move(session)),
      progressClock_(std::make_shared<WorkProgressClock>()),
      identity_(std::move(identity)),
      clientText_(identity_ ? identity_->client() : std::string()) {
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
  made.headers.reserve(8);  // the headers of a route's request, without growing
  return made;
}

HTTPAnswer VeltoHTTP::send(const HTTPRequest& request, bool allowRedirects,
                           std::optional<std::int64_t> maximumBytes) const {
  URLParts parts;
  bool loopback = false;
  if (!VELTO_PRE(readSentURL(request.url, parts, loopback), "a request names its server")) {
    throw UnexpectedFailure();
  }
  if (!VELTO_PRE(!maximumBytes || *maximumBytes > 0, "a bounded answer has a positive limit")) {
    throw UnexpectedFailure();
  }
  // The stamp goes out after the request's own headers, so the request is never copied.
  // The context is read in place: its binding outlives this call.
  const JourneyContext* const context = JourneyContext::currentInPlace();
  std::optional<ClientIdentity> installedOne;
  if (!identity_) installedOne = installedIdentity();
  Stamp stamp;
  if (identity_) {
    stampOf(request, &*identity_, clientText_, context, stamp);
  } else {
    stampOf(request, installedOne ? &*installedOne : nullptr, {}, context, stamp);
  }
  if (!VELTO_PRE(isMethodWord(request.method), "a method is one word")) throw UnexpectedFailure();
  // A token or id must never carry a second header or request into the stream.
  const auto safe = [](std::string_view name, std::string_view value) {
    return isHeaderName(name) && !holdsLineBreakOrNul(value);
  };
  const std::span<const HTTPHeaderField> stampLines = stamp.lines();
  const bool headersSafe =
      std::all_of(request.headers.begin(), request.headers.end(),
                  [&](const auto& h) { return safe(h.first, h.second); }) &&
      std::all_of(stampLines.begin(), stampLines.end(),
                  [&](const HTTPHeaderField& h) { return safe(h.name, h.value); });
  if (!VELTO_PRE(headersSafe, "a header holds no line break or NUL")) throw UnexpectedFailure();
  if (!VELTO_PRE(parts.scheme == "https" || loopback, "plain http only on loopback")) {
    throw UnexpectedFailure();
  }
  checkCancellation();
  const bool directoryMetrics = context && context->journey() == Journey::chatList &&
                                parts.path == "/agent/api/v1/velto_directory" && allowRedirects;
  checkCancellation();

  HTTPExchange exchange;
  exchange.request = &request;
  exchange.extraHeaders = stampLines;
  exchange.redirects = allowRedirects ? RedirectRule::sameOriginOnly() : RedirectRule::none();
  exchange.stop = currentStopToken();
  // What the receivers fill in, in one place: each receiver then holds a reference and the
  // bound, which std::function keeps without allocating.
  struct Received {
    AnswerBody data;
    bool overBound = false;
    bool overAnswerBound = false;
  } received;
  AnswerBody& data = received.data;
  if (maximumBytes) {
    // The bounded read: the time-out bounds the whole exchange, and no more than the bound
    // is ever held.
    if (!VELTO_PRE(*maximumBytes >= 1 && request.timeout > 0,
                   "a bounded answer has a size and a timeout")) {
      throw UnexpectedFailure();
    }
    const auto bound = static_cast<std::uint64_t>(*maximumBytes);
    exchange.totalLimit = exchangeLimit(request.timeout);
    exchange.onHead = [&received, bound](const HTTPResponseHead& head) {
      if (head.contentLength && *head.contentLength > bound) {
        received.overBound = true;
        return ReceiveStep::stop;
      }
      received.data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(head.contentLength.value_or(0), bound)));
      return ReceiveStep::proceed;
    };
    exchange.onBody = [&received, bound](std::string_view piece) {
      if (received.data.size() + piece.size() > bound) {
        received.overBound = true;
        return ReceiveStep::stop;
      }
      received.data.append(piece);
      return ReceiveStep::proceed;
    };
  } else {
    // The time-out is the idle limit; a server that trickles its answer still ends at a
    // multiple of it.
    exchange.totalLimit = exchangeLimit(request.timeout * totalTimeMultiple);
    // The answer bound a caller set: the body is read as it comes, with no more than the
    // bound ever held.
    const std::uint64_t bound = request.answerBound
                                    ? static_cast<std::uint64_t>(std::max<std::int64_t>(request.answerBound->bytes, 0))
                                    : std::numeric_limits<std::uint64_t>::max();
    exchange.onHead = [&received, bound](const HTTPResponseHead& head) {
      if (head.contentLength && *head.contentLength > bound) {
        received.overAnswerBound = true;
        return ReceiveStep::stop;
      }
      // A body of an announced length is read into one buffer, grown no further.
      if (head.contentLength) received.data.reserve(static_cast<std::size_t>(*head.contentLength));
      return ReceiveStep::proceed;
    };
    exchange.onBody = [&received, bound](std::string_view piece) {
      AnswerBody& data = received.data;
      if (piece.size() > bound - data.size()) {
        received.overAnswerBound = true;
        return ReceiveStep::stop;
      }
      // Growing by doubling, but never past the bound (the body's own growth would go to
      // twice the old capacity), so no more than the bound is ever held.
      if (piece.size() > data.capacity() - data.size()) {
        data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
            bound, std::max<std::uint64_t>(2 * data.capacity(), data.size() + piece.size()))));
      }
      data.append(piece);
      return ReceiveStep::proceed;
    };
  }

  HTTPTransferResult result = session_->perform(exchange);
  if (result.end != HTTPTransferResult::End::completed) {
    // A body past either bound is an answer to what was asked that cannot be read.
    if (result.end == HTTPTransferResult::End::stoppedByReceiver &&
        (received.overBound || received.overAnswerBound)) {
      throw VeltoError::unreadable(CallFailure::answerTo(request));
    }
    if (result.end == HTTPTransferResult::End::failed &&
        result.transportCode == CURLE_OPERATION_TIMEDOUT && directoryMetrics &&
        result.metrics.responseStarted) {
      context->setDirectoryPhase(DirectoryTimeoutPhase::responseStarted);
    }
    throw CallFailure::withoutAnswer(result, CallFailure::serverName(request.url));
  }
  // The transport delivers a head that is not HTTP (a final 1xx, 600 and more) as status 0.
  if (!result.head || result.head->status < 200 || result.head->status > 599) {
    throw CallFailure::notHTTP(CallFailure::serverName(request.url));
  }

  HTTPAnswer::Headers headers;
  for (auto& [name, value] : result.head->headers) {
    auto [at, inserted] = headers.try_emplace(std::move(name), std::move(value));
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
