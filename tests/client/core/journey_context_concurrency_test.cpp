// A journey context shared by concurrent tasks: inherited through the spawn helper and
// counted without lost or repeated attempt numbers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "client/core/journey_context.h"
#include "client/core/task.h"

namespace velto {
namespace {

TEST(JourneyContextConcurrency, ConcurrentSendsGetDistinctAttemptNumbers) {
  constexpr int kTasks = 8;
  constexpr int kSendsEach = 200;
  const auto context = JourneyContext::fresh(Journey::chatList);
  // One list for each task, all created before any task starts: tasks append without a lock, and
  // no list moves while a task holds a reference to it.
  std::vector<std::vector<std::int64_t>> numbers(kTasks);
  JourneyContext::withCurrent(context, [&] {
    TaskGroup group;
    for (auto& mine : numbers) {
      group.spawn([&mine] {
        // Each child counts through its own copy of the inherited context.
        const auto inherited = JourneyContext::current();
        for (int i = 0; i < kSendsEach; ++i) {
          mine.push_back(inherited->nextSend());
          // Even rounds clear the phase and odd ones set it, so the tasks also write the phase
          // while others are counting.
          inherited->setDirectoryPhase(i % 2 ? std::optional(DirectoryTimeoutPhase::transport)
                                              : std::nullopt);
        }
      });
    }
    // The tasks must be done before their lists are read below.
    group.waitAll();
  });
  std::vector<std::int64_t> all;
  for (const auto& mine : numbers) {
    EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end())) << "a task's own sends count upwards";
    all.insert(all.end(), mine.begin(), mine.end());
  }
  std::sort(all.begin(), all.end());
  std::vector<std::int64_t> expected(kTasks * kSendsEach);
  std::iota(expected.begin(), expected.end(), 1);
  // 8 tasks of 200 sends must give exactly 1 to 1,600 once sorted: a repeated number would show as
  // a duplicate and a lost one as a gap.
  EXPECT_EQ(all, expected);
  EXPECT_EQ(context.counter()->value(), kTasks * kSendsEach);
}

TEST(JourneyContextConcurrency, SpawnedTaskSeesTheBindingAndTheParentSeesItsOwnAfterwards) {
  const auto context = JourneyContext::fresh();
  const auto [seenID, siblingSawNone] = JourneyContext::withCurrent(context, [] {
    auto child = spawn([] { return JourneyContext::current()->requestID(); });
    auto unbound = spawn([] {
      // Binding nullopt hides the inherited context for this task alone; its sibling still sees
      // the request id.
      return JourneyContext::withCurrent(std::nullopt, [] { return !JourneyContext::current(); });
    });
    return std::pair(child.get(), unbound.get());
  });
  EXPECT_EQ(seenID, context.requestID());
  EXPECT_TRUE(siblingSawNone);
  EXPECT_EQ(JourneyContext::current(), std::nullopt);
  // withCurrent has returned by now, so there is no binding left for the new task to inherit.
  const auto outside = spawn([] { return JourneyContext::current().has_value(); }).get();
  EXPECT_FALSE(outside) << "a task started outside the binding sees none";
}

}  // namespace
}  // namespace velto
