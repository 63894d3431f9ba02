// JSONValue: the client's one type for JSON whose shape is not fixed in advance (answers read
// field by field, tool inputs assembled from parts, pieces of records kept as they came), with
// typed readers that answer none instead of failing, and the shared bounded readers.
//
// Not for records with a fixed shape: those declare their fields once and go through
// client/core/stored_form.h. Writing JSON text lives in client/core/json_writer.h.
#ifndef VELTO_CLIENT_CORE_JSON_VALUE_H_
#define VELTO_CLIENT_CORE_JSON_VALUE_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace velto {

class JSONValue;
class JSONValueRef;

// One step of the path to a value inside a JSON document: an object key or an array index.
struct CodingKey {
  std::string key;                // the member's key; empty for an array element
  std::optional<std::size_t> index;  // the element's position, for an array element

  friend bool operator==(const CodingKey&, const CodingKey&) = default;
};

// The path as text: keys joined by ".", indices in brackets ("messages[3].authorGuest").
// Empty for the top level.
[[nodiscard]] std::string codingPathText(const std::vector<CodingKey>& path);

// Failure to read JSON text or to decode a stored form. `kind` says which rule broke,
// `codingPath` where, `debugDescription` what (fixed texts that callers may compare, such as
// "Invalid number of keys found, expected one."). what() is the path and the description.
class DecodingError : public std::exception {
 public:
  enum class Kind {
    typeMismatch,   // the value is of another JSON kind than the field needs
    valueNotFound,  // null where a value is required
    keyNotFound,    // a required key is missing
    dataCorrupted,  // the value has the right kind but breaks a rule, or the text is not JSON
  };

  DecodingError(Kind kind, std::vector<CodingKey> codingPath, std::string debugDescription);

  [[nodiscard]] Kind kind() const noexcept { return kind_; }
  [[nodiscard]] const std::vector<CodingKey>& codingPath() const noexcept { return path_; }
  [[nodiscard]] const std::string& debugDescription() const noexcept { return description_; }
  [[nodiscard]] const char* what() const noexcept override { return what_.c_str(); }

 private:
  Kind kind_;
  std::vector<CodingKey> path_;
  std::string description_;
  std::string what_;
};

// Failure to write JSON: a number that is not finite (JSON has no NaN or infinity).
class EncodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A JSON value: null, a boolean, a number (always a 64-bit float), a string (UTF-8), an
// array or an object. A value type: copies are independent and deep.
//
// Reader names, as C++ allows them: boolValue() (the boolean), number(), string(), array(),
// object(), intValue() (the whole-number reader), subscript(key) and operator[] (the member).
// Every reader answers none for a value of another kind and never throws.
//
// Equality: same kind and equal payload; numbers compare as doubles (0 == -0, NaN equals
// nothing, not even itself); strings compare by canonical equivalence (NFC); arrays element
// by element; objects by the same set of keys (compared byte for byte) with equal members.
// std::hash<JSONValue> agrees with it.
//
// Thread safety: a const value may be read from many threads; writes need the caller's lock.
// Copy cost: a deep copy; move when you can.
class JSONValue {
 public:
  // The kinds in the order the data model lists them.
  enum class Kind { boolean, number, string, array, object, null };

  using Array = std::vector<JSONValue>;

  // An object: members kept sorted by key bytes (unsigned), one member per key. Iteration is
  // in key order. Lookups are binary searches; inserting keeps the order.
  class Object {
   public:
    using Member = std::pair<std::string, JSONValue>;
    using const_iterator = std::vector<Member>::const_iterator;
    using iterator = std::vector<Member>::iterator;

    Object() = default;
    // From members in any order; for a repeated key the last one given wins.
    Object(std::initializer_list<Member> members);
    // As the initializer-list form, taking the vector.
    [[nodiscard]] static Object fromMembers(std::vector<Member> members);

    [[nodiscard]] std::size_t size() const noexcept { return members_.size(); }
    [[nodiscard]] bool empty() const noexcept { return members_.empty(); }
    [[nodiscard]] const_iterator begin() const noexcept { return members_.begin(); }
    [[nodiscard]] const_iterator end() const noexcept { return members_.end(); }
    [[nodiscard]] iterator begin() noexcept { return members_.begin(); }
    [[nodiscard]] iterator end() noexcept { return members_.end(); }
    // The members, sorted by key.
    [[nodiscard]] const std::vector<Member>& members() const noexcept { return members_; }

    // The member under exactly `key` (bytes compared), or nullptr.
    [[nodiscard]] const JSONValue* find(std::string_view key) const noexcept;
    [[nodiscard]] JSONValue* find(std::string_view key) noexcept;
    [[nodiscard]] bool contains(std::string_view key) const noexcept { return find(key) != nullptr; }

    // The member under `key`, inserted as null when missing.
    JSONValue& operator[](std::string_view key);
    // Sets the member under `key`, replacing one that is there.
    void insertOrAssign(std::string key, JSONValue value);
    // Removes the member under `key`; whether there was one.
    bool erase(std::string_view key);
    void reserve(std::size_t count) { members_.reserve(count); }

    friend bool operator==(const Object& a, const Object& b);

   private:
    friend class JSONValue;
    std::vector<Member> members_;
  };

  // null.
  JSONValue() noexcept = default;
  JSONValue(std::nullptr_t) noexcept {}  // NOLINT: implicit on purpose
  JSONValue(bool value) noexcept : storage_(value) {}  // NOLINT
  // Any arithmetic type other than bool becomes a number (a double).
  template <typename N>
    requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>)
  JSONValue(N value) noexcept : storage_(static_cast<double>(value)) {}  // NOLINT
  JSONValue(const char* text) : storage_(std::string(text)) {}  // NOLINT
  JSONValue(std::string_view text) : storage_(std::string(text)) {}  // NOLINT
  JSONValue(std::string text) noexcept : storage_(std::move(text)) {}  // NOLINT
  JSONValue(Array items) noexcept : storage_(std::move(items)) {}  // NOLINT
  JSONValue(Object members) noexcept : storage_(std::move(members)) {}  // NOLINT

  // Reads one JSON value (any kind at the top level, surrounding white space allowed).
  // Throws DecodingError (dataCorrupted, empty path) when the text is not JSON: bad syntax,
  // invalid UTF-8 or an unpaired surrogate escape, trailing content, nesting deeper than
  // 1024, or a number too large for a double (1e400). Numbers are read as the nearest double
  // (big integers too; "-0" keeps its sign; 1e-400 is 0). A repeated key keeps the last member.
  [[nodiscard]] static JSONValue parse(std::string_view json);
  // As parse, but none instead of the failure.
  [[nodiscard]] static std::optional<JSONValue> tryParse(std::string_view json) noexcept;

  // The JSON text of this value: keys sorted by bytes, no white space (json_writer.h).
  // Throws EncodingError when a number anywhere inside is NaN or infinite.
  [[nodiscard]] std::string encoded() const;

  [[nodiscard]] Kind kind() const noexcept;
  [[nodiscard]] bool isNull() const noexcept {
    return std::holds_alternative<std::monostate>(storage_);
  }

  // The boolean of a boolean.
  [[nodiscard]] std::optional<bool> boolValue() const noexcept;
  // The number of a number.
  [[nodiscard]] std::optional<double> number() const noexcept;
  // The text of a string, unchanged (not trimmed). A view into this value.
  [[nodiscard]] std::optional<std::string_view> string() const& noexcept;
  std::optional<std::string_view> string() const&& = delete;  // would dangle
  // The elements of an array, or nullptr.
  [[nodiscard]] const Array* array() const& noexcept { return std::get_if<Array>(&storage_); }
  [[nodiscard]] Array* array() & noexcept { return std::get_if<Array>(&storage_); }
  const Array* array() const&& = delete;  // would dangle
  // The members of an object, or nullptr.
  [[nodiscard]] const Object* object() const& noexcept { return std::get_if<Object>(&storage_); }
  [[nodiscard]] Object* object() & noexcept { return std::get_if<Object>(&storage_); }
  const Object* object() const&& = delete;  // would dangle
  // A number that is whole with magnitude below 9e15, as an integer; none for any other value
  // (3.0 -> 3, -0.0 -> 0, 3.5, 9e15 and the string "3" -> none).
  [[nodiscard]] std::optional<std::int64_t> intValue() const noexcept;

  // The member of an object under exactly `key`; absent for a missing key and for a value
  // that is not an object. The result tells absent apart from a null member and chains:
  // v["source"]["media_type"].string().
  [[nodiscard]] JSONValueRef subscript(std::string_view key) const& noexcept;
  [[nodiscard]] JSONValueRef operator[](std::string_view key) const& noexcept;
  JSONValueRef subscript(std::string_view key) const&& = delete;   // would dangle
  JSONValueRef operator[](std::string_view key) const&& = delete;  // would dangle

  // Decodes this value as T through T's stored form (stored_form.h; include it where used).
  // None when the value holds a number that cannot be written (NaN, infinity) or does not
  // fit T's shape; never throws.
  template <typename T>
  [[nodiscard]] std::optional<T> decodeTools() const noexcept;

  // A copy with every object key at every depth rewritten from snake_case to camelCase:
  // split at "_", empty pieces dropped, every piece after the first with its first character
  // upper-cased (full mapping), joined. A key with no non-empty piece stays as it was. When
  // two keys of one object meet, the one that was already in camelCase wins, else the first
  // in key order.
  [[nodiscard]] JSONValue camelCasingKeys() const&;
  [[nodiscard]] JSONValue camelCasingKeys() &&;
  // One object entry with its key rewritten as above and its value rewritten at every depth.
  [[nodiscard]] static Object::Member camelCasedEntry(std::string_view key, const JSONValue& value);
  // camelCasedEntry of every member of `object`, in the object's order.
  [[nodiscard]] static std::vector<Object::Member> camelCasedEntries(const Object& object);

  // A copy with every object key at every depth rewritten from camelCase to snake_case:
  // each upper-case character (a whole character, Unicode-aware) becomes "_" and its
  // lower-case form ("attachmentId" -> "attachment_id", "URL" -> "_u_r_l"); everything else
  // is kept, string values included. When two keys of one object meet, the one that was
  // already in snake_case wins, else the first in key order. Defined in
  // client/conversations/json_snake_casing.cpp.
  [[nodiscard]] JSONValue snakeCasingKeys() const;

  // The first `max` elements of an array (all when it has fewer), as a view into `value`;
  // empty for an absent value and every other kind, and for max <= 0. A max below 1 also
  // breaks the precondition "a bound".
  [[nodiscard]] static std::span<const JSONValue> readItems(JSONValueRef value, std::int64_t max);
  static std::span<const JSONValue> readItems(const JSONValue&& value,
                                              std::int64_t max) = delete;  // would dangle
  // The string elements among readItems(value, max), each trimmed of white space and
  // newlines, kept when 1 to `length` characters remain (a longer one is left out, not cut).
  // Other kinds are skipped. Precondition "a bound" (length > 0) is checked for each element.
  [[nodiscard]] static std::vector<std::string> readStrings(JSONValueRef value, std::int64_t max,
                                                            std::int64_t length);
  // Display text: a string trimmed of white space and newlines (none when nothing is left);
  // a whole number below 9e15 in magnitude as its decimal digits (-0 gives "0"); none for
  // anything else. Defined in client/conversations/json_readers.cpp.
  [[nodiscard]] static std::optional<std::string> readText(JSONValueRef value);
  // A whole number: a number as intValue(); a string of an optional "+" or "-" and ASCII
  // digits only (not trimmed, leading zeros allowed) that fits in 64 bits; none for anything
  // else. Defined in client/conversations/json_readers.cpp.
  [[nodiscard]] static std::optional<std::int64_t> readInt(JSONValueRef value);

  // The hash that agrees with equality.
  [[nodiscard]] std::size_t hashValue() const noexcept;

  friend bool operator==(const JSONValue& a, const JSONValue& b);

 private:
  std::variant<std::monostate, bool, double, std::string, Array, Object> storage_;
};

// A reference to a JSON value that may be absent: what member lookup answers. Holds a
// pointer into the value it came from, which must outlive it. Cheap to copy.
//
// Built implicitly from a value, a pointer (nullptr is absent), an optional value or
// std::nullopt, so the static readers take any of them.
class JSONValueRef {
 public:
  constexpr JSONValueRef() noexcept = default;
  constexpr JSONValueRef(std::nullopt_t) noexcept {}                     // NOLINT
  constexpr JSONValueRef(const JSONValue& value) noexcept : value_(&value) {}  // NOLINT
  constexpr JSONValueRef(const JSONValue* value) noexcept : value_(value) {}   // NOLINT
  constexpr JSONValueRef(const std::optional<JSONValue>& value) noexcept  // NOLINT
      : value_(value ? &*value : nullptr) {}

  // Whether there is a value (a null member is present).
  [[nodiscard]] constexpr bool has_value() const noexcept { return value_ != nullptr; }
  [[nodiscard]] constexpr explicit operator bool() const noexcept { return value_ != nullptr; }
  // The value; undefined when absent.
  [[nodiscard]] constexpr const JSONValue& operator*() const noexcept { return *value_; }
  [[nodiscard]] constexpr const JSONValue* operator->() const noexcept { return value_; }
  // The pointer, nullptr when absent.
  [[nodiscard]] constexpr const JSONValue* get() const noexcept { return value_; }
  // A copy of the value, or none.
  [[nodiscard]] std::optional<JSONValue> copy() const;

  // The readers of JSONValue; all none when absent.
  [[nodiscard]] std::optional<bool> boolValue() const noexcept;
  [[nodiscard]] std::optional<double> number() const noexcept;
  [[nodiscard]] std::optional<std::string_view> string() const noexcept;
  [[nodiscard]] const JSONValue::Array* array() const noexcept;
  [[nodiscard]] const JSONValue::Object* object() const noexcept;
  [[nodiscard]] std::optional<std::int64_t> intValue() const noexcept;
  [[nodiscard]] bool isNull() const noexcept { return value_ && value_->isNull(); }
  // The member under `key`; absent when this is absent or not an object.
  [[nodiscard]] JSONValueRef subscript(std::string_view key) const noexcept;
  [[nodiscard]] JSONValueRef operator[](std::string_view key) const noexcept { return subscript(key); }

 private:
  const JSONValue* value_ = nullptr;
};

inline JSONValueRef JSONValue::operator[](std::string_view key) const& noexcept {
  return subscript(key);
}

}  // namespace velto

template <>
struct std::hash<velto::JSONValue> {
  std::size_t operator()(const velto::JSONValue& value) const noexcept { return value.hashValue(); }
};

// decodeTools needs the stored-form machinery; it is defined in stored_form.h.

#endif  // VELTO_CLIENT_CORE_JSON_VALUE_H_
