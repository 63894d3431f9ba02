#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "client/agents/agents_api.h"
#include "client/agents/agent_edit.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kFile = "VeltoClient/agents_api_edit.cpp";

using AgentEditTest = testing::AgentsAPITest;

TEST_F(AgentEditTest, SpreadsTheEditIntoItsInput) {
  answer("velto_agent_edit", R"({"revision":4})");
  AgentEdit clears = AgentEdit::make({});
  clears.clearsSchedule = true;
  const AgentEdit full = AgentEdit::make({.purpose = " Sort mail ",
                                          .responsibilities = "Answer Ann",
                                          .schedule = AgentSchedule::make("FREQ=DAILY", "Daily", "owner", std::nullopt),
                                          .budget = std::map<std::string, std::int64_t>{{"runsPerDay", 0}},
                                          .wakeByPeers = true, .twoWay = false});
  const testing::SendCase cases[] = {
      {"remove the schedule",
       [&] { (void)api.edit({.agent = "a1", .revision = 0, .change = clears}); },
       "velto_agent_edit",
       R"({"agent":"a1","expectedRevision":0,"schedule":null})"},
      {"a dry run with a reason",
       [&] { (void)api.edit({.agent = "@scout", .revision = 3, .change = clears, .why = "", .dryRun = true}); },
       "velto_agent_edit",
       R"({"agent":"@scout","dryRun":true,"expectedRevision":3,"schedule":null,"why":""})"},
      {"every field", [&] { (void)api.edit({.agent = "a1", .revision = 3, .change = full}); }, "velto_agent_edit",
       R"({"agent":"a1","budget":{"runsPerDay":0},"expectedRevision":3,"purpose":" Sort mail ","responsibilities":"Answer Ann",)"
       R"("schedule":{"rrule":"FREQ=DAILY","tz_mode":"owner","words":"Daily"},"twoWay":false,"wakeByPeers":true})"},
  };
  expectSends(cases);
  answer("velto_agent_edit", R"({"revision":5,"dryRun":false,"changes":{"two_way":false,"purpose":"x"}})");
  EXPECT_THAT(api.edit({.agent = "a1", .revision = 4, .change = full}).changed, ElementsAre("purpose", "twoWay"));
  answer("velto_agent_edit", R"({"revision":"5"})");
  EXPECT_THAT([&] { (void)api.edit({.agent = "a1", .revision = 4, .change = full}); },
              testing::throwsUnreadable("velto_agent_edit"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AgentEditTest, RefusesBrokenEditsWithoutSending) {
  AgentEdit both = AgentEdit::make({.schedule = AgentSchedule::make("FREQ=DAILY", "d", "owner", std::nullopt)});
  both.clearsSchedule = true;
  AgentEdit negative = AgentEdit::make({.purpose = "p"});
  negative.budget = std::map<std::string, std::int64_t>{{"runs", -1}};
  const AgentEdit purpose = AgentEdit::make({.purpose = "p"});
  const testing::RefusedCase cases[] = {
      {"a spaced agent",
       [&] { (void)api.edit({.agent = "a 1", .revision = 0, .change = purpose}); },
       "an agent is named by its id or @slug"},
      {"revision -1",
       [&] { (void)api.edit({.agent = "a1", .revision = -1, .change = purpose}); },
       "a revision is not negative"},
      {"an empty edit",
       [&] { (void)api.edit({.agent = "a1", .revision = 0, .change = AgentEdit::make({})}); },
       "an edit changes something"},
      {"a negative limit",
       [&] { (void)api.edit({.agent = "a1", .revision = 0, .change = negative}); },
       "limits are whole numbers, not negative"},
      {"a reason of 2001",
       [&] { (void)api.edit({.agent = "a1", .revision = 0, .change = purpose, .why = std::string(2001, 'w')}); },
       "a reason of at most 2000 characters"},
      {"set and removed",
       [&] { (void)api.edit({.agent = "a1", .revision = 0, .change = both}); },
       "a schedule is set or removed, not both"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

}  // namespace
}  // namespace velto
