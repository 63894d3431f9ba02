// One run of velto-engine-usage against a live process (this one), beside one run of
// `ps -o rss,time -p PID` on the same process: both started as programs, output discarded.
// Timed by the wall clock: the work happens in the child processes, so this process's CPU
// time says little and would pace the loops to thousands of runs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <string>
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

}  // namespace
