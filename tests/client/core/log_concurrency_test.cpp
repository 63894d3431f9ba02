#include "client/core/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/core/internal/logger.h"
#include "contract/log_sink.h"
#include "tests/support/host_log.h"

namespace velto {
namespace {

// Threads log while another sets and resets the host's sink: every line reaches exactly one
// of the sinks or standard error, whole, and a replaced sink is never run after its owner
// let it go.
TEST(LogConcurrency, LinesWhileTheSinkChangesAreNeitherLostNorTorn) {
  constexpr int kThreads = 4;
  constexpr int kLines = 300;
  const std::string text = "a line of some length to tear";
  std::atomic<int> received{0};
  std::atomic<bool> torn{false};

  ::testing::internal::CaptureStderr();
  std::atomic<bool> done{false};
  std::thread changer([&] {
    while (!done.load()) {
      // Each sink owns its state; a sink still run after being replaced would read freed
      // memory.
      auto mine = std::make_shared<std::string>(text);
      LogSink::set([mine, &received, &torn](LogLevel, std::string_view, std::string_view line) {
        if (line != *mine) torn.store(true);
        received.fetch_add(1);
      });
      std::this_thread::yield();
      LogSink::reset();
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&] {
      const auto log = logger("concurrency");
      for (int i = 0; i < kLines; ++i) log->info(text);
    });
  }
  for (auto& writer : writers) writer.join();
  done.store(true);
  changer.join();
  LogSink::reset();
  const std::string written = ::testing::internal::GetCapturedStderr();

  int onStandardError = 0;
  std::istringstream lines(written);
  for (std::string line; std::getline(lines, line); ++onStandardError) {
    if (afterUTCTime(line) != "info [morvetta.velto.concurrency] " + text) torn.store(true);
  }
  EXPECT_EQ(received.load() + onStandardError, kThreads * kLines);
  EXPECT_FALSE(torn.load());
}

}  // namespace
}  // namespace velto
