/*
 * Checks how an agent's reading is fetched and changed, through calls on `api` answered by canned
 * tool replies. A good call is judged by the JSON body it sent and by what was read from the
 * answer. A broken change is judged by the contract violation it reports and by the absence of any
 * request.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/agents/agents_api.h"
#include "client/agents/agent_reading.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto {
namespace {

using AgentReadingAPITest = testing::AgentsAPITest;

TEST_F(AgentReadingAPITest, AsksForTheChoicesAndSetsTheReading) {
  answer("velto_agent_show", R"({"agent":{"id":"a1"},"reading":{"mode":"some"},"readingChoices":{"choices":[]}})");
  EXPECT_EQ(api.readingChoices("@scout").reading->mode, AgentReading::Mode::some);
  EXPECT_EQ(onlyBody("velto_agent_show"), R"({"agent":"@scout","readingChoices":true})");
  // Drops the recorded show request, so the next body check sees the request of setReading alone.
  core.clearRequests();
  answer("velto_agent_reading", R"({"reading":{"mode":"some","words":["Reads Ops"]}})");
  AgentReadingChange change = AgentReadingChange::make("a1", AgentReading::Mode::some);
  change.spaces = {"s1"};
  // 1714558830 is 37230 seconds past midnight UTC on 1 May 2024, which gives the 10:20:30Z
  // expected in the body.
  change.until = Date(std::chrono::seconds(1714558830));
  EXPECT_THAT(api.setReading(change).words, ::testing::ElementsAre("Reads Ops"));
  EXPECT_EQ(onlyBody("velto_agent_reading"), R"({"agent":"a1","read":"some","spaces":["s1"],"until":"2024-05-01T10:20:30Z"})");
  // The change is the one accepted above, so the failure comes from the answer: "Some" with a
  // capital is not a mode.
  answer("velto_agent_reading", R"({"reading":{"mode":"Some"}})");
  EXPECT_THAT([&] { (void)api.setReading(change); }, testing::throwsUnreadable("velto_agent_reading"));
}

// A change of `agent` to `read`, made without make's report.
AgentReadingChange changeOf(const char* agent, AgentReading::Mode read) {
  // Setting the members directly lets a broken agent such as "a 1" get as far as setReading, whose
  // own refusal is then the one counted.
  AgentReadingChange change;
  change.agent = agent;
  change.read = read;
  return change;
}

TEST_F(AgentReadingAPITest, RefusesBrokenChangesWithoutSending) {
  AgentReadingChange datesOnly = changeOf("a1", AgentReading::Mode::some);
  // Second 0 is still a date that is set, but a date alone does not make a selection.
  datesOnly.since = Date(std::chrono::seconds(0));
  AgentReadingChange tooMany = changeOf("a1", AgentReading::Mode::some);
  tooMany.views = std::vector<std::string>(51, "v");
  AgentReadingChange tooManyOriginals = changeOf("a1", AgentReading::Mode::some);
  tooManyOriginals.originals = std::vector<std::string>(201, "o");
  const AgentReadingChange spaced = changeOf("a 1", AgentReading::Mode::all);
  // Each case names its file because agent names are checked in agents_api_reading.cpp, while
  // selections and bounds are checked in agent_reading.cpp.
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* phrase;
    const char* file;
  } const cases[] = {
      {"choices of a spaced agent", [&] { (void)api.readingChoices("a 1"); }, "an agent is named by its id or @slug",
       "VeltoClient/agents_api_reading.cpp"},
      {"a spaced agent", [&] { (void)api.setReading(spaced); }, "an agent is named by its id or @slug",
       "VeltoClient/agents_api_reading.cpp"},
      {"dates only", [&] { (void)api.setReading(datesOnly); }, "a selection names something to read",
       "VeltoClient/agent_reading.cpp"},
      {"51 views", [&] { (void)api.setReading(tooMany); }, "within the tool's bounds", "VeltoClient/agent_reading.cpp"},
      {"201 originals", [&] { (void)api.setReading(tooManyOriginals); }, "within the tool's bounds",
       "VeltoClient/agent_reading.cpp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Violations pile up across the cases, so each call is measured against the count before it
    // and has to add exactly one.
    const std::size_t before = contracts.violations().size();
    EXPECT_TRUE(testing::failureOf<UnexpectedFailure>(c.call).has_value());
    ASSERT_EQ(contracts.violations().size(), before + 1);
    EXPECT_THAT(contracts.violations().back(), IsViolation(ContractKind::precondition, c.phrase, c.file));
  }
  EXPECT_EQ(core.requestCount(), 0u);
}

}  // namespace
}  // namespace velto
