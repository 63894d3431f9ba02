/*
 * Checks that each contract kind survives the trip to its raw text and back, and that parsing is
 * exact: a capital letter, a trailing space or an empty text gives nullopt.
 */
#include "contract/raw_value.h"

#include <gtest/gtest.h>

#include "contract/contract_kind.h"

namespace velto {
namespace {

TEST(RawValue, RoundTripsEveryCaseAndRefusesOtherSpellings) {
  for (ContractKind kind : allCases<ContractKind>()) {
    EXPECT_EQ(fromRawValue<ContractKind>(rawValue(kind)), kind) << rawValue(kind);
  }
  EXPECT_EQ(rawValue(ContractKind::postcondition), "postcondition");
  EXPECT_EQ(fromRawValue<ContractKind>("Precondition"), std::nullopt);
  EXPECT_EQ(fromRawValue<ContractKind>(""), std::nullopt);
  EXPECT_EQ(fromRawValue<ContractKind>("invariant "), std::nullopt);
}

}  // namespace
}  // namespace velto
