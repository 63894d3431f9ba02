// A process that ends journey attempts and returns from main at once exits cleanly, and the
// queue file it leaves holds every ending.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace velto {
namespace {

// Runs the child to its end; its wait status.
int runChild(const std::filesystem::path& folder, int each) {
  std::string program = VELTO_JOURNEY_EXIT_CHILD;
  std::string where = folder.string();
  std::string count = std::to_string(each);
  char* argv[] = {program.data(), where.data(), count.data(), nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return status;
}

// The ended attempts the queue file counts: ok and failed over every count.
std::int64_t endingsCounted(const std::filesystem::path& folder) {
  std::ifstream in(folder / "journey-queue.json");
  const auto queue =
      JSONValue::tryParse(std::string(std::istreambuf_iterator<char>(in), {}));
  if (!queue) return -1;
  std::int64_t total = 0;
  if (const auto* counts = (*queue)["counts"].array()) {
    for (const JSONValue& count : *counts) {
      total += count["ok"].intValue().value_or(0) + count["failed"].intValue().value_or(0);
    }
  }
  return total;
}

TEST(JourneyExit, ReturningFromMainRightAfterEndingsExitsCleanlyAndKeepsThem) {
  constexpr int kRuns = 30;
  constexpr int kEach = 25;  // per thread: three threads and the main thread
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(run);
    TempFolder temp;
    const int status = runChild(temp.path(), kEach);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "wait status " << status << (WIFSIGNALED(status) ? " (signal)" : "");
    EXPECT_EQ(endingsCounted(temp.path()), 4 * kEach);
  }
}

}  // namespace
}  // namespace velto
