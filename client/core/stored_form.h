// Stored forms: how a record with a fixed shape becomes one JSON object and comes back. A
// record declares its fields once; encoding and decoding are generated from that list, and
// nested records, lists, maps, optionals, raw-value enumerations, enumerations with payloads,
// points in time and JSONValue members compose.
//
// Not for lenient readers of server answers: those read JSONValue field by field by hand.
//
// The rules:
// - A record is an object whose keys are its declared field names. A field that is none
//   (std::nullopt) leaves its key out. Decoding: a missing or null optional key gives none; a
//   missing required key fails (keyNotFound), null in a required field fails (valueNotFound),
//   a value of another kind fails (typeMismatch). Keys that are not declared are ignored.
// - Text is a string, bool a boolean, integers and floating types numbers (an integer must
//   decode from a whole number inside its type's range; integers beyond 2^53 in magnitude
//   do not survive, as every JSON number here is a double), lists arrays, std::map<std::string,
//   T> objects, JSONValue itself as it is.
// - A raw-value enumeration (contract/raw_value.h) is its raw text; an unknown text fails
//   (dataCorrupted).
// - An enumeration with payloads is a std::variant of small records with a case-name table;
//   it is an object with exactly one key, the case name, whose value is the payload's own
//   stored form: {"words": {"_0": "hi"}}, {"skipped": {}}. Decoding counts the known case
//   keys present (other keys are ignored); none or more than one fails with typeMismatch
//   "Invalid number of keys found, expected one.".
// - A point in time (velto::Date) is ISO-8601 text in UTC with the fraction the value needs:
//   "2024-05-01T10:20:30Z", "...30.120Z" (milliseconds), "...30.123456Z" (microseconds) or
//   "...30.123456789Z" (nanoseconds). It round-trips exactly. Decoding also takes 1 to 9
//   fraction digits and a "+hh:mm" or "-hh:mm" offset; anything else fails (dataCorrupted).
//
// Declaring a record (at namespace scope, in the record's namespace, after the record):
//
//   struct Receipt { std::string userID; std::optional<Date> readAt; };
//   VELTO_STORED_FIELDS(Receipt, userID, readAt)
//
// Keys other than the member names: write the function the macro writes yourself, as a
// template whose member pointers name its parameter (see VELTO_STORED_FIELDS),
//   template <typename Record = Words>
//   constexpr auto veltoStoredFields(std::type_identity<Words>) {
//     return std::make_tuple(velto::storedField("_0", &Record::text));
//   }
//
// An enumeration with payloads: std::variant<Shown, Unavailable> with
//   VELTO_STORED_CASES(ReplyPreview, "shown", "unavailable")   // names in alternative order
// A record that only wraps such a variant (struct T { std::variant<A, B> value; }) is stored
// as the variant with VELTO_STORED_AS(T, value) beside the VELTO_STORED_CASES of the variant.
//
// A type whose stored form has rules of its own specialises StoredCoding<T> with
//   static JSONValue encode(const T&);  static T decode(const JSONValue&, StoredPath&);
// and can use StoredKeyedReader to read its keys with the standard errors (lists to a bound)
// and StoredPathStep to name the place of a failure of its own.
#ifndef VELTO_CLIENT_CORE_STORED_FORM_H_
#define VELTO_CLIENT_CORE_STORED_FORM_H_

#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "client/core/answer_body.h"
#include "client/core/answer_cursor.h"
#include "client/core/boxed.h"
#include "client/core/date.h"
#include "client/core/answer_reading.h"
#include "client/core/json_value.h"
#include "client/core/json_writer.h"
#include "client/core/text.h"
#include "contract/raw_value.h"

namespace velto {

// One declared field: the key it is stored under and the member it holds.
template <typename Record, typename Member>
struct StoredField {
  std::string_view key;
  Member Record::*member;
};

// A field entry for a field list.
template <typename Record, typename Member>
constexpr StoredField<Record, Member> storedField(std::string_view key, Member Record::*member) {
  return {key, member};
}

// The case names of an enumeration with payloads, in the variant's alternative order.
template <typename Variant, typename... Names>
constexpr std::array<std::string_view, sizeof...(Names)> storedCases(Names... names) {
  static_assert(sizeof...(Names) == std::variant_size_v<Variant>,
                "one case name per alternative of the variant");
  return {std::string_view(names)...};
}

// The path to the value being decoded; decoders push a key while they decode a member.
class StoredPath {
 public:
  // The steps as coding keys.
  [[nodiscard]] std::vector<CodingKey> keys() const;
  // Adds a key step. The text is not copied: it must stay alive until the step is popped.
  void push(std::string_view key) { steps_.push_back(Step{key, 0, false}); }
  void push(std::size_t index) { steps_.push_back(Step{{}, index, true}); }
  void pop() noexcept { steps_.pop_back(); }

  // The most elements of a list, and members of a map, that the generic decoder reads under
  // this path; those past it are never decoded. No bound unless set: a stored form read back
  // from the client's own files is read entire, since a cut there would lose what was kept.
  // StoredForm::decodeAnswer sets the house bound of lists read from an answer.
  [[nodiscard]] std::size_t listBound() const noexcept { return listBound_; }
  void setListBound(std::size_t bound) noexcept { listBound_ = bound; }

  // Throws DecodingError of `kind` at this path (plus `key` when given).
  [[noreturn]] void fail(DecodingError::Kind kind, std::string description) const;
  [[noreturn]] void fail(DecodingError::Kind kind, std::string_view key,
                         std::string description) const;

 private:
  // A key or an index; made into a CodingKey only when a failure names the path.
  struct Step {
    std::string_view key;
    std::size_t index;
    bool isIndex;
  };
  std::vector<Step> steps_;
  std::size_t listBound_ = std::numeric_limits<std::size_t>::max();
};

// Pushes a key or an index on a path for the length of a scope, so that a failure inside
// names the member or element being decoded. A key's text must outlive the step.
class StoredPathStep {
 public:
  template <typename Step>
  StoredPathStep(StoredPath& path, Step step) : path_(path) {
    path_.push(step);
  }
  ~StoredPathStep() { path_.pop(); }
  StoredPathStep(const StoredPathStep&) = delete;
  StoredPathStep& operator=(const StoredPathStep&) = delete;

 private:
  StoredPath& path_;
};

// The members of `value`. Throws DecodingError (typeMismatch, at `path`) when `value` is not
// an object, null included.
inline const JSONValue::Object& storedObject(const JSONValue& value, const StoredPath& path);

// Customisation point: specialise for a type whose stored form has rules of its own. The
// primary template marks "not specialised".
template <typename T>
struct StoredCoding {
  static constexpr bool generated = true;
};

// The stored-form text of a point in time (see the file comment).
[[nodiscard]] std::string storedDateText(Date date);
// Reads the stored-form text of a point in time; none when it does not read.
[[nodiscard]] std::optional<Date> storedDateFromText(std::string_view text);

namespace stored_form_internal {

template <typename T>
concept HasFields = requires { veltoStoredFields(std::type_identity<T>{}); };
template <typename T>
concept HasCases = requires { veltoStoredCases(std::type_identity<T>{}); };
template <typename T>
concept StoredAsMember = requires { veltoStoredAs(std::type_identity<T>{}); };
template <typename T>
concept RawEnum = std::is_enum_v<T> && requires { RawValues<T>::values; };
template <typename T>
concept Custom = !requires { StoredCoding<T>::generated; };

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsOptional<Boxed<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsMap : std::false_type {};
template <typename T, typename C, typename A>
struct IsMap<std::map<std::string, T, C, A>> : std::true_type {};
template <typename T>
struct IsVariant : std::false_type {};
template <typename... T>
struct IsVariant<std::variant<T...>> : std::true_type {};

// "a string", "an object": the kind of a JSON value for error texts.
[[nodiscard]] std::string_view kindPhrase(const JSONValue& value);
[[noreturn]] void mismatch(const StoredPath& path, std::string_view expected,
                           const JSONValue& found);
[[noreturn]] void integerRange(const StoredPath& path, double number, std::string_view type);
// Whether `number` has no fractional part (infinity has none; NaN is not whole).
[[nodiscard]] bool isWhole(double number) noexcept;
// keyNotFound for `key` at `path`.
[[noreturn]] void missingKey(const StoredPath& path, std::string_view key);
// valueNotFound at `path`: null where a value is required.
[[noreturn]] void foundNull(const StoredPath& path);

}  // namespace stored_form_internal

inline const JSONValue::Object& storedObject(const JSONValue& value, const StoredPath& path) {
  const JSONValue::Object* object = value.object();
  if (object == nullptr) stored_form_internal::mismatch(path, "an object", value);
  return *object;
}

namespace stored_form_internal {

template <typename T>
std::string_view integerName() {
  constexpr bool s = std::is_signed_v<T>;
  switch (sizeof(T)) {
    case 1:
      return s ? "Int8" : "UInt8";
    case 2:
      return s ? "Int16" : "UInt16";
    case 4:
      return s ? "Int32" : "UInt32";
    default:
      return s ? "Int64" : "UInt64";
  }
}

// The first `max` elements of the array `value`, each decoded as a List element (the
// elements past `max` are never read). Throws typeMismatch when `value` is not an array and
// the error of an element, with its index on the path.
template <typename List>
List decodeList(const JSONValue& value, StoredPath& path, std::size_t max);

// Whether T is read straight from an answer's text (below); the others through JSONValue.
template <typename T>
constexpr bool readFromAnswerText();
// T read straight from the JSON text `json` (a std::string_view, read from a copy, or an
// AnswerBody, read where it lies) with every list and map cut at `bound`: the value decoding
// JSONValue::parse(json) with that bound gives. None (the caller then takes the JSONValue
// path, which decides) wherever the walk cannot vouch for that: any failure, a key with an
// escape or a byte past ASCII, a key met twice.
template <typename T, typename Text>
std::optional<T> readAnswerText(const Text& json, std::size_t bound);
// T decoded from the JSON text `json` (as above) with every list and map cut at `bound`:
// read straight from the text where readFromAnswerText<T>() and readAnswerText vouches for
// it, else through JSONValue::parse (whose failures it throws).
template <typename T, typename Text>
T decodeText(const Text& json, std::size_t bound);

}  // namespace stored_form_internal

// Encodes `value` into its stored form. Does not fail (a NaN or infinite number fails later,
// when the value is written).
template <typename T>
[[nodiscard]] JSONValue encodeStored(const T& value);
// Decodes a value of T from its stored form at `path`. Throws DecodingError.
template <typename T>
[[nodiscard]] T decodeStored(const JSONValue& value, StoredPath& path);

// Reads the keys of one object for a hand-written StoredCoding, with the standard errors.
// Lists are read to a bound: the elements past it are never decoded, so they can neither
// fail the read nor be counted. Refers to the value and the path, which must outlive it.
class StoredKeyedReader {
 public:
  // Throws DecodingError (typeMismatch) when `value` is not an object.
  StoredKeyedReader(const JSONValue& value, StoredPath& path);

  // Whether `key` is present (null counts as present).
  [[nodiscard]] bool contains(std::string_view key) const { return object_->contains(key); }
  // The member under `key` as it stands (null included); absent when missing.
  [[nodiscard]] JSONValueRef member(std::string_view key) const { return object_->find(key); }
  // The member under `key`, decoded. Throws keyNotFound, valueNotFound or the member's error.
  template <typename T>
  [[nodiscard]] T required(std::string_view key) const {
    const JSONValue* member = found(key);
    StoredPathStep step(path_, key);
    return decodeStored<T>(*member, path_);
  }
  // The member under `key`, decoded; none when missing or null.
  template <typename T>
  [[nodiscard]] std::optional<T> optional(std::string_view key) const {
    const JSONValue* member = object_->find(key);
    if (member == nullptr || member->isNull()) return std::nullopt;
    StoredPathStep step(path_, key);
    return decodeStored<T>(*member, path_);
  }
  // The first `max` elements of the array under `key`, each decoded as T. Throws keyNotFound
  // when the key is missing, valueNotFound when it is null, typeMismatch when it is not an
  // array, and the error of an element (its index on the path).
  //   keys.list<Passage>("passages", 1000)
  template <typename T>
  [[nodiscard]] std::vector<T> list(std::string_view key, std::size_t max) const {
    const JSONValue& member = present(key);
    StoredPathStep step(path_, key);
    return stored_form_internal::decodeList<std::vector<T>>(member, path_, max);
  }
  // As list(), but none when the key is missing or null.
  template <typename T>
  [[nodiscard]] std::optional<std::vector<T>> optionalList(std::string_view key,
                                                           std::size_t max) const {
    const JSONValue* member = object_->find(key);
    if (member == nullptr || member->isNull()) return std::nullopt;
    StoredPathStep step(path_, key);
    return stored_form_internal::decodeList<std::vector<T>>(*member, path_, max);
  }
  // Throws dataCorrupted for `key` with `description`.
  [[noreturn]] void corrupted(std::string_view key, std::string description) const {
    path_.fail(DecodingError::Kind::dataCorrupted, key, std::move(description));
  }

 protected:
  // The member under `key`. Throws keyNotFound when it is missing, valueNotFound (with the key
  // on the path) when it is null.
  [[nodiscard]] const JSONValue& present(std::string_view key) const;

 private:
  const JSONValue* found(std::string_view key) const;
  const JSONValue::Object* object_;
  StoredPath& path_;
};

// The entry points of the mechanism.
struct StoredForm {
  // The stored form of `value` as a JSONValue.
  template <typename T>
  [[nodiscard]] static JSONValue encode(const T& value) {
    return encodeStored(value);
  }
  // The stored form of `value` as JSON text (keys sorted). Throws EncodingError for a NaN or
  // infinite number.
  template <typename T>
  [[nodiscard]] static std::string encodeJSON(const T& value) {
    std::string out;
    appendJSON(out, value, [] { throw; });
    return out;
  }
  // Appends the text encodeJSON gives for `value` to `out`. A failure of a stored coding of
  // the value's own passes through before anything is written; a number that cannot be
  // written calls `onWriteFailure` while its EncodingError is being handled, which must throw
  // (`throw;` passes the EncodingError on), and `out` may then hold part of the text.
  template <typename T, typename OnWriteFailure>
  static void appendJSON(std::string& out, const T& value, const OnWriteFailure& onWriteFailure);
  // Decodes T from a JSONValue. Throws DecodingError with the path of the failure.
  template <typename T>
  [[nodiscard]] static T decode(const JSONValue& value) {
    StoredPath path;
    return decodeStored<T>(value, path);
  }
  // Decodes T from JSON text. Throws DecodingError (dataCorrupted, empty path, when the
  // text is not JSON).
  template <typename T>
  [[nodiscard]] static T decodeJSON(std::string_view json) {
    return decode<T>(JSONValue::parse(json));
  }
  // As decode, for a server's answer: every list and map the generic decoder reads is cut at
  // the house bound (reading::kListBound) before its elements are decoded, so the elements
  // past it can neither fail the answer nor be counted. A hand-written coding inside reads
  // its own lists with the bounds it names (StoredKeyedReader::list).
  template <typename T>
  [[nodiscard]] static T decodeAnswer(const JSONValue& value) {
    StoredPath path;
    path.setListBound(static_cast<std::size_t>(reading::kListBound));
    return decodeStored<T>(value, path);
  }
  // decodeAnswer of JSON text, with decodeJSON's failures. A generated record or a list
  // (of anything but hand-written codings) is read in one pass from the text, without a
  // JSONValue in between, to the same value; the text is read through JSONValue wherever
  // that pass cannot vouch for the value, and always for a failure.
  template <typename T>
  [[nodiscard]] static T decodeAnswerJSON(std::string_view json) {
    return stored_form_internal::decodeText<T>(json,
                                               static_cast<std::size_t>(reading::kListBound));
  }
  // decodeAnswerJSON of an answer's body, read where it lies.
  template <typename T>
  [[nodiscard]] static T decodeAnswerBody(const AnswerBody& body) {
    return stored_form_internal::decodeText<T>(body,
                                               static_cast<std::size_t>(reading::kListBound));
  }
};

// ---------------------------------------------------------------------------------------
// Implementation

namespace stored_form_internal {

template <typename Record, typename Tuple>
JSONValue encodeRecord(const Record& record, const Tuple& fields) {
  JSONValue::Object members;
  members.reserve(std::tuple_size_v<Tuple>);
  std::apply(
      [&](const auto&... field) {
        (
            [&] {
              const auto& member = record.*(field.member);
              using Member = std::remove_cvref_t<decltype(member)>;
              if constexpr (IsOptional<Member>::value) {
                if (!member) return;
                members.insertOrAssign(field.key, encodeStored(*member));
              } else {
                members.insertOrAssign(field.key, encodeStored(member));
              }
            }(),
            ...);
      },
      fields);
  return JSONValue(std::move(members));
}

// Whether a key matches a member by the bytes of the member's canonical key alone: ASCII text
// is its own canonical form.
constexpr bool isASCII(std::string_view key) noexcept {
  unsigned char any = 0;
  for (const char c : key) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// Objects of up to this many members are searched by a scan that resumes where the last
// found member was; larger ones by Object::find.
inline constexpr std::size_t kScannedMembers = 16;

// The member under the ASCII key `key` among `members`, or nullptr: a scan from `next`
// (wrapping round), which is moved past the member found. A record's fields looked up in the
// order the object keeps its members (sorted keys) are each found at the first try.
inline const JSONValue* scanMembers(std::span<const JSONValue::Object::Member> members,
                                    std::string_view key, std::size_t& next) noexcept {
  const std::size_t size = members.size();
  std::size_t at = next;
  for (std::size_t tried = 0; tried < size; ++tried, ++at) {
    if (at >= size) at = 0;
    const std::string_view candidate = members[at].canonicalKey();
    if (text::sameBytes(candidate, key)) {
      next = at + 1;
      return &members[at].value();
    }
  }
  return nullptr;
}

// The keys of a field list, in declaration order.
template <typename Tuple>
constexpr std::array<std::string_view, std::tuple_size_v<Tuple>> fieldKeys(const Tuple& fields) {
  return std::apply(
      [](const auto&... field) {
        return std::array<std::string_view, sizeof...(field)>{field.key...};
      },
      fields);
}

// How the members of a record's fields are found: the order to look the keys up in (only
// speed depends on it) and whether each key is ASCII.
template <std::size_t N>
struct FieldLookup {
  std::array<std::size_t, N> order{};
  std::array<bool, N> ascii{};
};

// The lookup of `keys`, taken in the order an object keeps its members (by key bytes), so a
// scan resuming after the last member found meets them in turn.
template <std::size_t N>
constexpr FieldLookup<N> sortedLookup(const std::array<std::string_view, N>& keys) {
  FieldLookup<N> lookup;
  for (std::size_t i = 0; i < N; ++i) {
    lookup.order[i] = i;
    lookup.ascii[i] = isASCII(keys[i]);
  }
  for (std::size_t i = 1; i < N; ++i) {
    for (std::size_t j = i; j > 0 && keys[lookup.order[j]] < keys[lookup.order[j - 1]]; --j) {
      std::swap(lookup.order[j], lookup.order[j - 1]);
    }
  }
  return lookup;
}

// The declared fields of Record, their keys and their lookup, worked out once at compile time.
template <typename Record>
struct DeclaredFields {
  static constexpr auto fields = veltoStoredFields(std::type_identity<Record>{});
  static constexpr auto keys = fieldKeys(fields);
  static constexpr auto lookup = sortedLookup(keys);
};

// The member of `object` under each key of `keys` (nullptr when missing), as Object::find
// answers them.
template <std::size_t N>
void findFields(const JSONValue::Object& object, const std::array<std::string_view, N>& keys,
                const FieldLookup<N>& lookup, std::array<const JSONValue*, N>& found) {
  const std::span<const JSONValue::Object::Member> members = object.members();
  if (members.size() > kScannedMembers) {
    for (std::size_t i = 0; i < N; ++i) found[i] = object.find(keys[i]);
    return;
  }
  std::size_t next = 0;
  for (const std::size_t i : lookup.order) {
    found[i] = lookup.ascii[i] ? scanMembers(members, keys[i], next) : object.find(keys[i]);
  }
}

// Makes `out` hold `text`, built in place at its exact size: a move from a temporary would
// read the temporary back whole right after it was written in pieces.
inline void replaceText(std::string& out, std::string_view text) {
  out.~basic_string();
  try {
    ::new (static_cast<void*>(&out)) std::string(text);
  } catch (...) {
    ::new (static_cast<void*>(&out)) std::string();
    throw;
  }
}

// A type decodeStored builds as a generated record (HasFields, and none of the forms it
// tries first).
template <typename T>
concept GeneratedRecord =
    HasFields<T> && !Custom<T> && !StoredAsMember<T> && !IsOptional<T>::value &&
    !IsVector<T>::value && !IsMap<T>::value && !RawEnum<T> && !(IsVariant<T>::value && HasCases<T>) &&
    !std::is_same_v<T, JSONValue> && !std::is_same_v<T, std::string> && !std::is_same_v<T, Date> &&
    !std::is_arithmetic_v<T>;

// A type decodeInto decodes in place rather than through a temporary.
template <typename T>
concept DecodedInPlace = GeneratedRecord<T> || (std::is_same_v<T, std::string> && !Custom<T>);

template <typename T>
void decodeInto(T& out, const JSONValue& value, StoredPath& path);
template <typename List>
void decodeListInto(List& out, const JSONValue& value, StoredPath& path, std::size_t max);

// Decodes the object `value` into `record`, a value-initialized Record, field by field: the
// fields `fields` with keys `keys`, found through `lookup`.
template <typename Record, typename Tuple, std::size_t N>
void decodeFieldsInto(Record& record, const JSONValue& value, StoredPath& path,
                      const Tuple& fields, const std::array<std::string_view, N>& keys,
                      const FieldLookup<N>& lookup) {
  const JSONValue::Object& object = storedObject(value, path);
  std::array<const JSONValue*, N> found{};
  findFields(object, keys, lookup, found);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (
        [&] {
          const auto& field = std::get<I>(fields);
          auto& member = record.*(field.member);
          using Member = std::remove_cvref_t<decltype(member)>;
          const JSONValue* item = found[I];
          if constexpr (IsOptional<Member>::value) {
            if (item == nullptr || item->isNull()) return;
            StoredPathStep step(path, field.key);
            using Value = typename Member::value_type;
            if constexpr (DecodedInPlace<Value> || IsVector<Value>::value) {
              decodeInto(member.emplace(), *item, path);
            } else {
              member = decodeStored<Value>(*item, path);
            }
          } else {
            if (item == nullptr) missingKey(path, field.key);
            StoredPathStep step(path, field.key);
            if constexpr (GeneratedRecord<Member>) {
              // Decoded whole: the member may start from a default of its own.
              member = decodeStored<Member>(*item, path);
            } else {
              decodeInto(member, *item, path);
            }
          }
        }(),
        ...);
  }(std::make_index_sequence<N>{});
}

// decodeFieldsInto for the declared fields of Record.
template <typename Record>
void decodeRecordInto(Record& record, const JSONValue& value, StoredPath& path) {
  using Declared = DeclaredFields<Record>;
  decodeFieldsInto(record, value, path, Declared::fields, Declared::keys, Declared::lookup);
}

// A Record decoded from the object `value` through the field list `fields`.
template <typename Record, typename Tuple>
Record decodeRecord(const JSONValue& value, StoredPath& path, const Tuple& fields) {
  static_assert(std::is_default_constructible_v<Record>,
                "a record with a generated stored form needs a default constructor");
  Record record{};
  constexpr std::size_t count = std::tuple_size_v<Tuple>;
  if constexpr (HasFields<Record>) {
    if constexpr (std::is_same_v<Tuple, std::remove_cv_t<decltype(DeclaredFields<Record>::fields)>>) {
      // The declared order is a good guess (only speed depends on it); ASCII is checked anew.
      const std::array<std::string_view, count> keys = fieldKeys(fields);
      FieldLookup<count> lookup = DeclaredFields<Record>::lookup;
      for (std::size_t i = 0; i < count; ++i) lookup.ascii[i] = isASCII(keys[i]);
      decodeFieldsInto(record, value, path, fields, keys, lookup);
      return record;
    }
  }
  const std::array<std::string_view, count> keys = fieldKeys(fields);
  decodeFieldsInto(record, value, path, fields, keys, sortedLookup(keys));
  return record;
}

template <typename Variant, std::size_t... I>
JSONValue encodeCase(const Variant& value, std::index_sequence<I...>) {
  constexpr auto names = veltoStoredCases(std::type_identity<Variant>{});
  JSONValue out;
  (
      [&] {
        if (value.index() == I) {
          JSONValue::Object object;
          object.insertOrAssign(names[I], encodeStored(std::get<I>(value)));
          out = JSONValue(std::move(object));
        }
      }(),
      ...);
  return out;
}

template <typename Variant, std::size_t... I>
Variant decodeCase(const JSONValue& value, StoredPath& path, std::index_sequence<I...>) {
  constexpr auto names = veltoStoredCases(std::type_identity<Variant>{});
  const JSONValue::Object& object = storedObject(value, path);
  std::size_t found = 0;
  std::size_t which = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (object.contains(names[i])) {
      ++found;
      which = i;
    }
  }
  if (found != 1) {
    path.fail(DecodingError::Kind::typeMismatch, "Invalid number of keys found, expected one.");
  }
  std::optional<Variant> result;
  (
      [&] {
        if (which == I) {
          StoredPathStep step(path, names[I]);
          result.emplace(std::in_place_index<I>,
                         decodeStored<std::variant_alternative_t<I, Variant>>(
                             *object.find(names[I]), path));
        }
      }(),
      ...);
  return std::move(*result);
}

}  // namespace stored_form_internal

template <typename T>
JSONValue encodeStored(const T& value) {
  using namespace stored_form_internal;
  if constexpr (Custom<T>) {
    return StoredCoding<T>::encode(value);
  } else if constexpr (std::is_same_v<T, JSONValue>) {
    return value;
  } else if constexpr (StoredAsMember<T>) {
    return encodeStored(value.*veltoStoredAs(std::type_identity<T>{}));
  } else if constexpr (std::is_same_v<T, bool>) {
    return JSONValue(value);
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    return JSONValue(std::string(value));
  } else if constexpr (std::is_arithmetic_v<T>) {
    return JSONValue(static_cast<double>(value));
  } else if constexpr (std::is_same_v<T, Date>) {
    return JSONValue(storedDateText(value));
  } else if constexpr (IsOptional<T>::value) {
    return value ? encodeStored(*value) : JSONValue();
  } else if constexpr (IsVector<T>::value) {
    JSONValue::Array items;
    items.reserve(value.size());
    for (const auto& item : value) items.push_back(encodeStored(item));
    return JSONValue(std::move(items));
  } else if constexpr (IsMap<T>::value) {
    JSONValue::Object members;
    members.reserve(value.size());
    for (const auto& [key, item] : value) members.insertOrAssign(key, encodeStored(item));
    return JSONValue(std::move(members));
  } else if constexpr (RawEnum<T>) {
    return JSONValue(std::string(rawValue(value)));
  } else if constexpr (IsVariant<T>::value && HasCases<T>) {
    return encodeCase(value, std::make_index_sequence<std::variant_size_v<T>>{});
  } else if constexpr (HasFields<T>) {
    return encodeRecord(value, veltoStoredFields(std::type_identity<T>{}));
  } else {
    static_assert(sizeof(T) == 0,
                  "no stored form: declare VELTO_STORED_FIELDS, VELTO_STORED_CASES, a RawValues "
                  "table or a StoredCoding specialisation");
  }
}

namespace stored_form_internal {

// Whether record keys go into JSON text as they stand and in the order of their bytes:
// printable ASCII with no '"' or '\\' (nothing to escape, each its own canonical form) and
// no two alike (so no member replaces another).
template <std::size_t N>
constexpr bool plainKeys(const std::array<std::string_view, N>& keys) {
  for (std::size_t i = 0; i < N; ++i) {
    for (const char c : keys[i]) {
      if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (keys[j] == keys[i]) return false;
    }
  }
  return true;
}

template <typename T>
struct IsBoxed : std::false_type {};
template <typename T>
struct IsBoxed<Boxed<T>> : std::true_type {};

template <typename Field>
struct FieldMember;
template <typename Record, typename Member>
struct FieldMember<StoredField<Record, Member>> {
  using type = Member;
};

// Whether the stored form of T is written straight to text, without a JSONValue in between:
// text, numbers, booleans, JSONValue, and optionals, lists and generated records (with
// plainKeys) of those, to a depth of `depth`; no stored coding of its own runs inside.
template <typename T, int depth = 8>
constexpr bool writtenDirectly() {
  if constexpr (depth == 0 || Custom<T> || StoredAsMember<T>) {
    return false;
  } else if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> ||
                       std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
                       std::is_same_v<T, JSONValue>) {
    return true;
  } else if constexpr (IsVector<T>::value) {
    return writtenDirectly<typename T::value_type, depth - 1>();
  } else if constexpr (GeneratedRecord<T>) {
    using Fields = std::remove_cv_t<decltype(DeclaredFields<T>::fields)>;
    if constexpr (!plainKeys(DeclaredFields<T>::keys)) {
      return false;
    } else {
      return []<std::size_t... I>(std::index_sequence<I...>) {
        return (writtenDirectly<typename FieldMember<std::tuple_element_t<I, Fields>>::type,
                                depth - 1>() &&
                ...);
      }(std::make_index_sequence<std::tuple_size_v<Fields>>{});
    }
  } else if constexpr (IsOptional<T>::value && !IsBoxed<T>::value) {
    return writtenDirectly<typename T::value_type, depth - 1>();
  } else {
    return false;
  }
}

// Appends the JSON text of `value`, for which writtenDirectly<T>(): the bytes that writing
// encodeStored(value) gives. Throws EncodingError for a NaN or infinite number.
template <typename T>
void appendDirectly(std::string& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    JSONWriter::appendString(out, value);
  } else if constexpr (std::is_arithmetic_v<T>) {
    JSONWriter::appendNumber(out, static_cast<double>(value));
  } else if constexpr (std::is_same_v<T, JSONValue>) {
    JSONWriter::append(out, value);
  } else if constexpr (IsVector<T>::value) {
    out += '[';
    bool first = true;
    for (const auto& item : value) {
      if (!first) out += ',';
      first = false;
      appendDirectly<typename T::value_type>(out, item);
    }
    out += ']';
  } else if constexpr (GeneratedRecord<T>) {
    // The members in the order of their keys, as an object keeps them.
    using Declared = DeclaredFields<T>;
    out += '{';
    bool first = true;
    [&]<std::size_t... P>(std::index_sequence<P...>) {
      (
          [&] {
            constexpr std::size_t field = Declared::lookup.order[P];
            const auto& member = value.*(std::get<field>(Declared::fields).member);
            using Member = std::remove_cvref_t<decltype(member)>;
            if constexpr (IsOptional<Member>::value) {
              if (!member) return;
            }
            if (!first) out += ',';
            first = false;
            out += '"';
            out += Declared::keys[field];
            out += "\":";
            if constexpr (IsOptional<Member>::value) {
              appendDirectly<typename Member::value_type>(out, *member);
            } else {
              appendDirectly<Member>(out, member);
            }
          }(),
          ...);
    }(std::make_index_sequence<std::tuple_size_v<std::remove_cv_t<decltype(Declared::fields)>>>{});
    out += '}';
  } else {
    if (value) {
      appendDirectly<typename T::value_type>(out, *value);
    } else {
      out += "null";
    }
  }
}

}  // namespace stored_form_internal

template <typename T, typename OnWriteFailure>
void StoredForm::appendJSON(std::string& out, const T& value, const OnWriteFailure& onWriteFailure) {
  if constexpr (stored_form_internal::writtenDirectly<T>()) {
    try {
      stored_form_internal::appendDirectly(out, value);
    } catch (const EncodingError&) {
      onWriteFailure();
    }
  } else {
    const JSONValue encoded = encodeStored(value);
    try {
      JSONWriter::append(out, encoded);
    } catch (const EncodingError&) {
      onWriteFailure();
    }
  }
}

template <typename T>
T decodeStored(const JSONValue& value, StoredPath& path) {
  using namespace stored_form_internal;
  if constexpr (Custom<T>) {
    return StoredCoding<T>::decode(value, path);
  } else if constexpr (std::is_same_v<T, JSONValue>) {
    return value;
  } else if constexpr (StoredAsMember<T>) {
    constexpr auto member = veltoStoredAs(std::type_identity<T>{});
    T out{};
    out.*member = decodeStored<std::remove_cvref_t<decltype(out.*member)>>(value, path);
    return out;
  } else if constexpr (IsOptional<T>::value) {
    if (value.isNull()) return std::nullopt;
    return decodeStored<typename T::value_type>(value, path);
  } else {
    if (value.isNull()) foundNull(path);
    if constexpr (std::is_same_v<T, bool>) {
      const auto flag = value.boolValue();
      if (!flag) mismatch(path, "a boolean", value);
      return *flag;
    } else if constexpr (std::is_same_v<T, std::string>) {
      const auto text = value.string();
      if (!text) mismatch(path, "a string", value);
      return std::string(*text);
    } else if constexpr (std::is_floating_point_v<T>) {
      const auto number = value.number();
      if (!number) mismatch(path, "a number", value);
      return static_cast<T>(*number);
    } else if constexpr (std::is_integral_v<T>) {
      const auto number = value.number();
      if (!number) mismatch(path, "a number", value);
      const double d = *number;
      // The upper bound is exclusive: max()+1 is a power of two and exact as a double.
      constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
      constexpr double high = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
      if (!(d >= low && d < high) || !isWhole(d)) {
        integerRange(path, d, integerName<T>());
      }
      return static_cast<T>(d);
    } else if constexpr (std::is_same_v<T, Date>) {
      const auto text = value.string();
      if (!text) mismatch(path, "a string", value);
      const auto date = storedDateFromText(*text);
      if (!date) {
        path.fail(DecodingError::Kind::dataCorrupted,
                  "Expected date string to be ISO8601-formatted.");
      }
      return *date;
    } else if constexpr (IsVector<T>::value) {
      return decodeList<T>(value, path, path.listBound());
    } else if constexpr (IsMap<T>::value) {
      T out;
      std::size_t left = path.listBound();
      for (const auto& [key, item] : storedObject(value, path)) {
        if (left-- == 0) break;
        StoredPathStep step(path, std::string_view(key));
        out.emplace(key, decodeStored<typename T::mapped_type>(item, path));
      }
      return out;
    } else if constexpr (RawEnum<T>) {
      const auto text = value.string();
      if (!text) mismatch(path, "a string", value);
      const auto found = fromRawValue<T>(*text);
      if (!found) {
        path.fail(DecodingError::Kind::dataCorrupted,
                  "Cannot initialize from invalid String value " + std::string(*text));
      }
      return *found;
    } else if constexpr (IsVariant<T>::value && HasCases<T>) {
      return decodeCase<T>(value, path, std::make_index_sequence<std::variant_size_v<T>>{});
    } else if constexpr (HasFields<T>) {
      static_assert(std::is_default_constructible_v<T>,
                    "a record with a generated stored form needs a default constructor");
      T record{};
      decodeRecordInto(record, value, path);
      return record;
    } else {
      static_assert(sizeof(T) == 0,
                    "no stored form: declare VELTO_STORED_FIELDS, VELTO_STORED_CASES, a "
                    "RawValues table or a StoredCoding specialisation");
    }
  }
}

namespace stored_form_internal {

template <typename List>
void decodeListInto(List& out, const JSONValue& value, StoredPath& path, std::size_t max) {
  using Element = typename List::value_type;
  const JSONValue::Array* items = value.array();
  if (items == nullptr) mismatch(path, "an array", value);
  const std::size_t count = items->size() < max ? items->size() : max;
  out.clear();
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    StoredPathStep step(path, i);
    if constexpr (DecodedInPlace<Element>) {
      decodeInto(out.emplace_back(), (*items)[i], path);
    } else {
      out.push_back(decodeStored<Element>((*items)[i], path));
    }
  }
}

template <typename List>
List decodeList(const JSONValue& value, StoredPath& path, std::size_t max) {
  List out;
  decodeListInto(out, value, path, max);
  return out;
}

// Decodes a value of T into `out`, with decodeStored's rules and errors. `out` holds a
// value-initialized T; a text or a list may hold any value, which is replaced whole.
template <typename T>
void decodeInto(T& out, const JSONValue& value, StoredPath& path) {
  if constexpr (DecodedInPlace<T> || (IsVector<T>::value && !Custom<T>)) {
    if (value.isNull()) foundNull(path);
    if constexpr (std::is_same_v<T, std::string>) {
      const auto text = value.string();
      if (!text) mismatch(path, "a string", value);
      replaceText(out, *text);
    } else if constexpr (IsVector<T>::value) {
      decodeListInto(out, value, path, path.listBound());
    } else {
      decodeRecordInto(out, value, path);
    }
  } else {
    out = decodeStored<T>(value, path);
  }
}

}  // namespace stored_form_internal

namespace stored_form_internal {

// ---- Reading a stored form straight from an answer's text

// Whether T's stored form holds no hand-written coding, to a depth of `depth`: the walk
// takes it apart or reads it through a JSONValue of its own text, and no code of a type's
// own runs twice when the walk gives up.
template <typename T, int depth = 8>
constexpr bool readFromTextAtDepth() {
  if constexpr (depth == 0 || Custom<T>) {
    return false;
  } else if constexpr (std::is_same_v<T, JSONValue>) {
    return true;
  } else if constexpr (StoredAsMember<T>) {
    constexpr auto member = veltoStoredAs(std::type_identity<T>{});
    return readFromTextAtDepth<std::remove_cvref_t<decltype(std::declval<T&>().*member)>,
                               depth - 1>();
  } else if constexpr (IsOptional<T>::value) {
    return readFromTextAtDepth<typename T::value_type, depth - 1>();
  } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> ||
                       std::is_arithmetic_v<T> || std::is_same_v<T, Date> || RawEnum<T>) {
    return true;
  } else if constexpr (IsVector<T>::value) {
    return readFromTextAtDepth<typename T::value_type, depth - 1>();
  } else if constexpr (IsMap<T>::value) {
    return readFromTextAtDepth<typename T::mapped_type, depth - 1>();
  } else if constexpr (IsVariant<T>::value && HasCases<T>) {
    return []<std::size_t... I>(std::index_sequence<I...>) {
      return (readFromTextAtDepth<std::variant_alternative_t<I, T>, depth - 1>() && ...);
    }(std::make_index_sequence<std::variant_size_v<T>>{});
  } else if constexpr (GeneratedRecord<T>) {
    // Keys found by their bytes: printable ASCII, nothing escaped, none twice; one bit each.
    using Fields = std::remove_cv_t<decltype(DeclaredFields<T>::fields)>;
    if constexpr (std::tuple_size_v<Fields> > 64 || !plainKeys(DeclaredFields<T>::keys)) {
      return false;
    } else {
      return []<std::size_t... I>(std::index_sequence<I...>) {
        return (readFromTextAtDepth<typename FieldMember<std::tuple_element_t<I, Fields>>::type,
                                    depth - 1>() &&
                ...);
      }(std::make_index_sequence<std::tuple_size_v<Fields>>{});
    }
  } else {
    return false;
  }
}

template <typename T>
constexpr bool readFromAnswerText() {
  return (GeneratedRecord<T> || (IsVector<T>::value && !Custom<T>)) && readFromTextAtDepth<T>();
}

// Forms read whole through a JSONValue of their own text.
template <typename T>
constexpr bool readThroughTree = std::is_same_v<T, JSONValue> || StoredAsMember<T> ||
                                 IsMap<T>::value || (IsVariant<T>::value && HasCases<T>);

template <typename T>
void readTextValue(AnswerCursor& in, T& out, std::size_t bound);

// The value at `in` into the field I of `record`, a record being read.
template <std::size_t I, typename Record>
void readTextField(AnswerCursor& in, Record& record, std::size_t bound) {
  auto& member = record.*(std::get<I>(DeclaredFields<Record>::fields).member);
  using Member = std::remove_cvref_t<decltype(member)>;
  if constexpr (IsOptional<Member>::value) {
    // Null leaves the member as the record starts it, as a missing key does.
    if (in.takeNull()) return;
    if constexpr (IsBoxed<Member>::value) {
      typename Member::value_type value{};
      readTextValue(in, value, bound);
      member = std::move(value);
    } else {
      readTextValue(in, member.emplace(), bound);
    }
  } else if constexpr (GeneratedRecord<Member>) {
    // Decoded whole: the member may start from a default of its own.
    member = Member{};
    readTextValue(in, member, bound);
  } else {
    readTextValue(in, member, bound);
  }
}

// Whether a member of type T is read from one AnswerCursor::Scalar: text, a boolean, a
// number, a point in time, a raw-value enumeration, or an optional one of these.
template <typename T>
constexpr bool readFromScalar() {
  if constexpr (Custom<T>) {
    return false;
  } else if constexpr (IsOptional<T>::value) {
    using Value = typename T::value_type;
    return !IsOptional<Value>::value && readFromScalar<Value>();
  } else {
    return std::is_same_v<T, bool> || std::is_same_v<T, std::string> ||
           std::is_arithmetic_v<T> || std::is_same_v<T, Date> || RawEnum<T>;
  }
}

// Whether every declared member of Record is read from a scalar: its objects are then read
// whole by AnswerCursor::readScalarMembers.
template <typename Record>
constexpr bool scalarRecord() {
  using Fields = std::remove_cv_t<decltype(DeclaredFields<Record>::fields)>;
  return []<std::size_t... I>(std::index_sequence<I...>) {
    return (readFromScalar<typename FieldMember<std::tuple_element_t<I, Fields>>::type>() && ...);
  }(std::make_index_sequence<std::tuple_size_v<Fields>>{});
}

// A date or raw-value enumeration from its text in an answer; Unsure for a text of neither.
template <typename T>
T textMember(std::string_view text) {
  std::optional<T> found;
  if constexpr (std::is_same_v<T, Date>) found = storedDateFromText(text);
  if constexpr (RawEnum<T>) found = fromRawValue<T>(text);
  if (!found) throw AnswerCursor::Unsure{};
  return *found;
}

// `value` into `out`, as readTextValue reads it from the cursor (a text is replaced whole).
template <typename T>
void readScalarValue(const AnswerCursor::Scalar& value, T& out) {
  using Kind = AnswerCursor::Kind;
  if constexpr (std::is_same_v<T, bool>) {
    if (value.kind != Kind::boolean) throw AnswerCursor::Unsure{};
    out = value.text.front() == 't';
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (value.kind != Kind::string) throw AnswerCursor::Unsure{};
    replaceText(out, value.text);
  } else if constexpr (std::is_arithmetic_v<T>) {
    if (value.kind != Kind::number) throw AnswerCursor::Unsure{};
    StoredPath path;
    out = decodeStored<T>(JSONValue(AnswerCursor::numberOfToken(value.text)), path);
  } else {
    if (value.kind != Kind::string) throw AnswerCursor::Unsure{};
    out = textMember<T>(value.text);
  }
}

// The field I of `record` from `value`, read as readTextField reads it from the cursor.
template <std::size_t I, typename Record>
void readScalarField(const AnswerCursor::Scalar& value, Record& record) {
  auto& member = record.*(std::get<I>(DeclaredFields<Record>::fields).member);
  using Member = std::remove_cvref_t<decltype(member)>;
  if constexpr (IsOptional<Member>::value) {
    // Null leaves the member as the record starts it, as a missing key does.
    if (value.kind == AnswerCursor::Kind::null) return;
    if constexpr (IsBoxed<Member>::value) {
      typename Member::value_type read{};
      readScalarValue(value, read);
      member = std::move(read);
    } else {
      readScalarValue(value, member.emplace());
    }
  } else {
    readScalarValue(value, member);
  }
}

// A generated record whose members are all read from scalars.
template <typename T>
concept ScalarRecord = GeneratedRecord<T> && scalarRecord<T>();

// The places of the members Record requires, one bit each.
template <typename Record>
constexpr std::uint64_t requiredPlaces() {
  using Fields = std::remove_cv_t<decltype(DeclaredFields<Record>::fields)>;
  return []<std::size_t... I>(std::index_sequence<I...>) {
    return (std::uint64_t{0} | ... |
            (IsOptional<typename FieldMember<std::tuple_element_t<I, Fields>>::type>::value
                 ? std::uint64_t{0}
                 : std::uint64_t{1} << I));
  }(std::make_index_sequence<std::tuple_size_v<Fields>>{});
}

// `record`, a value-initialized Record whose members are all read from scalars, from the
// values of its members (one for each declared field, in order) and the places found.
template <typename Record>
void readScalarRecord(const AnswerCursor::Scalar* values, std::uint64_t seen, Record& record) {
  constexpr std::uint64_t required = requiredPlaces<Record>();
  if ((seen & required) != required) throw AnswerCursor::Unsure{};
  using Fields = std::remove_cv_t<decltype(DeclaredFields<Record>::fields)>;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    static_cast<void>(
        ((((seen >> I) & 1) == 0 || (readScalarField<I>(values[I], record), true)) && ...));
  }(std::make_index_sequence<std::tuple_size_v<Fields>>{});
}

// The members of the object at `in` into `record`, a value-initialized Record.
template <typename Record>
void readTextRecord(AnswerCursor& in, Record& record, std::size_t bound) {
  using Declared = DeclaredFields<Record>;
  using Fields = std::remove_cv_t<decltype(Declared::fields)>;
  constexpr std::size_t count = std::tuple_size_v<Fields>;
  if constexpr (ScalarRecord<Record>) {
    // The whole object in one step, then each member from its value.
    std::array<AnswerCursor::Scalar, count> values;
    const std::uint64_t seen = in.readScalarMembers(Declared::keys.data(), count, values.data());
    readScalarRecord(values.data(), seen, record);
  } else {
    in.enterObject();
    std::uint64_t seen = 0;
    std::size_t index = count - 1;
    while (in.nextMember(Declared::keys.data(), count, index)) {
      const std::uint64_t bit = std::uint64_t{1} << index;
      // A repeated key keeps its last member, which the JSONValue path settles.
      if ((seen & bit) != 0) throw AnswerCursor::Unsure{};
      seen |= bit;
      [&]<std::size_t... I>(std::index_sequence<I...>) {
        static_cast<void>(((index == I && (readTextField<I>(in, record, bound), true)) || ...));
      }(std::make_index_sequence<count>{});
    }
    if ((seen & requiredPlaces<Record>()) != requiredPlaces<Record>()) {
      throw AnswerCursor::Unsure{};
    }
  }
}

template <typename List>
void readTextElements(AnswerCursor& in, List& out, std::size_t bound);

// The first `bound` elements of the array at `in` into `out` (any value, replaced whole); the
// others are checked and skipped.
template <typename List>
void readTextList(AnswerCursor& in, List& out, std::size_t bound) {
  using Element = typename List::value_type;
  out.clear();
  if constexpr (ScalarRecord<Element>) {
    // The list whole in one step, then each record from its members' values.
    using Declared = DeclaredFields<Element>;
    constexpr std::size_t count = Declared::keys.size();
    const AnswerCursor::ScalarRecords records =
        in.readScalarList(Declared::keys.data(), count, bound);
    out.reserve(records.places.size());
    const AnswerCursor::Scalar* values = records.values.data();
    for (const std::uint64_t seen : records.places) {
      readScalarRecord(values, seen, out.emplace_back());
      values += count;
    }
  } else {
    readTextElements(in, out, bound);
  }
}

// readTextList of elements read one at a time.
template <typename List>
void readTextElements(AnswerCursor& in, List& out, std::size_t bound) {
  using Element = typename List::value_type;
  // Room for the elements read, made once rather than grown by doubling.
  out.reserve(in.enterArrayCounting(bound));
  std::size_t read = 0;
  while (in.nextElement()) {
    if (read == bound) {
      in.skip();
      continue;
    }
    ++read;
    if constexpr (GeneratedRecord<Element> || std::is_same_v<Element, std::string>) {
      readTextValue(in, out.emplace_back(), bound);
    } else {
      Element element{};
      readTextValue(in, element, bound);
      out.push_back(std::move(element));
    }
  }
}

// The value at `in` into `out`: a value-initialized T, or for a text or a list any value,
// which is replaced whole. Throws AnswerCursor::Unsure or DecodingError where it gives up.
template <typename T>
void readTextValue(AnswerCursor& in, T& out, std::size_t bound) {
  if constexpr (readThroughTree<T>) {
    StoredPath path;
    path.setListBound(bound);
    const JSONValue value = JSONValue::parse(in.raw());
    out = decodeStored<T>(value, path);
  } else if constexpr (IsOptional<T>::value) {
    if (in.takeNull()) {
      out = T();
    } else if constexpr (IsBoxed<T>::value) {
      typename T::value_type value{};
      readTextValue(in, value, bound);
      out = std::move(value);
    } else {
      readTextValue(in, out.emplace(), bound);
    }
  } else if constexpr (std::is_same_v<T, bool>) {
    out = in.boolean();
  } else if constexpr (std::is_same_v<T, std::string>) {
    replaceText(out, in.string());
  } else if constexpr (std::is_arithmetic_v<T>) {
    StoredPath path;
    out = decodeStored<T>(JSONValue(in.number()), path);
  } else if constexpr (std::is_same_v<T, Date> || RawEnum<T>) {
    out = textMember<T>(in.string());
  } else if constexpr (IsVector<T>::value) {
    readTextList(in, out, bound);
  } else {
    readTextRecord(in, out, bound);
  }
}

template <typename T, typename Text>
std::optional<T> readAnswerText(const Text& json, std::size_t bound) {
  AnswerCursor in(json);
  if (!in.opened()) return std::nullopt;
  try {
    std::optional<T> out(std::in_place);
    readTextValue(in, *out, bound);
    in.finish();
    return out;
  } catch (const AnswerCursor::Unsure&) {
  } catch (const DecodingError&) {
  }
  AnswerCursor::countUnsure();
  return std::nullopt;
}

template <typename T, typename Text>
T decodeText(const Text& json, std::size_t bound) {
  if constexpr (readFromAnswerText<T>()) {
    if (auto read = readAnswerText<T>(json, bound)) return std::move(*read);
  }
  StoredPath path;
  path.setListBound(bound);
  return decodeStored<T>(JSONValue::parse(std::string_view(json)), path);
}

}  // namespace stored_form_internal

template <typename T>
std::optional<T> JSONValue::decodeTools() const noexcept {
  try {
    if (json_internal::hasNonFiniteNumber(*this)) return std::nullopt;
    return StoredForm::decodeAnswer<T>(*this);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace velto

// ---------------------------------------------------------------------------------------
// Declaration macros

#define VELTO_PP_PARENS_ ()
#define VELTO_PP_EXPAND_(...) VELTO_PP_EXPAND3_(VELTO_PP_EXPAND3_(VELTO_PP_EXPAND3_(VELTO_PP_EXPAND3_(__VA_ARGS__))))
#define VELTO_PP_EXPAND3_(...) VELTO_PP_EXPAND2_(VELTO_PP_EXPAND2_(VELTO_PP_EXPAND2_(VELTO_PP_EXPAND2_(__VA_ARGS__))))
#define VELTO_PP_EXPAND2_(...) VELTO_PP_EXPAND1_(VELTO_PP_EXPAND1_(VELTO_PP_EXPAND1_(VELTO_PP_EXPAND1_(__VA_ARGS__))))
#define VELTO_PP_EXPAND1_(...) __VA_ARGS__
#define VELTO_STORED_FIELD_STEP_(Type, member, ...)  \
  ::velto::storedField(#member, &Type::member)       \
  __VA_OPT__(, VELTO_STORED_FIELD_AGAIN_ VELTO_PP_PARENS_(Type, __VA_ARGS__))
#define VELTO_STORED_FIELD_AGAIN_() VELTO_STORED_FIELD_STEP_

// Declares the stored fields of a record, keyed by the member names, in the given order.
// Place at namespace scope in the record's namespace.
//
// The function it writes is a template whose member pointers name its parameter, so that
// its table (a std::tuple of the fields) is made only in a file that encodes or decodes the
// record, not in every file that includes the record's header.
#define VELTO_STORED_FIELDS(Type, ...)                                              \
  template <typename VeltoStoredRecord_ = Type>                                     \
  [[maybe_unused]] constexpr auto veltoStoredFields(std::type_identity<Type>) {     \
    return std::make_tuple(__VA_OPT__(                                              \
        VELTO_PP_EXPAND_(VELTO_STORED_FIELD_STEP_(VeltoStoredRecord_, __VA_ARGS__)))); \
  }

// Declares the case names of an enumeration with payloads (a std::variant), one per
// alternative in order. Place at namespace scope in the namespace of the alternatives.
#define VELTO_STORED_CASES(Type, ...)                                            \
  [[maybe_unused]] constexpr auto veltoStoredCases(std::type_identity<Type>) {   \
    return ::velto::storedCases<Type>(__VA_ARGS__);                              \
  }

// Declares that a record is stored as its one member is (a struct wrapping a variant, say):
// no object of its own around it.
#define VELTO_STORED_AS(Type, member)                                         \
  [[maybe_unused]] constexpr auto veltoStoredAs(std::type_identity<Type>) {   \
    return &Type::member;                                                     \
  }

#endif  // VELTO_CLIENT_CORE_STORED_FORM_H_
