/*
 * Turns a server answer into a typed outcome of one try, and a failed outcome into one sentence
 * for the person. Reading is all or nothing: an answer that lacks a needed part gives none, not a
 * half-filled outcome. The sentence is built later from the stored failure alone, so code, message
 * and detail are kept as read and trimmed down only there.
 */
#include "client/caps/cap_try_outcome.h"

#include <utility>

#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

// `text` without a trailing " (line N)" (N one or more decimal digits). A detail is read
// trimmed, so one that was only " (line N)" arrives as "(line N)": that goes too.
std::string_view withoutLineReference(std::string_view text) {
  if (!text.ends_with(")")) return text;
  constexpr std::string_view kReference = " (line ";
  std::size_t open = text.rfind(kReference);
  std::size_t digitsAt = open + kReference.size();
  if (open == std::string_view::npos) {
    if (!text.starts_with(kReference.substr(1))) return text;
    open = 0;
    digitsAt = kReference.size() - 1;
  }
  const std::string_view digits = text.substr(digitsAt, text.size() - 1 - digitsAt);
  if (digits.empty()) return text;
  for (const char32_t scalar : text::Scalars(digits)) {
    if (!text::isDecimalDigit(scalar)) return text;
  }
  return text.substr(0, open);
}

}  // namespace

std::optional<CapTryOutcome> CapTryOutcome::read(JSONValueRef answer) {
  if (!answer || answer->object() == nullptr) return std::nullopt;
  auto operation = JSONValue::readText(answer["operation"]);
  if (!operation) return std::nullopt;
  const auto ok = answer["ok"].boolValue();
  if (!ok) return std::nullopt;
  CapTryOutcome outcome;
  outcome.operation = std::move(*operation);
  outcome.ok = *ok;
  if (*ok) {
    // A missing result becomes a JSON null, so `result` is present whenever `ok` is true.
    outcome.result = answer["result"].copy().value_or(JSONValue());
  } else {
    const JSONValueRef error = answer["error"];
    auto message = JSONValue::readText(error["message"]);
    if (!message) return std::nullopt;
    outcome.error = Failure{JSONValue::readText(error["code"]).value_or("failed"),
                            std::move(*message), JSONValue::readText(error["detail"])};
  }
  VELTO_POST(outcome.ok == !outcome.error.has_value(),
             "a run worked exactly when it carries no error");
  return outcome;
}

std::optional<std::string> CapTryOutcome::because() const {
  if (!error) return std::nullopt;
  std::string reason = error->message;
  if (error->code != invalidInput && error->detail) {
    const std::string_view detail = text::trimmed(withoutLineReference(*error->detail));
    if (!detail.empty()) reason = std::string(detail);
  }
  // The sentence adds its own full stop; without this "No access." would end in two.
  if (reason.ends_with(".")) reason.pop_back();
  return "It did not work: " + reason + ".";
}

}  // namespace velto
