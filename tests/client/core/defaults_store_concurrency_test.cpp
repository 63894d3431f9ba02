/*
 * Checks that concurrent writers to one suite file lose no key, once with four threads and once
 * with two processes. A writer runs writeKeys on a store instance of its own, so the writers meet
 * only through the folder. Once they have finished, expectEveryKey opens a fresh store and
 * compares its whole content: four writers of 40 keys must leave 160, two must leave 80.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "client/core/defaults_store.h"
#include "tests/support/temp_folder.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

constexpr int kWrites = 40;

// Writes kWrites keys "<who>.<i>" through its own store instance, so nothing in memory is
// shared with the other writers.
bool writeKeys(const fs::path& folder, const std::string& who) {
  AppGroupDefaults defaults("group.app.velto", folder);
  bool ok = true;
  for (int i = 0; i < kWrites; ++i) {
    // set() stands left of && so that it still runs after an earlier failure; the other way round,
    // one failed write would skip the remaining keys.
    ok = defaults.set(who + "." + std::to_string(i), JSONValue(i)) && ok;
  }
  return ok;
}

void expectEveryKey(const fs::path& folder, const std::vector<std::string>& writers) {
  const auto all = AppGroupDefaults("group.app.velto", folder).all();
  EXPECT_EQ(all.size(), writers.size() * kWrites);
  for (const auto& who : writers) {
    for (int i = 0; i < kWrites; ++i) {
      const auto* value = all.find(who + "." + std::to_string(i));
      ASSERT_NE(value, nullptr) << who << "." << i;
      EXPECT_EQ(value->intValue(), i);
    }
  }
}

TEST(AppGroupDefaults, WritersInSeveralThreadsLoseNoUpdate) {
  TempFolder temp;
  const std::vector<std::string> writers{"a", "b", "c", "d"};
  // Threads write neighbouring elements at once, which vector<char> allows; vector<bool> packs
  // elements together and would make those writes a data race.
  std::vector<char> results(writers.size(), 0);
  {
    std::vector<std::jthread> threads;
    for (std::size_t w = 0; w < writers.size(); ++w) {
      threads.emplace_back([&, w] { results[w] = writeKeys(temp.path(), writers[w]) ? 1 : 0; });
    }
  }
  EXPECT_EQ(results, std::vector<char>(writers.size(), 1));
  expectEveryKey(temp.path(), writers);
}

TEST(AppGroupDefaults, WritersInTwoProcessesLoseNoUpdate) {
  TempFolder temp;
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Only the child's own writes, then out without running the parent's exit handlers.
    ::_exit(writeKeys(temp.path(), "child") ? 0 : 1);
  }
  const bool parentOK = writeKeys(temp.path(), "parent");
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(parentOK);
  expectEveryKey(temp.path(), {"child", "parent"});
}

}  // namespace
}  // namespace velto
