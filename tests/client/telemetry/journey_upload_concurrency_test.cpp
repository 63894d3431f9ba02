// Uploads racing each other, and two processes compacting one dropped-count folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "client/telemetry/dropped_failures.h"
#include "client/telemetry/journey_reporter.h"
#include "client/telemetry/journey_reporter_testing.h"
#include "tests/client/telemetry/journey_upload_fixture.h"
#include "tests/support/temp_folder.h"

namespace velto {
namespace {

using JourneyUploadConcurrencyTest = JourneyUploadTest;

TEST_F(JourneyUploadConcurrencyTest, OneFlushAtATime) {
  configureWithServer();
  std::promise<void> release;
  auto released = release.get_future().share();
  server.on("POST", "/report/v1/batch", [released](const RecordedRequest&) {
    released.wait();
    return Reply::json("{}", 202);
  });
  queueOutcomes(outcomes(150));

  std::thread first([] { JourneyReporter::flush(); });
  ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(5)));
  EXPECT_TRUE(journey_reporter_testing::state().flushing);
  // While the first waits for the server, others return at the claim without sending.
  std::thread second([] { JourneyReporter::flush(); });
  JourneyReporter::flush();
  second.join();
  EXPECT_EQ(server.requestCount(), 1u);
  release.set_value();
  first.join();

  EXPECT_EQ(server.requestCount(), 2u);  // the first flush's two passes
  EXPECT_TRUE(queue().outcomes.empty());
  EXPECT_FALSE(journey_reporter_testing::state().flushing);
}

// A plain test, not the upload fixture: its loopback server and reporter threads would be
// running when the children fork, and a child could inherit a lock held by one of them.
TEST(DroppedFailuresConcurrency, TwoProcessesCompactingOneFolderKeepTheExactTotal) {
  const TempFolder temp;
  const auto counted = temp.path() / "dropped";
  std::filesystem::create_directories(counted);
  std::int64_t expected = 0;
  // Each round lays out 64 files of 1, then several processes add 5 at the same moment, so
  // each of them finds 64 files and compacts.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    for (int i = 0; i < 64; ++i) {
      std::ofstream(counted / ("r" + std::to_string(round) + "-" + std::to_string(i) + "_1.dropped"))
          .flush();
    }
    expected += 64;
    constexpr int children = 3;
    pid_t pids[children];
    for (auto& pid : pids) {
      pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) ::_exit(DroppedFailures::add(5, counted) ? 0 : 1);
    }
    EXPECT_TRUE(DroppedFailures::add(5, counted));
    for (const auto pid : pids) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    expected += 5 * (children + 1);
    EXPECT_EQ(DroppedFailures::waiting(counted).count, expected);
  }
}

}  // namespace
}  // namespace velto
