// What the performance and scroll traces cost their callers: a scroll record kept while
// tracing is off (the common case: one environment switch read), a record kept into the
// buffer while tracing is on (what the host's main thread pays per event), and building one
// sample line (what the drain pays per frame).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <functional>
#include <string>

#include "client/telemetry/hero_perf.h"
#include "client/telemetry/hero_perf_testing.h"
#include "client/telemetry/hero_scroll_trace.h"

namespace {

using velto::HeroPerf;
using velto::HeroScrollTrace;

void recordWhileOff(benchmark::State& state) {
  ::unsetenv("VELTO_SCROLL_TRACE");
  ::unsetenv("VELTO_PERF_LOG");
  velto::hero_scroll_trace_testing::reset();
  for (auto _ : state) {
    HeroScrollTrace::record({.event = HeroScrollTrace::Event::rowBind,
                             .gesture = 1,
                             .room = "room",
                             .numbers = {{"rows", 3}}});
  }
}
BENCHMARK(recordWhileOff);

// Drains are held back, so every record lands in the buffer or is counted as dropped.
void recordWhileOn(benchmark::State& state) {
  ::setenv("VELTO_SCROLL_TRACE", "1", 1);
  ::setenv("VELTO_PERF_LOG", "/dev/null", 1);
  velto::hero_scroll_trace_testing::reset();
  velto::hero_scroll_trace_testing::setDrainStarter([](std::function<void()>) {});
  std::int64_t kept = 0;
  for (auto _ : state) {
    if (++kept % HeroScrollTrace::maximumRecords == 0) {
      state.PauseTiming();
      velto::hero_scroll_trace_testing::reset();
      velto::hero_scroll_trace_testing::setDrainStarter([](std::function<void()>) {});
      state.ResumeTiming();
    }
    HeroScrollTrace::record({.event = HeroScrollTrace::Event::rowBind,
                             .gesture = 1,
                             .room = "room",
                             .numbers = {{"rows", 3}}});
  }
  velto::hero_scroll_trace_testing::reset();
  ::unsetenv("VELTO_SCROLL_TRACE");
  ::unsetenv("VELTO_PERF_LOG");
}
BENCHMARK(recordWhileOn);

void sampleLine(benchmark::State& state) {
  const HeroPerf::Facts facts{.kind = "scroll", .cache = "warm", .hz = 120};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        HeroPerf::writeSample({.journey = "scroll-frame",
                               .facts = facts,
                               .ms = 16.6,
                               .tMs = 3600123.25,
                               .cadence = 8.333}));
  }
}
BENCHMARK(sampleLine);

}  // namespace
