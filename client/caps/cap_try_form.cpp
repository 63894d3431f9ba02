/*
 * Reads the forms for trying a cap's operations and turns a person's answers into the input for a
 * try. Reading goes from list() through readForm() to readField(), dropping what is unreadable or
 * repeated. Later, input() walks the fields in form order; answered() converts each answer
 * according to the type it holds, and the Outcome it returns is a value, no answer, or a message
 * ending that stops the walk. The functions of cap_try_form_internal do the text work: parsing
 * numbers, splitting lists and writing dates.
 */
#include "client/caps/cap_try_form.h"

#include <unicode/udat.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <memory>
#include <set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

using Field = CapTryForm::Field;
using Kind = Field::Kind;

// A field without a readable name or a known kind is dropped, even when marked required, so it can
// never hold up input().
std::optional<Field> readField(const JSONValue& item) {
  if (item.object() == nullptr) return std::nullopt;
  auto name = JSONValue::readText(item["name"]);
  if (!name) return std::nullopt;
  const auto kindText = item["kind"].string();
  const auto kind = kindText ? fromRawValue<Kind>(*kindText) : std::nullopt;
  if (!kind) return std::nullopt;
  Field field;
  // The label may fall back on the name, so it is set before the name is moved away.
  field.label = JSONValue::readText(item["label"]).value_or(*name);
  field.name = std::move(*name);
  field.hint = JSONValue::readText(item["hint"]);
  field.kind = *kind;
  field.required = reading::flag(item["required"]);
  field.options = reading::displayTexts(item["options"], CapTryForm::maxOptions);
  field.min = item["min"].number();
  field.max = item["max"].number();
  // Only the text "1" asks for whole numbers; a step of "5" or "0.5" leaves fractions allowed.
  field.whole = item["step"].string() == std::optional<std::string_view>("1");
  field.maxLength = item["maxLength"].intValue();
  return field;
}

std::optional<CapTryForm> readForm(const JSONValue& item) {
  if (item.object() == nullptr) return std::nullopt;
  auto operation = JSONValue::readText(item["operation"]);
  if (!operation) return std::nullopt;
  CapTryForm form;
  // Without a summary the operation's name stands in, "send_note" becoming "send note". This has
  // to happen before `operation` is moved into the form.
  form.summary = JSONValue::readText(item["summary"]).value_or([&] {
    std::string spaced = *operation;
    for (char& c : spaced) {
      if (c == '_') c = ' ';
    }
    return spaced;
  }());
  form.operation = std::move(*operation);
  form.label = JSONValue::readText(item["label"]);
  form.reads = reading::flag(item["reads"]);
  std::set<std::string> names;
  for (const JSONValue& element : reading::items(item["fields"], CapTryForm::maxFields)) {
    auto field = readField(element);
    // The first field of a name wins. Names have to be unique because input() looks up answers and
    // stores values by them.
    if (field && names.insert(field->name).second) form.fields.push_back(std::move(*field));
  }
  return form;
}

bool operationsDistinct(const std::vector<CapTryForm>& forms) {
  std::set<std::string_view> seen;
  for (const CapTryForm& form : forms) {
    if (!seen.insert(form.operation).second) return false;
  }
  return true;
}

// What one answer makes of one field: a value, no answer, or the ending of a message.
struct Outcome {
  std::optional<JSONValue> value;
  std::optional<std::string_view> unfit;
};

JSONValue stringArray(const std::vector<std::string>& texts) {
  JSONValue::Array items;
  for (const std::string& text : texts) items.push_back(JSONValue(text));
  return JSONValue(std::move(items));
}

// Blank text is no answer, not an empty string; input() then decides by `required` whether that is
// acceptable.
Outcome typed(const Field& field, std::string_view typedText) {
  const std::string_view text = text::trimmed(typedText);
  if (text.empty()) return {};
  switch (field.kind) {
    case Kind::list: {
      const auto items = cap_try_form_internal::listItems(text);
      // Text made only of separators, such as ", ,", is not blank but holds no items, so it too
      // counts as no answer.
      if (items.empty()) return {};
      return {stringArray(items), std::nullopt};
    }
    case Kind::number: {
      const auto number = cap_try_form_internal::readNumber(text);
      if (!number) return {std::nullopt, CapTryForm::enterANumber};
      // 3.0 passes and 2.5 does not. The comparison can rely on a finite number, since
      // readNumber() turns infinities and NaN away.
      if (field.whole && std::round(*number) != *number) {
        return {std::nullopt, CapTryForm::enterAWholeNumber};
      }
      return {JSONValue(*number), std::nullopt};
    }
    // Every kind but list and number sends the trimmed text as it is.
    default:
      return {JSONValue(text), std::nullopt};
  }
}

// A field without options keeps every pick; otherwise picks that were not offered are dropped
// silently. Order and repeats are those of the picks: options a, b with picks b, z, b give b, b.
Outcome chosen(const Field& field, const std::vector<std::string>& picked) {
  std::vector<std::string> kept;
  for (const std::string& option : picked) {
    bool offered = field.options.empty();
    for (const std::string& known : field.options) offered = offered || known == option;
    if (offered) kept.push_back(option);
  }
  if (kept.empty()) return {};
  return {stringArray(kept), std::nullopt};
}

// The type held by the answer chooses the conversion, and the field's kind only refines it. A bool
// is sent whatever the kind, and false is a value, so it satisfies a required field.
Outcome answered(const Field& field, const CapTryForm::Answer& answer, std::string_view zones) {
  return std::visit(
      [&](const auto& value) -> Outcome {
        using V = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<V, std::string>) {
          return typed(field, value);
        } else if constexpr (std::is_same_v<V, bool>) {
          return {JSONValue(value), std::nullopt};
        } else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
          return chosen(field, value);
        } else {
          return {JSONValue(cap_try_form_internal::dateText(value, zones, field.kind == Kind::date)),
                  std::nullopt};
        }
      },
      answer.value);
}

struct DateFormatClose {
  void operator()(UDateFormat* format) const noexcept { udat_close(format); }
};

// The UTF-16 units of an ASCII text (patterns, zone names); other bytes become U+FFFD.
std::u16string widened(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out.push_back(byte < 0x80 ? static_cast<char16_t>(byte) : u'\uFFFD');
  }
  return out;
}

}  // namespace

CapTryForm::Unfit::Unfit(std::string message) : message(std::move(message)) {
  VELTO_PRE(!this->message.empty(), "it says why");
}

// Unreadable forms are skipped, and of two with the same operation the first wins, which gives
// CapStanding the distinct operations it requires.
std::vector<CapTryForm> CapTryForm::list(JSONValueRef forms) {
  std::vector<CapTryForm> out;
  std::set<std::string> seen;
  for (const JSONValue& item : reading::items(forms, maxForms)) {
    auto form = readForm(item);
    if (form && seen.insert(form->operation).second) out.push_back(std::move(*form));
  }
  VELTO_POST(operationsDistinct(out), "each operation once");
  return out;
}

// Returns at the first field that cannot be accepted, so the person gets one message at a time.
// Answers under names the form does not have are never looked at, because the loop goes over the
// fields.
std::variant<std::map<std::string, JSONValue>, CapTryForm::Unfit> CapTryForm::input(
    const std::map<std::string, Answer>& answers, std::string_view zones) const {
  std::map<std::string, JSONValue> out;
  for (const Field& field : fields) {
    Outcome outcome;
    if (const auto found = answers.find(field.name); found != answers.end()) {
      outcome = answered(field, found->second, zones);
    }
    // Tested before `required`, so an unusable answer is reported for an optional field too. The
    // ending is appended to the label with no separator added.
    if (outcome.unfit) return Unfit(std::string(field.label).append(*outcome.unfit));
    if (outcome.value) {
      out.insert_or_assign(field.name, std::move(*outcome.value));
    } else if (field.required) {
      return Unfit(std::string(field.label).append(fillThisIn));
    }
  }
  VELTO_POST(
      [&] {
        for (const auto& [key, value] : out) {
          bool known = false;
          for (const Field& field : fields) known = known || field.name == key;
          if (!known) return false;
        }
        return true;
      }(),
      "only the form's own fields");
  return out;
}

namespace cap_try_form_internal {

std::optional<double> readNumber(std::string_view text) {
  // An explicit C locale keeps the decimal point a dot whatever the process locale is. It is
  // created once, on the first call, and kept for the life of the process.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  // strtod_l needs a terminated string, which a view does not promise.
  const std::string copy(text);
  if (copy.empty() || cLocale == static_cast<locale_t>(nullptr)) return std::nullopt;
  char* end = nullptr;
  const double value = strtod_l(copy.c_str(), &end, cLocale);
  // The number has to use up the whole text, so "12kg" is refused, and "1e999" is refused because
  // it overflows to infinity. Hexadecimal such as "0x10" is accepted by strtod_l and gives 16.
  if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Splits at commas and line breaks and drops blank pieces, so "a, b\r\nc" gives a, b, c: the empty
// piece between \r and \n disappears. Scanning bytes cannot cut a UTF-8 character, as the
// separators are ASCII.
std::vector<std::string> listItems(std::string_view text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  const auto cut = [&](std::size_t end) {
    const std::string_view piece = text::trimmed(text.substr(start, end - start));
    if (!piece.empty()) items.emplace_back(piece);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ',' || c == '\n' || c == '\r') {
      cut(i);
      start = i + 1;
    }
  }
  // The last piece has no separator after it and needs its own cut.
  cut(text.size());
  return items;
}

std::string dateText(Date date, std::string_view zone, bool dayOnly) {
  // The lowercase xxx writes the offset as "+02:00", and as "+00:00" for UTC, not "Z". That fixed
  // width makes a time 25 characters, as in "2026-03-01T17:30:00+02:00", and a day 10, the two
  // lengths checked at the end.
  const std::u16string pattern = widened(dayOnly ? "yyyy-MM-dd" : "yyyy-MM-dd'T'HH:mm:ssxxx");
  const std::u16string zoneUnits = widened(zone);
  UErrorCode status = U_ZERO_ERROR;
  // ICU takes a zone name it does not know as GMT instead of failing, so such a name yields the
  // offset "+00:00".
  std::unique_ptr<UDateFormat, DateFormatClose> formatter(udat_open(
      UDAT_PATTERN, UDAT_PATTERN, "en_US_POSIX", reinterpret_cast<const UChar*>(zoneUnits.data()),
      static_cast<std::int32_t>(zoneUnits.size()), reinterpret_cast<const UChar*>(pattern.data()),
      static_cast<std::int32_t>(pattern.size()), &status));
  std::string out;
  // An ICU failure leaves `out` empty, which is how the length check below notices it.
  if (U_SUCCESS(status) && formatter) {
    // ICU's UDate counts milliseconds since the epoch, so finer parts of the date are cut off.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    UChar units[64];
    const std::int32_t length = udat_format(formatter.get(), static_cast<UDate>(milliseconds),
                                            units, 64, nullptr, &status);
    if (U_SUCCESS(status) && length > 0 && length <= 64) {
      for (std::int32_t i = 0; i < length; ++i) {
        out.push_back(units[i] < 0x80 ? static_cast<char>(units[i]) : '?');
      }
    }
  }
  VELTO_POST(out.size() == 10 || out.size() == 25, "a day, or a time with its offset");
  return out;
}

}  // namespace cap_try_form_internal

}  // namespace velto
