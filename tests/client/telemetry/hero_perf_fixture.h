// A fixture for the performance and scroll traces: HeroPerf reset before and after each
// test, a manual clock, a process start 10 seconds before the clock's now, signposts
// recorded, a contract recorder, the environment put back afterwards, and the user's
// folders (documents among them) in a temporary folder.
#ifndef VELTO_TESTS_CLIENT_TELEMETRY_HERO_PERF_FIXTURE_H_
#define VELTO_TESTS_CLIENT_TELEMETRY_HERO_PERF_FIXTURE_H_

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "client/core/app_group_container.h"
#include "client/core/clock.h"
#include "client/telemetry/hero_perf.h"
#include "client/telemetry/hero_perf_testing.h"
#include "tests/client/telemetry/recording_signposts.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace velto::testing {

class HeroPerfTest : public ContractRecorderTest {
 protected:
  void SetUp() override {
    hero_perf_testing::reset();
    hero_perf_testing::setClock(clock);
    hero_perf_testing::setProcessStartReader([clock = clock]() -> std::optional<double> {
      return std::chrono::duration<double>(clock->continuousNow().time_since_epoch()).count() -
             10;
    });
    AppGroupContainer::setRootForTesting(temp.path() / "user");
    environment.set("VELTO_PERF", nullptr);
    environment.set("VELTO_PERF_LOG", nullptr);
    environment.set("VELTO_PERF_QUIESCE", nullptr);
    environment.set("VELTO_SCROLL_TRACE", nullptr);
  }
  void TearDown() override {
    hero_perf_testing::reset();
    AppGroupContainer::setRootForTesting(std::nullopt);
  }

  // Points VELTO_PERF_LOG at `name` in the temporary folder and answers its path.
  std::filesystem::path useLog(const std::string& name = "perf.jsonl") {
    const auto path = temp.path() / name;
    environment.set("VELTO_PERF_LOG", path.c_str());
    return path;
  }

  // The lines of the file at `path`, without their newlines.
  [[nodiscard]] static std::vector<std::string> lines(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> kept;
    for (std::string line; std::getline(file, line);) kept.push_back(line);
    return kept;
  }

  // The lines of the log after its facts line.
  [[nodiscard]] static std::vector<std::string> samples(const std::filesystem::path& path) {
    auto kept = lines(path);
    if (!kept.empty()) kept.erase(kept.begin());
    return kept;
  }

  ScopedEnvironment environment;
  TempFolder temp;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  ScopedSignposts signposts;
};

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_TELEMETRY_HERO_PERF_FIXTURE_H_
