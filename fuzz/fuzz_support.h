// Small helpers shared by the fuzz targets.
#ifndef VELTO_FUZZ_FUZZ_SUPPORT_H_
#define VELTO_FUZZ_FUZZ_SUPPORT_H_

#include <cstdlib>
#include <optional>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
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

// For targets whose readers must never break a rule: a broken rule stops the run, so
// libFuzzer reports the input. Call once per input: it installs the handler the first time.
inline void stopOnBrokenRules() {
  static const bool installed = [] {
    Contract::onFailure([](const ContractViolation&) { std::abort(); });
    return true;
  }();
  (void)installed;
}

// `value` decoded as T through its stored form, or none when it does not decode.
template <typename T>
std::optional<T> decoded(const JSONValue& value) {
  try {
    return StoredForm::decode<T>(value);
  } catch (const DecodingError&) {
    return std::nullopt;
  }
}

}  // namespace velto::fuzz

#endif  // VELTO_FUZZ_FUZZ_SUPPORT_H_
