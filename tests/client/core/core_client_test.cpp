/*
 * Runs CoreClient against a loopback server and checks what it sends and how it reads the answers:
 * JSON routes, bounded GETs, file uploads and downloads. A typical test registers replies, makes a
 * client with counting tokens, calls it, then compares the result or the VeltoError with the
 * requests the server recorded. clearRequests separates steps within one test, and a contract
 * recorder shows whether a failure counted as a broken rule or as an ordinary error. Size limits
 * are tried at the exact value and one past it.
 */
#include "client/core/core_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "client/core/clock.h"
#include "client/core/journey_context.h"
#include "tests/client/core/core_client_test_support.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/temp_folder.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::clientFor;
using testing::CountingTokens;
using testing::throwsUnexpectedFailure;
using testing::veltoErrorFrom;

constexpr const char* kBytesPath = "/api/conversations/c1/files/f1/bytes";

// Builds the body that Reply::generated sends, byte by byte from the same function, so a test can
// compare whole contents and not just lengths.
std::string generatedBytes(std::uint64_t size) {
  std::string bytes(size, '\0');
  for (std::uint64_t i = 0; i < size; ++i) bytes[i] = Reply::generatedByte(i);
  return bytes;
}

TEST(CoreClient, IsCoreRouteTakesOnlyPathsUnderApi) {
  // Something must follow /api/, no segment may be empty, and case counts. The agent routes under
  // /agent/api are not Core routes.
  const std::pair<const char*, bool> cases[] = {
      {"/api/x", true},          {"/api/authz/mirror", true}, {"/api/conversations/c/events", true},
      {"/api", false},           {"/api/", false},            {"//api/x", false},
      {"/api//x", false},        {"/apis/x", false},          {"/API/x", false},
      {"api/x", false},          {"", false},                 {"/agent/api/v1/x", false},
  };
  for (const auto& [path, expected] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(isCoreRoute(path), expected);
  }
}

TEST(CoreClient, GetRenewsOnceAfter401AndDecodesTheSecondAnswer) {
  FakeCoreServer server;
  // inTurn hands out its replies in order, so only the first send meets the 401.
  server.on("GET", "/api/v1/freshness",
            FakeCoreServer::inTurn({Reply::withStatus(401),
                                    Reply::json(R"({"head_id":"h9","items":[{"item_id":1}]})")}));
  auto tokens = std::make_shared<CountingTokens>();
  const JSONValue answer =
      clientFor(server, tokens).get<JSONValue>("/api/v1/freshness", {{"after", "a b&c"}});

  // The server wrote head_id and item_id; decoding turned the keys into camel case.
  EXPECT_EQ(answer["headId"].string(), "h9");
  EXPECT_EQ(answer["items"].array()->front()["itemId"].number(), 1);
  EXPECT_THAT(tokens->refused(), ElementsAre("t1"));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].header("authorization"), "Bearer t1");
  EXPECT_EQ(requests[1].header("authorization"), "Bearer t2");
  // The space and the ampersand come back intact, so the value was encoded and did not split into
  // a second parameter. The resend carries the query as well.
  EXPECT_EQ(requests[1].queryValue("after"), "a b&c");
  EXPECT_EQ(requests[0].header("accept"), "application/json");
  // No context was bound: one is made for the request, so both sends share it.
  EXPECT_EQ(requests[0].header("x-velto-request-id"), requests[1].header("x-velto-request-id"));
  EXPECT_EQ(requests[0].header("x-velto-attempt"), "1");
  EXPECT_EQ(requests[1].header("x-velto-attempt"), "2");
}

TEST(CoreClient, FailuresOfTheJSONRoutes) {
  FakeCoreServer server;
  server.on("GET", "/api/v1/twice", Reply::withStatus(401));
  server.on("GET", "/api/v1/gone", Reply::json(R"({"error":"not_found"})", 404));
  server.on("GET", "/api/v1/garbled", Reply::text("not json"));
  auto tokens = std::make_shared<CountingTokens>();
  const CoreClient client = clientFor(server, tokens);

  const auto unauthorized = veltoErrorFrom([&] { (void)client.get<JSONValue>("/api/v1/twice"); });
  ASSERT_TRUE(unauthorized);
  EXPECT_EQ(unauthorized->code, VeltoError::Code::unauthorized);
  EXPECT_EQ(unauthorized->message, "Your session ended. Sign in again.");
  EXPECT_THAT(tokens->refused(), ElementsAre("t1"));
  // One send and one resend; the second 401 is not answered with another renewal.
  EXPECT_EQ(server.requestCount(), 2U);

  const auto missing = veltoErrorFrom([&] { (void)client.get<JSONValue>("/api/v1/gone"); });
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->code, VeltoError::Code::notFound);
  EXPECT_EQ(missing->status, 404);

  const auto unreadable = veltoErrorFrom([&] { (void)client.get<JSONValue>("/api/v1/garbled"); });
  ASSERT_TRUE(unreadable);
  EXPECT_EQ(*unreadable, VeltoError::unreadable("/api/v1/garbled"));
}

// JSON answers are read up to the client's answer bound (64 MiB unless set): past it GET and
// POST fail as unreadable naming the path, and no more of the answer is read.
TEST(CoreClient, JSONAnswersPastTheirBoundAreUnreadable) {
  FakeCoreServer server;
  // 100,000,000 bytes exceed the default bound of 67,108,864. One reply announces its length and
  // the other does not, so both ways of noticing the excess are covered.
  server.on("GET", "/api/v1/huge", Reply::generated(100'000'000, "application/json"));
  server.on("GET", "/api/v1/streamed", Reply::generated(100'000'000, "application/json").chunked());
  server.on("POST", "/api/v1/echo", Reply::json(R"({"some_key":"a value"})").chunked());
  CoreClient client = clientFor(server, std::make_shared<CountingTokens>());
  EXPECT_EQ(client.answerBound, 64 * 1024 * 1024);

  for (const char* path : {"/api/v1/huge", "/api/v1/streamed"}) {
    SCOPED_TRACE(path);
    const auto failure = veltoErrorFrom([&] { (void)client.get<JSONValue>(path); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, VeltoError::unreadable(path));
  }

  const JSONValue body = JSONValue::Object{{"k", 1}};
  // The reply is chunked and 22 characters long: a bound of 22 admits it, 21 is one short, and
  // with no announced length the bytes must be counted.
  client.answerBound = 22;  // the answer's length
  const JSONValue answer = client.post<JSONValue>("/api/v1/echo", body);
  EXPECT_EQ(answer["someKey"].string(), "a value");
  client.answerBound = 21;
  const auto failure = veltoErrorFrom([&] { (void)client.post<JSONValue>("/api/v1/echo", body); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(*failure, VeltoError::unreadable("/api/v1/echo"));
}

TEST(CoreClient, PostSendsSnakeCaseSortedJSONAndRefusesWhatCannotBeWritten) {
  FakeCoreServer server;
  server.on("POST", "/api/v1/mirror", Reply::json(R"({"ok":true})"));
  const CoreClient client = clientFor(server, std::make_shared<CountingTokens>());

  // Given in camel case with zeta first; the body sent has snake case keys in sorted order, so its
  // text does not depend on the order here.
  const JSONValue::Object body{{"zetaValue", 1}, {"conversationId", "c1"}};
  const JSONValue posted = client.post<JSONValue>("/api/v1/mirror", JSONValue(body));
  EXPECT_EQ(posted["ok"].boolValue(), true);
  const RecordedRequest sent = server.lastRequest();
  EXPECT_EQ(sent.body, R"({"conversation_id":"c1","zeta_value":1})");
  EXPECT_EQ(sent.header("content-type"), "application/json");

  server.clearRequests();
  // JSON has no way to write infinity. The failure is put down to the input and raised before
  // anything is sent.
  const JSONValue::Object bad{{"n", std::numeric_limits<double>::infinity()}};
  const auto refused =
      veltoErrorFrom([&] { (void)client.post<JSONValue>("/api/v1/mirror", JSONValue(bad)); });
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused, VeltoError::invalidInput("This app couldn't write the request to /api/v1/mirror."));
  EXPECT_EQ(server.requestCount(), 0U);
}

TEST(CoreClient, BrokenRulesSendNothing) {
  FakeCoreServer server;
  // Answers any path and method, so a request that was sent by mistake would succeed and be
  // counted.
  server.onPrefix(FakeCoreServer::anyMethod, "/", Reply::json("{}"));
  const CoreClient client = clientFor(server, std::make_shared<CountingTokens>());
  TempFolder folder;
  const auto file = folder.file("a.bin", "abc");
  ScopedContractRecorder contracts;

  EXPECT_TRUE(throwsUnexpectedFailure([&] { (void)client.get<JSONValue>("/apis/x"); }));
  EXPECT_TRUE(throwsUnexpectedFailure([&] { (void)client.boundedGet("/api/x", {}, {}, 0); }));
  // The limit passed to an upload is itself checked: one byte less than fileTransferBound already
  // breaks the rule.
  EXPECT_TRUE(throwsUnexpectedFailure(
      [&] { client.uploadFile(kBytesPath, file, CoreClient::fileTransferBound - 1); }));
  EXPECT_TRUE(throwsUnexpectedFailure([&] {
    client.uploadFile("/api/conversations/c1/../x/bytes", file, CoreClient::fileTransferBound);
  }));
  EXPECT_TRUE(throwsUnexpectedFailure([&] {
    client.uploadFile(kBytesPath, "relative.bin", CoreClient::fileTransferBound);
  }));
  // A valid Core route, but not one that ends in a file's bytes.
  EXPECT_TRUE(throwsUnexpectedFailure([&] { (void)client.fileBytes("/api/conversations/c1/x"); }));
  // A download limit must be at least 1 and at most fileTransferBound.
  for (const std::int64_t limit : {std::int64_t{0}, CoreClient::fileTransferBound + 1}) {
    EXPECT_TRUE(throwsUnexpectedFailure([&] { (void)client.boundedDownload("/api/x", {}, limit); }));
  }
  // Encoded dot segments are refused by the URL builder too.
  EXPECT_TRUE(throwsUnexpectedFailure(
      [&] { (void)client.boundedDownload("/api/conversations/%2e%2e/bytes", {}, 10); }));
  EXPECT_EQ(server.requestCount(), 0U);
  // One report for each refused call: six single calls, two from the loop and the encoded path.
  EXPECT_EQ(contracts.violations().size(), 9U);
}

TEST(CoreClient, BoundedGetReplacesHeadersKeepsItsBoundAndRefusesRedirects) {
  FakeCoreServer server;
  server.on("GET", "/api/authz/mirror", Reply::generated(1000));
  server.on("GET", "/api/moved", Reply::redirect(302, "/api/authz/mirror"));
  const CoreClient client = clientFor(server, std::make_shared<CountingTokens>());

  // The lower-case accept must replace the client's own header and not be sent beside it; the
  // count of one below checks that. The bound equals the body's length and still admits it.
  const HTTPAnswer exact =
      client.boundedGet("/api/authz/mirror", {}, {{"accept", "application/x-mirror"}, {"X-A", "1"}}, 1000);
  EXPECT_EQ(exact.data, generatedBytes(1000));
  const RecordedRequest sent = server.lastRequest();
  EXPECT_EQ(sent.header("accept"), "application/x-mirror");
  EXPECT_EQ(sent.header("x-a"), "1");
  EXPECT_EQ(sent.headers.count("accept"), 1U);

  // One byte over the bound: the answer to the route cannot be read (it is not signing in).
  EXPECT_EQ(veltoErrorFrom([&] { (void)client.boundedGet("/api/authz/mirror", {}, {}, 999); }),
            VeltoError::unreadable("/api/authz/mirror"));
  EXPECT_EQ(veltoErrorFrom([&] { (void)client.boundedGet("/api/authz/mirror", {}, {}, 10); }),
            VeltoError::unreadable("/api/authz/mirror"));

  server.clearRequests();
  ScopedContractRecorder contracts;
  const auto moved = veltoErrorFrom([&] { (void)client.boundedGet("/api/moved", {}, {}, 1000); });
  // The unfollowed redirect becomes an error here, while boundedData returns it as an answer. It
  // breaks no rule, because it is the server that chose to send it.
  EXPECT_EQ(moved, VeltoError::unreadable("/api/moved"));
  EXPECT_EQ(server.requestCount(), 1U);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(CoreClient, UploadStreamsTheExactFileWithItsLength) {
  FakeCoreServer server;
  server.on("PUT", kBytesPath,
            FakeCoreServer::inTurn({Reply::withStatus(401), Reply::json(R"({"stored":true})")}));
  auto tokens = std::make_shared<CountingTokens>();
  const CoreClient client = clientFor(server, tokens);
  TempFolder folder;

  // Nothing, a few bytes, and 3 MiB. The empty file still has to announce a length of 0. Once its
  // 401 is used up, the queue goes on giving its last reply to the later uploads.
  for (const std::uint64_t size : {std::uint64_t{0}, std::uint64_t{3}, std::uint64_t{3 << 20}}) {
    SCOPED_TRACE("a file of " + std::to_string(size) + " bytes");
    server.clearRequests();
    const std::string bytes = generatedBytes(size);
    client.uploadFile(kBytesPath, folder.file("f" + std::to_string(size), bytes),
                      CoreClient::fileTransferBound);
    const RecordedRequest sent = server.lastRequest();
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.body.size(), size);
    // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of content.
    EXPECT_TRUE(sent.body == bytes);
    EXPECT_EQ(sent.headers.count("content-length"), 1U);
    EXPECT_EQ(sent.header("content-length"), std::to_string(size));
    EXPECT_EQ(sent.header("content-type"), "application/octet-stream");
    EXPECT_EQ(sent.header("accept"), "application/json");
  }
  // Only the very first upload met the 401; its resend carried the renewed token and the
  // whole file again.
  EXPECT_THAT(tokens->refused(), ElementsAre("t1"));
  EXPECT_EQ(server.lastRequest().header("authorization"), "Bearer t2");
}

TEST(CoreClient, UploadRefusesMissingOddAndOversizedSources) {
  FakeCoreServer server;
  server.on("PUT", kBytesPath, Reply::json("{}"));
  const CoreClient client = clientFor(server, std::make_shared<CountingTokens>());
  TempFolder folder;
  const auto big = folder.path() / "big.bin";
  { std::ofstream(big, std::ios::binary); }
  // Sets the size without writing the content: one byte over 25 MiB.
  std::filesystem::resize_file(big, CoreClient::fileTransferBound + 1);  // sparse
  const auto exact = folder.path() / "exact.bin";
  { std::ofstream(exact, std::ios::binary); }
  std::filesystem::resize_file(exact, CoreClient::fileTransferBound);

  const std::string missing = "This file's original isn't on this device. Remove it and attach it again.";
  const std::string unavailable = "The saved original is unavailable or exceeds 25 MiB.";
  // A path with nothing there has its own message, which tells the user to attach the file again.
  // A folder and a file that is too large share the other one.
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {folder.path() / "absent.bin", missing},
      {folder.path(), unavailable},
      {big, unavailable},
  };
  for (const auto& [source, message] : cases) {
    SCOPED_TRACE(source.string());
    const auto error = veltoErrorFrom(
        [&] { client.uploadFile(kBytesPath, source, CoreClient::fileTransferBound); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, VeltoError::invalidInput(message));
  }
  // The source is checked before the request starts, so a refused file costs no exchange.
  EXPECT_EQ(server.requestCount(), 0U);

  client.uploadFile(kBytesPath, exact, CoreClient::fileTransferBound);
  EXPECT_EQ(server.lastRequest().body.size(), static_cast<std::size_t>(CoreClient::fileTransferBound));
}

TEST(CoreClient, UploadReadsAtMostTenThousandAnswerBytesAndFollowsNoRedirect) {
  FakeCoreServer server;
  const CoreClient client = clientFor(server, std::make_shared<CountingTokens>());
  TempFolder folder;
  const auto file = folder.file("a.bin", "abc");

  // An upload's answer has a bound of its own, 10,000 bytes, separate from the size of the file.
  // Past it the call fails even with a success status, whether or not the length was announced.
  server.on("PUT", kBytesPath, Reply::generated(10'000, "application/json"));
  client.uploadFile(kBytesPath, file, CoreClient::fileTransferBound);

  server.on("PUT", kBytesPath, Reply::generated(10'001, "application/json"));
  EXPECT_EQ(veltoErrorFrom([&] { client.uploadFile(kBytesPath, file, CoreClient::fileTransferBound); }),
            VeltoError::unreadable("file upload"));

  server.on("PUT", kBytesPath, Reply::generated(10'001).chunked());
  EXPECT_EQ(veltoErrorFrom([&] { client.uploadFile(kBytesPath, file, CoreClient::fileTransferBound); }),
            VeltoError::unreadable("file upload"));

  // A 307 asks for the same method and body at the new address; following it would send the file a
  // second time.
  server.on("PUT", kBytesPath, Reply::redirect(307, "/api/conversations/c1/files/f2/bytes"));
  server.clearRequests();
  ScopedContractRecorder contracts;
  const auto redirected =
      veltoErrorFrom([&] { client.uploadFile(kBytesPath, file, CoreClient::fileTransferBound); });
  EXPECT_EQ(redirected, VeltoError::unreadable("file upload"));
  EXPECT_EQ(server.requestCount(), 1U);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A status HTTP has no final answer for, and a redirect a transfer never follows, are
// answers that cannot be read: neither is a failure the server meant, nor a broken rule.
TEST(CoreClient, TransfersReadStatusesOutsideSuccessAndFailureAsUnreadable) {
  FakeCoreServer server;
  const CoreClient client = clientFor(server, std::make_shared<CountingTokens>());
  TempFolder folder;
  const auto file = folder.file("a.bin", "abc");
  ScopedContractRecorder contracts;
  for (const int status : {101, 302, 304, 600, 999}) {
    SCOPED_TRACE(status);
    // Registered for any method, so the upload and the download below meet the same status.
    server.on(FakeCoreServer::anyMethod, kBytesPath, Reply::withStatus(status));
    EXPECT_EQ(veltoErrorFrom([&] { client.uploadFile(kBytesPath, file, CoreClient::fileTransferBound); }),
              VeltoError::unreadable("file upload"));
    EXPECT_EQ(veltoErrorFrom([&] { (void)client.fileBytes(kBytesPath); }),
              VeltoError::unreadable("file download"));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A clock whose continuous time runs `factor` times faster than the real one, so a limit
// of minutes passes in a moment while the server's real pauses stay short.
class FastClock final : public Clock {
 public:
  explicit FastClock(int factor) : factor_(factor) {}
  // Dates stay real; only the continuous clock and the sleeps are sped up.
  [[nodiscard]] Date now() const override { return Clock::system()->now(); }
  [[nodiscard]] ContinuousClock::time_point continuousNow() const override {
    // With factor 500, 1 ms of real time counts as 0.5 s, measured from the clock's own
    // construction.
    return start_ + (ContinuousClock::now() - start_) * factor_;
  }
  [[nodiscard]] UptimeClock::time_point uptimeNow() const override { return UptimeClock::now(); }
  void sleepFor(std::chrono::nanoseconds duration) const override {
    // Divided by the same factor, so a sleep of 500 ms on this clock takes 1 ms and agrees with
    // continuousNow.
    Clock::system()->sleepFor(duration / factor_);
  }

 private:
  int factor_;
  ContinuousClock::time_point start_ = ContinuousClock::now();
};

// A transfer's bytes may trickle for 320 s plus a second per 32 KiB it may carry, and no
// longer: at 500 times real speed, a download bounded at 64 KiB ends after about 0.64 s of
// a 1.2 s trickle, while one bounded at 25 MiB (2.24 s) reads it whole.
TEST(CoreClient, TransfersEndAtATotalLimitThatGrowsWithTheirSize) {
  using std::chrono::milliseconds;
  FakeCoreServer server;
  // 60 pieces, 20 ms apart, take about 1.2 s of real time, or 600 s on the fast clock.
  const std::vector<std::string> trickle(60, "x");
  server.on("GET", kBytesPath, Reply::events(trickle, milliseconds(20)));
  server.on("PUT", kBytesPath, Reply::events(trickle, milliseconds(20)));
  VeltoHTTP::Options options;
  options.clock = std::make_shared<FastClock>(500);
  const CoreClient client(VeltoServer::fromOrigin(server.origin()),
                          std::make_shared<CountingTokens>(), VeltoHTTP(options));
  TempFolder folder;
  const auto file = folder.file("a.bin", "abc");

  // The server is named by its host alone, as every other call names it.
  const VeltoError timedOut = VeltoError::transport(CURLE_OPERATION_TIMEDOUT, "127.0.0.1");
  // 64 KiB allows 320 + 2 = 322 s, which is 0.644 s of real time, so the trickle is cut about half
  // way.
  EXPECT_EQ(veltoErrorFrom([&] { (void)client.boundedDownload(kBytesPath, {}, 64 * 1024); }),
            timedOut);
  // The file has 3 bytes, and this ends early too: the limit cannot come from the 25 MiB bound
  // passed in, which would allow 320 + 800 = 1120 s and outlast the trickle.
  EXPECT_EQ(veltoErrorFrom([&] { client.uploadFile(kBytesPath, file, CoreClient::fileTransferBound); }),
            timedOut);
  EXPECT_EQ(client.fileBytes(kBytesPath), std::string(trickle.size(), 'x'));
}

TEST(CoreClient, DownloadsAreCutAtTheirBound) {
  FakeCoreServer server;
  const CoreClient client = clientFor(server, std::make_shared<CountingTokens>());
  struct Case {
    const char* name;
    Reply reply;
    std::int64_t limit;
    // The bytes expected back, or none for a failure with `message`.
    std::optional<std::uint64_t> size;
    VeltoError::Code code = VeltoError::Code::unreadable;
    // Defaults for the cases that exceed a limit. An empty message marks the case whose error is
    // read from the body instead.
    std::string message = "The file response exceeded its limit.";
  };
  const std::vector<Case> cases = {
      {"exactly the limit", Reply::generated(4096), 4096, 4096},
      {"exactly the limit, chunked", Reply::generated(4096).chunked(), 4096, 4096},
      {"one byte over", Reply::generated(4097), 4096, std::nullopt},
      {"one byte over, chunked", Reply::generated(4097).chunked(), 4096, std::nullopt},
      {"an empty body", Reply::generated(0), 1, 0},
      {"404 with 10,000 bytes", Reply::generated(10'000).header("x", "y"), 16, std::nullopt,
       VeltoError::Code::invalidInput, ""},
      {"404 with 10,001 bytes", Reply::generated(10'001), 1 << 20, std::nullopt},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    // The name decides the status, so a case that is to fail with 404 must start its name with it.
    // The loop copies each case because its reply is changed here.
    if (std::string_view(c.name).starts_with("404")) c.reply.status = 404;
    server.on("GET", kBytesPath, c.reply);
    const auto path = std::string(kBytesPath);
    if (c.size) {
      EXPECT_EQ(client.boundedDownload(path, {}, c.limit), generatedBytes(*c.size));
      continue;
    }
    const auto error = veltoErrorFrom([&] { (void)client.boundedDownload(path, {}, c.limit); });
    ASSERT_TRUE(error);
    if (c.message.empty()) {
      // The body of a failure has a bound of 10,000 bytes that does not depend on the caller's
      // limit: here it was read in full with a limit of 16, while 10,001 bytes are refused under a
      // limit of 1 MiB.
      EXPECT_EQ(*error, VeltoError::fromAnswer(404, generatedBytes(10'000), std::nullopt));
    } else {
      EXPECT_EQ(*error, VeltoError(c.code, c.message));
    }
  }
}

TEST(CoreClient, DownloadRenewsOnceFollowsNoRedirectAndReportsADroppedBody) {
  FakeCoreServer server;
  auto tokens = std::make_shared<CountingTokens>();
  const CoreClient client = clientFor(server, tokens);

  server.on("GET", kBytesPath, FakeCoreServer::inTurn({Reply::withStatus(401), Reply::generated(5)}));
  EXPECT_EQ(client.fileBytes(kBytesPath), generatedBytes(5));
  EXPECT_THAT(tokens->refused(), ElementsAre("t1"));
  EXPECT_EQ(server.lastRequest().header("authorization"), "Bearer t2");

  server.on("GET", kBytesPath, Reply::redirect(302, "/api/conversations/c1/files/f2/bytes"));
  server.clearRequests();
  {
    ScopedContractRecorder contracts;
    EXPECT_EQ(veltoErrorFrom([&] { (void)client.fileBytes(kBytesPath); }),
              VeltoError::unreadable("file download"));
    EXPECT_EQ(server.requestCount(), 1U);
    EXPECT_THAT(contracts.violations(), IsEmpty());
  }

  // The reply announces 1 MiB and breaks off after 1000 bytes. The bytes received are not
  // returned; the call fails as offline and keeps the transport code.
  server.on("GET", kBytesPath, Reply::generated(1 << 20).dropAfter(1000));
  const auto dropped = veltoErrorFrom([&] { (void)client.fileBytes(kBytesPath); });
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->code, VeltoError::Code::offline);
  EXPECT_TRUE(dropped->transportCode);
  EXPECT_EQ(dropped->livePhase, std::nullopt);
}

TEST(CoreClient, StreamedDownloadHandsOverOnlyTheSuccessfulBody) {
  FakeCoreServer server;
  auto tokens = std::make_shared<CountingTokens>();
  const CoreClient client = clientFor(server, tokens);
  // Collects what the receiver gets and how many pieces it came in. When the download throws,
  // nothing is returned and the exception goes on to the caller.
  const auto received = [&](std::int64_t limit) {
    std::string bytes;
    std::size_t pieces = 0;
    client.streamedDownload(kBytesPath, {}, limit, [&](std::string_view piece) {
      EXPECT_FALSE(piece.empty());
      bytes.append(piece);
      ++pieces;
    });
    return std::make_pair(bytes, pieces);
  };

  // The body of a refused first answer never reaches the receiver.
  server.on("GET", kBytesPath,
            FakeCoreServer::inTurn({Reply::text("refused", 401), Reply::generated(3 << 20)}));
  const auto [bytes, pieces] = received(3 << 20);
  // Bytes of the first reply would stand in front of the expected content and fail this check.
  EXPECT_TRUE(bytes == generatedBytes(3 << 20));
  // More than one call for 3 MiB shows that the body is not handed over as a single block.
  EXPECT_GT(pieces, 1U);

  // Nor does a failure's body, nor a piece past the limit.
  server.on("GET", kBytesPath, Reply::json(R"({"error":"not_found"})", 404));
  const auto missing = veltoErrorFrom([&] { (void)received(100); });
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->code, VeltoError::Code::notFound);
  server.on("GET", kBytesPath, Reply::generated(101));
  std::string partial;
  const auto over = veltoErrorFrom([&] {
    client.streamedDownload(kBytesPath, {}, 100,
                            [&](std::string_view piece) { partial.append(piece); });
  });
  ASSERT_TRUE(over);
  EXPECT_EQ(over->message, "The file response exceeded its limit.");
  // The receiver may already have been given some bytes when the failure comes, so it must be
  // ready to discard them. What holds is that it gets no more than the limit.
  EXPECT_LE(partial.size(), 100U);

  // What the receiver throws stops the transfer and comes back as it is.
  server.on("GET", kBytesPath, Reply::generated(1 << 20));
  // The exception keeps its type and is not turned into a VeltoError.
  EXPECT_THROW(client.streamedDownload(kBytesPath, {}, 1 << 20,
                                       [](std::string_view) { throw std::runtime_error("full"); }),
               std::runtime_error);
}

TEST(CoreClient, ConversationEventsPathKeepsTheIdInOneSegment) {
  EXPECT_EQ(CoreClient::conversationEventsPath("0f8fad5b-d9cb-469f-a165-70867728950e"),
            "/api/conversations/0f8fad5b-d9cb-469f-a165-70867728950e/events");
  // Characters that would end the segment or start a query or fragment are escaped, so the id
  // cannot lead to another route.
  EXPECT_EQ(CoreClient::conversationEventsPath("a/b?c#d"),
            "/api/conversations/a%2Fb%3Fc%23d/events");
  ScopedContractRecorder contracts;
  // Escaping cannot help with these: an empty id leaves an empty segment, and a segment of one or
  // two dots is read as a step within the path. They are refused as broken rules instead.
  for (const char* id : {"", ".", ".."}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(throwsUnexpectedFailure([&] { (void)CoreClient::conversationEventsPath(id); }));
  }
  EXPECT_EQ(contracts.violations().size(), 3U);
}

}  // namespace
}  // namespace velto
