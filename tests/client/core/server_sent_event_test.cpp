/*
 * Checks two ways of decoding a server-sent event stream against each other and against a shared
 * table. ServerSentEventLines cuts chunks into lines and ServerSentEventParser turns lines into
 * events; ServerSentEventDecoder does both at once and puts views into a ServerSentEventBatch.
 * decode() and decodeInBatches() wrap the two paths and return owned events, so results can be
 * compared after the batch is refilled. Bodies are cut at many places, because state must carry
 * over from chunk to chunk, and the decoder tests run once for each scan width.
 */
#include "client/core/server_sent_event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {

// Stands in velto and not in the unnamed namespace, because GoogleTest finds PrintTo through the
// namespace of the argument's type. An absent id prints as none and an empty one as "", two cases
// the tests tell apart.
void PrintTo(const ServerSentEvent& event, std::ostream* out) {
  *out << "{id " << (event.id ? "\"" + *event.id + "\"" : std::string("none")) << ", event \""
       << event.event << "\", data " << ::testing::PrintToString(event.data) << "}";
}

void PrintTo(const ServerSentEventView& event, std::ostream* out) { PrintTo(event.owned(), out); }

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Outcome = ServerSentEventLines::Outcome;

// The result of the line reader and parser, which also serves as the reference for the decoder
// where no table gives the events.
struct Decoded {
  std::vector<ServerSentEvent> events;
  Outcome outcome = Outcome::more;
};

// Runs `chunks` through one line reader and one parser, as the stream reader does.
Decoded decode(const std::vector<std::string_view>& chunks) {
  Decoded decoded;
  ServerSentEventLines lines;
  ServerSentEventParser parser;
  for (const std::string_view chunk : chunks) {
    decoded.outcome = lines.append(chunk, [&](std::string_view line) {
      // The parser returns an event only for the empty line that closes one; for other lines it
      // gathers and returns nothing.
      if (auto event = parser.feed(line)) decoded.events.push_back(std::move(*event));
      return true;
    });
    // Nothing is fed after a refusal, but the events completed before it are kept.
    if (decoded.outcome != Outcome::more) break;
  }
  return decoded;
}

// What a ServerSentEventDecoder made of `chunks`: the events of every batch, owned.
struct Batched {
  std::vector<ServerSentEvent> events;
  ServerSentEventDecoder::Outcome outcome = ServerSentEventDecoder::Outcome::more;
  int connected = 0;
};

// Counts ": connected" lines and refuses events named `refused`.
class CountingWatch final : public ServerSentEventDecoder::Watch {
 public:
  // The name is held as a view and the counter as a pointer, so both must outlive the watch.
  CountingWatch(std::string_view refused, int* connectedLines)
      : refused_(refused), connectedLines_(connectedLines) {}
  void connected() override { ++*connectedLines_; }
  // Returning false ends the decode with the outcome stopped, and the refused event is not added
  // to the batch.
  bool dispatching(std::string_view name) override { return name != refused_; }

 private:
  std::string_view refused_;
  int* connectedLines_;
};

// The refused name is given to the decoder as well as to the watch, since the decoder asks the
// watch only about the names it was built with.
Batched decodeInBatches(const std::vector<std::string_view>& chunks, std::string_view refused = {}) {
  Batched batched;
  ServerSentEventDecoder decoder{refused};
  ServerSentEventBatch batch;
  CountingWatch watch{refused, &batched.connected};
  for (const std::string_view chunk : chunks) {
    batched.outcome = decoder.decode(chunk, batch, watch);
    // The views point into the batch, which the next decode refills, so they are copied out here.
    // This comes before the check of the outcome, so events that precede a fault in the same chunk
    // are kept too.
    for (std::size_t i = 0; i < batch.size(); ++i) batched.events.push_back(batch[i].owned());
    if (batched.outcome != ServerSentEventDecoder::Outcome::more) break;
  }
  return batched;
}

// The parser gives the name "message" to an event without an event line, so most expected events
// are built here.
ServerSentEvent message(std::string data, std::optional<std::string> id = std::nullopt) {
  return ServerSentEvent(std::move(id), "message", std::move(data));
}

struct ParseCase {
  const char* name;
  std::string body;
  std::vector<ServerSentEvent> events;
};

// The parser and decoder tests share these cases, so a row added here is checked on both paths and
// at every split. A body holding a NUL needs the s suffix, since a plain literal would end at the
// NUL when turned into a string.
std::vector<ParseCase> parseCases() {
  using namespace std::string_literals;
  // A hex escape takes in all hex digits after it, so "\xFF" and "b" are separate literals;
  // joined, the b would belong to the escape. In that row the lone FF becomes one U+FFFD, and the
  // cut-off sequence E2 82 becomes one more, not two.
  return {
      {"two data lines join with a line feed", "data: a\ndata: b\n\n", {message("a\nb")}},
      {"no space after the colon", "data:x\n\n", {message("x")}},
      {"one leading space is dropped", "data: x\n\n", {message("x")}},
      {"only one of two leading spaces is dropped", "data:  x\n\n", {message(" x")}},
      {"a colon in the value stays", "data: a:b\n\n", {message("a:b")}},
      {"a named event", "event: ping\ndata: 1\n\n", {ServerSentEvent(std::nullopt, "ping", "1")}},
      {"a name without data yields nothing and is cleared",
       "event: x\n\ndata: y\n\n",
       {message("y")}},
      {"the id carries over to later events",
       "id: 7\ndata: a\n\ndata: b\n\n",
       {message("a", "7"), message("b", "7")}},
      {"an id holding NUL leaves the id as it was",
       "id: 7\ndata: a\n\nid: 8\0x\ndata: b\n\n"s,
       {message("a", "7"), message("b", "7")}},
      {"an id line without a value makes the id empty",
       "id: 7\nid\ndata: a\n\n",
       {message("a", "")}},
      {"a retry line changes nothing", "retry: 1000\ndata: a\n\n", {message("a")}},
      {"a field without a colon adds an empty data line", "data\n\n", {message("")}},
      {"nothing after the colon is an empty value", "data:\ndata:\nid:\n\n", {message("\n", "")}},
      {"a longer field name that begins like a known one is another field",
       "datum: a\ndata2: b\nevents: c\nidx: d\ndata: e\n\n",
       {message("e")}},
      {"field names compare exactly", "Data: a\nDATA: b\n\n", {}},
      {"comments yield nothing", ": connected\n:\n: keep-alive\ndata: a\n\n", {message("a")}},
      {"carriage return and line feed read as a line feed",
       "data: a\r\ndata: b\r\n\r\n",
       {message("a\nb")}},
      {"a carriage return inside a line is an ordinary byte", "data: a\rb\n\n", {message("a\rb")}},
      {"carriage returns alone never complete a line", "data: a\r\rdata: b\r\r", {}},
      {"only one carriage return before the line feed is dropped",
       "data: a\r\r\n\n",
       {message("a\r")}},
      {"an event without its closing empty line is dropped",
       "data: a\n\ndata: b\n",
       {message("a")}},
      {"bytes after the last line feed are dropped", "data: a\n\ndata: b", {message("a")}},
      {"an empty line with nothing gathered yields nothing", "\n\n\ndata: a\n\n", {message("a")}},
      {"ill-formed UTF-8 becomes U+FFFD",
       "data: a\xFF" "b\xE2\x82\n\n",
       {message("a\xEF\xBF\xBD" "b\xEF\xBF\xBD")}},
      {"well-formed UTF-8 passes unchanged",
       "data: \xC3\xA9\xF0\x9F\x98\x80\n\n",
       {message("\xC3\xA9\xF0\x9F\x98\x80")}},
      {"an id, a name and data in UTF-8 outside ASCII",
       "id: \xC3\xA9-1\nevent: \xC3\xA9t\xC3\xA9\ndata: \xE4\xBC\x9A\n\n",
       {ServerSentEvent("\xC3\xA9-1", "\xC3\xA9t\xC3\xA9", "\xE4\xBC\x9A")}},
      {"an id holding NUL beside UTF-8 outside ASCII leaves the id as it was",
       "id: 7\ndata: a\n\nid: \xC3\xA9\0\ndata: b\n\n"s,
       {message("a", "7"), message("b", "7")}},
      {"a name and an id on one event",
       "event: change\nid: c-1\ndata: {\"a\":1}\n\n",
       {ServerSentEvent("c-1", "change", R"({"a":1})")}},
  };
}

TEST(ServerSentEventParser, ReadsEveryCaseWholeAndSplitAtEachByte) {
  for (const ParseCase& c : parseCases()) {
    SCOPED_TRACE(c.name);
    const std::string_view body = c.body;
    const Decoded whole = decode({body});
    EXPECT_EQ(whole.outcome, Outcome::more);
    EXPECT_THAT(whole.events, ElementsAreArray(c.events));

    // The ends are included, so the first or the last chunk is empty once each. Other splits part
    // a field name, a multi-byte character or a carriage return from its line feed.
    for (std::size_t split = 0; split <= body.size(); ++split) {
      SCOPED_TRACE("split at byte " + std::to_string(split));
      EXPECT_THAT(decode({body.substr(0, split), body.substr(split)}).events,
                  ElementsAreArray(c.events));
    }
    // With one byte to a chunk, each line has to be gathered over many calls.
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < body.size(); ++i) bytes.push_back(body.substr(i, 1));
    EXPECT_THAT(decode(bytes).events, ElementsAreArray(c.events)) << "one byte at a time";
  }
}

TEST(ServerSentEventParser, DispatchClearsNameAndDataButKeepsTheID) {
  ServerSentEventParser parser;
  EXPECT_EQ(parser.feed("id: 3"), std::nullopt);
  EXPECT_EQ(parser.feed("event: a"), std::nullopt);
  EXPECT_EQ(parser.feed("data: x"), std::nullopt);
  // The empty line hands over what was gathered: the name and the data start again, but the id "3"
  // stays for later events.
  EXPECT_EQ(parser.feed(""), ServerSentEvent("3", "a", "x"));
  EXPECT_EQ(parser.id, "3");
  EXPECT_EQ(parser.event, "");
  EXPECT_THAT(parser.data, IsEmpty());
}

TEST(ServerSentEventParser, RefusesMoreThanOneLineAtATime) {
  ScopedContractRecorder contracts;
  ServerSentEventParser parser;
  // The text is refused whole: not even the part before the line feed is kept as data.
  EXPECT_EQ(parser.feed("data: a\ndata: b"), std::nullopt);
  EXPECT_THAT(parser.data, IsEmpty());
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "one line at a time",
                                      "VeltoClient/server_sent_event.cpp")));
}

TEST(ServerSentEvent, ReportsAnEmptyNameAndKeepsTheValue) {
  ScopedContractRecorder contracts;
  // The empty name is reported to the recorder, yet the constructor goes on and the data is still
  // there.
  const ServerSentEvent event(std::nullopt, "", "x");
  EXPECT_EQ(event.data, "x");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      R"(an event has a name ("message" when the server gave none))",
                                      "VeltoClient/server_sent_event.cpp")));
}

// One value takes events whose texts are longer, as long and shorter than the ones it holds,
// with and without an id, and then equals each.
TEST(ServerSentEvent, AssignTakesEachEventWhole) {
  const std::string longData(300, 'd');
  // The order matters: 299 bytes right after 300 would leave one stray d if the old length were
  // kept, and the empty data and the absent ids must clear what the event before them left.
  const std::vector<ServerSentEventView> views = {
      {std::nullopt, "message", "a"},
      {"7", "change", longData},
      {"8", "change", std::string_view(longData).substr(0, 299)},
      {"12", "change", longData},
      {std::nullopt, "ready", ""},
      {"", "message", "xyz"},
      {"123456789012345678901234567890", "a-much-longer-event-name", "b"},
  };
  // Starts with every field filled, so anything that assign failed to replace would show in the
  // first comparison.
  ServerSentEvent kept("stale", "old", std::string(40, 'o'));
  for (const ServerSentEventView& view : views) {
    SCOPED_TRACE(std::string(view.event) + " of " + std::to_string(view.data.size()) + " bytes");
    kept.assign(view);
    EXPECT_EQ(kept, view.owned());
  }
}

TEST(ServerSentEventLines, HandlesALineOfExactlyTheBoundAndRefusesOneByteMore) {
  const std::size_t bound = ServerSentEventParser::maxLine;
  // "data: " takes 6 bytes, so bound - 6 letters make a line of exactly the bound, its line feed
  // not counted.
  const std::string exact = "data: " + std::string(bound - 6, 'x');
  // The small chunks spread the line over many calls, while the large one holds each of these
  // bodies whole.
  for (const std::size_t chunkSize : {std::size_t{16384}, std::size_t{1} << 21}) {
    SCOPED_TRACE("chunks of " + std::to_string(chunkSize));
    auto chunked = [&](const std::string& body) {
      std::vector<std::string_view> chunks;
      for (std::size_t i = 0; i < body.size(); i += chunkSize) {
        // The chunks are views into body, which stays alive until decode returns owned events.
        // substr shortens the last chunk to what is left.
        chunks.push_back(std::string_view(body).substr(i, chunkSize));
      }
      return decode(chunks);
    };
    const std::string fits = exact + "\n\n";
    const Decoded handled = chunked(fits);
    EXPECT_EQ(handled.outcome, Outcome::more);
    ASSERT_EQ(handled.events.size(), 1U);
    EXPECT_EQ(handled.events[0].data.size(), bound - 6);

    // The refusal comes with the byte past the bound, before any line feed arrives.
    EXPECT_EQ(chunked(exact + "x").outcome, Outcome::lineTooLong);
    // A carriage return is a byte of the line until the line feed removes it.
    EXPECT_EQ(chunked(exact + "\r\n\n").outcome, Outcome::lineTooLong);
  }
}

TEST(ServerSentEventLines, StopsAtTheLineWhoseHandlerSaysSo) {
  ServerSentEventLines lines;
  std::vector<std::string> seen;
  // The handler returns false for "b", so that line is still seen but "c" never reaches it.
  const auto outcome = lines.append("a\nb\nc\n", [&](std::string_view line) {
    seen.emplace_back(line);
    return line != "b";
  });
  EXPECT_EQ(outcome, Outcome::stopped);
  EXPECT_THAT(seen, ElementsAre("a", "b"));
}

// Each decoder test runs with the widest scan the machine has and with the narrowest one.
class ServerSentEventDecoderScans : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { server_sent_event_internal::useWidestScan(GetParam()); }
  // The choice of scan outlives the test object, so the widest one is put back for the tests that
  // follow.
  void TearDown() override { server_sent_event_internal::useWidestScan(true); }
};

// Bool() gives false and true, so each test of the suite runs twice, with the scan in its name.
INSTANTIATE_TEST_SUITE_P(Scans, ServerSentEventDecoderScans, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "widest" : "narrowest";
                         });

TEST_P(ServerSentEventDecoderScans, DecodesEveryCaseAsTheParserDoesWholeAndSplitAtEachByte) {
  for (const ParseCase& c : parseCases()) {
    SCOPED_TRACE(c.name);
    const std::string_view body = c.body;
    const Batched whole = decodeInBatches({body});
    EXPECT_EQ(whole.outcome, ServerSentEventDecoder::Outcome::more);
    // The expected events are those the parser test uses, so both paths are held to one table.
    EXPECT_THAT(whole.events, ElementsAreArray(c.events));
    for (std::size_t split = 0; split <= body.size(); ++split) {
      SCOPED_TRACE("split at byte " + std::to_string(split));
      EXPECT_THAT(decodeInBatches({body.substr(0, split), body.substr(split)}).events,
                  ElementsAreArray(c.events));
    }
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < body.size(); ++i) bytes.push_back(body.substr(i, 1));
    EXPECT_THAT(decodeInBatches(bytes).events, ElementsAreArray(c.events)) << "one byte at a time";
  }
}

// Lines shorter and longer than the 64 bytes the decoder reads at once (one past twice
// that), with one byte that is not UTF-8, or a carriage return, or a NUL, moved through
// every offset and the body cut at every byte: the decoder reads what the line reader and
// parser read, in pieces with and without such a byte.
TEST_P(ServerSentEventDecoderScans, MatchesTheLineReaderWithAnIllFormedByteAnywhere) {
  const std::string clean = "id: 1\r\ndata: " + std::string(70, 'a') + "\ndata: \xC3\xA9" +
                            std::string(60, 'b') + "\n\nevent: x\ndata: " + std::string(50, 'c') +
                            "\ndata: " + std::string(130, 'd') + "\n\nid: 22\ndata: e\n\n";
  for (const char odd : {'\xFF', '\r', '\0'}) {
    // Steps of 3 share no factor with 64, so over the 374 bytes of the body the odd byte still
    // takes every place within a 64-byte block. The same holds for the cuts, which move by 5.
    for (std::size_t at = 0; at < clean.size(); at += 3) {
      std::string body = clean;
      body[at] = odd;
      // The expected events have to be worked out anew for each body, because the odd byte may
      // fall on a field name or a line feed and so change which events there are.
      const std::vector<ServerSentEvent> expected = decode({body}).events;
      for (std::size_t split = 0; split <= body.size(); split += 5) {
        SCOPED_TRACE("byte " + std::to_string(static_cast<unsigned char>(odd)) + " at " +
                     std::to_string(at) + ", split at " + std::to_string(split));
        const std::string_view whole = body;
        EXPECT_EQ(decodeInBatches({whole.substr(0, split), whole.substr(split)}).events, expected);
      }
    }
  }
}

// The copy scans up to 1 KiB at once: lines across each such boundary of a piece, with a
// byte that is not UTF-8 or a NUL just before, on or after it, read as the line reader's.
TEST_P(ServerSentEventDecoderScans, ReadsLinesAcrossTheKibibytesTheCopyScansAtOnce) {
  std::string clean;
  // 3200 bytes reach past 3072 + 70, the end of the range for the last boundary, so body[at] below
  // stays inside the body.
  for (int i = 0; clean.size() < 3200; ++i) {
    // The data length is 20 + ((i * 13) % 90), which runs from 20 to 109: 20 for i = 0, 33 for i =
    // 1 and 21 for i = 7. Lines of changing length meet the boundaries at different places.
    clean += "id: " + std::to_string(i) + "\nevent: e" + std::to_string(i % 7) + "\ndata: " +
             std::string(static_cast<std::size_t>(20 + i * 13 % 90), 'a') + "\n\n";
  }
  for (const char odd : {'\xFF', '\0'}) {
    for (const std::size_t boundary : {std::size_t{1024}, std::size_t{2048}, std::size_t{3072}}) {
      // For the boundary at 1024 the odd byte moves from 954 to 1092, about one 64-byte read to
      // either side.
      for (std::size_t at = boundary - 70; at < boundary + 70; at += 3) {
        std::string body = clean;
        body[at] = odd;
        SCOPED_TRACE("byte " + std::to_string(static_cast<unsigned char>(odd)) + " at " +
                     std::to_string(at));
        const std::vector<ServerSentEvent> expected = decode({body}).events;
        const std::string_view whole = body;
        EXPECT_EQ(decodeInBatches({whole}).events, expected);
        // The second cut is right before the odd byte, so that byte is the first of its piece.
        EXPECT_EQ(decodeInBatches({whole.substr(0, at), whole.substr(at)}).events, expected);
      }
    }
  }
}

TEST_P(ServerSentEventDecoderScans, ViewsLieInTheBatchUntilItIsRefilled) {
  ServerSentEventDecoder decoder;
  ServerSentEventBatch batch;
  int connected = 0;
  CountingWatch watch{{}, &connected};
  // An id, a name and two data lines begun in one piece and finished in the next.
  ASSERT_EQ(decoder.decode("id: 9\nevent: change\ndata: a\ndata: b", batch, watch),
            ServerSentEventDecoder::Outcome::more);
  // The empty line that closes the event has not come yet, so the batch has nothing to show
  // although four fields were read.
  EXPECT_TRUE(batch.empty());
  ASSERT_EQ(decoder.decode("c\n\ndata: d\n\ndata: e\n", batch, watch),
            ServerSentEventDecoder::Outcome::more);
  ASSERT_EQ(batch.size(), 2U);
  // The line "data: b" was still open at the end of the first piece, so the "c" belongs to it and
  // the data is "a\nbc".
  EXPECT_EQ(batch[0], (ServerSentEventView{"9", "change", "a\nbc"}));
  // The id 9 carries over to this event, while the name has gone back to "message".
  EXPECT_EQ(batch[1], (ServerSentEventView{"9", "message", "d"}));
  EXPECT_EQ(batch[1].owned(), ServerSentEvent("9", "message", "d"));
  EXPECT_GE(batch.weight(), 16U);
  // The lone line feed closes the event whose data line came in the call before. The batch then
  // holds only that event, since decode refills it and does not add to it; views taken earlier
  // must not be used any more.
  ASSERT_EQ(decoder.decode("\n", batch, watch), ServerSentEventDecoder::Outcome::more);
  ASSERT_EQ(batch.size(), 1U);
  EXPECT_EQ(batch[0], (ServerSentEventView{"9", "message", "e"}));
}

TEST_P(ServerSentEventDecoderScans, ShowsTheWatcherConnectedLinesAndStopsAtARefusedEvent) {
  // Only the first comment counts as a connected line: its carriage return is dropped, while
  // "connected!" is a different text. Decoding stops at the event "auth", so the data "never" is
  // not reached.
  const std::string body =
      ": connected\r\ndata: a\n\n: connected!\nevent: auth\ndata: x\n\ndata: never\n\n";
  for (std::size_t split = 0; split <= body.size(); ++split) {
    SCOPED_TRACE("split at byte " + std::to_string(split));
    const std::string_view whole = body;
    const Batched batched = decodeInBatches({whole.substr(0, split), whole.substr(split)}, "auth");
    EXPECT_EQ(batched.outcome, ServerSentEventDecoder::Outcome::stopped);
    EXPECT_THAT(batched.events, ElementsAre(message("a")));
    // One at every split means that a connected line cut in two is neither missed nor counted
    // twice.
    EXPECT_EQ(batched.connected, 1);
  }
}

// The watch hears of the events of its names, "message" for an unnamed one, and of no other,
// names of the same length among them; every event is added.
TEST_P(ServerSentEventDecoderScans, ShowsTheWatcherOnlyEventsOfTheWatchedNames) {
  // Lets every event pass and keeps the names it was asked about, in order. They are copied into
  // strings, so they may be compared once decoding is over.
  struct NameWatch final : ServerSentEventDecoder::Watch {
    void connected() override {}
    bool dispatching(std::string_view name) override {
      names.emplace_back(name);
      return true;
    }
    std::vector<std::string> names;
  };
  const std::string body =
      "event: auth\ndata: 1\n\nevent: autx\ndata: 2\n\ndata: 3\n\nevent: ready\ndata: 4\n\n"
      "event: readyx\ndata: 5\n\nevent: messag\ndata: 6\n\n";
  for (std::size_t split = 0; split <= body.size(); ++split) {
    SCOPED_TRACE("split at byte " + std::to_string(split));
    // Of the six events, "autx" is as long as "auth", "readyx" begins like "ready" and "messag" is
    // a cut "message", so a comparison by length or by prefix alone would let one through. Decoder
    // and watch are new for each split but shared by its two pieces.
    ServerSentEventDecoder decoder{"auth", "ready", "message"};
    ServerSentEventBatch batch;
    NameWatch watch;
    std::size_t events = 0;
    const std::string_view whole = body;
    for (const std::string_view piece : {whole.substr(0, split), whole.substr(split)}) {
      ASSERT_EQ(decoder.decode(piece, batch, watch), ServerSentEventDecoder::Outcome::more);
      // The size is added after each piece, because the next decode replaces what the batch holds.
      events += batch.size();
    }
    EXPECT_EQ(events, 6U);
    EXPECT_THAT(watch.names, ElementsAre("auth", "message", "ready"));
  }
}

TEST_P(ServerSentEventDecoderScans, BoundsOneEventsData) {
  using Outcome = ServerSentEventDecoder::Outcome;
  constexpr std::size_t bound = ServerSentEventDecoder::maxData;
  // Lines of 1 MiB less the field name, joined with line feeds, to exactly the bound.
  const std::size_t lineData = ServerSentEventParser::maxLine - 6;
  std::string body;
  std::size_t gathered = 0;
  // Each line after the first costs one more byte for the line feed that joins it. The loop stops
  // when another full line would not fit.
  while (gathered + (gathered > 0 ? 1 : 0) + lineData <= bound) {
    gathered += (gathered > 0 ? 1 : 0) + lineData;
    body += "data: " + std::string(lineData, 'x') + "\n";
  }
  // The last line adds its line feed and rest bytes, so gathered + 1 + rest is exactly the bound.
  // Because the loop has stopped, rest is less than lineData; even rest + 1 keeps the line within
  // its own bound, and the fault can only be dataTooLong.
  const std::size_t rest = bound - gathered - 1;
  const std::string exact = body + "data: " + std::string(rest, 'y') + "\n";
  struct Case {
    const char* name;
    std::string body;
    Outcome outcome;
    std::size_t events;
  };
  // An empty data line still adds the line feed that joins it, which is enough to pass the bound
  // by one. In the last case the fault comes with that line, before any closing empty line, and
  // the event "a" before it is still delivered.
  const Case cases[] = {
      {"exactly the bound", exact + "\n", Outcome::more, 1},
      {"one byte more", body + "data: " + std::string(rest + 1, 'y') + "\n\n", Outcome::dataTooLong, 0},
      {"one more empty data line", exact + "data\n\n", Outcome::dataTooLong, 0},
      {"an event before the fault arrives", "data: a\n\n" + exact + "data\n", Outcome::dataTooLong, 1},
  };
  for (const Case& c : cases) {
    // The second size hands over the whole body in one chunk, so the bound is checked both across
    // calls and within one.
    for (const std::size_t chunkSize : {std::size_t{16384}, c.body.size()}) {
      SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunkSize));
      std::vector<std::string_view> chunks;
      for (std::size_t i = 0; i < c.body.size(); i += chunkSize) {
        chunks.push_back(std::string_view(c.body).substr(i, chunkSize));
      }
      const Batched batched = decodeInBatches(chunks);
      EXPECT_EQ(batched.outcome, c.outcome);
      // An assertion that ends the test, since the first event is read below.
      ASSERT_EQ(batched.events.size(), c.events);
      if (c.outcome == Outcome::more) {
        EXPECT_EQ(batched.events[0].data.size(), bound);
      }
    }
  }
}

TEST_P(ServerSentEventDecoderScans, RefusesALineOverTheBound) {
  const std::string exact = "data: " + std::string(ServerSentEventParser::maxLine - 6, 'x');
  for (const std::size_t chunkSize : {std::size_t{16384}, std::size_t{1} << 21}) {
    SCOPED_TRACE("chunks of " + std::to_string(chunkSize));
    auto chunked = [&](const std::string& body) {
      std::vector<std::string_view> chunks;
      for (std::size_t i = 0; i < body.size(); i += chunkSize) {
        chunks.push_back(std::string_view(body).substr(i, chunkSize));
      }
      return decodeInBatches(chunks);
    };
    // The small event and the line of exactly the bound both arrive.
    EXPECT_EQ(chunked("data: a\n\n" + exact + "\n\n").events.size(), 2U);
    // The carriage return counts as a byte of the line until the line feed comes, so this line is
    // one byte over the bound.
    const Batched over = chunked("data: a\n\n" + exact + "\r\n\n");
    EXPECT_EQ(over.outcome, ServerSentEventDecoder::Outcome::lineTooLong);
    // The event before the long line is kept, even when both lie in the same chunk.
    EXPECT_THAT(over.events, ElementsAre(message("a")));
  }
}

}  // namespace
}  // namespace velto
