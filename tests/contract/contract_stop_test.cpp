// Development mode ends the process, so these run as death tests. The "threadsafe" style
// starts each child afresh, so the child reads VELTO_CONTRACTS itself, after setting it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "contract/check.h"
#include "contract/contract.h"
#include "contract/contract_recorder.h"

namespace velto {
namespace {

using ::testing::AllOf;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::Not;

class ContractDeathTest : public ::testing::Test {
 protected:
  // GoogleTest restores its flags after each test, so the style has to be set again for each one.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The last argument makes setenv replace a value inherited from the environment, so the child sees
// exactly this word.
void setMode(const char* word) { ::setenv("VELTO_CONTRACTS", word, 1); }

TEST_F(ContractDeathTest, StopWordsStopWithStatus70AfterTheLogLine) {
  for (const char* word : {"stop", "panic"}) {
    SCOPED_TRACE(word);
    // The exit handler's line shows that stopping runs the atexit handlers, which abort or _exit
    // would skip. The absence of "went on" shows that the failed check never returned to its
    // caller.
    EXPECT_EXIT(
        {
          setMode(word);
          std::atexit([] { std::fputs("exit handlers ran\n", stderr); });
          VELTO_PRE(false, "a rule");
          std::fputs("went on\n", stderr);
        },
        ExitedWithCode(Contract::exitStatus),
        AllOf(HasSubstr("precondition failed: a rule (VeltoTests/contract_stop_test.cpp:"),
              HasSubstr("exit handlers ran"), Not(HasSubstr("went on"))));
  }
}

TEST_F(ContractDeathTest, OtherWordsKeepProduction) {
  // The match is exact, so a different case, a trailing space or an empty value all leave the
  // process in production.
  for (const char* word : {"STOP", "Panic", "stop ", "", "1"}) {
    SCOPED_TRACE(word);
    // Status 0 needs both a check that returned false and a mode that reads production. A child
    // that stopped would end with 70 instead.
    EXPECT_EXIT(
        {
          setMode(word);
          const bool held = VELTO_PRE(false, "a rule");
          std::exit(!held && Contract::mode() == Contract::Mode::production ? 0 : 1);
        },
        ExitedWithCode(0), HasSubstr("precondition failed: a rule"));
  }
}

// The mode is read from the environment once and then kept, so the variable must be set before the
// first check or call to mode. The first child fixes production, and its later "stop" has no
// effect: the check fails, goes on and reaches exit(0).
TEST_F(ContractDeathTest, ModeIsFixedAtFirstUse) {
  EXPECT_EXIT(
      {
        ::unsetenv("VELTO_CONTRACTS");
        (void)Contract::mode();
        setMode("stop");
        VELTO_PRE(false, "a rule");
        std::exit(0);
      },
      ExitedWithCode(0), "");
  // The reverse order, in a child of its own that shares no kept mode with the first: "panic" was
  // read before the variable was removed, so the check still stops with 70.
  EXPECT_EXIT(
      {
        setMode("panic");
        (void)Contract::mode();
        ::unsetenv("VELTO_CONTRACTS");
        VELTO_PRE(false, "a rule");
        std::exit(0);
      },
      ExitedWithCode(Contract::exitStatus), "");
}

TEST_F(ContractDeathTest, KeepClosureWritesTheFirstViolationDownOnce) {
  EXPECT_EXIT(
      {
        setMode("stop");
        Contract::keepBeforeStopping([](const ContractViolation& v) {
          // The report words leave out the message, which is why the matcher below looks for
          // "failed at" and the file, not for "a rule".
          std::fprintf(stderr, "kept: %s\n", v.reportWords().c_str());
          // A violation of the keeper itself stops at once; the closure does not run again.
          VELTO_INVARIANT(false, "inside the keep closure");
          std::fputs("keep went on\n", stderr);
        });
        VELTO_POST(false, "a rule");
      },
      ExitedWithCode(Contract::exitStatus),
      AllOf(HasSubstr("kept: postcondition failed at VeltoTests/contract_stop_test.cpp:"),
            HasSubstr("invariant failed: inside the keep closure"),
            Not(HasSubstr("keep went on")),
            Not(HasSubstr("kept: invariant"))));
}

// One keep closure is held at a time: the second call replaces the first instead of adding to it.
TEST_F(ContractDeathTest, ReplacedKeepClosureIsTheOneThatRuns) {
  EXPECT_EXIT(
      {
        setMode("stop");
        Contract::keepBeforeStopping([](const ContractViolation&) { std::fputs("old\n", stderr); });
        Contract::keepBeforeStopping([](const ContractViolation&) { std::fputs("new\n", stderr); });
        VELTO_PRE(false, "a rule");
      },
      ExitedWithCode(Contract::exitStatus), AllOf(HasSubstr("new"), Not(HasSubstr("old"))));
}

// An installed handler takes precedence over development mode. The first failure is only recorded,
// and the process lives on to print the count; after the uninstall, the next failure is logged and
// ends it with 70.
TEST_F(ContractDeathTest, HandlerTakesViolationsUntilUninstalled) {
  EXPECT_EXIT(
      {
        setMode("stop");
        ContractRecorder recorder;
        recorder.install();
        VELTO_PRE(false, "recorded, not stopping");
        std::fprintf(stderr, "recorded %zu\n", recorder.violations().size());
        recorder.uninstall();
        VELTO_PRE(false, "stopping");
      },
      ExitedWithCode(Contract::exitStatus),
      AllOf(HasSubstr("recorded 1"), Not(HasSubstr("failed: recorded, not stopping")),
            HasSubstr("precondition failed: stopping")));
}

}  // namespace
}  // namespace velto
