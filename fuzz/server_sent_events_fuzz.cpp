// Event-stream bodies from arbitrary bytes, cut into chunks where the input says: nothing
// crashes, the chunking never changes what is read, every event has a name and valid UTF-8,
// the line being read never holds more than the line bound, and a line reader that leaves
// text as it is ends its lines exactly where the repairing one does.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/server_sent_event.h"
#include "client/core/text.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Read {
  std::vector<velto::ServerSentEvent> events;
  velto::ServerSentEventLines::Outcome outcome = velto::ServerSentEventLines::Outcome::more;
  // Where each line ended, counted from the start of the body.
  std::vector<std::size_t> lineEnds;
};

// The line ends a reader that leaves text as it is finds in `body`, in one chunk.
std::vector<std::size_t> rawLineEnds(std::string_view body) {
  std::vector<std::size_t> ends;
  velto::ServerSentEventLines lines(false);
  (void)lines.append(body, [&](std::string_view, std::size_t end) {
    ends.push_back(end);
    return true;
  });
  return ends;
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
    std::size_t size = body.size();
    if (!cuts.empty()) {
      size = static_cast<unsigned char>(cuts[turn++ % cuts.size()]);
      if (size == 0) size = 1;
    }
    const std::string_view chunk = body.substr(0, size);
    body.remove_prefix(chunk.size());
    result.outcome = lines.append(chunk, [&](std::string_view line, std::size_t end) {
      require(end >= 1 && end <= chunk.size() && chunk[end - 1] == '\n');
      result.lineEnds.push_back(offset + end);
      require(line.find('\n') == std::string_view::npos);
      require(velto::text::isValidUTF8(line));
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
  for (const auto& event : whole.events) {
    require(!event.event.empty());
    require(velto::text::isValidUTF8(event.data));
  }
  return 0;
}
