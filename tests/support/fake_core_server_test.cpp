/*
 * Drives the loopback server through real libcurl transfers and checks both ends: what the client
 * saw, and what the server recorded. The perform() functions run a transfer and gather its result
 * in a Transfer, which the two libcurl callbacks fill while data arrives. A caller's setup hook
 * runs after the default options, so a test can replace them. The tests script routes first, then
 * transfer, then compare the Transfer with the server's record. They cover routing, TLS trust,
 * streaming, cut connections, redirects, connection reuse and shutdown.
 */
#include "tests/support/fake_core_server.h"

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace velto {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::Pair;

// Runs during static initialization, before a test can start threads that use curl. Tests that
// make transfers assert it first, so a failed setup shows up as such and not as odd transfer
// errors.
const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

// What a client saw of one transfer. Bodies are kept only up to kKeptBytes, so large bodies
// are counted and checked, not held.
struct Transfer {
  // 1 << 20 is 1,048,576 bytes. A write that would cross the limit is left out whole, and so is
  // everything after it, since the running count keeps growing.
  static constexpr std::size_t kKeptBytes = 1 << 20;
  CURLcode code = CURLE_OK;
  long status = 0;
  // Connections curl had to open for this transfer: 0 when the handle reused a live one.
  long newConnections = 0;
  // The absolute URL curl would go to next; stays empty when there is no redirect left to take.
  std::string redirectUrl;
  // When curl follows redirects, the headers of each response on the way end up here together.
  std::multimap<std::string, std::string> headers;  // lower-cased names
  std::string body;
  std::vector<std::string> writes;  // one entry per write callback, while kept
  std::uint64_t bytes = 0;
  // Starts true and can only be cleared. It says something only about bodies made by
  // Reply::generated(); an ordinary text body normally turns it false, which its test ignores.
  bool generatedBytesIntact = true;
  // Called on the transfer's thread when the first body bytes arrive.
  std::function<void()> onFirstBytes;
};

struct CurlFree {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlPtr = std::unique_ptr<CURL, CurlFree>;
// curl does not copy a header list, so the owner using this deleter must outlive the transfers
// that use the list.
struct SlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// libcurl's write callback. The return value must equal the number of bytes offered; any other
// count makes curl abort the transfer with a write error.
size_t onBody(char* data, size_t size, size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  const size_t n = size * count;
  // The byte count is raised only at the end of the callback, so zero here marks the first data.
  // That gives one call per transfer, which a hook that fulfils a promise depends on.
  if (transfer.bytes == 0 && n > 0 && transfer.onFirstBytes) transfer.onFirstBytes();
  for (size_t i = 0; i < n; ++i) {
    // The expected byte depends on its place in the whole body, not in this write: after 16,384
    // bytes, data[0] is compared with generatedByte(16384).
    if (data[i] != Reply::generatedByte(transfer.bytes + i)) transfer.generatedBytesIntact = false;
  }
  if (transfer.bytes + n <= Transfer::kKeptBytes) {
    transfer.body.append(data, n);
    transfer.writes.emplace_back(data, n);
  }
  transfer.bytes += n;
  return n;
}

// libcurl's header callback, called with one complete header line at a time, without a terminating
// null. The status line and the closing blank line come through here too; having no colon, they
// are normally skipped.
size_t onHeader(char* data, size_t size, size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  const std::string line(data, size * count);
  // Splitting at the first colon keeps later ones in the value, as in a Location holding a whole
  // URL with a port.
  if (const auto colon = line.find(':'); colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF, which a plain char can hold.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    // For a value of nothing but line-ending characters the search gives npos, and npos + 1 wraps
    // to 0, so the whole value is erased. " /new\r\n" ends as "/new".
    value.erase(value.find_last_not_of("\r\n") + 1);
    transfer.headers.emplace(name, value);
  }
  return size * count;
}

// Runs one transfer of `url` on `curl` (a reused handle keeps its connection).
Transfer perform(CURL* curl, const std::string& url,
                 const std::function<void(CURL*)>& setup = nullptr,
                 std::function<void()> onFirstBytes = nullptr) {
  Transfer transfer;
  transfer.onFirstBytes = std::move(onFirstBytes);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
  // On a reused handle this still points at the previous call's Transfer, so it and the header
  // pointer below must be set anew for each transfer.
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_CAINFO, FakeCoreServer::caFile().c_str());
  // curl_easy_setopt is variadic and reads a long for this option, hence the L suffix.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  // Must come after the defaults, or a test's own CA file or time limit would be overwritten. On a
  // reused handle, options set here stay in force for later transfers unless set again.
  if (setup) setup(curl);
  // A failure is kept in the result, not thrown, and the details below are still read: the status
  // stays 0 when no response came.
  transfer.code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.status);
  curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &transfer.newConnections);
  char* redirect = nullptr;
  // The string belongs to the curl handle, so it is copied before the handle is used again or
  // freed.
  if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect) {
    transfer.redirectUrl = redirect;
  }
  return transfer;
}

// The handle, and with it its connection, is gone on return, so each call connects afresh. Tests
// of connection reuse need the overload that takes a handle.
Transfer perform(const std::string& url, const std::function<void(CURL*)>& setup = nullptr,
                 std::function<void()> onFirstBytes = nullptr) {
  CurlPtr curl(curl_easy_init());
  return perform(curl.get(), url, setup, std::move(onFirstBytes));
}

// `name` must be lower case, as the stored names are. An absent header and an empty one both give
// an empty string.
std::string headerOf(const Transfer& transfer, const std::string& name) {
  auto it = transfer.headers.find(name);
  return it == transfer.headers.end() ? "" : it->second;
}

TEST(FakeCoreServer, RecordsTheRequestAndAnswersOverHttp) {
  ASSERT_TRUE(curlReady);
  FakeCoreServer server;
  server.on("POST", "/agent/api/v1/velto_echo",
            Reply::json(R"({"ok":true})", 201).header("X-Trace", "t1"));

  std::unique_ptr<curl_slist, SlistFree> headers;
  for (const char* h : {"Authorization: Bearer tok", "X-Velto-Request-ID: abc",
                        "Content-Type: application/json"}) {
    // The append call takes the old head (null the first time) and returns the list's head, so
    // ownership is released for the call and taken back from its result.
    headers.reset(curl_slist_append(headers.release(), h));
  }
  const Transfer transfer =
      perform(server.url("/agent/api/v1/velto_echo?page=2&q=a%20b&q=c"), [&](CURL* curl) {
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
        // Setting this also turns the request into a POST. curl keeps the pointer without copying,
        // which a string literal outlives.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, R"({"x":1})");
      });

  ASSERT_EQ(transfer.code, CURLE_OK) << curl_easy_strerror(transfer.code);
  EXPECT_EQ(transfer.status, 201);
  EXPECT_EQ(transfer.body, R"({"ok":true})");
  EXPECT_EQ(headerOf(transfer, "content-type"), "application/json");
  EXPECT_EQ(headerOf(transfer, "content-length"), "11");
  EXPECT_EQ(headerOf(transfer, "x-trace"), "t1");

  ASSERT_EQ(server.requestCount(), 1u);
  const RecordedRequest request = server.lastRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/agent/api/v1/velto_echo");
  EXPECT_EQ(request.target, "/agent/api/v1/velto_echo?page=2&q=a%20b&q=c");
  // The multimap sorts by name but keeps equal names in arrival order, so "a b" comes before "c".
  // The target above still has "%20", while the value here is decoded.
  EXPECT_THAT(request.query, ElementsAre(Pair("page", "2"), Pair("q", "a b"), Pair("q", "c")));
  EXPECT_EQ(request.header("authorization"), "Bearer tok");
  EXPECT_EQ(request.header("X-VELTO-REQUEST-ID"), "abc");
  EXPECT_EQ(request.header("x-missing"), std::nullopt);
  EXPECT_EQ(request.queryValue("q"), "a b");
  for (const auto& [name, value] : request.headers) {
    SCOPED_TRACE(name);
    for (char c : name) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c)));
    // The client sent no such header, so finding it would mean the record holds more than the
    // request did.
    EXPECT_NE(name, "remote_addr");
  }
  EXPECT_EQ(request.body, R"({"x":1})");
  EXPECT_GT(request.remotePort, 0);
}

TEST(FakeCoreServer, RoutesOnMethodAndRawPath) {
  ASSERT_TRUE(curlReady);
  FakeCoreServer server;
  server.on("GET", "/api/v1/spaces/a%2Fb", Reply::text("encoded"));
  server.on("POST", "/api/v1/only-post", Reply::text("post"));
  // Registered before the pattern below on purpose: both can match a picture path, and the later
  // route is tried first. Paths the pattern refuses then fall back to this prefix.
  server.onPrefix(FakeCoreServer::anyMethod, "/api/v2/", Reply::text("prefix"));
  server.onMatch("GET", "/api/v2/pictures/*/s*", Reply::text("pattern"));
  server.on("GET", "/api/v1/replaced", Reply::text("first"));
  server.on("GET", "/api/v1/replaced", Reply::text("second"));

  struct Case {
    const char* method;
    const char* path;
    long status;
    // Null where the body does not matter, as for the 404 answers.
    const char* body;
  };
  const Case cases[] = {
      {"GET", "/api/v1/spaces/a%2Fb", 200, "encoded"},
      {"GET", "/api/v1/spaces/a/b", 404, nullptr},  // the decoded form is another path
      {"POST", "/api/v1/only-post", 200, "post"},
      {"GET", "/api/v1/only-post", 404, nullptr},
      {"DELETE", "/api/v2/sync", 200, "prefix"},
      {"GET", "/api/v2/pictures/42/small", 200, "pattern"},  // registered after the prefix
      {"GET", "/api/v2/pictures/42/s", 200, "pattern"},
      {"GET", "/api/v2/pictures/4/2/small", 200, "prefix"},  // "*" stays in one segment
      {"GET", "/api/v2/pictures/42/large", 200, "prefix"},
      {"GET", "/api/v2/pictures/42/small/x", 200, "prefix"},
      {"GET", "/api/v1/replaced", 200, "second"},
      {"GET", "/nowhere", 404, nullptr},
      {"PUT", "/", 404, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    const Transfer transfer = perform(server.url(c.path), [&](CURL* curl) {
      // Changes only the method word curl sends, not how it treats a body, so methods that need a
      // Content-Length get one below.
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, c.method);
      if (std::string_view(c.method) == "POST" || std::string_view(c.method) == "PUT") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");  // sends Content-Length: 0
      }
    });
    ASSERT_EQ(transfer.code, CURLE_OK) << curl_easy_strerror(transfer.code);
    EXPECT_EQ(transfer.status, c.status);
    if (c.body) {
      EXPECT_EQ(transfer.body, c.body);
    }
    EXPECT_EQ(server.lastRequest().method, c.method);  // unrouted requests are recorded too
    EXPECT_EQ(server.lastRequest().path, c.path);
  }
  EXPECT_EQ(server.requestCount(), std::size(cases));
}

TEST(FakeCoreServer, ReportsWhenNoRequestArrived) {
  FakeCoreServer server;
  EXPECT_FALSE(server.waitForRequests(1, milliseconds(20)));
  // The function is [[nodiscard]]; the cast to void keeps the compiler from warning about the
  // dropped result.
  EXPECT_THROW((void)server.lastRequest(), std::logic_error);
  EXPECT_TRUE(server.requests().empty());
}

TEST(FakeCoreServer, ServesHttpsToClientsThatTrustTheTestCA) {
  ASSERT_TRUE(curlReady);
  FakeCoreServer server({.https = true});
  server.on("GET", "/ping", Reply::json("{}"));
  EXPECT_EQ(server.origin(), "https://127.0.0.1:" + std::to_string(server.port()));

  struct Case {
    const char* name;
    const char* host;
    bool caAsText;
  };
  // Both rows reach the same listener, so the server certificate has to be valid for the IP
  // address and for the host name.
  for (const Case& c : {Case{"ip, CA file", "127.0.0.1", false},
                        Case{"localhost, CA text", "localhost", true}}) {
    SCOPED_TRACE(c.name);
    const Transfer transfer = perform(server.originAs(c.host) + "/ping", [&](CURL* curl) {
      if (!c.caAsText) return;
      // curl_blob holds a non-const pointer, hence the cast; CURL_BLOB_COPY makes curl take its
      // own copy, so the local blob may go away before the transfer runs.
      curl_blob blob{const_cast<char*>(FakeCoreServer::caPem().data()),
                     FakeCoreServer::caPem().size(), CURL_BLOB_COPY};
      // Drops the CA file that perform() set, so that this row tests the PEM text.
      curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
      curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    });
    ASSERT_EQ(transfer.code, CURLE_OK) << curl_easy_strerror(transfer.code);
    EXPECT_EQ(transfer.status, 200);
    EXPECT_EQ(server.lastRequest().header("host"),
              std::string(c.host) + ":" + std::to_string(server.port()));
  }
}

TEST(FakeCoreServer, ClientsRefuseCertificatesTheyMustNotTrust) {
  ASSERT_TRUE(curlReady);
  // A separate set of certificates from the shared one the servers use, so its CA did not sign
  // what they present.
  const TestCertificates otherCA;
  struct Case {
    const char* name;
    ServerCertificate certificate;
    std::string caFile;
  };
  const Case cases[] = {
      {"self-signed", ServerCertificate::untrusted, FakeCoreServer::caFile().string()},
      {"names another host", ServerCertificate::wrongHost, FakeCoreServer::caFile().string()},
      {"signed by a CA the client does not know", ServerCertificate::trusted,
       otherCA.caFile().string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCoreServer server({.https = true, .certificate = c.certificate});
    server.on("GET", "/ping", Reply::json("{}"));
    const Transfer transfer = perform(server.url("/ping"), [&](CURL* curl) {
      curl_easy_setopt(curl, CURLOPT_CAINFO, c.caFile.c_str());
    });
    EXPECT_EQ(transfer.code, CURLE_PEER_FAILED_VERIFICATION) << curl_easy_strerror(transfer.code);
    // Verification fails during the TLS handshake, before curl sends any HTTP, so there is nothing
    // to record.
    EXPECT_EQ(server.requestCount(), 0u);
  }
}

TEST(FakeCoreServer, StreamsEventPiecesAsSeparateChunks) {
  ASSERT_TRUE(curlReady);
  FakeCoreServer server;
  server.on("GET", "/api/v1/events",
            Reply::events({"data: one\n\n", "", "data: two\n\n", "data: three\n\n"},
                          milliseconds(60)));

  const Transfer transfer = perform(server.url("/api/v1/events"), [](CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  });

  ASSERT_EQ(transfer.code, CURLE_OK) << curl_easy_strerror(transfer.code);
  EXPECT_EQ(transfer.status, 200);
  EXPECT_EQ(headerOf(transfer, "content-type"), "text/event-stream");
  EXPECT_EQ(headerOf(transfer, "transfer-encoding"), "chunked");
  // One entry per write callback, so this checks the boundaries between pieces as well as their
  // text. The pause between pieces gives the client time to read each before the next.
  EXPECT_THAT(transfer.writes, ElementsAre("data: one\n\n", "data: two\n\n", "data: three\n\n"));
}

TEST(FakeCoreServer, DroppedConnectionsAreTransferErrors) {
  ASSERT_TRUE(curlReady);
  struct Case {
    const char* name;
    bool https;
    Reply reply;
    std::vector<CURLcode> codes;
    std::uint64_t bytes;
  };
  // Depending on how the close reaches curl, it reports a body that ended early or a failed read;
  // either counts as a cut.
  const std::vector<CURLcode> cut = {CURLE_PARTIAL_FILE, CURLE_RECV_ERROR};
  // In the cut event stream, "data: a\n\n" is 9 bytes, so a limit of 12 ends 3 bytes into the
  // second piece. In the chunked row all 1000 bytes arrive, and the missing closing chunk alone
  // has to make the transfer fail.
  const Case cases[] = {
      {"fixed body cut short", false, Reply::json(std::string(1000, 'x')).dropAfter(100),
       {CURLE_PARTIAL_FILE}, 100},
      {"generated body cut short", false, Reply::generated(1 << 20).dropAfter(300000),
       {CURLE_PARTIAL_FILE}, 300000},
      {"generated body cut short over https", true, Reply::generated(1 << 20).dropAfter(5000),
       cut, 5000},
      {"chunked body without its closing chunk", false,
       Reply::generated(1000).chunked().dropAfter(1000), cut, 1000},
      {"event stream cut inside a piece", false,
       Reply::events({"data: a\n\n", "data: bbbb\n\n"}, milliseconds(0)).dropAfter(12), cut, 12},
      {"hang up", false, Reply::hangUp(), {CURLE_GOT_NOTHING}, 0},
      {"hang up over https", true, Reply::hangUp(), {CURLE_GOT_NOTHING, CURLE_RECV_ERROR}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCoreServer server({.https = c.https});
    server.on("GET", "/drop", c.reply);
    // A fresh handle matters for the request count: curl may resend a request by itself when a
    // reused connection closes without an answer, and the server would then record two.
    const Transfer transfer = perform(server.url("/drop"));
    EXPECT_THAT(transfer.code, ::testing::AnyOfArray(c.codes)) << curl_easy_strerror(transfer.code);
    EXPECT_EQ(transfer.bytes, c.bytes);
    EXPECT_EQ(server.requestCount(), 1u);
  }
}

TEST(FakeCoreServer, AnswersRedirectsToAPathOrAnotherOrigin) {
  ASSERT_TRUE(curlReady);
  FakeCoreServer server;
  server.on("GET", "/new", Reply::json(R"({"here":true})"));
  for (int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    // Registering the same path again replaces the earlier answer, because the latest route wins.
    server.on("GET", "/old", Reply::redirect(status, "/new"));
    // curl does not follow redirects unless told to, so a 3xx answer is a successful transfer
    // here.
    const Transfer transfer = perform(server.url("/old"));
    ASSERT_EQ(transfer.code, CURLE_OK) << curl_easy_strerror(transfer.code);
    EXPECT_EQ(transfer.status, status);
    EXPECT_EQ(headerOf(transfer, "location"), "/new");
    // curl resolves the relative Location against the requested URL, giving a whole URL on the
    // same origin.
    EXPECT_EQ(transfer.redirectUrl, server.url("/new"));
  }

  // The loop above left five recorded requests; without this the count of two below would not
  // hold.
  server.clearRequests();
  // Same port and same server, but another host name makes it another origin. The Host headers
  // checked below tell the two requests apart.
  server.on("GET", "/away", Reply::redirect(307, server.originAs("localhost") + "/new"));
  const Transfer followed = perform(server.url("/away"), [](CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  });
  ASSERT_EQ(followed.code, CURLE_OK) << curl_easy_strerror(followed.code);
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(followed.body, R"({"here":true})");
  const std::vector<RecordedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("host"), "127.0.0.1:" + std::to_string(server.port()));
  EXPECT_EQ(requests[1].path, "/new");
  EXPECT_EQ(requests[1].header("host"), "localhost:" + std::to_string(server.port()));
}

TEST(FakeCoreServer, StreamsLargeGeneratedBodiesWithoutHoldingThem) {
  ASSERT_TRUE(curlReady);
  // 50,331,648 bytes, 48 times what a Transfer keeps, so the checks below rely on the count and
  // the per-byte comparison, not on the stored body.
  constexpr std::uint64_t size = 48ull << 20;
  FakeCoreServer server;
  server.on("GET", "/length", Reply::generated(size));
  server.on("GET", "/chunked", Reply::generated(size).chunked());

  for (const char* path : {"/length", "/chunked"}) {
    SCOPED_TRACE(path);
    // Making and checking 48 MiB byte by byte takes tens of seconds under ThreadSanitizer on
    // a busy machine, so this transfer gets ctest's limit in place of the usual 30 seconds.
    const Transfer transfer = perform(server.url(path), [](CURL* curl) {
      curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    });
    ASSERT_EQ(transfer.code, CURLE_OK) << curl_easy_strerror(transfer.code);
    EXPECT_EQ(transfer.bytes, size);
    EXPECT_TRUE(transfer.generatedBytesIntact);
    if (std::string(path) == "/length") {
      EXPECT_EQ(headerOf(transfer, "content-length"), std::to_string(size));
    } else {
      EXPECT_EQ(headerOf(transfer, "transfer-encoding"), "chunked");
    }
  }
}

TEST(FakeCoreServer, AnswersThroughHandlersInTurn) {
  ASSERT_TRUE(curlReady);
  FakeCoreServer server;
  server.on("POST", "/tool",
            FakeCoreServer::inTurn({Reply::withStatus(401), Reply::json(R"({"ok":1})")}));
  server.on("POST", "/echo", [](const RecordedRequest& request) {
    return Reply::text(request.body + "|" + request.header("x-id").value_or("-"))
        .delayed(milliseconds(30));
  });
  // The return type must be spelled out: a lambda that only throws would be deduced to return void
  // and could not become a Handler.
  server.on("POST", "/throws",
            [](const RecordedRequest&) -> Reply { throw std::runtime_error("boom"); });

  struct Case {
    const char* path;
    long status;
    const char* body;
  };
  // The order of rows matters: the /tool route counts its requests, giving the 401 once and then
  // repeating its last reply. For /echo, body "hello" and X-Id 7 are joined as "hello|7".
  const Case cases[] = {
      {"/tool", 401, ""},
      {"/tool", 200, R"({"ok":1})"},
      {"/tool", 200, R"({"ok":1})"},
      {"/echo", 200, "hello|7"},
      {"/throws", 500, "the test's handler threw: boom\n"},
  };
  CurlPtr curl(curl_easy_init());
  std::unique_ptr<curl_slist, SlistFree> headers(curl_slist_append(nullptr, "X-Id: 7"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Transfer transfer = perform(curl.get(), server.url(c.path), [&](CURL* handle) {
      curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "hello");
      curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    });
    ASSERT_EQ(transfer.code, CURLE_OK) << curl_easy_strerror(transfer.code);
    EXPECT_EQ(transfer.status, c.status);
    EXPECT_EQ(transfer.body, c.body);
  }
}

TEST(FakeCoreServer, KeepsOneConnectionForManyRequests) {
  ASSERT_TRUE(curlReady);
  for (bool https : {false, true}) {
    SCOPED_TRACE(https ? "https" : "http");
    FakeCoreServer server({.https = https});
    server.on("GET", "/ping", Reply::json("{}"));
    CurlPtr curl(curl_easy_init());
    long connections = 0;
    for (int i = 0; i < 12; ++i) {
      const Transfer transfer = perform(curl.get(), server.url("/ping"));
      ASSERT_EQ(transfer.code, CURLE_OK) << curl_easy_strerror(transfer.code);
      connections += transfer.newConnections;
    }
    // The first transfer adds 1 and the other eleven add 0. A sum of 12 would mean a new
    // connection each time.
    EXPECT_EQ(connections, 1);
    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 12u);
    for (const RecordedRequest& request : requests) {
      // The same fact from the server's side: one client port means one connection.
      EXPECT_EQ(request.remotePort, requests.front().remotePort);
    }
  }
}

TEST(FakeCoreServer, StopEndsDelayedAndHeldOpenAnswersAtOnce) {
  ASSERT_TRUE(curlReady);
  FakeCoreServer server;
  server.on("GET", "/slow", Reply::json("{}").delayed(seconds(60)));
  server.on("GET", "/stream", Reply::events({"data: a\n\n"}, milliseconds(0)).holdOpen());
  server.on("GET", "/ping", Reply::json("{}"));
  // Built before the transfers start, and used again after stop() to show that connecting fails.
  const std::string slowUrl = server.url("/slow");
  const std::string streamUrl = server.url("/stream");
  // An idle kept-alive connection must not hold stop() up either.
  CurlPtr idle(curl_easy_init());
  ASSERT_EQ(perform(idle.get(), server.url("/ping")).code, CURLE_OK);
  // Declared before the futures, so it is destroyed after them: the future from std::async waits
  // for its task, which may still be using the promise.
  std::promise<void> streamStarted;
  auto slow = std::async(std::launch::async, [&] { return perform(slowUrl); });
  auto stream = std::async(std::launch::async, [&] {
    return perform(streamUrl, nullptr, [&] { streamStarted.set_value(); });
  });
  // Three counts the ping above plus the slow and stream requests. Requests are recorded before
  // their handlers run, so the slow one is counted although its answer is a minute away.
  ASSERT_TRUE(server.waitForRequests(3, seconds(10)));
  // Arrival of the request does not prove that the answer has begun. Without this wait, stop()
  // could come before the piece is sent and the body check below would fail.
  ASSERT_EQ(streamStarted.get_future().wait_for(seconds(10)), std::future_status::ready);

  auto stopped = std::async(std::launch::async, [&] { server.stop(); });
  // Ten seconds is well under both the 60-second delay and the client's 30-second limit, so
  // finishing in time shows that stop() ended the waits.
  ASSERT_EQ(stopped.wait_for(seconds(10)), std::future_status::ready);
  ASSERT_EQ(slow.wait_for(seconds(10)), std::future_status::ready);
  ASSERT_EQ(stream.wait_for(seconds(10)), std::future_status::ready);

  const Transfer slowTransfer = slow.get();
  // Closed during the delay, before any byte of an answer. The stream below already had its
  // headers and a piece, so its close counts as a broken body instead.
  EXPECT_EQ(slowTransfer.code, CURLE_GOT_NOTHING) << curl_easy_strerror(slowTransfer.code);
  const Transfer streamTransfer = stream.get();
  EXPECT_THAT(streamTransfer.code, AnyOf(Eq(CURLE_PARTIAL_FILE), Eq(CURLE_RECV_ERROR)))
      << curl_easy_strerror(streamTransfer.code);
  EXPECT_EQ(streamTransfer.body, "data: a\n\n");

  EXPECT_EQ(perform(slowUrl).code, CURLE_COULDNT_CONNECT);
  server.stop();  // again: no effect
}

}  // namespace
}  // namespace velto
