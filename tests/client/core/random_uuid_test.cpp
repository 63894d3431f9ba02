/*
 * Checks the form of the ids from randomUUID and that they do not repeat between threads or
 * between a process and its forked child. The first test gathers ids from four threads and
 * compares them after joining; the second sends the child's ids back through a pipe and looks for
 * them among the parent's.
 */
#include "client/core/random_uuid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace velto {
namespace {

using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// More than one batch of a thread, so refills are crossed too.
constexpr int kMany = 600;

TEST(RandomUUID, IsAVersion4UUIDInLowerCaseAndNeverRepeatsAcrossThreads) {
  // Each thread fills its own vector, so no lock is needed, and the outer vector has its final
  // size before the threads take references into it.
  std::vector<std::vector<std::string>> made(4);
  std::vector<std::thread> threads;
  for (auto& ids : made) {
    threads.emplace_back([&ids] {
      for (int i = 0; i < kMany; ++i) ids.push_back(randomUUID());
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::string> distinct;
  for (const auto& ids : made) {
    for (const auto& id : ids) {
      // The 4 that opens the third group is the version, and 8, 9, a or b opens the fourth because
      // the variant fixes its top two bits.
      EXPECT_THAT(id, MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
      distinct.insert(id);
    }
  }
  EXPECT_EQ(distinct.size(), made.size() * kMany);
}

// A child starts with a copy of its parent's unused random bytes; it must draw its own.
TEST(RandomUUID, AChildForkedAfterADrawNeverRepeatsItsParent) {
  (void)randomUUID();  // this thread now holds bytes for later ids
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(out[0]);
    for (int i = 0; i < kMany; ++i) {
      const std::string id = randomUUID() + "\n";
      // A short or failed write ends the child with status 1, which the parent checks after
      // reading.
      if (::write(out[1], id.data(), id.size()) != static_cast<ssize_t>(id.size())) ::_exit(1);
    }
    ::_exit(0);
  }
  ::close(out[1]);
  std::string childIDs;
  char buffer[4096];
  // The pipe is emptied before waitpid, since a child blocked on a full pipe would never exit. The
  // loop ends only because the parent has closed its own write end.
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) childIDs.append(buffer, got);
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::set<std::string> parentIDs;
  // Drawn after the fork, so these ids would match the child's if both used up the same leftover
  // bytes.
  for (int i = 0; i < kMany; ++i) parentIDs.insert(randomUUID());
  std::vector<std::string> repeated;
  std::size_t count = 0;
  for (std::size_t start = 0, end; (end = childIDs.find('\n', start)) != std::string::npos;
       start = end + 1) {
    ++count;
    const std::string id = childIDs.substr(start, end - start);
    if (parentIDs.contains(id)) repeated.push_back(id);
  }
  // Without this count a child that wrote nothing would pass as having no repeats.
  EXPECT_EQ(count, static_cast<std::size_t>(kMany));
  EXPECT_THAT(repeated, IsEmpty());
}

}  // namespace
}  // namespace velto
