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

// Threads log and make loggers while another changes the least level between trace and
// info: no info line is ever dropped, and once the level is back at info every logger, old
// or new, drops its debug lines.
TEST(LogConcurrency, TheLeastLevelChangesUnderLoggingThreads) {
  constexpr int kThreads = 4;
  constexpr int kLines = 300;
  std::atomic<int> info{0};
  LogSink::set([&](LogLevel level, std::string_view, std::string_view) {
    if (level == LogLevel::info) info.fetch_add(1);
  });
  std::atomic<bool> done{false};
  std::thread changer([&] {
    while (!done.load()) {
      LogSink::setLeastLevel(LogLevel::trace);
      std::this_thread::yield();
      LogSink::setLeastLevel(LogLevel::info);
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      const auto log = logger("level-" + std::to_string(t));
      for (int i = 0; i < kLines; ++i) {
        log->debug("a debug line");
        log->info("an info line");
        // A logger made while the level changes.
        logger("level-made-" + std::to_string(i % 8))->trace("a trace line");
      }
    });
  }
  for (auto& writer : writers) writer.join();
  done.store(true);
  changer.join();

  EXPECT_EQ(info.load(), kThreads * kLines);
  HostLog host;
  LogSink::set(host.callback());
  logger("level-0")->debug("old");
  logger("level-made-0")->debug("made while changing");
  logger("level-after")->debug("new");
  LogSink::reset();
  EXPECT_EQ(LogSink::leastLevel(), LogLevel::info);
  EXPECT_TRUE(host.lines().empty());
}

}  // namespace
}  // namespace velto
