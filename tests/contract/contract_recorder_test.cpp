/*
 * Exercises the recorder as the process-wide contract handler on the production path. While its
 * handler is installed, a failed check lands in the recorder's list, and neither the report
 * closure nor the log sees it. Once the handler is cleared, the next violation is reported and
 * logged again, so the captured log shows which way a violation went.
 */
#include "contract/contract_recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "contract/check.h"
#include "contract/internal/contract_testing.h"
#include "tests/contract/production_fixture.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ContractRecorderProduction = ProductionTest;

TEST_F(ContractRecorderProduction, RecordsInOrderUntilUninstalled) {
  const auto reports = installReport();
  ContractRecorder recorder;
  recorder.install();
  VELTO_PRE(false, "first");
  VELTO_INVARIANT(false, "second");
  VELTO_PRE(false, "first");
  EXPECT_THAT(recorder.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "first",
                                      "VeltoTests/contract_recorder_test.cpp"),
                          IsViolation(ContractKind::invariant, "second",
                                      "VeltoTests/contract_recorder_test.cpp"),
                          IsViolation(ContractKind::precondition, "first",
                                      "VeltoTests/contract_recorder_test.cpp")));
  EXPECT_THAT(reports->seen(), IsEmpty());
  EXPECT_THAT(contract_testing::capturedLog(), IsEmpty());

  recorder.uninstall();
  // The recorded failures left nothing behind in the production path's table of places, and this
  // line is a place of its own, so the failure is reported and logged at once instead of being
  // folded.
  VELTO_PRE(false, "third");
  EXPECT_EQ(recorder.violations().size(), 3u);
  EXPECT_EQ(reports->seen().size(), 1u);
  EXPECT_EQ(contract_testing::capturedLog().size(), 1u);
}

TEST_F(ContractRecorderProduction, InstallReplacesAnyHandlerAndUninstallClearsAny) {
  ContractRecorder first;
  ContractRecorder second;
  first.install();
  // There is one handler slot for the process: this call displaces the first recorder instead of
  // stacking on it.
  second.install();
  VELTO_POST(false, "to the second");
  EXPECT_THAT(first.violations(), IsEmpty());
  EXPECT_EQ(second.violations().size(), 1u);

  first.uninstall();  // clears the second recorder's handler too
  VELTO_POST(false, "to nobody");
  EXPECT_EQ(second.violations().size(), 1u);
  EXPECT_EQ(contract_testing::capturedLog().size(), 1u);
}

TEST_F(ContractRecorderProduction, RecordingOutlivesTheRecorder) {
  std::optional<ContractRecorder> recorder(std::in_place);
  const ContractRecorder copy = *recorder;  // shares the list
  recorder->install();
  // Destroying a plain recorder leaves its handler installed, unlike the scoped one. The handler
  // therefore has to share ownership of the list, or the check below would write to a destroyed
  // object.
  recorder.reset();
  VELTO_PRE(false, "after the recorder is gone");
  EXPECT_EQ(copy.violations().size(), 1u);
  EXPECT_THAT(contract_testing::capturedLog(), IsEmpty());
}

TEST_F(ContractRecorderProduction, ScopedRecorderInstallsForItsScopeAndMatches) {
  {
    // The inner block ends this object's life before the last check, and its destructor clears the
    // handler.
    ScopedContractRecorder contracts;
    VELTO_PRE(false, "a page of 1 to 100");
    EXPECT_THAT(contracts.violations(),
                ElementsAre(IsViolation(ContractKind::precondition,
                                        ::testing::HasSubstr("1 to 100"),
                                        "VeltoTests/contract_recorder_test.cpp")));
    // Only the kind and the tail of the file path are given here, so the message plays no part in
    // the match.
    EXPECT_THAT(contracts.violations(),
                ElementsAre(IsViolationAt(ContractKind::precondition,
                                          "/contract_recorder_test.cpp")));
    EXPECT_THAT(contracts.violations(),
                ElementsAre(::testing::Not(HasErrorType("Oops"))));
  }
  // The handler is gone: the next violation takes the production path.
  VELTO_PRE(false, "logged");
  EXPECT_EQ(contract_testing::capturedLog().size(), 1u);
}

}  // namespace
}  // namespace velto
