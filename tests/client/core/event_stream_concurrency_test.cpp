/*
 * Tests event streams on two levels: EventStream alone, with small lambdas as readers, and
 * CoreClient::events against FakeCoreServer, which plays a scripted body in chosen pieces. In the
 * stream a reader feeds a bounded backlog and the consumer pulls from it with next() or
 * nextView(); ending the stream cancels the reader. The client tests mostly follow one pattern:
 * script the reply, open the stream, drain() it, then compare the events, the failure and what the
 * server recorded. They cover opening, token renewal, size bounds, hold-back, redirects and the
 * phase in which a connection broke.
 */
#include "client/core/event_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "client/core/core_client.h"
#include "client/core/curl_transport.h"
#include "client/core/journey_context.h"
#include "client/core/server_sent_event.h"
#include "client/core/task.h"
#include "tests/client/core/core_client_test_support.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"

namespace velto {

// Gives GoogleTest a readable form for failure messages, with "-" for a missing id. It stands in
// velto itself because argument-dependent lookup would not find it in the unnamed namespace below.
void PrintTo(const ServerSentEvent& event, std::ostream* out) {
  *out << "{" << (event.id ? *event.id : std::string("-")) << ", " << event.event << ", "
       << ::testing::PrintToString(event.data) << "}";
}

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::clientFor;
using testing::CountingTokens;

constexpr const char* kPath = "/api/conversations/c1/events";
using Phase = VeltoError::LivePhase;

// What a stream gave before it ended. A null failure means a clean end; otherwise the events that
// arrived before the failure are still here to be checked.
struct Drained {
  std::vector<ServerSentEvent> events;
  std::exception_ptr failure;
};

// Pulls every event until the stream ends; keeps its failure.
Drained drain(EventStream<ServerSentEvent>& stream) {
  Drained drained;
  try {
    while (auto event = stream.next()) drained.events.push_back(std::move(*event));
  } catch (...) {
    // Keeping the exception instead of letting it through lets a test check both the delivered
    // events and the failure of one stream.
    drained.failure = std::current_exception();
  }
  return drained;
}

std::optional<VeltoError> veltoFailure(const Drained& drained) {
  return testing::veltoErrorFrom([&] {
    // Rethrowing a null exception_ptr is undefined behavior, so a clean end must skip this.
    if (drained.failure) std::rethrow_exception(drained.failure);
  });
}

// Builds the event expected for a block without an "event:" line, whose name is then "message".
// The data comes first here, unlike in the constructor, so that the id can be left out.
ServerSentEvent message(std::string data, std::optional<std::string> id = std::nullopt) {
  return ServerSentEvent(std::move(id), "message", std::move(data));
}

TEST(EventStream, DeliversInOrderThenTheReadersFailure) {
  auto stream = EventStream<int>::start([](const EventStreamSink<int>& sink) {
    for (int i = 0; i < 1000; ++i) sink.yield(i);
    throw std::runtime_error("reader broke");
  });
  // The reader may have thrown long before the first value is pulled, so its failure has to wait
  // behind the 1,000 queued values.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(stream.next(), i);
  EXPECT_THROW((void)stream.next(), std::runtime_error);
  EXPECT_THROW((void)stream.next(), std::runtime_error) << "the failure stays";
}

TEST(EventStream, EndingTheStreamCancelsAndWaitsForItsReader) {
  for (const bool byDestructor : {false, true}) {
    SCOPED_TRACE(byDestructor ? "dropped" : "terminated");
    // Declared before the stream and so destroyed after it: the reader holds a reference to the
    // promise until the stream has waited for it.
    std::promise<bool> readerSawCancellation;
    std::optional<EventStream<int>> stream = EventStream<int>::start(
        [&](const EventStreamSink<int>& sink) {
          sink.yield(1);
          try {
            sleepFor(60s);
          } catch (const CancellationError&) {
            // yield() returns false once the stream has ended, so the promise receives true when
            // the value 2 was refused.
            readerSawCancellation.set_value(!sink.yield(2));
            // Passing the cancellation on ends the reader; the consumer does not see it, as next()
            // after terminate() returns nullopt.
            throw;
          }
        });
    EXPECT_EQ(stream->next(), 1);
    if (byDestructor) {
      stream.reset();
    } else {
      stream->terminate();
      EXPECT_EQ(stream->next(), std::nullopt);
    }
    auto saw = readerSawCancellation.get_future();
    // Waiting for zero seconds is the point: the promise is surely fulfilled by now only if
    // terminate() or the destructor waited for the reader.
    ASSERT_EQ(saw.wait_for(0s), std::future_status::ready) << "the reader was waited for";
    EXPECT_TRUE(saw.get()) << "nothing is queued after the end";
  }
}

TEST(EventStream, AConsumerCancelledWhileWaitingEndsTheStream) {
  auto stream = EventStream<int>::start([](const EventStreamSink<int>&) { sleepFor(60s); });
  std::stop_source consumer;
  // The stop is requested before the wait begins, so the test does not depend on timing. The
  // reader never yields, and without the cancellation next() would block for its 60 seconds.
  consumer.request_stop();
  EXPECT_THROW(withCancellation(consumer.get_token(), [&] { return stream.next(); }),
               CancellationError);
  // This call runs outside the cancelled scope and still finds the end, so the cancellation ended
  // the stream itself and not just one wait.
  EXPECT_EQ(stream.next(), std::nullopt);
}

TEST(CoreClientEvents, ReadsEventsAndOpensOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<ServerSentEvent> events;
  };
  // Opening is signalled by the connected comment line or, without one, by the first event, and in
  // each case onOpen must run exactly once. The pieces also cut an event before its closing empty
  // line, use CRLF line ends and include an empty piece.
  const std::vector<Case> cases = {
      {"with the connected line",
       {": connected\n\n", "data: a\n\n", "event: ready\ndata: {}\n\n", "id: 5\ndata: b\n", "\n"},
       {message("a"), ServerSentEvent(std::nullopt, "ready", "{}"), message("b", "5")}},
      {"without it the first event opens",
       {"", "data: a\r\n\r\n", "data: b\n\n"},
       {message("a"), message("b")}},
      {"an event cut off by the end of the body is dropped",
       {"data: a\n\n", "data: never finished\n"},
       {message("a")}},
      {"auth is an ordinary event without renewOnAuth",
       {"event: auth\ndata: x\n\n", "data: a\n\n"},
       {ServerSentEvent(std::nullopt, "auth", "x"), message("a")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCoreServer server;
    server.on("GET", kPath, Reply::events(c.pieces, 5ms));
    const CoreClient client = clientFor(server, std::make_shared<CountingTokens>());
    std::atomic<int> opened = 0;
    auto stream = client.events({.path = kPath, .query = {{"since", "x y"}}, .lastEventID = "41",
                                 .onOpen = [&] { ++opened; }});
    const Drained drained = drain(stream);
    EXPECT_EQ(drained.failure, nullptr);
    EXPECT_EQ(drained.events, c.events);
    EXPECT_EQ(opened.load(), 1);

    const RecordedRequest sent = server.lastRequest();
    EXPECT_EQ(sent.header("accept"), "text/event-stream");
    EXPECT_EQ(sent.headers.count("accept"), 1U);
    EXPECT_EQ(sent.header("authorization"), "Bearer t1");
    EXPECT_EQ(sent.header("last-event-id"), "41");
    EXPECT_EQ(sent.queryValue("since"), "x y");
    EXPECT_EQ(sent.header("x-velto-attempt"), "1");
  }
}

TEST(CoreClientEvents, AuthEventRenewsAndEndsCleanlyWhereverTheBodyIsCut) {
  // The events before "auth" arrive; "auth" and everything after it never do, however the
  // body is cut into pieces.
  const std::string body =
      "data: a\n\nevent: auth\r\ndata: renew\r\n\r\ndata: never\n\n";
  // The body has 50 bytes, so there are 51 cuts, the first and last leaving one piece empty. A cut
  // at 21 falls between the carriage return and the line feed after "event: auth", which must not
  // be read as two line ends.
  for (std::size_t cut = 0; cut <= body.size(); ++cut) {
    SCOPED_TRACE("cut at byte " + std::to_string(cut));
    FakeCoreServer server;
    // The server keeps the connection open after the body, so the stream can end only because the
    // client acted on the auth event.
    server.on("GET", kPath, Reply::events({body.substr(0, cut), body.substr(cut)}, 1ms).holdOpen());
    auto tokens = std::make_shared<CountingTokens>();
    std::atomic<int> opened = 0;
    auto stream = clientFor(server, tokens).events({.path = kPath, .renewOnAuth = true,
                                                    .onOpen = [&] { ++opened; }});
    const Drained drained = drain(stream);
    EXPECT_EQ(drained.failure, nullptr);
    EXPECT_THAT(drained.events, ElementsAre(message("a")));
    // Renewal shows as the token in use, t1, being reported refused. The stream then ends without
    // reconnecting, hence the single request below.
    EXPECT_THAT(tokens->refused(), ElementsAre("t1"));
    EXPECT_EQ(opened.load(), 1);
    EXPECT_EQ(server.requestCount(), 1U);
  }
}

TEST(CoreClientEvents, ANameWithoutDataNeitherDeliversNorOpens) {
  FakeCoreServer server;
  // A block with a name but no data gives no event, so even "auth" causes no renewal here. The
  // keep-alive comment does not open the stream either, unlike the ": connected" line used in
  // other tests.
  server.on("GET", kPath, Reply::events({"event: ready\n\n", ": keep-alive\n\n", "event: auth\n\n"}, 0ms));
  auto tokens = std::make_shared<CountingTokens>();
  std::atomic<int> opened = 0;
  auto stream = clientFor(server, tokens).events({.path = kPath, .renewOnAuth = true,
                                                  .onOpen = [&] { ++opened; }});
  const Drained drained = drain(stream);
  EXPECT_EQ(drained.failure, nullptr);
  EXPECT_THAT(drained.events, IsEmpty());
  EXPECT_EQ(opened.load(), 0);
  EXPECT_THAT(tokens->refused(), IsEmpty());
}

TEST(CoreClientEvents, A401RenewsOnceThenFailsFromTheSecondAnswer) {
  FakeCoreServer server;
  server.on("GET", kPath,
            FakeCoreServer::inTurn({Reply::withStatus(401), Reply::events({"data: a\n\n"}, 0ms)}));
  auto tokens = std::make_shared<CountingTokens>();
  const CoreClient client = clientFor(server, tokens);
  {
    auto stream = client.events({.path = kPath});
    const Drained drained = drain(stream);
    EXPECT_EQ(drained.failure, nullptr);
    EXPECT_THAT(drained.events, ElementsAre(message("a")));
    EXPECT_EQ(server.lastRequest().header("authorization"), "Bearer t2");
    // The retry is the same logical request with a new token: t2 goes out, but the request id
    // stays.
    EXPECT_EQ(server.requests()[0].header("x-velto-request-id"),
              server.requests()[1].header("x-velto-request-id"));
  }
  // From here on each request is refused, so the second stream spends its one renewal and then has
  // to fail.
  server.on("GET", kPath, Reply::withStatus(401));
  auto stream = client.events({.path = kPath});
  const auto failure = veltoFailure(drain(stream));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, VeltoError::Code::unauthorized);
  EXPECT_EQ(tokens->refused().size(), 2U) << "one renewal per stream";
  // Two requests for each of the two streams: a first try and one retry. A client that kept
  // renewing would send more.
  EXPECT_EQ(server.requestCount(), 4U);
}

TEST(CoreClientEvents, AnErrorBodyIsReadUpTo4096BytesWithItsRetryAfter) {
  FakeCoreServer server;
  // The connection drops after 5,000 bytes: reading past 4,096 would meet the drop and
  // fail as a transport failure instead of the answer's own.
  server.on("GET", kPath,
            Reply::json(std::string(10'000, ' '), 503).header("Retry-After", "120").dropAfter(5'000));
  auto stream = clientFor(server, std::make_shared<CountingTokens>()).events({.path = kPath});
  const auto before = Date::clock::now();
  const auto failure = veltoFailure(drain(stream));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, VeltoError::Code::unavailable);
  EXPECT_EQ(failure->status, 503);
  ASSERT_TRUE(failure->retryAfter);
  // The header asks for 120 seconds. One second of slack on both sides covers the time between the
  // answer and the clock readings, also if the answer came before `before` was taken.
  EXPECT_GE(*failure->retryAfter, before + 119s);
  EXPECT_LE(*failure->retryAfter, Date::clock::now() + 121s);
}

TEST(CoreClientEvents, UnreadableAnswers) {
  struct Case {
    const char* name;
    Reply reply;
  };
  // Stands for a foreign origin and outlives the loop, so a request that followed the redirect
  // would be counted at the end.
  FakeCoreServer other;
  const std::vector<Case> cases = {
      {"a line over the bound",
       Reply::events({"data: " + std::string(ServerSentEventParser::maxLine, 'x') + "\n\n"}, 0ms)},
      {"a status outside 2xx, 4xx and 5xx", Reply::withStatus(304)},
      {"a redirect to another origin",
       Reply::redirect(302, "http://localhost:" + std::to_string(other.port()) + kPath)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCoreServer server;
    server.on("GET", kPath, c.reply);
    auto stream = clientFor(server, std::make_shared<CountingTokens>()).events({.path = kPath});
    const Drained drained = drain(stream);
    EXPECT_THAT(drained.events, IsEmpty());
    // Three different causes give one and the same error, which carries the path that was asked
    // for.
    EXPECT_EQ(veltoFailure(drained), VeltoError::unreadable(kPath));
  }
  EXPECT_EQ(other.requestCount(), 0U) << "the token never went to the other origin";
}

TEST(CoreClientEvents, ALineOverTheBoundAfterOpeningEndsTheStreamAsUnreadable) {
  const std::size_t bound = ServerSentEventParser::maxLine;
  // "data: " takes 6 bytes, so this line is exactly as long as the bound, not counting its line
  // end.
  const std::string exact = "data: " + std::string(bound - 6, 'x');
  const ServerSentEvent big = message(std::string(bound - 6, 'x'));
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<ServerSentEvent> events;
    bool fails;
  };
  // A carriage return counts towards the bound, so the exact line passes with "\n" and fails with
  // "\r\n". In the cut cases "da" ends one piece and the rest follows as 1,000 bytes and then the
  // remainder: 2 + 1000 + (bound - 1002) is the bound again. An event after the oversized line,
  // "data: c", must not arrive, while whole events before it must.
  const std::vector<Case> cases = {
      {"a line of exactly the bound", {"data: a\n\n", exact + "\n\n"}, {message("a"), big}, false},
      {"the bound and a carriage return", {"data: a\n\n", exact + "\r\n\n"}, {message("a")}, true},
      {"a line of the bound cut into pieces",
       {"data: a\n\ndata: b\n\nda", exact.substr(2, 1000), exact.substr(1002) + "\n\n"},
       {message("a"), message("b"), big},
       false},
      {"one byte more, cut into pieces",
       {"data: a\n\ndata: b\n\nda", exact.substr(2, 1000), exact.substr(1002) + "x\n\n"},
       {message("a"), message("b")},
       true},
      {"one byte more after whole lines in the same piece",
       {"data: a\n\n", "data: b\n\n" + exact + "x\n\ndata: c\n\n"},
       {message("a"), message("b")},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCoreServer server;
    server.on("GET", kPath, Reply::events(c.pieces, 5ms));
    auto stream = clientFor(server, std::make_shared<CountingTokens>()).events({.path = kPath});
    const Drained drained = drain(stream);
    // Compared as a plain bool, since EXPECT_EQ would print data as long as the bound when it
    // fails.
    EXPECT_TRUE(drained.events == c.events) << drained.events.size() << " events";
    if (c.fails) {
      EXPECT_EQ(veltoFailure(drained), VeltoError::unreadable(kPath));
    } else {
      EXPECT_EQ(drained.failure, nullptr);
    }
  }
}

TEST(CoreClientEvents, ALongRunOfEventsArrivesWholeAndInOrder) {
  // Thousands of events of many sizes (some lines longer than the consumer decodes at a
  // time), in pieces of several sizes: every event arrives, once, in order.
  std::string body;
  std::vector<ServerSentEvent> expected;
  for (int i = 0; i < 3000; ++i) {
    // 7 and 1500 share no factor, so over 3,000 events each filler length from 0 to 1,499 occurs
    // twice. The leading number makes the data of any two events differ, so a swap or repeat
    // shows.
    const std::string data = std::to_string(i) + std::string(static_cast<std::size_t>(i * 7 % 1500), 'd');
    const bool named = i % 3 == 0;
    body += "id: " + std::to_string(i) + (i % 2 == 0 ? "\r\n" : "\n");
    if (named) body += "event: change\n";
    if (i % 5 == 0) body += ": keep-alive\n";
    body += "data: " + data + "\n\n";
    expected.emplace_back(std::to_string(i), named ? "change" : "message", data);
  }
  // Small pieces split lines at many places, while the last size sends the whole body as one
  // piece.
  for (const std::size_t pieceSize : {std::size_t{1000}, std::size_t{65536}, body.size()}) {
    SCOPED_TRACE("pieces of " + std::to_string(pieceSize));
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < body.size(); i += pieceSize) pieces.push_back(body.substr(i, pieceSize));
    FakeCoreServer server;
    server.on("GET", kPath, Reply::events(pieces, 0ms));
    auto stream = clientFor(server, std::make_shared<CountingTokens>()).events({.path = kPath});
    const Drained drained = drain(stream);
    EXPECT_EQ(drained.failure, nullptr);
    ASSERT_EQ(drained.events.size(), expected.size());
    EXPECT_TRUE(drained.events == expected);
  }
}

TEST(CoreClientEvents, AnEventWhoseDataNeverEndsEndsTheStreamAsUnreadable) {
  // After one event, data lines of 1 MiB without the empty line that would end the event,
  // well past the bound on one event's data.
  const std::string line = "data: " + std::string(ServerSentEventParser::maxLine - 6, 'x') + "\n";
  std::vector<std::string> pieces{"data: a\n\n"};
  // A line holds maxLine bytes before its newline, which the bound on lines still accepts, so only
  // the sum of the data can cause the failure. The loop adds lines until they exceed maxData by
  // about 4 MiB.
  for (std::size_t sent = 0; sent < ServerSentEventDecoder::maxData + (4U << 20); sent += line.size()) {
    pieces.push_back(line);
  }
  FakeCoreServer server;
  server.on("GET", kPath, Reply::events(std::move(pieces), 0ms));
  auto stream = clientFor(server, std::make_shared<CountingTokens>()).events({.path = kPath});
  const Drained drained = drain(stream);
  EXPECT_THAT(drained.events, ElementsAre(message("a")));
  EXPECT_EQ(veltoFailure(drained), VeltoError::unreadable(kPath));
}

// A stream of `count` events of about 1 KiB, "id: <n>" each, in pieces of 64 KiB.
std::vector<std::string> numberedEvents(int count) {
  // Starts with one empty piece so that back() is valid on the first pass.
  std::vector<std::string> pieces(1);
  for (int i = 0; i < count; ++i) {
    // The size is checked before adding, so a piece can exceed 65,536 bytes by one event of about
    // 1 KiB, and no event is split between pieces.
    if (pieces.back().size() > 65'536) pieces.emplace_back();
    pieces.back() += "id: " + std::to_string(i) + "\ndata: " + std::string(1000, 'd') + "\n\n";
  }
  return pieces;
}

TEST(CoreClientEvents, AConsumerThatFallsBehindHoldsTheReaderBack) {
  using Sink = EventStreamSink<ServerSentEvent>;
  // Three times the backlog bound: the reader must stop twice before the body ends.
  const int count = static_cast<int>(3 * Sink::backlogBound / 1000);
  for (const bool drainAfterwards : {true, false}) {
    SCOPED_TRACE(drainAfterwards ? "the consumer catches up" : "the consumer ends the stream");
    FakeCoreServer server;
    server.on("GET", kPath, Reply::events(numberedEvents(count), 0ms).holdOpen());
    auto stream = clientFor(server, std::make_shared<CountingTokens>()).events({.path = kPath});
    ASSERT_EQ(stream.next(), message(std::string(1000, 'd'), "0"));

    // The test takes one event and then pauses, so the backlog must fill up. Waiting for the
    // hold-back itself avoids guessing how long that takes.
    ASSERT_TRUE(stream.waitUntilReaderHeldBack(5s));
    // What waits is the bound and at most one more batch of one received piece.
    EXPECT_LE(stream.backlog().queuedWeight, Sink::backlogBound + (256U << 10));
    EXPECT_TRUE(stream.backlog().readerHeldBack);

    if (drainAfterwards) {
      // Every event arrives, once and in order, through every hold-back.
      int expected = 1;
      // Event 0 was taken above, so the count starts at 1. Taking events must let the reader go on
      // each time, or this loop would never reach the last id.
      while (expected < count) {
        const auto event = stream.nextView();
        ASSERT_TRUE(event);
        ASSERT_EQ(event->id, std::to_string(expected)) << "after " << expected << " events";
        ++expected;
      }
      EXPECT_LE(stream.backlog().queuedWeight, Sink::backlogBound + (256U << 10));
    }
    // A held-back transfer is cancelled like any other: the server holds the stream open.
    auto ended = std::async(std::launch::async, [&] { stream.terminate(); });
    // Waiting here also keeps next() below from running beside terminate(), which was called on
    // another thread.
    ASSERT_EQ(ended.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(stream.next(), std::nullopt);
  }
}

TEST(CoreClientEvents, ViewsNewValuesAndAKeptValueShowTheSameEvents) {
  std::string body;
  std::vector<ServerSentEvent> expected;
  for (int i = 0; i < 500; ++i) {
    const std::string data = std::to_string(i) + std::string(static_cast<std::size_t>(i * 37 % 900), 'v');
    // Ids appear at events 2, 6, 10 and so on, and the ones between inherit the last id. Event 9,
    // for example, expects (9 - 2) / 4 * 4 + 2 = 6 in integer division.
    if (i % 4 == 2) body += "id: " + std::to_string(i) + "\n";
    if (i % 3 == 0) body += "event: change\n";
    // Two data lines make one event whose data is joined by a newline, so the joining is compared
    // in all three ways of reading too.
    body += "data: " + data + "\ndata: " + data + "\n\n";
    // The first two events have no id; the id of every fourth event from the third on
    // carries over to the three after it.
    expected.emplace_back(i < 2 ? std::nullopt : std::optional(std::to_string((i - 2) / 4 * 4 + 2)),
                          i % 3 == 0 ? "change" : "message", data + "\n" + data);
  }
  std::vector<std::string> pieces;
  // 777 bytes match no event boundary on purpose, so lines and events are split across pieces.
  for (std::size_t i = 0; i < body.size(); i += 777) pieces.push_back(body.substr(i, 777));
  FakeCoreServer server;
  server.on("GET", kPath, Reply::events(pieces, 0ms));
  const CoreClient client = clientFor(server, std::make_shared<CountingTokens>());

  auto viewedStream = client.events({.path = kPath});
  // The views are turned into values of their own with owned() before the next one is pulled, so
  // the comparison can wait until the end.
  std::vector<ServerSentEvent> viewed;
  while (const auto view = viewedStream.nextView()) viewed.push_back(view->owned());
  EXPECT_TRUE(viewed == expected) << viewed.size() << " events seen in place";

  auto ownedStream = client.events({.path = kPath});
  std::vector<ServerSentEvent> owned;
  while (auto event = ownedStream.next()) owned.push_back(std::move(*event));
  EXPECT_TRUE(owned == expected) << owned.size() << " new values";

  // A kept value that held an id, another name and longer data takes each event whole.
  auto keptStream = client.events({.path = kPath});
  // The old data is longer than any event's, which reach at most 2 * (3 + 899) + 1 = 1,805 bytes,
  // so leftover bytes would show. The first two events have no id, so "stale" must be cleared and
  // not merely overwritten.
  ServerSentEvent kept("stale", "old", std::string(2000, 'o'));
  std::vector<ServerSentEvent> taken;
  while (keptStream.next(kept)) taken.push_back(kept);
  EXPECT_TRUE(taken == expected) << taken.size() << " events into a kept value";
  EXPECT_EQ(kept, expected.back()) << "the end leaves the last event in place";
}

TEST(CoreClientEvents, TheConsumerReadsTheEventsOnItsOwnThread) {
  FakeCoreServer server;
  server.on("GET", kPath, Reply::events({": connected\n\n", "data: a\n\n", "data: b\n\n"}, 5ms));
  const CoreClient client = clientFor(server, std::make_shared<CountingTokens>());
  // Needs no atomic: it is written before the consumer finishes and compared only after
  // consumer.get() has returned. If onOpen never ran, it would keep the default id, which no
  // running thread has.
  std::thread::id openedOn;
  auto consumer = std::async(std::launch::async, [&] {
    auto stream =
        client.events({.path = kPath, .onOpen = [&] { openedOn = std::this_thread::get_id(); }});
    EXPECT_THAT(drain(stream).events, ElementsAre(message("a"), message("b")));
    return std::this_thread::get_id();
  });
  EXPECT_EQ(consumer.get(), openedOn) << "the connected line was read where the events were pulled";
}

TEST(CoreClientEvents, ASameOriginRedirectIsFollowed) {
  FakeCoreServer server;
  // 307 keeps the method, and the bare path as target stays on the same origin, so the client may
  // follow it with its token.
  server.on("GET", "/api/conversations/c1/moved", Reply::redirect(307, kPath));
  server.on("GET", kPath, Reply::events({"data: a\n\n"}, 0ms));
  auto stream = clientFor(server, std::make_shared<CountingTokens>()).events({.path = "/api/conversations/c1/moved"});
  EXPECT_THAT(drain(stream).events, ElementsAre(message("a")));
}

TEST(CoreClientEvents, LivePhasesOfADroppedConnection) {
  struct Case {
    const char* name;
    bool live;
    std::vector<std::string> pieces;
    std::size_t delivered;
    std::optional<Phase> phase;
  };
  // Only the connected line or a "ready" event moves the stream to afterReady. A plain first event
  // does not, although it is enough to call onOpen. Without the live journey a drop has no phase
  // at all.
  const Case cases[] = {
      {"after the connected line", true, {": connected\n\n", "data: a\n\n"}, 1, Phase::afterReady},
      {"after a ready event", true, {"event: ready\ndata: {}\n\n"}, 1, Phase::afterReady},
      {"before ready", true, {"data: a\n\n"}, 1, Phase::beforeReady},
      {"not the live journey", false, {": connected\n\n", "data: a\n\n"}, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCoreServer server;
    // The limit of 1 MiB lies far beyond these short bodies, so the pieces are sent in full before
    // the connection breaks.
    server.on("GET", kPath, Reply::events(c.pieces, 5ms).dropAfter(1 << 20));
    const CoreClient client = clientFor(server, std::make_shared<CountingTokens>());
    const std::optional<Journey> journey =
        c.live ? std::optional<Journey>(Journey::chatLive) : std::nullopt;
    // Only the call to events() runs inside the journey context; draining happens outside it, so
    // the stream must keep the journey it was opened with.
    auto stream = JourneyContext::withCurrent(JourneyContext::fresh(journey),
                                              [&] { return client.events({.path = kPath}); });
    const Drained drained = drain(stream);
    EXPECT_EQ(drained.events.size(), c.delivered);
    const auto failure = veltoFailure(drained);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, VeltoError::Code::offline);
    EXPECT_TRUE(failure->transportCode);
    EXPECT_EQ(failure->livePhase, c.phase);
  }

  std::string origin;
  {
    // The server is gone at the end of this block while its origin stays known, which gives an
    // address that was just in use and now has nothing listening.
    FakeCoreServer gone;
    origin = gone.origin();
  }
  const CoreClient client(VeltoServer::fromOrigin(origin), std::make_shared<CountingTokens>(),
                          VeltoHTTP(VeltoHTTP::Options{}));
  auto stream = JourneyContext::withCurrent(JourneyContext::fresh(Journey::chatLive),
                                            [&] { return client.events({.path = kPath}); });
  const auto failure = veltoFailure(drain(stream));
  ASSERT_TRUE(failure);
  // No answer ever came, so the phase lies before the headers, earlier than the phases in the
  // table above.
  EXPECT_EQ(failure->livePhase, Phase::beforeHeaders);
  // The server is named by its host alone, as every other call names it.
  EXPECT_EQ(failure->message, "Velto couldn't reach 127.0.0.1.");
}

TEST(CoreClientEvents, EndingTheStreamStopsTheReader) {
  FakeCoreServer server;
  server.on("GET", kPath, Reply::events({": connected\n\n", "data: a\n\n"}, 0ms).holdOpen());
  const CoreClient client = clientFor(server, std::make_shared<CountingTokens>());
  auto stream = JourneyContext::withCurrent(JourneyContext::fresh(Journey::chatLive),
                                            [&] { return client.events({.path = kPath}); });
  // Taking an event first makes sure the transfer is under way when the stream is ended.
  EXPECT_EQ(stream.next(), message("a"));
  // The server holds the stream open; only cancelling the reader can end its transfer.
  stream.terminate();
  EXPECT_EQ(stream.next(), std::nullopt);
}

TEST(CoreClientEvents, BrokenRulesFailAtOnceAndSendNothing) {
  FakeCoreServer server;
  // Answers any GET path, so a request sent in spite of a broken rule would succeed and be
  // counted.
  server.onPrefix("GET", "/", Reply::events({"data: a\n\n"}, 0ms));
  const CoreClient client = clientFor(server, std::make_shared<CountingTokens>());
  ScopedContractRecorder contracts;
  // The path starts with the letters "/api" but is not under "/api/", so a bare prefix comparison
  // would let it pass.
  auto offRoute = client.events({.path = "/apis/c1/events"});
  // The broken rule reaches the consumer through next(); events() itself returns a stream as
  // usual.
  EXPECT_THROW((void)offRoute.next(), UnexpectedFailure);
  // A lone carriage return is enough to be refused, since in a header value it could be taken for
  // the end of the line.
  auto twoLines = client.events({.path = kPath, .lastEventID = std::string("7\r")});
  EXPECT_THROW((void)twoLines.next(), UnexpectedFailure);
  EXPECT_EQ(server.requestCount(), 0U);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "Core's routes are under /api",
                                      "VeltoClient/core_client.cpp"),
                          IsViolation(ContractKind::precondition, "an event id is one header line",
                                      "VeltoClient/core_client.cpp")));
}

}  // namespace
}  // namespace velto
