#include "client/core/server_sent_event.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

// The fields a stream's events are made of.
enum class FieldKind { data, event, id, other };

// A field line cut at its first ":" (none: `colon` is npos), the value without one leading
// space, and which field it is.
struct FieldLine {
  FieldKind kind;
  std::size_t colon;
  std::string_view value;
};

[[gnu::always_inline]] inline FieldLine readFieldLine(std::string_view line) noexcept {
  FieldKind kind = FieldKind::other;
  std::size_t colon = 0;
  // The fields a stream is made of are told apart by their first byte, without searching
  // for the ":".
  switch (line.empty() ? '\0' : line[0]) {
    case 'd':
      if (line.size() > 4 && line[4] == ':' && std::memcmp(line.data(), "data", 4) == 0) {
        kind = FieldKind::data;
        colon = 4;
      }
      break;
    case 'i':
      if (line.size() > 2 && line[2] == ':' && line[1] == 'd') {
        kind = FieldKind::id;
        colon = 2;
      }
      break;
    case 'e':
      if (line.size() > 5 && line[5] == ':' && std::memcmp(line.data(), "event", 5) == 0) {
        kind = FieldKind::event;
        colon = 5;
      }
      break;
    default:
      break;
  }
  if (kind == FieldKind::other) {
    colon = line.find(':');
    const std::string_view name = colon == std::string_view::npos ? line : line.substr(0, colon);
    if (name == "data") {
      kind = FieldKind::data;
    } else if (name == "event") {
      kind = FieldKind::event;
    } else if (name == "id") {
      kind = FieldKind::id;
    }
    if (colon == std::string_view::npos) return {kind, colon, line.substr(line.size())};
  }
  std::string_view value = line.substr(colon + 1);
  if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  return {kind, colon, value};
}

}  // namespace

ServerSentEvent::ServerSentEvent(std::optional<std::string> id, std::string event,
                                 std::string data)
    : id(std::move(id)), event(std::move(event)), data(std::move(data)) {
  VELTO_PRE(!this->event.empty(), R"(an event has a name ("message" when the server gave none))");
}

std::optional<ServerSentEvent> ServerSentEventParser::feed(std::string_view line) {
  if (!VELTO_PRE(line.find('\n') == std::string_view::npos, "one line at a time")) {
    return std::nullopt;
  }
  return feedLine(line);
}

std::optional<ServerSentEvent> ServerSentEventParser::feedLine(std::string_view line) {
  if (line.empty()) {
    std::optional<ServerSentEvent> dispatched;
    if (!data.empty()) {
      std::string joined = std::move(data.front());
      for (std::size_t i = 1; i < data.size(); ++i) {
        joined += '\n';
        joined += data[i];
      }
      dispatched.emplace(id, event.empty() ? std::string("message") : std::move(event),
                         std::move(joined));
    }
    event.clear();
    data.clear();
    return dispatched;
  }
  if (line.front() == ':') return std::nullopt;

  const auto [field, value] = splitField(line);
  if (field == "data") {
    data.emplace_back(value);
  } else if (field == "event") {
    event.assign(value);
  } else if (field == "id") {
    if (value.find('\0') == std::string_view::npos) {
      if (id) {
        id->assign(value);
      } else {
        id.emplace(value);
      }
    }
  }
  return std::nullopt;
}

ServerSentEventParser::Field ServerSentEventParser::splitField(std::string_view line) noexcept {
  const FieldLine field = readFieldLine(line);
  return {field.colon == std::string_view::npos ? line : line.substr(0, field.colon), field.value};
}

void ServerSentEvent::reportUnnamed() {
  VELTO_PRE(false, R"(an event has a name ("message" when the server gave none))");
}

ServerSentEvent ServerSentEventView::owned() const { return ServerSentEvent(*this); }

namespace {

// Storage kept by an emptied batch or decoder for the next piece; more (after an unusually
// large event) is given back.
constexpr std::size_t kKeptStorage = 1 << 20;

void emptyKeepingUsualStorage(std::string& text) noexcept {
  if (text.capacity() > kKeptStorage) {
    std::string().swap(text);
  } else {
    text.clear();
  }
}

}  // namespace

void ServerSentEventBatch::clear() noexcept {
  if (bytesCapacity_ > kKeptStorage) {
    bytes_.reset();
    bytesCapacity_ = 0;
  }
  bytesSize_ = 0;
  emptyKeepingUsualStorage(side_);
  if (records_.size() > kKeptStorage / sizeof(Record)) std::vector<Record>().swap(records_);
  count_ = 0;
}

ServerSentEventDecoder::Span ServerSentEventDecoder::addToSide(ServerSentEventBatch& batch,
                                                               std::string_view text) {
  const auto start = static_cast<std::uint32_t>(batch.side_.size());
  batch.side_.append(text);
  return {start | ServerSentEventBatch::kSide, static_cast<std::uint32_t>(text.size())};
}

// Copies a piece into its batch 64 bytes at a time and hands out the offsets of its line
// feeds in order, each as soon as the copy has passed it; notes on the way where the last
// block of 64 bytes holding a byte above 0x7F or a NUL ends, so a line that begins after
// it is known to be ASCII without a NUL.
class ServerSentEventDecoder::PieceScan {
 public:
  PieceScan(const char* in, char* out, std::size_t size) : in_(in), out_(out), size_(size) {}

  // The offset of the next line feed; false once the whole piece is copied without one.
  [[gnu::always_inline]] bool next(std::size_t& feed) {
    while (feeds_ == 0) {
      if (at_ >= size_) return false;
      block_ = at_;
      feeds_ = at_ + 64 <= size_ ? copyBlock() : copyTail(size_ - at_);
      at_ += 64;
    }
    feed = block_ + static_cast<std::size_t>(__builtin_ctzll(feeds_));
    feeds_ &= feeds_ - 1;
    return true;
  }

  // Where the last block holding a byte above 0x7F or a NUL ends, among those copied.
  [[nodiscard]] std::size_t specialEnd() const noexcept { return specialEnd_; }

 private:
  // Copies the 64 bytes at at_; bit i of the result: byte i is a line feed.
  [[gnu::always_inline]] std::uint64_t copyBlock() {
#if defined(__SSE2__)
    const auto* from = reinterpret_cast<const __m128i*>(in_ + at_);
    auto* to = reinterpret_cast<__m128i*>(out_ + at_);
    const __m128i a = _mm_loadu_si128(from);
    const __m128i b = _mm_loadu_si128(from + 1);
    const __m128i c = _mm_loadu_si128(from + 2);
    const __m128i d = _mm_loadu_si128(from + 3);
    _mm_storeu_si128(to, a);
    _mm_storeu_si128(to + 1, b);
    _mm_storeu_si128(to + 2, c);
    _mm_storeu_si128(to + 3, d);
    const __m128i lf = _mm_set1_epi8('\n');
    const auto feeds = [lf](__m128i bytes) {
      return static_cast<std::uint64_t>(
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))));
    };
    // A NUL compares to 0xFF: one sign bit tells of a NUL or a byte above 0x7F.
    const __m128i zero = _mm_setzero_si128();
    const auto special = [zero](__m128i bytes) {
      return _mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, zero));
    };
    const __m128i any = _mm_or_si128(_mm_or_si128(special(a), special(b)),
                                     _mm_or_si128(special(c), special(d)));
    if (_mm_movemask_epi8(any) != 0) specialEnd_ = at_ + 64;
    return feeds(a) | feeds(b) << 16 | feeds(c) << 32 | feeds(d) << 48;
#else
    return copyTail(64);
#endif
  }

  // Copies the `size` bytes (at most 64) at at_, as copyBlock() does, a byte at a time.
  std::uint64_t copyTail(std::size_t size) {
    std::uint64_t feeds = 0;
    bool special = false;
    for (std::size_t i = 0; i < size; ++i) {
      const char c = in_[at_ + i];
      out_[at_ + i] = c;
      if (c == '\n') feeds |= std::uint64_t{1} << i;
      special = special || c == '\0' || static_cast<unsigned char>(c) >= 0x80;
    }
    if (special) specialEnd_ = at_ + 64;
    return feeds;
  }

  const char* const in_;
  char* const out_;
  const std::size_t size_;
  // The next block to copy, the one the feeds listed lie in, and its feeds not handed out.
  std::size_t at_ = 0;
  std::size_t block_ = 0;
  std::uint64_t feeds_ = 0;
  std::size_t specialEnd_ = 0;
};

ServerSentEventDecoder::ServerSentEventDecoder(
    std::initializer_list<std::string_view> watchedNames) {
  for (const std::string_view name : watchedNames) {
    watchedNames_.emplace_back(name);
    watchedLengths_ |= std::uint64_t{1} << std::min<std::size_t>(name.size(), 63);
  }
}

ServerSentEventDecoder::Gathering ServerSentEventDecoder::startPiece(std::size_t size,
                                                                   ServerSentEventBatch& batch) {
  if (batch.bytesCapacity_ < size) {
    const std::size_t capacity = std::max({size, 2 * batch.bytesCapacity_, std::size_t{16'384}});
    batch.bytes_ = std::make_unique_for_overwrite<char[]>(capacity);
    batch.bytesCapacity_ = capacity;
  }
  batch.bytesSize_ = size;
  batch.side_.clear();
  batch.count_ = 0;
  Gathering gathering;
  if (idCarried_) gathering.id = addToSide(batch, idText_);
  if (nameCarried_) gathering.event = addToSide(batch, nameText_);
  if (dataJoined_) gathering.gathered = Gathering::Data::joined;
  return gathering;
}

void ServerSentEventDecoder::endPiece(const Gathering& gathering,
                                      const ServerSentEventBatch& batch) {
  idCarried_ = gathering.id.start != ServerSentEventBatch::kNoID;
  if (idCarried_) idText_.assign(batch.text(gathering.id));
  nameCarried_ = gathering.event.length != 0;
  if (nameCarried_) nameText_.assign(batch.text(gathering.event));
  if (gathering.gathered == Gathering::Data::inBatch) joined_.assign(batch.text(gathering.data));
  dataJoined_ = gathering.gathered != Gathering::Data::none;
}

bool ServerSentEventDecoder::watchedDispatch(std::string_view name, Watch& watch) const {
  for (const std::string& watched : watchedNames_) {
    if (name == watched) return watch.dispatching(name);
  }
  return true;
}

bool ServerSentEventDecoder::dispatch(Gathering& gathering, ServerSentEventBatch& batch,
                                      Watch& watch) {
  static constexpr std::string_view kUnnamed = "message";
  const bool unnamed = gathering.event.length == 0;
  const std::uint32_t nameLength = unnamed ? kUnnamed.size() : gathering.event.length;
  if ((watchedLengths_ >> std::min<std::uint32_t>(nameLength, 63) & 1) != 0 &&
      !watchedDispatch(unnamed ? kUnnamed : batch.text(gathering.event), watch)) {
    return false;
  }
  ServerSentEventBatch::Record record{gathering.id, gathering.event, gathering.data};
  if (gathering.gathered == Gathering::Data::joined) {
    record.data = addToSide(batch, joined_);
    emptyKeepingUsualStorage(joined_);
  }
  batch.add(record);
  gathering.event = {};
  gathering.gathered = Gathering::Data::none;
  return true;
}

bool ServerSentEventDecoder::readLine(Gathering& gathering, std::string_view line,
                                      std::size_t start, bool plain, ServerSentEventBatch& batch,
                                      Watch& watch, Outcome& outcome) {
  if (line.empty()) {
    if (gathering.gathered == Gathering::Data::none) {
      gathering.event = {};
      return true;
    }
    if (dispatch(gathering, batch, watch)) return true;
    outcome = Outcome::stopped;
    return false;
  }
  if (line.front() == ':') {
    if (line == ": connected") watch.connected();
    return true;
  }

  // The line as the batch holds it: in place when it lies in the piece and is well-formed,
  // else (begun in an earlier piece, or repaired) in the side text.
  Span span;
  std::string_view text = line;
  const bool wellFormed = plain || ServerSentEventLines::isPlainText(line);
  if (start != std::string_view::npos && wellFormed) {
    span = {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(line.size())};
  } else {
    span = wellFormed ? addToSide(batch, line)
                      : addToSide(batch, ServerSentEventLines::repairedUTF8(line));
    text = batch.text(span);
  }

  const FieldLine field = readFieldLine(text);
  const std::string_view value = field.value;
  const Span valueSpan{span.start + static_cast<std::uint32_t>(value.data() - text.data()),
                       static_cast<std::uint32_t>(value.size())};
  if (field.kind == FieldKind::data) {
    switch (gathering.gathered) {
      case Gathering::Data::none:
        // One line is shorter than a line's bound, far below maxData.
        gathering.data = valueSpan;
        gathering.gathered = Gathering::Data::inBatch;
        break;
      case Gathering::Data::inBatch:
        joined_.assign(batch.text(gathering.data));
        gathering.gathered = Gathering::Data::joined;
        [[fallthrough]];
      case Gathering::Data::joined:
        if (joined_.size() + 1 + value.size() > maxData) {
          outcome = Outcome::dataTooLong;
          return false;
        }
        joined_ += '\n';
        joined_ += value;
        break;
    }
  } else if (field.kind == FieldKind::event) {
    gathering.event = valueSpan;
  } else if (field.kind == FieldKind::id) {
    // Ids are short: a plain look at each byte beats a library search.
    if (plain || std::find(value.begin(), value.end(), '\0') == value.end()) {
      gathering.id = valueSpan;
    }
  }
  return true;
}

bool ServerSentEventDecoder::readLineInGeneral(Gathering& gathering, std::string_view line,
                                               std::size_t start, bool plain,
                                               ServerSentEventBatch& batch, Watch& watch,
                                               Outcome& outcome) {
  Gathering general = gathering;
  const bool goOn = readLine(general, line, start, plain, batch, watch, outcome);
  gathering = general;
  return goOn;
}

ServerSentEventDecoder::Outcome ServerSentEventDecoder::readPiece(Gathering& gathering,
                                                                  PieceScan& scan,
                                                                  std::string_view piece,
                                                                  ServerSentEventBatch& batch,
                                                                  Watch& watch) {
  constexpr std::size_t bound = ServerSentEventParser::maxLine;
  const std::size_t size = piece.size();
  // The lines are read in the piece itself, which the copy only writes from.
  const char* const bytes = piece.data();
  Outcome outcome = Outcome::more;
  std::size_t start = 0;
  std::size_t feed = 0;
  // A line begun in an earlier piece ends at this piece's first line feed, if it has one.
  // A line's bound counts its bytes before the line feed, a carriage return among them.
  if (!pending_.empty()) {
    if (!scan.next(feed)) {
      if (pending_.size() + size > bound) return Outcome::lineTooLong;
      pending_.append(piece);
      return Outcome::more;
    }
    if (pending_.size() + feed > bound) return Outcome::lineTooLong;
    pending_.append(bytes, feed);
    std::string_view line = pending_;
    if (line.back() == '\r') line.remove_suffix(1);
    const bool goOn = readLineInGeneral(gathering, line, std::string_view::npos, /*plain=*/false,
                                        batch, watch, outcome);
    pending_.clear();
    if (!goOn) return outcome;
    start = feed + 1;
  }
  // A line that begins in a piece of at most `bound` bytes holds fewer than `bound`.
  const bool longLines = size > bound;
  while (scan.next(feed)) {
    if (longLines && feed - start > bound) return Outcome::lineTooLong;
    const std::size_t lineStart = start;
    const char* const line = bytes + lineStart;
    std::size_t length = feed - start;
    start = feed + 1;
    if (length != 0 && line[length - 1] == '\r') --length;
    if (length == 0) {
      if (gathering.gathered == Gathering::Data::none) {
        gathering.event = {};
      } else if (!dispatch(gathering, batch, watch)) {
        return Outcome::stopped;
      }
      continue;
    }
    // The lines a stream is made of, ASCII without a NUL, are read here without splitting
    // the line in general: the first data line of an event, an id, a name and a comment.
    // The rest goes through readLine().
    const bool plain = lineStart >= scan.specialEnd();
    if (plain) {
      std::size_t valueAt = 0;
      FieldKind kind = FieldKind::other;
      switch (line[0]) {
        case 'd':
          if (length >= 5 && line[4] == ':' && std::memcmp(line, "data", 4) == 0 &&
              gathering.gathered == Gathering::Data::none) {
            kind = FieldKind::data;
            valueAt = 5;
          }
          break;
        case 'i':
          if (length >= 3 && line[1] == 'd' && line[2] == ':') {
            kind = FieldKind::id;
            valueAt = 3;
          }
          break;
        case 'e':
          if (length >= 6 && line[5] == ':' && std::memcmp(line, "event", 5) == 0) {
            kind = FieldKind::event;
            valueAt = 6;
          }
          break;
        case ':':
          if (length == 11 && std::memcmp(line, ": connected", 11) == 0) watch.connected();
          continue;
        default:
          break;
      }
      if (kind != FieldKind::other) {
        if (valueAt < length && line[valueAt] == ' ') ++valueAt;
        const Span value{static_cast<std::uint32_t>(lineStart + valueAt),
                         static_cast<std::uint32_t>(length - valueAt)};
        if (kind == FieldKind::data) {
          // The first data line of an event: shorter than a line's bound, far below maxData.
          gathering.data = value;
          gathering.gathered = Gathering::Data::inBatch;
        } else if (kind == FieldKind::id) {
          gathering.id = value;
        } else {
          gathering.event = value;
        }
        continue;
      }
    }
    if (!readLineInGeneral(gathering, std::string_view(line, length), lineStart, plain, batch,
                           watch, outcome)) {
      return outcome;
    }
  }
  if (longLines && size - start > bound) return Outcome::lineTooLong;
  pending_.assign(bytes + start, size - start);
  return Outcome::more;
}

ServerSentEventDecoder::Outcome ServerSentEventDecoder::decode(std::string_view piece,
                                                               ServerSentEventBatch& batch,
                                                               Watch& watch) {
  Gathering gathering = startPiece(piece.size(), batch);
  PieceScan scan(piece.data(), batch.bytes_.get(), piece.size());
  const Outcome outcome = readPiece(gathering, scan, piece, batch, watch);
  endPiece(gathering, batch);
  return outcome;
}

bool ServerSentEventLines::isPlainText(std::string_view line) noexcept {
  // Many bytes at a time: a line is nearly always ASCII (JSON data).
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 64 <= line.size(); i += 64) {
    const auto* at = reinterpret_cast<const __m128i*>(line.data() + i);
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
                                     _mm_or_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3)));
    if (_mm_movemask_epi8(any) != 0) return text::isValidUTF8(line);
  }
#endif
  for (; i + 8 <= line.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, line.data() + i, sizeof word);
    if ((word & 0x8080808080808080ULL) != 0) return text::isValidUTF8(line);
  }
  for (; i < line.size(); ++i) {
    if (static_cast<unsigned char>(line[i]) >= 0x80) return text::isValidUTF8(line);
  }
  return true;
}

std::string ServerSentEventLines::repairedUTF8(std::string_view line) {
  std::string repaired;
  repaired.reserve(line.size() + 8);
  for (std::size_t offset = 0; offset < line.size();) {
    const text::DecodedScalar decoded = text::decodeScalar(line, offset);
    if (decoded.scalar == U'\uFFFD' && !(decoded.length == 3 &&
                                          line.substr(offset, 3) == "\xEF\xBF\xBD")) {
      repaired += "\xEF\xBF\xBD";
    } else {
      repaired.append(line.substr(offset, decoded.length));
    }
    offset += decoded.length;
  }
  return repaired;
}

}  // namespace velto
