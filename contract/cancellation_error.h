// The error a cancelled task ends with. It is never shown to a person, and contract checks
// pass it over: a cancellation is not a broken rule.
#ifndef VELTO_CONTRACT_CANCELLATION_ERROR_H_
#define VELTO_CONTRACT_CANCELLATION_ERROR_H_

#include <exception>

namespace velto {

// Thrown by cooperative cancellation points when the running task has been cancelled.
class CancellationError : public std::exception {
 public:
  [[nodiscard]] const char* what() const noexcept override { return "the task was cancelled"; }
};

}  // namespace velto

#endif  // VELTO_CONTRACT_CANCELLATION_ERROR_H_
