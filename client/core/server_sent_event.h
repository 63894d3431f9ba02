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
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "client/core/event_stream.h"
#include "client/core/server_sent_event_lines_options.h"

namespace velto {

struct ServerSentEventView;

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

  // Copies of the three fields of an event seen in place, each built where it is kept.
  // Precondition as above.
  inline explicit ServerSentEvent(const ServerSentEventView& view);

  // Makes this a copy of the three fields of an event seen in place, keeping the storage it
  // holds where the copy fits. Precondition as above.
  inline void assign(const ServerSentEventView& view);

  friend bool operator==(const ServerSentEvent&, const ServerSentEvent&) = default;

 private:
  // Reports the broken precondition of a value built without a name.
  static void reportUnnamed();
  // Makes `text` a copy of `from` (which lies elsewhere), over the bytes it holds where the
  // copy fits in them.
  static inline void copyText(std::string& text, std::string_view from);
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
  explicit ServerSentEventLines(const ServerSentEventLinesOptions& options = {})
      : repairText_(options.repairText) {}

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
    const std::size_t chunkSize = chunk.size();
    while (!chunk.empty()) {
      const void* found = std::memchr(chunk.data(), '\n', chunk.size());
      const std::size_t take =
          found == nullptr ? chunk.size()
                           : static_cast<std::size_t>(static_cast<const char*>(found) - chunk.data());
      if (pending_.size() + take > ServerSentEventParser::maxLine) return Outcome::lineTooLong;
      if (found == nullptr) {
        pending_.append(chunk);
        return Outcome::more;
      }
      const std::size_t end = chunkSize - chunk.size() + take + 1;
      bool goOn;
      if (pending_.empty()) {
        goOn = deliver(chunk.substr(0, take), end, onLine);
      } else {
        pending_.append(chunk.substr(0, take));
        goOn = deliver(pending_, end, onLine);
        pending_.clear();
      }
      chunk.remove_prefix(take + 1);
      if (!goOn) return Outcome::stopped;
    }
    return Outcome::more;
  }

  // The bytes of the line being read (no line feed has come for them yet).
  [[nodiscard]] std::string_view pending() const& noexcept { return pending_; }
  std::string_view pending() const&& = delete;  // would dangle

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

// Inline, as a stream's next() makes one value for each event.
inline ServerSentEvent::ServerSentEvent(const ServerSentEventView& view)
    : event(view.event), data(view.data) {
  if (view.id) id.emplace(*view.id);
  if (event.empty()) reportUnnamed();
}

inline void ServerSentEvent::assign(const ServerSentEventView& view) {
  if (!view.id) {
    id.reset();
  } else if (id) {
    copyText(*id, *view.id);
  } else {
    id.emplace(*view.id);
  }
  copyText(event, view.event);
  copyText(data, view.data);
  if (event.empty()) reportUnnamed();
}

inline void ServerSentEvent::copyText(std::string& text, std::string_view from) {
  // The texts of a stream's events are often as long as the last one's, or shorter.
  if (from.size() <= text.size()) {
    std::char_traits<char>::copy(text.data(), from.data(), from.size());
    text.resize(from.size());
  } else {
    text.assign(from);
  }
}

// The events one piece of a stream completed, as ServerSentEventDecoder makes them: the
// piece's bytes, a side text (data of several lines joined, lines repaired or begun in an
// earlier piece, an id or name carried over) and one small record per event of where its
// id, name and data lie.
//
// Not thread-safe; a stream hands whole batches from its reader to its consumer.
// Move-only.
class ServerSentEventBatch {
 public:
  ServerSentEventBatch() = default;
  ServerSentEventBatch(ServerSentEventBatch&&) noexcept = default;
  ServerSentEventBatch& operator=(ServerSentEventBatch&&) noexcept = default;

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

  // Starts fetching the data of event `index` into the cache, for a copy soon after; does
  // nothing past the last event.
  void prefetchData(std::size_t index) const noexcept {
    if (index < count_) __builtin_prefetch(text(records_[index].data).data());
  }

  // The bytes it holds, as a stream's backlog counts them.
  [[nodiscard]] std::size_t weight() const noexcept {
    return bytesSize_ + side_.size() + count_ * sizeof(Record);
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
    const char* const from = (span.start & kSide) != 0 ? side_.data() : bytes_.get();
    return {from + (span.start & ~kSide), span.length};
  }

  // Adds `record`, growing the storage when it is full.
  void add(const Record& record) {
    if (count_ == recordsCapacity_) growRecords();
    records_[count_++] = record;
  }
  void growRecords();

  // The piece's bytes: filled by the decoder in the same pass that finds its line feeds.
  std::unique_ptr<char[]> bytes_;
  std::size_t bytesSize_ = 0;
  std::size_t bytesCapacity_ = 0;
  std::string side_;
  // The first count_ records are the events; the rest, up to recordsCapacity_, is storage.
  std::unique_ptr<Record[]> records_;
  std::size_t recordsCapacity_ = 0;
  std::size_t count_ = 0;
};

// Decodes the body of an event stream a piece at a time into batches of events, on the
// thread that receives the pieces: the rules of ServerSentEventLines feeding a
// ServerSentEventParser (only a line feed ends a line, one carriage return before it is
// dropped, ill-formed UTF-8 becomes U+FFFD, at most ServerSentEventParser::maxLine bytes a
// line), and at most maxData bytes of data in one event. A piece is copied once into its
// batch, up to 1 KiB at a time with the widest vector instructions the machine has, and the
// lines of each KiB are read as soon as it is copied; a line without a byte above 0x7F or a
// NUL is not checked as UTF-8 again, and an event whose data is one line is not copied
// again.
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
    // An event named one of the decoder's watched names ("message" for an event the server
    // named none) is about to be added; false drops it and stops decoding.
    virtual bool dispatching(std::string_view name) = 0;
  };

  // A decoder that shows its watch the events named one of `watchedNames`, and no other:
  // the events of a stream go by without a call each.
  explicit ServerSentEventDecoder(std::initializer_list<std::string_view> watchedNames = {});

  // Empties `batch`, then decodes `piece` into it: every event the piece completes, in
  // order, with `watch` told of each ": connected" line and of each event of a watched name
  // before it is added. After `lineTooLong` or `dataTooLong` the decoder must not be used
  // again; the batch then holds the events before the fault. A piece is taken in whole;
  // pieces of more than a few MiB are for the caller to cut (a batch's offsets stop at
  // 2 GiB).
  [[nodiscard]] Outcome decode(std::string_view piece, ServerSentEventBatch& batch, Watch& watch);

 private:
  using Span = ServerSentEventBatch::Span;
  class PieceScan;

  // Where the event being gathered and the last id lie in the batch being filled. decode()
  // keeps it in a local of its own; between pieces what it needs of the batch moves into
  // the decoder's texts.
  struct Gathering {
    // The last id seen; start ServerSentEventBatch::kNoID: none.
    Span id{ServerSentEventBatch::kNoID, 0};
    // The name of the event being gathered; empty: none ("message").
    Span event;
    // The data of the event being gathered: none yet, one line in the batch (`data`), or
    // lines joined (or carried over from an earlier piece) in joined_.
    enum class Data : std::uint8_t { none, inBatch, joined } gathered = Data::none;
    Span data;
  };

  // The state of the event being gathered, its texts carried over into `batch`. Inlined,
  // as the state decode() keeps is never passed by reference to a call.
  [[gnu::always_inline]] inline Gathering startPiece(std::size_t size, ServerSentEventBatch& batch);
  // Keeps what the next piece needs of `gathering`, whose texts lie in `batch`.
  [[gnu::always_inline]] inline void endPiece(const Gathering& gathering,
                                              const ServerSentEventBatch& batch);
  // Reads one line without its line end, in general: at offset `start` of the piece, or
  // (npos) one begun in an earlier piece; `plain`: it is known to hold no byte above 0x7F
  // and no NUL. False stops decoding, with `outcome` set.
  bool readLine(Gathering& gathering, std::string_view line, std::size_t start, bool plain,
                ServerSentEventBatch& batch, Watch& watch, Outcome& outcome);
  // readLine() on a copy of `gathering`, whose own address is never taken: decode() keeps it
  // in registers.
  [[gnu::always_inline]] inline bool readLineInGeneral(Gathering& gathering, std::string_view line,
                                                       std::size_t start, bool plain,
                                                       ServerSentEventBatch& batch, Watch& watch,
                                                       Outcome& outcome);
  // The lines of `piece` after startPiece(), read as `scan` copies them into `batch`.
  [[gnu::always_inline]] inline Outcome readPiece(Gathering& gathering, PieceScan& scan,
                                                  std::string_view piece,
                                                  ServerSentEventBatch& batch, Watch& watch);
  // Adds a data line, its value `value` lying at `valueSpan` of `batch`, to the event being
  // gathered; false when the event's data would pass maxData.
  [[gnu::always_inline]] inline bool addDataLine(Gathering& gathering, std::string_view value,
                                                 Span valueSpan,
                                                 const ServerSentEventBatch& batch);
  // Adds the event gathered (it has data) unless the watch refuses it; false when refused.
  [[gnu::always_inline]] inline bool dispatch(Gathering& gathering, ServerSentEventBatch& batch,
                                              Watch& watch);
  // The watch's answer for an event named `name` (of a watched length).
  bool watchedDispatch(std::string_view name, Watch& watch) const;
  // `text` appended to the batch's side text.
  static Span addToSide(ServerSentEventBatch& batch, std::string_view text);

  // The names dispatch() shows the watch, and bit min(length, 63) set for each of their
  // lengths, so an event of another length is told apart with one test.
  std::vector<std::string> watchedNames_;
  std::uint64_t watchedLengths_ = 0;

  // The bytes of the line being read (no line feed has come for them yet).
  std::string pending_;
  // What a piece leaves to the next: the last id and the name of the event being gathered
  // (when there is one), and its data when it has some (dataJoined_).
  bool idCarried_ = false;
  std::string idText_;
  bool nameCarried_ = false;
  std::string nameText_;
  bool dataJoined_ = false;
  std::string joined_;
};

namespace server_sent_event_internal {

// Makes every decoder copy and scan its pieces with the widest vector instructions the
// machine has (the default), or with the narrowest the build allows. For tests, which
// check that both read alike.
void useWidestScan(bool widest) noexcept;

}  // namespace server_sent_event_internal

// An EventStream of ServerSentEvent hands its events over in ServerSentEventBatch values;
// next() gives owned events, nextView() events seen in place.
template <>
struct EventBatchTraits<ServerSentEvent> {
  using Batch = ServerSentEventBatch;
  using View = ServerSentEventView;
  static std::size_t count(const Batch& batch) noexcept { return batch.size(); }
  // The event seen in place, which next() copies into the value it returns.
  static View take(Batch& batch, std::size_t index) noexcept {
    batch.prefetchData(index + kCopiedAhead);
    return batch[index];
  }
  // The event next(ServerSentEvent&) copies into the caller's value, reusing its texts.
  static void takeInto(Batch& batch, std::size_t index, ServerSentEvent& value) {
    batch.prefetchData(index + kCopiedAhead);
    value.assign(batch[index]);
  }
  // How many events ahead of the one copied the data of one is fetched.
  static constexpr std::size_t kCopiedAhead = 8;
  static View view(const Batch& batch, std::size_t index) noexcept { return batch[index]; }
  static std::size_t weight(const Batch& batch) noexcept { return batch.weight(); }
  static void clear(Batch& batch) noexcept { batch.clear(); }
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_SERVER_SENT_EVENT_H_
