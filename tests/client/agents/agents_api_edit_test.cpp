#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "client/agents/agents_api.h"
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
      {"remove the schedule", [&] { (void)api.edit("a1", 0, clears); }, "velto_agent_edit",
       R"({"agent":"a1","expectedRevision":0,"schedule":null})"},
      {"a dry run with a reason", [&] { (void)api.edit("@scout", 3, clears, "", true); }, "velto_agent_edit",
       R"({"agent":"@scout","dryRun":true,"expectedRevision":3,"schedule":null,"why":""})"},
      {"every field", [&] { (void)api.edit("a1", 3, full); }, "velto_agent_edit",
       R"({"agent":"a1","budget":{"runsPerDay":0},"expectedRevision":3,"purpose":" Sort mail ","responsibilities":"Answer Ann",)"
       R"("schedule":{"rrule":"FREQ=DAILY","tz_mode":"owner","words":"Daily"},"twoWay":false,"wakeByPeers":true})"},
  };
  expectSends(cases);
  answer("velto_agent_edit", R"({"revision":5,"dryRun":false,"changes":{"two_way":false,"purpose":"x"}})");
  EXPECT_THAT(api.edit("a1", 4, full).changed, ElementsAre("purpose", "twoWay"));
  answer("velto_agent_edit", R"({"revision":"5"})");
  EXPECT_THAT([&] { (void)api.edit("a1", 4, full); }, testing::throwsUnreadable("velto_agent_edit"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AgentEditTest, RefusesBrokenEditsWithoutSending) {
  AgentEdit both = AgentEdit::make({.schedule = AgentSchedule::make("FREQ=DAILY", "d", "owner", std::nullopt)});
  both.clearsSchedule = true;
  AgentEdit negative = AgentEdit::make({.purpose = "p"});
  negative.budget = std::map<std::string, std::int64_t>{{"runs", -1}};
  const AgentEdit purpose = AgentEdit::make({.purpose = "p"});
  const testing::RefusedCase cases[] = {
      {"a spaced agent", [&] { (void)api.edit("a 1", 0, purpose); }, "an agent is named by its id or @slug"},
      {"revision -1", [&] { (void)api.edit("a1", -1, purpose); }, "a revision is not negative"},
      {"an empty edit", [&] { (void)api.edit("a1", 0, AgentEdit::make({})); }, "an edit changes something"},
      {"a negative limit", [&] { (void)api.edit("a1", 0, negative); }, "limits are whole numbers, not negative"},
      {"a reason of 2001", [&] { (void)api.edit("a1", 0, purpose, std::string(2001, 'w')); },
       "a reason of at most 2000 characters"},
      {"set and removed", [&] { (void)api.edit("a1", 0, both); }, "a schedule is set or removed, not both"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

}  // namespace
}  // namespace velto
