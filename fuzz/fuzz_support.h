// Small helpers shared by the fuzz targets.
#ifndef VELTO_FUZZ_FUZZ_SUPPORT_H_
#define VELTO_FUZZ_FUZZ_SUPPORT_H_

#include <cstdlib>

#include "contract/contract.h"

namespace velto::fuzz {

// Stops the run (libFuzzer reports the input) when a property does not hold.
inline void require(bool condition) {
  if (!condition) std::abort();
}

// Broken rules are expected while fuzzing; a handler keeps them out of the log and from
// stopping the process. Call once per input: it installs the handler the first time.
inline void quietContracts() {
  static const bool installed = [] {
    Contract::onFailure([](const ContractViolation&) {});
    return true;
  }();
  (void)installed;
}

// A reader must never break a rule: a handler stops the run at the first violation (libFuzzer
// reports the input). Call once per input: it installs the handler the first time.
inline void stopOnBrokenRules() {
  static const bool installed = [] {
    Contract::onFailure([](const ContractViolation&) { std::abort(); });
    return true;
  }();
  (void)installed;
}

}  // namespace velto::fuzz

#endif  // VELTO_FUZZ_FUZZ_SUPPORT_H_
