// Cost of contract checks: one that holds, and one that fails at a place already reported
// within the hour (the common failing case in production: one lock, one lookup, no log).
#include <benchmark/benchmark.h>

#include <atomic>

#include "contract/check.h"
#include "contract/contract.h"
#include "contract/internal/contract_testing.h"

namespace {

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

}  // namespace
