// Event-stream bodies from arbitrary bytes, handed over in pieces where the input says:
// nothing crashes or breaks a rule, and every way of reading a body reads the same events,
// the same ": connected" lines and ends the same way (finished, stopped by the watch, a
// line past the line bound, an event's data past the data bound). The model is the line
// reader feeding the parser, in the input's pieces; the others are a line reader that
// leaves text as it is, in one piece (the same line ends), the batch decoder in the pieces
// and in one piece, and a stream pulled from the decoder as the Core client pulls it, read
// with next(), with next(ServerSentEvent&) reusing one value, and with nextView() (from the
// decoder's narrowest scan; the others use its widest). Every line is well-formed UTF-8
// without a line feed, the line being read never holds more than the line bound, and every
// event has a name.
//
// Input: byte 0 holds the count of piece sizes (its low 4 bits), whether the watch refuses
// events named "auth" (bit 4) and whether a slice of the body grows (bit 5). A growing
// slice takes four more bytes: its offset in the body, its length, and the size it grows to
// in units of 320 bytes (two bytes, big-endian), which reaches past both bounds. Then come
// the piece sizes, then the body. Growing costs most, so it runs for a steady share of the
// inputs; the others read the body as it stands.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/event_stream.h"
#include "client/core/server_sent_event.h"
#include "client/core/server_sent_event_lines_options.h"
#include "client/core/text.h"
#include "fuzz/fuzz_support.h"

namespace {

using velto::ServerSentEvent;
using velto::ServerSentEventDecoder;
using velto::fuzz::require;

constexpr std::size_t kLineBound = velto::ServerSentEventParser::maxLine;
constexpr std::size_t kDataBound = ServerSentEventDecoder::maxData;

// How a reading of a body ended.
enum class End { finished, stopped, lineTooLong, dataTooLong };

// The end a decoder's outcome makes (`more`: the body was read to its end).
End endOf(ServerSentEventDecoder::Outcome outcome) {
  switch (outcome) {
    case ServerSentEventDecoder::Outcome::more:
      return End::finished;
    case ServerSentEventDecoder::Outcome::stopped:
      return End::stopped;
    case ServerSentEventDecoder::Outcome::lineTooLong:
      return End::lineTooLong;
    case ServerSentEventDecoder::Outcome::dataTooLong:
      return End::dataTooLong;
  }
  std::abort();
}

struct Read {
  std::vector<ServerSentEvent> events;
  End end = End::finished;
  std::size_t connected = 0;
  // Where each line ended, counted from the start of the body (line readers only).
  std::vector<std::size_t> lineEnds;
};

// What an input asks for: the body, the piece sizes, and whether "auth" events are refused.
struct Input {
  std::string body;
  std::string_view cuts;
  bool refuseAuth = false;
};

// Whether the slice of an input whose hash is `hash` grows to `size` bytes: always among
// the first inputs of the process (`early`: the seeds, and the one input of a
// reproduction), then for one input in every size / 256 bytes (the same ones each time),
// so a body grown past the data bound costs a run no more than one grown just past the
// line bound.
bool grows(bool early, std::size_t hash, std::size_t size) {
  return early || hash % std::max<std::size_t>(16, size / 256) == 0;
}

// The first inputs of a process: libFuzzer's own two and the seeds kept in
// fuzz/corpus/server_sent_events/, with room for a few more.
constexpr unsigned long kEarlyInputs = 20;

Input readInput(std::string_view bytes) {
  // An input run again at once (libFuzzer does, to look for a leak) counts once.
  static unsigned long inputs = 0;
  static std::size_t lastHash = 0;
  const std::size_t hash = std::hash<std::string_view>{}(bytes);
  if (inputs == 0 || hash != lastHash) ++inputs;
  lastHash = hash;
  const bool early = inputs <= kEarlyInputs;
  Input input;
  if (bytes.empty()) return input;
  std::string_view rest = bytes.substr(1);
  const auto head = static_cast<unsigned char>(bytes[0]);
  input.refuseAuth = (head & 0x10) != 0;
  std::size_t sliceAt = 0;
  std::size_t sliceLength = 0;
  std::size_t grownSize = 0;
  if ((head & 0x20) != 0) {
    const std::string_view growth = rest.substr(0, 4);
    rest.remove_prefix(growth.size());
    if (growth.size() == 4) {
      const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(growth[i]); };
      sliceAt = byte(0);
      sliceLength = byte(1);
      grownSize = (std::size_t{byte(2)} << 8 | byte(3)) * 320;
    }
  }
  input.cuts = rest.substr(0, head & 0x0F);
  rest.remove_prefix(input.cuts.size());
  const std::string_view slice = sliceAt < rest.size() ? rest.substr(sliceAt, sliceLength) : "";
  if (slice.empty() || grownSize <= slice.size() || !grows(early, hash, grownSize)) {
    input.body.assign(rest);
    return input;
  }
  const std::size_t repeats = grownSize / slice.size();
  input.body.reserve(rest.size() + (repeats - 1) * slice.size());
  input.body.append(rest.substr(0, sliceAt));
  for (std::size_t i = 0; i < repeats; ++i) input.body.append(slice);
  input.body.append(rest.substr(sliceAt + slice.size()));
  return input;
}

// Hands a body out in pieces of the sizes in `cuts`, cycled from turn `firstTurn`: a size
// byte c is c times the scale (1, and 1 more for every 8 KiB of the body), and 0 is one
// byte (the scale when every size is 0, so no grown body goes all a byte at a time). No
// sizes: the whole body at once.
class Pieces {
 public:
  Pieces(std::string_view body, std::string_view cuts, std::size_t firstTurn)
      : rest_(body),
        cuts_(cuts),
        turn_(firstTurn),
        scale_(1 + body.size() / 8192),
        allZero_(cuts.find_first_not_of('\0') == std::string_view::npos) {}

  [[nodiscard]] bool empty() const { return rest_.empty(); }

  std::string_view next() {
    std::size_t size = rest_.size();
    if (!cuts_.empty()) {
      const std::size_t cut = static_cast<unsigned char>(cuts_[turn_++ % cuts_.size()]);
      size = cut != 0 ? cut * scale_ : allZero_ ? scale_ : 1;
    }
    const std::string_view piece = rest_.substr(0, size);
    rest_.remove_prefix(piece.size());
    return piece;
  }

 private:
  std::string_view rest_;
  std::string_view cuts_;
  std::size_t turn_;
  std::size_t scale_;
  bool allZero_;
};

// The model: the line reader feeding the parser, stopped at an "auth" event when those are
// refused and at the data line that takes an event's data past the data bound (which the
// parser does not keep), as the decoder stops. Also checks each line and the line held.
Read readLines(std::string_view body, std::string_view cuts, bool refuseAuth) {
  Read result;
  velto::ServerSentEventLines lines;
  velto::ServerSentEventParser parser;
  // The size of the parser's data lines joined.
  std::size_t dataSize = 0;
  std::size_t offset = 0;
  Pieces pieces(body, cuts, 0);
  while (!pieces.empty()) {
    const std::string_view piece = pieces.next();
    const auto outcome = lines.append(piece, [&](std::string_view line, std::size_t end) {
      require(end >= 1 && end <= piece.size() && piece[end - 1] == '\n');
      result.lineEnds.push_back(offset + end);
      require(line.find('\n') == std::string_view::npos);
      require(velto::text::isValidUTF8(line));
      if (line == ": connected") ++result.connected;
      const std::size_t dataLines = parser.data.size();
      std::optional<ServerSentEvent> event = parser.feed(line);
      if (parser.data.size() > dataLines) {
        dataSize = (dataLines == 0 ? 0 : dataSize + 1) + parser.data.back().size();
        if (dataSize > kDataBound) {
          result.end = End::dataTooLong;
          return false;
        }
      }
      if (!event) return true;
      if (refuseAuth && event->event == "auth") {
        result.end = End::stopped;
        return false;
      }
      result.events.push_back(std::move(*event));
      return true;
    });
    require(lines.pending().size() <= kLineBound);
    offset += piece.size();
    if (outcome == velto::ServerSentEventLines::Outcome::lineTooLong) {
      result.end = End::lineTooLong;
      break;
    }
    if (outcome == velto::ServerSentEventLines::Outcome::stopped) {
      require(result.end != End::finished);
      break;
    }
  }
  return result;
}

// The line ends a reader that leaves text as it is finds in `body`, in one piece.
std::vector<std::size_t> rawLineEnds(std::string_view body) {
  std::vector<std::size_t> ends;
  velto::ServerSentEventLines lines({.repairText = false});
  (void)lines.append(body, [&](std::string_view, std::size_t end) {
    ends.push_back(end);
    return true;
  });
  return ends;
}

// What a decoder shows while a body is read: only the watched names come, ": connected"
// lines are counted, and an "auth" event is refused when the input says so.
class Watch final : public ServerSentEventDecoder::Watch {
 public:
  Watch(bool refuseAuth, std::size_t& connected) : refuseAuth_(refuseAuth), connected_(connected) {}

  void connected() override { ++connected_; }

  bool dispatching(std::string_view name) override {
    require(name == "auth" || name == "ready" || name == "message");
    return !(refuseAuth_ && name == "auth");
  }

 private:
  bool refuseAuth_;
  std::size_t& connected_;
};

// Batches kept from one input to the next, as a stream's reader keeps its spares: a
// decoding takes its batches from here (a stream once its own spares run out) and gives
// them back emptied when it is done, so an input costs no fresh storage.
std::vector<velto::ServerSentEventBatch>& keptBatches() {
  static std::vector<velto::ServerSentEventBatch> kept;
  return kept;
}

// A batch from `spare`, or else from the kept batches, or else a new one; always empty.
velto::ServerSentEventBatch spareBatch(std::vector<velto::ServerSentEventBatch>& spare) {
  std::vector<velto::ServerSentEventBatch>& from = spare.empty() ? keptBatches() : spare;
  if (from.empty()) return {};
  velto::ServerSentEventBatch batch = std::move(from.back());
  from.pop_back();
  require(batch.empty());
  return batch;
}

// Gives `batch` (emptied) back to the kept batches, which keep at most a few, and none that
// read a body of more than 64 KiB (a grown one): the larger storage it keeps would stay, and
// libFuzzer runs an input again whenever it keeps more than it frees.
void keepBatch(velto::ServerSentEventBatch&& batch, std::size_t bodySize) {
  if (bodySize > 65'536 || keptBatches().size() >= 16) return;
  batch.clear();
  keptBatches().push_back(std::move(batch));
}

// A decoder that watches the names Core's reader watches, and the unnamed events.
ServerSentEventDecoder watchingDecoder() {
  return ServerSentEventDecoder{"auth", "ready", "message"};
}

// What the batch decoder makes of `body`, in the pieces `cuts` makes, one batch for all.
Read readBatches(std::string_view body, std::string_view cuts, bool refuseAuth) {
  Read result;
  Watch watch(refuseAuth, result.connected);
  ServerSentEventDecoder decoder = watchingDecoder();
  velto::ServerSentEventBatch batch = spareBatch(keptBatches());
  Pieces pieces(body, cuts, 0);
  while (!pieces.empty()) {
    const auto outcome = decoder.decode(pieces.next(), batch, watch);
    for (std::size_t i = 0; i < batch.size(); ++i) result.events.push_back(batch[i].owned());
    result.end = endOf(outcome);
    if (outcome != ServerSentEventDecoder::Outcome::more) break;
  }
  keepBatch(std::move(batch), body.size());
  return result;
}

// What failed a stream read from a PiecesSource: the bound its body passed.
struct BodyFault {
  End end;
};

// A stream's source that decodes a body when pulled, as the Core client's reader does:
// each piece into a batch of its own (empty ones go back to the spares), a pull ends after
// a piece of even size that brought events (an odd one reads on), a refused event or the
// end of the body ends the stream, and a bound passed fails it once the events before have
// been handed over.
class PiecesSource final : public velto::EventSource<ServerSentEvent> {
 public:
  PiecesSource(std::string_view body, std::string_view cuts, std::size_t firstTurn,
               bool refuseAuth, std::size_t& connected, End& end)
      : pieces_(body, cuts, firstTurn),
        bodySize_(body.size()),
        watch_(refuseAuth, connected),
        end_(end) {}

  bool pull(std::vector<Batch>& batches, std::vector<Batch>& spare) override {
    // A stream pulls into an empty list, and never once the source has ended or failed.
    require(batches.empty() && !ended_ && !stopped_);
    while (!closing_ && !pieces_.empty()) {
      const std::string_view piece = pieces_.next();
      Batch batch = spareBatch(spare);
      const auto outcome = decoder_.decode(piece, batch, watch_);
      (batch.empty() ? spare : batches).push_back(std::move(batch));
      if (outcome != ServerSentEventDecoder::Outcome::more) {
        end_ = endOf(outcome);
        closing_ = true;
      } else if (!batches.empty() && piece.size() % 2 == 0) {
        return true;
      }
    }
    closing_ = true;
    // The events before the end go first; the end comes at the next pull.
    if (!batches.empty()) return true;
    ended_ = true;
    // The stream has handed every batch back by now.
    for (Batch& batch : spare) keepBatch(std::move(batch), bodySize_);
    spare.clear();
    if (end_ == End::lineTooLong || end_ == End::dataTooLong) throw BodyFault{end_};
    return false;
  }

  void stop() noexcept override { stopped_ = true; }

  bool waitUntilPulled(std::chrono::milliseconds) override { return !ended_ && !stopped_; }

 private:
  Pieces pieces_;
  std::size_t bodySize_;
  ServerSentEventDecoder decoder_ = watchingDecoder();
  Watch watch_;
  End& end_;
  bool closing_ = false;
  bool ended_ = false;
  bool stopped_ = false;
};

// How a stream's consumer takes its events.
enum class Taking { owned, kept, viewed };

// Reads `body` through a stream pulled from a PiecesSource (pieces from turn `firstTurn`),
// taking its events the `taking` way and checking each against `expected` as it comes (a
// view lives only until the next call). The ": connected" lines it counted, and how it
// ended.
Read readStream(std::string_view body, std::string_view cuts, std::size_t firstTurn,
                bool refuseAuth, Taking taking, const std::vector<ServerSentEvent>& expected) {
  Read result;
  End sourceEnd = End::finished;
  auto stream = velto::EventStream<ServerSentEvent>::pulled(std::make_unique<PiecesSource>(
      body, cuts, firstTurn, refuseAuth, result.connected, sourceEnd));
  // The value reused by next(ServerSentEvent&): with an id or without, by the body's size.
  std::optional<std::string> initialID;
  if (body.size() % 2 == 0) initialID = "7";
  const ServerSentEvent initial(initialID, "message", std::string(body.size() % 23, 'k'));
  ServerSentEvent kept = initial;
  std::size_t taken = 0;
  const auto takeOne = [&] {
    const ServerSentEvent* const want = taken < expected.size() ? &expected[taken] : nullptr;
    bool took = false;
    switch (taking) {
      case Taking::owned:
        if (const std::optional<ServerSentEvent> event = stream.next()) {
          took = true;
          require(want != nullptr && *event == *want);
        }
        break;
      case Taking::kept:
        if (stream.next(kept)) {
          took = true;
          require(want != nullptr && kept == *want);
        }
        break;
      case Taking::viewed:
        if (const std::optional<velto::ServerSentEventView> view = stream.nextView()) {
          took = true;
          require(want != nullptr && view->id == want->id && view->event == want->event &&
                  view->data == want->data);
        }
        break;
    }
    taken += took ? 1 : 0;
    return took;
  };
  std::optional<End> failed;
  try {
    while (takeOne()) {
    }
  } catch (const BodyFault& fault) {
    failed = fault.end;
  }
  // Then the stream answers as it ended: none again, or the same failure again.
  try {
    require(!takeOne() && !failed);
  } catch (const BodyFault& fault) {
    require(failed && fault.end == *failed);
  }
  // The value next(ServerSentEvent&) reuses is left as it was at the end.
  if (taking == Taking::kept) require(kept == (taken == 0 ? initial : expected[taken - 1]));
  require(failed ? sourceEnd == *failed
                 : sourceEnd == End::finished || sourceEnd == End::stopped);
  require(taken == expected.size());
  result.end = sourceEnd;
  return result;
}

// Whether `read` has the model's events, ": connected" lines and end.
bool readsAsModel(const Read& read, const Read& model, bool events = true) {
  return read.end == model.end && read.connected == model.connected &&
         (!events || read.events == model.events);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velto::fuzz::stopOnBrokenRules();
  const Input input = readInput(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string_view body = input.body;
  const std::string_view cuts = input.cuts;
  const bool refuseAuth = input.refuseAuth;

  const Read model = readLines(body, cuts, refuseAuth);
  for (const ServerSentEvent& event : model.events) {
    require(!event.event.empty() && velto::text::isValidUTF8(event.event));
    require(velto::text::isValidUTF8(event.data) && event.data.size() <= kDataBound);
    require(!event.id || (velto::text::isValidUTF8(*event.id) &&
                          event.id->find('\0') == std::string::npos));
    require(!(refuseAuth && event.event == "auth"));
  }
  // A reader that leaves text as it is, in one piece, ends the lines the model ends in its
  // pieces (and more after a stop).
  const std::vector<std::size_t> raw = rawLineEnds(body);
  const bool readToEnd = model.end == End::finished || model.end == End::lineTooLong;
  require(readToEnd ? raw == model.lineEnds
                    : raw.size() >= model.lineEnds.size() &&
                          std::equal(model.lineEnds.begin(), model.lineEnds.end(), raw.begin()));

  // The batch decoder, in the pieces and in one piece.
  require(readsAsModel(readBatches(body, cuts, refuseAuth), model));
  if (!cuts.empty()) require(readsAsModel(readBatches(body, {}, refuseAuth), model));

  // A stream pulled from the decoder, each way of taking its events cutting the pieces from
  // another turn; the views come from the narrowest scan, which reads what the widest does.
  for (const Taking taking : {Taking::owned, Taking::kept, Taking::viewed}) {
    const bool narrowest = taking == Taking::viewed;
    if (narrowest) velto::server_sent_event_internal::useWidestScan(false);
    const Read read = readStream(body, cuts, static_cast<std::size_t>(taking), refuseAuth,
                                 taking, model.events);
    if (narrowest) velto::server_sent_event_internal::useWidestScan(true);
    require(readsAsModel(read, model, /*events=*/false));
  }
  return 0;
}
