// A fixture for tests of the reporter's uploads: the journey reporter fixture plus a
// loopback fake Core server the reporter reports to, detached work collected instead of
// started, and helpers that make queued outcomes and read report bodies.
#ifndef VELTO_TESTS_CLIENT_TELEMETRY_JOURNEY_UPLOAD_FIXTURE_H_
#define VELTO_TESTS_CLIENT_TELEMETRY_JOURNEY_UPLOAD_FIXTURE_H_

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "client/telemetry/journey_reporter.h"
#include "client/telemetry/journey_reporter_testing.h"
#include "tests/client/telemetry/journey_reporter_fixture.h"
#include "tests/support/fake_core_server.h"

namespace velto {

class JourneyUploadTest : public JourneyReporterTest {
 protected:
  void SetUp() override {
    JourneyReporterTest::SetUp();
    journey_reporter_testing::setTaskStarter([this](std::function<void()> work) {
      std::lock_guard guard(startedLock);
      started.push_back(std::move(work));
    });
  }

  void TearDown() override {
    JourneyReporterTest::TearDown();
    VeltoHTTP::resetInstalledIdentityForTesting();
  }

  // Installs identity and folder and points the reporter at the fake server.
  void configureWithServer() {
    configure();
    JourneyReporter::use(*VeltoServer::make(server.origin()));
  }

  // How many pieces of detached work were started.
  std::size_t startedCount() {
    std::lock_guard guard(startedLock);
    return started.size();
  }

  // Public: tests without the fixture use it too.
 public:
  // A queued outcome numbered `i`, with an optional `check` text to make it larger.
  static JourneyReporter::Outcome outcome(int i, std::string check = "") {
    JourneyReporter::Outcome o;
    o.journey = "sign_in";
    o.outcome = "http";
    o.status = 500;
    o.requestID = "req-" + std::to_string(i);
    o.attempt = 1;
    o.ms = 12;
    o.at = "2025-03-04T05:06:07Z";
    o.network = "wifi";
    if (!check.empty()) o.check = std::move(check);
    return o;
  }

  static std::vector<JourneyReporter::Outcome> outcomes(int count, std::string check = "") {
    std::vector<JourneyReporter::Outcome> made;
    for (int i = 0; i < count; ++i) made.push_back(outcome(i, check));
    return made;
  }

 protected:
  static void queueOutcomes(std::vector<JourneyReporter::Outcome> items,
                            std::vector<JourneyReporter::Count> counts = {}) {
    JourneyReporter::Queue q;
    q.outcomes = std::move(items);
    q.counts = std::move(counts);
    journey_reporter_testing::setQueue(std::move(q));
  }

  // The number of outcomes in a recorded report body.
  static std::size_t outcomesIn(const RecordedRequest& request) {
    const JSONValue body = JSONValue::parse(request.body);
    return body.object()->find("outcomes")->array()->size();
  }

  FakeCoreServer server;
  std::mutex startedLock;
  std::vector<std::function<void()>> started;
};

}  // namespace velto

#endif  // VELTO_TESTS_CLIENT_TELEMETRY_JOURNEY_UPLOAD_FIXTURE_H_
