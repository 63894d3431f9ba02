/*
 * Checks the single-threaded side of tasks: scoped values, cancellation scopes, sleeping, the
 * clocks and the misuse of an empty task handle. Bindings and cancellation both work by scope: a
 * body runs with a value or a stop token in force, and the surrounding state is back once it
 * returns or throws. Sleeping ties in by looking at the cancellation in force on the calling
 * thread. Tests use either real time, kept to a few milliseconds, or a manual clock that moves
 * without waiting.
 */
#include "client/core/task.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "client/core/clock.h"
#include "client/core/task_local.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using namespace std::chrono_literals;

const TaskLocal<std::string> kWord{"default"};
const TaskLocal<int> kDepth{0};

TEST(TaskLocal, BindsForTheScopeAndRestoresTheOuterValue) {
  EXPECT_EQ(kWord.get(), "default");
  kWord.withValue("outer", [] {
    EXPECT_EQ(kWord.get(), "outer");
    kWord.withValue("inner", [] { EXPECT_EQ(kWord.get(), "inner"); });
    EXPECT_EQ(kWord.get(), "outer");
  });
  EXPECT_EQ(kWord.get(), "default");
}

TEST(TaskLocal, RestoresTheOuterValueWhenTheBodyThrows) {
  kWord.withValue("outer", [] {
    // The body's declared int return type sends the throw through the value-returning form of
    // withValue, where no result is ever produced.
    EXPECT_THROW(kWord.withValue("inner", []() -> int { throw std::runtime_error("boom"); }),
                 std::runtime_error);
    EXPECT_EQ(kWord.get(), "outer");
  });
  EXPECT_EQ(kWord.get(), "default");
}

TEST(TaskLocal, ValuesOfDifferentLocalsAreIndependent) {
  kDepth.withValue(1, [] {
    kWord.withValue("word", [] {
      // Rebinding one local inside the other's scope shows that ending the inner scope puts back 1
      // for the depth without touching the word.
      kDepth.withValue(2, [] {
        EXPECT_EQ(kDepth.get(), 2);
        EXPECT_EQ(kWord.get(), "word");
      });
      EXPECT_EQ(kDepth.get(), 1);
    });
  });
}

TEST(TaskLocal, WithValueReturnsWhatTheBodyReturns) {
  int target = 5;
  // The explicit int& is needed because a lambda would otherwise return a copy. Equal addresses
  // then prove that withValue passes the reference through.
  int& same = kDepth.withValue(3, [&]() -> int& { return target; });
  EXPECT_EQ(&same, &target);
  EXPECT_EQ(kDepth.withValue(7, [] { return kDepth.get() * 2; }), 14);
}

TEST(Cancellation, ThreadOutsideAnyTaskIsNeverCancelled) {
  EXPECT_FALSE(isCancelled());
  // Outside any scope the token has no stop state at all, so it isn't merely unstopped: it can
  // never be stopped.
  EXPECT_FALSE(currentStopToken().stop_possible());
  EXPECT_NO_THROW(checkCancellation());
}

TEST(Cancellation, WithCancellationFollowsItsTokenAndEndsWithItsScope) {
  std::stop_source source;
  withCancellation(source.get_token(), [&] {
    EXPECT_FALSE(isCancelled());
    EXPECT_NO_THROW(checkCancellation());
    source.request_stop();
    EXPECT_TRUE(isCancelled());
    EXPECT_THROW(checkCancellation(), CancellationError);
  });
  // The source stays stopped for good, so a false answer here shows that the token no longer
  // applies once its scope has ended.
  EXPECT_FALSE(isCancelled());
}

TEST(Cancellation, InnerScopeIsCancelledWithTheOuterOne) {
  std::stop_source outer;
  std::stop_source inner;
  withCancellation(outer.get_token(), [&] {
    withCancellation(inner.get_token(), [&] {
      outer.request_stop();
      EXPECT_TRUE(isCancelled());
    });
  });
  EXPECT_FALSE(inner.stop_requested()) << "the outer stop must not reach the inner source";
}

TEST(SleepFor, ThrowsAtOnceWhenAlreadyCancelled) {
  std::stop_source source;
  source.request_stop();
  withCancellation(source.get_token(), [] {
    // Zero checks that cancellation is looked at even when there is nothing to wait for; one hour
    // checks that the wait is never begun, since the test would hang otherwise.
    for (const auto duration : {std::chrono::nanoseconds(0), std::chrono::nanoseconds(1h)}) {
      SCOPED_TRACE(duration.count());
      EXPECT_THROW(sleepFor(duration), CancellationError);
    }
  });
}

TEST(SleepFor, WaitsOutAShortDurationWithoutCancellation) {
  const auto start = std::chrono::steady_clock::now();
  sleepFor(5ms);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 5ms);
  // A negative duration is accepted and doesn't throw.
  EXPECT_NO_THROW(sleepFor(-1s));
}

TEST(ManualClock, SleepAdvancesBothClocksAndIsRecorded) {
  ManualClock clock;
  const auto wall = clock.now();
  const auto continuous = clock.continuousNow();
  clock.sleepFor(3s);
  // A zero sleep moves neither clock, so the total stays 3s, but it still gets its own entry in
  // the record.
  clock.sleepFor(0s);
  EXPECT_EQ(clock.now() - wall, 3s);
  EXPECT_EQ(clock.continuousNow() - continuous, 3s);
  EXPECT_THAT(clock.sleeps(), ::testing::ElementsAre(3s, 0s));
}

TEST(ManualClock, SleepThrowsWhenCancelled) {
  ManualClock clock;
  std::stop_source source;
  source.request_stop();
  withCancellation(source.get_token(), [&] { EXPECT_THROW(clock.sleepFor(1s), CancellationError); });
  // The cancellation check comes before the record, so a refused sleep leaves no entry.
  EXPECT_TRUE(clock.sleeps().empty());
}

TEST(ManualClock, SettingTheWallTimeLeavesTheContinuousClock) {
  ManualClock clock;
  const auto continuous = clock.continuousNow();
  // Moving the wall time back or forth must not disturb intervals measured on the continuous
  // clock.
  clock.setWallTime(Date{});
  EXPECT_EQ(clock.now(), Date{});
  EXPECT_EQ(clock.continuousNow(), continuous);
}

TEST(ContinuousClock, NeverGoesBackwards) {
  const auto first = ContinuousClock::now();
  EXPECT_LE(first, ContinuousClock::now());
  // The system clock's continuous time is on the same timeline as ContinuousClock, so values from
  // the two can be compared.
  EXPECT_LE(first, Clock::system()->continuousNow());
}

TEST(Task, ReadingAnEmptyHandleIsABrokenRule) {
  // Has to be in place before the empty handle is read, as it collects the violation that get()
  // reports. The broken rule shows up twice: as the exception and as one recorded entry.
  ScopedContractRecorder contracts;
  Task<int> empty;
  EXPECT_FALSE(empty.valid());
  EXPECT_THROW((void)empty.get(), UnexpectedFailure);
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(IsViolation(ContractKind::precondition,
                                                          "a task's result is read once",
                                                          "VeltoClient/task.cpp")));
}

}  // namespace
}  // namespace velto
