// Server-sent events as Core sends them: one event record, the field-line parser that
// gathers events, the line reader that cuts a body into lines from chunks of any size,
// exactly as libcurl's write callback hands them over, and the decoder that turns each
// chunk into a batch of events seen in place, as a stream's reader hands them over.
//
// Not the stream itself (client/core/event_stream.h owns the reader thread and the queue)
// and not a general-purpose event-source client: only a line feed ends a line here.
#ifndef VELTO_CLIENT_CORE_SERVER_SENT_EVENT_H_
#define VELTO_CLIENT_CORE_SERVER_SENT_EVENT_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "client/core/event_stream.h"

namespace velto {

// One event of a Core event stream.
//
// A value; compared field by field. Copy cost: three strings.
struct ServerSentEvent {
  // The last event id the stream had seen when this event was dispatched, or none.
  std::optional<std::string> id;
  // The event's name, never empty: "message" when the server named none.
  std::string event;
  // The event's data lines joined with a line feed.
  std::string data;

  // Stores the three fields. Precondition "an event has a name ("message" when the server
  // gave none)": `event` is not empty; reported when broken, and the value is still built.
  ServerSentEvent(std::optional<std::string> id, std::string event, std::string data);

  friend bool operator==(const ServerSentEvent&, const ServerSentEvent&) = default;
};

// Gathers field lines into events: "data", "event" and "id" fields, ":" comments, and the
// empty line that dispatches. Other fields ("retry" among them) are ignored.
//
// A value; not thread-safe (one reader owns it). Copy cost: the event being gathered.
struct ServerSentEventParser {
  // The most bytes one line of a stream may hold.
  static constexpr std::size_t maxLine = 1'048'576;

  // The last event id seen; survives dispatches, changed only by an "id" line.
  std::optional<std::string> id;
  // The name of the event being gathered; empty when none was given.
  std::string event;
  // The data lines of the event being gathered.
  std::vector<std::string> data;

  // Takes one line without its line end and returns the event it completes, or none.
  // An empty line dispatches when data lines were gathered (then clears name and data
  // either way; the id stays). "field: value" loses one leading space of the value; a line
  // without ":" is a field with an empty value; fields compare exactly. An "id" value
  // holding NUL is ignored. Precondition "one line at a time": `line` holds no line feed;
  // when broken the line is reported and yields nothing.
  [[nodiscard]] std::optional<ServerSentEvent> feed(std::string_view line);

  // feed() for a line known to hold no line feed (one cut by ServerSentEventLines), without
  // looking for one.
  [[nodiscard]] std::optional<ServerSentEvent> feedLine(std::string_view line);

  // A field line cut at its first ":" into the field and the value (one leading space
  // removed); a line without ":" is a field with an empty value. For a line that is neither
  // empty nor a comment.
  struct Field {
    std::string_view name;
    std::string_view value;
  };
  [[nodiscard]] static Field splitField(std::string_view line) noexcept;
};

namespace server_sent_event_internal {

// Finds the line feeds of a text front to back, looking at 64 bytes at a time: lines of a
// stream are short, and one search per line would cost more than the line.
class LineFeeds {
 public:
  explicit LineFeeds(std::string_view text) noexcept : text_(text) {}

  // The offset of the first line feed at or after `from`, or npos. `from` never decreases
  // from one call to the next.
  [[nodiscard]] std::size_t next(std::size_t from) noexcept {
    while (from < text_.size()) {
      // Unsigned: also true before the first block is loaded.
      if (from - blockStart_ >= kBlock) load(from - from % kBlock);
      const std::uint64_t ahead = mask_ & (~std::uint64_t{0} << (from - blockStart_));
      if (ahead != 0) return blockStart_ + static_cast<std::size_t>(__builtin_ctzll(ahead));
      from = blockStart_ + kBlock;
    }
    return std::string_view::npos;
  }

 private:
  static constexpr std::size_t kBlock = 64;

  // Sets mask_ to the line feeds of the block at `start`: bit i for byte start + i.
  void load(std::size_t start) noexcept {
    blockStart_ = start;
    const char* const block = text_.data() + start;
    if (text_.size() - start < kBlock) {
      mask_ = 0;
      for (std::size_t i = 0; i < text_.size() - start; ++i) {
        if (block[i] == '\n') mask_ |= std::uint64_t{1} << i;
      }
      return;
    }
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi8('\n');
    const auto feeds = [&](int part) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + part * 16));
      return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed)))};
    };
    mask_ = feeds(0) | feeds(1) << 16 | feeds(2) << 32 | feeds(3) << 48;
#else
    // Eight bytes at a time: the high bit of each byte that is a line feed, gathered into
    // one byte of the mask.
    std::uint64_t mask = 0;
    for (std::size_t word = 0; word < 8; ++word) {
      std::uint64_t bytes;
      std::memcpy(&bytes, block + word * 8, sizeof bytes);
      const std::uint64_t x = bytes ^ 0x0A0A0A0A0A0A0A0AULL;
      const std::uint64_t zero =
          ~(((x & 0x7F7F7F7F7F7F7F7FULL) + 0x7F7F7F7F7F7F7F7FULL) | x) & 0x8080808080808080ULL;
      mask |= (((zero >> 7) * 0x0102040810204080ULL) >> 56) << (word * 8);
    }
    mask_ = mask;
#endif
  }

  std::string_view text_;
  std::size_t blockStart_ = ~std::size_t{0} - kBlock;
  std::uint64_t mask_ = 0;
};

}  // namespace server_sent_event_internal

// Cuts a stream body into lines. Only a line feed (0x0A) ends a line; one carriage return
// right before it is dropped; a carriage return anywhere else is an ordinary byte. Each
// line reaches the handler as UTF-8, ill-formed sequences replaced by U+FFFD. Bytes after
// the last line feed are held until more arrive; at the end of the body they are dropped.
//
// The plain reader that feeds a ServerSentEventParser a line at a time; a stream reads with
// ServerSentEventDecoder, which keeps exactly these rules.
//
// Not thread-safe; one reader owns it. Holds at most `ServerSentEventParser::maxLine` bytes.
class ServerSentEventLines {
 public:
  // A reader that hands lines over as UTF-8 (`repairText`), or byte for byte (for a reader
  // that only compares lines with ASCII texts).
  explicit ServerSentEventLines(bool repairText = true) : repairText_(repairText) {}

  // What `append` did with a chunk.
  enum class Outcome {
    // Every complete line was handled; the rest waits for more bytes.
    more,
    // The handler asked to stop; the bytes after that line were not looked at.
    stopped,
    // A line passed `ServerSentEventParser::maxLine` bytes (line end excluded) before its
    // line feed came; the body is unreadable and the reader must not be fed again.
    lineTooLong,
  };

  // Hands every line that `chunk` completes to `onLine(std::string_view line)`, which
  // returns true to go on or false to stop. The view is valid only during the call. A
  // handler taking `(std::string_view line, std::size_t end)` also learns where the line's
  // line feed ends in `chunk` (the count of chunk bytes up to and including it).
  template <typename OnLine>
  [[nodiscard]] Outcome append(std::string_view chunk, OnLine&& onLine) {
    server_sent_event_internal::LineFeeds feeds(chunk);
    std::size_t start = 0;
    while (start < chunk.size()) {
      const std::size_t feed = feeds.next(start);
      const std::size_t take = (feed == std::string_view::npos ? chunk.size() : feed) - start;
      if (pending_.size() + take > ServerSentEventParser::maxLine) return Outcome::lineTooLong;
      if (feed == std::string_view::npos) {
        pending_.append(chunk.substr(start));
        return Outcome::more;
      }
      bool goOn;
      if (pending_.empty()) {
        goOn = deliver(chunk.substr(start, take), feed + 1, onLine);
      } else {
        pending_.append(chunk.substr(start, take));
        goOn = deliver(pending_, feed + 1, onLine);
        pending_.clear();
      }
      start = feed + 1;
      if (!goOn) return Outcome::stopped;
    }
    return Outcome::more;
  }

  // The bytes of the line being read (no line feed has come for them yet).
  [[nodiscard]] std::string_view pending() const noexcept { return pending_; }

 private:
  template <typename OnLine>
  bool deliver(std::string_view line, std::size_t end, OnLine& onLine) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!repairText_ || isPlainText(line)) return handOver(line, end, onLine);
    const std::string repaired = repairedUTF8(line);
    return handOver(std::string_view(repaired), end, onLine);
  }

  template <typename OnLine>
  static bool handOver(std::string_view line, std::size_t end, OnLine& onLine) {
    if constexpr (std::is_invocable_v<OnLine&, std::string_view, std::size_t>) {
      return onLine(line, end);
    } else {
      return onLine(line);
    }
  }

  // Whether `line` is ASCII or otherwise well-formed UTF-8 (so it can be handed on as is).
  [[nodiscard]] static bool isPlainText(std::string_view line) noexcept;
  // `line` with each maximal ill-formed UTF-8 subsequence replaced by U+FFFD.
  [[nodiscard]] static std::string repairedUTF8(std::string_view line);

  friend class ServerSentEventDecoder;

  bool repairText_;
  std::string pending_;
};

// One event of a ServerSentEventBatch, seen in place: the views are valid while the batch
// holds it (for a stream's nextView(): until the next call). owned() makes the event that
// can be kept.
//
// A value of three views; cheap to copy.
struct ServerSentEventView {
  // The last event id the stream had seen when this event was dispatched, or none.
  std::optional<std::string_view> id;
  // The event's name, never empty: "message" when the server named none.
  std::string_view event;
  // The event's data lines joined with a line feed.
  std::string_view data;

  // A ServerSentEvent holding copies of the three fields.
  [[nodiscard]] ServerSentEvent owned() const;

  friend bool operator==(const ServerSentEventView&, const ServerSentEventView&) = default;
};

// The events one piece of a stream completed, as ServerSentEventDecoder makes them: the
// piece's bytes, a side text (data of several lines joined, lines repaired or begun in an
// earlier piece, an id or name carried over) and one small record per event of where its
// id, name and data lie.
//
// Not thread-safe; a stream hands whole batches from its reader to its consumer. Move-only
// in practice (copies copy the bytes).
class ServerSentEventBatch {
 public:
  // How many events it holds.
  [[nodiscard]] std::size_t size() const noexcept { return count_; }
  [[nodiscard]] bool empty() const noexcept { return count_ == 0; }

  // Event `index` (below size()), valid while the batch lives unchanged.
  [[nodiscard]] ServerSentEventView operator[](std::size_t index) const noexcept {
    static constexpr std::string_view kUnnamed = "message";
    const Record& record = records_[index];
    ServerSentEventView view;
    if (record.id.start != kNoID) view.id = text(record.id);
    view.event = record.event.length == 0 ? kUnnamed : text(record.event);
    view.data = text(record.data);
    return view;
  }

  // The bytes it holds, as a stream's backlog counts them.
  [[nodiscard]] std::size_t weight() const noexcept {
    return bytes_.size() + side_.size() + count_ * sizeof(Record);
  }

  // Empties it, keeping storage of a usual size for the next piece.
  void clear() noexcept;

 private:
  friend class ServerSentEventDecoder;

  // Where a text lies: in the piece's bytes, or in the side text when kSide is set in
  // `start`. Offsets fit 31 bits: a piece and its side text stay far below 2 GiB.
  struct Span {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
  };
  static constexpr std::uint32_t kSide = 0x8000'0000U;
  // `start` of an id that is none.
  static constexpr std::uint32_t kNoID = 0xFFFF'FFFFU;

  // One event: its id (kNoID: none), its name (empty: "message") and its data.
  struct Record {
    Span id;
    Span event;
    Span data;
  };

  [[nodiscard]] std::string_view text(Span span) const noexcept {
    const std::string& from = (span.start & kSide) != 0 ? side_ : bytes_;
    return {from.data() + (span.start & ~kSide), span.length};
  }

  // Adds `record`, growing the storage when it is full.
  void add(const Record& record) {
    if (count_ == records_.size()) records_.resize(std::max<std::size_t>(64, 2 * count_));
    records_[count_++] = record;
  }

  std::string bytes_;
  std::string side_;
  // The first count_ records are the events; the rest is storage.
  std::vector<Record> records_;
  std::size_t count_ = 0;
};

// Decodes the body of an event stream a piece at a time into batches of events, on the
// thread that receives the pieces: the rules of ServerSentEventLines feeding a
// ServerSentEventParser (only a line feed ends a line, one carriage return before it is
// dropped, ill-formed UTF-8 becomes U+FFFD, at most ServerSentEventParser::maxLine bytes a
// line), and at most maxData bytes of data in one event. Within a piece, line feeds are
// found 64 bytes at a time, the piece's text is checked as UTF-8 once, and an event whose
// data is one line is not copied again.
//
// Not thread-safe; one reader owns it. Holds at most one line and one event's data between
// pieces.
class ServerSentEventDecoder {
 public:
  // The most bytes of data one event may gather (its data lines joined with line feeds):
  // sixteen times the line bound, far above any event Core sends.
  static constexpr std::size_t maxData = 16'777'216;

  // What decode() did with a piece.
  enum class Outcome {
    // Every complete line was handled; the rest waits for more bytes.
    more,
    // The watcher refused an event; nothing after it was looked at.
    stopped,
    // A line passed ServerSentEventParser::maxLine bytes: the body is unreadable.
    lineTooLong,
    // An event's data passed maxData bytes: the body is unreadable.
    dataTooLong,
  };

  // What a stream's reader acts on while its body is decoded.
  class Watch {
   public:
    virtual ~Watch() = default;
    // A line that is exactly ": connected" was read.
    virtual void connected() = 0;
    // An event named `name` is about to be added; false drops it and stops decoding.
    virtual bool dispatching(std::string_view name) = 0;
  };

  // Empties `batch`, then decodes `piece` into it: every event the piece completes, in
  // order, with `watch` told of each ": connected" line and of each event before it is
  // added. After `lineTooLong` or `dataTooLong` the decoder must not be used again; the
  // batch then holds the events before the fault.
  [[nodiscard]] Outcome decode(std::string_view piece, ServerSentEventBatch& batch, Watch& watch);

 private:
  using Span = ServerSentEventBatch::Span;

  // What one line leads to.
  enum class Line { field, connected, dispatch, dataTooLong };

  // The steps of decode(); those run for every line are inlined into it.
  void startPiece(std::string_view piece, ServerSentEventBatch& batch);
  // Reads one line without its line end: at offset `start` of the piece, or (npos) one
  // begun in an earlier piece.
  [[gnu::always_inline]] inline Line readLine(std::string_view line, std::size_t start,
                                              ServerSentEventBatch& batch);
  // Acts on what a line led to; false stops decoding, with `outcome` set.
  [[gnu::always_inline]] inline bool act(Line line, ServerSentEventBatch& batch, Watch& watch,
                                         Outcome& outcome);
  // The name of the event an empty line is about to dispatch ("message" when none).
  [[gnu::always_inline]] inline std::string_view pendingName(
      const ServerSentEventBatch& batch) const noexcept;
  [[gnu::always_inline]] inline void dispatch(ServerSentEventBatch& batch);
  void endPiece(ServerSentEventBatch& batch);
  // `text` appended to the batch's side text.
  static Span addToSide(ServerSentEventBatch& batch, std::string_view text);

  // The bytes of the line being read (no line feed has come for them yet).
  std::string pending_;
  // Where the piece's text is known to be well-formed UTF-8: from this offset of the piece
  // to its last line feed (npos: lines are checked one by one).
  std::size_t checkedFrom_ = std::string_view::npos;

  // The last id seen: in this batch (idInBatch_) or, carried over, in idText_ and then once
  // per batch in its side text (idCarried_).
  bool hasID_ = false;
  bool idInBatch_ = false;
  Span idSpan_;
  std::string idText_;
  std::optional<Span> idCarried_;

  // The name of the event being gathered (empty: none), in this batch or in nameText_.
  bool named_ = false;
  bool nameInBatch_ = false;
  Span nameSpan_;
  std::string nameText_;

  // The data of the event being gathered: dataLines_ lines, dataSize_ bytes joined. One
  // line of this batch stays where it is (dataSpan_); more lines, or data carried over from
  // an earlier piece, are joined in joined_.
  std::size_t dataLines_ = 0;
  std::size_t dataSize_ = 0;
  bool dataJoined_ = false;
  Span dataSpan_;
  std::string joined_;
};

// An EventStream of ServerSentEvent hands its events over in ServerSentEventBatch values;
// next() gives owned events, nextView() events seen in place.
template <>
struct EventBatchTraits<ServerSentEvent> {
  using Batch = ServerSentEventBatch;
  using View = ServerSentEventView;
  static std::size_t count(const Batch& batch) noexcept { return batch.size(); }
  static ServerSentEvent take(Batch& batch, std::size_t index) { return batch[index].owned(); }
  static View view(const Batch& batch, std::size_t index) noexcept { return batch[index]; }
  static std::size_t weight(const Batch& batch) noexcept { return batch.weight(); }
  static void clear(Batch& batch) noexcept { batch.clear(); }
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_SERVER_SENT_EVENT_H_
