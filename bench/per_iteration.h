// The loop of a paired benchmark, whose two sides take turns at going first in its iterations,
// and the figures such a loop sums itself: the mean of one iteration and the median of
// times kept one by one.
#ifndef VELTO_BENCH_PER_ITERATION_H_
#define VELTO_BENCH_PER_ITERATION_H_

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace velto::bench {

// `total`, summed over every iteration of `state`, as the mean of one iteration in `Unit`
// (std::micro, std::milli).
template <typename Unit, typename Rep, typename Period>
double perIteration(const benchmark::State& state, std::chrono::duration<Rep, Period> total) {
  return std::chrono::duration<double, Unit>(total).count() /
         static_cast<double>(state.iterations());
}

// Runs both sides once in every iteration of `state`, `first` first in the first iteration
// and the other side first in the next. A side that starts right after the other meets the
// peer (a server, the cache) still busy with the other's work, which would count against one
// side only.
template <typename First, typename Second>
void inTurns(benchmark::State& state, First&& first, Second&& second) {
  bool firstFirst = true;
  for (auto _ : state) {
    if (firstFirst) {
      first();
      second();
    } else {
      second();
      first();
    }
    firstFirst = !firstFirst;
  }
}

// The median of `times`, in microseconds; 0 for none. Reorders `times`.
template <typename Duration>
double medianMicros(std::vector<Duration>& times) {
  if (times.empty()) return 0;
  std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2),
                   times.end());
  return std::chrono::duration<double, std::micro>(times[times.size() / 2]).count();
}

}  // namespace velto::bench

#endif  // VELTO_BENCH_PER_ITERATION_H_
