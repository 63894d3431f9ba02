/*
 * Runs endings, sweeps, sends and saves against each other and then checks the totals the reporter
 * holds. An attempt has to count once however many threads end it, its sends need different
 * numbers, and the file has to match the memory once the save queue has run dry. The tests use the
 * shared fixture, whose manual clock decides which attempts are over budget.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "client/core/task.h"
#include "client/telemetry/journey_reporter.h"
#include "tests/client/telemetry/journey_reporter_fixture.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;
using namespace std::chrono_literals;

TEST_F(JourneyReporterTest, EveryEndingIsRecordedOnceUnderRacingEndingsAndSweeps) {
  configure();
  constexpr int kAttempts = 300;
  std::vector<JourneyAttempt> attempts;
  for (int i = 0; i < kAttempts; ++i) {
    attempts.push_back(JourneyReporter::begin(i % 2 == 0 ? Journey::chatLive : Journey::chatSend));
  }
  clock->advance(16s);  // past chat.live's budget, within chat.send's

  // Four threads each end all 300 attempts, two with ok and two with a timeout, while two more
  // sweep the overdue ones. Of the 1200 explicit endings and the sweeps, only the first for each
  // attempt may count, so the total is 300.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (const auto& attempt : attempts) {
        if (t % 2 == 0) {
          attempt.ok();
        } else {
          attempt.fail({.outcome = JourneyOutcome::timeout});
        }
      }
    });
  }
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 20; ++i) JourneyReporter::sweep();
    });
  }
  for (auto& thread : threads) thread.join();
  // An empty block run on the save queue returns after the saves queued before it, so the file can
  // be compared below.
  journey_reporter_testing::saveQueue().sync([] {});

  const auto state = journey_reporter_testing::state();
  EXPECT_THAT(state.open, IsEmpty());
  std::int64_t ended = 0;
  for (const auto& count : state.queue.counts) ended += count.ok + count.failed;
  EXPECT_EQ(ended, kAttempts);
  std::map<std::string, int> queued;
  for (const auto& outcome : state.queue.outcomes) ++queued[outcome.requestID];
  for (const auto& [id, times] : queued) EXPECT_EQ(times, 1) << id;
  // Only 50 recent records are kept, although 300 attempts ended.
  EXPECT_THAT(state.queue.recent, SizeIs(50));
  EXPECT_EQ(JourneyReporter::loadQueue(folder), state.queue) << "the last save holds it all";
}

TEST_F(JourneyReporterTest, ConcurrentSendsOfOneAttemptGetDistinctNumbers) {
  configure();
  constexpr int kSends = 16;
  std::vector<std::int64_t> numbers(kSends);
  JourneyReporter::record(Journey::agentTurn, [&] {
    TaskGroup group;
    for (int i = 0; i < kSends; ++i) {
      // Each task finds the attempt through the context it inherits from the group's creator, and
      // writes to its own slot, so the vector needs no lock.
      group.spawn([&numbers, i] { numbers[i] = JourneyContext::current()->nextSend(); });
    }
    group.waitAll();
  });
  std::sort(numbers.begin(), numbers.end());
  for (int i = 0; i < kSends; ++i) EXPECT_EQ(numbers[i], i + 1);
}

TEST_F(JourneyReporterTest, AnEndingRecordedOnTheSaveQueueItselfDoesNotWait) {
  configure();
  // Code on the save queue that waited for a save on that same queue would wait for itself. Both
  // endings have to return without waiting; the later saveAndWait then brings them to disk.
  journey_reporter_testing::saveQueue().sync([] {
    JourneyReporter::fail(Journey::chatOpen, JourneyOutcome::offline);  // saves at once
    JourneyReporter::begin(Journey::chatOpen).ok();                     // schedules a save
  });
  EXPECT_EQ(JourneyReporter::saveAndWait(), true);
  const auto loaded = JourneyReporter::loadQueue(folder);
  ASSERT_TRUE(loaded.has_value());
  // Only the failure is queued as an outcome; the ok appears among the recent records, which
  // therefore number two.
  EXPECT_THAT(loaded->outcomes, SizeIs(1));
  EXPECT_THAT(loaded->recent, SizeIs(2));
}

}  // namespace
}  // namespace velto
