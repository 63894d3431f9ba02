// A loopback stand-in for the Core server in tests that cross HTTP: real sockets on
// 127.0.0.1, plain HTTP or HTTPS, answers scripted by the test, and a record of every request
// received. It knows nothing of Core's routes or rules; each test scripts what it needs.
//
//   FakeCoreServer server;                                // FakeCoreServer({.https = true})
//   server.on("POST", "/agent/api/v1/velto_list_spaces", Reply::json(R"({"spaces":[]})"));
//   ... point the client at server.origin() and call it ...
//   EXPECT_EQ(server.lastRequest().header("authorization"), "Bearer t");
//
#ifndef VELTO_TESTS_SUPPORT_FAKE_CORE_SERVER_H_
#define VELTO_TESTS_SUPPORT_FAKE_CORE_SERVER_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/test_certificates.h"

namespace velto {

// One request as the server received it.
struct RecordedRequest {
  // "GET", "POST", ... as sent.
  std::string method;
  // The request target as sent: path and query, percent-encoding untouched.
  std::string target;
  // The target up to its "?", percent-encoding untouched ("/api/v1/spaces/a%2Fb").
  std::string path;
  // Query parameters, percent-decoded ("+" read as a space); repeated names kept in order.
  std::multimap<std::string, std::string> query;
  // Headers with lower-cased names; repeated names kept in order.
  std::multimap<std::string, std::string> headers;
  // The body, after any chunked transfer encoding is undone.
  std::string body;
  // The client's port: requests on one connection share it.
  int remotePort = 0;

  // The first value of header `name` (any case); none when absent.
  [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
  // The first value of query parameter `name` (exact); none when absent.
  [[nodiscard]] std::optional<std::string> queryValue(std::string_view name) const;
};

// A scripted answer. Start from one of the static makers, then chain the setters:
//   Reply::json(R"({"ok":true})").header("Retry-After", "3").delayed(100ms)
//   Reply::events({"data: a\n\n", "data: b\n\n"}, 50ms).holdOpen()
//   Reply::generated(64 << 20).dropAfter(1 << 20)
// Bodies of fixed text and generated bodies go out byte for byte, never compressed; a body
// sent chunked with a compressible type (JSON, text) may be gzipped when the client offers it.
struct Reply {
  enum class BodyKind {
    fixed,      // `body`
    generated,  // `generatedSize` bytes of generatedByte(offset), made while sending
    pieces,     // `pieces`, each as its own chunk, `pause` between them
    hangUp,     // no answer: the connection is closed
  };

  int status = 200;
  // Extra headers, in order. Content-Type goes to `contentType` instead.
  std::vector<std::pair<std::string, std::string>> headers;
  // Empty: no Content-Type header.
  std::string contentType;
  BodyKind kind = BodyKind::fixed;
  std::string body;
  std::uint64_t generatedSize = 0;
  std::vector<std::string> pieces;
  std::chrono::milliseconds pause{0};
  // Wait before answering; ended early (and the connection closed) when the server stops.
  std::chrono::milliseconds delay{0};
  // Close the connection after this many body bytes instead of finishing the body.
  std::optional<std::uint64_t> dropAfterBytes;
  // Send a fixed or generated body with chunked transfer encoding instead of Content-Length.
  bool chunkedEncoding = false;
  // After the last piece, keep the connection open, sending nothing, until the server stops.
  bool keepOpen = false;

  // An answer with `status` and an empty body.
  [[nodiscard]] static Reply withStatus(int status);
  // An answer with a JSON body (Content-Type application/json).
  [[nodiscard]] static Reply json(std::string body, int status = 200);
  // An answer with a text body (Content-Type text/plain; charset=utf-8).
  [[nodiscard]] static Reply text(std::string body, int status = 200);
  // A redirect: `status` (301, 302, 303, 307, 308) with Location `location`, which may be a
  // path on this server or a whole URL (another origin).
  [[nodiscard]] static Reply redirect(int status, std::string location);
  // A 200 text/event-stream answer sent chunked: each piece is written as it stands (the test
  // writes "data: ...\n\n"), as its own chunk, with `pause` between pieces. An empty piece
  // sends nothing, so {"", e} sends the headers, pauses, then sends e.
  [[nodiscard]] static Reply events(std::vector<std::string> pieces,
                                    std::chrono::milliseconds pause);
  // A 200 answer of `size` bytes made while sending, never held in memory whole;
  // byte i is generatedByte(i).
  [[nodiscard]] static Reply generated(std::uint64_t size,
                                       std::string contentType = "application/octet-stream");
  // No answer at all: the server closes the connection once the request has arrived (curl
  // reports CURLE_GOT_NOTHING over HTTP).
  [[nodiscard]] static Reply hangUp();
  // Byte `offset` of a generated body: a printable letter or digit.
  [[nodiscard]] static char generatedByte(std::uint64_t offset);

  // Adds a header; a Content-Type header (any case) replaces `contentType`.
  Reply& header(std::string name, std::string value);
  // Waits `delay` before answering.
  Reply& delayed(std::chrono::milliseconds delay);
  // Closes the connection after `bytes` bytes of the body. A body with a Content-Length
  // (use fewer bytes than the body has) is cut short; a chunked body or event stream ends
  // without its closing chunk, after all its pieces at most.
  Reply& dropAfter(std::uint64_t bytes);
  // Sends a fixed or generated body with chunked transfer encoding.
  Reply& chunked();
  // Keeps an event stream open after its last piece until the server stops.
  Reply& holdOpen();
};

// The loopback fake Core server. Starts listening on an ephemeral port of 127.0.0.1 when
// made; stop() or the destructor ends it. Routes are matched on the method and the raw path
// (before "?"); the route registered last wins; a request no route takes is answered 404.
// Every request is recorded before its handler runs, except one the HTTP library refuses
// outright with 400 (a malformed request line, a POST without Content-Length). Connections
// stay open for many requests (keep-alive), so tests of connection reuse work. The test
// process ignores SIGPIPE once a server has been made.
//
// Thread safety: every member may be called from any thread, also while requests are being
// served. Handlers run on the server's threads; a handler that blocks on something of the
// test's own must be released before stop(). Not copyable or movable.
class FakeCoreServer {
 public:
  // Works out the answer to one request; may throw (the client then gets a 500 naming it).
  using Handler = std::function<Reply(const RecordedRequest&)>;

  struct Options {
    // Serve HTTPS with `certificate` (from TestCertificates::shared()).
    bool https = false;
    ServerCertificate certificate = ServerCertificate::trusted;
  };

  // A method that matches every method in on(), onPrefix() and onMatch().
  static constexpr std::string_view anyMethod = "*";

  // Starts a plain HTTP server. Throws std::runtime_error when it cannot listen.
  FakeCoreServer();
  // Starts a server as `options` say. Throws std::runtime_error when it cannot listen or
  // the certificates cannot be made.
  explicit FakeCoreServer(Options options);
  // Stops the server (see stop()).
  ~FakeCoreServer();
  FakeCoreServer(const FakeCoreServer&) = delete;
  FakeCoreServer& operator=(const FakeCoreServer&) = delete;

  // Answers `method` requests for exactly `path` (raw, without query) with `handler`.
  void on(std::string_view method, std::string path, Handler handler);
  // Answers `method` requests for exactly `path` with `reply`, every time.
  void on(std::string_view method, std::string path, Reply reply);
  // Answers `method` requests whose raw path starts with `prefix`.
  void onPrefix(std::string_view method, std::string prefix, Handler handler);
  void onPrefix(std::string_view method, std::string prefix, Reply reply);
  // Answers `method` requests whose whole raw path matches `pattern`, in which "*" stands
  // for any run of characters within one segment: "/api/v1/spaces/*/people".
  void onMatch(std::string_view method, std::string pattern, Handler handler);
  void onMatch(std::string_view method, std::string pattern, Reply reply);

  // A handler that answers the first request with replies[0], the second with replies[1],
  // and every later one with the last reply (401 then 200: inTurn({withStatus(401), ok})).
  // Throws std::invalid_argument when `replies` is empty.
  [[nodiscard]] static Handler inTurn(std::vector<Reply> replies);

  // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT".
  [[nodiscard]] std::string origin() const;
  // The same server under another host name that resolves to 127.0.0.1, for tests that
  // need two origins: originAs("localhost") is "https://localhost:PORT".
  [[nodiscard]] std::string originAs(std::string_view host) const;
  // origin() followed by `pathAndQuery` ("/api/v1/x?y=1").
  [[nodiscard]] std::string url(std::string_view pathAndQuery) const;
  [[nodiscard]] int port() const;
  [[nodiscard]] bool https() const;

  // The test CA a client must trust for an HTTPS server: its file and its PEM text.
  [[nodiscard]] static const std::filesystem::path& caFile();
  [[nodiscard]] static const std::string& caPem();

  // Every request received so far, in arrival order.
  [[nodiscard]] std::vector<RecordedRequest> requests() const;
  // How many requests have been received.
  [[nodiscard]] std::size_t requestCount() const;
  // The latest request. Throws std::logic_error when none has arrived.
  [[nodiscard]] RecordedRequest lastRequest() const;
  // Waits until at least `count` requests have been received; false when `timeout` passes
  // first or the server stops.
  [[nodiscard]] bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  // Forgets the recorded requests.
  void clearRequests();

  // Stops listening, ends every delay, pause and held-open stream at once (their
  // connections close without a complete answer), closes open connections and waits for
  // the server's threads. Later requests fail to connect. Safe to call more than once.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velto

#endif  // VELTO_TESTS_SUPPORT_FAKE_CORE_SERVER_H_
