/*
 * Checks the two ways of building a ThreadReceipt: make, from one person's read and delivery
 * watermarks, and readWatermarks, from pairs of person and message id. Both lower-case the person,
 * and a broken rule is reported to the ScopedContractRecorder while the receipt is still returned.
 */
#include "client/conversations/thread_receipt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;

constexpr const char* kFile = "VeltoClient/thread_receipt.cpp";

TEST(ThreadReceipt, MakeLowerCasesThePersonAndReportsBrokenRules) {
  ScopedContractRecorder contracts;
  EXPECT_EQ(ThreadReceipt::make("AbC", "m1", 3, "m2", 4),
            (ThreadReceipt{"abc", "m1", 3, "m2", 4}));
  // Three rules break in one call, and ElementsAre also fixes their order: person, read, delivery.
  // The values -1 and -2 come back unchanged rather than clamped.
  const auto negative = ThreadReceipt::make("", std::nullopt, -1, std::nullopt, -2);
  EXPECT_EQ(negative.readSeq, -1);
  EXPECT_EQ(negative.deliveredSeq, -2);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a receipt names its person",
                                      kFile),
                          IsViolation(ContractKind::precondition,
                                      "a read watermark is nonnegative", kFile),
                          IsViolation(ContractKind::precondition,
                                      "a delivery watermark is nonnegative", kFile)));
}

TEST(ThreadReceipt, ReadWatermarksMakesOneReceiptPerEntry) {
  ScopedContractRecorder contracts;
  EXPECT_THAT(ThreadReceipt::readWatermarks({}), ::testing::IsEmpty());
  // Message ids keep their case, and the absent sequence numbers break no rule, so the empty
  // person is the single violation.
  EXPECT_THAT(
      ThreadReceipt::readWatermarks({{"", "m0"}, {"MiXed", "Msg-1"}}),
      ElementsAre(ThreadReceipt{"", "m0", std::nullopt, std::nullopt, std::nullopt},
                  ThreadReceipt{"mixed", "Msg-1", std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a receipt names its person",
                                      kFile)));
}

}  // namespace
}  // namespace velto
