#include "client/core/curl_transport.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "client/core/clock.h"
#include "client/core/internal/logger.h"
#include "client/core/private_files.h"

namespace velto {

namespace {

// Logs a libcurl call that failed where the failure changes nothing an exchange returns:
// the call, libcurl's words for its code and what the failure costs. Never throws, as it
// runs where nothing may (a destructor, a cancellation callback).
void noteHarmless(std::string_view call, const char* error, std::string_view cost) noexcept {
  try {
    logger("transport")->warn("{} failed: {}; {}", call, error, cost);
  } catch (...) {  // the line is lost, nothing else
  }
}

// --- RAII owners -------------------------------------------------------------------------

struct EasyCleanup {
  void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
struct MultiCleanup {
  void operator()(CURLM* handle) const noexcept {
    if (const CURLMcode code = curl_multi_cleanup(handle); code != CURLM_OK) {
      noteHarmless("curl_multi_cleanup", curl_multi_strerror(code), "its memory is not freed");
    }
  }
};
struct ShareCleanup {
  void operator()(CURLSH* handle) const noexcept {
    if (const CURLSHcode code = curl_share_cleanup(handle); code != CURLSHE_OK) {
      noteHarmless("curl_share_cleanup", curl_share_strerror(code), "its memory is not freed");
    }
  }
};
struct URLCleanup {
  void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};
struct X509Free {
  void operator()(X509* certificate) const noexcept { X509_free(certificate); }
};
struct BIOFree {
  void operator()(BIO* bio) const noexcept { BIO_free(bio); }
};

using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using MultiHandle = std::unique_ptr<CURLM, MultiCleanup>;
using ShareHandle = std::unique_ptr<CURLSH, ShareCleanup>;
using URLHandle = std::unique_ptr<CURLU, URLCleanup>;
using Certificate = std::unique_ptr<X509, X509Free>;

// libcurl's process-wide setup, once; never torn down (other threads may still use curl).
void setUpCurlOnce() {
  static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (code != CURLE_OK) {
    throw std::runtime_error(std::string("libcurl could not start: ") + curl_easy_strerror(code));
  }
}

// Sets one option; a refusal means the option or value is wrong for this libcurl, which no
// exchange can survive.
template <typename Value>
void setOption(CURL* easy, CURLoption option, Value value) {
  const CURLcode code = curl_easy_setopt(easy, option, value);
  if (code == CURLE_OUT_OF_MEMORY) throw std::bad_alloc();
  if (code != CURLE_OK) {
    throw std::runtime_error(std::string("libcurl refused an option: ") + curl_easy_strerror(code));
  }
}

char lowerASCII(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lowerASCII);
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// The absolute URL a Location names, resolved against the URL that answered; none when it
// cannot be read.
std::optional<std::string> resolveLocation(const std::string& base, const std::string& location) {
  URLHandle url(curl_url());
  if (!url) throw std::bad_alloc();
  if (curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) return std::nullopt;
  if (curl_url_set(url.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK) return std::nullopt;
  char* text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || text == nullptr) {
    return std::nullopt;
  }
  std::string resolved(text);
  curl_free(text);
  return resolved;
}

std::string schemeOf(std::string_view url) {
  const auto colon = url.find(':');
  return colon == std::string_view::npos ? std::string() : lowered(url.substr(0, colon));
}

bool isRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

constexpr int maximumRedirects = 16;

// A request body that leaves with its head in one write, without waiting for the peer.
constexpr std::size_t kQuickBody = 16 * 1024;

// A body libcurl sends without an Expect of its own.
constexpr std::size_t kNoExpectBody = 1024;

// Milliseconds for curl's time-outs, at least 1 (0 would mean "no limit" to curl).
long milliseconds(double seconds) {
  if (!(seconds > 0)) return 1;
  const double ms = std::ceil(seconds * 1000.0);
  return ms > 2.0e9 ? 2'000'000'000L : std::max(1L, static_cast<long>(ms));
}

// What one hop (one transfer, before any redirect it leads to) saw.
struct Hop {
  const HTTPExchange* exchange = nullptr;
  CURL* easy = nullptr;
  // The URL this hop fetches (owned by perform()).
  const std::string* url = nullptr;
  HTTPResponseHead head;
  bool headComplete = false;
  bool delivering = false;
  bool responseStarted = false;
  bool stoppedByReceiver = false;
  // The receiver paused the transfer and has not let it go on yet.
  bool paused = false;
  // The delivered head was not HTTP; the transfer was ended after it.
  bool notHTTP = false;
  // Whether a byte was received or sent since the transfer loop last looked.
  bool moved = false;
  // Whether the receiver was handed the head or a piece of the body since the transfer
  // loop last looked.
  bool handed = false;
  // The upload bytes libcurl had sent when its progress was last reported.
  curl_off_t uploaded = 0;
  // What libcurl answered when asked for the status of the head; the exchange fails with it.
  CURLcode statusFailure = CURLE_OK;
  std::optional<std::string> followTo;
  std::optional<std::string> refusedTo;
  std::exception_ptr error;
  std::optional<HTTPResponseHead> delivered;

  // Decides what the just-completed head leads to. Returns false to stop the transfer.
  bool headEnded() {
    long status = 0;
    statusFailure = curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (statusFailure != CURLE_OK) return false;
    // Informational; the real head follows. libcurl ends the head at a 101 (no upgrade is
    // ever asked for), so that one is final.
    if (status >= 100 && status < 200 && status != 101) return true;
    notHTTP = status < 200 || status > 599;
    head.status = notHTTP ? 0 : static_cast<int>(status);
    head.url = *url;
    headComplete = true;
    bool chunked = false;
    std::optional<std::string_view> length;
    for (const auto& [name, value] : head.headers) {
      if (name == "transfer-encoding" && lowered(value).find("chunked") != std::string::npos) {
        chunked = true;
      }
      if (name == "content-length") length = value;
    }
    if (length && !chunked && !length->empty() &&
        std::all_of(length->begin(), length->end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        length->size() <= 18) {
      std::uint64_t announced = 0;
      for (const char digit : *length) announced = announced * 10 + static_cast<std::uint64_t>(digit - '0');
      head.contentLength = announced;
    }
    if (!notHTTP && isRedirectStatus(status)) {
      const auto location = std::find_if(head.headers.begin(), head.headers.end(),
                                         [](const auto& h) { return h.first == "location"; });
      if (location != head.headers.end()) {
        if (auto target = resolveLocation(*url, location->second)) {
          const std::string scheme = schemeOf(*target);
          const bool downgrade = schemeOf(*url) == "https" && scheme != "https";
          const bool fetchable = scheme == "https" || scheme == "http";
          const RedirectRule& rule = exchange->redirects;
          const bool follow = !exchange->upload && fetchable && !downgrade && rule.allowed &&
                              rule.allowed(*url, *target);
          if (follow) {
            followTo = std::move(*target);
            return true;  // this hop's body is dropped
          }
          if (rule.failWhenRefused) {
            refusedTo = std::move(*target);
            return false;
          }
        }
      }
    }
    delivering = true;
    delivered = std::move(head);
    handed = true;
    if (exchange->onHead && exchange->onHead(*delivered) == ReceiveStep::stop) {
      stoppedByReceiver = true;
      return false;
    }
    return !notHTTP;  // nothing after a head that is not HTTP is read
  }
};

size_t receiveHeader(char* buffer, size_t size, size_t count, void* context) {
  auto& hop = *static_cast<Hop*>(context);
  const size_t length = size * count;
  hop.responseStarted = true;
  hop.moved = true;
  if (hop.headComplete) return length;  // trailers
  try {
    std::string_view line(buffer, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      hop.head = HTTPResponseHead{};
      hop.head.headers.reserve(16);  // one allocation for the headers of most answers
      return length;
    }
    if (!line.empty()) {
      const auto colon = line.find(':');
      if (colon != std::string_view::npos && colon > 0) {
        auto& [name, value] = hop.head.headers.emplace_back(
            std::piecewise_construct, std::forward_as_tuple(line.data(), colon),
            std::forward_as_tuple(trimmed(line.substr(colon + 1))));
        std::transform(name.begin(), name.end(), name.begin(), lowerASCII);
      }
      return length;
    }
    return hop.headEnded() ? length : 0;
  } catch (...) {
    hop.error = std::current_exception();
    return 0;
  }
}

size_t receiveBody(char* buffer, size_t size, size_t count, void* context) {
  auto& hop = *static_cast<Hop*>(context);
  const size_t length = size * count;
  hop.responseStarted = true;
  hop.moved = true;
  if (!hop.delivering || !hop.exchange->onBody || length == 0) return length;
  try {
    switch (hop.exchange->onBody(std::string_view(buffer, length))) {
      case ReceiveStep::proceed:
        hop.handed = true;
        return length;
      case ReceiveStep::pause:
        // libcurl keeps the piece and hands it over again once the transfer is resumed.
        if (hop.exchange->resumer) {
          hop.paused = true;
          hop.handed = true;
          return CURL_WRITEFUNC_PAUSE;
        }
        break;
      case ReceiveStep::stop:
        break;
    }
    hop.stoppedByReceiver = true;
    return CURL_WRITEFUNC_ERROR;
  } catch (...) {
    hop.error = std::current_exception();
    return CURL_WRITEFUNC_ERROR;
  }
}

// libcurl's progress report: counts sent bytes as movement (received ones are seen in the
// callbacks above). Never stops the transfer; the transfer loop keeps the time.
int noteProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
  auto& hop = *static_cast<Hop*>(context);
  if (uploaded != hop.uploaded) {
    hop.uploaded = uploaded;
    hop.moved = true;
  }
  return 0;
}

size_t sendBody(char* buffer, size_t size, size_t count, void* context) {
  auto& hop = *static_cast<Hop*>(context);
  try {
    return hop.exchange->upload(std::span<char>(buffer, size * count));
  } catch (...) {
    hop.error = std::current_exception();
    return CURL_READFUNC_ABORT;
  }
}

// One reusable transfer: an easy handle in a multi handle of its own. The multi handle keeps
// the connections, so a transfer taken again reuses its kept-alive connection; the multi
// loop lets a cancellation wake the transfer at once (curl_multi_wakeup).
struct Transfer {
  // What the hop under way sees; libcurl's callbacks are given its address once.
  Hop hop;
  // The request's header lines, each ended by a NUL, and libcurl's list over them. libcurl
  // only reads the list, so it can point into storage of ours; kept with the handle (and
  // declared before it, so outliving it) to reuse the memory on the next exchange.
  std::string headerLines;
  std::vector<curl_slist> headerList;
  // The last URL handed to libcurl already split, and the text it was split from: a
  // transfer taken again for the same URL (most are) is not split once more. libcurl only
  // reads it (each transfer splits a copy), and it outlives the handle, declared before it.
  URLHandle splitURL;
  std::string splitFrom;
  MultiHandle multi;
  EasyHandle easy;
  // Whether the handle may serve another hop (endHop).
  bool reusable = true;

  // The per-hop options as configure() last set them on the handle. libcurl keeps an option
  // until it is set again, so a hop that would set one to what it already is leaves it.
  struct Configured {
    // Whether the options below were set at all (a new handle has none of them).
    bool known = false;
    // Whether libcurl fetches splitURL (set through CURLOPT_CURLU).
    bool splitURLSet = false;
    long noProgress = 0;
    long connectMs = 0;
    // How the method and body were set. Their options act on one another (POSTFIELDS and
    // POST make a POST, HTTPGET a GET, CUSTOMREQUEST renames either), so a change of any
    // part sets them all again.
    bool upload = false;
    std::string method;
    const char* fields = nullptr;
    curl_off_t size = 0;
    curl_slist* headers = nullptr;
  } configured;

  // The URL for libcurl to fetch. Split here, as libcurl splits one it is given as text,
  // and reused while the text stays the same; a text that does not split goes to libcurl
  // as it stands, to fail there as it always would.
  void setURL(const std::string& url) {
    if (splitFrom != url || !splitURL) {
      splitFrom.clear();
      configured.splitURLSet = false;
      if (!splitURL) splitURL.reset(curl_url());
      if (!splitURL) throw std::bad_alloc();
      if (curl_url_set(splitURL.get(), CURLUPART_URL, url.c_str(),
                       CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        setOption(easy.get(), CURLOPT_CURLU, static_cast<CURLU*>(nullptr));
        setOption(easy.get(), CURLOPT_URL, url.c_str());
        return;
      }
      splitFrom = url;
    }
    // libcurl splits a copy of it at each transfer, so the same URL set once serves them all.
    if (!configured.splitURLSet) {
      setOption(easy.get(), CURLOPT_CURLU, splitURL.get());
      configured.splitURLSet = true;
    }
  }

  void clearHeaders() { headerLines.clear(); }
  // Adds "Name: value", or "Name;" for an empty value (how libcurl sends one), or "Name:"
  // with `drop` (which keeps libcurl from adding a header of its own by that name).
  void addHeader(std::string_view name, std::string_view value, bool drop = false) {
    const std::size_t start = headerLines.size();
    const bool withValue = !drop && !value.empty();
    const std::size_t length = name.size() + (withValue ? 2 + value.size() : 1);
    // The line is written into room made for it at once, with its ending NUL.
    headerLines.resize(start + length + 1);
    char* at = headerLines.data() + start;
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    if (withValue) {
      *at++ = ':';
      *at++ = ' ';
      std::memcpy(at, value.data(), value.size());
    } else {
      *at = drop ? ':' : ';';
    }
    headerLines.back() = '\0';
    // A line ends at its first NUL, as a C string would.
    if (const void* nul = std::memchr(headerLines.data() + start, '\0', length)) {
      const char* const end = static_cast<const char*>(nul);
      headerLines.resize(static_cast<std::size_t>(end - headerLines.data()) + 1);
    }
  }
  // Links the list over the lines added since clearHeaders(); none when there are none.
  curl_slist* linkHeaders() {
    headerList.clear();
    char* line = headerLines.data();
    char* const end = line + headerLines.size();
    while (line != end) {
      headerList.push_back(curl_slist{line, nullptr});
      line += std::char_traits<char>::length(line) + 1;
    }
    for (std::size_t i = 0; i + 1 < headerList.size(); ++i) headerList[i].next = &headerList[i + 1];
    return headerList.empty() ? nullptr : headerList.data();
  }
};

// Wakes the transfer loop waiting on `multi`, from any thread. A wake that fails costs only
// time: the loop waits at most a second at a time, and sees why it was to wake as it returns.
void wake(CURLM* multi) noexcept {
  if (const CURLMcode code = curl_multi_wakeup(multi); code != CURLM_OK) {
    noteHarmless("curl_multi_wakeup", curl_multi_strerror(code),
                 "the transfer goes on when its wait ends");
  }
}

// Wakes a running transfer when the exchange is cancelled; runs on the cancelling thread.
struct WakeTransfer {
  std::atomic<bool>* stopped;
  CURLM* multi;
  void operator()() noexcept {
    stopped->store(true);
    wake(multi);
  }
};

}  // namespace

struct CurlTransport::Impl {
  HTTPTransportOptions options;
  std::vector<Certificate> extraCAs;

  ShareHandle share;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> shareLocks;

  // The idle transfers, in shards: each thread gives its transfer back to a shard of its
  // own and takes from it first, so a thread that calls again gets back the handle it used
  // (its connection, and memory from its own allocator arena) without meeting the other
  // threads at one lock. A thread whose shard is empty takes one from another shard before
  // making a new one, so sequential exchanges from several threads still share one.
  struct alignas(64) Shard {
    std::mutex lock;
    std::vector<std::unique_ptr<Transfer>> idle;
  };
  static constexpr std::size_t kShards = 32;
  std::array<Shard, kShards> shards;
  // How many transfers wait in all the shards (at most options.keptHandles).
  std::atomic<int> idleCount{0};

  // The shard of the calling thread: threads get shards in turn as they first come.
  static std::size_t homeShard() noexcept {
    static std::atomic<std::size_t> nextShard{0};
    thread_local const std::size_t home = nextShard.fetch_add(1, std::memory_order_relaxed) % kShards;
    return home;
  }

  static void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<Impl*>(self)->shareLocks[static_cast<size_t>(data)].lock();
  }
  static void unlockShare(CURL*, curl_lock_data data, void* self) {
    static_cast<Impl*>(self)->shareLocks[static_cast<size_t>(data)].unlock();
  }

  // Adds the extra CAs to the store of a new TLS context; the system's CAs stay.
  static CURLcode addExtraCAs(CURL*, void* sslContext, void* self) {
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    for (const auto& certificate : static_cast<Impl*>(self)->extraCAs) {
      X509_STORE_add_cert(store, certificate.get());  // one already there is kept
    }
    ERR_clear_error();
    return CURLE_OK;
  }

  void readCAs(const std::string& pem, const std::string& from) {
    std::unique_ptr<BIO, BIOFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) throw std::bad_alloc();
    std::size_t count = 0;
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
      extraCAs.emplace_back(certificate);
      ++count;
    }
    ERR_clear_error();
    if (count == 0) throw std::runtime_error("no CA certificate in " + from);
  }

  std::unique_ptr<Transfer> take() {
    if (idleCount.load(std::memory_order_relaxed) > 0) {
      const std::size_t home = homeShard();
      for (std::size_t i = 0; i < kShards; ++i) {
        Shard& shard = shards[(home + i) % kShards];
        std::lock_guard lock(shard.lock);
        if (!shard.idle.empty()) {
          auto transfer = std::move(shard.idle.back());
          shard.idle.pop_back();
          idleCount.fetch_sub(1, std::memory_order_relaxed);
          return transfer;
        }
      }
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->multi.reset(curl_multi_init());
    transfer->easy.reset(curl_easy_init());
    if (!transfer->multi || !transfer->easy) throw std::bad_alloc();
    prepare(transfer->easy.get(), transfer->hop);
    return transfer;
  }

  // Keeps `transfer` for a later exchange, or closes it (outside every lock) when
  // options.keptHandles already wait.
  void giveBack(std::unique_ptr<Transfer> transfer) {
    if (!transfer->reusable) return;
    if (idleCount.fetch_add(1, std::memory_order_relaxed) >= options.keptHandles) {
      idleCount.fetch_sub(1, std::memory_order_relaxed);
      transfer.reset();
      return;
    }
    Shard& shard = shards[homeShard()];
    std::lock_guard lock(shard.lock);
    shard.idle.push_back(std::move(transfer));
  }

  // Sets the options every exchange shares, once per handle; the callbacks see `hop`.
  void prepare(CURL* easy, Hop& hop) {
    setOption(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    setOption(easy, CURLOPT_NOSIGNAL, 1L);
    setOption(easy, CURLOPT_SHARE, share.get());
    setOption(easy, CURLOPT_FOLLOWLOCATION, 0L);
    setOption(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!extraCAs.empty()) {
      setOption(easy, CURLOPT_SSL_CTX_FUNCTION, &Impl::addExtraCAs);
      setOption(easy, CURLOPT_SSL_CTX_DATA, static_cast<void*>(this));
    }
    setOption(easy, CURLOPT_HEADERFUNCTION, &receiveHeader);
    setOption(easy, CURLOPT_WRITEFUNCTION, &receiveBody);
    setOption(easy, CURLOPT_READFUNCTION, &sendBody);
    setOption(easy, CURLOPT_XFERINFOFUNCTION, &noteProgress);
    for (const CURLoption data : {CURLOPT_HEADERDATA, CURLOPT_WRITEDATA, CURLOPT_READDATA,
                                  CURLOPT_XFERINFODATA}) {
      setOption(easy, data, static_cast<void*>(&hop));
    }
    if (!options.userAgent.empty()) setOption(easy, CURLOPT_USERAGENT, options.userAgent.c_str());
  }

  // Sets every option that differs between hops, so nothing of an earlier exchange on the
  // handle carries over; one that already holds the hop's value is left as it is.
  // The time limits of one hop are kept by the transfer loop (run), not by libcurl; only the
  // connect time-out is libcurl's.
  void configure(Transfer& transfer, Hop& hop, const std::string& method, const std::string* body,
                 curl_slist* headers, double connectSeconds) {
    CURL* const easy = transfer.easy.get();
    const HTTPExchange& exchange = *hop.exchange;
    Transfer::Configured& last = transfer.configured;
    // Unknown until every option is set: a refusal half way leaves the handle's options to
    // be set again on the next hop.
    const bool known = last.known;
    last.known = false;
    transfer.setURL(*hop.url);
    // Sent bytes count as movement only through libcurl's progress reports, which cost a
    // little on every pass: asked for only where a body may take a while to leave.
    const bool watchSending = exchange.upload || (body != nullptr && body->size() > kQuickBody);
    const long noProgress = watchSending ? 0L : 1L;
    if (!known || last.noProgress != noProgress) setOption(easy, CURLOPT_NOPROGRESS, noProgress);
    last.noProgress = noProgress;
    const long connectMs = milliseconds(connectSeconds);
    if (!known || last.connectMs != connectMs) {
      setOption(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    }
    last.connectMs = connectMs;

    // The body libcurl sends as it stands (POSTFIELDS), and its size; an upload has none and
    // the size it announces (-1: unknown).
    // HEAD asks for the head alone: libcurl must not wait for the body its Content-Length
    // announces, so it is sent through NOBODY rather than as a renamed GET.
    const bool head = !exchange.upload && method == "HEAD";
    const bool postsFields =
        !exchange.upload && !head && method != "GET" && (method == "POST" || body != nullptr);
    const char* const fields = postsFields ? (body != nullptr ? body->data() : "") : nullptr;
    curl_off_t size = 0;
    if (exchange.upload) {
      size = exchange.uploadSize ? static_cast<curl_off_t>(*exchange.uploadSize) : -1;
    } else if (postsFields && body != nullptr) {
      size = static_cast<curl_off_t>(body->size());
    }
    const bool upload = static_cast<bool>(exchange.upload);
    const bool sameMethod = known && last.upload == upload && last.method == method &&
                            (last.fields == nullptr) == (fields == nullptr);
    if (sameMethod && fields != nullptr) {
      // The same kind of request with another body (most hops: each request holds its own):
      // the options of the method stand, and only those of the body are set again.
      if (last.size != size) setOption(easy, CURLOPT_POSTFIELDSIZE_LARGE, size);
      if (last.fields != fields) setOption(easy, CURLOPT_POSTFIELDS, fields);
      last.fields = fields;
      last.size = size;
    } else if (!sameMethod || last.size != size) {
      setOption(easy, CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
      // NOBODY stays set until it is cleared; clearing it turns the HEAD into a GET before
      // the options below make the method they name.
      const bool wasHead = !last.upload && last.method == "HEAD";
      if (!head && (!known || wasHead)) setOption(easy, CURLOPT_NOBODY, 0L);
      if (head) {
        // HTTPGET drops an earlier body's options, and clears NOBODY: so it comes first.
        setOption(easy, CURLOPT_HTTPGET, 1L);
        setOption(easy, CURLOPT_NOBODY, 1L);
      } else if (upload) {
        setOption(easy, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
        setOption(easy, CURLOPT_POST, 1L);
        setOption(easy, CURLOPT_POSTFIELDSIZE_LARGE, size);
        if (method != "POST") setOption(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
      } else if (method == "GET") {
        setOption(easy, CURLOPT_HTTPGET, 1L);
      } else if (postsFields) {
        setOption(easy, CURLOPT_POSTFIELDSIZE_LARGE, size);
        setOption(easy, CURLOPT_POSTFIELDS, fields);
        if (method != "POST") setOption(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
      } else {
        setOption(easy, CURLOPT_HTTPGET, 1L);
        setOption(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
      }
      last.upload = upload;
      last.method = method;
      last.fields = fields;
      last.size = size;
    }
    if (!known || last.headers != headers) setOption(easy, CURLOPT_HTTPHEADER, headers);
    last.headers = headers;
    last.known = true;
  }
};

// One exchange on a handle of the pool: its hops (the request, then each redirect followed)
// run one after the other on the same handle, each in the multi loop of step().
class CurlTransport::Run final : public HTTPTransfer {
 public:
  // `stepping`: each step ends once the network has nothing more for now (start());
  // otherwise a step runs the exchange to its end (perform()).
  Run(Impl& impl, const HTTPExchange& exchange, bool stepping)
      : impl_(impl),
        exchange_(exchange),
        stepping_(stepping),
        started_(std::chrono::steady_clock::now()),
        clock_(*impl.options.clock),
        idle_(exchangeLimit(exchange.request->timeout)),
        url_(&exchange.request->url),
        method_(exchange.request->method) {
    const HTTPRequest& request = *exchange.request;
    sendsBody_ = !request.body.empty() || method_ == "POST" || method_ == "PUT" || method_ == "PATCH";
    if (exchange.totalLimit) {
      deadline_ = clock_.continuousNow() +
                  std::chrono::duration_cast<ContinuousClock::duration>(*exchange.totalLimit);
    }
  }

  ~Run() override {
    if (hopRunning_) endHop();
    if (transfer_) impl_.giveBack(std::move(transfer_));
  }

  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  bool step(const std::stop_token& stop) override {
    if (done_) return false;
    if (interrupted_.exchange(false)) return true;
    try {
      for (;;) {
        if (!hopRunning_ && !beginHop(stop)) return false;
        const HopStep outcome = runHop(stop);
        if (outcome == HopStep::goesOn) return true;
        if (!endOfHop(outcome == HopStep::cancelled)) return false;
      }
    } catch (...) {
      if (hopRunning_) endHop();
      finish(HTTPTransferResult::End::failed);
      throw;
    }
  }

  const HTTPTransferResult& result() const noexcept override { return result_; }

  // The result of an exchange that has ended, moved out: perform() hands it on without
  // copying the head's headers.
  HTTPTransferResult takeResult() noexcept { return std::move(result_); }

  void interrupt() noexcept override {
    interrupted_ = true;
    std::lock_guard lock(wakeLock_);
    if (wakeMulti_ != nullptr) wake(wakeMulti_);
  }

 private:
  enum class HopStep { goesOn, ended, cancelled };

  void finish(HTTPTransferResult::End end) {
    result_.end = end;
    result_.metrics.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started_);
    done_ = true;
    if (transfer_) impl_.giveBack(std::move(transfer_));
  }

  // Sets up the next hop and adds it to the multi handle; false (the exchange finished)
  // when it cannot start.
  bool beginHop(const std::stop_token& stop) {
    if (stop.stop_requested()) {
      finish(HTTPTransferResult::End::cancelled);
      return false;
    }
    if (transfer_ && !transfer_->reusable) transfer_.reset();
    if (!transfer_) transfer_ = impl_.take();
    const HTTPRequest& request = *exchange_.request;
    double connectSeconds = std::min(impl_.options.connectTimeout, request.timeout);
    if (deadline_) {
      const double remaining =
          std::chrono::duration<double>(*deadline_ - clock_.continuousNow()).count();
      if (remaining <= 0) {
        result_.transportCode = CURLE_OPERATION_TIMEDOUT;
        finish(HTTPTransferResult::End::failed);
        return false;
      }
      connectSeconds = std::min(connectSeconds, remaining);
    }

    Transfer& transfer = *transfer_;
    transfer.clearHeaders();
    bool hasContentType = false, hasExpect = false;
    constexpr std::string_view contentType = "content-type", expect = "expect";
    const auto add = [&](std::string_view name, std::string_view value) {
      if (name.size() == contentType.size() && sameHeaderName(name, contentType)) {
        hasContentType = true;
        if (!keepContentType_) return;
      }
      if (name.size() == expect.size() && sameHeaderName(name, expect)) hasExpect = true;
      transfer.addHeader(name, value);
    };
    for (const auto& [name, value] : request.headers) add(name, value);
    for (const HTTPHeaderField& field : exchange_.extraHeaders) add(field.name, field.value);
    // libcurl would add a form Content-Type of its own to a body, and an Expect that costs
    // a round trip to an upload or a large body (never to a body of up to 1 KB, in any of
    // its versions, so a small one needs no line to drop it).
    if (sendsBody_ && !hasContentType) transfer.addHeader("Content-Type", {}, /*drop=*/true);
    const bool mayExpect = exchange_.upload || (sendsBody_ && request.body.size() > kNoExpectBody);
    if (mayExpect && !hasExpect) transfer.addHeader("Expect", {}, /*drop=*/true);
    curl_slist* const headers = transfer.linkHeaders();

    Hop& hop = transfer.hop;
    hop = Hop{};
    hop.exchange = &exchange_;
    hop.easy = transfer.easy.get();
    hop.url = url_;
    impl_.configure(transfer, hop, method_, sendsBody_ ? &request.body : nullptr, headers,
                    connectSeconds);
    if (curl_multi_add_handle(transfer.multi.get(), transfer.easy.get()) != CURLM_OK) {
      result_.transportCode = CURLE_FAILED_INIT;
      finish(HTTPTransferResult::End::failed);
      return false;
    }
    hopRunning_ = true;
    hopCode_ = CURLE_OK;
    atPoll_ = false;
    lastMove_ = clock_.continuousNow();
    // Only a stepped exchange is seen by another thread (perform()'s runs on the stack).
    if (stepping_) {
      std::lock_guard lock(wakeLock_);
      wakeMulti_ = transfer.multi.get();
    }
    if (TransferResumer* const resumer = exchange_.resumer.get()) {
      resumer->bind([multi = transfer.multi.get()] { wake(multi); });
    }
    return true;
  }

  // Takes the hop out of the multi handle. A handle that does not leave it is never used
  // again: the transfer is closed rather than kept (cleaning the easy handle takes it out),
  // and a hop that follows takes another.
  void endHop() {
    hopRunning_ = false;
    if (TransferResumer* const resumer = exchange_.resumer.get()) resumer->unbind();
    if (stepping_) {
      std::lock_guard lock(wakeLock_);
      wakeMulti_ = nullptr;
    }
    const CURLMcode removed = curl_multi_remove_handle(transfer_->multi.get(), transfer_->easy.get());
    if (removed != CURLM_OK) {
      transfer_->reusable = false;
      noteHarmless("curl_multi_remove_handle", curl_multi_strerror(removed),
                   "the transfer is closed, not kept");
    }
  }

  // Runs the hop under way, keeping its time: it fails with CURLE_OPERATION_TIMEDOUT once
  // no byte has moved for the idle limit, or at the deadline. When stepping, it returns
  // goesOn once the body handed over what the network had; otherwise it runs to the hop's
  // end (hopCode_ holds its CURLcode).
  HopStep runHop(const std::stop_token& stop) {
    Transfer& transfer = *transfer_;
    CURLM* const multi = transfer.multi.get();
    CURL* const easy = transfer.easy.get();
    Hop& hop = transfer.hop;
    TransferResumer* const resumer = exchange_.resumer.get();
    std::atomic<bool> stopped{false};
    std::optional<std::stop_callback<WakeTransfer>> wake;
    if (stop.stop_possible()) wake.emplace(stop, WakeTransfer{&stopped, multi});
    // The time before this step was the receiver's, not the server's.
    if (atPoll_) lastMove_ = clock_.continuousNow();
    for (;;) {
      if (stopped.load()) return HopStep::cancelled;
      // A paused transfer is resumed here, on the thread that runs it: libcurl may hand the
      // kept piece over (and the receiver pause it again) before curl_easy_pause returns.
      if (hop.paused && resumer->takeResume()) {
        hop.paused = false;
        atPoll_ = false;
        const CURLcode resumed = curl_easy_pause(easy, CURLPAUSE_CONT);
        if (hop.error || hop.stoppedByReceiver) {
          hopCode_ = CURLE_WRITE_ERROR;
          return HopStep::ended;
        }
        if (resumed != CURLE_OK) {
          hopCode_ = resumed;
          return HopStep::ended;
        }
      }
      if (!atPoll_) {
        int running = 1;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
          hopCode_ = CURLE_FAILED_INIT;
          return HopStep::ended;
        }
        if (running == 0) {
          int left = 0;
          hopCode_ = CURLE_GOT_NOTHING;
          while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
              hopCode_ = message->data.result;
            }
          }
          return HopStep::ended;
        }
        if (hop.delivering && exchange_.onWait) {
          try {
            exchange_.onWait();
          } catch (...) {
            hop.error = std::current_exception();
            hopCode_ = CURLE_WRITE_ERROR;
            return HopStep::ended;
          }
        }
        if (stepping_ && hop.handed) {
          hop.handed = false;
          atPoll_ = true;
          if (hop.moved || hop.paused) {
            hop.moved = false;
            lastMove_ = clock_.continuousNow();
          }
          return HopStep::goesOn;
        }
      }
      atPoll_ = false;
      if (interrupted_.exchange(false)) {
        atPoll_ = true;
        return HopStep::goesOn;
      }
      const ContinuousClock::time_point now = clock_.continuousNow();
      // A transfer its receiver holds back is not silent: its idle time starts again when
      // it goes on.
      if (hop.moved || hop.paused) {
        hop.moved = false;
        lastMove_ = now;
      }
      ContinuousClock::time_point limit = lastMove_ + idle_;
      if (deadline_ && *deadline_ < limit) limit = *deadline_;
      if (now >= limit) {
        hopCode_ = CURLE_OPERATION_TIMEDOUT;
        return HopStep::ended;
      }
      // Wakes at the limit to the millisecond, and at least once a second: a clock that
      // tests replace may run faster than the wait.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(limit - now);
      const int waitMs = static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait.count(), 1000));
      if (curl_multi_poll(multi, nullptr, 0, waitMs, nullptr) != CURLM_OK) {
        hopCode_ = CURLE_FAILED_INIT;
        return HopStep::ended;
      }
    }
  }

  // Reads what the hop that ended leaves: false when the exchange finished with it (its
  // result set), true when a redirect is followed with another hop.
  bool endOfHop(bool cancelled) {
    endHop();
    Transfer& transfer = *transfer_;
    Hop& hop = transfer.hop;
    CURL* const easy = transfer.easy.get();
    curl_off_t connects = 0;
    if (curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK) {
      result_.metrics.newConnections += connects;
    }
    result_.metrics.responseStarted = hop.responseStarted;
    if (hop.delivered) result_.head = std::move(hop.delivered);

    if (hop.error) {
      const std::exception_ptr error = hop.error;
      finish(HTTPTransferResult::End::failed);
      std::rethrow_exception(error);
    }
    if (cancelled) return finishWith(HTTPTransferResult::End::cancelled);
    if (hop.stoppedByReceiver) return finishWith(HTTPTransferResult::End::stoppedByReceiver);
    if (hop.notHTTP) return finishWith(HTTPTransferResult::End::completed);
    if (hop.refusedTo) {
      result_.refusedRedirect = std::move(hop.refusedTo);
      return finishWith(HTTPTransferResult::End::redirectRefused);
    }
    if (hop.statusFailure != CURLE_OK) hopCode_ = hop.statusFailure;
    if (hopCode_ != CURLE_OK) {
      long osErrno = 0;
      // The OS error only adds to the failure's own code; one libcurl cannot tell is 0, none.
      if (const CURLcode code = curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
          code != CURLE_OK) {
        osErrno = 0;
        noteHarmless("curl_easy_getinfo(CURLINFO_OS_ERRNO)", curl_easy_strerror(code),
                     "the failure names no OS error");
      }
      result_.transportCode = static_cast<int>(hopCode_);
      result_.osErrno = static_cast<int>(osErrno);
      return finishWith(HTTPTransferResult::End::failed);
    }
    if (!hop.followTo) return finishWith(HTTPTransferResult::End::completed);

    if (hopIndex_ + 1 > maximumRedirects) {
      result_.transportCode = CURLE_TOO_MANY_REDIRECTS;
      return finishWith(HTTPTransferResult::End::failed);
    }
    ++hopIndex_;
    ++result_.metrics.redirectsFollowed;
    // 303 turns any method but HEAD into GET; 301 and 302 turn POST into GET (as browsers
    // do); 307 and 308 keep the method and the body.
    const int status = hop.head.status;
    if ((status == 303 && method_ != "HEAD") ||
        ((status == 301 || status == 302) && method_ == "POST")) {
      method_ = "GET";
      sendsBody_ = false;
      keepContentType_ = false;
    }
    redirectedTo_ = std::move(*hop.followTo);
    url_ = &redirectedTo_;
    return true;
  }

  bool finishWith(HTTPTransferResult::End end) {
    finish(end);
    return false;
  }

  Impl& impl_;
  const HTTPExchange& exchange_;
  const bool stepping_;
  const std::chrono::steady_clock::time_point started_;
  const Clock& clock_;
  const ContinuousClock::duration idle_;
  std::optional<ContinuousClock::time_point> deadline_;
  std::unique_ptr<Transfer> transfer_;
  HTTPTransferResult result_;

  // The URL of the hop under way: the request's, then the target of each redirect followed.
  const std::string* url_;
  std::string redirectedTo_;
  std::string method_;
  bool sendsBody_ = false;
  bool keepContentType_ = true;
  int hopIndex_ = 0;

  bool done_ = false;
  bool hopRunning_ = false;
  CURLcode hopCode_ = CURLE_OK;
  // The last step ended where the loop waits for the network: the next goes on there.
  bool atPoll_ = false;
  ContinuousClock::time_point lastMove_;

  std::atomic<bool> interrupted_{false};
  // The multi handle interrupt() wakes while a hop runs.
  std::mutex wakeLock_;
  CURLM* wakeMulti_ = nullptr;
};

CurlTransport::CurlTransport(HTTPTransportOptions options) : impl_(std::make_unique<Impl>()) {
  setUpCurlOnce();
  impl_->options = std::move(options);
  if (!impl_->options.clock) impl_->options.clock = Clock::system();
  if (impl_->options.extraCAFile) {
    const auto file = private_files::readFollowingLinks(*impl_->options.extraCAFile,
                                                       HTTPTransportOptions::maximumCAFileBytes);
    if (file.error != 0) throw std::runtime_error("cannot read the CA file " + *impl_->options.extraCAFile);
    impl_->readCAs(file.bytes, *impl_->options.extraCAFile);
  }
  if (impl_->options.extraCAPem) impl_->readCAs(*impl_->options.extraCAPem, "the given PEM text");

  impl_->share.reset(curl_share_init());
  if (!impl_->share) throw std::bad_alloc();
  CURLSH* share = impl_->share.get();
  const auto shareOption = [share](CURLSHoption option, auto value) {
    const CURLSHcode code = curl_share_setopt(share, option, value);
    if (code != CURLSHE_OK) {
      throw std::runtime_error(std::string("libcurl share: ") + curl_share_strerror(code));
    }
  };
  shareOption(CURLSHOPT_LOCKFUNC, &Impl::lockShare);
  shareOption(CURLSHOPT_UNLOCKFUNC, &Impl::unlockShare);
  shareOption(CURLSHOPT_USERDATA, static_cast<void*>(impl_.get()));
  // Only TLS sessions are shared: libcurl takes a shared DNS cache's lock on every transfer,
  // which threads calling at once then queue for, and each kept handle's own cache already
  // holds the answers for the connections it keeps.
  shareOption(CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

CurlTransport::~CurlTransport() {
  // Every handle that used the share goes before the share itself.
  for (Impl::Shard& shard : impl_->shards) {
    std::lock_guard lock(shard.lock);
    shard.idle.clear();
  }
}

const HTTPTransportOptions& CurlTransport::options() const& noexcept { return impl_->options; }

HTTPTransferResult CurlTransport::perform(const HTTPExchange& exchange) {
  Run transfer(*impl_, exchange, /*stepping=*/false);
  while (transfer.step(exchange.stop)) {
  }
  return transfer.takeResult();
}

std::unique_ptr<HTTPTransfer> CurlTransport::start(const HTTPExchange& exchange) {
  return std::make_unique<Run>(*impl_, exchange, /*stepping=*/true);
}

}  // namespace velto
