#include "client/caps/cap_try_outcome.h"

#include <utility>

#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

// `text` without a trailing " (line N)" (N one or more decimal digits).
std::string_view withoutLineReference(std::string_view text) {
  if (!text.ends_with(")")) return text;
  const std::size_t open = text.rfind(" (line ");
  if (open == std::string_view::npos) return text;
  const std::string_view digits =
      text.substr(open + 7, text.size() - 1 - (open + 7));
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
  if (reason.ends_with(".")) reason.pop_back();
  return "It did not work: " + reason + ".";
}

}  // namespace velto
