/*
 * Follows log lines from a logger to where they end up: standard error by default, the host's sink
 * once one is set, or the test capture, which goes ahead of the sink while it runs. The least
 * level decides which lines get that far. Sink, level and capture are shared by the whole process,
 * so the fixture puts them back after each test.
 */
#include "client/core/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/internal/logger.h"
#include "client/core/server_refusal.h"
#include "tests/support/host_log.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::StartsWith;

class LogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Sinks set by the tests write into host, so the sink is removed here, before the fixture and
    // its host are destroyed.
    LogSink::reset();
    LogSink::setLeastLevel(LogLevel::info);
    log_testing::stopCapturing();
  }
  HostLog host;
};

// The order follows spdlog's own level numbers, from trace as 0 to critical as 5, so that an index
// into this array can be cast to an spdlog level.
constexpr std::array kLevels{LogLevel::trace, LogLevel::debug,  LogLevel::info,
                             LogLevel::warning, LogLevel::error, LogLevel::critical};

TEST_F(LogTest, AHostSinkReceivesEachLineWithItsLevelLoggerAndText) {
  LogSink::set(host.callback());
  ::testing::internal::CaptureStderr();
  const auto test = logger("test");
  test->info("picture.cache_unavailable {}", 1);
  test->warn("a warning");
  test->error("journey queue not kept: {}", 13);
  test->critical("a critical line");
  // Below the loggers' level: no line at all.
  test->debug("a debug line");
  reading::reportBrokenRule("velto_x", "part", "a rule");
  // Once a sink is set, standard error gets no copy of the lines.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  const auto lines = host.lines();
  // Four lines from the test logger and one from reportBrokenRule; the debug line is missing.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_THAT(std::vector(lines.begin(), lines.begin() + 4),
              ElementsAre(Received{LogLevel::info, "morvetta.velto.test",
                                   "picture.cache_unavailable 1"},
                          Received{LogLevel::warning, "morvetta.velto.test", "a warning"},
                          Received{LogLevel::error, "morvetta.velto.test",
                                   "journey queue not kept: 13"},
                          Received{LogLevel::critical, "morvetta.velto.test", "a critical line"}));
  // A line of the library's own.
  EXPECT_EQ(lines[4].level, LogLevel::warning);
  EXPECT_EQ(lines[4].logger, "morvetta.velto.server-data");
  // Compared by its start, because the rest is the source line of the call, which moves with
  // edits.
  EXPECT_THAT(lines[4].text,
              StartsWith("the answer to velto_x broke \"a rule\" in part (log_test.cpp:"));
}

TEST_F(LogTest, StandardErrorByDefaultInTheClientsShape) {
  ::testing::internal::CaptureStderr();
  // This must stay directly above the call: the message ends with the call's own line number,
  // which is __LINE__ + 1 only while the two are adjacent.
  const int line = __LINE__ + 1;
  reading::reportBrokenRule("velto_x", "part", "a rule");
  // UTC time to the millisecond, level, logger, text.
  EXPECT_EQ(afterUTCTime(::testing::internal::GetCapturedStderr()),
            "warning [morvetta.velto.server-data] the answer to velto_x broke \"a rule\" in part "
            "(log_test.cpp:" + std::to_string(line) + ")\n");
}

TEST_F(LogTest, CapturingTakesTheLinesAndStoppingGivesThemBackToTheHostSink) {
  LogSink::set(host.callback());
  log_testing::captureLog();
  logger("test")->warn("kept");
  EXPECT_THAT(log_testing::capturedLog(), ElementsAre("warning [morvetta.velto.test] kept"));
  EXPECT_THAT(host.lines(), IsEmpty());

  // The sink set at the start takes over again without being set a second time.
  log_testing::stopCapturing();
  logger("test")->warn("sent");
  EXPECT_THAT(host.lines(), ElementsAre(Field(&Received::text, "sent")));
}

// Every logger, made before the least level was set or after, writes the lines from that
// level up and drops the others; info by default.
TEST_F(LogTest, OnlyLinesFromTheLeastLevelUpAreWritten) {
  EXPECT_EQ(LogSink::leastLevel(), LogLevel::info);
  const auto before = logger("before");
  for (const LogLevel least : kLevels) {
    SCOPED_TRACE(rawValue(least));
    LogSink::setLeastLevel(least);
    EXPECT_EQ(LogSink::leastLevel(), least);
    // Made after the level changed, whereas "before" was made ahead of the loop; both must obey
    // the new level.
    const auto after = logger("after-" + std::string(rawValue(least)));
    HostLog lines;
    LogSink::set(lines.callback());
    std::vector<LogLevel> expected;
    for (std::size_t i = 0; i < kLevels.size(); ++i) {
      before->log(static_cast<spdlog::level::level_enum>(i), "a line");
      after->log(static_cast<spdlog::level::level_enum>(i), "a line");
      // Both loggers write a line that passes, hence two entries. With warning as the least level,
      // the expected list is warning, error and critical, twice each in turn.
      if (kLevels[i] >= least) expected.insert(expected.end(), 2, kLevels[i]);
    }
    std::vector<LogLevel> written;
    for (const Received& line : lines.lines()) written.push_back(line.level);
    EXPECT_EQ(written, expected);
  }
}

TEST_F(LogTest, AHostSinkMayLogInTurn) {
  // No lock of the library is held while the sink runs: its own line comes through too.
  bool inner = false;
  LogSink::set([&](LogLevel level, std::string_view name, std::string_view text) {
    // Recorded before logging in turn, so "outer" stands ahead of the inner line.
    host.callback()(level, name, text);
    // The exchange lets just the first run log again. Without it, the line from the sink would
    // re-enter the sink and log without end.
    if (!std::exchange(inner, true)) logger("test")->info("from the sink");
  });
  logger("test")->info("outer");
  EXPECT_THAT(host.lines(), ElementsAre(Field(&Received::text, "outer"),
                                        Field(&Received::text, "from the sink")));
}

}  // namespace
}  // namespace velto
