#include "client/core/curl_transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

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

}  // namespace
}  // namespace velto
