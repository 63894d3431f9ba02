/*
 * Follows a violation's log line to its destination: the host's callback if one is set, standard
 * error otherwise. Each test fails a check on the production path with stderr captured around it,
 * then compares what the host and stderr received. The sink and the contract state are
 * process-wide, so the fixture clears both after each test.
 */
#include "contract/log_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "contract/check.h"
#include "contract/contract.h"
#include "contract/internal/contract_testing.h"
#include "tests/support/host_log.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The production path, whose violations are logged, with the contract's own logger (not the
// test capture) and fresh state for each test; each place is told apart by its line.
class LogSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Contract::mode() != Contract::Mode::production) {
      GTEST_SKIP() << "VELTO_CONTRACTS asks for development mode";
    }
    contract_testing::resetForTesting();
    contract_testing::setUptime(1000);
  }
  void TearDown() override {
    // The sink outlasts the test body that set it; left in place, it would take the lines of the
    // next test.
    LogSink::reset();
    contract_testing::resetForTesting();
  }

  static void failAt(std::uint32_t line) {
    EXPECT_FALSE(check(ContractKind::precondition, false, "a rule", "VeltoTests/places.cpp", line));
  }
};

TEST_F(LogSinkTest, AHostSinkReceivesTheContractLibrarysLines) {
  HostLog host;
  LogSink::set(host.callback());
  ::testing::internal::CaptureStderr();
  failAt(12);
  // The empty capture shows that a host sink replaces standard error and does not merely add to
  // it.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_THAT(host.lines(),
              ElementsAre(Received{LogLevel::critical, "morvetta.velto.contract",
                                   "precondition failed: a rule (VeltoTests/places.cpp:12)"}));
}

TEST_F(LogSinkTest, StandardErrorUnlessAHostSinkIsSet) {
  HostLog host;
  const struct {
    const char* name;
    std::function<void()> setUp;
  } cases[] = {
      {"never set", [] {}},
      {"reset", [&] {
         LogSink::set(host.callback());
         LogSink::reset();
       }},
      {"set to an empty callback", [&] {
         LogSink::set(host.callback());
         LogSink::set(nullptr);
       }},
  };
  std::uint32_t line = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    ::testing::internal::CaptureStderr();
    failAt(++line);
    // UTC time to the millisecond, level, logger, text.
    EXPECT_EQ(afterUTCTime(::testing::internal::GetCapturedStderr()),
              "critical [morvetta.velto.contract] precondition failed: a rule "
              "(VeltoTests/places.cpp:" + std::to_string(line) + ")\n");
  }
  // Two of the cases had set this host before removing it, and neither may have delivered to it.
  EXPECT_THAT(host.lines(), IsEmpty());
}

}  // namespace
}  // namespace velto
