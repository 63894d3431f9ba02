/*
 * Checks the decisions around replacing the background runtime, all made from build names and a
 * snapshot of loosely typed values. The build order comes first, because staging and recognising a
 * failed activation depend on which build is newer. The later tests cover what to do with a held
 * activation, how a version is worded, and which phase and card texts a snapshot leads to. Values
 * of the wrong type are treated as absent, while empty builds passed as arguments are reported as
 * contract violations.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/home/runtime_upgrade.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Plan = RuntimeStagingPlan;
using Status = BackgroundRuntimeStatus;
using Value = RuntimeSnapshotValue;

constexpr const char* kFile = "VeltoClient/runtime_upgrade.cpp";
// In upper case on purpose, since a failed activation's id must come back in lower case.
constexpr const char* kActivation = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

TEST(RuntimeBuildOrder, DigitRunsByValueThenTheShorterRun) {
  struct Case {
    const char* build;
    const char* other;
    bool newer;
  };
  // Runs of digits compare as numbers, so 2.10 beats 2.9 because 10 is more than 9. If the values
  // tie, the longer run is newer, which puts 010 over 10 but keeps both over 9. A build that
  // merely continues another is newer too, so 2.0-beta beats 2.0: a suffix has no pre-release
  // meaning here.
  const Case cases[] = {
      {"2.10", "2.9", true},   {"2.9", "2.10", false}, {"10", "9", true},
      {"2.10", "2.10", false}, {"010", "10", true},   {"10", "010", false},
      {"010", "9", true},      {"1.2.0", "1.2", true}, {"1.2", "1.2.0", false},
      {"1.2b", "1.2a", true},  {"B", "a", false},      {"2.0-beta", "2.0", true},
      {"build7", "build10", false},
  };
  ScopedContractRecorder contracts;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.build) + " over " + c.other);
    EXPECT_EQ(RuntimeBuildOrder::isNewer(c.build, c.other), c.newer);
  }
  // Checked before the empty build is tried, because the same recorder then collects that
  // violation.
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // An empty build is reported and compares as not newer, so a caller still gets a usable answer.
  EXPECT_FALSE(RuntimeBuildOrder::isNewer("", "1"));
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "two builds", kFile)));
}

TEST(RuntimeStagingPlan, Decide) {
  struct Case {
    const char* name;
    const char* app;
    std::optional<const char*> active;
    std::optional<const char*> candidate;
    bool pending;
    Plan plan;
  };
  // These plans start with false. The cases that expect true spell the plan out: there the
  // candidate is no newer than the active build and the app isn't staged either.
  const Plan stage{false, Plan::Stage{}};
  const Plan leave{false, Plan::Leave{}};
  const Plan verify{false, Plan::VerifyCandidate{}};
  // The app must beat the active build before anything happens. With active 5 and candidate 7, app
  // 5 leaves things alone, app 6 has the candidate verified, and app 8 is staged over it. Without
  // an active build the plan is to hold, even if there is a candidate, and pending picks the
  // words.
  const Case cases[] = {
      {"a newer app", "2.10", "2.9", std::nullopt, false, stage},
      {"an older app", "2.9", "2.10", std::nullopt, false, leave},
      {"equal builds", "3", "3", std::nullopt, false, leave},
      {"pending, not installed", "2", std::nullopt, std::nullopt, true,
       Plan{false, Plan::Hold{std::string(Plan::finishing)}}},
      {"not installed", "2", std::nullopt, "3", false,
       Plan{false, Plan::Hold{std::string(Plan::notInstalled)}}},
      {"candidate equals active, app not newer", "5", "5", "5", false, Plan{true, Plan::Leave{}}},
      {"candidate equals active, app newer", "6", "5", "5", false, stage},
      {"candidate newest", "6", "5", "7", false, verify},
      {"app newest", "8", "5", "7", false, stage},
      {"candidate newer, app not", "5", "5", "7", false, leave},
      {"an old candidate, old app", "4", "5", "3", false, Plan{true, Plan::Leave{}}},
      {"leading zeros make a longer run", "010", "10", std::nullopt, false, stage},
      {"ten over nine", "010", "9", "9", false, stage},
  };
  ScopedContractRecorder contracts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The views point at string literals, which outlive the call. An absent build stays absent and
    // doesn't become an empty one, which decide treats differently.
    const auto active = c.active ? std::optional<std::string_view>(*c.active) : std::nullopt;
    const auto candidate = c.candidate ? std::optional<std::string_view>(*c.candidate) : std::nullopt;
    EXPECT_EQ(Plan::decide(c.app, active, candidate, c.pending), c.plan);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // An absent candidate is normal, but an empty name is a caller's mistake: it is reported and the
  // plan is to hold, for the app and the candidate alike.
  const Plan couldNot{false, Plan::Hold{std::string(Plan::couldNotTake)}};
  EXPECT_EQ(Plan::decide("", "1", std::nullopt, false), couldNot);
  EXPECT_EQ(Plan::decide("2", "1", "", false), couldNot);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "builds are named", kFile),
                          IsViolation(ContractKind::precondition, "builds are named", kFile)));
}

// A snapshot of a failed activation, by the boolean way, with `changes` applied.
RuntimeSnapshot failedSnapshot(std::initializer_list<std::pair<const char*, Value>> changes = {}) {
  RuntimeSnapshot snapshot{
      {"engine_restarts_exhausted", Value{true}}, {"activation_pending", Value{true}},
      {"upgrade_pending", Value{false}},          {"engine_available", Value{false}},
      {"activation_build", Value{std::string("2.9")}},
      {"activation_id", Value{std::string(kActivation)}},
      {"engine_pid", Value{Value::Null{}}},
  };
  // A change replaces the value already there. It can't remove a key, so tests that need one
  // missing erase it from the result.
  for (const auto& [key, value] : changes) snapshot.insert_or_assign(key, value);
  return snapshot;
}

TEST(RuntimeActivationReceipt, FailedBootstrapID) {
  int asked = 0;
  bool exited = true;
  // Plays the check for whether an old process has exited. It counts its calls, so the cases can
  // show when it is consulted, and it reads exited by reference, so the change made after the loop
  // reaches it.
  const auto legacy = [&](std::int32_t pid) {
    ++asked;
    EXPECT_EQ(pid, 4242);
    return exited;
  };
  const std::string detail = "Velto stopped after 3 automatic engine restarts.";
  const std::string lower = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
  struct Case {
    const char* name;
    RuntimeSnapshot snapshot;
    std::optional<std::string> id;
    int asked;
  };
  // Sets up the detail way: with the restarts flag erased below, the failure has to be recognised
  // from the detail sentence, and then the pid matters.
  RuntimeSnapshot withoutFlag = failedSnapshot({{"detail", Value{detail}}, {"engine_pid", Value{std::int64_t{4242}}}});
  withoutFlag.erase("engine_restarts_exhausted");
  RuntimeSnapshot noUpgradeFlag = failedSnapshot();
  noUpgradeFlag.erase("upgrade_pending");
  RuntimeSnapshot byDetailPid1 = withoutFlag;
  // Pid 1 must be turned down without asking whether it has exited.
  byDetailPid1.insert_or_assign("engine_pid", Value{std::int64_t{1}});
  RuntimeSnapshot byDetailNoPid = withoutFlag;
  byDetailNoPid.erase("engine_pid");
  // The boolean way needs a null pid and doesn't ask about a process; the detail way needs a
  // usable pid and asks once. A missing upgrade flag or a starting engine rules out a failure, but
  // "yes" as text isn't a true flag. The activation's build must also be older than the next one,
  // 2.9 under 2.10, so an activation of 2.10 itself gives no id.
  const Case cases[] = {
      {"the boolean way", failedSnapshot(), lower, 0},
      {"restarts not exhausted", failedSnapshot({{"engine_restarts_exhausted", Value{false}},
                                                 {"detail", Value{detail}}}), std::nullopt, 0},
      {"the boolean way with a pid", failedSnapshot({{"engine_pid", Value{std::int64_t{4242}}}}),
       std::nullopt, 0},
      {"the detail way with pid 1", byDetailPid1, std::nullopt, 0},
      {"the detail way without a pid", byDetailNoPid, std::nullopt, 0},
      {"the detail way with pid 4242", withoutFlag, lower, 1},
      {"no upgrade flag", noUpgradeFlag, std::nullopt, 0},
      {"engine starting", failedSnapshot({{"engine_starting", Value{true}}}), std::nullopt, 0},
      {"engine starting as text", failedSnapshot({{"engine_starting", Value{std::string("yes")}}}),
       lower, 0},
      {"no newer next build", failedSnapshot({{"activation_build", Value{std::string("2.10")}}}),
       std::nullopt, 0},
      {"an activation id that is no UUID",
       failedSnapshot({{"activation_id", Value{std::string("act-1")}}}), std::nullopt, 0},
      {"an empty snapshot", RuntimeSnapshot{}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each case, since the counter is shared and the expected count is per call.
    asked = 0;
    EXPECT_EQ(RuntimeActivationReceipt::failedBootstrapID(c.snapshot, "2.10", legacy), c.id);
    EXPECT_EQ(asked, c.asked);
  }
  // The snapshot that succeeded above now gives no id, because its process is still running.
  exited = false;
  EXPECT_EQ(RuntimeActivationReceipt::failedBootstrapID(withoutFlag, "2.10", legacy), std::nullopt);
  // Without a next build there is nothing to compare against, so even the boolean way gives no id.
  EXPECT_EQ(RuntimeActivationReceipt::failedBootstrapID(failedSnapshot(), std::nullopt, legacy),
            std::nullopt);
}

TEST(RuntimeActivationReceipt, DispositionAndBuildWords) {
  using D = RuntimeActivationReceipt::Disposition;
  EXPECT_EQ(RuntimeActivationReceipt::disposition("1.2", "1.2"), D::resumeAsRecorded);
  // A recorded activation is resumed only for the same build; 1.2 and 1.2.0 count as different
  // ones.
  EXPECT_EQ(RuntimeActivationReceipt::disposition("1.2", "1.2.0"), D::discardHeld);
  EXPECT_EQ(VeltoBuildWords::words("1.4", "142", "9f3c"), "1.4 (build 142, commit 9f3c)");
  // An empty build or commit is left out just like an absent one, and the brackets go when both
  // are missing.
  EXPECT_EQ(VeltoBuildWords::words("1.4", "", ""), "1.4");
  EXPECT_EQ(VeltoBuildWords::words("1.4", std::nullopt, "9f3c"), "1.4 (commit 9f3c)");
  EXPECT_EQ(VeltoBuildWords::words("1.4", "142", std::nullopt), "1.4 (build 142)");
}

TEST(BackgroundRuntimeStatus, FromASnapshot) {
  struct Case {
    const char* name;
    RuntimeSnapshot snapshot;
    std::optional<std::string_view> held;
    Status::Phase phase;
  };
  const RuntimeSnapshot candidate{{"candidate_build", Value{std::string("2.10")}},
                                  {"service_build", Value{std::string("2.9")}}};
  // The order of the checks matters: a pending switch hides a held reason, and a held reason hides
  // a ready candidate. An empty reason counts as none. A candidate is ready only when the
  // service's build is known and differs from it, and "true" as text doesn't make a switch
  // pending.
  const Case cases[] = {
      {"pending beats held", {{"activation_pending", Value{true}}}, "Disk full.", Status::Switching{}},
      {"held", candidate, "Disk full.", Status::Blocked{"Disk full."}},
      {"an empty held", candidate, "", Status::Ready{"2.10"}},
      {"a candidate equal to the service",
       {{"candidate_build", Value{std::string("2.9")}}, {"service_build", Value{std::string("2.9")}}},
       std::nullopt, Status::Current{}},
      {"a candidate without a service build", {{"candidate_build", Value{std::string("3")}}},
       std::nullopt, Status::Current{}},
      {"a pending flag as text", {{"upgrade_pending", Value{std::string("true")}}}, std::nullopt,
       Status::Current{}},
  };
  ScopedContractRecorder contracts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Status::from(c.snapshot, c.held).phase, c.phase);
  }
  // The commit is a number instead of text, so it is left out of the words while the build stays.
  const RuntimeSnapshot worded{{"service_version", Value{std::string("1.4")}},
                               {"service_build", Value{std::string("142")}},
                               {"service_commit", Value{std::int64_t{9}}}};
  EXPECT_EQ(Status::from(worded, std::nullopt).service, "1.4 (build 142)");
  // The version carries the wording: if it is empty, the build alone gives no service text.
  const RuntimeSnapshot noVersion{{"service_version", Value{std::string()}},
                                  {"service_build", Value{std::string("142")}}};
  EXPECT_EQ(Status::from(noVersion, std::nullopt).service, std::nullopt);
  EXPECT_EQ(Status::unknown(), (Status{Status::Current{}, std::nullopt}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(BackgroundRuntimeStatus, CardTexts) {
  const Status ready{Status::Ready{"2.10"}, std::nullopt};
  EXPECT_EQ(ready.title(), "Background update ready");
  EXPECT_EQ(ready.line(),
            "Build 2.10 is staged for Velto's background service. It switches when nothing is "
            "running here; Restart now switches as soon as current work finishes.");
  EXPECT_EQ(ready.action(), "Restart now");
  // The reason is put in front of the repair hint as it stands, so it must bring its own full
  // stop.
  const Status blocked{Status::Blocked{"Disk full."}, std::nullopt};
  EXPECT_EQ(blocked.title(), "Background update blocked");
  EXPECT_EQ(blocked.line(), "Disk full. Repair tries again.");
  EXPECT_EQ(blocked.action(), "Repair");
  // Shares its title with the ready phase but offers no action, because the switch is already
  // under way and waits for current work.
  const Status switching{Status::Switching{}, std::nullopt};
  EXPECT_EQ(switching.title(), "Background update ready");
  EXPECT_EQ(switching.line(), "It switches when the current work finishes.");
  EXPECT_EQ(switching.action(), std::nullopt);
  const Status current = Status::unknown();
  EXPECT_EQ(current.title(), std::nullopt);
  EXPECT_EQ(current.line(), std::nullopt);
  EXPECT_EQ(current.action(), std::nullopt);

  ScopedContractRecorder contracts;
  // make reports the empty text but keeps it, whereas from turns an empty version into no service
  // text at all.
  EXPECT_EQ(Status::make(Status::Current{}, "").service, "");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a service's build is said in words or not at all", kFile)));
}

}  // namespace
}  // namespace velto
