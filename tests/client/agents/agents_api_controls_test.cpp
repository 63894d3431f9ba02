#include "client/agents/agents_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "client/agents/agent_run_page.h"
#include "client/agents/assistant_settings.h"
#include "client/agents/restriction_check.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using Device = AssistantSettingsChange::Device;

constexpr const char* kFile = "VeltoClient/agents_api_controls.cpp";
constexpr const char* kCheckTool = "velto_agent_restriction_check";

using AgentControlsTest = testing::AgentsAPITest;

const Date kEnd = Date(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1}) +
                  std::chrono::hours(10) + std::chrono::minutes(15) + std::chrono::milliseconds(30'250);

TEST_F(AgentControlsTest, SendsEachControlsInput) {
  answer("velto_agent_pause", R"({"paused":true})");
  answer("velto_agent_resume", "{}");
  answer("velto_agent_wake", "{}");
  answer("velto_tell", "{}");
  answer(kCheckTool, R"({"check":{"id":"k1","state":"checking","words":"Checking."}})");
  answer("velto_conversation_settings", R"({"settings":{}})");
  answer("velto_grant_set", "{}");
  const std::string text16000(16000, 't');
  const testing::SendCase cases[] = {
      {"pause all", [&] { (void)api.pause(std::nullopt); }, "velto_agent_pause", R"({"all":true})"},
      {"pause one until, why", [&] { (void)api.pause("@scout", kEnd, " Holiday "); }, "velto_agent_pause",
       R"({"agent":"@scout","until":"2026-03-01T10:15:30Z","why":" Holiday "})"},
      {"resume all", [&] { (void)api.resume(std::nullopt); }, "velto_agent_resume", R"({"all":true})"},
      {"resume one", [&] { (void)api.resume("a1"); }, "velto_agent_resume", R"({"agent":"a1"})"},
      {"wake", [&] { (void)api.wake("a1", std::nullopt, std::nullopt, std::nullopt); }, "velto_agent_wake",
       R"({"agent":"a1"})"},
      {"wake on a computer", [&] { (void)api.wake("a1", "d1", "codex", ""); }, "velto_agent_wake",
       R"({"agent":"a1","deviceId":"d1","harness":"codex","why":""})"},
      {"tell", [&] { (void)api.tell("@scout", "  Hello\n", "k-1"); }, "velto_tell",
       R"({"idempotencyKey":"k-1","text":"  Hello\n","to":"@scout"})"},
      {"tell 16000 bytes", [&] { (void)api.tell("a1", text16000, "k"); }, "velto_tell",
       R"({"idempotencyKey":"k","text":")" + text16000 + R"(","to":"a1"})"},
      {"check", [&] { (void)api.restrictionCheck("Studio", "claude", std::nullopt); }, kCheckTool,
       R"({"computer":"Studio","harness":"claude"})"},
      {"check a model", [&] { (void)api.restrictionCheck("Studio", "codex", "gpt-5"); }, kCheckTool,
       R"({"computer":"Studio","harness":"codex","model":"gpt-5"})"},
      {"check again", [&] { (void)api.restrictionCheck("k1"); }, kCheckTool, R"({"checkId":"k1"})"},
      {"clear the device",
       [&] { (void)api.setAssistantSettings({std::nullopt, std::nullopt, Device::clear(), std::nullopt}); },
       "velto_conversation_settings", R"({"deviceId":null})"},
      {"settings", [&] { (void)api.setAssistantSettings({true, false, Device::choose("d1"), " Hi "}); },
       "velto_conversation_settings", R"({"deviceId":"d1","follow":true,"instructions":" Hi ","mode":"ask"})"},
      {"asks first", [&] { (void)api.setApproval("a1", true); }, "velto_grant_set",
       R"({"agentId":"a1","approvalMode":"confirm"})"},
      {"acts alone", [&] { (void)api.setApproval("g1", false); }, "velto_grant_set",
       R"({"agentId":"g1","approvalMode":"auto"})"},
  };
  expectSends(cases);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AgentControlsTest, RefusesBrokenControlPreconditionsWithoutSending) {
  const Date epoch{};
  const std::string threeBytes = "\u20ac";
  std::string text16200;
  for (int i = 0; i < 5400; ++i) text16200 += threeBytes;
  const testing::RefusedCase cases[] = {
      {"pause a spaced agent", [&] { (void)api.pause("my agent"); }, "an agent is named by its id or @slug"},
      {"pause until 1970", [&] { (void)api.pause(std::nullopt, epoch); }, "a pause ends at a real time"},
      {"pause with no reason", [&] { (void)api.pause(std::nullopt, std::nullopt, ""); },
       "a reason of at most 2000 characters"},
      {"pause with 2001", [&] { (void)api.pause("a1", std::nullopt, std::string(2001, 'w')); },
       "a reason of at most 2000 characters"},
      {"resume an empty agent", [&] { (void)api.resume(""); }, "an agent is named by its id or @slug"},
      {"wake nobody", [&] { (void)api.wake("", std::nullopt, std::nullopt, std::nullopt); },
       "an agent is named by its id or @slug"},
      {"wake on an empty device", [&] { (void)api.wake("a1", "", std::nullopt, std::nullopt); },
       "a machine is named by its device id"},
      {"wake on a device of 201", [&] { (void)api.wake("a1", std::string(201, 'd'), std::nullopt, std::nullopt); },
       "a machine is named by its device id"},
      {"wake codex without a device", [&] { (void)api.wake("a1", std::nullopt, "codex", std::nullopt); },
       "a harness agents run on, on a machine"},
      {"wake gemini", [&] { (void)api.wake("a1", "d1", "gemini", std::nullopt); },
       "a harness agents run on, on a machine"},
      {"wake for 2001", [&] { (void)api.wake("a1", std::nullopt, std::nullopt, std::string(2001, 'w')); },
       "a reason of at most 2000 characters"},
      {"tell a spaced agent", [&] { (void)api.tell("a b", "Hi", "k"); }, "an agent is named by its id or @slug"},
      {"tell line breaks", [&] { (void)api.tell("a1", "\n\n", "k"); }, "words of at most 16 kB"},
      {"tell 16200 bytes", [&] { (void)api.tell("a1", text16200, "k"); }, "words of at most 16 kB"},
      {"tell without a key", [&] { (void)api.tell("a1", "Hi", ""); }, "a message key"},
      {"tell a key of 201", [&] { (void)api.tell("a1", "Hi", std::string(201, 'k')); }, "a message key"},
      {"check Claude", [&] { (void)api.restrictionCheck("Studio", "Claude", std::nullopt); },
       "a computer and Claude Code or Codex"},
      {"check a computer of 65", [&] { (void)api.restrictionCheck(std::string(65, 'c'), "codex", std::nullopt); },
       "a computer and Claude Code or Codex"},
      {"check no id", [&] { (void)api.restrictionCheck(""); }, "a check by its id"},
      {"check an id of 65", [&] { (void)api.restrictionCheck(std::string(65, 'k')); }, "a check by its id"},
      {"keep only", [&] { (void)api.setAssistantSettings({}); }, "a change changes something, within its bounds"},
      {"instructions of 4001",
       [&] { (void)api.setAssistantSettings({true, std::nullopt, Device::keep(), std::string(4001, 'i')}); },
       "a change changes something, within its bounds"},
      {"an empty device",
       [&] { (void)api.setAssistantSettings({true, std::nullopt, Device::choose(""), std::nullopt}); },
       "a change changes something, within its bounds"},
      {"approval of 41", [&] { (void)api.setApproval(std::string(41, 'a'), true); },
       "an agent's id or its grant's"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(AgentControlsTest, ReadsRestrictionChecks) {
  core.on("POST", testing::toolPath(kCheckTool),
          FakeCoreServer::inTurn(
              {Reply::json(R"({"check":{"id":"k1","state":"failed","words":"No.","extraTools":["a"]}})"),
               Reply::json(R"({"check":{"id":"k2","state":"passed","words":"Yes."}})"),
               Reply::json(R"({"check":{"id":"k1","state":"gone","words":"No."}})"),
               Reply::json(R"({"check":null})")}));
  const RestrictionCheck check = api.restrictionCheck("Studio", "codex", std::nullopt);
  EXPECT_EQ(check, (RestrictionCheck{"k1", RestrictionCheck::State::failed, "No.", std::nullopt,
                                     std::nullopt, std::nullopt, {"a"}}));
  const auto refused = testing::throwsUnreadable(kCheckTool);
  EXPECT_THAT([&] { (void)api.restrictionCheck("k1"); }, refused);
  EXPECT_THAT([&] { (void)api.restrictionCheck("k1"); }, refused);
  EXPECT_THAT([&] { (void)api.restrictionCheck("Studio", "claude", std::nullopt); }, refused);
}

TEST_F(AgentControlsTest, ReadsWakesAndSettingsAndGivesOtherAnswersAsSent) {
  answer("velto_agent_wake", R"({"delivery":"now","cycle":{"cycleId":"c1"}})");
  EXPECT_EQ(api.wake("a1", std::nullopt, std::nullopt, std::nullopt).run()->id, "c1");
  answer("velto_conversation_settings", R"({"settings":{"follow":false}})");
  EXPECT_EQ(api.setAssistantSettings({false, std::nullopt, Device::keep(), std::nullopt}).follow, false);
  answer("velto_agent_pause", R"({"paused":["a1"]})");
  EXPECT_EQ(api.pause("a1"), JSONValue::parse(R"({"paused":["a1"]})"));
  answer("velto_agent_wake", R"({"delivery":5})");
  EXPECT_THAT([&] { (void)api.wake("a1", std::nullopt, std::nullopt, std::nullopt); },
              testing::throwsUnreadable("velto_agent_wake"));
}

}  // namespace
}  // namespace velto
