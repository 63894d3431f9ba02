#include "client/core/json_value.h"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "client/core/json_writer.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

// ---------------------------------------------------------------------------------------
// Errors

std::string codingPathText(const std::vector<CodingKey>& path) {
  std::string out;
  for (const auto& step : path) {
    if (step.index) {
      out += '[';
      out += std::to_string(*step.index);
      out += ']';
    } else {
      if (!out.empty()) out += '.';
      out += step.key;
    }
  }
  return out;
}

namespace {

std::string_view kindName(DecodingError::Kind kind) {
  switch (kind) {
    case DecodingError::Kind::typeMismatch:
      return "typeMismatch";
    case DecodingError::Kind::valueNotFound:
      return "valueNotFound";
    case DecodingError::Kind::keyNotFound:
      return "keyNotFound";
    case DecodingError::Kind::dataCorrupted:
      return "dataCorrupted";
  }
  return "dataCorrupted";
}

}  // namespace

DecodingError::DecodingError(Kind kind, std::vector<CodingKey> codingPath,
                             std::string debugDescription)
    : kind_(kind), path_(std::move(codingPath)), description_(std::move(debugDescription)) {
  what_ = std::string(kindName(kind_));
  const std::string where = codingPathText(path_);
  if (!where.empty()) what_ += " at " + where;
  what_ += ": " + description_;
}

// ---------------------------------------------------------------------------------------
// Object

namespace {

bool keyLess(const JSONValue::Object::Member& a, const JSONValue::Object::Member& b) {
  return std::string_view(a.first) < std::string_view(b.first);
}

// Sorts by key and keeps the last member of each run of equal keys.
void normalise(std::vector<JSONValue::Object::Member>& members) {
  const auto unsorted = std::adjacent_find(members.begin(), members.end(),
                                           [](const auto& a, const auto& b) {
                                             return !(std::string_view(a.first) <
                                                      std::string_view(b.first));
                                           });
  if (unsorted == members.end()) return;
  if (members.size() <= 32) {
    // Small objects: a stable insertion sort that allocates nothing.
    for (auto it = std::next(members.begin()); it != members.end(); ++it) {
      if (!keyLess(*it, *std::prev(it))) continue;
      JSONValue::Object::Member moving = std::move(*it);
      auto hole = it;
      do {
        *hole = std::move(*std::prev(hole));
        --hole;
      } while (hole != members.begin() && keyLess(moving, *std::prev(hole)));
      *hole = std::move(moving);
    }
  } else {
    std::stable_sort(members.begin(), members.end(), keyLess);
  }
  auto out = members.begin();
  for (auto it = members.begin(); it != members.end();) {
    auto last = it;
    while (std::next(last) != members.end() && std::next(last)->first == it->first) ++last;
    if (out != last) *out = std::move(*last);
    ++out;
    it = std::next(last);
  }
  members.erase(out, members.end());
}

template <typename Members>
auto lowerBound(Members& members, std::string_view key) {
  return std::lower_bound(members.begin(), members.end(), key,
                          [](const auto& member, std::string_view k) {
                            return std::string_view(member.first) < k;
                          });
}

}  // namespace

JSONValue::Object::Object(std::initializer_list<Member> members) : members_(members) {
  normalise(members_);
}

JSONValue::Object JSONValue::Object::fromMembers(std::vector<Member> members) {
  Object object;
  object.members_ = std::move(members);
  normalise(object.members_);
  return object;
}

const JSONValue* JSONValue::Object::find(std::string_view key) const noexcept {
  const auto it = lowerBound(members_, key);
  if (it == members_.end() || it->first != key) return nullptr;
  return &it->second;
}

JSONValue* JSONValue::Object::find(std::string_view key) noexcept {
  const auto it = lowerBound(members_, key);
  if (it == members_.end() || it->first != key) return nullptr;
  return &it->second;
}

JSONValue& JSONValue::Object::operator[](std::string_view key) {
  auto it = lowerBound(members_, key);
  if (it == members_.end() || it->first != key) {
    it = members_.emplace(it, std::string(key), JSONValue());
  }
  return it->second;
}

void JSONValue::Object::insertOrAssign(std::string key, JSONValue value) {
  auto it = lowerBound(members_, key);
  if (it != members_.end() && it->first == key) {
    it->second = std::move(value);
  } else {
    members_.emplace(it, std::move(key), std::move(value));
  }
}

bool JSONValue::Object::erase(std::string_view key) {
  const auto it = lowerBound(members_, key);
  if (it == members_.end() || it->first != key) return false;
  members_.erase(it);
  return true;
}

bool operator==(const JSONValue::Object& a, const JSONValue::Object& b) {
  if (a.members_.size() != b.members_.size()) return false;
  for (std::size_t i = 0; i < a.members_.size(); ++i) {
    if (a.members_[i].first != b.members_[i].first) return false;
    if (!(a.members_[i].second == b.members_[i].second)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Parsing

namespace {

namespace od = simdjson::ondemand;

constexpr std::size_t kMaxDepth = 1024;

[[noreturn]] void notJSON(std::string_view why) {
  throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                      "The given data was not valid JSON. " + std::string(why));
}

void check(simdjson::error_code error) {
  if (error != simdjson::SUCCESS) notJSON(simdjson::error_message(error));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one JSON number token (already cut of trailing white space) as the nearest double.
// "-0" keeps its sign; a magnitude too small for a double gives a signed zero; too large
// fails, as JSON has no infinity.
double readNumber(std::string_view token) {
  const char* p = token.data();
  const char* const end = p + token.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  if (p == end || !isDigit(*p)) notJSON("A number is malformed.");
  const char* const digits = p;
  if (*p == '0') {
    ++p;
  } else {
    while (p != end && isDigit(*p)) ++p;
  }
  bool whole = true;
  if (p != end && *p == '.') {
    whole = false;
    ++p;
    if (p == end || !isDigit(*p)) notJSON("A number is malformed.");
    while (p != end && isDigit(*p)) ++p;
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    whole = false;
    ++p;
    if (p != end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !isDigit(*p)) notJSON("A number is malformed.");
    while (p != end && isDigit(*p)) ++p;
  }
  if (p != end) notJSON("A number is malformed.");

  // Up to 15 digits fit a double exactly.
  if (whole && end - digits <= 15) {
    std::int64_t n = 0;
    for (const char* q = digits; q != end; ++q) n = n * 10 + (*q - '0');
    const double d = static_cast<double>(n);
    return negative ? -d : d;
  }
  double d = 0;
  const auto [where, error] = std::from_chars(digits, end, d);
  if (error == std::errc::result_out_of_range) {
    // Out of range either way: tell overflow from underflow by the decimal exponent.
    const char* e = std::find_if(digits, end, [](char c) { return c == 'e' || c == 'E'; });
    long long exponent = 0;
    if (e != end) {
      const char* q = e + 1;
      const bool minus = *q == '-';
      if (*q == '+' || *q == '-') ++q;
      for (; q != end && exponent < 100000; ++q) exponent = exponent * 10 + (*q - '0');
      if (minus) exponent = -exponent;
    }
    // The position of the first non-zero digit relative to the point decides the magnitude.
    long long magnitude = exponent;
    const char* point = std::find(digits, e, '.');
    const char* first = std::find_if(digits, e, [](char c) { return c >= '1' && c <= '9'; });
    if (first == e) return negative ? -0.0 : 0.0;
    magnitude += first < point ? point - first - 1 : -(first - point);
    if (magnitude < 0) return negative ? -0.0 : 0.0;
    notJSON("A number is too large for a double.");
  }
  if (error != std::errc() || where != end) notJSON("A number is malformed.");
  return negative ? -d : d;
}

std::string_view trimTrailingSpace(std::string_view token) {
  while (!token.empty()) {
    const char c = token.back();
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    token.remove_suffix(1);
  }
  return token;
}

std::string readString(std::string_view text) {
  // simdjson has validated the document's bytes, so only an escape can have made a surrogate
  // (an unpaired one): its UTF-8 form starts with ED A0 to ED BF.
  for (auto at = text.find('\xED'); at != std::string_view::npos; at = text.find('\xED', at + 1)) {
    if (at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0xA0) {
      notJSON("A string holds an unpaired surrogate.");
    }
  }
  return std::string(text);
}

JSONValue readValue(od::value value, std::size_t depth);

// Elements and members being read, for every open array and object: each container collects
// on top of the stack and moves its part out at its end, so a container's vector is allocated
// once at its final size. Per thread, so the capacity is kept between documents.
struct Scratch {
  std::vector<JSONValue> items;
  std::vector<JSONValue::Object::Member> members;
};
thread_local Scratch scratch;

JSONValue readArray(od::array array, std::size_t depth) {
  const std::size_t base = scratch.items.size();
  for (auto element : array) {
    od::value item;
    check(element.get(item));
    JSONValue read = readValue(item, depth + 1);
    scratch.items.push_back(std::move(read));
  }
  JSONValue::Array items(std::make_move_iterator(scratch.items.begin() + base),
                         std::make_move_iterator(scratch.items.end()));
  scratch.items.resize(base);
  return JSONValue(std::move(items));
}

JSONValue readObject(od::object object, std::size_t depth) {
  const std::size_t base = scratch.members.size();
  for (auto field : object) {
    std::string_view key;
    check(field.unescaped_key().get(key));
    std::string name = readString(key);
    od::value item;
    check(field.value().get(item));
    JSONValue read = readValue(item, depth + 1);
    scratch.members.emplace_back(std::move(name), std::move(read));
  }
  std::vector<JSONValue::Object::Member> members(
      std::make_move_iterator(scratch.members.begin() + base),
      std::make_move_iterator(scratch.members.end()));
  scratch.members.resize(base);
  return JSONValue(JSONValue::Object::fromMembers(std::move(members)));
}

std::string_view tokenOf(od::value& value) { return value.raw_json_token(); }
std::string_view tokenOf(od::document& document) {
  std::string_view token;
  check(document.raw_json_token().get(token));
  return token;
}

template <typename Source>
JSONValue readScalar(Source& source, od::json_type type) {
  switch (type) {
    case od::json_type::number:
      return JSONValue(readNumber(trimTrailingSpace(tokenOf(source))));
    case od::json_type::string: {
      std::string_view text;
      check(source.get_string().get(text));
      return JSONValue(readString(text));
    }
    case od::json_type::boolean: {
      bool flag = false;
      check(source.get_bool().get(flag));
      return JSONValue(flag);
    }
    case od::json_type::null: {
      bool null = false;
      check(source.is_null().get(null));
      if (!null) notJSON("A literal is malformed.");
      return JSONValue();
    }
    default:
      notJSON("Unexpected value.");
  }
}

JSONValue readValue(od::value value, std::size_t depth) {
  if (depth > kMaxDepth) notJSON("The document is nested too deeply.");
  od::json_type type{};
  check(value.type().get(type));
  switch (type) {
    case od::json_type::array: {
      od::array array;
      check(value.get_array().get(array));
      return readArray(array, depth);
    }
    case od::json_type::object: {
      od::object object;
      check(value.get_object().get(object));
      return readObject(object, depth);
    }
    default:
      return readScalar(value, type);
  }
}

// `end` is the end of the input (before the padding).
JSONValue readDocument(od::document& document, const char* end) {
  od::json_type type{};
  check(document.type().get(type));
  JSONValue result;
  switch (type) {
    case od::json_type::array: {
      od::array array;
      check(document.get_array().get(array));
      result = readArray(array, 1);
      break;
    }
    case od::json_type::object: {
      od::object object;
      check(document.get_object().get(object));
      result = readObject(object, 1);
      break;
    }
    default: {
      // A scalar's token runs to the next token, so it must run to the end of the input.
      const std::string_view token = tokenOf(document);
      if (token.data() + token.size() != end) notJSON("Unexpected content after the value.");
      return readScalar(document, type);
    }
  }
  const char* location = nullptr;
  if (document.current_location().get(location) != simdjson::OUT_OF_BOUNDS) {
    notJSON("Unexpected content after the value.");
  }
  return result;
}

// Documents above this size get a parser of their own, so no thread keeps a huge buffer.
constexpr std::size_t kKeptParserCapacity = 16 * 1024 * 1024;

}  // namespace

JSONValue JSONValue::parse(std::string_view json) {
  // A failure part way leaves elements behind.
  scratch.items.clear();
  scratch.members.clear();
  const simdjson::padded_string padded(json);
  if (json.size() > kKeptParserCapacity) {
    od::parser parser;
    od::document document;
    check(parser.iterate(padded).get(document));
    return readDocument(document, padded.data() + json.size());
  }
  thread_local od::parser parser;
  od::document document;
  check(parser.iterate(padded).get(document));
  return readDocument(document, padded.data() + json.size());
}

std::optional<JSONValue> JSONValue::tryParse(std::string_view json) noexcept {
  try {
    return parse(json);
  } catch (...) {
    return std::nullopt;
  }
}

std::string JSONValue::encoded() const { return JSONWriter::write(*this); }

// ---------------------------------------------------------------------------------------
// Readers

JSONValue::Kind JSONValue::kind() const noexcept {
  switch (storage_.index()) {
    case 1:
      return Kind::boolean;
    case 2:
      return Kind::number;
    case 3:
      return Kind::string;
    case 4:
      return Kind::array;
    case 5:
      return Kind::object;
    default:
      return Kind::null;
  }
}

std::optional<bool> JSONValue::boolValue() const noexcept {
  if (const auto* b = std::get_if<bool>(&storage_)) return *b;
  return std::nullopt;
}

std::optional<double> JSONValue::number() const noexcept {
  if (const auto* d = std::get_if<double>(&storage_)) return *d;
  return std::nullopt;
}

std::optional<std::string_view> JSONValue::string() const& noexcept {
  if (const auto* s = std::get_if<std::string>(&storage_)) return std::string_view(*s);
  return std::nullopt;
}

std::optional<std::int64_t> JSONValue::intValue() const noexcept {
  const auto* d = std::get_if<double>(&storage_);
  if (d == nullptr) return std::nullopt;
  // NaN fails both comparisons; infinities fail the bound.
  if (!(std::fabs(*d) < 9e15) || std::trunc(*d) != *d) return std::nullopt;
  return static_cast<std::int64_t>(*d);
}

JSONValueRef JSONValue::subscript(std::string_view key) const& noexcept {
  const auto* members = std::get_if<Object>(&storage_);
  return members == nullptr ? JSONValueRef() : JSONValueRef(members->find(key));
}

std::optional<JSONValue> JSONValueRef::copy() const {
  if (value_ == nullptr) return std::nullopt;
  return *value_;
}
std::optional<bool> JSONValueRef::boolValue() const noexcept {
  return value_ ? value_->boolValue() : std::nullopt;
}
std::optional<double> JSONValueRef::number() const noexcept {
  return value_ ? value_->number() : std::nullopt;
}
std::optional<std::string_view> JSONValueRef::string() const noexcept {
  return value_ ? value_->string() : std::nullopt;
}
const JSONValue::Array* JSONValueRef::array() const noexcept {
  return value_ ? value_->array() : nullptr;
}
const JSONValue::Object* JSONValueRef::object() const noexcept {
  return value_ ? value_->object() : nullptr;
}
std::optional<std::int64_t> JSONValueRef::intValue() const noexcept {
  return value_ ? value_->intValue() : std::nullopt;
}
JSONValueRef JSONValueRef::subscript(std::string_view key) const noexcept {
  return value_ ? value_->subscript(key) : JSONValueRef();
}

// ---------------------------------------------------------------------------------------
// Equality and hashing

bool operator==(const JSONValue& a, const JSONValue& b) {
  if (a.storage_.index() != b.storage_.index()) return false;
  switch (a.storage_.index()) {
    case 1:
      return std::get<bool>(a.storage_) == std::get<bool>(b.storage_);
    case 2:
      return std::get<double>(a.storage_) == std::get<double>(b.storage_);
    case 3:
      return text::canonicallyEqual(std::get<std::string>(a.storage_),
                                    std::get<std::string>(b.storage_));
    case 4:
      return std::get<JSONValue::Array>(a.storage_) == std::get<JSONValue::Array>(b.storage_);
    case 5:
      return std::get<JSONValue::Object>(a.storage_) == std::get<JSONValue::Object>(b.storage_);
    default:
      return true;
  }
}

namespace {

std::size_t combine(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

std::size_t JSONValue::hashValue() const noexcept {
  // Case tags: null 0, bool 1, number 2, string 3, array 4, object 5.
  switch (storage_.index()) {
    case 1:
      return combine(1, std::get<bool>(storage_) ? 1 : 0);
    case 2: {
      double d = std::get<double>(storage_);
      if (d == 0) d = 0.0;  // both zeros hash alike
      return combine(2, std::hash<std::uint64_t>{}(std::bit_cast<std::uint64_t>(d)));
    }
    case 3:
      return combine(3, text::canonicalHash(std::get<std::string>(storage_)));
    case 4: {
      const auto& items = std::get<Array>(storage_);
      std::size_t seed = combine(4, items.size());
      for (const auto& item : items) seed = combine(seed, item.hashValue());
      return seed;
    }
    case 5: {
      // Members are kept in key order, so hashing them in order does not depend on the
      // order they were given in.
      const auto& members = std::get<Object>(storage_).members();
      std::size_t seed = combine(5, members.size());
      for (const auto& [key, value] : members) {
        seed = combine(seed, std::hash<std::string_view>{}(key));
        seed = combine(seed, value.hashValue());
      }
      return seed;
    }
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------
// Key rewriting

namespace {

std::string camelCasedKey(std::string_view key) {
  if (key.find('_') == std::string_view::npos) return std::string(key);
  std::string out;
  out.reserve(key.size());
  bool first = true;
  std::size_t start = 0;
  while (start <= key.size()) {
    std::size_t stop = key.find('_', start);
    if (stop == std::string_view::npos) stop = key.size();
    const std::string_view piece = key.substr(start, stop - start);
    if (!piece.empty()) {
      if (first) {
        out.append(piece);
        first = false;
      } else {
        const std::string_view head = text::prefixCharacters(piece, 1);
        out += text::uppercased(head);
        out.append(piece.substr(head.size()));
      }
    }
    start = stop + 1;
  }
  if (first) return std::string(key);  // only underscores: left as it was
  return out;
}

}  // namespace

JSONValue::Object::Member JSONValue::camelCasedEntry(std::string_view key,
                                                     const JSONValue& value) {
  return {camelCasedKey(key), value.camelCasingKeys()};
}

std::vector<JSONValue::Object::Member> JSONValue::camelCasedEntries(const Object& object) {
  std::vector<Object::Member> out;
  out.reserve(object.size());
  for (const auto& [key, value] : object) out.push_back(camelCasedEntry(key, value));
  return out;
}

namespace {

// Builds the rewritten object. On a collision the member whose key did not change wins;
// among changed keys the first in the source's key order wins.
JSONValue::Object collect(std::vector<std::pair<JSONValue::Object::Member, bool>> entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    if (a.first.first != b.first.first) {
      return std::string_view(a.first.first) < std::string_view(b.first.first);
    }
    return a.second && !b.second;  // unchanged keys first
  });
  std::vector<JSONValue::Object::Member> out;
  out.reserve(entries.size());
  for (auto& [member, unchanged] : entries) {
    if (!out.empty() && out.back().first == member.first) continue;
    out.push_back(std::move(member));
  }
  return JSONValue::Object::fromMembers(std::move(out));
}

}  // namespace

JSONValue JSONValue::camelCasingKeys() const& {
  switch (storage_.index()) {
    case 4: {
      const auto& items = std::get<Array>(storage_);
      Array out;
      out.reserve(items.size());
      for (const auto& item : items) out.push_back(item.camelCasingKeys());
      return JSONValue(std::move(out));
    }
    case 5: {
      std::vector<std::pair<Object::Member, bool>> entries;
      const auto& members = std::get<Object>(storage_).members();
      entries.reserve(members.size());
      for (const auto& [key, value] : members) {
        auto entry = camelCasedEntry(key, value);
        const bool unchanged = entry.first == key;
        entries.emplace_back(std::move(entry), unchanged);
      }
      return JSONValue(collect(std::move(entries)));
    }
    default:
      return *this;
  }
}

JSONValue JSONValue::camelCasingKeys() && {
  switch (storage_.index()) {
    case 4: {
      auto& items = std::get<Array>(storage_);
      for (auto& item : items) item = std::move(item).camelCasingKeys();
      return std::move(*this);
    }
    case 5: {
      auto& members = std::get<Object>(storage_).members_;
      std::vector<std::pair<Object::Member, bool>> entries;
      entries.reserve(members.size());
      for (auto& [key, value] : members) {
        std::string rewritten = camelCasedKey(key);
        const bool unchanged = rewritten == key;
        entries.emplace_back(Object::Member(std::move(rewritten), std::move(value).camelCasingKeys()),
                             unchanged);
      }
      return JSONValue(collect(std::move(entries)));
    }
    default:
      return std::move(*this);
  }
}

// ---------------------------------------------------------------------------------------
// Bounded list readers

std::span<const JSONValue> JSONValue::readItems(JSONValueRef value, std::int64_t max) {
  VELTO_PRE(max > 0, "a bound");
  if (max <= 0) return {};
  const Array* items = value.array();
  if (items == nullptr) return {};
  const auto count = std::min<std::size_t>(items->size(), static_cast<std::uint64_t>(max));
  return std::span<const JSONValue>(items->data(), count);
}

std::vector<std::string> JSONValue::readStrings(JSONValueRef value, std::int64_t max,
                                                std::int64_t length) {
  std::vector<std::string> out;
  for (const JSONValue& item : readItems(value, max)) {
    VELTO_PRE(length > 0, "a bound");
    const auto text = item.string();
    if (!text) continue;
    const std::string_view trimmed = text::trimmed(*text);
    if (trimmed.empty() || length <= 0) continue;
    if (text::characterCount(trimmed) > static_cast<std::uint64_t>(length)) continue;
    out.emplace_back(trimmed);
  }
  return out;
}

}  // namespace velto
