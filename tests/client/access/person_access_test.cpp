/*
 * Checks how the two directions of access between people's agents are read from JSON built in
 * memory, with no server involved. Small helpers build a valid agent and a valid direction, and
 * each test then changes or adds members to show one rule. Reading is lenient inside a direction:
 * long texts are cut and agents that don't qualify are left out. It is strict about the frame:
 * without a heading, or without either direction, the result is nullopt.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/access/person_access.h"
#include "client/core/json_value.h"
#include "tests/client/access/access_test_json.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using testing::accented;

JSONValue agentJSON(const std::string& id, const std::string& name = "Scout",
                    const std::string& level = "here") {
  return JSONValue::Object{{"agentId", id}, {"name", name}, {"level", level}};
}

// Takes the agents by value, so a long list can be moved in.
JSONValue directionJSON(JSONValue::Array agents, const std::string& heading = "They can ask") {
  return JSONValue::Object{{"heading", heading}, {"agents", std::move(agents)}};
}

TEST(AccessDirection, ReadsTheFirstFiftyAgentsEachOnce) {
  ScopedContractRecorder contracts;
  JSONValue::Array agents;
  agents.push_back(agentJSON("a1", "First"));
  agents.push_back(agentJSON("a1", "Second of a1"));
  // From here to the bare text, each element fails in its own way: an id of 201, no name, an
  // unknown level, and no object at all. They are skipped without failing the direction.
  agents.push_back(agentJSON(std::string(201, 'x')));
  agents.push_back(JSONValue::Object{{"agentId", "no-name"}, {"level", "here"}});
  agents.push_back(agentJSON("no-level", "Scout", "galaxy"));
  agents.push_back("a text");
  // Fills up to 60 elements, named by their index. Of elements 0 to 5 only the first "a1" is kept,
  // and n6 to n49 add 44, which makes 45.
  for (std::size_t i = agents.size(); i < 60; ++i) agents.push_back(agentJSON("n" + std::to_string(i)));
  // The two leading spaces show that trimming comes before cutting: cut first, they would use up
  // two of the 200 places.
  JSONValue json = directionJSON(std::move(agents), "  " + accented(201));
  json.object()->insertOrAssign("sentence", accented(1001));

  const auto direction = AccessDirection::read(json);
  ASSERT_TRUE(direction.has_value());
  EXPECT_EQ(direction->heading, accented(200));
  EXPECT_EQ(direction->sentence, accented(1000));
  // Of the first 50 elements, six do not count: a repeat, four unreadable, one text.
  ASSERT_EQ(direction->agents.size(), 45u);
  // The first of two agents with the same id wins, so the name is "First". The level's own name,
  // "Here", is filled in although the JSON gives only "here".
  EXPECT_EQ(direction->agents.front(),
            (AccessAgentLevel{"a1", "First",
                              {AgentLevel::ID::here, "Here", std::nullopt, std::nullopt}}));
  // The limit counts elements looked at, not agents kept: n50 is not read even though earlier
  // elements were dropped.
  EXPECT_EQ(direction->agents.back().id, "n49");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(AccessDirection, ReadsAnAgentsWhyUnderWhy) {
  JSONValue agent = agentJSON("a1");
  // Both members are present, so the test fails if the reader takes the reason from "levelWhy".
  agent.object()->insertOrAssign("why", "You shared it");
  agent.object()->insertOrAssign("levelWhy", "Not this");
  const auto direction = AccessDirection::read(directionJSON({agent}));
  ASSERT_TRUE(direction.has_value());
  EXPECT_THAT(direction->agents,
              ElementsAre(Field(&AccessAgentLevel::level,
                                Field(&AgentLevel::why, std::optional<std::string>(
                                                            "You shared it")))));
}

TEST(PersonAccess, NeedsBothDirections) {
  // The second direction has no agents, which is allowed; only its heading is required.
  const JSONValue both = JSONValue::Object{{"canAskYours", directionJSON({agentJSON("a1")})},
                                           {"letsYouAsk", directionJSON({}, "You can ask")},
                                           {"less", accented(501)}};
  const auto access = PersonAccess::read(both);
  ASSERT_TRUE(access.has_value());
  EXPECT_EQ(access->canAskYours.agents.size(), 1u);
  EXPECT_EQ(access->letsYouAsk.heading, "You can ask");
  EXPECT_EQ(access->less, accented(500));

  // Each value lacks just one thing that is needed, and a single bad direction makes the whole
  // result nullopt rather than half an answer.
  const struct {
    const char* name;
    JSONValue json;
  } unreadable[] = {
      {"no letsYouAsk", JSONValue::Object{{"canAskYours", directionJSON({})}}},
      {"a direction without heading",
       JSONValue::Object{{"canAskYours", directionJSON({})},
                         {"letsYouAsk", JSONValue::Object{{"agents", JSONValue::Array{}}}}}},
      {"a blank heading",
       JSONValue::Object{{"canAskYours", directionJSON({}, " \n")},
                         {"letsYouAsk", directionJSON({})}}},
      {"a direction that is a text",
       JSONValue::Object{{"canAskYours", "open"}, {"letsYouAsk", directionJSON({})}}},
      {"not an object", JSONValue::Array{}},
  };
  for (const auto& c : unreadable) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PersonAccess::read(c.json), std::nullopt);
  }
  // An absent value is accepted as input and reads as nothing.
  EXPECT_EQ(PersonAccess::read(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace velto
