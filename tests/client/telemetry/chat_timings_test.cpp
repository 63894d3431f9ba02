/*
 * These tests pin the timing beacons of the chat: how milliseconds are rounded and bounded, the
 * exact JSON of each kind of beacon, how a launch is timed, and how beacons are sent in batches.
 * Beacons are built by static functions of ChatTimings and handed to ChatAPI::sendTimings, which
 * posts them. Invalid arguments are reported to the contract recorder while the beacon is still
 * built; only a batch of the wrong size is held back. Launch timing keeps state shared across the
 * process, so its fixture resets that state around each test.
 */
#include "client/telemetry/chat_timings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/core/core_client.h"
#include "client/core/curl_transport.h"
#include "client/core/json_writer.h"
#include "client/core/tool_client_options.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "client/telemetry/hero_perf.h"
#include "client/telemetry/hero_perf_testing.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"
#include "tests/support/scoped_environment.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The journey is passed in upper case and expected in lower case, so the beacon tests also check
// that the id is normalised.
constexpr const char* kJourney = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
constexpr const char* kJourneyLower = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
// The source path that a contract violation is expected to name.
constexpr const char* kFile = "VeltoClient/chat_timings.cpp";

// Beacons are compared as written JSON, with keys in alphabetical order, so an extra, missing or
// renamed key fails the test.
std::string text(const JSONValue& beacon) { return JSONWriter::write(beacon); }

TEST(ChatTimings, WholeMillisecondsAreRoundedHalfAwayAndBoundedAtTenMinutes) {
  struct Case {
    double ms;
    double whole;
  };
  // Halves round away from zero, so 1234.5 gives 1235. Negative values become 0 and anything above
  // 600000, ten minutes, is cut to it. Infinity is not treated as a very long time: like NaN, it
  // gives 0.
  const Case cases[] = {
      {1234.5, 1235}, {1234.49, 1234}, {-3, 0},         {-0.5, 0},
      {700000, 600000}, {600000.4, 600000}, {kInfinity, 0},
      {-kInfinity, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    // Exact comparison is fine here because the expected results are whole numbers that a double
    // holds exactly.
    EXPECT_EQ(ChatTimings::wholeMs(c.ms), c.whole);
  }
}

class ChatTimingsBeacons : public ContractRecorderTest {};

TEST_F(ChatTimingsBeacons, SwitchBeaconsCarryTheirKeysAndCachedFollowsTheSource) {
  struct Case {
    const char* name;
    bool space;
    const char* phase;
    std::optional<std::string> source;
    std::optional<std::string> outcome;
    std::optional<std::string> composer;
    std::string beacon;
  };
  // "cached" is true for sqlite, but false for a snapshot and when there is no source. The space
  // flag changes only the route; fromRoute stays "/chat". An optional that isn't set leaves its
  // key out instead of writing null.
  const Case cases[] = {
      {"current from a snapshot", false, "current", "snapshot", std::nullopt, std::nullopt,
       R"({"cached":false,"fromRoute":"/chat","journeyId":"3f2504e0-4f89-11d3-9a0c-0305e82c3301",)"
       R"("journeyMs":1235,"kind":"soft-nav","navType":"soft-nav","phase":"current",)"
       R"("route":"/chat","source":"snapshot"})"},
      {"current from sqlite in a space", true, "current", "sqlite", std::nullopt, std::nullopt,
       R"({"cached":true,"fromRoute":"/chat","journeyId":"3f2504e0-4f89-11d3-9a0c-0305e82c3301",)"
       R"("journeyMs":1235,"kind":"soft-nav","navType":"soft-nav","phase":"current",)"
       R"("route":"/spaces","source":"sqlite"})"},
      {"terminal", false, "terminal", std::nullopt, "landed", "ready",
       R"({"cached":false,"composer":"ready","fromRoute":"/chat",)"
       R"("journeyId":"3f2504e0-4f89-11d3-9a0c-0305e82c3301","journeyMs":1235,)"
       R"("kind":"soft-nav","navType":"soft-nav","outcome":"landed","phase":"terminal",)"
       R"("route":"/chat"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Designated initialisers must follow the order in which the fields are declared, so
    // reordering the options struct breaks this call at compile time.
    EXPECT_EQ(text(ChatTimings::switchPhase({.space = c.space,
                                             .journey = kJourney,
                                             .ms = 1234.5,
                                             .phase = c.phase,
                                             .source = c.source,
                                             .outcome = c.outcome,
                                             .composer = c.composer})),
              c.beacon);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A broken call is reported once, but the beacon is not withheld or corrected.
TEST_F(ChatTimingsBeacons, ABrokenSwitchIsReportedAndSentAsBuilt) {
  struct Case {
    const char* name;
    std::string journey;
    const char* phase;
    std::optional<std::string> source;
    std::optional<std::string> outcome;
    std::optional<std::string> composer;
    const char* rule;
  };
  // Each row breaks exactly one rule. A source is required while current, but intent may go
  // without one, as the journey-1 row shows. An unknown source is refused in intent too. Outcome
  // and composer belong to a terminal and must come together there.
  const Case cases[] = {
      {"no source while current", kJourney, "current", std::nullopt, std::nullopt,
       std::nullopt, "a known source"},
      {"an unknown source", kJourney, "intent", "disk", std::nullopt, std::nullopt,
       "a known source"},
      {"an outcome before the end", kJourney, "current", "resident", "landed", std::nullopt,
       "only a terminal says how it ended"},
      {"a terminal without a composer", kJourney, "terminal", std::nullopt, "landed",
       std::nullopt, "only a terminal says how it ended"},
      {"an unknown outcome", kJourney, "terminal", std::nullopt, "crashed", "ready",
       "known outcomes"},
      {"a journey that is no UUID", "journey-1", "intent", std::nullopt, std::nullopt,
       std::nullopt, "a switch phase of a random journey"},
      {"an unknown phase", kJourney, "painted", "resident", std::nullopt, std::nullopt,
       "a switch phase of a random journey"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh recorder for each row keeps earlier violations out of the list, so the check below
    // proves exactly one report per case.
    ScopedContractRecorder recorder;
    const JSONValue beacon = ChatTimings::switchPhase({.space = false,
                                                       .journey = c.journey,
                                                       .ms = 5,
                                                       .phase = c.phase,
                                                       .source = c.source,
                                                       .outcome = c.outcome,
                                                       .composer = c.composer});
    EXPECT_THAT(recorder.violations(),
                ElementsAre(IsViolation(ContractKind::precondition, c.rule, kFile)));
    const auto* object = beacon.object();
    // Stops here if the beacon is not a JSON object, since the lines below dereference the
    // pointer.
    ASSERT_NE(object, nullptr);
    // Keys follow what was passed in, valid or not: the unknown outcome "crashed" still appears in
    // the beacon.
    EXPECT_EQ(object->contains("outcome"), c.outcome.has_value());
    EXPECT_EQ(object->contains("source"), c.source.has_value());
    EXPECT_EQ(*object->find("phase"), JSONValue(c.phase));
  }
}

TEST_F(ChatTimingsBeacons, SendLaunchAndNoticeBeaconsAreFixedShapes) {
  // The time goes through the same rounding as elsewhere, so 87.2 is written as 87.
  EXPECT_EQ(text(ChatTimings::sendStep(kJourney, "posted", 87.2)),
            std::string(R"({"journey":"send","journeyId":")") + kJourneyLower +
                R"(","ms":87,"route":"/chat","step":"posted"})");
  // A half rounds up here too: 900.5 is written as 901.
  EXPECT_EQ(text(ChatTimings::launchPhase("composer-ready", "resident", 900.5)),
            R"({"journey":"launch","ms":901,"phase":"composer-ready","route":"/chat",)"
            R"("source":"resident"})");
  // The flag chooses between "cold" for true and "warm" for false, and the negative time is raised
  // to 0.
  EXPECT_EQ(text(ChatTimings::pushVisible("held", true, -1)),
            R"({"journey":"push","launch":"cold","ms":0,"phase":"visible","route":"/chat",)"
            R"("source":"held"})");
  EXPECT_EQ(text(ChatTimings::pushVisible("read", false, 1)),
            R"({"journey":"push","launch":"warm","ms":1,"phase":"visible","route":"/chat",)"
            R"("source":"read"})");
  // Checked before the invalid calls that follow, so the three violations expected at the end can
  // come only from them.
  EXPECT_THAT(contracts.violations(), IsEmpty());

  (void)ChatTimings::sendStep(kJourney, "sent", 1);
  (void)ChatTimings::launchPhase("intent", "resident", 1);
  (void)ChatTimings::pushVisible("sqlite", false, 1);
  // Each value fails in its own function even if it is known elsewhere: "intent" is a switch phase
  // but not a launch phase, and "sqlite" is a switch source but not a push source. The order of
  // the reports is the order of the calls.
  EXPECT_THAT(
      contracts.violations(),
      ElementsAre(
          IsViolation(ContractKind::precondition, "a send step of a random journey", kFile),
          IsViolation(ContractKind::precondition, "a launch phase and its rows' source", kFile),
          IsViolation(ContractKind::precondition, "where the message's row came from", kFile)));
}

// Runs launch timing on a hand-driven clock, with a process that appears to have started two
// seconds before the current reading. Tests move time with clock->advance, so no result depends on
// how fast the machine is.
class ChatTimingsLaunch : public ContractRecorderTest {
 protected:
  void SetUp() override {
    // Both resets come before the clock and the reader are installed, so that nothing from an
    // earlier test is left and the new hooks aren't wiped.
    chat_timings_testing::reset();
    hero_perf_testing::reset();
    hero_perf_testing::setClock(clock);
    // The start is worked out from the clock at the moment the reader is called, so the two
    // seconds count back from that moment. The lambda holds its own shared pointer to the clock.
    hero_perf_testing::setProcessStartReader([clock = clock]() -> std::optional<double> {
      return std::chrono::duration<double>(clock->continuousNow().time_since_epoch()).count() -
             2;
    });
    // Clears the variables so that settings in the shell running the tests can't change the
    // outcome.
    environment.set("ActivePrewarm", nullptr);
    environment.set("VELTO_PERF", nullptr);
    environment.set("VELTO_PERF_LOG", nullptr);
  }
  // Resets again so that the manual clock and the launch base don't carry over into later tests.
  void TearDown() override {
    chat_timings_testing::reset();
    hero_perf_testing::reset();
  }

  ScopedEnvironment environment;
  // Shared because the fixture, the performance clock and the process-start reader all hold it.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(ChatTimingsLaunch, CountsFromTheProcessStartUnlessInTheBackground) {
  // With nothing noted yet the base is 0, so the time passes through unchanged.
  EXPECT_EQ(ChatTimings::launchMs(1500), 1500);
  ChatTimings::noteLaunchFinishing(false);  // not prewarmed: the base stays
  EXPECT_EQ(ChatTimings::launchMs(1500), 1500);
  // True means the launch finished in the background. From then on there is no launch time to
  // report, so launchMs gives no value rather than a misleading number.
  ChatTimings::noteLaunchFinishing(true);
  EXPECT_EQ(ChatTimings::launchMs(1500), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ChatTimingsLaunch, APrewarmedLaunchCountsFromWhenItFinished) {
  // A prewarmed process may sit idle long before it is used, so the launch is counted from when it
  // finished, not from the process start.
  environment.set("ActivePrewarm", "1");
  ChatTimings::noteLaunchFinishing(false);  // the process clock has not started: base 0
  EXPECT_EQ(ChatTimings::launchMs(700), 700);

  // Starting the process clock here fixes the start at two seconds before now. The 500 ms that
  // follow put the finish at 2500 ms.
  HeroPerf::start();
  clock->advance(std::chrono::milliseconds(500));
  ChatTimings::noteLaunchFinishing(false);  // 2.5 s after the process start
  // 3000 minus the base of 2500 leaves 500. For a time before the base, 1000 minus 2500 would be
  // negative, and the result is held at 0.
  EXPECT_EQ(ChatTimings::launchMs(3000), 500);
  EXPECT_EQ(ChatTimings::launchMs(1000), 0);

  environment.set("ActivePrewarm", "true");
  // The clock has not moved, so finishing again still gives a base of 2500 ms and the same 500.
  ChatTimings::noteLaunchFinishing(false);
  EXPECT_EQ(ChatTimings::launchMs(3000), 500);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Sends through a real ChatAPI over HTTP to a local fake server, so the tests see the request as
// it arrives.
class ChatTimingsSend : public ContractRecorderTest {
 protected:
  // Each beacon carries its index as its time, so beacons out of order or missing would show up in
  // the body.
  [[nodiscard]] std::vector<JSONValue> beacons(std::size_t count) const {
    std::vector<JSONValue> made;
    for (std::size_t i = 0; i < count; ++i) {
      made.push_back(ChatTimings::launchPhase("current", "resident", static_cast<double>(i)));
    }
    return made;
  }

  // Members are built in this order and destroyed in reverse. The server must come first because
  // the clients below need its origin, and the tokens and HTTP object must exist before the api
  // that takes them.
  FakeCoreServer server;
  std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();
  VeltoHTTP http{VeltoHTTP::Options{}};
  ChatAPI api{ToolClient({.server = VeltoServer::fromOrigin(server.origin()),
                          .tokens = tokens,
                          .http = http}),
              CoreClient(VeltoServer::fromOrigin(server.origin()), tokens, http), std::nullopt};
};

TEST_F(ChatTimingsSend, SixteenBeaconsGoInOneRequestInOrder) {
  server.on("POST", "/api/v1/perf", Reply::json("{}"));
  // The two beacons are of different kinds, which shows that one batch may mix them. The 12.5
  // arrives as 13.
  api.sendTimings({ChatTimings::pushVisible("held", false, 12.5),
                   ChatTimings::sendStep(kJourney, "queued", 3)});
  // Sixteen is the largest batch allowed.
  api.sendTimings(beacons(16));

  const auto requests = server.requests();
  // Two calls make exactly two requests, so the full batch was not split.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/api/v1/perf");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer token-1");
  EXPECT_EQ(requests[0].body,
            std::string(R"({"beacons":[{"journey":"push","launch":"warm","ms":13,)"
                        R"("phase":"visible","route":"/chat","source":"held"},)"
                        R"({"journey":"send","journeyId":")") +
                kJourneyLower + R"(","ms":3,"route":"/chat","step":"queued"}]})");
  // Builds the expected body from the same beacons. Each one adds a trailing comma, and the last
  // comma is then overwritten with the closing bracket, which works only because the list isn't
  // empty.
  std::string sixteen = R"({"beacons":[)";
  for (const JSONValue& beacon : beacons(16)) sixteen += text(beacon) + ",";
  sixteen.back() = ']';
  EXPECT_EQ(requests[1].body, sixteen + "}");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ChatTimingsSend, NoneOrSeventeenBeaconsAreReportedAndNotSent) {
  // Both sides of the allowed range are tried. The batch of 17 is refused whole: it is neither cut
  // to 16 nor split in two.
  api.sendTimings({});
  api.sendTimings(beacons(17));
  // No request reaches the server, so the size is checked before sending.
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "1 to 16 beacons", kFile),
                          IsViolation(ContractKind::precondition, "1 to 16 beacons", kFile)));
}

// Timings are a side channel, so losing them must not disturb the chat: a server error and a
// dropped connection both end without an exception, which would fail this test.
TEST_F(ChatTimingsSend, AFailedSendEndsNormallyAndReportsNothing) {
  server.on("POST", "/api/v1/perf", Reply::withStatus(500));
  api.sendTimings(beacons(1));
  server.on("POST", "/api/v1/perf", Reply::hangUp());
  api.sendTimings(beacons(1));
  EXPECT_GE(server.requestCount(), 2u);  // curl may try a dropped connection again
  // A failed send is an outside event, not a misuse of the API, so it is not recorded as a
  // violation.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
