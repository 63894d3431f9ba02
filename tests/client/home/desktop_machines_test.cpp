/*
 * Checks how a velto_machine_list answer becomes a MachineFleet, how one machine is read from
 * JSON, and what a rename sends or refuses. The fixture tests set an answer, call the API and
 * compare the result with the request body, while the FleetMachine test parses JSON directly and
 * needs no tool call. Tests that end with an empty violations list show that odd server data is
 * handled as data, not reported as a broken contract.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/home/desktop_api.h"
#include "client/home/home_reading.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kFile = "VeltoClient/desktop_machines.cpp";

// Gives nullopt when the JSON doesn't describe a machine, so tests assert on the optional before
// reading its fields.
std::optional<FleetMachine> readMachine(const std::string& json) {
  return FleetMachine::read(JSONValue::parse(json));
}

class DesktopMachinesTest : public testing::ToolAPITest<DesktopAPI> {};

// A JSON array of `count` elements, the element at index i written by `element(i)`.
std::string arrayOf(std::int64_t count, const std::function<std::string(std::int64_t)>& element) {
  std::string out = "[";
  // The comma goes in front of every element but the first, so a count of 0 gives "[]" and no
  // comma trails.
  for (std::int64_t i = 0; i < count; ++i) out += (i == 0 ? "" : ",") + element(i);
  return out + "]";
}

TEST_F(DesktopMachinesTest, MachinesListsEachDeviceOnceWithItsRuns) {
  answer("velto_machine_list", R"({
      "machines": [{"deviceId": "Dev-1", "name": "Ada's Mac", "online": false,
                    "claimedWithin90s": true}, {"name": "no id"}, 7],
      "devices": [{"deviceId": "dev-1", "name": "again"}, {"deviceId": "dev-2",
                   "machineName": "Linux box", "state": "online"}],
      "liveCycles": [{"cycleId": "r1", "slug": "@scout"}, {"runId": "r2", "agentSlug": "ada",
                      "state": "placed", "device": {"id": "dev-2"}, "placedAt": "t0"},
                     {"id": "r3"}, {"id": "", "slug": "x"}],
      "paused": true})");
  const MachineFleet fleet = api.machines();
  EXPECT_EQ(onlyBody("velto_machine_list"), "{}");
  // "dev-1" repeats "Dev-1" because device ids match without regard to case, and the first entry
  // keeps its spelling and name. The entry without an id and the bare 7 are skipped.
  ASSERT_EQ(fleet.machines.size(), 2u);
  EXPECT_EQ(fleet.machines[0].name, "Ada's Mac");
  // An explicit online of false holds even though claimedWithin90s is true. The second machine has
  // no online member, so its state decides.
  EXPECT_FALSE(fleet.machines[0].online);
  EXPECT_EQ(fleet.machines[1].name, "Linux box");
  EXPECT_TRUE(fleet.machines[1].online);
  // "ada" gains an "@" and "@scout" doesn't get a second one. A run without a state counts as
  // "running". r3 has no slug and the last entry has an empty id, so neither is listed.
  EXPECT_THAT(fleet.liveRuns,
              ElementsAre(LiveRun{"r1", "@scout", "running", std::nullopt, std::nullopt},
                          LiveRun{"r2", "@ada", "placed", "dev-2", "t0"}));
  EXPECT_TRUE(fleet.paused);
  // The lookup ignores case as well, and returns the machine with the id as it was first spelled.
  EXPECT_EQ(fleet.machine("DEV-1")->deviceID, "Dev-1");
  EXPECT_EQ(fleet.machine("dev-3"), std::nullopt);

  answer("velto_machine_list", "{}");
  EXPECT_EQ(api.machines(), MachineFleet{});
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(DesktopMachinesTest, EachListIsCutAtTheHomeBoundBeforeItIsRead) {
  // Taken from the shared constant, so the sizes below follow the bound if it changes.
  constexpr std::int64_t kBound = home_reading::kListBound;
  const auto machine = [](std::int64_t i) {
    return R"({"deviceId":"d)" + std::to_string(i) + R"("})";
  };
  // Device ids start where the machine ids end. If they overlapped, they would be merged as
  // duplicates and the count of 2 * kBound couldn't be reached.
  const auto device = [&](std::int64_t i) { return machine(kBound + i); };
  const auto run = [](std::int64_t i) {
    return R"({"cycleId":"r)" + std::to_string(i) + R"(","slug":"s"})";
  };
  const auto account = [](std::int64_t i) {
    return R"({"provider":"p)" + std::to_string(i) + R"("})";
  };
  using Read = std::function<std::vector<std::string>(const MachineFleet&)>;
  const Read machineIDs = [](const MachineFleet& fleet) {
    std::vector<std::string> ids;
    for (const FleetMachine& read : fleet.machines) ids.push_back(read.deviceID);
    return ids;
  };
  const Read runIDs = [](const MachineFleet& fleet) {
    std::vector<std::string> ids;
    for (const LiveRun& read : fleet.liveRuns) ids.push_back(read.id);
    return ids;
  };
  const Read providers = [](const MachineFleet& fleet) {
    std::vector<std::string> ids;
    for (const HarnessAccount& read : fleet.machines.at(0).accounts) ids.push_back(read.provider);
    return ids;
  };
  // The count shows that the list was cut, and the last id shows that the front of the list was
  // kept.
  struct Case {
    const char* name;
    std::string answer;
    Read read;
    std::size_t count;
    std::string last;
  };
  // In the second case devices run from d(kBound) to d(2 * kBound), one too many, so the last one
  // read is d(2 * kBound - 1). In the fourth, substr(1) removes the "[" so that the runs follow
  // the 7. That list has kBound + 1 elements, the cut keeps the 7 and r0 to r(kBound - 2), and
  // kBound - 1 runs remain. Reading before cutting would give kBound runs.
  const Case cases[] = {
      {"machines one past the bound", R"({"machines":)" + arrayOf(kBound + 1, machine) + "}",
       machineIDs, kBound, "d" + std::to_string(kBound - 1)},
      {"machines and devices, each to a bound of its own",
       R"({"machines":)" + arrayOf(kBound, machine) + R"(,"devices":)" +
           arrayOf(kBound + 1, device) + "}",
       machineIDs, 2 * kBound, "d" + std::to_string(2 * kBound - 1)},
      {"live runs one past the bound", R"({"liveCycles":)" + arrayOf(kBound + 1, run) + "}",
       runIDs, kBound, "r" + std::to_string(kBound - 1)},
      {"an unreadable run takes its place within the bound",
       R"({"liveCycles":[7,)" + arrayOf(kBound, run).substr(1) + "}", runIDs, kBound - 1,
       "r" + std::to_string(kBound - 2)},
      {"a machine's accounts one past the bound",
       R"({"machines":[{"deviceId":"d","accounts":)" + arrayOf(kBound + 1, account) + "}]}",
       providers, kBound, "p" + std::to_string(kBound - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer("velto_machine_list", c.answer);
    const std::vector<std::string> ids = c.read(api.machines());
    EXPECT_EQ(ids.size(), c.count);
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was read.
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), c.last);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(FleetMachine, ReadsEachFieldFromItsFirstMember) {
  const auto machine = readMachine(R"({"deviceId": " d ", "platform": "linux",
      "appVersion": "1.2", "lastSeen": "t1", "state": "Online",
      "accounts": [{"provider": "claude", "identity": "ada@x", "signedIn": true,
                    "availability": "ok"}, {"provider": ""}, {"observedAccount": "x"},
                   {"provider": "codex", "observedAccount": "bo", "identity": "no",
                    "signedIn": "yes"}],
      "work": {"paused": false, "pausedUntil": "t9"}, "presence": {"state": "paused"}})");
  ASSERT_TRUE(machine);
  // The device id keeps its spaces, since it has to match the server's own spelling when sent
  // back.
  EXPECT_EQ(machine->deviceID, " d ");
  EXPECT_EQ(machine->version, "1.2");
  EXPECT_EQ(machine->lastSeen, "t1");
  // The state is compared exactly, so "Online" with a capital doesn't count as online.
  EXPECT_FALSE(machine->online);
  // observedAccount comes before identity, hence "bo" and not "no". A signedIn that isn't a
  // boolean is left unset and doesn't become false. Entries with an empty or missing provider are
  // dropped.
  EXPECT_THAT(machine->accounts,
              ElementsAre(HarnessAccount{"claude", "ada@x", true, "ok"},
                          HarnessAccount{"codex", "bo", std::nullopt, std::nullopt}));
  // The work member's paused of false outranks the presence state "paused", and the end time t9 is
  // dropped because the machine isn't paused.
  EXPECT_FALSE(machine->paused);
  EXPECT_EQ(machine->pausedUntil, std::nullopt);

  const auto paused = readMachine(
      R"({"deviceId": "d", "presence": {"state": "paused", "pausedUntil": "t2"}})");
  EXPECT_TRUE(paused->paused);
  EXPECT_EQ(paused->pausedUntil, "t2");
  const auto byWork = readMachine(
      R"({"deviceId": "d", "work": {"paused": true, "pausedUntil": "t3"},
          "presence": {"pausedUntil": "t4"}})");
  // Both members give an end time here, and the one in work comes first.
  EXPECT_EQ(byWork->pausedUntil, "t3");
  EXPECT_EQ(readMachine(R"({"deviceId": ""})"), std::nullopt);
  EXPECT_EQ(readMachine(R"({"deviceId": 3})"), std::nullopt);
}

TEST_F(DesktopMachinesTest, RenameSendsTheTrimmedNameAndTheEvidenceItHas) {
  answer("velto_machine_rename", R"({"ok": true})");
  const MachineNamingEvidence evidence =
      MachineNamingEvidence::make(std::string(300, 'c'), " Ada's Mac ", " \n ", std::nullopt);
  // An overlong id is cut from 300 characters to 128, not refused. Blank or missing evidence is
  // left out of the request body below.
  EXPECT_EQ(evidence.collectorMachineID, std::string(128, 'c'));
  EXPECT_EQ(evidence.hardwareModel, std::nullopt);
  const std::string name80(80, 'n');
  // The name is 84 characters with its spaces and passes, because the limit of 80 applies after
  // trimming. The device id keeps its trailing space.
  EXPECT_EQ(api.rename("Dev-1 ", "  " + name80 + "  ", evidence), JSONValue::parse(R"({"ok": true})"));
  EXPECT_EQ(onlyBody("velto_machine_rename"),
            R"({"collectorMachineId":")" + std::string(128, 'c') + R"(","deviceId":"Dev-1 ","name":")" +
                name80 + R"(","suggestedName":"Ada's Mac"})");
  core.clearRequests();

  // Two spaces trim to nothing and are refused like an empty name. The names and ids of 81 and 201
  // characters are refused, not cut as the evidence is.
  const testing::RefusedCase cases[] = {
      {"a blank name", [&] { (void)api.rename("d", "  ", {}); }, "a name of 1 to 80 characters"},
      {"81 characters", [&] { (void)api.rename("d", std::string(81, 'n'), {}); },
       "a name of 1 to 80 characters"},
      {"a device id of 201", [&] { (void)api.rename(std::string(201, 'd'), "n", {}); },
       "a machine is named by its device id"},
      {"no device id", [&] { (void)api.rename("", "n", {}); }, "a machine is named by its device id"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

}  // namespace
}  // namespace velto
