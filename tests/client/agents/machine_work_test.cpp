/*
 * Covers the work settings read from JSON and the change object that alters them. Reading fills
 * gaps with permissive defaults, but a wrongly typed entry in agentsOff fails the decode. Building
 * a change is lenient: a broken rule is reported to the contract recorder and the value is kept as
 * given, so the tests check both the value and the report.
 */
#include "client/agents/machine_work.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/stored_form.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(MachineWork, ReadsDefaultsAndAgentsOff) {
  const auto empty = StoredForm::decodeJSON<MachineWork>("{}");
  EXPECT_TRUE(empty.takesAssistant());
  EXPECT_TRUE(empty.wakesSessions());
  EXPECT_FALSE(empty.isPaused());
  EXPECT_EQ(empty.pausedUntilDate(), std::nullopt);
  EXPECT_TRUE(empty.runs("scout"));

  const auto work = StoredForm::decodeJSON<MachineWork>(
      R"({"assistant":false,"wakes":false,"paused":true,"agentsOff":["@Scout"],)"
      R"("pausedUntil":"2026-03-01T00:00:00Z","pausedAt":null})");
  EXPECT_FALSE(work.takesAssistant());
  EXPECT_FALSE(work.wakesSessions());
  EXPECT_TRUE(work.isPaused());
  EXPECT_TRUE(work.pausedUntilDate().has_value());
  // Names are matched without regard to case, but the @ counts: "@scout" meets the stored "@Scout"
  // and is off, while "scout" meets nothing and still runs.
  EXPECT_FALSE(work.runs("@scout"));
  EXPECT_TRUE(work.runs("scout"));
  EXPECT_THROW((void)StoredForm::decodeJSON<MachineWork>(R"({"agentsOff":[1]})"), DecodingError);
}

TEST(MachineWorkChange, ReportsBrokenRulesAndKeepsTheValue) {
  ScopedContractRecorder contracts;
  using Switch = MachineWorkChange::Switch;
  const Switch spaced = Switch::make("my agent", true);
  EXPECT_EQ(spaced.agent, "my agent");
  // Scout and scout count as one agent, so this breaks the rule of naming each agent once, yet
  // both switches stay.
  const auto twice = MachineWorkChange::make(std::nullopt, std::nullopt,
                                             {Switch::make("Scout", true), Switch::make("scout", false)});
  EXPECT_EQ(twice.agents.size(), 2u);
  EXPECT_FALSE(twice.namesEachAgentOnce());
  // One over the limit of 500, and every entry names the same agent, so this single call yields
  // the last two violations below, the size first.
  const auto many = MachineWorkChange::make(
      std::nullopt, std::nullopt, std::vector<Switch>(501, Switch{"a", true}));
  EXPECT_EQ(many.agents.size(), 501u);
  const char* file = "VeltoClient/machine_work.cpp";
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "an agent is named by its id or @slug", file),
                          IsViolation(ContractKind::precondition, "each agent once", file),
                          IsViolation(ContractKind::precondition, "at most 500 agents", file),
                          IsViolation(ContractKind::precondition, "each agent once", file)));
  EXPECT_TRUE(MachineWorkChange{}.isEmpty());
  // A false is a value to send, unlike nullopt, so it alone makes the change non-empty.
  EXPECT_FALSE((MachineWorkChange{false, std::nullopt, {}}).isEmpty());
}

}  // namespace
}  // namespace velto
