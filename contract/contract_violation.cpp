/*
 * Takes over the strings of a failed check and builds two texts from them: `description` omits the
 * error type, `reportWords` the message.
 */
#include "contract/contract_violation.h"

#include <utility>

namespace velto {

ContractViolation::ContractViolation(ContractKind kind, std::string message, std::string file,
                                     std::uint32_t line, std::optional<std::string> errorType)
    : kind_(kind),
      message_(std::move(message)),
      file_(std::move(file)),
      line_(line),
      errorType_(std::move(errorType)) {}

std::string ContractViolation::description() const {
  // The raw text is a string_view, which std::string accepts only by explicit construction.
  std::string out(rawValue(kind_));
  out += " failed: ";
  out += message_;
  out += " (";
  out += file_;
  out += ':';
  out += std::to_string(line_);
  out += ')';
  return out;
}

std::string ContractViolation::reportWords() const {
  std::string out(rawValue(kind_));
  out += " failed at ";
  out += file_;
  out += ':';
  out += std::to_string(line_);
  // Tests presence, not content: an empty type name still adds the words.
  if (errorType_) {
    out += ", after an unexpected ";
    out += *errorType_;
  }
  return out;
}

}  // namespace velto
