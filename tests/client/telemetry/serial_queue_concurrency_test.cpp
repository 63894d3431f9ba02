/*
 * Checks a queue that runs its items on one worker thread: their order, sync calls from inside an
 * item, closing, and items that throw. Where timing matters, the first item is held on a shared
 * future until the test has queued or closed what it needs, so no sleeps are used. The items write
 * to plain variables without a lock. The tests read these only after a sync, a close or the
 * queue's destruction has waited for the worker, and new checks must keep that order.
 */
#include "client/telemetry/serial_queue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;

TEST(SerialQueue, RunsItemsOneAtATimeInTheOrderEachThreadQueuedThem) {
  std::vector<std::pair<int, int>> ran;  // touched only by the worker
  int running = 0;
  int overlaps = 0;
  {
    SerialQueue queue("test.serial");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < 200; ++i) {
          queue.async([&, t, i] {
            // Were two items ever to run at once, the second would raise running to 2 and be
            // counted as an overlap.
            if (++running != 1) ++overlaps;
            ran.emplace_back(t, i);
            --running;
          });
        }
      });
    }
    // The threads use the queue, so they must end before it is destroyed at the end of this scope.
    for (auto& thread : threads) thread.join();
  }  // destroying the queue runs what is still queued
  EXPECT_EQ(overlaps, 0);
  ASSERT_EQ(ran.size(), 800u);
  std::map<int, int> next;
  // A missing map entry starts at 0, so each thread's items must appear as 0, 1, 2 and so on,
  // however the four threads interleave.
  for (const auto& [t, i] : ran) EXPECT_EQ(i, next[t]++) << "thread " << t;
}

TEST(SerialQueue, SyncReturnsOrThrowsAndRunsInlineFromItsOwnItem) {
  SerialQueue queue("test.serial");
  EXPECT_EQ(queue.sync([] { return 7; }), 7);
  EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("item"); }), std::runtime_error);

  std::vector<int> order;
  const bool inner = queue.sync([&] {
    // The worker is still busy with the outer item, so this one waits, and the inner sync puts its
    // 1 in front.
    queue.async([&] { order.push_back(2); });
    const bool current = queue.sync([&] {  // would wait for itself if queued
      order.push_back(1);
      return queue.isCurrent();
    });
    return current;
  });
  // Queued behind the item that adds 2, so order is complete once this returns.
  queue.sync([] {});
  EXPECT_TRUE(inner);
  EXPECT_FALSE(queue.isCurrent());
  EXPECT_THAT(order, ElementsAre(1, 2));
}

TEST(SerialQueue, CloseRunsWhatIsQueuedThenRefusesMore) {
  SerialQueue queue("test.serial");
  std::vector<int> ran;  // touched by the worker, read after close
  std::promise<void> release;
  auto released = release.get_future().share();
  ASSERT_TRUE(queue.async([&, released] {
    released.wait();
    ran.push_back(1);
  }));
  ASSERT_TRUE(queue.async([&] { ran.push_back(2); }));
  // close() blocks while item 1 is held, so it needs a thread of its own.
  std::thread closer([&] { queue.close(); });
  while (!queue.closed()) std::this_thread::yield();
  // Item 1 is still held here, so both refusals come from the close itself and not from a worker
  // that has ended.
  EXPECT_FALSE(queue.async([&] { ran.push_back(3); }));
  EXPECT_THROW(queue.sync([] { return 4; }), SerialQueue::Closed);
  release.set_value();
  closer.join();  // returns once the worker has run 1 and 2 and ended
  EXPECT_THAT(ran, ElementsAre(1, 2));
  queue.close();  // again: nothing
}

TEST(SerialQueue, AnItemMayCloseItsOwnQueue) {
  SerialQueue queue("test.serial");
  std::vector<int> ran;
  std::promise<void> queued;
  // Holds item 1 until all three are queued. Otherwise the close in item 2 could come before the
  // third async, which would then be refused.
  auto allQueued = queued.get_future().share();
  queue.async([&, allQueued] {
    allQueued.wait();
    ran.push_back(1);
  });
  queue.async([&] {
    queue.close();  // does not wait for itself
    ran.push_back(2);
  });
  queue.async([&] { ran.push_back(3); });  // queued before the close: still runs
  queued.set_value();
  queue.close();  // joins the worker once it has ended
  EXPECT_THAT(ran, ElementsAre(1, 2, 3));
}

TEST(SerialQueue, AnItemThatThrowsIsReportedAndTheWorkerGoesOn) {
  ScopedContractRecorder contracts;
  SerialQueue queue("test.serial");
  queue.async([] { throw std::logic_error("lost"); });
  // Nobody waits for an async item's exception, so it becomes a contract report. This sync runs
  // behind it, which shows that the worker survived and that the report is in before it is read.
  EXPECT_EQ(queue.sync([] { return 1; }), 1);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolationAt(ContractKind::invariant, "VeltoClient/serial_queue.cpp")));
}

}  // namespace
}  // namespace velto
