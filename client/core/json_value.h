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
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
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
  [[nodiscard]] const std::vector<CodingKey>& codingPath() const& noexcept { return path_; }
  const std::vector<CodingKey>& codingPath() const&& = delete;  // would dangle
  [[nodiscard]] const std::string& debugDescription() const& noexcept { return description_; }
  const std::string& debugDescription() const&& = delete;  // would dangle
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

namespace json_internal {

// The first word of every form a value's payload takes: the value's tag (its kind, and
// whether it is the root of a document) in the low eight bits, and 24 bits of the form's own
// above them (a container's capacity, a text's flags). So a value is two words.
using HeadWord = std::uint32_t;
inline constexpr HeadWord kTagBits = 0xFF;

// The capacity of an array's or an object's block, in the 24 bits of its head word: exact
// below 2^23, a power of two (by its exponent) from there, since a block that large only
// grows by doubling; all ones for a view into a parsed document, which owns nothing.
struct ContainerCapacity {
  static constexpr std::uint32_t kView = 0xFF'FFFFu;
  static constexpr std::uint32_t kExponent = 0x80'0000u;

  [[nodiscard]] static constexpr std::size_t decode(std::uint32_t bits) noexcept {
    return (bits & kExponent) != 0 ? std::size_t{1} << (bits & 0x3F) : bits;
  }
  // The least capacity that can be kept and holds `wanted` (below 2^32).
  [[nodiscard]] static constexpr std::size_t fit(std::size_t wanted) noexcept {
    if (wanted < kExponent) return wanted;
    std::size_t power = kExponent;
    while (power < wanted) power *= 2;
    return power;
  }
  // The bits of a capacity that fit() gave.
  [[nodiscard]] static constexpr std::uint32_t encode(std::size_t capacity) noexcept {
    if (capacity < kExponent) return static_cast<std::uint32_t>(capacity);
    std::uint32_t exponent = 0;
    while ((std::size_t{1} << exponent) < capacity) ++exponent;
    return kExponent | exponent;
  }
};

// The first word and the size that an array and an object begin with: the head word holds the
// tag of the value that holds the container, then the capacity's bits. Each adds the pointer
// to its block.
class ContainerHead {
 protected:
  [[nodiscard]] std::uint32_t capacityBits() const noexcept { return head_ >> 8; }
  void setCapacityBits(std::uint32_t bits) noexcept { head_ = (head_ & kTagBits) | bits << 8; }
  [[nodiscard]] std::size_t capacity() const noexcept {
    return ContainerCapacity::decode(capacityBits());
  }

  HeadWord head_ = 0;
  std::uint32_t size_ = 0;
};

// The bytes of a string: owned by the value that holds them, or a view into a parsed
// document.
struct TextBytes {
  // A flag in info(), the 24 bits above the head word's tag.
  static constexpr std::uint32_t kOwned = 0x80'0000u;

  // The tag of the value that holds it, then kOwned or 0.
  HeadWord head = 0;
  std::uint32_t size = 0;
  const char* data = nullptr;

  [[nodiscard]] std::uint32_t info() const noexcept { return head >> 8; }
  void setInfo(std::uint32_t info) noexcept { head = (head & kTagBits) | info << 8; }

  [[nodiscard]] std::string_view view() const noexcept { return {data, size}; }
  [[nodiscard]] bool owned() const noexcept { return (info() & kOwned) != 0; }
};

// Where a key that KeyBytes does not hold in its word keeps its sizes, followed by its bytes
// and then its canonical (NFC) form.
struct KeyRecord {
  std::uint64_t size;
  std::uint64_t canonicalSize;  // 0: the bytes are canonical

  [[nodiscard]] const char* bytes() const noexcept { return reinterpret_cast<const char*>(this + 1); }
};

// The bytes of an object key, in one word: owned by the member that holds them, or a view
// into a parsed document. The low 48 bits are an address (Linux maps nothing above them unless
// asked; memory above them is refused); above them kOwned, and either the size of a key shorter
// than kInlineSize that is its own canonical form, or kRecord: the address is its KeyRecord's.
struct KeyBytes {
  static constexpr std::uint64_t kAddress = (std::uint64_t{1} << 48) - 1;
  static constexpr unsigned kSizeShift = 48;
  static constexpr std::uint64_t kInlineSize = std::uint64_t{1} << 14;
  static constexpr std::uint64_t kOwned = std::uint64_t{1} << 62;
  static constexpr std::uint64_t kRecord = std::uint64_t{1} << 63;

  std::uint64_t bits = 0;

  [[nodiscard]] const char* address() const noexcept {
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(bits & kAddress));
  }
  [[nodiscard]] bool isRecord() const noexcept { return (bits & kRecord) != 0; }
  [[nodiscard]] bool owned() const noexcept { return (bits & kOwned) != 0; }
  [[nodiscard]] const KeyRecord& record() const noexcept {
    return *reinterpret_cast<const KeyRecord*>(address());
  }

  [[nodiscard]] std::string_view view() const noexcept {
    if (!isRecord()) [[likely]] {
      return {address(), static_cast<std::size_t>(bits >> kSizeShift & (kInlineSize - 1))};
    }
    return {record().bytes(), static_cast<std::size_t>(record().size)};
  }
  [[nodiscard]] std::string_view canonical() const noexcept {
    if (!isRecord()) [[likely]] return view();
    const KeyRecord& held = record();
    if (held.canonicalSize == 0) return {held.bytes(), static_cast<std::size_t>(held.size)};
    return {held.bytes() + held.size, static_cast<std::size_t>(held.canonicalSize)};
  }
};

struct DocumentHead;

// Whether a number anywhere inside `value` is NaN or infinite (such a value cannot be
// written). Answers at once for a parsed document.
[[nodiscard]] bool hasNonFiniteNumber(const JSONValue& value) noexcept;

// The double JSONValue::parse reads from one number token (no white space around it), with
// its rules: "-0" keeps its sign, too small a magnitude gives a signed zero. Throws
// DecodingError (dataCorrupted, empty path) for a malformed token or one too large for a
// double, as parse does.
[[nodiscard]] double readNumberToken(std::string_view token);

}  // namespace json_internal

// Test seams of the parser's arena. For tests only; production code never calls them.
namespace json_value_testing {

// The bytes of the freed arena chunk the calling thread keeps for its next document, 0 for
// none.
[[nodiscard]] std::size_t spareChunkBytes() noexcept;
// The bytes of the freed mapping (the chunk of a document larger than the spare chunk's
// bound) the calling thread keeps for its next large document, 0 for none.
[[nodiscard]] std::size_t spareMappingBytes() noexcept;

}  // namespace json_value_testing

// A JSON value: null, a boolean, a number (always a 64-bit float), a string (UTF-8), an
// array or an object. A value type: copies are independent.
//
// Reader names, as C++ allows them: boolValue() (the boolean), number(), string(), array(),
// object(), intValue() (the whole-number reader), subscript(key) and operator[] (the member).
// Every reader answers none for a value of another kind and never throws.
//
// Equality: same kind and equal payload; numbers compare as doubles (0 == -0, NaN equals
// nothing, not even itself); strings compare by canonical equivalence (NFC); arrays element
// by element; objects by the same set of keys with equal members, keys compared by canonical
// equivalence too (a precomposed "é" and "e" with a combining accent are one key).
// std::hash<JSONValue> agrees with it.
//
// Layout: two words (16 bytes). A parsed document keeps all its strings and child blocks
// in one arena owned by its root; the root shares the arena with its copies (reference
// counted). Values inside a parsed document are read-only: a mutating call (a non-const
// array() or object()) first turns the value into a tree of its own. Copying a value from
// inside a document gives an independent value with an arena of its own. Each thread keeps
// the chunk of its last freed document (up to the size a page of about 5 MB takes) for its
// next one, and frees it after a few parses that could not use it (small answers);
// releaseSpareMemory() frees it at once, for a thread that goes idle. The memory of a larger
// document is kept the same way, but as pages the system may take back whenever it needs
// them. AddressSanitizer builds keep none, so a read through a view of a freed document is
// reported.
//
// Thread safety: a const value may be read and copied from many threads; writes need the
// caller's lock. Copy cost: a parsed root, one atomic increment; anything else, a deep copy
// (into one block for a value from inside a document). Move when you can.
class JSONValue {
  // The parser, the document builder and the arena (json_value.cpp).
  struct Internal;

 public:
  // The kinds in the order the data model lists them.
  enum class Kind : std::uint8_t { boolean, number, string, array, object, null };

  // The elements of an array: contiguous, so a std::span<const JSONValue> views them. A
  // value type of its own (built with push_back and friends); the array of a parsed document
  // is reached only as const.
  class Array : private json_internal::ContainerHead {
   public:
    using value_type = JSONValue;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = JSONValue&;
    using const_reference = const JSONValue&;
    using pointer = JSONValue*;
    using const_pointer = const JSONValue*;
    using iterator = JSONValue*;
    using const_iterator = const JSONValue*;

    Array() noexcept = default;
    Array(std::initializer_list<JSONValue> items);
    // Copies of `items` (a std::vector<JSONValue> converts).
    explicit Array(std::span<const JSONValue> items);
    // `count` copies of `item`.
    Array(std::size_t count, const JSONValue& item);
    Array(const Array& other);
    // Moving the array of a parsed document copies its elements (see below).
    Array(Array&& other);
    Array& operator=(const Array& other);
    Array& operator=(Array&& other);
    ~Array();

    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
    [[nodiscard]] const JSONValue* data() const& noexcept { return data_; }
    const JSONValue* data() const&& = delete;  // would dangle
    // begin() and end() take no ref-qualifier, as a standard container's do: a range-for
    // over a temporary keeps it alive, and an iterator kept past the array dangles unseen.
    [[nodiscard]] const_iterator begin() const noexcept { return data_; }
    [[nodiscard]] const_iterator end() const noexcept;
    // The element at `index`, which must be below size().
    [[nodiscard]] const JSONValue& operator[](std::size_t index) const& noexcept;
    const JSONValue& operator[](std::size_t index) const&& = delete;  // would dangle
    [[nodiscard]] const JSONValue& front() const& noexcept { return (*this)[0]; }
    const JSONValue& front() const&& = delete;  // would dangle
    [[nodiscard]] const JSONValue& back() const& noexcept { return (*this)[size_ - 1]; }
    const JSONValue& back() const&& = delete;  // would dangle

    // The non-const members below may change elements. The array of a parsed document first
    // takes elements of its own (copies, each independent of the document).
    [[nodiscard]] JSONValue* data() & { return owned().data_; }
    [[nodiscard]] iterator begin() { return owned().data_; }
    [[nodiscard]] iterator end();
    [[nodiscard]] JSONValue& operator[](std::size_t index) &;
    [[nodiscard]] JSONValue& front() & { return (*this)[0]; }
    [[nodiscard]] JSONValue& back() & { return (*this)[size_ - 1]; }

    void reserve(std::size_t count);
    void push_back(const JSONValue& item);
    void push_back(JSONValue&& item);
    template <typename... Args>
    JSONValue& emplace_back(Args&&... args) &;
    void pop_back();
    void clear();
    // Inserts `item` before `position`; the iterator to it.
    iterator insert(const_iterator position, JSONValue item);
    // Removes the element at `position`; the iterator after it.
    iterator erase(const_iterator position);

    friend bool operator==(const Array& a, const Array& b);

   private:
    friend class JSONValue;
    friend struct JSONValue::Internal;
    // The capacity bits of an array inside a parsed document: a view, owning nothing.
    static constexpr std::uint32_t kView = json_internal::ContainerCapacity::kView;

    void grow(std::size_t wanted);
    // This array, holding elements of its own.
    Array& owned() {
      if (capacityBits() == kView) ownElements();
      return *this;
    }
    void ownElements();

    JSONValue* data_ = nullptr;
  };

  // An object: members contiguous and sorted by the bytes of their canonical (NFC) keys, one
  // member per key. Iteration is in that order; a member binds as [key, value] with the key a
  // std::string_view. Lookups are binary searches, with ASCII keys compared byte for byte.
  // Inserting keeps the order; a key canonically equivalent to one that is there replaces
  // that member, key spelling included.
  class Object : private json_internal::ContainerHead {
   public:
    class Member;
    using value_type = Member;
    using size_type = std::size_t;
    using iterator = Member*;
    using const_iterator = const Member*;

    Object() noexcept = default;
    // From members in any order; for a repeated key the last one given wins.
    Object(std::initializer_list<Member> members);
    Object(const Object& other);
    // Moving the object of a parsed document copies its members (see below).
    Object(Object&& other);
    Object& operator=(const Object& other);
    Object& operator=(Object&& other);
    ~Object();

    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
    [[nodiscard]] const_iterator begin() const noexcept { return data_; }
    [[nodiscard]] const_iterator end() const noexcept;
    // The members, in order.
    [[nodiscard]] std::span<const Member> members() const& noexcept;
    std::span<const Member> members() const&& = delete;  // would dangle

    // The member under `key` (canonically equivalent keys match), or nullptr.
    [[nodiscard]] const JSONValue* find(std::string_view key) const& noexcept {
      // A short ASCII key is its own canonical form: most absent ones are turned away here.
      if (isShortASCII(key)) return mayHold(key) ? findCanonical(key) : nullptr;
      return findAny(key);
    }
    const JSONValue* find(std::string_view key) const&& = delete;  // would dangle
    [[nodiscard]] bool contains(std::string_view key) const noexcept { return find(key) != nullptr; }

    // The non-const members below may change members. The object of a parsed document first
    // takes members of its own (copies, each independent of the document).
    [[nodiscard]] iterator begin() { return owned().data_; }
    [[nodiscard]] iterator end();
    [[nodiscard]] JSONValue* find(std::string_view key) &;

    // The member under `key`, inserted as null when missing.
    JSONValue& operator[](std::string_view key) &;
    // Not keys: an integer or a null pointer would become a null string_view.
    template <typename Index>
      requires std::is_integral_v<Index>
    JSONValue& operator[](Index index) = delete;
    JSONValue& operator[](std::nullptr_t) = delete;
    // Sets the member under `key`, replacing one that is there.
    void insertOrAssign(std::string_view key, JSONValue value);
    // Removes the member under `key`; whether there was one.
    bool erase(std::string_view key);
    void reserve(std::size_t count);

    friend bool operator==(const Object& a, const Object& b);

   private:
    friend class JSONValue;
    friend struct JSONValue::Internal;
    static constexpr std::uint32_t kView = json_internal::ContainerCapacity::kView;

    // The object of a parsed document with more than kUnsummarized members keeps, just
    // before them, a summary of its keys: one bit per key (keyBit of its canonical form), so
    // most absent keys are turned away without a search. A few members are looked through
    // in one pass as quickly.
    using KeySummary = std::uint64_t;
    static constexpr std::uint32_t kUnsummarized = 4;
    [[nodiscard]] static bool summarized(std::size_t count) noexcept { return count > kUnsummarized; }
    [[nodiscard]] static KeySummary keyBit(std::string_view canonical) noexcept {
      std::uint64_t mix = canonical.size();
      if (!canonical.empty()) {
        mix |= std::uint64_t{static_cast<unsigned char>(canonical.front())} << 8 |
               std::uint64_t{static_cast<unsigned char>(canonical[canonical.size() / 2])} << 16 |
               std::uint64_t{static_cast<unsigned char>(canonical.back())} << 24;
      }
      return KeySummary{1} << ((mix * 0x9E37'79B9'7F4A'7C15u) >> 58);
    }
    // Whether a member with canonical key `canonical` may be here: false only when this view
    // of a document has none.
    [[nodiscard]] bool mayHold(std::string_view canonical) const noexcept {
      if (capacityBits() != kView || !summarized(size_)) return true;
      KeySummary summary;
      std::memcpy(&summary, reinterpret_cast<const char*>(data_) - sizeof summary, sizeof summary);
      return (summary & keyBit(canonical)) != 0;
    }

    [[nodiscard]] static bool isShortASCII(std::string_view key) noexcept {
      if (key.size() > 16) return false;
      unsigned char any = 0;
      for (const char c : key) any |= static_cast<unsigned char>(c);
      return any < 0x80;
    }
    // find() for a key in its canonical form that mayHold() let through, and for any key.
    [[nodiscard]] const JSONValue* findCanonical(std::string_view canonical) const noexcept;
    [[nodiscard]] const JSONValue* findAny(std::string_view key) const noexcept;

    // Where a member with canonical key `canonical` is or would go.
    [[nodiscard]] std::size_t lowerBound(std::string_view canonical) const noexcept;
    // Puts `member` at `index`, moving the members from there on.
    void insertAt(std::size_t index, Member&& member);
    void grow(std::size_t wanted);
    // This object, holding members of its own.
    Object& owned() {
      if (capacityBits() == kView) ownMembers();
      return *this;
    }
    void ownMembers();

    Member* data_ = nullptr;
  };

  // Rewrites one object key: appends the new key to `out` and answers true, or answers
  // false when the key stays as it is.
  using KeyRewrite = bool (*)(std::string_view key, std::string& out);

  // null.
  JSONValue() noexcept {}
  JSONValue(std::nullptr_t) noexcept {}  // NOLINT: implicit on purpose
  JSONValue(bool value) noexcept {  // NOLINT
    payload_.scalar.boolean = value;
    payload_.scalar.head = tagOf(Kind::boolean);
  }
  // Any arithmetic type other than bool becomes a number (a double).
  template <typename N>
    requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>)
  JSONValue(N value) noexcept {  // NOLINT
    payload_.scalar.number = static_cast<double>(value);
    payload_.scalar.head = tagOf(Kind::number);
  }
  // A pointer other than a C string would silently become a boolean.
  template <typename T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char>)
  JSONValue(T*) = delete;
  // A string; the bytes are copied. Throws std::length_error for 4 GiB or more.
  JSONValue(const char* text) : JSONValue(std::string_view(text)) {}  // NOLINT
  JSONValue(const std::string& text) : JSONValue(std::string_view(text)) {}  // NOLINT
  JSONValue(std::string_view text);                                            // NOLINT
  JSONValue(Array items) noexcept;    // NOLINT
  JSONValue(Object members) noexcept;  // NOLINT

  JSONValue(const JSONValue& other);
  JSONValue(JSONValue&& other) noexcept {
    // Every form moves by its bytes: its tag, pointers and sizes.
    std::memcpy(static_cast<void*>(&payload_), static_cast<const void*>(&other.payload_),
                sizeof payload_);
    other.markNull();
  }
  JSONValue& operator=(const JSONValue& other);
  JSONValue& operator=(JSONValue&& other) noexcept;
  ~JSONValue() {
    if (ownsSomething()) reset();
  }

  // Reads one JSON value (any kind at the top level, surrounding white space allowed).
  // Throws DecodingError (dataCorrupted, empty path) when the text is not JSON: bad syntax,
  // invalid UTF-8 or an unpaired surrogate escape, trailing content, nesting deeper than
  // 1024, or a number too large for a double (1e400). Numbers are read as the nearest double
  // (big integers too; "-0" keeps its sign; 1e-400 is 0). A repeated key (canonically
  // equivalent keys are one key) keeps the last member.
  [[nodiscard]] static JSONValue parse(std::string_view json);
  // As parse(json).camelCasingKeys(), in one pass.
  [[nodiscard]] static JSONValue parseCamelCasingKeys(std::string_view json);
  // As parse, but none instead of the failure.
  [[nodiscard]] static std::optional<JSONValue> tryParse(std::string_view json) noexcept;
  // Frees the arena chunk the calling thread keeps for its next document (see Layout above),
  // for a thread that stops reading JSON for a while. Other threads' chunks stay.
  static void releaseSpareMemory() noexcept;

  // The JSON text of this value: keys sorted by bytes, no white space (json_writer.h).
  // Throws EncodingError when a number anywhere inside is NaN or infinite.
  [[nodiscard]] std::string encoded() const;

  [[nodiscard]] Kind kind() const noexcept { return static_cast<Kind>(headWord() & kKindBits); }
  [[nodiscard]] bool isNull() const noexcept { return kind() == Kind::null; }

  // The boolean of a boolean.
  [[nodiscard]] std::optional<bool> boolValue() const noexcept {
    if (kind() != Kind::boolean) return std::nullopt;
    return payload_.scalar.boolean;
  }
  // The number of a number.
  [[nodiscard]] std::optional<double> number() const noexcept {
    if (kind() != Kind::number) return std::nullopt;
    return payload_.scalar.number;
  }
  // The text of a string, unchanged (not trimmed). A view into this value.
  [[nodiscard]] std::optional<std::string_view> string() const& noexcept {
    if (kind() != Kind::string) return std::nullopt;
    return payload_.text.view();
  }
  std::optional<std::string_view> string() const&& = delete;  // would dangle
  // The elements of an array, or nullptr.
  [[nodiscard]] const Array* array() const& noexcept;
  // As array(), for changing. Reading through it costs nothing more; the first change makes
  // the array take elements of its own, and a root that shares its document with copies
  // takes a document of its own first. Valid until this value is next copied or changed.
  [[nodiscard]] Array* array() &;
  const Array* array() const&& = delete;  // would dangle
  // The members of an object, or nullptr.
  [[nodiscard]] const Object* object() const& noexcept;
  // As object(), for changing; see array().
  [[nodiscard]] Object* object() &;
  const Object* object() const&& = delete;  // would dangle
  // A number that is whole with magnitude below 9e15, as an integer; none for any other value
  // (3.0 -> 3, -0.0 -> 0, 3.5, 9e15 and the string "3" -> none).
  [[nodiscard]] std::optional<std::int64_t> intValue() const noexcept;

  // The member of an object under `key`; absent for a missing key and for a value that is
  // not an object. The result tells absent apart from a null member and chains:
  // v["source"]["media_type"].string().
  [[nodiscard]] JSONValueRef subscript(std::string_view key) const& noexcept;
  [[nodiscard]] JSONValueRef operator[](std::string_view key) const& noexcept;
  JSONValueRef subscript(std::string_view key) const&& = delete;   // would dangle
  JSONValueRef operator[](std::string_view key) const&& = delete;  // would dangle
  // An integer or a null pointer is not a key: v[0] would otherwise turn 0 into a null
  // string_view. Index an array through array() instead.
  template <typename Index>
    requires std::is_integral_v<Index>
  JSONValueRef operator[](Index index) const = delete;
  JSONValueRef operator[](std::nullptr_t) const = delete;

  // Decodes this value, a part of a server's answer, as T through T's stored form with the
  // house bound on its lists (StoredForm::decodeAnswer; include stored_form.h where used).
  // None when the value holds a number that cannot be written (NaN, infinity) or does not
  // fit T's shape; never throws.
  template <typename T>
  [[nodiscard]] std::optional<T> decodeTools() const noexcept;

  // A copy with every object key at every depth rewritten from snake_case to camelCase:
  // split at "_", empty pieces dropped, every piece after the first with its first character
  // upper-cased (full mapping), joined. A key with no non-empty piece stays as it was. When
  // two keys of one object meet, the one that was already in camelCase wins, else the first
  // in key order. The copy is one new document.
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
  // client/core/json_snake_casing.cpp.
  [[nodiscard]] JSONValue snakeCasingKeys() const;

  // The first `max` elements of an array (all when it has fewer), as a view into `value`
  // (valid while that value lives); empty for an absent value and every other kind, and for
  // max <= 0. A max below 1 also breaks the precondition "a bound".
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
  // anything else. Defined in client/core/json_readers.cpp.
  [[nodiscard]] static std::optional<std::string> readText(JSONValueRef value);
  // A whole number: a number as intValue(); a string of an optional "+" or "-" and ASCII
  // digits only (not trimmed, leading zeros allowed) that fits in 64 bits; none for anything
  // else. Defined in client/core/json_readers.cpp.
  [[nodiscard]] static std::optional<std::int64_t> readInt(JSONValueRef value);
  // readText and readInt of a string's text and of a number, for readers that hold the
  // value's text rather than a JSONValue.
  [[nodiscard]] static std::optional<std::string> readText(std::string_view text);
  [[nodiscard]] static std::optional<std::string> readText(double number);
  [[nodiscard]] static std::optional<std::int64_t> readInt(std::string_view text);
  [[nodiscard]] static std::optional<std::int64_t> readInt(double number);

  // The hash that agrees with equality.
  [[nodiscard]] std::size_t hashValue() const noexcept;

  friend bool operator==(const JSONValue& a, const JSONValue& b);

 private:
  friend struct json_internal::DocumentHead;
  friend bool json_internal::hasNonFiniteNumber(const JSONValue& value) noexcept;
  friend double json_internal::readNumberToken(std::string_view token);
  friend std::size_t json_value_testing::spareChunkBytes() noexcept;
  friend std::size_t json_value_testing::spareMappingBytes() noexcept;

  // A value is its payload alone: every form begins with the head word, whose low byte is the
  // tag: the kind, and kDocument for a root sharing its document's arena (the kind is then the
  // root's, and payload_.scalar.document points to the document).
  static constexpr json_internal::HeadWord kKindBits = 0x07;
  static constexpr json_internal::HeadWord kDocument = 0x08;

  // The form of null, a boolean, a number and a document's root.
  struct Scalar {
    json_internal::HeadWord head = static_cast<json_internal::HeadWord>(Kind::null);
    std::uint32_t unused = 0;
    union {
      bool boolean;
      double number = 0;
      const json_internal::DocumentHead* document;
    };
  };

  union Payload {
    Payload() noexcept : scalar() {}
    ~Payload() {}
    Scalar scalar;
    json_internal::TextBytes text;
    Array array;
    Object object;
  };

  [[nodiscard]] static constexpr json_internal::HeadWord tagOf(Kind kind) noexcept {
    return static_cast<json_internal::HeadWord>(kind);
  }
  // The head word of whichever form the payload has (each begins with it).
  [[nodiscard]] json_internal::HeadWord headWord() const noexcept {
    json_internal::HeadWord head;
    std::memcpy(&head, static_cast<const void*>(&payload_), sizeof head);
    return head;
  }
  // Sets the tag, keeping the form's own bits of the head word.
  void setTag(json_internal::HeadWord tag) noexcept {
    const json_internal::HeadWord head = (headWord() & ~json_internal::kTagBits) | tag;
    std::memcpy(static_cast<void*>(&payload_), &head, sizeof head);
  }
  // Makes this value null without freeing anything (what it held has moved away).
  void markNull() noexcept {
    const json_internal::HeadWord head = tagOf(Kind::null);
    std::memcpy(static_cast<void*>(&payload_), &head, sizeof head);
  }
  [[nodiscard]] bool isDocumentRoot() const noexcept { return (headWord() & kDocument) != 0; }
  // Whether this value holds memory or a document to free: a string, an array or an object.
  [[nodiscard]] bool ownsSomething() const noexcept {
    const auto kind = headWord() & kKindBits;
    return kind >= tagOf(Kind::string) && kind <= tagOf(Kind::object);
  }

  // This value, or for a document's root, the root slot inside the document.
  [[nodiscard]] const JSONValue& resolved() const noexcept;
  // A copy of `value` in a new document with every key passed through `rewrite` (none keeps
  // keys as they are); on a collision the key `rewrite` left alone wins, else the first.
  [[nodiscard]] static JSONValue rewritingKeys(const JSONValue& value, KeyRewrite rewrite);
  // Frees what this value owns and leaves it null.
  void reset() noexcept;
  // The root slot of this root's document, which no other value shares any more.
  [[nodiscard]] JSONValue& rootForChange();

  Payload payload_;
};

// One member of an object: a key (its bytes as given) and a value.
class JSONValue::Object::Member {
 public:
  // A member under `key` (the bytes are copied) holding `value`.
  Member(std::string_view key, JSONValue value);  // NOLINT: {"key", value} builds one
  Member(const Member& other);
  Member(Member&& other) noexcept;
  Member& operator=(const Member& other);
  Member& operator=(Member&& other) noexcept;
  ~Member();

  // The key as given (written so).
  [[nodiscard]] std::string_view key() const& noexcept { return key_.view(); }
  std::string_view key() const&& = delete;  // would dangle
  // The key's canonical (NFC) form: what members are ordered, compared and looked up by.
  // The same bytes as key() for an ASCII or already composed key.
  [[nodiscard]] std::string_view canonicalKey() const& noexcept { return key_.canonical(); }
  std::string_view canonicalKey() const&& = delete;  // would dangle
  [[nodiscard]] const JSONValue& value() const& noexcept { return value_; }
  [[nodiscard]] JSONValue& value() & noexcept { return value_; }
  const JSONValue& value() const&& = delete;  // would dangle

  // For `auto& [key, value] : object`.
  template <std::size_t I>
  [[nodiscard]] decltype(auto) get() const& noexcept {
    if constexpr (I == 0) {
      return key();
    } else {
      return static_cast<const JSONValue&>(value_);
    }
  }
  template <std::size_t I>
  [[nodiscard]] decltype(auto) get() & noexcept {
    if constexpr (I == 0) {
      return key();
    } else {
      return static_cast<JSONValue&>(value_);
    }
  }
  template <std::size_t I>
  [[nodiscard]] decltype(auto) get() && noexcept {
    if constexpr (I == 0) {
      return key();
    } else {
      return static_cast<JSONValue&&>(value_);
    }
  }

 private:
  friend class JSONValue;
  friend class JSONValue::Object;
  friend struct JSONValue::Internal;
  Member() noexcept = default;
  Member(json_internal::KeyBytes key, JSONValue&& value) noexcept
      : key_(key), value_(std::move(value)) {}

  json_internal::KeyBytes key_;
  JSONValue value_;
};

namespace json_internal {

// The head of a parsed document: its root (a slot inside the document) and the count of
// roots sharing it. The arena follows (json_value.cpp).
struct DocumentHead {
  JSONValue root;
  // Read and changed only through std::atomic_ref (json_value.cpp), so that this header,
  // which every record header includes, needs no <atomic>.
  mutable std::size_t references = 1;
  // Whether every number inside is finite.
  bool finite = true;
};

}  // namespace json_internal

// A reference to a JSON value that may be absent: what member lookup answers. Holds a
// pointer into the value it came from, which must outlive it. Cheap to copy.
//
// Built implicitly from a value, a pointer (nullptr is absent), an optional value or
// std::nullopt, so the static readers take any of them. Never from a temporary optional
// (readItems(x.copy(), 5) does not compile): name the value first.
//
// What the compiler cannot see: made from a temporary value (an answer passed straight from
// a call to a reader), a reference is valid until the end of that full expression only,
// which suits a reader that returns what it read by value and nothing that keeps it: a
// local `JSONValueRef r = JSONValue::parse(text);` dangles at once. Nor does it see a
// reference, or a view a reader answers through one (the span of readItems, the text of
// string()), kept past the life of the value or document it points into, such as a member
// of a record that outlives its answer, or one made from a pointer. Keep references and
// views for the length of one read.
class JSONValueRef {
 public:
  constexpr JSONValueRef() noexcept = default;
  constexpr JSONValueRef(std::nullopt_t) noexcept {}                     // NOLINT
  constexpr JSONValueRef(const JSONValue& value) noexcept : value_(&value) {}  // NOLINT
  constexpr JSONValueRef(const JSONValue* value) noexcept : value_(value) {}   // NOLINT
  constexpr JSONValueRef(const std::optional<JSONValue>& value) noexcept  // NOLINT
      : value_(value ? &*value : nullptr) {}
  JSONValueRef(const std::optional<JSONValue>&&) = delete;  // would dangle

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
  [[nodiscard]] std::optional<bool> boolValue() const noexcept {
    return value_ ? value_->boolValue() : std::nullopt;
  }
  [[nodiscard]] std::optional<double> number() const noexcept {
    return value_ ? value_->number() : std::nullopt;
  }
  [[nodiscard]] std::optional<std::string_view> string() const noexcept {
    return value_ ? value_->string() : std::nullopt;
  }
  [[nodiscard]] const JSONValue::Array* array() const noexcept {
    return value_ ? value_->array() : nullptr;
  }
  [[nodiscard]] const JSONValue::Object* object() const noexcept {
    return value_ ? value_->object() : nullptr;
  }
  [[nodiscard]] std::optional<std::int64_t> intValue() const noexcept {
    return value_ ? value_->intValue() : std::nullopt;
  }
  [[nodiscard]] bool isNull() const noexcept { return value_ && value_->isNull(); }
  // The member under `key`; absent when this is absent or not an object.
  [[nodiscard]] JSONValueRef subscript(std::string_view key) const noexcept {
    return value_ ? value_->subscript(key) : JSONValueRef();
  }
  [[nodiscard]] JSONValueRef operator[](std::string_view key) const noexcept { return subscript(key); }
  // Not keys; see JSONValue.
  template <typename Index>
    requires std::is_integral_v<Index>
  JSONValueRef operator[](Index index) const = delete;
  JSONValueRef operator[](std::nullptr_t) const = delete;

 private:
  const JSONValue* value_ = nullptr;
};

// ---------------------------------------------------------------------------------------
// Inline definitions

inline const JSONValue& JSONValue::resolved() const noexcept {
  return isDocumentRoot() ? payload_.scalar.document->root : *this;
}

inline const JSONValue::Array* JSONValue::array() const& noexcept {
  const JSONValue& self = resolved();
  return self.kind() == Kind::array ? &self.payload_.array : nullptr;
}

inline const JSONValue::Object* JSONValue::object() const& noexcept {
  const JSONValue& self = resolved();
  return self.kind() == Kind::object ? &self.payload_.object : nullptr;
}

inline JSONValueRef JSONValue::subscript(std::string_view key) const& noexcept {
  const Object* members = object();
  return members == nullptr ? JSONValueRef() : JSONValueRef(members->find(key));
}

inline JSONValueRef JSONValue::operator[](std::string_view key) const& noexcept {
  return subscript(key);
}

inline JSONValue::Array::const_iterator JSONValue::Array::end() const noexcept {
  return data_ + size_;
}
inline JSONValue::Array::iterator JSONValue::Array::end() { return owned().data_ + size_; }
inline const JSONValue& JSONValue::Array::operator[](std::size_t index) const& noexcept {
  return data_[index];
}
inline JSONValue& JSONValue::Array::operator[](std::size_t index) & {
  return owned().data_[index];
}

template <typename... Args>
JSONValue& JSONValue::Array::emplace_back(Args&&... args) & {
  push_back(JSONValue(std::forward<Args>(args)...));
  return back();
}

inline JSONValue::Object::const_iterator JSONValue::Object::end() const noexcept {
  return data_ + size_;
}
inline JSONValue::Object::iterator JSONValue::Object::end() { return owned().data_ + size_; }
inline std::span<const JSONValue::Object::Member> JSONValue::Object::members() const& noexcept {
  return {data_, size_};
}

}  // namespace velto

template <>
struct std::tuple_size<velto::JSONValue::Object::Member> : std::integral_constant<std::size_t, 2> {};
template <>
struct std::tuple_element<0, velto::JSONValue::Object::Member> {
  using type = std::string_view;
};
template <>
struct std::tuple_element<1, velto::JSONValue::Object::Member> {
  using type = velto::JSONValue;
};

template <>
struct std::hash<velto::JSONValue> {
  std::size_t operator()(const velto::JSONValue& value) const noexcept { return value.hashValue(); }
};

// decodeTools needs the stored-form machinery; it is defined in stored_form.h.

#endif  // VELTO_CLIENT_CORE_JSON_VALUE_H_
