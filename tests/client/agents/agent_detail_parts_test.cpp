/*
 * Checks the small readers that turn parts of an agent's JSON into values. They share a lenient
 * style: a member of the wrong type counts as absent, and a part lacking what it cannot do without
 * reads as nothing instead of throwing. What is essential differs by part, and so does trimming,
 * so the tables pin both down. The key rewriting tested first brings camel-case and snake-case
 * names to one spelling.
 */
#include "client/agents/agent_detail_parts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "client/core/json_value.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

// An underscore goes before an upper-case letter even at the start, so "MaxRuns" becomes
// "_max_runs". Letters beyond ASCII count too, and a key already in snake case is unchanged, so
// two spellings can end up as one key.
TEST(SnakeCaseKey, RewritesEachUpperCaseLetter) {
  ScopedContractRecorder contracts;
  const struct {
    const char* key;
    const char* snake;
  } cases[] = {{"runsPerHour", "runs_per_hour"}, {"runs_per_hour", "runs_per_hour"},
               {"MaxRuns", "_max_runs"},         {"aB1C", "a_b1_c"},
               {"ÉtéX", "_été_x"},               {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(snakeCaseKey(c.key), c.snake);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(AgentCadence, NeedsARuleOrWords) {
  const struct {
    const char* json;
    std::optional<AgentCadence> cadence;
  } cases[] = {
      {R"({"tzMode":"local"})", std::nullopt},
      {R"({"rrule":"  FREQ=DAILY ","words":"  "})", AgentCadence{"FREQ=DAILY", std::nullopt, std::nullopt, std::nullopt}},
      {R"({"words":" Every day ","tzMode":" local ","zone":5})",
       AgentCadence{std::nullopt, " local ", std::nullopt, "Every day"}},
      {R"("daily")", std::nullopt},
  };
  // A time zone mode alone is no cadence. The rule and the words are trimmed and a blank one is
  // absent, but the mode keeps its spaces.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(AgentCadence::read(JSONValue::parse(c.json)), c.cadence);
  }
}

TEST(AgentSkill, ReadsAnyObject) {
  // An empty object is still a skill, unlike the other parts here; just a value that is not an
  // object gives nothing.
  EXPECT_EQ(AgentSkill::read(JSONValue::parse("{}")), AgentSkill{});
  EXPECT_EQ(AgentSkill::read(JSONValue::parse("\"skill\"")), std::nullopt);
  EXPECT_EQ(AgentSkill::read(JSONValue::parse(
                R"({"version":3,"skillName":" Mail ","description":" ","git":{"repo":" org/mail "}})")),
            (AgentSkill{3, "Mail", std::nullopt, "org/mail"}));
  EXPECT_EQ(AgentSkill::read(JSONValue::parse(R"({"version":"3","skillName":7})")), AgentSkill{});
}

TEST(AgentBudgetUse, ReadsAndMeasures) {
  const struct {
    const char* json;
    std::optional<AgentBudgetUse> use;
  } cases[] = {
      {R"({"used":-2,"cap":5})", AgentBudgetUse{0, 5}},
      {R"({"used":2,"cap":0})", std::nullopt},
      {R"({"used":2.5,"cap":5})", std::nullopt},
      {R"({"used":"2","cap":5})", std::nullopt},
      {R"({"cap":5})", std::nullopt},
  };
  // Negative use is raised to 0, but a cap of 0 refuses the whole reading, as do fractions and
  // numbers sent as text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(AgentBudgetUse::read(JSONValue::parse(c.json)), c.use);
  }
  // A cap of 0 gives 0 instead of a division by zero, and 5 of 4 is held at 1. There is no lower
  // limit: -1 of 4 gives -0.25, so it is the reader that keeps negative use out.
  EXPECT_EQ((AgentBudgetUse{5, 0}).fraction(), 0.0);
  EXPECT_EQ((AgentBudgetUse{5, 4}).fraction(), 1.0);
  EXPECT_EQ((AgentBudgetUse{1, 4}).fraction(), 0.25);
  EXPECT_EQ((AgentBudgetUse{-1, 4}).fraction(), -0.25);
}

TEST(AgentProgress, NeedsAStateAndASummary) {
  const struct {
    const char* json;
    std::optional<AgentProgress> progress;
  } cases[] = {
      {R"({"state":"working","summary":"  Sorting mail \n","needsOwner":true})",
       AgentProgress{"working", "Sorting mail", true, std::nullopt}},
      {R"({"state":"working","summary":"x","needsOwner":"true","nextAt":"2026-03-01T00:00:00Z"})",
       AgentProgress{"working", "x", false,
                     Date(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1})}},
      {R"({"state":"","summary":"x"})", std::nullopt},
      {R"({"state":" ","summary":"x"})", AgentProgress{" ", "x", false, std::nullopt}},
      {R"({"state":"working","summary":"  "})", std::nullopt},
      {R"({"summary":"x"})", std::nullopt},
  };
  // The state is tested for emptiness untrimmed, so " " passes, while the summary is trimmed
  // first. The text "true" does not set needsOwner.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(AgentProgress::read(JSONValue::parse(c.json)), c.progress);
  }
}

}  // namespace
}  // namespace velto
