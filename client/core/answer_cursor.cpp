#include "client/core/answer_cursor.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

namespace {

namespace od = simdjson::ondemand;

// The deepest nesting the walk follows; JSONValue::parse decides about deeper text.
constexpr std::size_t kMaxDepth = 1000;
// Answers above this size get a parser and a buffer of their own, so no thread keeps a huge
// one (as JSONValue::parse does).
constexpr std::size_t kKeptCapacity = 16 * 1024 * 1024;
// Keys up to this long are compared in place, reading past their end into the text or its
// padding (the text's bytes after a key are at least its closing quote and the padding).
constexpr std::size_t kQuickKey = 32;
static_assert(kQuickKey < simdjson::SIMDJSON_PADDING);
static_assert(AnswerCursor::padding == simdjson::SIMDJSON_PADDING);

[[noreturn]] void unsure() { throw AnswerCursor::Unsure{}; }

void check(simdjson::error_code error) {
  if (error != simdjson::SUCCESS) [[unlikely]] unsure();
}

std::string_view trimTrailingSpace(std::string_view token) noexcept {
  while (!token.empty()) {
    const char c = token.back();
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    token.remove_suffix(1);
  }
  return token;
}

// The bytes of a key as they stand in the text, up to its closing quote; Unsure for a key
// with an escape or a byte past ASCII (its canonical form is not its bytes).
std::string_view plainKey(const od::raw_json_string& key) {
  const char* const start = key.raw();
  const char* at = start;
  for (;; ++at) {
    const auto c = static_cast<unsigned char>(*at);
    if (c == '"') break;
    if (c == '\\' || c >= 0x80) [[unlikely]] unsure();
  }
  return {start, static_cast<std::size_t>(at - start)};
}

// Checks `value` and everything inside it as JSONValue::parse reads it, making nothing.
void validate(od::value& value, std::size_t depth) {
  if (depth > kMaxDepth) unsure();
  od::json_type type{};
  check(value.type().get(type));
  switch (type) {
    case od::json_type::array: {
      od::array array;
      check(value.get_array().get(array));
      for (auto element : array) {
        check(element.error());
        validate(element.value_unsafe(), depth + 1);
      }
      return;
    }
    case od::json_type::object: {
      od::object object;
      check(value.get_object().get(object));
      for (auto result : object) {
        check(result.error());
        od::field& field = result.value_unsafe();
        const char* const start = field.key().raw();
        const char* at = start;
        while (*at != '"' && *at != '\\') ++at;
        if (*at == '\\') {
          std::string_view key;
          check(field.unescaped_key().get(key));
        }
        validate(field.value(), depth + 1);
      }
      return;
    }
    case od::json_type::number: {
      const std::string_view token = value.raw_json_token();
      try {
        static_cast<void>(json_internal::readNumberToken(trimTrailingSpace(token)));
      } catch (const DecodingError&) {
        unsure();
      }
      return;
    }
    case od::json_type::string: {
      const std::string_view token = value.raw_json_token();
      if (std::memchr(token.data(), '\\', token.size()) != nullptr) {
        std::string_view text;
        check(value.get_string().get(text));
      }
      return;
    }
    case od::json_type::boolean: {
      bool flag = false;
      check(value.get_bool().get(flag));
      return;
    }
    case od::json_type::null: {
      bool null = false;
      check(value.is_null().get(null));
      if (!null) unsure();
      return;
    }
    default:
      unsure();
  }
}

// One open array or object: its iterator and end, as a range-for over it keeps them. Made
// member by member (each iterator starts empty), not zeroed whole: one is made per record.
struct Frame {
  explicit Frame(bool array) noexcept : isArray(array) {}
  bool isArray;
  bool started = false;
  od::array_iterator element;
  od::array_iterator elementsEnd;
  od::object_iterator member;
  od::object_iterator membersEnd;
};

std::uint64_t& openedWalks() {
  thread_local std::uint64_t count = 0;
  return count;
}

std::uint64_t& inPlaceWalks() {
  thread_local std::uint64_t count = 0;
  return count;
}

std::uint64_t& unsureWalks() {
  thread_local std::uint64_t count = 0;
  return count;
}

}  // namespace

struct AnswerCursor::State {
  bool busy = false;
  // The text, copied with the padding simdjson reads past its end.
  std::unique_ptr<char[]> buffer;
  std::size_t capacity = 0;
  od::parser parser;
  std::unique_ptr<od::parser> ownParser;
  od::document document;
  // Whether the current value is the root, entered through the document (which checks that
  // the text closes it), or else `current`.
  bool atRoot = false;
  od::value current;
  // The current value's token as the walk found it (white space after it included): its
  // first byte tells its kind, and a scalar's token is its text.
  std::string_view token;
  std::vector<Frame> frames;

  void makeCurrent(od::value value) noexcept {
    current = value;
    token = current.raw_json_token();
  }

  // Keeps no huge buffer or parser past the walk that needed it.
  void release() noexcept {
    if (capacity > kKeptCapacity + simdjson::SIMDJSON_PADDING) {
      buffer.reset();
      capacity = 0;
    }
    ownParser.reset();
    frames.clear();
    atRoot = false;
    busy = false;
  }
};

AnswerCursor::AnswerCursor(std::string_view json, std::size_t roomAfter) {
  thread_local State state;
  if (state.busy) return;
  state.busy = true;
  try {
    const char* text = json.data();
    std::size_t readable = json.size() + roomAfter;
    if (roomAfter < simdjson::SIMDJSON_PADDING) {
      const std::size_t needed = json.size() + simdjson::SIMDJSON_PADDING;
      if (state.capacity < needed) {
        state.buffer.reset();
        state.buffer = std::make_unique_for_overwrite<char[]>(needed);
        state.capacity = needed;
      }
      char* const copy = state.buffer.get();
      if (!json.empty()) std::memcpy(copy, json.data(), json.size());
      std::memset(copy + json.size(), 0, simdjson::SIMDJSON_PADDING);
      text = copy;
      readable = state.capacity;
    } else {
      ++inPlaceWalks();
    }
    od::parser* parser = &state.parser;
    if (json.size() > kKeptCapacity) {
      state.ownParser = std::make_unique<od::parser>();
      parser = state.ownParser.get();
    }
    od::json_type type{};
    if (parser->iterate(text, json.size(), readable).get(state.document) != simdjson::SUCCESS ||
        state.document.type().get(type) != simdjson::SUCCESS ||
        (type != od::json_type::array && type != od::json_type::object)) {
      state.release();
      return;
    }
    state.atRoot = true;
  } catch (...) {
    state.release();
    throw;
  }
  state_ = &state;
  ++openedWalks();
}

AnswerCursor::~AnswerCursor() {
  if (state_ != nullptr) state_->release();
}

namespace {

// The kind of a value told by the first byte of its token; Unsure for a byte no value starts
// with.
AnswerCursor::Kind kindOf(std::string_view token) {
  using Kind = AnswerCursor::Kind;
  switch (token.empty() ? '\0' : token.front()) {
    case '[': return Kind::array;
    case '{': return Kind::object;
    case '"': return Kind::string;
    case 't':
    case 'f': return Kind::boolean;
    case 'n': return Kind::null;
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': return Kind::number;
    default: unsure();
  }
}

}  // namespace

AnswerCursor::Kind AnswerCursor::kind() {
  if (state_->atRoot) unsure();
  return kindOf(state_->token);
}

std::string_view AnswerCursor::string() {
  if (state_->atRoot || kindOf(state_->token) != Kind::string) unsure();
  const std::string_view quoted = trimTrailingSpace(state_->token);
  // A string token runs to its closing quote: at least two bytes.
  if (quoted.size() < 2) unsure();
  const std::string_view content = quoted.substr(1, quoted.size() - 2);
  if (std::memchr(content.data(), '\\', content.size()) == nullptr) return content;
  std::string_view text;
  check(state_->current.get_string().get(text));
  return text;
}

double AnswerCursor::number() {
  if (state_->atRoot || kindOf(state_->token) != Kind::number) unsure();
  try {
    return json_internal::readNumberToken(trimTrailingSpace(state_->token));
  } catch (const DecodingError&) {
    unsure();
  }
}

bool AnswerCursor::boolean() {
  if (state_->atRoot) unsure();
  bool flag = false;
  check(state_->current.get_bool().get(flag));
  return flag;
}

bool AnswerCursor::takeNull() {
  if (state_->atRoot) unsure();
  if (kindOf(state_->token) != Kind::null) return false;
  bool null = false;
  check(state_->current.is_null().get(null));
  if (!null) unsure();
  return true;
}

std::string_view AnswerCursor::raw() {
  if (state_->atRoot) unsure();
  od::value& value = state_->current;
  const Kind type = kindOf(state_->token);
  std::string_view text;
  if (type == Kind::object) {
    od::object object;
    check(value.get_object().get(object));
    check(object.raw_json().get(text));
  } else if (type == Kind::array) {
    od::array array;
    check(value.get_array().get(array));
    check(array.raw_json().get(text));
  } else {
    text = trimTrailingSpace(state_->token);
  }
  return text;
}

void AnswerCursor::skip() {
  if (state_->atRoot) unsure();
  validate(state_->current, state_->frames.size() + 1);
}

void AnswerCursor::enterArray() {
  if (state_->frames.size() >= kMaxDepth) unsure();
  od::array array;
  if (std::exchange(state_->atRoot, false)) {
    check(state_->document.get_array().get(array));
  } else {
    check(state_->current.get_array().get(array));
  }
  Frame& frame = state_->frames.emplace_back(true);
  check(array.begin().get(frame.element));
  check(array.end().get(frame.elementsEnd));
}

bool AnswerCursor::nextElement() {
  Frame& frame = state_->frames.back();
  if (frame.started) {
    ++frame.element;
  } else {
    frame.started = true;
  }
  if (!(frame.element != frame.elementsEnd)) {
    state_->frames.pop_back();
    return false;
  }
  od::value element;
  check((*frame.element).get(element));
  state_->makeCurrent(element);
  return true;
}

void AnswerCursor::enterObject() {
  if (state_->frames.size() >= kMaxDepth) unsure();
  od::object object;
  if (std::exchange(state_->atRoot, false)) {
    check(state_->document.get_object().get(object));
  } else {
    check(state_->current.get_object().get(object));
  }
  Frame& frame = state_->frames.emplace_back(false);
  check(object.begin().get(frame.member));
  check(object.end().get(frame.membersEnd));
}

namespace {

// Moves the walk `state` is on to the next member of its current object whose key
// `placeOf(key)` places in `keys` (a place below keys.size()), and makes that member's value
// current; members with other keys are checked and skipped. The key at `expected` is tried
// first, by its bytes where they lie: a listed key is plain ASCII, so a key matching it byte
// for byte up to its closing quote is plain too; any other key is looked at whole. False at
// the object's end (the object is left).
template <typename State, typename PlaceOf>
bool nextPlacedMember(State& state, std::span<const std::string_view> keys,
                      std::size_t expected, std::size_t& index, PlaceOf&& placeOf) {
  Frame& frame = state.frames.back();
  if (frame.started) {
    ++frame.member;
  } else {
    frame.started = true;
  }
  const std::size_t depth = state.frames.size() + 1;
  const std::size_t count = keys.size();
  for (;; ++frame.member) {
    if (!(frame.member != frame.membersEnd)) {
      state.frames.pop_back();
      return false;
    }
    auto result = *frame.member;
    check(result.error());
    od::field& field = result.value_unsafe();
    if (expected < count && keys[expected].size() <= kQuickKey) {
      const char* const raw = field.key().raw();
      const std::string_view key = keys[expected];
      if (std::memcmp(raw, key.data(), key.size()) == 0 && raw[key.size()] == '"') {
        index = expected;
        state.makeCurrent(field.value());
        return true;
      }
    }
    const std::size_t place = placeOf(plainKey(field.key()));
    if (place < count) {
      index = place;
      state.makeCurrent(field.value());
      return true;
    }
    validate(field.value(), depth);
  }
}

}  // namespace

bool AnswerCursor::nextMember(const std::string_view* keys, std::size_t count,
                              std::size_t& index) {
  const std::span<const std::string_view> listed(keys, count);
  // The key after the last one found first: members mostly come in one order.
  const std::size_t next = index + 1 < count ? index + 1 : 0;
  return nextPlacedMember(*state_, listed, next, index, [listed](std::string_view key) {
    const auto found = std::find(listed.begin(), listed.end(), key);
    return static_cast<std::size_t>(found - listed.begin());
  });
}

const char* AnswerCursor::valueStart() {
  if (state_->atRoot) unsure();
  return state_->token.data();
}

std::string_view AnswerCursor::textFrom(const char* start) {
  const char* location = nullptr;
  check(state_->document.current_location().get(location));
  if (location < start) unsure();
  return trimTrailingSpace({start, static_cast<std::size_t>(location - start)});
}

std::size_t AnswerCursor::depth() const noexcept { return state_->frames.size(); }

bool AnswerCursor::nextMember(const KeyPlaces& keys, std::size_t expected, std::size_t& index) {
  return nextPlacedMember(*state_, keys.keys(), expected, index,
                          [&keys](std::string_view key) { return keys.placeOf(key); });
}

void AnswerCursor::finish() {
  if (state_->atRoot || !state_->frames.empty()) unsure();
  const char* location = nullptr;
  if (state_->document.current_location().get(location) != simdjson::OUT_OF_BOUNDS) unsure();
}

void AnswerCursor::zeroRoomAfter(std::string& text) noexcept {
  const std::size_t size = text.size();
  if (text.capacity() - size < padding) return;
  // Within the capacity: neither call allocates, and shortening leaves the zeros in place.
  text.append(padding, '\0');
  text.resize(size);
}

std::uint64_t AnswerCursor::openedCount() noexcept { return openedWalks(); }
std::uint64_t AnswerCursor::inPlaceCount() noexcept { return inPlaceWalks(); }
std::uint64_t AnswerCursor::unsureCount() noexcept { return unsureWalks(); }
void AnswerCursor::countUnsure() noexcept { ++unsureWalks(); }

}  // namespace velto
