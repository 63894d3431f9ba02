// Records the contract violations of one test and checks them.
//
//   TEST(SpacesAPI, RefusesAnEmptyID) {
//     velto::ScopedContractRecorder contracts;   // installed until the scope ends
//     EXPECT_FALSE(SpacesAPI::isID(""));
//     EXPECT_THAT(contracts.violations(),
//                 ElementsAre(velto::IsViolation(velto::ContractKind::precondition, "an id",
//                                                "VeltoClient/spaces_api.cpp")));
//   }
//
// or derive a fixture from `ContractRecorderTest` and use `contracts` the same way.
// Header-only; link VeltoContract and GoogleMock.
#ifndef VELTO_TESTS_SUPPORT_CONTRACT_RECORDER_FIXTURE_H_
#define VELTO_TESTS_SUPPORT_CONTRACT_RECORDER_FIXTURE_H_

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contract/contract_kind.h"
#include "contract/contract_recorder.h"
#include "contract/contract_violation.h"

namespace velto {

// Installs a ContractRecorder for its lifetime and uninstalls it at the end, so violations
// are recorded instead of logged, reported or stopping the process.
class ScopedContractRecorder {
 public:
  ScopedContractRecorder() { recorder_.install(); }
  ~ScopedContractRecorder() { recorder_.uninstall(); }
  ScopedContractRecorder(const ScopedContractRecorder&) = delete;
  ScopedContractRecorder& operator=(const ScopedContractRecorder&) = delete;

  // The violations recorded so far, in arrival order.
  [[nodiscard]] std::vector<ContractViolation> violations() const {
    return recorder_.violations();
  }

 private:
  ContractRecorder recorder_;
};

// A fixture whose tests run with a recorder installed: `contracts.violations()`.
class ContractRecorderTest : public ::testing::Test {
 protected:
  ScopedContractRecorder contracts;
};

// A violation of `kind` whose message matches `message` (a text or a matcher) and whose
// file ends with `fileSuffix` ("VeltoClient/x.cpp").
MATCHER_P3(IsViolation, kind, message, fileSuffix,
           std::string("a ") + std::string(rawValue(kind)) + " violation in a file ending " +
               ::testing::PrintToString(fileSuffix)) {
  const ContractViolation& v = arg;
  bool ok = true;
  if (v.kind() != kind) {
    *result_listener << "kind " << rawValue(v.kind());
    ok = false;
  }
  if (!::testing::ExplainMatchResult(message, v.message(), result_listener)) {
    *result_listener << " message " << ::testing::PrintToString(v.message());
    ok = false;
  }
  if (!::testing::ExplainMatchResult(::testing::EndsWith(fileSuffix), v.file(),
                                     result_listener)) {
    *result_listener << " file " << v.file();
    ok = false;
  }
  return ok;
}

// A violation of `kind` whose file ends with `fileSuffix`, whatever its message.
MATCHER_P2(IsViolationAt, kind, fileSuffix,
           std::string("a ") + std::string(rawValue(kind)) + " violation in a file ending " +
               ::testing::PrintToString(fileSuffix)) {
  const ContractViolation& v = arg;
  *result_listener << v.description();
  return v.kind() == kind && ::testing::Value(v.file(), ::testing::EndsWith(fileSuffix));
}

// A violation whose error type (after an unexpected error) is `errorType`.
MATCHER_P(HasErrorType, errorType, "a violation after an unexpected " +
                                       ::testing::PrintToString(errorType)) {
  const ContractViolation& v = arg;
  *result_listener << v.description();
  return v.errorType() == std::optional<std::string>(errorType);
}

}  // namespace velto

#endif  // VELTO_TESTS_SUPPORT_CONTRACT_RECORDER_FIXTURE_H_
