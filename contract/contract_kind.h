// The kind of a contract check.
#ifndef VELTO_CONTRACT_CONTRACT_KIND_H_
#define VELTO_CONTRACT_CONTRACT_KIND_H_

#include <array>

#include "contract/raw_value.h"

namespace velto {

// Which kind of rule a check states. Raw values "precondition", "postcondition",
// "invariant"; `fromRawValue<ContractKind>` accepts exactly these texts.
enum class ContractKind { precondition, postcondition, invariant };

template <>
struct RawValues<ContractKind> {
  static constexpr std::array values{
      RawCase{ContractKind::precondition, "precondition"},
      RawCase{ContractKind::postcondition, "postcondition"},
      RawCase{ContractKind::invariant, "invariant"},
  };
};

}  // namespace velto

#endif  // VELTO_CONTRACT_CONTRACT_KIND_H_
