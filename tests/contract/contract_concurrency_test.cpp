// Threads failing checks at the same time: the counts stay exact, a report another thread
// still runs can go stale, and a development stop waits for the keeper.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <latch>
#include <thread>
#include <vector>

#include "contract/check.h"
#include "contract/contract.h"
#include "contract/contract_recorder.h"
#include "contract/internal/contract_testing.h"
#include "tests/contract/production_fixture.h"

namespace velto {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr auto kBound = std::chrono::seconds(10);

using ContractConcurrency = ProductionTest;

TEST_F(ContractConcurrency, CountsStayExactAcrossThreads) {
  const auto reports = installReport();
  constexpr int kThreads = 8;
  constexpr int kEach = 500;
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < kEach; ++i) {
        check(ContractKind::precondition, false, "shared", kPlacesFile, 1);
        check(ContractKind::precondition, false, "own", kPlacesFile, 100 + t);
      }
    });
  }
  for (auto& thread : threads) thread.join();

  EXPECT_EQ(reports->seen().size(), 1u + kThreads);
  EXPECT_EQ(logLines(), 1u + kThreads);
  const auto state = contract_testing::reporting();
  EXPECT_EQ(state.reported.at("precondition VeltoTests/places.cpp:1").repeats,
            kThreads * kEach - 1);
  EXPECT_EQ(state.reported.at("precondition VeltoTests/places.cpp:100").repeats, kEach - 1);
  EXPECT_EQ(state.dropped, 0);
  EXPECT_THAT(state.threads, IsEmpty());
}

bool sitedShared() { return VELTO_INVARIANT(false, "shared by every thread"); }

TEST_F(ContractConcurrency, SitedCountsStayExactAcrossThreads) {
  const auto reports = installReport();
  constexpr int kThreads = 8;
  constexpr int kEach = 2000;
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      start.arrive_and_wait();
      for (int i = 0; i < kEach; ++i) sitedShared();
    });
  }
  for (auto& thread : threads) thread.join();

  ASSERT_EQ(reports->seen().size(), 1u);
  const auto state = contract_testing::reporting();
  EXPECT_EQ(state.reported
                .at("invariant VeltoTests/contract_concurrency_test.cpp:" +
                    std::to_string(reports->seen()[0].line))
                .repeats,
            kThreads * kEach - 1);
  EXPECT_EQ(state.dropped, 0);
}

TEST_F(ContractConcurrency, ReportOfAnotherThreadGoesStaleAfterSixtySeconds) {
  std::promise<void> started;
  std::promise<void> release;
  auto released = release.get_future().share();
  const auto reports = installReport([&](const ContractViolation& v) {
    if (v.line() != 1) return true;
    started.set_value();
    released.wait_for(kBound);
    return false;  // a late refusal: the report is already gone
  });
  std::thread reporter([&] { failAt(1); });
  ASSERT_EQ(started.get_future().wait_for(kBound), std::future_status::ready);

  contract_testing::advanceUptime(59);
  failAt(2);  // still running: nothing put back yet, place 2 reported with nothing dropped
  contract_testing::advanceUptime(1);
  failAt(3);  // 60 seconds: the first report counts as refused
  release.set_value();
  reporter.join();

  EXPECT_THAT(reports->seen(),
              ElementsAre(Reported{1, {0, 0}}, Reported{2, {0, 0}}, Reported{3, {0, 1}}));
  const auto state = contract_testing::reporting();
  EXPECT_EQ(state.dropped, 0);
  EXPECT_THAT(state.threads, IsEmpty());
}

TEST_F(ContractConcurrency, StaleReportIsPutBackBeforeTheFullTableIsSwept) {
  std::promise<void> started;
  std::promise<void> release;
  auto released = release.get_future().share();
  bool blockPlaceOne = false;
  const auto reports = installReport([&](const ContractViolation& v) {
    if (v.line() != 1 || !blockPlaceOne) return true;
    started.set_value();
    released.wait_for(kBound);
    return false;
  });
  failAt(1);
  failAt(1);
  failAt(1);  // place 1 folds 2 repeats
  contract_testing::advanceUptime(Contract::foldFor);
  blockPlaceOne = true;
  std::thread reporter([&] { failAt(1); });  // reports repeats 2 and waits
  ASSERT_EQ(started.get_future().wait_for(kBound), std::future_status::ready);

  // 199 more places fill the table; an hour later a new place sweeps all of them out.
  for (std::uint32_t line = 2; line <= 200; ++line) failAt(line);
  contract_testing::advanceUptime(Contract::foldFor);
  failAt(500);  // puts the running report back as refused, then sweeps
  release.set_value();
  reporter.join();

  const auto seen = reports->seen();
  ASSERT_EQ(seen.size(), 202u);
  EXPECT_EQ(seen[1], (Reported{1, {2, 0}}));
  // Place 1's report went stale first (1 dropped, its 2 repeats back on place 1), then the
  // sweep moved those repeats into dropped with the table.
  EXPECT_EQ(seen.back(), (Reported{500, {0, 1 + 2}}));
}

TEST_F(ContractConcurrency, RecorderKeepsEveryViolationFromEveryThread) {
  ContractRecorder recorder;
  recorder.install();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 100; ++i) VELTO_PRE(false, "recorded");
    });
  }
  for (auto& thread : threads) thread.join();
  recorder.uninstall();
  EXPECT_EQ(recorder.violations().size(), 400u);
}

// Development stops: the main thread fails first and runs the keep closure, which lets a
// second thread fail while it is still writing.
class ContractStopDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

[[noreturn]] void twoThreadsFail(bool keeperFinishes) {
  ::setenv("VELTO_CONTRACTS", "stop", 1);
  contract_testing::setKeepingWait(0.2);
  static std::latch keeping(1);
  static std::atomic<int> keeps{0};
  std::thread second([] {
    keeping.wait();
    std::fputs("second thread fails\n", stderr);
    VELTO_PRE(false, "second thread");
  });
  second.detach();
  Contract::keepBeforeStopping([keeperFinishes](const ContractViolation&) {
    std::fprintf(stderr, "keep ran %d\n", ++keeps);
    keeping.count_down();
    if (keeperFinishes) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::fputs("keep done\n", stderr);
    } else {
      std::promise<void> never;
      never.get_future().wait();
    }
  });
  VELTO_PRE(false, "first thread");
  std::abort();
}

TEST_F(ContractStopDeathTest, OtherThreadWaitsForTheKeeperThenBothStop) {
  EXPECT_EXIT(twoThreadsFail(true), ExitedWithCode(Contract::exitStatus),
              AllOf(HasSubstr("keep ran 1"), Not(HasSubstr("keep ran 2")),
                    HasSubstr("keep done")));
}

TEST_F(ContractStopDeathTest, OtherThreadStopsWhenTheKeeperTakesTooLong) {
  EXPECT_EXIT(twoThreadsFail(false), ExitedWithCode(Contract::exitStatus),
              AllOf(HasSubstr("keep ran 1"), HasSubstr("precondition failed: second thread"),
                    Not(HasSubstr("keep done"))));
}

}  // namespace
}  // namespace velto
