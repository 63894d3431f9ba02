#include "contract/unexpected_failure.h"

namespace velto {

namespace {
constexpr const char* kDescription = "an unexpected failure, already reported";
}  // namespace

const char* UnexpectedFailure::what() const noexcept { return kDescription; }

std::string UnexpectedFailure::description() const { return kDescription; }

// The same words as the "went wrong" action of the error model.
std::string UnexpectedFailure::errorDescription() const {
  return "Something went wrong. Check before you try again.";
}

}  // namespace velto
