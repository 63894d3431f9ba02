// CapTryForm: a form with which the person tries out one operation of a cap: its fields read
// leniently from a server answer, and the person's answers turned into the operation's JSON
// input (or the reason they do not fit, in words for the person).
//
// Not the outcome of a try (cap_try_outcome.h) and not the presentation of a form, which is
// the host's.
#ifndef VELTO_CLIENT_CAPS_CAP_TRY_FORM_H_
#define VELTO_CLIENT_CAPS_CAP_TRY_FORM_H_

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// One try-form. A value; equality member by member; safe to share between threads.
struct CapTryForm {
  // The most forms, fields of a form and options of a field read; later ones are never read.
  static constexpr std::int64_t maxForms = 100;
  static constexpr std::int64_t maxFields = 100;
  static constexpr std::int64_t maxOptions = 500;

  // One field of a form.
  struct Field {
    // The kind of a field, made from its raw text only on an exact, case-sensitive match.
    enum class Kind { text, long_, email, number, date, datetime, select, yesno, multi, list };

    // Never empty; the key of the field's value in the input.
    std::string name;
    // `name` when the server sends none; the head of every message about the field.
    std::string label;
    std::optional<std::string> hint;
    Kind kind = Kind::text;
    bool required = false;
    std::vector<std::string> options;
    // Carried unchanged; building the input does not test them.
    std::optional<double> min;
    std::optional<double> max;
    // Only whole numbers are accepted (the server's "step" is the string "1").
    bool whole = false;
    std::optional<std::int64_t> maxLength;

    // The identity of the field in its form.
    [[nodiscard]] const std::string& id() const& { return name; }
    const std::string& id() const&& = delete;  // would dangle

    friend bool operator==(const Field&, const Field&) = default;
  };

  // The person's answer to one field: what they typed, a yes or no, the options chosen, or a
  // picked day or time.
  struct Answer {
    std::variant<std::string, bool, std::vector<std::string>, Date> value;

    [[nodiscard]] static Answer text(std::string typed) { return {std::move(typed)}; }
    [[nodiscard]] static Answer yes(bool yes) { return {yes}; }
    [[nodiscard]] static Answer chosen(std::vector<std::string> options) {
      return {std::move(options)};
    }
    [[nodiscard]] static Answer date(Date picked) { return {picked}; }

    friend bool operator==(const Answer&, const Answer&) = default;
  };

  // Why the answers do not fit the form, in words for the person.
  struct Unfit {
    // Never empty: the label of the field, then ": fill this in", ": enter a number" or
    // ": enter a whole number".
    std::string message;

    // Stores the message. Precondition "it says why" (not empty), reported when broken.
    explicit Unfit(std::string message);

    friend bool operator==(const Unfit&, const Unfit&) = default;
  };

  // The three endings of an Unfit message.
  static constexpr std::string_view fillThisIn = ": fill this in";
  static constexpr std::string_view enterANumber = ": enter a number";
  static constexpr std::string_view enterAWholeNumber = ": enter a whole number";

  // Never empty.
  std::string operation;
  // The server's summary, else `operation` with every "_" a space.
  std::string summary;
  std::optional<std::string> label;
  bool reads = false;
  // In the server's order, no name twice.
  std::vector<Field> fields;

  // The identity of the form in a list.
  [[nodiscard]] const std::string& id() const& { return operation; }
  const std::string& id() const&& = delete;  // would dangle

  // The forms of a form list: each object element with an "operation" read as one form, the
  // first of several with one operation kept. Anything but an array gives no forms; elements
  // and fields that do not read are skipped.
  [[nodiscard]] static std::vector<CapTryForm> list(JSONValueRef forms);

  // The operation's input from the person's `answers` (by field name) in the time zone
  // `zones` (an IANA name such as "Pacific/Kiritimati"): each answered field under its name,
  // fields without an answer left out, or the Unfit of the first field, in form order, that
  // is required and unanswered or whose number does not read.
  [[nodiscard]] std::variant<std::map<std::string, JSONValue>, Unfit> input(
      const std::map<std::string, Answer>& answers, std::string_view zones) const;

  friend bool operator==(const CapTryForm&, const CapTryForm&) = default;
};

template <>
struct RawValues<CapTryForm::Field::Kind> {
  using T = CapTryForm::Field::Kind;
  static constexpr std::array values{
      RawCase{T::text, "text"},         RawCase{T::long_, "long"},
      RawCase{T::email, "email"},       RawCase{T::number, "number"},
      RawCase{T::date, "date"},         RawCase{T::datetime, "datetime"},
      RawCase{T::select, "select"},     RawCase{T::yesno, "yesno"},
      RawCase{T::multi, "multi"},       RawCase{T::list, "list"}};
};

namespace cap_try_form_internal {

// The number of a trimmed text read as strtod reads it in the C locale, the whole text
// consumed and the value finite; none otherwise.
[[nodiscard]] std::optional<double> readNumber(std::string_view text);
// The items of a list text: cut at every line end ("\n", "\r\n", "\r") and comma, each piece
// trimmed, empty pieces dropped.
[[nodiscard]] std::vector<std::string> listItems(std::string_view text);
// `date` as "yyyy-MM-dd" (`dayOnly`) or "yyyy-MM-dd'T'HH:mm:ssxxx" in the zone `zone`.
[[nodiscard]] std::string dateText(Date date, std::string_view zone, bool dayOnly);

}  // namespace cap_try_form_internal

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CAP_TRY_FORM_H_
