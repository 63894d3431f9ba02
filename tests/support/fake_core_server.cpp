#include "tests/support/fake_core_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

namespace velto {
namespace {

// The most one write of a text or generated body carries. The stopping flag is read before each
// slice, so a large body cannot hold up stop() for its whole length.
constexpr std::size_t kSlice = 64 * 1024;
// A prime length keeps the pattern out of step with power-of-two buffers: 65536 % 61 is 22, so the
// second slice starts with "W" and not "A", and a repeated or misplaced slice shows.
constexpr std::string_view kGeneratedAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz012345678";  // 61, a prime

std::string lowerCased(std::string_view text) {
  std::string out(text);
  // Taking each character as unsigned char matters: std::tolower is undefined for negative values,
  // which bytes above 127 have where char is signed.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && lowerCased(a) == lowerCased(b);
}

// The port in host byte order, or nothing for a socket of another family, such as a Unix socket,
// which the caller then passes over.
std::optional<int> portOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  }
  return std::nullopt;
}

// Shuts down this process's connected sockets whose local port is `localPort` (and whose
// peer port is `remotePort`, when given). The server library gives handlers no socket, so
// the connections are found among the process's open descriptors. shutdown() rather than
// close(): the library still owns the descriptor and closes it itself.
void shutDownConnections(int localPort, std::optional<int> remotePort) {
  // With an error code the directory walk ends quietly instead of throwing, so a failed listing
  // shuts down nothing.
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
       it.increment(error)) {
    int fd = -1;
    try {
      fd = std::stoi(it->path().filename().string());
    } catch (const std::exception&) {
      continue;
    }
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t localSize = sizeof local;
    socklen_t peerSize = sizeof peer;
    // Files and pipes fail the first call and the listening socket fails the second, as it has no
    // peer, so only connected sockets get past here.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
      continue;
    }
    const std::optional<int> ourPort = portOf(local);
    const std::optional<int> theirPort = portOf(peer);
    // Client and server ends may both live in this process. With the server on 40000 and a client
    // on 51000, the end with local port 40000 is taken, and the client's own end, local port
    // 51000, is left alone.
    if (ourPort != localPort || !theirPort || *theirPort == localPort) continue;
    if (remotePort && theirPort != remotePort) continue;
    ::shutdown(fd, SHUT_RDWR);
  }
}

// Whether `text` matches `pattern`, where "*" stands for any run of characters, "/" aside.
bool matchesSegmentPattern(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::optional<std::size_t> star;  // last "*" seen in the pattern
  std::size_t starText = 0;         // where the text stood when it was seen
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      starText = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star && text[starText] != '/') {
      // The star takes one more character, and the rest of the pattern is tried again from just
      // after it.
      p = *star + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A peer that leaves mid-answer must not kill the test process: OpenSSL writes with
// write(), which raises SIGPIPE on a closed socket.
void ignoreBrokenPipes() {
  // The signal setting belongs to the whole process and stays in force after the server is gone.
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

}  // namespace

// ---- RecordedRequest ----

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  // Names are stored in lower case by Impl::record, so a lookup in any case finds them.
  auto it = headers.find(lowerCased(name));
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> RecordedRequest::queryValue(std::string_view name) const {
  auto it = query.find(std::string(name));
  if (it == query.end()) return std::nullopt;
  return it->second;
}

// ---- Reply ----

Reply Reply::withStatus(int status) {
  Reply reply;
  reply.status = status;
  return reply;
}

Reply Reply::json(std::string body, int status) {
  Reply reply = withStatus(status);
  reply.contentType = "application/json";
  reply.body = std::move(body);
  return reply;
}

Reply Reply::text(std::string body, int status) {
  Reply reply = withStatus(status);
  reply.contentType = "text/plain; charset=utf-8";
  reply.body = std::move(body);
  return reply;
}

Reply Reply::redirect(int status, std::string location) {
  Reply reply = withStatus(status);
  reply.headers.emplace_back("Location", std::move(location));
  return reply;
}

// Each piece goes out as a chunk of its own, so an event can be split across pieces to test a
// reader that gets it in parts. The pause falls between pieces, not before the first.
Reply Reply::events(std::vector<std::string> pieces, std::chrono::milliseconds pause) {
  Reply reply;
  reply.contentType = "text/event-stream";
  reply.headers.emplace_back("Cache-Control", "no-cache");
  reply.kind = BodyKind::pieces;
  reply.pieces = std::move(pieces);
  reply.pause = pause;
  return reply;
}

// The body is computed while it is sent, so a very large answer takes no memory, and a client can
// check any byte with generatedByte.
Reply Reply::generated(std::uint64_t size, std::string contentType) {
  Reply reply;
  reply.contentType = std::move(contentType);
  reply.kind = BodyKind::generated;
  reply.generatedSize = size;
  return reply;
}

Reply Reply::hangUp() {
  Reply reply;
  reply.kind = BodyKind::hangUp;
  return reply;
}

char Reply::generatedByte(std::uint64_t offset) {
  return kGeneratedAlphabet[offset % kGeneratedAlphabet.size()];
}

Reply& Reply::header(std::string name, std::string value) {
  // The content type is kept apart because the library's body setters take it as an argument; left
  // among the headers as well, it would be sent twice.
  if (equalsIgnoringCase(name, "content-type")) {
    contentType = std::move(value);
  } else {
    headers.emplace_back(std::move(name), std::move(value));
  }
  return *this;
}

// Changes this reply and returns a reference to it. Chained on a temporary, that reference ends
// with the full expression, so the result must be copied or passed on, not bound to a reference.
Reply& Reply::delayed(std::chrono::milliseconds wait) {
  delay = wait;
  return *this;
}

// Counts body bytes only; status and headers still go out. A 1000-byte body dropped after 400
// still announces a length of 1000, so the client can tell it was cut. An empty body that is not
// chunked is sent as usual.
Reply& Reply::dropAfter(std::uint64_t bytes) {
  dropAfterBytes = bytes;
  return *this;
}

Reply& Reply::chunked() {
  chunkedEncoding = true;
  return *this;
}

// Read only for replies made of pieces: after the last one the stream stays open, silent, until
// the server stops.
Reply& Reply::holdOpen() {
  keepOpen = true;
  return *this;
}

// ---- FakeCoreServer ----

struct FakeCoreServer::Impl {
  struct Route {
    enum class Match { exact, prefix, pattern };
    std::string method;
    Match match = Match::exact;
    std::string path;
    Handler handler;

    // The path is compared without its query, and a route for one method does not take another.
    bool takes(const RecordedRequest& request) const {
      if (method != anyMethod && method != request.method) return false;
      switch (match) {
        case Match::exact:
          return request.path == path;
        case Match::prefix:
          return request.path.starts_with(path);
        case Match::pattern:
          return matchesSegmentPattern(path, request.path);
      }
      return false;
    }
  };

  bool useHttps = false;
  std::unique_ptr<httplib::Server> http;
  std::thread listener;
  // Set before the listening thread starts and not changed after, so it is read without the mutex.
  int port = 0;

  // Guards the routes, the recorded requests and both flags below. No test handler runs while it
  // is held.
  mutable std::mutex mutex;
  // Signalled when a request is recorded and when the server starts stopping.
  mutable std::condition_variable changed;
  // In order of registration and searched from the back, so a test can override an earlier route
  // by adding a later one.
  std::vector<Route> routes;
  std::vector<RecordedRequest> recorded;
  // Once true it stays true, so a stopped server cannot be started again. It ends waits and
  // streams, while `stopped` makes a second stop() return at once.
  bool stopping = false;
  bool stopped = false;

  void addRoute(Route route) {
    std::lock_guard lock(mutex);
    routes.push_back(std::move(route));
  }

  // Waits `wait`; false when the server starts stopping first.
  bool pauseUnlessStopping(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex);
    // Every recorded request wakes this wait too; the condition sends it back to sleep for the
    // time left unless the server is stopping.
    return !changed.wait_for(lock, wait, [this] { return stopping; });
  }

  void waitUntilStopping() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return stopping; });
  }

  bool isStopping() const {
    std::lock_guard lock(mutex);
    return stopping;
  }

  static RecordedRequest record(const httplib::Request& req) {
    RecordedRequest request;
    request.method = req.method;
    request.target = req.target;
    // Cut from the raw target, so percent escapes stay as the client sent them. "/a?x=1" gives
    // "/a"; without a "?" find answers npos and the whole target is kept.
    request.path = req.target.substr(0, req.target.find('?'));
    request.query.insert(req.params.begin(), req.params.end());
    for (const auto& [name, value] : req.headers) {
      // The library adds these itself; no client sent them.
      if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
          name == "LOCAL_PORT") {
        continue;
      }
      request.headers.emplace(lowerCased(name), value);
    }
    request.body = req.body;
    // Requests that came over one kept-alive connection show the same port, which tells reuse from
    // a new connection.
    request.remotePort = req.remote_port;
    return request;
  }

  static Reply notFound(const RecordedRequest& request) {
    return Reply::text("no route for " + request.method + " " + request.path + "\n", 404);
  }

  void serve(const httplib::Request& req, httplib::Response& res) {
    // Recording comes before the handler, so a request counts even when its answer is delayed,
    // refused or fails.
    RecordedRequest request = record(req);
    Handler handler;
    {
      std::lock_guard lock(mutex);
      recorded.push_back(request);
      for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
        if (it->takes(request)) {
          // Copied so that it can run after the lock is released: a handler may then ask the
          // server for its requests or add routes without a deadlock, and a growing route list
          // cannot move it away.
          handler = it->handler;
          break;
        }
      }
    }
    changed.notify_all();

    Reply reply;
    try {
      reply = handler ? handler(request) : notFound(request);
    } catch (const std::exception& e) {
      reply = Reply::text(std::string("the test's handler threw: ") + e.what() + "\n", 500);
    } catch (...) {
      reply = Reply::text("the test's handler threw\n", 500);
    }

    // The delay holds one of the server's worker threads. A stop during it turns the reply into a
    // hang-up, so no late answer is sent.
    if (reply.delay.count() > 0 && !pauseUnlessStopping(reply.delay)) {
      reply = Reply::hangUp();
    }
    if (reply.kind == Reply::BodyKind::hangUp || isStopping()) {
      // The client's port narrows this to the connection the request came on; others carry on.
      shutDownConnections(req.local_port, req.remote_port);
      res.status = 500;  // never arrives: the connection is already shut
      return;
    }
    answer(std::move(reply), res);
  }

  // Only prepares the answer: the library calls the content providers after this returns. They
  // therefore own the data they use and borrow only `this`, which outlives them because stop()
  // waits for the workers.
  void answer(Reply reply, httplib::Response& res) {
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);

    if (reply.kind == Reply::BodyKind::pieces) {
      streamPieces(std::move(reply), res);
      return;
    }

    std::uint64_t size = 0;
    std::function<void(std::uint64_t, char*, std::size_t)> fill;
    if (reply.kind == Reply::BodyKind::generated) {
      size = reply.generatedSize;
      fill = [](std::uint64_t offset, char* out, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) out[i] = Reply::generatedByte(offset + i);
      };
    } else {
      size = reply.body.size();
      // The body is shared because this function is copied into the slice writer and again into
      // the provider; each copy then costs a pointer, not the text.
      fill = [body = std::make_shared<const std::string>(std::move(reply.body))](
                 std::uint64_t offset, char* out, std::size_t n) {
        body->copy(out, n, static_cast<std::size_t>(offset));
      };
    }

    // A body of no bytes needs no provider, so its content type is set here by hand. An empty
    // chunked reply goes on, as it still needs its closing chunk.
    if (size == 0 && !reply.chunkedEncoding) {
      if (!reply.contentType.empty()) res.set_header("Content-Type", reply.contentType);
      return;
    }
    // A drop point past the end changes nothing here: for 1000 bytes, dropping after 400 gives 400
    // and dropping after 2000 gives 1000.
    const std::uint64_t limit = std::min(size, reply.dropAfterBytes.value_or(size));
    const bool drop = reply.dropAfterBytes.has_value();

    // Writes the body from `offset` on, up to `limit`, one slice per call.
    auto writeSlice = [this, fill, limit](std::uint64_t offset, std::size_t wanted,
                                          httplib::DataSink& sink) {
      // With a known length the library keeps asking until all of it is sent, so reaching the
      // limit early means a drop, and false makes it close the connection.
      if (offset >= limit || isStopping()) return false;
      // A body of 100000 bytes goes out as 65536 and then 34464.
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>({wanted, kSlice, limit - offset}));
      std::string buffer(n, '\0');
      fill(offset, buffer.data(), n);
      return sink.write(buffer.data(), n);
    };

    if (reply.chunkedEncoding) {
      res.set_chunked_content_provider(
          reply.contentType, [writeSlice, limit, drop](std::size_t offset, httplib::DataSink& sink) {
            // A chunked body has no announced length, so its end must be marked by done(). A
            // dropped one leaves that out, and the client sees a broken answer even when every
            // byte was sent.
            if (offset >= limit) {
              if (drop) return false;
              sink.done();
              return true;
            }
            return writeSlice(offset, kSlice, sink);
          });
    } else {
      // The library never compresses a body of known length, so it goes out as scripted.
      res.set_content_provider(
          static_cast<std::size_t>(size), reply.contentType,
          [writeSlice](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return writeSlice(offset, length, sink);
          });
    }
  }

  void streamPieces(Reply reply, httplib::Response& res) {
    struct Stream {
      std::vector<std::string> pieces;
      std::size_t next = 0;
    };
    // Shared because the provider may be copied, while the position among the pieces has to carry
    // on from one call to the next.
    auto stream = std::make_shared<Stream>();
    stream->pieces = std::move(reply.pieces);
    const std::uint64_t limit = reply.dropAfterBytes.value_or(UINT64_MAX);
    const bool drop = reply.dropAfterBytes.has_value();
    res.set_chunked_content_provider(
        reply.contentType,
        [this, stream, limit, drop, pause = reply.pause, keepOpen = reply.keepOpen](
            std::size_t offset, httplib::DataSink& sink) {
          // The offset counts the bytes written so far over all pieces. With "hello" and "world"
          // dropped after 7, "hello" and "wo" go out, and the next call ends the connection.
          if (isStopping() || offset >= limit) return false;
          if (stream->next == stream->pieces.size()) {
            if (keepOpen) {
              // Keeps a worker thread busy until stop(), so the number of streams held open at
              // once is bounded by the thread pool.
              waitUntilStopping();
              return false;
            }
            if (drop) return false;
            sink.done();
            return true;
          }
          if (stream->next > 0 && pause.count() > 0 && !pauseUnlessStopping(pause)) {
            return false;
          }
          const std::string& piece = stream->pieces[stream->next++];
          const std::size_t n = static_cast<std::size_t>(
              std::min<std::uint64_t>(piece.size(), limit - offset));
          // An empty chunk would end the stream, so an empty piece writes nothing.
          return n == 0 || sink.write(piece.data(), n);
        });
  }
};

FakeCoreServer::FakeCoreServer() : FakeCoreServer(Options{}) {}

FakeCoreServer::FakeCoreServer(Options options) : impl_(std::make_unique<Impl>()) {
  ignoreBrokenPipes();
  Impl& impl = *impl_;
  impl.useHttps = options.https;
  if (options.https) {
    const TestCertificates::Identity& identity =
        TestCertificates::shared().server(options.certificate);
    impl.http = std::make_unique<httplib::SSLServer>(identity.certificateFile.c_str(),
                                                     identity.privateKeyFile.c_str());
  } else {
    impl.http = std::make_unique<httplib::Server>();
  }
  // An HTTPS server is invalid when its certificate or key cannot be loaded. Throwing here is
  // simple, as no thread runs yet.
  if (!impl.http->is_valid()) {
    throw std::runtime_error("fake Core server: cannot set up " +
                             std::string(options.https ? "HTTPS" : "HTTP"));
  }

  // Enough threads for held-open streams and parallel clients; many requests per connection.
  impl.http->new_task_queue = [] { return new httplib::ThreadPool(24); };
  impl.http->set_keep_alive_max_count(100000);
  impl.http->set_keep_alive_timeout(30);
  // Headers and body go out in separate writes; without this, Nagle's algorithm and the
  // client's delayed ACK hold every answer on a reused connection back by ~40 ms.
  impl.http->set_tcp_nodelay(true);

  // Matches any path, line breaks included, which "." would not. The choice of route is left to
  // Impl::serve.
  const std::string everything = R"([\s\S]*)";
  auto serve = [&impl](const httplib::Request& req, httplib::Response& res) {
    impl.serve(req, res);
  };
  // The library sends HEAD requests here as well. They keep their own method name, so a route for
  // "GET" does not take them.
  impl.http->Get(everything, serve);
  impl.http->Post(everything, serve);
  impl.http->Put(everything, serve);
  impl.http->Patch(everything, serve);
  impl.http->Delete(everything, serve);
  impl.http->Options(everything, serve);

  // Binding before the thread starts makes the port known as soon as the constructor returns.
  impl.port = impl.http->bind_to_any_port("127.0.0.1");
  if (impl.port <= 0) throw std::runtime_error("fake Core server: cannot bind 127.0.0.1");

  // Tells a listener that gave up from one that is not running yet; without it the wait below
  // could go on forever after a failure.
  auto finished = std::make_shared<std::atomic<bool>>(false);
  impl.listener = std::thread([&impl, finished] {
    impl.http->listen_after_bind();
    finished->store(true);
  });
  // The library has no readiness signal; stop() before it runs would hang, so wait for it.
  while (!impl.http->is_running()) {
    if (finished->load()) {
      // Joined before the throw, because destroying a std::thread that is still joinable ends the
      // process.
      impl.listener.join();
      throw std::runtime_error("fake Core server: cannot listen");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

FakeCoreServer::~FakeCoreServer() { stop(); }

// May be called again, and the destructor does so. Not to be called from a handler: the join would
// wait for the very worker that runs it.
void FakeCoreServer::stop() {
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopped) return;
    impl_->stopping = true;
    impl_->stopped = true;
  }
  // Comes after the flag is set, so delayed replies, pauses and held-open streams wake to find it
  // true and give up.
  impl_->changed.notify_all();
  impl_->http->stop();
  // Idle keep-alive connections and blocked writes would otherwise hold the server's
  // threads for seconds.
  shutDownConnections(impl_->port, std::nullopt);
  // The listener returns once its workers are done, so after this nothing uses Impl any more.
  if (impl_->listener.joinable()) impl_->listener.join();
}

void FakeCoreServer::on(std::string_view method, std::string path, Handler handler) {
  impl_->addRoute(
      {std::string(method), Impl::Route::Match::exact, std::move(path), std::move(handler)});
}

// The reply is kept in the handler, and each request gets its own copy.
void FakeCoreServer::on(std::string_view method, std::string path, Reply reply) {
  on(method, std::move(path), [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}

// A plain comparison of text, not of segments: "/api" takes "/api/v1" and also "/apix".
void FakeCoreServer::onPrefix(std::string_view method, std::string prefix, Handler handler) {
  impl_->addRoute(
      {std::string(method), Impl::Route::Match::prefix, std::move(prefix), std::move(handler)});
}

void FakeCoreServer::onPrefix(std::string_view method, std::string prefix, Reply reply) {
  onPrefix(method, std::move(prefix),
           [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}

void FakeCoreServer::onMatch(std::string_view method, std::string pattern, Handler handler) {
  impl_->addRoute(
      {std::string(method), Impl::Route::Match::pattern, std::move(pattern), std::move(handler)});
}

void FakeCoreServer::onMatch(std::string_view method, std::string pattern, Reply reply) {
  onMatch(method, std::move(pattern),
          [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}

FakeCoreServer::Handler FakeCoreServer::inTurn(std::vector<Reply> replies) {
  // An empty list would make size() - 1 below wrap round to a huge index.
  if (replies.empty()) throw std::invalid_argument("inTurn needs at least one reply");
  struct Turns {
    std::mutex mutex;
    std::vector<Reply> replies;
    std::size_t next = 0;
  };
  // The handler is copied for every request it serves, so the copies must share one count or each
  // would start at the first reply.
  auto turns = std::make_shared<Turns>();
  turns->replies = std::move(replies);
  return [turns](const RecordedRequest&) {
    std::lock_guard lock(turns->mutex);
    // The last reply repeats: with A and B, three requests get A, B and B.
    const std::size_t index = std::min(turns->next, turns->replies.size() - 1);
    ++turns->next;
    return turns->replies[index];
  };
}

std::string FakeCoreServer::origin() const { return originAs("127.0.0.1"); }

std::string FakeCoreServer::originAs(std::string_view host) const {
  return std::string(impl_->useHttps ? "https://" : "http://") + std::string(host) + ":" +
         std::to_string(impl_->port);
}

// The text is appended as it stands, so it has to start with "/".
std::string FakeCoreServer::url(std::string_view pathAndQuery) const {
  return origin() + std::string(pathAndQuery);
}

int FakeCoreServer::port() const { return impl_->port; }

bool FakeCoreServer::https() const { return impl_->useHttps; }

const std::filesystem::path& FakeCoreServer::caFile() { return TestCertificates::shared().caFile(); }

const std::string& FakeCoreServer::caPem() { return TestCertificates::shared().caPem(); }

// A copy taken under the lock, so it stays as it is while more requests arrive or the list is
// cleared.
std::vector<RecordedRequest> FakeCoreServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->recorded;
}

std::size_t FakeCoreServer::requestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->recorded.size();
}

RecordedRequest FakeCoreServer::lastRequest() const {
  std::lock_guard lock(impl_->mutex);
  if (impl_->recorded.empty()) {
    throw std::logic_error("fake Core server: no request has arrived");
  }
  return impl_->recorded.back();
}

// Counts all requests since the last clear, not just new ones, so it returns at once if enough
// have come. A stop ends the wait early, and the answer then still depends on the count alone.
bool FakeCoreServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  impl_->changed.wait_for(lock, timeout, [this, count] {
    return impl_->recorded.size() >= count || impl_->stopping;
  });
  return impl_->recorded.size() >= count;
}

// Routes stay, and so does the position of an inTurn handler; only the recorded requests start
// again from none.
void FakeCoreServer::clearRequests() {
  std::lock_guard lock(impl_->mutex);
  impl_->recorded.clear();
}

}  // namespace velto
