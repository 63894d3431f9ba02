// Event-stream bodies from arbitrary bytes, cut into chunks where the input says: nothing
// crashes, the chunking never changes what is read, every event has a name and valid UTF-8,
// the line being read never holds more than the line bound, a line reader that leaves
// text as it is ends its lines exactly where the repairing one does, and the batch decoder
// a stream reads with makes exactly the events the line reader and the parser make, with
// either of its scans.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/server_sent_event.h"
#include "client/core/server_sent_event_lines_options.h"
#include "client/core/text.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Read {
  std::vector<velto::ServerSentEvent> events;
  velto::ServerSentEventLines::Outcome outcome = velto::ServerSentEventLines::Outcome::more;
  // Where each line ended, counted from the start of the body.
  std::vector<std::size_t> lineEnds;
  // Lines that are exactly ": connected".
  std::size_t connected = 0;
};

// The line ends a reader that leaves text as it is finds in `body`, in one chunk.
std::vector<std::size_t> rawLineEnds(std::string_view body) {
  std::vector<std::size_t> ends;
  velto::ServerSentEventLines lines({.repairText = false});
  (void)lines.append(body, [&](std::string_view, std::size_t end) {
    ends.push_back(end);
    return true;
  });
  return ends;
}

// The size of the next chunk of `body` taken at turn `turn` (cycled through `cuts`; 0 means
// one byte; no cuts: the whole body).
std::size_t nextChunk(std::string_view body, std::string_view cuts, std::size_t turn) {
  if (cuts.empty()) return body.size();
  const std::size_t size = static_cast<unsigned char>(cuts[turn % cuts.size()]);
  return size == 0 ? 1 : size;
}

// What the batch decoder makes of `body` in chunks of the sizes in `cuts`.
Read readInBatches(std::string_view body, std::string_view cuts) {
  using velto::fuzz::require;
  Read result;
  struct Watch final : velto::ServerSentEventDecoder::Watch {
    explicit Watch(Read& read) : result(read) {}
    void connected() override { ++result.connected; }
    // Only the watched names reach the watch.
    bool dispatching(std::string_view name) override {
      require(name == "message" || name == "a");
      return true;
    }
    Read& result;
  } watch(result);
  velto::ServerSentEventDecoder decoder{"message", "a"};
  velto::ServerSentEventBatch batch;
  for (std::size_t turn = 0; !body.empty(); ++turn) {
    const std::string_view chunk = body.substr(0, nextChunk(body, cuts, turn));
    body.remove_prefix(chunk.size());
    const auto outcome = decoder.decode(chunk, batch, watch);
    for (std::size_t i = 0; i < batch.size(); ++i) result.events.push_back(batch[i].owned());
    if (outcome == velto::ServerSentEventDecoder::Outcome::lineTooLong) {
      result.outcome = velto::ServerSentEventLines::Outcome::lineTooLong;
      break;
    }
    // Fuzz inputs are far below the data bound; the watcher stops nothing.
    require(outcome == velto::ServerSentEventDecoder::Outcome::more);
  }
  return result;
}

// Reads `body` handed over in chunks of the sizes in `cuts` (cycled; 0 means one byte).
Read read(std::string_view body, std::string_view cuts) {
  using velto::fuzz::require;
  Read result;
  velto::ServerSentEventLines lines;
  velto::ServerSentEventParser parser;
  std::size_t turn = 0;
  std::size_t offset = 0;
  while (!body.empty()) {
    const std::string_view chunk = body.substr(0, nextChunk(body, cuts, turn++));
    body.remove_prefix(chunk.size());
    result.outcome = lines.append(chunk, [&](std::string_view line, std::size_t end) {
      require(end >= 1 && end <= chunk.size() && chunk[end - 1] == '\n');
      result.lineEnds.push_back(offset + end);
      require(line.find('\n') == std::string_view::npos);
      require(velto::text::isValidUTF8(line));
      if (line == ": connected") ++result.connected;
      if (auto event = parser.feed(line)) result.events.push_back(std::move(*event));
      return true;
    });
    require(lines.pending().size() <= velto::ServerSentEventParser::maxLine);
    offset += chunk.size();
    if (result.outcome != velto::ServerSentEventLines::Outcome::more) break;
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velto::fuzz::require;
  velto::fuzz::quietContracts();

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first byte says how many of the following bytes are chunk sizes; the rest is the
  // body.
  const std::size_t cutCount = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % 16;
  const std::string_view cuts = input.substr(input.empty() ? 0 : 1, cutCount);
  const std::string_view body = input.substr(std::min(input.size(), 1 + cutCount));

  const Read whole = read(body, {});
  const Read chunked = read(body, cuts);
  require(whole.outcome == chunked.outcome);
  require(whole.events == chunked.events);
  require(whole.lineEnds == chunked.lineEnds);
  require(rawLineEnds(body) == whole.lineEnds);
  const Read batched = readInBatches(body, cuts);
  require(batched.outcome == whole.outcome);
  require(batched.events == whole.events);
  require(batched.connected == whole.connected);
  // The narrowest scan of the pieces reads what the widest does.
  velto::server_sent_event_internal::useWidestScan(false);
  const Read narrow = readInBatches(body, cuts);
  velto::server_sent_event_internal::useWidestScan(true);
  require(narrow.outcome == batched.outcome);
  require(narrow.events == batched.events);
  require(narrow.connected == batched.connected);
  for (const auto& event : whole.events) {
    require(!event.event.empty());
    require(velto::text::isValidUTF8(event.data));
  }
  return 0;
}
