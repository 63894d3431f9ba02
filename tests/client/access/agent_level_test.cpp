/*
 * Checks the levels an agent can have and how AgentLevel::read takes one from JSON. A level is
 * readable when its raw value is known or when it at least brings a name, so a level this client
 * doesn't know can still be shown. The caller chooses which member holds the reason.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/access/agent_level.h"
#include "client/core/json_value.h"
#include "tests/client/access/access_test_json.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using testing::accented;

TEST(AgentLevel, NamesAndRawValuesOfEveryLevelInRankOrder) {
  const struct {
    AgentLevel::ID id;
    const char* raw;
    const char* name;
  } cases[] = {
      {AgentLevel::ID::off, "off", "Off"},
      {AgentLevel::ID::here, "here", "Here"},
      {AgentLevel::ID::memory, "memory", "Memory"},
      {AgentLevel::ID::folders, "folders", "Folders"},
      {AgentLevel::ID::fullComputer, "full_computer", "Full computer"},
  };
  // allCases must list the levels from lowest to highest, and the loop compares by position, so
  // the table above has to keep the same order.
  const auto all = allCases<AgentLevel::ID>();
  // Fatal, because the loop indexes cases by the size of all and would run past the table if there
  // were more levels than rows.
  ASSERT_EQ(all.size(), std::size(cases));
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(cases[i].raw);
    EXPECT_EQ(all[i], cases[i].id);
    EXPECT_EQ(rawValue(cases[i].id), cases[i].raw);
    EXPECT_EQ(name(cases[i].id), cases[i].name);
  }
}

TEST(AgentLevel, ReadsALevelUnderTheCallersWhyKey) {
  ScopedContractRecorder contracts;
  // The name is trimmed first, so a blank one counts as missing and the level's own name takes its
  // place. An unknown level has no name to fall back on and is refused without one. Both reasons
  // are present in the two whyKey cases, which shows that the other key is not consulted.
  const struct {
    const char* name;
    const char* json;
    const char* whyKey;
    std::optional<AgentLevel> expected;
  } cases[] = {
      {"known level, its own name", R"({"level":"full_computer"})", "why",
       AgentLevel{AgentLevel::ID::fullComputer, "Full computer", std::nullopt, std::nullopt}},
      {"server's name wins", R"({"level":"here","levelName":" Nearby ","levelWords":"Only here"})",
       "why", AgentLevel{AgentLevel::ID::here, "Nearby", "Only here", std::nullopt}},
      {"unknown level with a name", R"({"level":"galaxy","levelName":"Everywhere"})", "why",
       AgentLevel{std::nullopt, "Everywhere", std::nullopt, std::nullopt}},
      {"blank name falls back", R"({"level":"memory","levelName":"  "})", "why",
       AgentLevel{AgentLevel::ID::memory, "Memory", std::nullopt, std::nullopt}},
      {"levelWhy for the spaces area", R"({"level":"off","levelWhy":"Paused","why":"Other"})",
       "levelWhy", AgentLevel{AgentLevel::ID::off, "Off", std::nullopt, "Paused"}},
      {"why for the agents area", R"({"level":"off","levelWhy":"Paused","why":"Other"})", "why",
       AgentLevel{AgentLevel::ID::off, "Off", std::nullopt, "Other"}},
      {"level in another case", R"({"level":"Here"})", "why", std::nullopt},
      {"unknown level, no name", R"({"level":"galaxy"})", "why", std::nullopt},
      {"nothing", "{}", "why", std::nullopt},
      {"not an object", R"("here")", "why", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AgentLevel::read(JSONValue::parse(c.json), c.whyKey), c.expected);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(AgentLevel, CutsItsTextsToWholeCharacters) {
  const JSONValue json = JSONValue::Object{{"level", "here"},
                                           {"levelName", accented(45)},
                                           {"levelWords", accented(501)},
                                           {"why", accented(1001)}};
  // The limits count characters, not bytes: 40 of these take 80 bytes in UTF-8. Too long a text is
  // cut and the level is still read.
  const auto level = AgentLevel::read(json, "why");
  ASSERT_TRUE(level.has_value());
  EXPECT_EQ(level->name, accented(40));
  EXPECT_EQ(level->words, accented(500));
  EXPECT_EQ(level->why, accented(1000));
}

}  // namespace
}  // namespace velto
