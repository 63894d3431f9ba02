/*
 * Checks how a space is read from JSON, alone and in a list, and which rules hold when one is made
 * directly. Reading is lenient with optional members, which are trimmed, cut or dropped, but a
 * space without a usable id and name is refused. AgentSpace::make does not repair its arguments:
 * it reports broken rules as contract violations, which a recorder collects. A list keeps one
 * space for each id and splits them by whether the agent is in them.
 */
#include "client/agents/agent_space.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The source path expected in each recorded violation, so it must change if the checks move to
// another file.
constexpr const char* kFile = "VeltoClient/agent_space.cpp";

std::optional<AgentSpace> readSpace(const std::string& json) { return AgentSpace::read(JSONValue::parse(json)); }

// An id has 1 to 40 characters and no space, though a tab is accepted.
TEST(AgentSpace, TellsSpaceIDs) {
  EXPECT_TRUE(AgentSpace::isID(std::string(40, 's')));
  EXPECT_TRUE(AgentSpace::isID("s\t1"));
  EXPECT_FALSE(AgentSpace::isID(""));
  EXPECT_FALSE(AgentSpace::isID(std::string(41, 's')));
  EXPECT_FALSE(AgentSpace::isID("s 1"));
}

// Numbers and strings stand for each other here: spaceId 12 becomes "12" and people "7" becomes 7.
// Long texts are cut, the title from 130 to 120 and the warning from 500 to 400.
TEST(AgentSpace, ReadsASpaceTheAgentIsIn) {
  const auto space = readSpace(R"({"spaceId":12,"name":" Team ","people":"7","here":true,"level":"here","paused":false,
      "asksForMe":true,"asksForMeTitle":")" + std::string(130, 't') + R"(","asksForMeWords":{"off":"Off.","on":"On."},
      "warning":")" + std::string(500, 'w') + R"(","peopleNames":["Ann"," ","Bo",")" + std::string(81, 'n') + R"(","Cy","Di","Ed","Fa"]})");
  ASSERT_TRUE(space.has_value());
  EXPECT_EQ(space->id, "12");
  EXPECT_EQ(space->name, "Team");
  EXPECT_EQ(space->people, 7);
  ASSERT_TRUE(space->level.has_value());
  EXPECT_EQ(space->level->id, AgentLevel::ID::here);
  ASSERT_TRUE(space->asksForMe.has_value());
  EXPECT_EQ(space->asksForMe->title, std::string(120, 't'));
  EXPECT_EQ(space->warning, std::string(400, 'w'));
  EXPECT_EQ(space->paused, false);
  // The blank name and the one of 81 characters are dropped before counting, and of the six left
  // the first four are kept.
  EXPECT_THAT(space->peopleNames, ElementsAre("Ann", "Bo", "Cy", "Di"));
}

// "here" must be a real true, so "yes" counts as not there. The level, pause, requests, warning
// and names are then dropped though they are well formed, and the negative count of people is
// dropped as well.
TEST(AgentSpace, KeepsOnlyTheBasicsOfASpaceTheAgentIsNotIn) {
  const auto space = readSpace(R"({"spaceId":"s1","name":"Team","people":-3,"here":"yes","level":"here","paused":true,
      "asksForMe":true,"asksForMeTitle":"T","asksForMeWords":{"off":"Off.","on":"On."},"warning":"W","peopleNames":["Ann"]})");
  EXPECT_EQ(space, AgentSpace::make("s1", "Team", std::nullopt, false, std::nullopt, std::nullopt, std::nullopt,
                                    std::nullopt, {}));
  // Without words for "on" the request setting is dropped, but the space still reads.
  const auto noOn = readSpace(R"({"spaceId":"s1","name":"T","here":true,"asksForMe":true,"asksForMeTitle":"T","asksForMeWords":{"off":"O"}})");
  EXPECT_EQ(noOn->asksForMe, std::nullopt);
  for (const std::string& json : {std::string(R"({"name":"T"})"), R"({"spaceId":")" + std::string(41, 's') + R"(","name":"T"})",
                                  std::string(R"({"spaceId":"s1","name":" "})"), std::string(R"("s1")")}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(readSpace(json), std::nullopt);
  }
}

TEST(AgentSpace, MakeReportsItsRules) {
  // Must be in place before the calls below, whose violations it collects.
  ScopedContractRecorder contracts;
  (void)AgentSpace::make("s 1", "", -1, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                         std::vector<std::string>(7, "n"));
  (void)AgentAsksForMe::make(true, "", "off", "on");
  // The first call breaks three rules and reports each of them, in this order; seven names are too
  // many. The fourth comes from the empty title.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a space has an id and a name", kFile),
                          IsViolation(ContractKind::precondition, "a count of people", kFile),
                          IsViolation(ContractKind::precondition, "a few names, each said", kFile),
                          IsViolation(ContractKind::precondition, "a title, and words for both states", kFile)));
}

// The second "s1" is dropped, so the name stays "One", and the entry without an id is skipped.
TEST(AgentSpaces, ReadsEachSpaceOnceAndSplitsThem) {
  const auto spaces = AgentSpaces::read(JSONValue::parse(
      R"({"spaces":[{"spaceId":"s1","name":"One","here":true},{"spaceId":"s2","name":"Two"},{"spaceId":"s1","name":"Again"},{"x":1}]})"));
  ASSERT_TRUE(spaces.has_value());
  ASSERT_EQ(spaces->spaces.size(), 2u);
  EXPECT_EQ(spaces->spaces[0].name, "One");
  EXPECT_EQ(spaces->here().size(), 1u);
  EXPECT_EQ(spaces->others()[0].id, "s2");
  // An empty list is a valid answer, unlike a missing or mistyped one.
  const auto empty = AgentSpaces::read(JSONValue::parse(R"({"spaces":[]})"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_THAT(empty->here(), IsEmpty());
  for (const char* json : {R"({})", R"({"spaces":{}})", R"([])"}) {
    EXPECT_EQ(AgentSpaces::read(JSONValue::parse(json)), std::nullopt) << json;
  }
}

}  // namespace
}  // namespace velto
