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

namespace {

// What the copy of a piece noted of its bytes.
struct PieceBytes {
  // A byte above 0x7F.
  bool nonASCII = false;
  // A carriage return.
  bool carriageReturn = false;
  // A NUL.
  bool nul = false;
};

// Where one piece's line feeds are: their offsets in order, written as the piece is copied.
// `at` has room for `capacity` offsets; growing keeps those written.
struct FeedList {
  std::unique_ptr<std::uint32_t[]>& at;
  std::size_t& capacity;
  std::size_t count = 0;

  // Adds the line feeds of the 64 bytes from `offset`, bit i of `mask` marking byte i. Four
  // offsets are written whatever the count, so a block of at most four line feeds (nearly
  // every block of a stream) takes no branch on how many it holds, as a search for the
  // next line feed a word at a time would.
  [[gnu::always_inline]] void add(std::uint64_t mask, std::size_t offset) {
    if (count + 64 > capacity) grow();
    std::uint32_t* const to = at.get() + count;
    const auto base = static_cast<std::uint32_t>(offset);
    const std::size_t found = ones(mask);
    // The top bit keeps each count of trailing zeros defined once the line feeds run out;
    // what it writes there lies past `found` and is overwritten.
    std::uint64_t rest = mask;
    for (int i = 0; i < 4; ++i) {
      to[i] = base + static_cast<std::uint32_t>(__builtin_ctzll(rest | (std::uint64_t{1} << 63)));
      rest &= rest - 1;
    }
    for (std::size_t i = 4; i < found; ++i) {
      to[i] = base + static_cast<std::uint32_t>(__builtin_ctzll(rest));
      rest &= rest - 1;
    }
    count += found;
  }

  // The count of set bits, without a branch or a library call.
  [[gnu::always_inline]] static std::size_t ones(std::uint64_t bits) {
    bits = bits - ((bits >> 1) & 0x5555555555555555ULL);
    bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<std::size_t>((bits * 0x0101010101010101ULL) >> 56);
  }

  void grow() {
    const std::size_t more = std::max<std::size_t>(1024, 2 * capacity);
    auto grown = std::make_unique_for_overwrite<std::uint32_t[]>(more);
    if (count > 0) std::memcpy(grown.get(), at.get(), count * sizeof(std::uint32_t));
    at = std::move(grown);
    capacity = more;
  }
};

// Copies `size` bytes from `in` to `out`, listing in `feeds` where its line feeds are, and
// noting which of the bytes the decoder would otherwise look for line by line the piece
// holds.
PieceBytes copyNotingBytes(const char* in, char* out, std::size_t size, FeedList& feeds) {
  std::size_t i = 0;
  PieceBytes noted;
#if defined(__SSE2__)
  __m128i high = _mm_setzero_si128();
  __m128i returns = _mm_setzero_si128();
  __m128i nuls = _mm_setzero_si128();
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  const auto note = [&](__m128i bytes) {
    high = _mm_or_si128(high, bytes);
    returns = _mm_or_si128(returns, _mm_cmpeq_epi8(bytes, cr));
    nuls = _mm_or_si128(nuls, _mm_cmpeq_epi8(bytes, zero));
    return static_cast<std::uint64_t>(
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))));
  };
  for (; i + 64 <= size; i += 64) {
    const auto* from = reinterpret_cast<const __m128i*>(in + i);
    auto* to = reinterpret_cast<__m128i*>(out + i);
    const __m128i a = _mm_loadu_si128(from);
    const __m128i b = _mm_loadu_si128(from + 1);
    const __m128i c = _mm_loadu_si128(from + 2);
    const __m128i d = _mm_loadu_si128(from + 3);
    _mm_storeu_si128(to, a);
    _mm_storeu_si128(to + 1, b);
    _mm_storeu_si128(to + 2, c);
    _mm_storeu_si128(to + 3, d);
    feeds.add(note(a) | note(b) << 16 | note(c) << 32 | note(d) << 48, i);
  }
  noted.nonASCII = _mm_movemask_epi8(high) != 0;
  noted.carriageReturn = _mm_movemask_epi8(returns) != 0;
  noted.nul = _mm_movemask_epi8(nuls) != 0;
#endif
  for (; i < size; i += 64) {
    const std::size_t block = std::min<std::size_t>(64, size - i);
    std::uint64_t mask = 0;
    for (std::size_t j = 0; j < block; ++j) {
      const char c = in[i + j];
      out[i + j] = c;
      if (c == '\n') mask |= std::uint64_t{1} << j;
      noted.nonASCII = noted.nonASCII || static_cast<unsigned char>(c) >= 0x80;
      noted.carriageReturn = noted.carriageReturn || c == '\r';
      noted.nul = noted.nul || c == '\0';
    }
    feeds.add(mask, i);
  }
  return noted;
}

}  // namespace

void ServerSentEventDecoder::startPiece(std::string_view piece, ServerSentEventBatch& batch) {
  // The piece is copied whole into the batch, whose events point into it, noting on the
  // way whether it holds a byte above 0x7F, a carriage return or a NUL, so lines of a piece
  // without one are not searched for it; the line feeds are found in the copy as the lines
  // are read.
  const std::size_t size = piece.size();
  if (batch.bytesCapacity_ < size) {
    const std::size_t capacity = std::max({size, 2 * batch.bytesCapacity_, std::size_t{16'384}});
    batch.bytes_ = std::make_unique_for_overwrite<char[]>(capacity);
    batch.bytesCapacity_ = capacity;
  }
  batch.bytesSize_ = size;
  batch.side_.clear();
  batch.count_ = 0;
  char* const out = batch.bytes_.get();
  FeedList feeds{feedsAt_, feedsCapacity_};
  const PieceBytes noted = copyNotingBytes(piece.data(), out, size, feeds);
  feedCount_ = feeds.count;
  const bool nonASCII = noted.nonASCII;
  pieceHasReturn_ = noted.carriageReturn;
  pieceHasNUL_ = noted.nul;

  // The lines that begin and end in this piece are checked as one text: a line feed never
  // falls inside a UTF-8 sequence, so the text is well-formed exactly when each line is.
  std::size_t from = 0;
  std::size_t to = 0;
  if (feedCount_ > 0) {
    if (!pending_.empty()) from = feedsAt_[0] + std::size_t{1};
    to = feedsAt_[feedCount_ - 1];
  } else if (!pending_.empty()) {
    from = size;
  }
  checkedFrom_ = from >= to || !nonASCII ||
                         ServerSentEventLines::isPlainText(std::string_view(out + from, to - from))
                     ? from
                     : std::string_view::npos;
}

ServerSentEventDecoder::Line ServerSentEventDecoder::readLine(std::string_view line,
                                                              std::size_t start,
                                                              ServerSentEventBatch& batch) {
  if (line.empty()) {
    if (dataLines_ > 0) return Line::dispatch;
    named_ = false;
    return Line::field;
  }
  if (line.front() == ':') return line == ": connected" ? Line::connected : Line::field;

  // The line as the batch holds it: in place when it lies in the piece and is known to be
  // well-formed, else (begun in an earlier piece, or repaired) in the side text.
  Span span;
  std::string_view text = line;
  if (start != std::string_view::npos &&
      (start >= checkedFrom_ || ServerSentEventLines::isPlainText(line))) {
    span = {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(line.size())};
  } else {
    span = ServerSentEventLines::isPlainText(line)
               ? addToSide(batch, line)
               : addToSide(batch, ServerSentEventLines::repairedUTF8(line));
    text = batch.text(span);
  }

  const FieldLine field = readFieldLine(text);
  const std::string_view value = field.value;
  const Span valueSpan{span.start + static_cast<std::uint32_t>(value.data() - text.data()),
                       static_cast<std::uint32_t>(value.size())};
  if (field.kind == FieldKind::data) {
    const std::size_t size = dataSize_ + (dataLines_ > 0 ? 1 : 0) + value.size();
    if (size > maxData) return Line::dataTooLong;
    if (dataLines_ == 0) {
      dataSpan_ = valueSpan;
    } else {
      if (!dataJoined_) {
        joined_.assign(batch.text(dataSpan_));
        dataJoined_ = true;
      }
      joined_ += '\n';
      joined_ += value;
    }
    ++dataLines_;
    dataSize_ = size;
  } else if (field.kind == FieldKind::event) {
    named_ = !value.empty();
    nameInBatch_ = true;
    nameSpan_ = valueSpan;
  } else if (field.kind == FieldKind::id) {
    // Ids are short: a plain look at each byte beats a library search, and a line of a
    // piece that holds no NUL needs none.
    if ((start != std::string_view::npos && !pieceHasNUL_) ||
        std::find(value.begin(), value.end(), '\0') == value.end()) {
      hasID_ = true;
      idInBatch_ = true;
      idSpan_ = valueSpan;
    }
  }
  return Line::field;
}

std::string_view ServerSentEventDecoder::pendingName(const ServerSentEventBatch& batch) const noexcept {
  if (!named_) return "message";
  return nameInBatch_ ? batch.text(nameSpan_) : std::string_view(nameText_);
}

void ServerSentEventDecoder::dispatch(ServerSentEventBatch& batch) {
  ServerSentEventBatch::Record record;
  if (!hasID_) {
    record.id.start = ServerSentEventBatch::kNoID;
  } else if (idInBatch_) {
    record.id = idSpan_;
  } else {
    if (!idCarried_) idCarried_ = addToSide(batch, idText_);
    record.id = *idCarried_;
  }
  if (named_) record.event = nameInBatch_ ? nameSpan_ : addToSide(batch, nameText_);
  if (dataJoined_) {
    record.data = addToSide(batch, joined_);
    emptyKeepingUsualStorage(joined_);
  } else {
    record.data = dataSpan_;
  }
  batch.add(record);
  named_ = false;
  dataLines_ = 0;
  dataSize_ = 0;
  dataJoined_ = false;
}

bool ServerSentEventDecoder::act(Line line, ServerSentEventBatch& batch, Watch& watch,
                                 Outcome& outcome) {
  switch (line) {
    case Line::field:
      return true;
    case Line::connected:
      watch.connected();
      return true;
    case Line::dispatch:
      if (!watch.dispatching(pendingName(batch))) {
        outcome = Outcome::stopped;
        return false;
      }
      dispatch(batch);
      return true;
    case Line::dataTooLong:
      outcome = Outcome::dataTooLong;
      return false;
  }
  return true;
}

ServerSentEventDecoder::Outcome ServerSentEventDecoder::decode(std::string_view piece,
                                                               ServerSentEventBatch& batch,
                                                               Watch& watch) {
  constexpr std::size_t bound = ServerSentEventParser::maxLine;
  startPiece(piece, batch);
  const char* const bytes = batch.bytes_.get();
  const std::size_t size = batch.bytesSize_;
  // The piece's line feeds in order, one for each line, as the copy listed them.
  const std::uint32_t* const feeds = feedsAt_.get();
  const std::size_t feedCount = feedCount_;
  std::size_t next = 0;
  const auto finish = [&](Outcome outcome) {
    endPiece(batch);
    return outcome;
  };
  Outcome outcome = Outcome::more;
  std::size_t start = 0;
  // A line begun in an earlier piece ends at this piece's first line feed, if it has one.
  // A line's bound counts its bytes before the line feed, a carriage return among them.
  if (!pending_.empty()) {
    if (feedCount == 0) {
      if (pending_.size() + size > bound) return finish(Outcome::lineTooLong);
      pending_.append(bytes, size);
      return finish(Outcome::more);
    }
    const std::size_t feed = feeds[next++];
    if (pending_.size() + feed > bound) return finish(Outcome::lineTooLong);
    pending_.append(bytes, feed);
    std::string_view line = pending_;
    if (line.back() == '\r') line.remove_suffix(1);
    const bool goOn = act(readLine(line, std::string_view::npos, batch), batch, watch, outcome);
    pending_.clear();
    if (!goOn) return finish(outcome);
    start = feed + 1;
  }
  // A line that begins in a piece of at most `bound` bytes holds fewer than `bound`.
  const bool longLines = size > bound;
  const bool returns = pieceHasReturn_;
  const std::size_t inPlaceFrom = checkedFrom_;
  for (; next < feedCount; ++next) {
    const std::size_t feed = feeds[next];
    if (longLines && feed - start > bound) return finish(Outcome::lineTooLong);
    const std::size_t lineStart = start;
    const std::size_t length = (returns && feed > start && bytes[feed - 1] == '\r' ? feed - 1 : feed) - start;
    const char* const line = bytes + lineStart;
    start = feed + 1;
    if (length == 0) {
      if (dataLines_ == 0) {
        named_ = false;
        continue;
      }
      if (!watch.dispatching(pendingName(batch))) return finish(Outcome::stopped);
      dispatch(batch);
      continue;
    }
    // The field lines a stream is made of, in place and known to be well-formed, are read
    // here without splitting the line in general: the first data line of an event, an id
    // (in a piece without NUL) and a name. The rest goes through readLine().
    if (lineStart >= inPlaceFrom) {
      std::size_t valueAt = 0;
      FieldKind kind = FieldKind::other;
      if (line[0] == 'd') {
        if (length >= 5 && line[4] == ':' && std::memcmp(line, "data", 4) == 0 && dataLines_ == 0) {
          kind = FieldKind::data;
          valueAt = 5;
        }
      } else if (line[0] == 'i') {
        if (length >= 3 && line[1] == 'd' && line[2] == ':' && !pieceHasNUL_) {
          kind = FieldKind::id;
          valueAt = 3;
        }
      } else if (line[0] == 'e') {
        if (length >= 6 && line[5] == ':' && std::memcmp(line, "event", 5) == 0) {
          kind = FieldKind::event;
          valueAt = 6;
        }
      }
      if (kind != FieldKind::other) {
        if (valueAt < length && line[valueAt] == ' ') ++valueAt;
        const Span value{static_cast<std::uint32_t>(lineStart + valueAt),
                         static_cast<std::uint32_t>(length - valueAt)};
        if (kind == FieldKind::data) {
          // The first data line of an event: it is shorter than a line, far below maxData.
          dataSpan_ = value;
          dataLines_ = 1;
          dataSize_ = value.length;
        } else if (kind == FieldKind::id) {
          hasID_ = true;
          idInBatch_ = true;
          idSpan_ = value;
        } else {
          named_ = value.length != 0;
          nameInBatch_ = true;
          nameSpan_ = value;
        }
        continue;
      }
    }
    if (!act(readLine(std::string_view(line, length), lineStart, batch), batch, watch, outcome)) {
      return finish(outcome);
    }
  }
  if (longLines && size - start > bound) return finish(Outcome::lineTooLong);
  pending_.assign(bytes + start, size - start);
  return finish(Outcome::more);
}

void ServerSentEventDecoder::endPiece(ServerSentEventBatch& batch) {
  // The list of line feeds of a piece of unusually many lines is given back.
  if (feedsCapacity_ * sizeof(std::uint32_t) > kKeptStorage) {
    feedsAt_.reset();
    feedsCapacity_ = 0;
  }
  feedCount_ = 0;
  // What the next piece still needs of this one moves out of the batch.
  if (idInBatch_) {
    idText_.assign(batch.text(idSpan_));
    idInBatch_ = false;
  }
  idCarried_.reset();
  if (named_ && nameInBatch_) nameText_.assign(batch.text(nameSpan_));
  nameInBatch_ = false;
  if (dataLines_ > 0 && !dataJoined_) {
    joined_.assign(batch.text(dataSpan_));
    dataJoined_ = true;
  }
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
