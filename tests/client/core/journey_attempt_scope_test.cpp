/*
 * Checks which context a body runs in: JourneyAttemptScope::run binds a fresh one when none is
 * current and otherwise uses the one already bound. The bodies read it through
 * JourneyContext::current and compare request ids and send numbers, which start at 1 and rise with
 * each nextSend. Once a run that made its own binding ends, by return or by throw, no context may
 * stay current, or later work would count on under an old request id.
 */
#include "client/core/journey_attempt_scope.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

TEST(JourneyAttemptScope, OutsideAnyContextBindsAFreshOneForTheBodyOnly) {
  // Created before the run, so that the check at the end covers everything the run does.
  ScopedContractRecorder contracts;
  std::string outerID;
  std::string nestedID;
  const int result = JourneyAttemptScope::run([&] {
    const auto context = JourneyContext::current();
    EXPECT_TRUE(context.has_value());
    outerID = context->requestID();
    EXPECT_EQ(context->journey(), std::nullopt);
    EXPECT_EQ(context->nextSend(), 1);
    JourneyAttemptScope::run([&] {
      nestedID = JourneyContext::current()->requestID();
      EXPECT_EQ(JourneyContext::current()->nextSend(), 2) << "a nested run counts on";
    });
    return 7;
  });
  EXPECT_EQ(result, 7);
  EXPECT_THAT(outerID, ::testing::MatchesRegex("[0-9a-f-]{36}"));
  EXPECT_EQ(nestedID, outerID);
  EXPECT_EQ(JourneyContext::current(), std::nullopt);
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

TEST(JourneyAttemptScope, RunsOneAfterTheOtherGetTwoRequestIDs) {
  const auto first = JourneyAttemptScope::run([] {
    return std::pair(JourneyContext::current()->requestID(), JourneyContext::current()->nextSend());
  });
  const auto second = JourneyAttemptScope::run([] {
    return std::pair(JourneyContext::current()->requestID(), JourneyContext::current()->nextSend());
  });
  EXPECT_NE(first.first, second.first);
  EXPECT_EQ(first.second, 1);
  EXPECT_EQ(second.second, 1);
}

TEST(JourneyAttemptScope, InsideABoundContextRunsInItUnchanged) {
  const auto attempt = JourneyContext::fresh(Journey::chatList);
  JourneyContext::withCurrent(attempt, [&] {
    // Both runs draw on the counter of attempt, giving 1 and then 2; a fresh context for each run
    // would give 1 twice.
    for (int expected = 1; expected <= 2; ++expected) {
      JourneyAttemptScope::run([&] {
        const auto context = JourneyContext::current();
        EXPECT_EQ(context->requestID(), attempt.requestID());
        EXPECT_EQ(context->journey(), Journey::chatList);
        EXPECT_EQ(context->nextSend(), expected);
        context->setDirectoryPhase(DirectoryTimeoutPhase::transport);
      });
    }
  });
  // The phase was set through the context read inside the runs and shows up on attempt, so the two
  // share that state.
  EXPECT_EQ(attempt.directoryPhase()->phase(), DirectoryTimeoutPhase::transport);
}

TEST(JourneyAttemptScope, ThrowsWhatTheBodyThrowsAndRemovesItsBinding) {
  // The return type is spelled out because a lambda that only throws would deduce void, and this
  // is meant to cover a run that returns a value.
  EXPECT_THAT([] { JourneyAttemptScope::run([]() -> int { throw std::runtime_error("body"); }); },
              ::testing::ThrowsMessage<std::runtime_error>(::testing::StrEq("body")));
  EXPECT_EQ(JourneyContext::current(), std::nullopt);
}

}  // namespace
}  // namespace velto
