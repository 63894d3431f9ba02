// The failure an operation throws after one of its contract checks has already reported a
// broken rule. Code that meets it passes it on and does not report it again.
#ifndef VELTO_CONTRACT_UNEXPECTED_FAILURE_H_
#define VELTO_CONTRACT_UNEXPECTED_FAILURE_H_

#include <exception>
#include <optional>
#include <string>

namespace velto {

// An already-reported failure. `what()` and `description()` give "an unexpected failure,
// already reported"; `errorDescription()` gives the text shown to a person.
class UnexpectedFailure : public std::exception {
 public:
  UnexpectedFailure() = default;

  [[nodiscard]] const char* what() const noexcept override;
  [[nodiscard]] std::string description() const;
  [[nodiscard]] std::string errorDescription() const;
  [[nodiscard]] std::optional<std::string> failureReason() const { return std::nullopt; }
  [[nodiscard]] std::optional<std::string> recoverySuggestion() const { return std::nullopt; }
  [[nodiscard]] std::optional<std::string> helpAnchor() const { return std::nullopt; }

  friend bool operator==(const UnexpectedFailure&, const UnexpectedFailure&) { return true; }
};

}  // namespace velto

#endif  // VELTO_CONTRACT_UNEXPECTED_FAILURE_H_
