// The reading toolkit: the typed member readers that every reader of a server's answer uses
// (texts within character bounds, words, whole numbers and counts, flags, times, site paths,
// UUIDs and bounded lists), each with one stated rule.
//
// Not for records with a fixed shape (client/core/stored_form.h) nor for the base readers of
// JSONValue itself (readText, readInt, readItems, readStrings), which these build on. An
// area keeps only the rules that are its own (a bound, a word list) beside its readers.
//
// The rules every reader here keeps, unless its comment says otherwise:
// - An absent member, a null and a value of another JSON kind are alike: the reader answers
//   none (or the stated fallback). A wrong kind is never an error and never a contract check.
// - Bounds count characters as a person sees them (grapheme clusters, text::characterCount),
//   never bytes, and both ends are included. A text past its bound is refused (none), except
//   by the readers named "cut", which keep its first characters. Counting stops one past the
//   bound, so a huge text costs no more than a short one.
// - Trimming removes Unicode White_Space and newlines at both ends (text::trimmed); format
//   characters (U+200B, U+FEFF) and combining marks stay. Bounds of a trimmed reader count
//   the trimmed text; bounds of a reader "as sent" count the text as sent.
// - "Display text" is JSONValue::readText: a trimmed, non-empty string, or a whole number
//   below 9e15 in magnitude as its digits.
// Every function is pure, thread-safe and never throws (but for std::bad_alloc), except
// `records`, which runs the caller's `read`: it is as pure and thread-safe as that, and
// passes on whatever that throws.
#ifndef VELTO_CLIENT_CORE_ANSWER_READING_H_
#define VELTO_CLIENT_CORE_ANSWER_READING_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto::reading {

// The bound of a reader whose text may have any length.
inline constexpr std::size_t kAnyLength = std::numeric_limits<std::size_t>::max();

// Whether `text` has `min` to `max` characters; max may be kAnyLength. Walks at most
// max + 1 characters.
[[nodiscard]] bool hasCharacters(std::string_view text, std::size_t min, std::size_t max);

// Whether any scalar of `text` is white space or a newline (Unicode White_Space).
[[nodiscard]] bool holdsWhiteSpace(std::string_view text);

// ----- Strings as sent (never trimmed)

// A JSON string as sent, of any length (the empty string too).
[[nodiscard]] std::optional<std::string> string(JSONValueRef value);

// A JSON string as sent when it has `min` to `max` characters.
//   stringOfLength("", 1, 10) -> none;  stringOfLength(" a ", 1, 3) -> " a "
[[nodiscard]] std::optional<std::string> stringOfLength(JSONValueRef value, std::size_t min,
                                                        std::size_t max);

// A JSON string as sent when it is not blank (something is left after trimming) and has at
// most `max` characters as sent.
//   sentText("  ", 10) -> none;  sentText(" a ", 10) -> " a "
[[nodiscard]] std::optional<std::string> sentText(JSONValueRef value, std::size_t max = kAnyLength);

// ----- Trimmed strings

// A JSON string trimmed, when 1 to `max` characters are left; a longer one is refused.
//   trimmedText(" a ", 1) -> "a";  trimmedText(" ", 5) -> none;  trimmedText(3, 5) -> none
[[nodiscard]] std::optional<std::string> trimmedText(JSONValueRef value,
                                                     std::size_t max = kAnyLength);

// A JSON string trimmed, when something is left, cut to its first `max` characters.
[[nodiscard]] std::optional<std::string> cutTrimmedText(JSONValueRef value, std::size_t max);

// A word: trimmedText(value, max) that holds no white space or newline inside. Ids,
// answers, reasons and raw words are read with it.
//   word(" ab ", 5) -> "ab";  word("a b", 5) -> none
[[nodiscard]] std::optional<std::string> word(JSONValueRef value, std::size_t max);

// A UUID: word(value, 200) that is a UUID (isUUIDString), lower-cased as Core ids are
// compared and sent.
[[nodiscard]] std::optional<std::string> uuid(JSONValueRef value);

// A UUID as sent: a JSON string that isUUIDString accepts as it stands (not trimmed), letter
// case kept.
[[nodiscard]] std::optional<std::string> uuidAsSent(JSONValueRef value);

// uuidAsSent(value) lower-cased, as Core ids are compared and sent.
[[nodiscard]] std::optional<std::string> lowercasedUUIDAsSent(JSONValueRef value);

// ----- Display text (JSONValue::readText: a trimmed string, or a whole number's digits)

// The display text of `value` when it has at most `max` characters; a longer one is refused.
[[nodiscard]] std::optional<std::string> displayText(JSONValueRef value, std::size_t max);

// The display text of `value` cut to its first `max` characters.
[[nodiscard]] std::optional<std::string> cutDisplayText(JSONValueRef value, std::size_t max);

// The display texts of the first `max` elements of an array, in order, duplicates kept;
// elements without one are skipped. Empty for anything but an array.
[[nodiscard]] std::vector<std::string> displayTexts(JSONValueRef value, std::int64_t max);

// `text` cut to its first `max` characters (a text with fewer is kept whole).
[[nodiscard]] std::string cut(std::string text, std::size_t max);

// ----- Flags and numbers

// A JSON boolean's value; `otherwise` for anything else.
[[nodiscard]] inline bool flag(JSONValueRef value, bool otherwise = false) {
  return value.boolValue().value_or(otherwise);
}

// A whole JSON number (JSONValue::intValue) that is not negative; none for a negative one,
// a fraction, a number of 9e15 or more and every other kind (a string of digits too).
[[nodiscard]] std::optional<std::int64_t> whole(JSONValueRef value);

// A count: whole(value), 0 when that gives none (a negative number, a missing member).
[[nodiscard]] inline std::int64_t count(JSONValueRef value) { return whole(value).value_or(0); }

// A count that may also come as a string of digits: JSONValue::readInt, 0 when that gives
// none or a negative number.
[[nodiscard]] std::int64_t countOrDigits(JSONValueRef value);

// ----- Times and paths

// A point in time: VeltoTime::date of a JSON string (RFC 3339, fractional seconds optional);
// none for a string it does not read and for every other kind.
[[nodiscard]] std::optional<Date> time(JSONValueRef value);

// The longest site path read, in characters.
inline constexpr std::size_t kSitePathLength = 2000;

// A path on the server's own site, as sent (not trimmed): a JSON string that isSitePath
// accepts (one leading "/", not "//" or "/\", no control character), with at most `max`
// characters and no white space, newline, control or format character anywhere.
//   sitePath("/agents/1") -> "/agents/1";  sitePath(" /agents/1") -> none
[[nodiscard]] std::optional<std::string> sitePath(JSONValueRef value,
                                                  std::size_t max = kSitePathLength);

// ----- Objects and lists

// Whether `value` is a JSON object with at least one member.
[[nodiscard]] inline bool isFilledObject(JSONValueRef value) {
  const JSONValue::Object* object = value.object();
  return object != nullptr && !object->empty();
}

// ----- Lists: the one bounded list reader
//
// Every list an area reads from an answer goes through `items` or `records`: the list is cut
// at its bound before any element is read, so elements past it are never decoded and never
// counted, and elements are read one by one. The bound is the rule's own where it names
// one, else the house bound kListBound; a rule that says "no bound" gets the house bound
// too. Areas never walk a JSONValue::Array themselves.

// The house bound of a list read from an answer whose rule names none.
inline constexpr std::int64_t kListBound = 10'000;

// The first `max` elements of an array (all when it has fewer), as a view into `value`;
// empty for anything but an array. Refers to `value`, which must outlive the view.
//   for (const JSONValue& row : reading::items(answer["rows"])) ...
[[nodiscard]] inline std::span<const JSONValue> items(JSONValueRef value,
                                                      std::int64_t max = kListBound) {
  return JSONValue::readItems(value, max);
}
std::span<const JSONValue> items(const JSONValue&& value, std::int64_t max = kListBound) =
    delete;  // would dangle

// The first `max` members of an object in its order (sorted by key), as a view into
// `value`; empty for anything but an object. For objects read as a map of rows.
//   for (const auto& member : reading::members(answer["limits"])) ...
[[nodiscard]] std::span<const JSONValue::Object::Member> members(JSONValueRef value,
                                                                 std::int64_t max = kListBound);
std::span<const JSONValue::Object::Member> members(const JSONValue&& value,
                                                   std::int64_t max = kListBound) =
    delete;  // would dangle

namespace reading_internal {

// `read` called on `item` as std::invoke calls it: a member function on the element, anything
// else with the element. Not std::invoke itself, whose header (<functional>) would cost every
// file that includes an area header some 13,000 lines.
template <typename Read>
decltype(auto) invokeOn(Read& read, const JSONValue& item) {
  if constexpr (std::is_member_function_pointer_v<std::remove_cvref_t<Read>>) {
    return (item.*read)();
  } else {
    return read(item);
  }
}

}  // namespace reading_internal

// The records read from the first `max` elements of an array by `read` (anything that takes
// a const JSONValue& and answers a std::optional: a function, a lambda, a member function
// such as &JSONValue::intValue); elements it answers none for are left out, and elements past
// the bound are never read. Empty for anything but an array. What `read` throws passes
// through, and the records read before it are dropped.
//   records(json["rows"], 100, &Row::read)
template <typename Read>
[[nodiscard]] auto records(JSONValueRef value, std::int64_t max, Read&& read) {
  using Record = typename std::invoke_result_t<Read&, const JSONValue&>::value_type;
  std::vector<Record> out;
  const auto elements = items(value, max);
  out.reserve(elements.size());
  for (const JSONValue& item : elements) {
    if (auto record = reading_internal::invokeOn(read, item)) out.push_back(std::move(*record));
  }
  return out;
}

// records(value, kListBound, read): a list whose rule names no bound of its own.
//   records(json["rows"], &Row::read)
template <typename Read>
  requires std::is_invocable_v<Read&, const JSONValue&>
[[nodiscard]] auto records(JSONValueRef value, Read&& read) {
  return records(value, kListBound, std::forward<Read>(read));
}

}  // namespace velto::reading

#endif  // VELTO_CLIENT_CORE_ANSWER_READING_H_
