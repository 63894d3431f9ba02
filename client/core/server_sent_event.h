// Server-sent events as Core sends them: one event record, the field-line parser that
// gathers events, and the line reader that cuts a body into lines from chunks of any size,
// exactly as libcurl's write callback hands them over.
//
// Not the stream itself (client/core/event_stream.h owns the reader thread and the queue)
// and not a general-purpose event-source client: only a line feed ends a line here.
#ifndef VELTO_CLIENT_CORE_SERVER_SENT_EVENT_H_
#define VELTO_CLIENT_CORE_SERVER_SENT_EVENT_H_

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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

// Cuts a stream body into lines. Only a line feed (0x0A) ends a line; one carriage return
// right before it is dropped; a carriage return anywhere else is an ordinary byte. Each
// line reaches the handler as UTF-8, ill-formed sequences replaced by U+FFFD. Bytes after
// the last line feed are held until more arrive; at the end of the body they are dropped.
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

  // Takes `chunk` as append() does but hands no line over: only the line bound is checked.
  // For a reader that has stopped looking at lines. Returns `more` or `lineTooLong`.
  [[nodiscard]] Outcome skip(std::string_view chunk);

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

  bool repairText_;
  std::string pending_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_SERVER_SENT_EVENT_H_
