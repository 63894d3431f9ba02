// Configuration of the reporter, the report token, the network path watch and the
// periodic upload loop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "client/core/app_group_container.h"
#include "client/core/network_path_monitor.h"
#include "client/core/task.h"
#include "client/core/velto_http.h"
#include "client/telemetry/journey_reporter.h"
#include "client/telemetry/journey_reporter_testing.h"
#include "tests/client/telemetry/journey_upload_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;

// Replaces the factory for path monitors with one that counts its calls and keeps a pointer to the
// fake, so that tests can deliver network paths by hand and see whether a second configuration
// made another monitor.
class JourneyConfigurationTest : public JourneyUploadTest {
 protected:
  void SetUp() override {
    JourneyUploadTest::SetUp();
    journey_reporter_testing::setPathMonitorFactory([this] {
      ++monitorsMade;
      auto made = std::make_unique<FakeNetworkPathMonitor>();
      // The reporter receives the ownership and this keeps a plain pointer, which is valid only as
      // long as the reporter holds the monitor.
      monitor = made.get();
      return made;
    });
  }

  int monitorsMade = 0;
  // Null until a configuration has asked for a monitor, so a test configures first and asserts
  // this before it delivers a path.
  FakeNetworkPathMonitor* monitor = nullptr;
};

// Differs from journeyTestIdentity in its second, third and last fields, so an identity wrongly
// replaced by a later configuration shows up as unequal.
ClientIdentity otherIdentity() {
  return ClientIdentity{"mac", "9.9.9", "1", std::nullopt, "11111111-2222-4333-8444-555555555555"};
}

TEST_F(JourneyConfigurationTest, OnlyTheFirstConfigurationFixesIdentityFolderAndStartsWork) {
  // A queue file already in the folder is loaded by the first configuration.
  JourneyReporter::Queue onDisk;
  onDisk.outcomes = {outcome(1)};
  ASSERT_TRUE(JourneyReporter::saveQueue(onDisk, folder));
  const auto server1 = *VeltoServer::make(server.origin());

  JourneyReporter::configure(journeyTestIdentity(), server1, folder);
  EXPECT_EQ(JourneyReporter::identity(), journeyTestIdentity());
  EXPECT_EQ(VeltoHTTP::installedIdentity(), journeyTestIdentity());
  EXPECT_EQ(queue().outcomes.size(), 1u);
  EXPECT_EQ(monitorsMade, 1);
  EXPECT_EQ(startedCount(), 1u);  // the periodic loop

  // A second one: server and reader replace, identity and folder stay, nothing restarts,
  // and the file is not read again.
  JourneyReporter::Queue changed;
  // Two outcomes on disk against one in memory: a second read of the file would raise the queue's
  // size to 2, so the size of 1 checked below shows that none took place.
  changed.outcomes = {outcome(1), outcome(2)};
  ASSERT_TRUE(JourneyReporter::saveQueue(changed, folder));
  // Written with another host name so that it compares unequal to server1 and the replacement can
  // be seen.
  const auto server2 = *VeltoServer::make(server.originAs("localhost"));
  JourneyReporter::configure(otherIdentity(), server2, root / "elsewhere",
                             [] { return std::string("t"); });
  auto state = journey_reporter_testing::state();
  EXPECT_EQ(state.identity, journeyTestIdentity());
  EXPECT_EQ(state.folder, folder);
  EXPECT_EQ(state.server, server2);
  EXPECT_TRUE(state.tokenReader);
  EXPECT_EQ(queue().outcomes.size(), 1u);
  EXPECT_EQ(monitorsMade, 1);
  EXPECT_EQ(startedCount(), 1u);

  // A server of none leaves the earlier one.
  JourneyReporter::configure(otherIdentity(), std::nullopt, folder);
  EXPECT_EQ(journey_reporter_testing::state().server, server2);
}

// A relative path breaks one contract and is not stored, yet the rest of the configuration goes
// ahead and the identity is installed.
TEST_F(JourneyConfigurationTest, AFolderThatIsNotOnThisDeviceLeavesNoFolder) {
  JourneyReporter::configure(journeyTestIdentity(), std::nullopt, "relative/folder");
  EXPECT_EQ(JourneyReporter::identity(), journeyTestIdentity());
  EXPECT_FALSE(journey_reporter_testing::state().folder);
  EXPECT_EQ(contracts.violations().size(), 1u);
}

TEST_F(JourneyConfigurationTest, WithoutAServerNothingIsUploadedUntilOneIsNamed) {
  server.on("POST", "/report/v1/batch", Reply::json("{}", 202));
  JourneyReporter::configure(journeyTestIdentity(), std::nullopt, folder);
  queueOutcomes(outcomes(2));
  JourneyReporter::flush();
  // Without a server the flush sends nothing and the two outcomes stay queued. Once a server is
  // named, the next flush sends both in a single request, and the 202 answer empties the queue.
  EXPECT_EQ(server.requestCount(), 0u);
  JourneyReporter::use(*VeltoServer::make(server.origin()));
  JourneyReporter::flush();
  EXPECT_EQ(server.requestCount(), 1u);
  EXPECT_TRUE(queue().outcomes.empty());
}

TEST_F(JourneyConfigurationTest, NotesTokensUpToTheirBound) {
  struct Case {
    const char* name;
    std::optional<std::string> token;
    bool noted;
  };
  // A token of 2048 characters is the longest one kept. One that is too long, empty or absent is
  // ignored and leaves the earlier token in place; it does not clear it.
  const std::vector<Case> cases = {{"2048", std::string(2048, 'a'), true},
                                   {"2049", std::string(2049, 'b'), false},
                                   {"empty", std::string(), false},
                                   {"none", std::nullopt, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from a known token. Without this, the 2049 case would find the token
    // of the 2048 case still there and the comparison with "before" would fail.
    JourneyReporter::noteReportToken("before");
    JourneyReporter::noteReportToken(c.token);
    EXPECT_EQ(journey_reporter_testing::state().notedToken,
              c.noted ? c.token : std::optional<std::string>("before"));
  }
  JourneyReporter::forgetReportToken();
  EXPECT_FALSE(journey_reporter_testing::state().notedToken);
}

TEST_F(JourneyConfigurationTest, PathUpdatesSetTheNetworkWordAndComingOnlineStartsAnUpload) {
  JourneyReporter::configure(journeyTestIdentity(), std::nullopt, folder);
  ASSERT_NE(monitor, nullptr);
  // Configuring has already started the periodic loop, so uploads are counted from here.
  const std::size_t before = startedCount();
  EXPECT_EQ(journey_reporter_testing::state().network, "unknown");

  struct Step {
    NetworkPath path;
    std::string word;
    std::size_t uploadsStarted;
  };
  // The upload numbers are running totals, not one for each step. The first path counts as coming
  // online and gives 1, a change from wifi to cellular adds nothing, going offline adds nothing,
  // and the wired path after it gives 2. The path of kind other has the word "unknown" but is
  // still online, so the step after it starts no upload. With both wired and wifi present, wifi
  // gives the word.
  const std::vector<Step> steps = {
      {{true, {InterfaceKind::wifi}}, "wifi", 1},
      {{true, {InterfaceKind::cellular}}, "cellular", 1},
      {{false, {}}, "none", 1},
      {{true, {InterfaceKind::wired}}, "wired", 2},
      {{true, {InterfaceKind::other}}, "unknown", 2},
      {{true, {InterfaceKind::wired, InterfaceKind::wifi}}, "wifi", 2},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.word);
    ASSERT_TRUE(monitor->deliver(step.path));
    EXPECT_EQ(journey_reporter_testing::state().network, step.word);
    EXPECT_EQ(startedCount() - before, step.uploadsStarted);
  }
  // The queued outcome carries the word.
  JourneyReporter::fail(Journey::signin, JourneyOutcome::offline);
  EXPECT_EQ(queue().outcomes.back().network, "wifi");

  // The work started on coming online is an upload.
  server.on("POST", "/report/v1/batch", Reply::json("{}", 202));
  // The upload was started before a server was named, so it has to look up the server when it
  // runs, not when it was created.
  JourneyReporter::use(*VeltoServer::make(server.origin()));
  std::function<void()> upload;
  {
    // The list of started work is shared under this lock. The entry is copied out and the lock
    // released at the end of the block, so the upload runs without holding it. Index before is the
    // first work started after the configuration.
    std::lock_guard guard(startedLock);
    upload = started[before];
  }
  upload();
  EXPECT_EQ(server.requestCount(), 1u);
  EXPECT_TRUE(queue().outcomes.empty());
}

TEST_F(JourneyConfigurationTest, DeviceFolderIsUnderApplicationSupport) {
  AppGroupContainer::setRootForTesting(root);
  const auto made = JourneyReporter::deviceFolder();
  // The override of the root is process-wide, so it is taken back before the checks.
  AppGroupContainer::setRootForTesting(std::nullopt);
  EXPECT_EQ(made, root / "Application Support" / "Velto" / "Journey reports");
  // Asking for the folder only forms the path; it creates nothing on disk.
  EXPECT_FALSE(std::filesystem::exists(made));
}

// A clock whose sleeps return at once; the third one cancels the running task.
class CancellingClock final : public Clock {
 public:
  // Copies of a stop_source share one stop state, so a request made through this copy reaches the
  // token that the test takes from its own source.
  explicit CancellingClock(std::stop_source source) : source_(std::move(source)) {}
  Date now() const override { return inner_.now(); }
  ContinuousClock::time_point continuousNow() const override { return inner_.continuousNow(); }
  UptimeClock::time_point uptimeNow() const override { return inner_.uptimeNow(); }
  void sleepFor(std::chrono::nanoseconds duration) const override {
    sleeps.push_back(duration);
    // The stop is requested inside the sleep, which then returns normally. The loop therefore has
    // to check for cancellation after a sleep and before the next flush.
    if (sleeps.size() == 3) source_.request_stop();
  }
  // Mutable because sleepFor is const in the Clock interface and still has to note each duration.
  mutable std::vector<std::chrono::nanoseconds> sleeps;

 private:
  ManualClock inner_;
  std::stop_source source_;
};

// The loop sleeps first and flushes afterwards: sleep, flush, sleep, flush, then a third sleep
// during which the stop arrives. That gives three sleeps of 900 seconds but only two flushes.
TEST_F(JourneyConfigurationTest, PeriodicLoopFlushesEvery900SecondsUntilCancelled) {
  std::stop_source source;
  auto sleeper = std::make_shared<CancellingClock>(source);
  journey_reporter_testing::setClock(sleeper);
  int flushes = 0;
  // The failure sender is called once in each flush, which makes it a counter of flushes.
  JourneyReporter::sendFailures([&] { ++flushes; });

  // The loop runs on the test's own thread and returns only on cancellation, so the stop has to
  // come from within the clock.
  withCancellation(source.get_token(), [] { JourneyReporter::periodicFlush(); });

  using std::chrono::seconds;
  EXPECT_THAT(sleeper->sleeps, ElementsAre(seconds(900), seconds(900), seconds(900)));
  EXPECT_EQ(flushes, 2);
}

}  // namespace
}  // namespace velto
