// One broken rule: what kind of check failed, its rule phrase and where it stands.
#ifndef VELTO_CONTRACT_CONTRACT_VIOLATION_H_
#define VELTO_CONTRACT_CONTRACT_VIOLATION_H_

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "contract/contract_kind.h"

namespace velto {

// A failed contract check. Only the checks make violations; the fields are read-only to
// everyone else. Cheap to copy (a few short strings).
class ContractViolation {
 public:
  ContractViolation(ContractKind kind, std::string message, std::string file, std::uint32_t line,
                    std::optional<std::string> errorType = std::nullopt);

  [[nodiscard]] ContractKind kind() const { return kind_; }
  // The rule phrase of the check, or the words `failed` made.
  [[nodiscard]] const std::string& message() const& { return message_; }
  const std::string& message() const&& = delete;  // would dangle
  // The module name, "/", and the source file name ("VeltoClient/json_value.cpp").
  [[nodiscard]] const std::string& file() const& { return file_; }
  const std::string& file() const&& = delete;  // would dangle
  [[nodiscard]] std::uint32_t line() const { return line_; }
  // The type name of the unexpected error that led here; none for an ordinary check.
  [[nodiscard]] const std::optional<std::string>& errorType() const& { return errorType_; }
  const std::optional<std::string>& errorType() const&& = delete;  // would dangle

  // "<kind> failed: <message> (<file>:<line>)": the line written to the log.
  [[nodiscard]] std::string description() const;
  // "<kind> failed at <file>:<line>", then ", after an unexpected <type>" when there is an
  // error type. Never holds the message.
  [[nodiscard]] std::string reportWords() const;

  friend bool operator==(const ContractViolation&, const ContractViolation&) = default;
  friend std::ostream& operator<<(std::ostream& out, const ContractViolation& v) {
    return out << v.description();
  }

 private:
  ContractKind kind_;
  std::string message_;
  std::string file_;
  std::uint32_t line_;
  std::optional<std::string> errorType_;
};

}  // namespace velto

#endif  // VELTO_CONTRACT_CONTRACT_VIOLATION_H_
