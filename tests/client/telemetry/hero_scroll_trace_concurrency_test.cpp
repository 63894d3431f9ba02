// Records kept from several threads while the trace's worker drains them: every record
// reaches the log once, as one whole line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "client/telemetry/hero_scroll_trace.h"
#include "tests/client/telemetry/hero_perf_fixture.h"

namespace velto::testing {
namespace {

// Keeps the trace's own worker instead of a test drain starter, so the drains here really run
// beside the recording threads.
class HeroScrollTraceConcurrency : public HeroPerfTest {
 protected:
  void SetUp() override {
    HeroPerfTest::SetUp();
    hero_scroll_trace_testing::reset();
  }
  void TearDown() override {
    hero_scroll_trace_testing::reset();
    HeroPerfTest::TearDown();
  }
};

// 4 threads times 200 records make 800, below the 2048 the buffer holds, so nothing may be dropped
// even if the worker lags.
TEST_F(HeroScrollTraceConcurrency, RecordsFromManyThreadsAreEachWrittenOnce) {
  environment.set("VELTO_SCROLL_TRACE", "1");
  const auto path = useLog();
  HeroPerf::start();
  constexpr int kThreads = 4;
  constexpr int kEach = 200;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t] {
        for (int i = 0; i < kEach; ++i) {
          HeroScrollTrace::record({.event = HeroScrollTrace::Event::rowBind,
                                   .gesture = t + 1,
                                   .room = "room",
                                   .numbers = {{"i", i}}});
          // Lines written straight to the log at i = 0, 50, 100 and 150 compete with the worker's
          // batches, which would show up as torn lines.
          if (i % 50 == 0) HeroPerf::writeLine(R"({"between":true})");
        }
      });
    }
  }
  // The threads are joined at the end of the block above, so no record can arrive after this wait.
  hero_scroll_trace_testing::waitForDrains();

  int scrollLines = 0;
  for (const auto& line : samples(path)) {
    if (line == R"({"between":true})") continue;
    EXPECT_THAT(line, ::testing::MatchesRegex(R"(\{"event":"row-bind",.*"t_ms":[0-9]+\})"));
    ++scrollLines;
  }
  EXPECT_EQ(scrollLines, kThreads * kEach);
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace velto::testing
