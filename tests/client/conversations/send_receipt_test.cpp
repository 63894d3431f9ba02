/*
 * Checks how the answer to a send becomes a SendReceipt under the caller's key, and that an empty
 * key is reported.
 */
#include "client/conversations/send_receipt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

TEST(SendReceipt, ReadsTheSendAnswer) {
  struct Case {
    const char* json;
    SendReceipt expected;
  };
  // A top-level turnId or state is preferred, and a blank one falls back to the turn object. Ids
  // are trimmed, and the number 42 becomes "42". The text "true" does not count as a duplicate;
  // that takes a JSON boolean.
  const Case cases[] = {
      {R"({"turn":{"id":42,"state":"queued"}})", {"k", "42", "queued", false}},
      {R"({"turnId":"  ","turn":{"id":"t-1"},"state":"running","duplicate":true})",
       {"k", "t-1", "running", true}},
      {R"({"turnId":" t-2 ","state":"","turn":{"state":"queued"}})", {"k", "t-2", "queued", false}},
      {R"({"duplicate":"true"})", {"k", std::nullopt, std::nullopt, false}},
      {R"(null)", {"k", std::nullopt, std::nullopt, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const JSONValue answer = JSONValue::parse(c.json);
    EXPECT_EQ(SendReceipt::make("k", answer), c.expected);
  }
}

TEST(SendReceipt, ReportsAnEmptyKey) {
  ScopedContractRecorder contracts;
  // The receipt is still returned after the violation is recorded.
  EXPECT_EQ(SendReceipt::make("", JSONValue()).key, "");
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(IsViolation(ContractKind::precondition, "a send has a key",
                                                 "VeltoClient/send_receipt.cpp")));
}

}  // namespace
}  // namespace velto
