/*
 * Pins the counts a violation report carries: the constructor clamps both to the range from 0 to
 * most, and add stops at most instead of going past it.
 */
#include "contract/contract_counts.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(ContractCounts, ClampsEachCountIntoZeroToMost) {
  EXPECT_EQ(ContractCounts::most, 1'000'000'000);
  const ContractCounts clamped(-5, 2'000'000'000);
  EXPECT_EQ(clamped.repeats, 0);
  EXPECT_EQ(clamped.dropped, ContractCounts::most);
  EXPECT_EQ(ContractCounts(3, 4), ContractCounts(3, 4));
  EXPECT_NE(ContractCounts(3, 4), ContractCounts(4, 3));
  EXPECT_EQ(ContractCounts(), ContractCounts(0, 0));
}

TEST(ContractCounts, AdditionSaturatesAtMost) {
  EXPECT_EQ(ContractCounts::add(2, 3), 5);
  EXPECT_EQ(ContractCounts::add(ContractCounts::most, 1), ContractCounts::most);
  // The plain sum here would be 1,999,999,999; the result still stays at 1,000,000,000.
  EXPECT_EQ(ContractCounts::add(ContractCounts::most - 1, ContractCounts::most),
            ContractCounts::most);
}

}  // namespace
}  // namespace velto
