// One run of velto-engine-usage against a live process (this one), beside one run of
// `ps -o rss,time -p PID` on the same process: both started as programs, output discarded.
// Timed by the wall clock: the work happens in the child processes, so this process's CPU
// time says little and would pace the loops to thousands of runs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

bool runQuietly(const char* path, std::initializer_list<std::string> args) {
  std::vector<char*> argv{const_cast<char*>(path)};
  std::vector<std::string> owned(args);
  for (auto& arg : owned) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, path, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_EngineUsageRun(benchmark::State& state) {
  const std::string pid = std::to_string(getpid());
  for (auto _ : state) {
    if (!runQuietly(VELTO_ENGINE_USAGE_PATH, {pid})) state.SkipWithError("the tool failed");
  }
}
BENCHMARK(BM_EngineUsageRun)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PsRun(benchmark::State& state) {
  const std::string pid = std::to_string(getpid());
  for (auto _ : state) {
    if (!runQuietly(VELTO_PS_PATH, {"-o", "rss,time", "-p", pid})) state.SkipWithError("ps failed");
  }
}
BENCHMARK(BM_PsRun)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Both programs in turn, one run each per iteration and taking turns to go first, so load on
// the machine hits both alike: "ratio" is ps's time over the tool's (how many times faster
// the tool is), from the medians of the runs.
void BM_EngineUsageOverPs(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string pid = std::to_string(getpid());
  std::vector<double> toolTimes, psTimes;
  const auto timed = [](auto&& run) {
    const auto start = Clock::now();
    const bool ok = run();
    return std::pair{ok, std::chrono::duration<double, std::micro>(Clock::now() - start).count()};
  };
  const auto tool = [&] { return runQuietly(VELTO_ENGINE_USAGE_PATH, {pid}); };
  const auto ps = [&] { return runQuietly(VELTO_PS_PATH, {"-o", "rss,time", "-p", pid}); };
  bool toolFirst = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool isTool = (turn == 0) == toolFirst;
      const auto [ok, micros] = isTool ? timed(tool) : timed(ps);
      if (!ok) state.SkipWithError("a program failed");
      (isTool ? toolTimes : psTimes).push_back(micros);
    }
    toolFirst = !toolFirst;
  }
  const auto median = [](std::vector<double>& times) {
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2),
                     times.end());
    return times[times.size() / 2];
  };
  if (!toolTimes.empty() && !psTimes.empty()) {
    const double toolMedian = median(toolTimes);
    const double psMedian = median(psTimes);
    state.counters["tool_median_us"] = toolMedian;
    state.counters["ps_median_us"] = psMedian;
    state.counters["ratio"] = psMedian / toolMedian;
  }
}
BENCHMARK(BM_EngineUsageOverPs)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
