// Threads started through the spawn helper: inherited values, inherited cancellation and
// task groups. Every assertion runs on the test thread after the children were joined.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/core/task.h"
#include "client/core/task_local.h"

namespace velto {
namespace {

using namespace std::chrono_literals;

// At namespace scope, the captureless bodies below can read it from whichever thread they run on;
// "default" is what get() gives where no binding is in force.
const TaskLocal<std::string> kWord{"default"};

TEST(Spawn, ChildSeesTheValuesBoundWhereItWasStarted) {
  auto [seen, seenAfterRebind] = kWord.withValue("parent", [] {
    // The body captures nothing, so "parent" can reach the child's thread only through what spawn
    // carries over from the place of the call.
    auto child = spawn([] {
      std::string first = kWord.get();
      // This second binding is made on the child's own thread, so the test thread must still read
      // "default" at the end.
      std::string second = kWord.withValue("child", [] { return kWord.get(); });
      return std::pair(first, second);
    });
    return child.get();
  });
  EXPECT_EQ(seen, "parent");
  EXPECT_EQ(seenAfterRebind, "child");
  EXPECT_EQ(kWord.get(), "default");
}

TEST(Spawn, ChildKeepsItsValueAfterTheParentScopeEnds) {
  // The child blocks on this until the binding has ended, so "bound" can come only from what was
  // kept at spawn time, not from a scope still open on the test thread.
  std::promise<void> scopeEnded;
  auto child = kWord.withValue("bound", [&] {
    // Moving the future in makes the closure move-only, so spawn has to accept bodies that can't
    // be copied.
    return spawn([ended = scopeEnded.get_future()]() mutable {
      ended.wait();
      return kWord.get();
    });
  });
  scopeEnded.set_value();
  EXPECT_EQ(child.get(), "bound");
}

TEST(Spawn, GrandchildInheritsThroughItsParent) {
  const auto seen = kWord.withValue("root", [] {
    return spawn([] { return spawn([] { return kWord.get(); }).get(); }).get();
  });
  EXPECT_EQ(seen, "root");
}

TEST(Spawn, GetRethrowsWhatTheBodyThrew) {
  auto child = spawn([]() -> int { throw std::runtime_error("child failed"); });
  EXPECT_THAT([&] { (void)child.get(); },
              ::testing::ThrowsMessage<std::runtime_error>(::testing::StrEq("child failed")));
  // A read that throws uses up the handle too: valid() is false afterwards.
  EXPECT_FALSE(child.valid());
}

TEST(Spawn, ParentCancellationWakesAChildAndItsChild) {
  std::stop_source parent;
  std::promise<void> childWaiting;
  std::promise<void> grandchildWaiting;
  auto [child, grandchild] = withCancellation(parent.get_token(), [&] {
    // The grandchild's handle goes into a shared slot that outlives the child's body. As a local
    // of that body it would be dropped when the child unwinds, and dropping a handle cancels its
    // task, which would hide whether the parent's stop reached the grandchild by itself.
    auto grand = std::make_shared<Task<void>>();
    auto task = spawn([&, grand] {
      *grand = spawn([&] {
        grandchildWaiting.set_value();
        sleepFor(1h);
      });
      childWaiting.set_value();
      sleepFor(1h);
    });
    return std::pair(std::move(task), grand);
  });
  // Both bodies are known to be running before the stop is requested, so this covers tasks
  // cancelled midway rather than ones that start cancelled.
  childWaiting.get_future().wait();
  grandchildWaiting.get_future().wait();
  parent.request_stop();
  EXPECT_THROW(child.get(), CancellationError);
  EXPECT_THROW(grandchild->get(), CancellationError);
}

TEST(Spawn, ChildOfACancelledTaskStartsCancelled) {
  std::stop_source parent;
  parent.request_stop();
  const bool cancelled =
      withCancellation(parent.get_token(), [] { return spawn([] { return isCancelled(); }).get(); });
  EXPECT_TRUE(cancelled);
}

TEST(Spawn, CancellingAChildLeavesTheParentAlone) {
  std::stop_source parent;
  withCancellation(parent.get_token(), [] {
    std::promise<void> waiting;
    auto child = spawn([&] {
      waiting.set_value();
      sleepFor(1h);
    });
    waiting.get_future().wait();
    child.cancel();
    EXPECT_THROW(child.get(), CancellationError);
    EXPECT_FALSE(isCancelled());
  });
}

TEST(Spawn, DroppingTheHandleCancelsAndJoinsTheChild) {
  std::atomic<bool> sawCancellation{false};
  {
    // Declared before the handle and so destroyed after it: the child is joined while the promise
    // it refers to still exists.
    std::promise<void> waiting;
    auto child = spawn([&] {
      waiting.set_value();
      try {
        sleepFor(1h);
      } catch (const CancellationError&) {
        sawCancellation = true;
      }
    });
    waiting.get_future().wait();
  }
  EXPECT_TRUE(sawCancellation.load());
}

TEST(TaskGroup, RunsEveryChildWithTheParentValues) {
  // Sized up front so that each child writes its own element and the vector never grows; no lock
  // is needed, and the join in waitAll() makes the writes visible here.
  std::vector<std::string> seen(3);
  kWord.withValue("group", [&] {
    TaskGroup group;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      group.spawn([&seen, i] { seen[i] = kWord.get() + std::to_string(i); });
    }
    group.waitAll();
  });
  EXPECT_THAT(seen, ::testing::ElementsAre("group0", "group1", "group2"));
}

TEST(TaskGroup, FailureCancelsTheRestAndTheFirstFailureInSpawnOrderIsThrown) {
  // "late" fails only after "early" has failed and cancelled the group, yet it was spawned
  // first, so its failure is the one reported; the waiting sibling is cancelled.
  std::atomic<bool> waiterCancelled{false};
  TaskGroup group;
  // This child is first in spawn order and ends with CancellationError, yet "late" is expected: a
  // cancelled child doesn't count as the failure to report when another child really failed.
  group.spawn([&] {
    try {
      sleepFor(1h);
    } catch (const CancellationError&) {
      waiterCancelled = true;
      throw;
    }
  });
  group.spawn([] {
    try {
      // Swallowing the cancellation turns it into an ordinary failure, and fixes the order in
      // time: this throw can't happen until "early" has cancelled the group.
      sleepFor(1h);
    } catch (const CancellationError&) {
    }
    throw std::runtime_error("late");
  });
  group.spawn([] { throw std::runtime_error("early"); });
  EXPECT_THAT([&] { group.waitAll(); },
              ::testing::ThrowsMessage<std::runtime_error>(::testing::StrEq("late")));
  EXPECT_TRUE(waiterCancelled.load());
  EXPECT_TRUE(group.isCancelled());
}

TEST(TaskGroup, CancelledParentCancelsTheGroup) {
  std::stop_source parent;
  withCancellation(parent.get_token(), [&] {
    TaskGroup group;
    std::promise<void> waiting;
    group.spawn([&] {
      waiting.set_value();
      sleepFor(1h);
    });
    waiting.get_future().wait();
    parent.request_stop();
    // No child failed by itself here, so the cancellation is what waitAll() reports.
    EXPECT_THROW(group.waitAll(), CancellationError);
  });
}

TEST(TaskGroup, CancellationOfTheGroupDoesNotReachTheParent) {
  std::stop_source parent;
  withCancellation(parent.get_token(), [&] {
    TaskGroup group;
    group.spawn([] { throw std::logic_error("bad"); });
    EXPECT_THROW(group.waitAll(), std::logic_error);
    // The child's failure cancelled the group, but the scope around it still follows only its own
    // source, which nobody stopped.
    EXPECT_FALSE(isCancelled());
  });
}

TEST(TaskGroup, DestroyingTheGroupCancelsAndJoinsItsChildren) {
  std::atomic<int> cancelled{0};
  {
    TaskGroup group;
    std::vector<std::promise<void>> waiting(2);
    for (auto& w : waiting) {
      group.spawn([&cancelled, &w] {
        w.set_value();
        try {
          sleepFor(1h);
        } catch (const CancellationError&) {
          ++cancelled;
        }
      });
    }
    for (auto& w : waiting) w.get_future().wait();
  }
  EXPECT_EQ(cancelled.load(), 2);
}

}  // namespace
}  // namespace velto
