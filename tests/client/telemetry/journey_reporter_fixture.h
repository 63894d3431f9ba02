// A fixture for tests of the journey reporter: a fresh process-wide state, a manual clock,
// a contract recorder and a temporary folder for the queue file, all undone afterwards.
#ifndef VELTO_TESTS_CLIENT_TELEMETRY_JOURNEY_REPORTER_FIXTURE_H_
#define VELTO_TESTS_CLIENT_TELEMETRY_JOURNEY_REPORTER_FIXTURE_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <optional>
#include <string>

#include "client/core/client_identity.h"
#include "client/core/clock.h"
#include "client/core/json_value.h"
#include "client/telemetry/journey_reporter.h"
#include "client/telemetry/journey_reporter_testing.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {

// 2025-03-04T05:06:07Z.
inline const Date kJourneyTestStart{std::chrono::seconds(1741064767)};

inline ClientIdentity journeyTestIdentity() {
  return ClientIdentity{"mac", "1.4.0", "812", std::nullopt,
                        "0b3f6d2e-54a1-4c9e-9f27-7d1e2a3b4c5d"};
}

// Readable test output for the records.
inline void PrintTo(const JourneyReporter::Count& c, std::ostream* out) {
  *out << c.journey << " " << c.hour << " ok " << c.ok << " failed " << c.failed;
}
inline void PrintTo(const JourneyReporter::Outcome& o, std::ostream* out) {
  *out << StoredForm::encodeJSON(o);
}
inline void PrintTo(const JourneyAttemptRecord& r, std::ostream* out) { *out << r.line(); }

class JourneyReporterTest : public ContractRecorderTest {
 protected:
  void SetUp() override {
    journey_reporter_testing::reset();
    journey_reporter_testing::setClock(clock);
    std::string pattern = (std::filesystem::temp_directory_path() / "journey-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    folder = root / "Velto" / "Journey reports";
  }

  void TearDown() override {
    journey_reporter_testing::reset();  // waits for saves still queued
    std::filesystem::remove_all(root);
  }

  // Installs the identity and the folder, as the first configuration does.
  void configure() { journey_reporter_testing::install(journeyTestIdentity(), folder); }

  // The queue file as it stands, parsed; none when there is none.
  [[nodiscard]] std::optional<JSONValue> fileOnDisk() const {
    std::ifstream in(folder / "journey-queue.json");
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return JSONValue::tryParse(text);
  }

  [[nodiscard]] static JourneyReporter::Queue queue() {
    return journey_reporter_testing::state().queue;
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kJourneyTestStart);
  std::filesystem::path root;
  std::filesystem::path folder;
};

}  // namespace velto

#endif  // VELTO_TESTS_CLIENT_TELEMETRY_JOURNEY_REPORTER_FIXTURE_H_
