#include "client/core/curl_transport.h"

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/fake_core_server.h"

namespace velto {
namespace {

// A body of `size` bytes that differ from one offset to the next.
std::string patterned(std::size_t size) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>('a' + (i * 7) % 26);
  return out;
}

TEST(CurlTransport, StreamsAnUploadFromASourceWithOrWithoutItsSize) {
  FakeCoreServer server({.https = true});
  server.on("PUT", "/api/conversations/c1/files/f1", Reply::json("{}", 201));
  CurlTransport transport({.extraCAFile = FakeCoreServer::caFile()});
  const std::string upload = patterned(300'000);
  for (bool sized : {true, false}) {
    SCOPED_TRACE(sized ? "size known" : "size unknown");
    HTTPRequest request;
    request.url = server.url("/api/conversations/c1/files/f1");
    request.method = "PUT";
    request.setHeader("Content-Type", "application/octet-stream");
    std::size_t offset = 0;
    HTTPExchange exchange;
    exchange.request = &request;
    exchange.upload = [&](std::span<char> buffer) {
      const std::size_t count = std::min(buffer.size(), upload.size() - offset);
      std::copy_n(upload.data() + offset, count, buffer.data());
      offset += count;
      return count;
    };
    if (sized) exchange.uploadSize = upload.size();
    const HTTPTransferResult result = transport.perform(exchange);
    ASSERT_EQ(result.end, HTTPTransferResult::End::completed) << result.transportCode;
    ASSERT_TRUE(result.head.has_value());
    EXPECT_EQ(result.head->status, 201);
    const RecordedRequest received = server.lastRequest();
    EXPECT_EQ(received.method, "PUT");
    EXPECT_EQ(received.body.size(), upload.size());
    EXPECT_TRUE(received.body == upload);
    EXPECT_EQ(received.header("content-length").has_value(), sized);
  }
}

TEST(CurlTransport, HandsTheBodyOverInPiecesAfterTheHead) {
  FakeCoreServer server;
  server.on("GET", "/big", Reply::generated(1 << 20).chunked());
  CurlTransport transport;
  HTTPRequest request;
  request.url = server.url("/big");
  std::string body;
  int pieces = 0;
  std::optional<int> statusSeenFirst;
  HTTPExchange exchange;
  exchange.request = &request;
  exchange.onHead = [&](const HTTPResponseHead& head) {
    if (pieces == 0) statusSeenFirst = head.status;
    return ReceiveStep::proceed;
  };
  exchange.onBody = [&](std::string_view piece) {
    ++pieces;
    body.append(piece);
    return ReceiveStep::proceed;
  };
  const HTTPTransferResult result = transport.perform(exchange);
  ASSERT_EQ(result.end, HTTPTransferResult::End::completed);
  EXPECT_EQ(statusSeenFirst, 200);
  EXPECT_GT(pieces, 1);
  ASSERT_EQ(body.size(), 1u << 20);
  for (std::size_t i : {std::size_t{0}, std::size_t{65'537}, body.size() - 1}) {
    EXPECT_EQ(body[i], Reply::generatedByte(i)) << i;
  }
}

// A receiver that gathers pieces learns when the transfer has handed over all the network
// had: between pieces that came apart, never before the answer's head.
TEST(CurlTransport, TellsTheReceiverWhenItWaitsForMore) {
  FakeCoreServer server;
  server.on("GET", "/stream", Reply::events({"data: a\n\n", "data: b\n\n", "data: c\n\n"},
                                            std::chrono::milliseconds(30)));
  CurlTransport transport;
  HTTPRequest request;
  request.url = server.url("/stream");
  std::string seen;
  HTTPExchange exchange;
  exchange.request = &request;
  exchange.onHead = [&](const HTTPResponseHead&) {
    seen += "head ";
    return ReceiveStep::proceed;
  };
  exchange.onBody = [&](std::string_view piece) {
    seen += std::string(piece.substr(6, 1)) + " ";
    return ReceiveStep::proceed;
  };
  exchange.onWait = [&] {
    if (!seen.ends_with("wait ")) seen += "wait ";
  };
  ASSERT_EQ(transport.perform(exchange).end, HTTPTransferResult::End::completed);
  EXPECT_TRUE(seen.starts_with("head ")) << seen;
  EXPECT_NE(seen.find("a wait b wait c"), std::string::npos) << seen;
}

// Sequential exchanges run on one kept handle: each sends exactly its own headers, however
// many the one before it had (an empty value among them; the fake server records no empty
// header, so it shows only in its neighbours arriving whole), and no type or Expect of
// libcurl's own.
TEST(CurlTransport, EachExchangeOnAKeptHandleSendsOnlyItsOwnHeaders) {
  FakeCoreServer server;
  server.on("POST", "/h", Reply::json("{}"));
  CurlTransport transport;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> headers;
  };
  const Case cases[] = {
      {"many", {{"X-One", "1"}, {"X-Two", "2"}, {"X-Three", "3"}, {"Content-Type", "text/plain"}}},
      {"fewer, one empty", {{"X-Empty", ""}, {"X-Two", "again"}}},
      {"none", {}},
      {"many again", {{"X-Three", "3"}, {"X-One", std::string(300, 'v')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HTTPRequest request;
    request.url = server.url("/h");
    request.method = "POST";
    request.body = "b";
    request.headers = c.headers;
    HTTPExchange exchange;
    exchange.request = &request;
    const HTTPTransferResult result = transport.perform(exchange);
    ASSERT_EQ(result.end, HTTPTransferResult::End::completed) << result.transportCode;
    const RecordedRequest received = server.lastRequest();
    for (const char* name : {"x-one", "x-two", "x-three"}) {
      SCOPED_TRACE(name);
      std::optional<std::string> expected;
      for (const auto& [key, value] : c.headers) {
        if (sameHeaderName(key, name)) expected = value;
      }
      EXPECT_EQ(received.header(name), expected);
    }
    const bool typed = std::any_of(c.headers.begin(), c.headers.end(),
                                   [](const auto& h) { return h.first == "Content-Type"; });
    EXPECT_EQ(received.header("content-type"), typed ? std::optional<std::string>("text/plain")
                                                     : std::nullopt);
    EXPECT_EQ(received.header("expect"), std::nullopt);
    EXPECT_EQ(received.body, "b");
  }
  EXPECT_EQ(server.requests().size(), std::size(cases));
}

// One kept handle goes where each exchange's URL says, the same URL twice or another one in
// between, and sends the transport's User-Agent unless the request names its own; a body of
// any size leaves without an Expect (libcurl's own would wait for the peer's go-ahead).
TEST(CurlTransport, EachExchangeOnAKeptHandleGoesToItsOwnURLWithItsOwnAgent) {
  FakeCoreServer server;
  server.on("POST", "/a", Reply::json(R"({"at":"a"})"));
  server.on("POST", "/b", Reply::json(R"({"at":"b"})"));
  CurlTransport transport({.userAgent = "Velto-test/1"});
  struct Case {
    const char* path;
    std::size_t bodySize;
    std::optional<std::string> agent;
  };
  const Case cases[] = {
      {"/a", 1, std::nullopt},          {"/a", 2000, "mine/2"},
      {"/b", 1, std::nullopt},          {"/a", 2 * 1024 * 1024, std::nullopt},
      {"/b?q=1", 10, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.bodySize));
    HTTPRequest request;
    request.url = server.url(c.path);
    request.method = "POST";
    request.body = patterned(c.bodySize);
    if (c.agent) request.headers.emplace_back("user-agent", *c.agent);
    std::string body;
    HTTPExchange exchange;
    exchange.request = &request;
    exchange.onBody = [&](std::string_view piece) {
      body.append(piece);
      return ReceiveStep::proceed;
    };
    const HTTPTransferResult result = transport.perform(exchange);
    ASSERT_EQ(result.end, HTTPTransferResult::End::completed) << result.transportCode;
    const std::string_view path(c.path);
    EXPECT_EQ(body, path.starts_with("/a") ? R"({"at":"a"})" : R"({"at":"b"})");
    const RecordedRequest received = server.lastRequest();
    EXPECT_EQ(received.target, c.path);
    EXPECT_EQ(received.header("user-agent"), c.agent.value_or("Velto-test/1"));
    EXPECT_EQ(received.header("expect"), std::nullopt);
    EXPECT_EQ(received.body.size(), c.bodySize);
  }
  // All on the one connection the handle keeps.
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), std::size(cases));
  EXPECT_TRUE(std::all_of(requests.begin(), requests.end(), [&](const RecordedRequest& r) {
    return r.remotePort == requests.front().remotePort;
  }));
}

// One kept handle sends each exchange's own method and body, whatever the one before it
// sent: the same request again, its body rewritten in place at the same length, a GET or a
// DELETE between two POSTs, a PUT, an empty POST, and requests whose bodies lie elsewhere.
TEST(CurlTransport, EachExchangeOnAKeptHandleSendsItsOwnMethodAndBody) {
  FakeCoreServer server;
  server.on(FakeCoreServer::anyMethod, "/m", Reply::json("{}"));
  CurlTransport transport;
  struct Case {
    const char* method;
    const char* body;
  };
  const Case cases[] = {
      {"POST", "one"}, {"POST", "one"}, {"POST", "two"}, {"GET", ""},     {"POST", "two"},
      {"PUT", "six"},  {"POST", "six"}, {"DELETE", ""},  {"POST", ""},    {"POST", "seven"},
  };
  // Sends `request` on the kept handle; the server must see its method and body.
  const auto sendsAsMade = [&](const HTTPRequest& request) {
    SCOPED_TRACE(request.method + " " + request.body);
    HTTPExchange exchange;
    exchange.request = &request;
    const HTTPTransferResult result = transport.perform(exchange);
    ASSERT_EQ(result.end, HTTPTransferResult::End::completed) << result.transportCode;
    const RecordedRequest received = server.lastRequest();
    EXPECT_EQ(received.method, request.method);
    EXPECT_EQ(received.body, request.body);
  };
  // One request for all, so the body's text stays where it was while it changes.
  HTTPRequest request;
  request.url = server.url("/m");
  request.body.reserve(16);
  for (const Case& c : cases) {
    request.method = c.method;
    request.body.assign(c.body);
    sendsAsMade(request);
  }
  // Requests of their own, as callers make them: each body lies elsewhere, of another length
  // or of the same, with a GET between.
  const auto made = [&](std::string method, std::string body) {
    HTTPRequest one;
    one.url = server.url("/m");
    one.method = std::move(method);
    one.body = std::move(body);
    return one;
  };
  const HTTPRequest own[] = {made("POST", "a body that lies on the heap"),
                             made("POST", "another body, longer than that"),
                             made("POST", "a third body, as long as this"), made("GET", ""),
                             made("POST", "a body after the GET, at last")};
  for (const HTTPRequest& next : own) sendsAsMade(next);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), std::size(cases) + std::size(own));
  EXPECT_TRUE(std::all_of(requests.begin(), requests.end(), [&](const RecordedRequest& r) {
    return r.remotePort == requests.front().remotePort;
  }));
}

// A HEAD ends with the head its server sends, however long the body that head announces,
// and a GET between two of them on the same kept handle reads its body: a HEAD that waited
// for the announced bytes would end at its idle limit instead.
TEST(CurlTransport, AHeadOnAKeptHandleEndsWithItsHeadAndTheGetAfterItReadsItsBody) {
  FakeCoreServer server;
  server.on(FakeCoreServer::anyMethod, "/h", Reply::text("ok"));
  CurlTransport transport;
  HTTPRequest request;
  request.url = server.url("/h");
  request.timeout = 10;
  for (const char* method : {"HEAD", "GET", "HEAD", "POST", "HEAD"}) {
    SCOPED_TRACE(method);
    request.method = method;
    std::optional<int> status;
    std::string body;
    HTTPExchange exchange;
    exchange.request = &request;
    exchange.onHead = [&](const HTTPResponseHead& head) {
      status = head.status;
      return ReceiveStep::proceed;
    };
    exchange.onBody = [&](std::string_view piece) {
      body.append(piece);
      return ReceiveStep::proceed;
    };
    const HTTPTransferResult result = transport.perform(exchange);
    ASSERT_EQ(result.end, HTTPTransferResult::End::completed) << result.transportCode;
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, request.method == "HEAD" ? "" : "ok");
    EXPECT_EQ(server.lastRequest().method, request.method);
  }
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests.back().remotePort, requests.front().remotePort);
}

// Silence is counted from the last byte to the millisecond, whatever came before it; the
// total limit ends an exchange whose bytes keep trickling in.
TEST(CurlTransport, EndsAnExchangeAtItsIdleOrTotalLimit) {
  using std::chrono::milliseconds;
  FakeCoreServer server;
  CurlTransport transport;
  struct Case {
    const char* name;
    Reply reply;
    double timeout;
    std::optional<std::chrono::nanoseconds> totalLimit;
    bool timesOut;
  };
  const std::vector<std::string> pieces(6, "data: x\n\n");
  const Case cases[] = {
      {"a pause between pieces past the limit", Reply::events(pieces, milliseconds(400)), 0.25,
       std::nullopt, true},
      {"a late head", Reply::json("{}").delayed(milliseconds(600)), 0.25, std::nullopt, true},
      {"pauses within the limit", Reply::events(pieces, milliseconds(40)), 0.25, std::nullopt,
       false},
      {"a trickle past the total limit",
       Reply::events(std::vector<std::string>(40, "data: x\n\n"), milliseconds(40)), 0.25,
       milliseconds(300), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("GET", "/slow", c.reply);
    HTTPRequest request;
    request.url = server.url("/slow");
    request.timeout = c.timeout;
    std::string body;
    HTTPExchange exchange;
    exchange.request = &request;
    exchange.totalLimit = c.totalLimit;
    exchange.onBody = [&](std::string_view piece) {
      body.append(piece);
      return ReceiveStep::proceed;
    };
    const HTTPTransferResult result = transport.perform(exchange);
    if (c.timesOut) {
      EXPECT_EQ(result.end, HTTPTransferResult::End::failed);
      EXPECT_EQ(result.transportCode, CURLE_OPERATION_TIMEDOUT);
    } else {
      EXPECT_EQ(result.end, HTTPTransferResult::End::completed) << result.transportCode;
      EXPECT_EQ(body.size(), 6 * pieces.front().size());
    }
  }
}

// A started exchange goes over the wire only as its owner steps it, on the owner's thread:
// each step hands over what the network had, and a receiver slower than the idle limit
// between steps does not make the server look silent.
TEST(CurlTransport, StepsAnExchangeOnTheCallingThreadAsItsOwnerAsks) {
  FakeCoreServer server;
  server.on("GET", "/stream", Reply::events({"data: a\n\n", "data: b\n\n", "data: c\n\n"},
                                            std::chrono::milliseconds(30)));
  CurlTransport transport;
  HTTPRequest request;
  request.url = server.url("/stream");
  request.timeout = 0.2;
  const std::thread::id owner = std::this_thread::get_id();
  bool elsewhere = false;
  std::string seen;
  HTTPExchange exchange;
  exchange.request = &request;
  exchange.onHead = [&](const HTTPResponseHead&) {
    elsewhere = elsewhere || std::this_thread::get_id() != owner;
    seen += "head ";
    return ReceiveStep::proceed;
  };
  exchange.onBody = [&](std::string_view piece) {
    elsewhere = elsewhere || std::this_thread::get_id() != owner;
    seen += std::string(piece.substr(6, 1)) + " ";
    return ReceiveStep::proceed;
  };
  const std::unique_ptr<HTTPTransfer> transfer = transport.start(exchange);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server.requestCount(), 0U) << "nothing before the first step";
  std::vector<std::string> steps;
  const std::stop_token never;
  while (transfer->step(never)) {
    steps.push_back(seen);
    seen.clear();
    // Longer than the idle limit: the pieces that arrived meanwhile are not silence.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  steps.push_back(seen);
  EXPECT_EQ(transfer->result().end, HTTPTransferResult::End::completed)
      << transfer->result().transportCode;
  EXPECT_FALSE(transfer->step(never)) << "an ended exchange stays ended";
  EXPECT_FALSE(elsewhere);
  std::string all;
  for (const std::string& step : steps) all += step;
  EXPECT_EQ(all, "head a b c ");
  ASSERT_FALSE(steps.empty());
  EXPECT_TRUE(steps.front().starts_with("head ")) << "the head comes with the first step";
}

TEST(ExchangeLimit, KeepsAnyTimeOutBetweenAMillisecondAndAYear) {
  using std::chrono::milliseconds;
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  const std::pair<double, nanoseconds> cases[] = {
      {0.25, milliseconds(250)},
      {120, seconds(120)},
      {0, milliseconds(1)},
      {-3, milliseconds(1)},
      {std::numeric_limits<double>::quiet_NaN(), milliseconds(1)},
      {1e300, seconds(365LL * 24 * 3600)},
      {std::numeric_limits<double>::infinity(), seconds(365LL * 24 * 3600)},
  };
  for (const auto& [timeout, limit] : cases) {
    SCOPED_TRACE(timeout);
    EXPECT_EQ(exchangeLimit(timeout), limit);
  }
}

}  // namespace
}  // namespace velto
