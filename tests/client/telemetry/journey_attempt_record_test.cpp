/*
 * Tests the record of one journey attempt in three ways: the line of text it prints, the checks
 * its factory makes, and its encoding in the queue file's form. Records built with braces pass
 * through no checks, while make reports broken rules to the contract recorder and still returns
 * the record.
 */
#include "client/telemetry/journey_attempt_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kRequestID = "6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e";

TEST(JourneyAttemptRecord, LineSpacesTheStatusOnceAndTheOtherFieldsTwice) {
  const auto ok = JourneyAttemptRecord{"chat.open", "ok", std::nullopt, kRequestID,
                                       "2025-03-04T05:06:07Z", 12};
  // The elapsed time of 12 has no place in the line.
  EXPECT_EQ(ok.line(), std::string("2025-03-04T05:06:07Z  chat.open  ok  ") + kRequestID);
  const auto missing = JourneyAttemptRecord{"chat.open", "http", 404, kRequestID,
                                            "2025-03-04T05:06:07Z", 12};
  EXPECT_EQ(missing.line(), std::string("2025-03-04T05:06:07Z  chat.open  http 404  ") + kRequestID);
}

TEST(JourneyAttemptRecord, MakeReportsBrokenRulesAndKeepsTheValues) {
  ScopedContractRecorder contracts;
  const auto good = JourneyAttemptRecord::make("signin", "timeout", std::nullopt, kRequestID, "t", 0);
  EXPECT_THAT(contracts.violations(), IsEmpty());
  EXPECT_EQ(good.journey, "signin");

  // Three bad values give two reports: the capital in Signin breaks the first rule, while the
  // malformed id and the elapsed time of -1 share the second.
  const auto bad = JourneyAttemptRecord::make("Signin", "ok", 500, "not-a-uuid", "t", -1);
  EXPECT_EQ(bad, (JourneyAttemptRecord{"Signin", "ok", 500, "not-a-uuid", "t", -1}));
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "catalog words only",
                                      "VeltoClient/journey_attempt_record.cpp"),
                          IsViolation(ContractKind::precondition,
                                      "a request id and its elapsed time",
                                      "VeltoClient/journey_attempt_record.cpp")));
}

TEST(JourneyAttemptRecord, StoredFormUsesTheFileKeysAndLeavesStatusOut) {
  const auto record = JourneyAttemptRecord{"chat.open", "ok", std::nullopt, kRequestID, "t", 3};
  const auto stored = StoredForm::encode(record);
  EXPECT_EQ(stored["request_id"].string(), kRequestID);
  // The absent status gets no key at all, and decoding has to turn the missing key back into
  // nullopt for the round trip to compare equal.
  EXPECT_FALSE(stored["status"].has_value());
  EXPECT_EQ(StoredForm::decode<JourneyAttemptRecord>(stored), record);
}

}  // namespace
}  // namespace velto
