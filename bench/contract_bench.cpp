// Cost of contract checks: one that holds, beside the same loop without the check, and one
// that fails at a place already reported within the hour (the common failing case in
// production: folded by its site, no lock, no text, no log).
//
// The pairs run in one benchmark loop: blocks of the bare loop and of the checked loop take
// turns, each block timed on the steady clock, so both sides see the same machine. The
// counters give nanoseconds per iteration of each side and their difference.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include "bench/per_iteration.h"
#include "contract/check.h"
#include "contract/contract.h"
#include "contract/internal/contract_testing.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kBlock = 1 << 14;

// The bare body: the same compare, its result kept.
[[gnu::noinline]] void bareBlock(int value) {
  for (int i = 0; i < kBlock; ++i) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(value > 0);
  }
}

[[gnu::noinline]] void checkedBlock(int value) {
  for (int i = 0; i < kBlock; ++i) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(VELTO_PRE(value > 0, "a positive value"));
  }
}

// Runs `body` as blocks that take turns with the bare loop, and sets the counters.
template <typename Body>
void besideBareLoop(benchmark::State& state, int value, Body body, const char* name) {
  Steady::duration bare{}, checked{};
  const auto timeBare = [&] {
    const auto start = Steady::now();
    bareBlock(value);
    bare += Steady::now() - start;
  };
  const auto timeChecked = [&] {
    const auto start = Steady::now();
    body(value);
    checked += Steady::now() - start;
  };
  velto::bench::inTurns(state, timeBare, timeChecked);
  const auto perIteration = [&](Steady::duration total) {
    return std::chrono::duration<double, std::nano>(total).count() /
           (static_cast<double>(state.iterations()) * kBlock);
  };
  state.counters["bare_ns"] = perIteration(bare);
  state.counters[name] = perIteration(checked);
  state.counters["extra_ns"] = perIteration(checked) - perIteration(bare);
}

void BM_HoldingCheckBesideBareLoop(benchmark::State& state) {
  besideBareLoop(state, 1, checkedBlock, "check_ns");
}
BENCHMARK(BM_HoldingCheckBesideBareLoop)->UseRealTime();

void BM_FoldedFailingCheckBesideBareLoop(benchmark::State& state) {
  using velto::Contract;
  namespace testing = velto::contract_testing;
  if (Contract::mode() != Contract::Mode::production) {
    state.SkipWithError("VELTO_CONTRACTS asks for development mode");
    return;
  }
  testing::resetForTesting();
  testing::captureLog();
  std::atomic<int> reports{0};
  Contract::reportWhileRunning([&](const velto::ContractViolation&, velto::ContractCounts) {
    reports.fetch_add(1);
    return true;
  });
  checkedBlock(0);  // the first failure is reported and logged; the rest fold
  besideBareLoop(state, 0, checkedBlock, "failing_ns");
  if (reports.load() != 1 || testing::capturedLog().size() != 1) {
    state.SkipWithError("the folded path reported or logged");
  }
  testing::resetForTesting();
}
BENCHMARK(BM_FoldedFailingCheckBesideBareLoop)->UseRealTime();

// The same figures one at a time, as plain loops.
void BM_BareLoop(benchmark::State& state) {
  int value = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(value > 0);
  }
}
BENCHMARK(BM_BareLoop);

void BM_HoldingCheck(benchmark::State& state) {
  int value = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(VELTO_PRE(value > 0, "a positive value"));
  }
}
BENCHMARK(BM_HoldingCheck);

void BM_FoldedFailingCheck(benchmark::State& state) {
  using velto::Contract;
  namespace testing = velto::contract_testing;
  if (Contract::mode() != Contract::Mode::production) {
    state.SkipWithError("VELTO_CONTRACTS asks for development mode");
    return;
  }
  testing::resetForTesting();
  testing::captureLog();
  std::atomic<int> reports{0};
  Contract::reportWhileRunning([&](const velto::ContractViolation&, velto::ContractCounts) {
    reports.fetch_add(1);
    return true;
  });
  int value = 0;
  const auto fail = [&] { return VELTO_PRE(value > 0, "a positive value"); };
  benchmark::DoNotOptimize(fail());  // the first failure is reported and logged
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(fail());
  }
  if (reports.load() != 1 || testing::capturedLog().size() != 1) {
    state.SkipWithError("the folded path reported or logged");
  }
  testing::resetForTesting();
}
BENCHMARK(BM_FoldedFailingCheck);

// A failing check whose place was reported through an unsited check (the functions that
// take a file and a line): the path every such failure takes, one lock and one lookup.
void BM_FoldedFailingUnsitedCheck(benchmark::State& state) {
  using velto::Contract;
  namespace testing = velto::contract_testing;
  if (Contract::mode() != Contract::Mode::production) {
    state.SkipWithError("VELTO_CONTRACTS asks for development mode");
    return;
  }
  testing::resetForTesting();
  testing::captureLog();
  Contract::reportWhileRunning(
      [](const velto::ContractViolation&, velto::ContractCounts) { return true; });
  int value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(velto::check(velto::ContractKind::precondition, value > 0,
                                          "a positive value", "VeltoBench/contract_bench.cpp",
                                          1));
  }
  testing::resetForTesting();
}
BENCHMARK(BM_FoldedFailingUnsitedCheck);

}  // namespace
