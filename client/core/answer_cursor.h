// AnswerCursor: a forward-only walk over the JSON text of one answer, value by value, for the
// stored-form decoder that reads a record straight from the text (StoredForm::decodeAnswerJSON)
// without building a JSONValue first. Members and elements the decoder does not take are
// still checked as JSONValue::parse checks them (numbers, escapes, literals, nesting).
//
// Not a reader of its own: the walk vouches only for what it reads. Anything it cannot read
// exactly as the JSONValue path would (a key with an escape or a byte past ASCII, a key met
// twice, a value of another kind, text that is not JSON) throws AnswerCursor::Unsure, and the
// caller reads the answer through JSONValue instead, which decides the value or the failure.
#ifndef VELTO_CLIENT_CORE_ANSWER_CURSOR_H_
#define VELTO_CLIENT_CORE_ANSWER_CURSOR_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velto {

class AnswerBody;

namespace answer_walk {
class InPlaceValue;
}

// One walk over one answer's text. Each thread has one walk at a time: a cursor made while
// another is open on the same thread is not opened. Not copyable; the text must outlive it.
class AnswerCursor {
 public:
  // What the walk throws where it cannot vouch for the value.
  struct Unsure {};

  // A walk over `json`, at its root value, from a copy of the text with room after it. Not
  // opened (nothing read, nothing thrown) when the root is not an array or an object, or
  // another walk is open on this thread. The text must stay valid with the walk.
  explicit AnswerCursor(std::string_view json);
  // As above over `body`'s text, read where it lies: the body owns the room the walk reads
  // past the text's end.
  explicit AnswerCursor(const AnswerBody& body);
  ~AnswerCursor();
  AnswerCursor(const AnswerCursor&) = delete;
  AnswerCursor& operator=(const AnswerCursor&) = delete;

  [[nodiscard]] bool opened() const noexcept { return state_ != nullptr; }

  // Each reader below takes the current value; each throws Unsure when the value is of
  // another kind (null included) or does not read as JSONValue::parse would read it.

  // The kinds of value.
  enum class Kind { array, object, number, string, boolean, null };
  // The kind of the current value (not the root), told by its first byte: the value itself
  // is checked when it is read or skipped.
  [[nodiscard]] Kind kind();

  // The text of a string, valid while the cursor lives.
  [[nodiscard]] std::string_view string();
  // A number, read by JSONValue::parse's rules.
  [[nodiscard]] double number();
  [[nodiscard]] bool boolean();
  // Whether the current value is null; a null is taken, anything else is left.
  [[nodiscard]] bool takeNull();
  // The text of the current value (an array or object whole, or a scalar's token), taken
  // unchecked: the caller parses it.
  [[nodiscard]] std::string_view raw();
  // Checks the current value and everything inside it, and takes it.
  void skip();

  // Enters the current value, an array; then nextElement() moves to each element in turn.
  void enterArray();
  // As enterArray(), and returns the number of the array's elements counted up to `most`:
  // the room a list read from it takes. The elements past `most` are not looked at.
  [[nodiscard]] std::size_t enterArrayCounting(std::size_t most);
  // Makes the next element the current value; false at the array's end (the array is left).
  [[nodiscard]] bool nextElement();

  // Enters the current value, an object; then nextMember() moves to each member in turn.
  void enterObject();
  // Makes the value of the next member whose key is among `keys` (ASCII) the current value and
  // sets `index` to the key's place; members with other keys are checked and skipped. False
  // at the object's end (the object is left). `index` also says where to look first: the key
  // after it.
  [[nodiscard]] bool nextMember(const std::string_view* keys, std::size_t count,
                                std::size_t& index);

  // A member's value as readScalarMembers hands it out: its kind and its text, which for a
  // string is the string's text with its escapes undone (valid while the cursor lives), for a
  // number its token (read with numberOfToken) and for a boolean or null the literal.
  struct Scalar {
    Kind kind = Kind::null;
    std::string_view text;
  };
  // Reads the current value, an object, whole: the value of each member whose key is among
  // `keys` (ASCII, at most 64 of them) goes to `values` at the key's place, and the bit of that
  // place is set in the result; members with other keys are checked and skipped. For a record
  // whose members are all scalars: one call a record in place of one a member. Throws Unsure
  // for a value that is not an object, a listed key met twice, or a listed member whose value
  // is an array or an object.
  [[nodiscard]] std::uint64_t readScalarMembers(const std::string_view* keys, std::size_t count,
                                                Scalar* values);
  // The records readScalarList read: for each, the bits of the places found in `places` and
  // its values in `values`, one for each key (those not found left as they were).
  struct ScalarRecords {
    std::span<const Scalar> values;
    std::span<const std::uint64_t> places;
  };
  // Reads the current value, an array, whole: its first `bound` elements each as
  // readScalarMembers reads an object (with the same failures), the others checked and
  // skipped. Valid until the next call on this cursor: one call a list, which takes the
  // records' room once, knowing their number.
  [[nodiscard]] ScalarRecords readScalarList(const std::string_view* keys, std::size_t count,
                                             std::size_t bound);
  // The number a number's token stands for, read by JSONValue::parse's rules; Unsure for a
  // token that is not a number.
  [[nodiscard]] static double numberOfToken(std::string_view token);

  // Where the current value (not the root) starts in the text, for textFrom.
  [[nodiscard]] const char* valueStart();
  // The text from `start` (a valueStart) up to the next value, separator or closing bracket
  // the walk would read, white space at its end left out: after a value is taken whole
  // (skipped, or entered and left), the text of that value.
  [[nodiscard]] std::string_view textFrom(const char* start);
  // The arrays and objects entered and not yet left.
  [[nodiscard]] std::size_t depth() const noexcept;

  // A fixed list of keys (ASCII) with a lookup of a key's place in it, for an object with
  // many members or many keys to look for.
  class KeyPlaces {
   public:
    // The place of `key` in `keys`, or `keys.size()` when it is not listed.
    using Lookup = std::size_t (*)(std::string_view key) noexcept;
    constexpr KeyPlaces(std::span<const std::string_view> keys, Lookup lookup) noexcept
        : keys_(keys), lookup_(lookup) {}
    [[nodiscard]] constexpr std::span<const std::string_view> keys() const noexcept {
      return keys_;
    }
    [[nodiscard]] std::size_t placeOf(std::string_view key) const noexcept { return lookup_(key); }

   private:
    std::span<const std::string_view> keys_;
    Lookup lookup_;
  };
  // As nextMember above, the keys looked up in `keys`; `index` is set to the key's place.
  // `expected` is the place of the key most likely next, compared first.
  [[nodiscard]] bool nextMember(const KeyPlaces& keys, std::size_t expected, std::size_t& index);

  // Throws Unsure unless the root has been read whole and nothing but white space follows.
  void finish();

  // Walks opened on the calling thread so far, those of them that read their text in place,
  // and those that ended in Unsure. For tests.
  [[nodiscard]] static std::uint64_t openedCount() noexcept;
  [[nodiscard]] static std::uint64_t inPlaceCount() noexcept;
  [[nodiscard]] static std::uint64_t unsureCount() noexcept;
  // Counts a walk that ended in Unsure (the decoder calls it when it gives up).
  static void countUnsure() noexcept;

 private:
  // Walks the current value in place (client/core/internal/answer_walk.h).
  friend class answer_walk::InPlaceValue;

  struct State;

  // A walk over `json`, read where it lies when `inPlace` (AnswerBody::padding bytes after
  // it may be read), else from a copy.
  AnswerCursor(std::string_view json, bool inPlace);

  State* state_ = nullptr;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_ANSWER_CURSOR_H_
