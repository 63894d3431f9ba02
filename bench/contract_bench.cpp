// Cost of a contract check that holds.
#include <benchmark/benchmark.h>

#include "contract/check.h"

namespace {

void BM_HoldingCheck(benchmark::State& state) {
  int value = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(VELTO_PRE(value > 0, "a positive value"));
  }
}
BENCHMARK(BM_HoldingCheck);

}  // namespace
