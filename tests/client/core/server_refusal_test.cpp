/*
 * Checks how a server answer that breaks a rule is reported: one warning line naming the answer,
 * the rule, the part and the calling place. reading::refuse logs that line and returns an
 * unreadable VeltoError for the caller to throw, while reading::reportBrokenRule only logs. The
 * fixture captures the log, and its contract recorder shows that neither call counts as a broken
 * contract.
 */
#include "client/core/server_refusal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/log.h"
#include "client/core/velto_error.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/stop_mode.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Capturing starts before each test body and ends after it, so a test reads only lines logged
// while it ran.
class ServerRefusalTest : public ContractRecorderTest {
 protected:
  ServerRefusalTest() { log_testing::captureLog(); }
  ~ServerRefusalTest() override { log_testing::stopCapturing(); }
};

TEST_F(ServerRefusalTest, RefusalIsTheUnreadableErrorReportedOnceWithoutAContractCheck) {
  struct Case {
    const char* answerTo;
    const char* part;
    const char* rule;
  };
  for (const Case& c : {Case{"velto_agent_add_choices", "space", "the door asked"},
                        Case{"history batch", "events[3]", "one message per id"}}) {
    SCOPED_TRACE(c.answerTo);
    // Capturing starts afresh for each case, because the check below expects exactly one line.
    log_testing::captureLog();
    // The log names the line of the refuse call, so that call must stay directly below this one.
    const int line = __LINE__ + 1;
    const VeltoError error = reading::refuse(c.answerTo, c.part, c.rule);
    EXPECT_EQ(error.code, VeltoError::Code::unreadable);
    EXPECT_EQ(error.message, VeltoError::unreadable(c.answerTo).message);
    const std::string expected = std::string("warning [morvetta.velto.server-data] the answer to ") +
                                 c.answerTo + " broke \"" + c.rule + "\" in " + c.part +
                                 " (server_refusal_test.cpp:" + std::to_string(line) + ")";
    EXPECT_THAT(log_testing::capturedLog(), ElementsAre(expected));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ServerRefusalTest, AReportAloneThrowsNothing) {
  reading::reportBrokenRule("velto_agent_feedback_revise", "feedback", "the record revised");
  const auto lines = log_testing::capturedLog();
  // An assertion that ends the test, since lines[0] is read next.
  ASSERT_EQ(lines.size(), 1u);
  // The expected text stops before the line number, so this call may move within the file.
  EXPECT_THAT(lines[0], StartsWith("warning [morvetta.velto.server-data] the answer to "
                                   "velto_agent_feedback_revise broke \"the record revised\" in "
                                   "feedback (server_refusal_test.cpp:"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ServerRefusal, TheLineNamesTheFileWithoutItsFolders) {
  const auto where = reading::CallPlace::current();
  const std::string line = reading::brokenRuleLine("a", "b", "c", where);
  EXPECT_THAT(line, HasSubstr("(server_refusal_test.cpp:"));
  // The whole line is searched for a slash, so the three texts passed above must hold none
  // themselves.
  EXPECT_THAT(line, ::testing::Not(HasSubstr("/")));
}

TEST(ServerRefusalStop, NeverStopsInDevelopmentMode) {
  // Both paths run in one go: the report that only logs, then the error that is thrown out of the
  // function.
  testing::expectNoStop([] {
    reading::reportBrokenRule("velto_x", "part", "a rule");
    throw reading::refuse("velto_x", "part", "a rule");
  });
}

}  // namespace
}  // namespace velto
