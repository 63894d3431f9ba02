#include "client/core/answer_cursor.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "client/core/answer_body.h"
#include "client/core/internal/answer_walk.h"
#include "client/core/json_value.h"

namespace velto {

using answer_walk::booleanOf;
using answer_walk::check;
using answer_walk::kindOf;
using answer_walk::kMaxDepth;
using answer_walk::numberOf;
using answer_walk::plainKey;
using answer_walk::skipValue;
using answer_walk::stringOf;
using answer_walk::takeNullOf;
using answer_walk::trimTrailingSpace;
using answer_walk::unsure;
using answer_walk::validate;
namespace od = simdjson::ondemand;

namespace {

// Answers above this size get a parser and a buffer of their own, so no thread keeps a huge
// one (as JSONValue::parse does).
constexpr std::size_t kKeptCapacity = 16 * 1024 * 1024;
// The most bytes of the values of a list read whole (readScalarList) a thread keeps for its
// next walk.
constexpr std::size_t kKeptScalars = 4 * 1024 * 1024;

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
  // The value the walk is at, and its token as the walk found it (white space after it
  // included: its first byte tells its kind, and a scalar's token is its text).
  od::value current;
  std::string_view token;
  // One open array or object: its iterator and end, as a range-for over it keeps them. Made
  // member by member (each iterator starts empty), not zeroed whole: one is made per record.
  struct Frame {
    Frame() noexcept {}  // NOLINT(modernize-use-equals-default): not zeroed, as said above
    bool started = false;
    od::array_iterator element;
    od::array_iterator elementsEnd;
    od::object_iterator member;
    od::object_iterator membersEnd;
  };
  // The open arrays and objects, innermost last.
  std::vector<Frame> frames;
  // The values and found places readScalarList hands out.
  std::vector<Scalar> scalars;
  std::vector<std::uint64_t> places;

  // The arrays and objects around `current`.
  [[nodiscard]] std::size_t depth() const noexcept { return frames.size(); }

  void makeCurrent(od::value value) noexcept {
    current = value;
    token = current.raw_json_token();
  }

  void enter(od::array& array) {
    Frame& frame = frames.emplace_back();
    check(array.begin().get(frame.element));
    check(array.end().get(frame.elementsEnd));
  }

  void enter(od::object& object) {
    Frame& frame = frames.emplace_back();
    check(object.begin().get(frame.member));
    check(object.end().get(frame.membersEnd));
  }

  // Makes the next element of the innermost array current; false at its end (the array is
  // left).
  bool nextElement() {
    Frame& frame = frames.back();
    if (frame.started) {
      ++frame.element;
    } else {
      frame.started = true;
    }
    if (!(frame.element != frame.elementsEnd)) {
      frames.pop_back();
      return false;
    }
    od::value element;
    check((*frame.element).get(element));
    makeCurrent(element);
    return true;
  }

  // Moves to the next member of the innermost object whose key is placed in `keys`
  // (answer_walk::placeOfKey, the key at `expected` tried first), and makes its value
  // current; members with other keys are checked and skipped. False at the object's end (the
  // object is left).
  template <typename PlaceOf>
  bool nextMember(std::span<const std::string_view> keys, std::size_t expected,
                  std::size_t& index, PlaceOf&& placeOf) {
    Frame& frame = frames.back();
    if (frame.started) {
      ++frame.member;
    } else {
      frame.started = true;
    }
    for (;; ++frame.member) {
      if (!(frame.member != frame.membersEnd)) {
        frames.pop_back();
        return false;
      }
      auto result = *frame.member;
      check(result.error());
      od::field& field = result.value_unsafe();
      const std::size_t place = answer_walk::placeOfKey(keys, expected, field.key(), placeOf);
      if (place < keys.size()) {
        index = place;
        makeCurrent(field.value());
        return true;
      }
      skipValue(field.value(), depth() + 1);
    }
  }

  // The object that is the current value (or the root), taken for a walk of its members in
  // place.
  od::object currentObject() {
    if (depth() >= kMaxDepth) unsure();
    od::object object;
    if (std::exchange(atRoot, false)) {
      check(document.get_object().get(object));
    } else {
      check(current.get_object().get(object));
    }
    return object;
  }

  // As currentObject, for an array.
  od::array currentArray() {
    if (depth() >= kMaxDepth) unsure();
    od::array array;
    if (std::exchange(atRoot, false)) {
      check(document.get_array().get(array));
    } else {
      check(current.get_array().get(array));
    }
    return array;
  }

  // Keeps no huge buffer or parser past the walk that needed it.
  void release() noexcept {
    if (capacity > kKeptCapacity + simdjson::SIMDJSON_PADDING) {
      buffer.reset();
      capacity = 0;
    }
    if (scalars.capacity() * sizeof(Scalar) > kKeptScalars) {
      scalars = {};
      places = {};
    }
    ownParser.reset();
    frames.clear();
    atRoot = false;
    busy = false;
  }
};

AnswerCursor::AnswerCursor(std::string_view json) : AnswerCursor(json, false) {}

AnswerCursor::AnswerCursor(const AnswerBody& body) : AnswerCursor(body.view(), true) {}

AnswerCursor::AnswerCursor(std::string_view json, bool inPlace) {
  thread_local State state;
  if (state.busy) return;
  state.busy = true;
  try {
    const char* text = json.data();
    if (!inPlace) {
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
    } else {
      ++inPlaceWalks();
    }
    od::parser* parser = &state.parser;
    if (json.size() > kKeptCapacity) {
      state.ownParser = std::make_unique<od::parser>();
      parser = state.ownParser.get();
    }
    // The copy, like a body, holds the padding after the text.
    const std::size_t readable = json.size() + AnswerBody::padding;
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

namespace answer_walk {

void validate(od::value& value, std::string_view token, std::size_t depth) {
  // The kind by the token's first byte, as the readers tell it, rather than value.type():
  // one look-up in place of two switches.
  switch (kindOf(token)) {
    case Kind::array: {
      od::array array;
      check(value.get_array().get(array));
      for (auto element : array) {
        check(element.error());
        skipValue(element.value_unsafe(), depth + 1);
      }
      return;
    }
    case Kind::object: {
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
        skipValue(field.value(), depth + 1);
      }
      return;
    }
    case Kind::number: {
      static_cast<void>(numberOf(token));
      return;
    }
    case Kind::string: {
      // One with an escape: unescaped, which checks its escapes.
      std::string_view text;
      check(value.get_string().get(text));
      return;
    }
    case Kind::boolean:
    case Kind::null:
      // skipValue() checks these inline; a direct call is sent back there.
      skipValue(value, token, depth);
      return;
  }
}

double numberOf(std::string_view token) {
  if (kindOf(token) != Kind::number) unsure();
  try {
    return json_internal::readNumberToken(trimTrailingSpace(token));
  } catch (const DecodingError&) {
    unsure();
  }
}

std::optional<std::int64_t> wholeNumberOfAny(std::string_view token) {
  return JSONValue::readInt(numberOf(token));
}

InPlaceValue::InPlaceValue(AnswerCursor& in)
    : InPlaceValue(in.state_->current, in.state_->depth()) {
  if (in.state_->atRoot) unsure();
}

}  // namespace answer_walk

AnswerCursor::Kind AnswerCursor::kind() {
  if (state_->atRoot) unsure();
  return kindOf(state_->token);
}

std::string_view AnswerCursor::string() {
  if (state_->atRoot) unsure();
  return stringOf(state_->current, state_->token);
}

double AnswerCursor::number() {
  if (state_->atRoot) unsure();
  return numberOf(state_->token);
}

bool AnswerCursor::boolean() {
  if (state_->atRoot) unsure();
  return booleanOf(state_->current);
}

bool AnswerCursor::takeNull() {
  if (state_->atRoot) unsure();
  return takeNullOf(state_->current, state_->token);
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
  skipValue(state_->current, state_->token, state_->depth() + 1);
}

void AnswerCursor::enterArray() { static_cast<void>(enterArrayCounting(0)); }

std::size_t AnswerCursor::enterArrayCounting(std::size_t most) {
  od::array array = state_->currentArray();
  // Stepping over an element only follows its brackets; the walk after the count checks it.
  std::size_t count = 0;
  if (most > 0) {
    for (auto element : array) {
      check(element.error());
      if (++count == most) break;
    }
    bool elements = false;
    check(array.reset().get(elements));
  }
  state_->enter(array);
  return count;
}

bool AnswerCursor::nextElement() { return state_->nextElement(); }

void AnswerCursor::enterObject() {
  od::object object = state_->currentObject();
  state_->enter(object);
}

namespace {

// The members of `object`, which `outside` arrays and objects hold, as readScalarMembers
// reads them.
std::uint64_t scalarMembers(od::object& object, std::size_t outside,
                            std::span<const std::string_view> listed,
                            AnswerCursor::Scalar* values) {
  using Kind = AnswerCursor::Kind;
  const auto placeOf = [listed](const od::raw_json_string& key) {
    return answer_walk::placeInList(listed, key);
  };
  od::object_iterator member;
  od::object_iterator end;
  check(object.begin().get(member));
  check(object.end().get(end));
  std::uint64_t seen = 0;
  // Members mostly come in the order of the keys: the key after the last one found is tried
  // first.
  std::size_t expected = 0;
  for (; member != end; ++member) {
    auto result = *member;
    check(result.error());
    od::field& field = result.value_unsafe();
    const std::size_t place = answer_walk::placeOfKey(listed, expected, field.key(), placeOf);
    od::value& value = field.value();
    const std::string_view token = value.raw_json_token();
    if (place >= listed.size()) {
      skipValue(value, token, outside + 2);
      continue;
    }
    const std::uint64_t bit = std::uint64_t{1} << place;
    // A repeated key keeps its last member, which the JSONValue path settles.
    if ((seen & bit) != 0) unsure();
    seen |= bit;
    expected = place + 1;
    AnswerCursor::Scalar& out = values[place];
    out.kind = kindOf(token);
    // Texts first: most members a record reads are.
    if (out.kind == Kind::string) [[likely]] {
      out.text = stringOf(value, token);
      continue;
    }
    // Any other scalar is its token; a literal is checked first.
    if (out.kind == Kind::array || out.kind == Kind::object) unsure();
    if (out.kind == Kind::boolean) static_cast<void>(booleanOf(value));
    if (out.kind == Kind::null) static_cast<void>(takeNullOf(value, token));
    out.text = trimTrailingSpace(token);
  }
  return seen;
}

}  // namespace

std::uint64_t AnswerCursor::readScalarMembers(const std::string_view* keys, std::size_t count,
                                              Scalar* values) {
  od::object object = state_->currentObject();
  return scalarMembers(object, state_->depth(), {keys, count}, values);
}

AnswerCursor::ScalarRecords AnswerCursor::readScalarList(const std::string_view* keys,
                                                         std::size_t count, std::size_t bound) {
  State& state = *state_;
  od::array array = state.currentArray();
  const std::span<const std::string_view> listed(keys, count);
  // The arrays and objects around each element.
  const std::size_t outside = state.depth() + 1;
  state.scalars.clear();
  state.places.clear();
  for (auto element : array) {
    check(element.error());
    od::value& value = element.value_unsafe();
    if (state.places.size() == bound) {
      skipValue(value, outside + 1);
      continue;
    }
    if (outside >= kMaxDepth) unsure();
    od::object object;
    check(value.get_object().get(object));
    const std::size_t first = state.scalars.size();
    state.scalars.resize(first + count);
    state.places.push_back(scalarMembers(object, outside, listed, state.scalars.data() + first));
  }
  return {state.scalars, state.places};
}

double AnswerCursor::numberOfToken(std::string_view token) { return numberOf(token); }

bool AnswerCursor::nextMember(const std::string_view* keys, std::size_t count,
                              std::size_t& index) {
  const std::span<const std::string_view> listed(keys, count);
  // The key after the last one found first: members mostly come in one order.
  const std::size_t next = index + 1 < count ? index + 1 : 0;
  return state_->nextMember(listed, next, index, [listed](const od::raw_json_string& key) {
    return answer_walk::placeInList(listed, key);
  });
}

bool AnswerCursor::nextMember(const KeyPlaces& keys, std::size_t expected, std::size_t& index) {
  return state_->nextMember(keys.keys(), expected, index,
                           [&keys](const od::raw_json_string& key) {
                             return keys.placeOf(plainKey(key));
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

std::size_t AnswerCursor::depth() const noexcept { return state_->depth(); }

void AnswerCursor::finish() {
  if (state_->atRoot || !state_->frames.empty()) unsure();
  const char* location = nullptr;
  if (state_->document.current_location().get(location) != simdjson::OUT_OF_BOUNDS) unsure();
}

std::uint64_t AnswerCursor::openedCount() noexcept { return openedWalks(); }
std::uint64_t AnswerCursor::inPlaceCount() noexcept { return inPlaceWalks(); }
std::uint64_t AnswerCursor::unsureCount() noexcept { return unsureWalks(); }
void AnswerCursor::countUnsure() noexcept { ++unsureWalks(); }

}  // namespace velto
