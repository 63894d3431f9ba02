/*
 * Covers control of a person's machine: restarting it, pausing and resuming it, and switching
 * which work it takes. Requests are compared as exact JSON, and broken arguments must be refused
 * before sending. The remaining tests read answers: a restart comes back as a sentence to show,
 * while the other calls return the machine's work, accepted unless it names a different device
 * than the one asked for. The device id is held in two spellings to show where letter case
 * matters.
 */
#include "client/agents/agents_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "client/agents/machine_work.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using Switch = MachineWorkChange::Switch;

constexpr const char* kFile = "VeltoClient/agents_api_machines.cpp";
// Same id as kLowerDevice in capitals. Calls use this spelling while answers mostly use the other,
// so a comparison that minded case would fail these tests.
constexpr const char* kDevice = "0F8FAD5B-D9CB-469F-A165-70867728950E";
constexpr const char* kLowerDevice = "0f8fad5b-d9cb-469f-a165-70867728950e";

using MachineWorkControlTest = testing::AgentsAPITest;


TEST_F(MachineWorkControlTest, SendsEachWorkInput) {
  const std::string work = std::string(R"({"machine":{"deviceId":")") + kLowerDevice + R"("}})";
  answer("velto_computer_restart", R"({"asked":true})");
  answer("velto_machine_pause", work);
  answer("velto_machine_resume", work);
  answer("velto_machine_work", work);
  // The end falls at 12:00:00.900, yet the request says 12:00:00Z: the fraction is cut off, not
  // rounded up to the next second.
  const Date end = Date(std::chrono::sys_days{std::chrono::year{2025} / 1 / 31}) + std::chrono::hours(12) +
                   std::chrono::milliseconds(900);
  const std::string device = kDevice;
  // The device id goes out as the caller spelled it, not in lower case. Fields that are unset and
  // an empty list of agents are left out, so the tool sees just what changes; false is a value and
  // is sent, as in assistant off.
  const testing::SendCase cases[] = {
      {"restart", [&] { (void)api.restart(device); }, "velto_computer_restart",
       R"({"deviceId":")" + device + R"("})"},
      {"pause", [&] { (void)api.pauseMachine(device); }, "velto_machine_pause", R"({"deviceId":")" + device + R"("})"},
      {"pause until", [&] { (void)api.pauseMachine(device, end); }, "velto_machine_pause",
       R"({"deviceId":")" + device + R"(","until":"2025-01-31T12:00:00Z"})"},
      {"resume", [&] { (void)api.resumeMachine(device); }, "velto_machine_resume",
       R"({"deviceId":")" + device + R"("})"},
      {"assistant off", [&] { (void)api.setWork(device, MachineWorkChange{false, std::nullopt, {}}); },
       "velto_machine_work", R"({"assistant":false,"deviceId":")" + device + R"("})"},
      {"two agents",
       [&] {
         (void)api.setWork(device, MachineWorkChange{std::nullopt, true, {{"@scout", false}, {"a1", true}}});
       },
       "velto_machine_work",
       R"({"agents":[{"agent":"@scout","on":false},{"agent":"a1","on":true}],"deviceId":")" + device +
           R"(","wakeSessions":true})"},
  };
  expectSends(cases);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(MachineWorkControlTest, RefusesBrokenPreconditionsWithoutSending) {
  const std::string device = kDevice;
  const MachineWorkChange assistant{true, std::nullopt, {}};
  // Date{} is the 1970 epoch and stands for no real end time. Agent names are compared without
  // regard to case, so Scout and scout count as one agent named twice, which would leave it
  // unclear whether the agent is on or off.
  const testing::RefusedCase cases[] = {
      {"restart no device", [&] { (void)api.restart(""); }, "a machine is named by its device id"},
      {"pause a name", [&] { (void)api.pauseMachine("Studio"); }, "a machine is named by its device id"},
      {"resume a UUID without hyphens", [&] { (void)api.resumeMachine("0f8fad5bd9cb469fa16570867728950e"); },
       "a machine is named by its device id"},
      {"work on a name", [&] { (void)api.setWork("Studio", assistant); }, "a machine is named by its device id"},
      {"pause until 1970", [&] { (void)api.pauseMachine(device, Date{}); }, "a pause ends at a real time"},
      {"no change", [&] { (void)api.setWork(device, MachineWorkChange{}); },
       "a change changes something, each agent named once"},
      {"501 switches",
       [&] { (void)api.setWork(device, MachineWorkChange{std::nullopt, std::nullopt, std::vector<Switch>(501, {"a", true})}); },
       "a change changes something, each agent named once"},
      {"a spaced agent", [&] { (void)api.setWork(device, MachineWorkChange{std::nullopt, std::nullopt, {{"my agent", true}}}); },
       "a change changes something, each agent named once"},
      {"one agent twice",
       [&] { (void)api.setWork(device, MachineWorkChange{std::nullopt, std::nullopt, {{"Scout", true}, {"scout", false}}}); },
       "a change changes something, each agent named once"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(MachineWorkControlTest, RestartTellsWhatHappened) {
  const std::string words700(700, 'w');
  // Words from the answer win over the fixed sentences, even when asked is absent, and are cut to
  // 600 characters: 700 go in and 600 come out. Empty words fall back to the sentence chosen by
  // asked, where a missing asked counts as false. Three spaces are not empty and come back as they
  // are.
  const struct {
    std::string answer;
    std::string said;
  } cases[] = {
      {R"({"asked":true})", "Asked."},
      {R"({"asked":false})", "Nothing on that computer can hear a restart from here."},
      {R"({})", "Nothing on that computer can hear a restart from here."},
      {R"({"asked":true,"words":""})", "Asked."},
      {R"({"words":")" + words700 + R"("})", std::string(600, 'w')},
      {R"({"words":"   "})", "   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    answer("velto_computer_restart", c.answer);
    EXPECT_EQ(api.restart(kDevice), c.said);
  }
  // A missing asked is tolerated, but one of the wrong type makes the answer unreadable.
  answer("velto_computer_restart", R"({"asked":"yes"})");
  EXPECT_THAT([&] { (void)api.restart(kDevice); }, testing::throwsUnreadable("velto_computer_restart"));
}

TEST_F(MachineWorkControlTest, WorkMustBeTheComputersAskedFor) {
  answer("velto_machine_resume", std::string(R"({"machine":{"deviceId":")") + kLowerDevice +
                                     R"(","paused":false,"agentsOff":["scout"]}})");
  const MachineWork work = api.resumeMachine(kDevice);
  EXPECT_FALSE(work.isPaused());
  // The answer lists scout as off, and asking for Scout finds it, so this lookup ignores case too.
  EXPECT_FALSE(work.runs("Scout"));
  // An answer without a device id is accepted; one that names another device, as in the next step,
  // is rejected so that its state isn't shown for this machine.
  answer("velto_machine_pause", R"({"machine":{"paused":true}})");
  EXPECT_TRUE(api.pauseMachine(kDevice).isPaused());
  answer("velto_machine_pause", R"({"machine":{"deviceId":"11111111-2222-3333-4444-555555555555"}})");
  EXPECT_THAT([&] { (void)api.pauseMachine(kDevice); }, testing::throwsUnreadable("velto_machine_pause"));
  answer("velto_machine_work", R"({"work":{}})");
  EXPECT_THAT([&] { (void)api.setWork(kDevice, MachineWorkChange{true, std::nullopt, {}}); },
              testing::throwsUnreadable("velto_machine_work"));
}

}  // namespace
}  // namespace velto
