// The mean time of one iteration of a benchmark whose loop sums the times of its paired sides
// itself (each side timed in turn within an iteration), in the unit asked for.
#ifndef VELTO_BENCH_PER_ITERATION_H_
#define VELTO_BENCH_PER_ITERATION_H_

#include <benchmark/benchmark.h>

#include <chrono>

namespace velto::bench {

// `total`, summed over every iteration of `state`, as the mean of one iteration in `Unit`
// (std::micro, std::milli).
template <typename Unit, typename Rep, typename Period>
double perIteration(const benchmark::State& state, std::chrono::duration<Rep, Period> total) {
  return std::chrono::duration<double, Unit>(total).count() /
         static_cast<double>(state.iterations());
}

}  // namespace velto::bench

#endif  // VELTO_BENCH_PER_ITERATION_H_
