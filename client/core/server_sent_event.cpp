#include "client/core/server_sent_event.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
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

// Whether an id line's value becomes the last id: one holding NUL is ignored. `plain`: the
// line is known to hold no NUL. Ids are short: a plain look at each byte beats a library
// search.
[[gnu::always_inline]] inline bool takesID(std::string_view value, bool plain) noexcept {
  return plain || std::find(value.begin(), value.end(), '\0') == value.end();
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
  if (recordsCapacity_ > kKeptStorage / sizeof(Record)) {
    records_.reset();
    recordsCapacity_ = 0;
  }
  count_ = 0;
}

void ServerSentEventBatch::growRecords() {
  const std::size_t capacity = std::max<std::size_t>(64, 2 * recordsCapacity_);
  auto grown = std::make_unique_for_overwrite<Record[]>(capacity);
  std::copy(records_.get(), records_.get() + count_, grown.get());
  records_ = std::move(grown);
  recordsCapacity_ = capacity;
}

ServerSentEventDecoder::Span ServerSentEventDecoder::addToSide(ServerSentEventBatch& batch,
                                                               std::string_view text) {
  const auto start = static_cast<std::uint32_t>(batch.side_.size());
  batch.side_.append(text);
  return {start | ServerSentEventBatch::kSide, static_cast<std::uint32_t>(text.size())};
}

namespace {

// The blocks of 64 bytes one scan copies and looks at before their lines are read: 1 KiB,
// which the lines are read from while it is still in the nearest cache.
constexpr std::size_t kScanBlocks = 16;

// Copies `blocks` (at most kScanBlocks) blocks of 64 bytes from `in` to `out`, setting bit i
// of feeds[b] when byte i of block b is a line feed; bit b of the result is set when block b
// holds a byte above 0x7F or a NUL. One for each instruction set the machine may have.
using ScanBlocks = std::uint64_t (*)(const char* in, char* out, std::size_t blocks,
                                     std::uint64_t* feeds);

// A byte at a time, where no vector instructions are known; also the last bytes of a piece.
std::uint64_t scanBytes(const char* in, char* out, std::size_t size, std::uint64_t& feeds) {
  feeds = 0;
  bool special = false;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = in[i];
    out[i] = c;
    if (c == '\n') feeds |= std::uint64_t{1} << i;
    special = special || c == '\0' || static_cast<unsigned char>(c) >= 0x80;
  }
  return special ? 1 : 0;
}

#if defined(__SSE2__)
std::uint64_t scanBlocksSSE2(const char* in, char* out, std::size_t blocks, std::uint64_t* feeds) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  std::uint64_t specialBlocks = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    const auto* from = reinterpret_cast<const __m128i*>(in + 64 * b);
    auto* to = reinterpret_cast<__m128i*>(out + 64 * b);
    const __m128i w = _mm_loadu_si128(from);
    const __m128i x = _mm_loadu_si128(from + 1);
    const __m128i y = _mm_loadu_si128(from + 2);
    const __m128i z = _mm_loadu_si128(from + 3);
    _mm_storeu_si128(to, w);
    _mm_storeu_si128(to + 1, x);
    _mm_storeu_si128(to + 2, y);
    _mm_storeu_si128(to + 3, z);
    const auto found = [lf](__m128i bytes) {
      return static_cast<std::uint64_t>(
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))));
    };
    feeds[b] = found(w) | found(x) << 16 | found(y) << 32 | found(z) << 48;
    // A NUL compares equal to zero, whose 0xFF sets the sign bit as a byte above 0x7F does.
    const auto special = [zero](__m128i bytes) {
      return _mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, zero));
    };
    const __m128i any = _mm_or_si128(_mm_or_si128(special(w), special(x)),
                                     _mm_or_si128(special(y), special(z)));
    specialBlocks |= static_cast<std::uint64_t>(_mm_movemask_epi8(any) != 0) << b;
  }
  return specialBlocks;
}
#endif

#if defined(__x86_64__)
[[gnu::target("avx2")]] std::uint64_t scanBlocksAVX2(const char* in, char* out,
                                                     std::size_t blocks, std::uint64_t* feeds) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i zero = _mm256_setzero_si256();
  std::uint64_t specialBlocks = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    const auto* from = reinterpret_cast<const __m256i*>(in + 64 * b);
    auto* to = reinterpret_cast<__m256i*>(out + 64 * b);
    const __m256i low = _mm256_loadu_si256(from);
    const __m256i high = _mm256_loadu_si256(from + 1);
    _mm256_storeu_si256(to, low);
    _mm256_storeu_si256(to + 1, high);
    feeds[b] = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, lf))) |
               static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                   _mm256_movemask_epi8(_mm256_cmpeq_epi8(high, lf))))
                   << 32;
    const __m256i any = _mm256_or_si256(
        _mm256_or_si256(low, _mm256_cmpeq_epi8(low, zero)),
        _mm256_or_si256(high, _mm256_cmpeq_epi8(high, zero)));
    specialBlocks |= static_cast<std::uint64_t>(_mm256_movemask_epi8(any) != 0) << b;
  }
  return specialBlocks;
}
#endif

#if !defined(__SSE2__)
std::uint64_t scanBlocksBytes(const char* in, char* out, std::size_t blocks,
                              std::uint64_t* feeds) {
  std::uint64_t specialBlocks = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    specialBlocks |= scanBytes(in + 64 * b, out + 64 * b, 64, feeds[b]) << b;
  }
  return specialBlocks;
}
#endif

// The scan of the machine's widest vector instructions, and that of the narrowest the build
// allows.
ScanBlocks widestScan() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return scanBlocksAVX2;
#endif
#if defined(__SSE2__)
  return scanBlocksSSE2;
#else
  return scanBlocksBytes;
#endif
}

ScanBlocks narrowestScan() {
#if defined(__SSE2__)
  return scanBlocksSSE2;
#else
  return scanBlocksBytes;
#endif
}

// The scan every decoder runs: the widest unless a test asked for the other.
std::atomic<ScanBlocks>& chosenScan() {
  static std::atomic<ScanBlocks> scan{widestScan()};
  return scan;
}

}  // namespace

// Copies a piece into its batch a scan of up to 1 KiB at a time and hands out the offsets of
// its line feeds in order, those of a scan as soon as it is copied; notes on the way where
// the last block of 64 bytes holding a byte above 0x7F or a NUL ends, so a line that begins
// after it is known to be ASCII without a NUL.
class ServerSentEventDecoder::PieceScan {
 public:
  // `feeds` has room for kScanBlocks masks.
  PieceScan(const char* in, char* out, std::size_t size, std::uint64_t* feeds)
      : in_(in), out_(out), size_(size), scanFeeds_(feeds) {}

  // The offset of the next line feed; false once the whole piece is copied without one.
  [[gnu::always_inline]] bool next(std::size_t& feed) {
    while (feeds_ == 0) {
      if (nextBlock_ == scanBlockCount_ && !scan()) return false;
      block_ = scanStart_ + 64 * nextBlock_;
      if ((specialBlocks_ >> nextBlock_ & 1) != 0) specialEnd_ = block_ + 64;
      feeds_ = scanFeeds_[nextBlock_++];
    }
    feed = block_ + static_cast<unsigned>(__builtin_ctzll(feeds_));
    feeds_ &= feeds_ - 1;
    return true;
  }

  // Where the last block holding a byte above 0x7F or a NUL ends, among those handed out.
  [[nodiscard]] std::size_t specialEnd() const noexcept { return specialEnd_; }

 private:
  // Copies the next blocks; false at the end of the piece.
  [[gnu::always_inline]] bool scan() {
    const ScanBlocks scanBlocks = chosenScan().load(std::memory_order_relaxed);
    if (scanned_ >= size_) return false;
    scanStart_ = scanned_;
    nextBlock_ = 0;
    const std::size_t whole = std::min((size_ - scanned_) / 64, kScanBlocks);
    if (whole > 0) {
      specialBlocks_ = scanBlocks(in_ + scanned_, out_ + scanned_, whole, scanFeeds_);
      scanBlockCount_ = whole;
      scanned_ += 64 * whole;
    } else {
      // The last bytes, fewer than 64, as one block.
      specialBlocks_ = scanBytes(in_ + scanned_, out_ + scanned_, size_ - scanned_, scanFeeds_[0]);
      scanBlockCount_ = 1;
      scanned_ = size_;
    }
    return true;
  }

  const char* const in_;
  char* const out_;
  const std::size_t size_;
  std::uint64_t* const scanFeeds_;
  // The bytes scanned, where the last scan began and how many blocks it made.
  std::size_t scanned_ = 0;
  std::size_t scanStart_ = 0;
  std::size_t scanBlockCount_ = 0;
  std::uint64_t specialBlocks_ = 0;
  // The next block of the scan, the offset of the one whose feeds are handed out, and those
  // not handed out yet.
  std::size_t nextBlock_ = 0;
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

bool ServerSentEventDecoder::addDataLine(Gathering& gathering, std::string_view value,
                                         Span valueSpan, const ServerSentEventBatch& batch) {
  switch (gathering.gathered) {
    case Gathering::Data::none:
      // One line is shorter than a line's bound, far below maxData.
      gathering.data = valueSpan;
      gathering.gathered = Gathering::Data::inBatch;
      return true;
    case Gathering::Data::inBatch:
      joined_.assign(batch.text(gathering.data));
      gathering.gathered = Gathering::Data::joined;
      [[fallthrough]];
    case Gathering::Data::joined:
      break;
  }
  if (joined_.size() + 1 + value.size() > maxData) return false;
  joined_ += '\n';
  joined_ += value;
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
    if (!addDataLine(gathering, value, valueSpan, batch)) {
      outcome = Outcome::dataTooLong;
      return false;
    }
  } else if (field.kind == FieldKind::event) {
    gathering.event = valueSpan;
  } else if (field.kind == FieldKind::id && takesID(value, plain)) {
    gathering.id = valueSpan;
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
    // The lines a stream is made of are read here without splitting the line in general:
    // data lines, an id, a name and a comment, each well-formed (ASCII without a NUL, known
    // from the scan, or else checked here) and so read in place. The rest goes through
    // readLine().
    const bool plain = lineStart >= scan.specialEnd();
    if (plain || ServerSentEventLines::isPlainText(std::string_view(line, length))) {
      std::size_t valueAt = 0;
      FieldKind kind = FieldKind::other;
      switch (line[0]) {
        case 'd':
          if (length >= 5 && line[4] == ':' && std::memcmp(line, "data", 4) == 0) {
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
        const std::string_view valueText(line + valueAt, length - valueAt);
        const Span value{static_cast<std::uint32_t>(lineStart + valueAt),
                         static_cast<std::uint32_t>(valueText.size())};
        if (kind == FieldKind::data) {
          if (!addDataLine(gathering, valueText, value, batch)) return Outcome::dataTooLong;
        } else if (kind == FieldKind::id) {
          if (takesID(valueText, plain)) gathering.id = value;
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
  std::uint64_t feeds[kScanBlocks];
  PieceScan scan(piece.data(), batch.bytes_.get(), piece.size(), feeds);
  const Outcome outcome = readPiece(gathering, scan, piece, batch, watch);
  endPiece(gathering, batch);
  return outcome;
}

void server_sent_event_internal::useWidestScan(bool widest) noexcept {
  chosenScan().store(widest ? widestScan() : narrowestScan(), std::memory_order_relaxed);
}

bool ServerSentEventLines::isPlainText(std::string_view line) noexcept {
  // Many bytes at a time: a line is nearly always ASCII (JSON data). Every byte before `i`
  // is ASCII, so a sequence of UTF-8 starts at `i` at the earliest.
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 64 <= line.size(); i += 64) {
    const auto* at = reinterpret_cast<const __m128i*>(line.data() + i);
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
                                     _mm_or_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3)));
    if (_mm_movemask_epi8(any) != 0) return text::isValidUTF8(line.substr(i));
  }
#endif
  for (; i + 8 <= line.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, line.data() + i, sizeof word);
    if ((word & 0x8080808080808080ULL) != 0) return text::isValidUTF8(line.substr(i));
  }
  for (; i < line.size(); ++i) {
    if (static_cast<unsigned char>(line[i]) >= 0x80) return text::isValidUTF8(line.substr(i));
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
