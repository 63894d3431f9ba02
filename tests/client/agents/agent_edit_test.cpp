/*
 * Checks what is sent to change an agent, namely a schedule and an edit, and the answer that comes
 * back. Both make functions report broken rules to the contract recorder but return the value as
 * built, without shortening or repairing it. An edit tells unset from set by presence, so false
 * and 0 are real changes. The answer maps the server's change names onto the names an edit uses,
 * is lenient about the content of rules and schedule, and throws on a revision or dry-run flag of
 * the wrong type.
 */
#include "client/agents/agent_edit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "client/core/stored_form.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The expected source of the violations, compared along with the kind and the phrase.
constexpr const char* kFile = "VeltoClient/agent_edit.cpp";

TEST(AgentSchedule, KeepsAZoneOnlyForAFixedSchedule) {
  ScopedContractRecorder contracts;
  // A zone passed with the "owner" mode is dropped silently: the recorder must still be empty at
  // the end, and the JSON has no zone member.
  const auto owner = AgentSchedule::make("FREQ=DAILY;BYHOUR=9", "Every day at nine", "owner", "Europe/Paris");
  EXPECT_EQ(owner.zone, std::nullopt);
  EXPECT_EQ(owner.encoded().encoded(), R"({"rrule":"FREQ=DAILY;BYHOUR=9","tz_mode":"owner","words":"Every day at nine"})");
  const auto fixed = AgentSchedule::make("FREQ=WEEKLY;BYDAY=MO", "Mondays", "fixed", "Europe/Paris");
  EXPECT_EQ(fixed.encoded().encoded(),
            R"({"rrule":"FREQ=WEEKLY;BYDAY=MO","tz_mode":"fixed","words":"Mondays","zone":"Europe/Paris"})");
  (void)AgentSchedule::make("FREQ=DAILY", std::string(200, 'w'), "fixed", "UTC");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(AgentSchedule, ReportsEachBrokenRule) {
  const struct {
    const char* name;
    // Held as a function so that nothing is built, and nothing reported, until the loop has a
    // fresh recorder in place.
    std::function<void()> make;
    const char* phrase;
  } cases[] = {
      {"monthly", [] { (void)AgentSchedule::make("FREQ=MONTHLY", "w", "owner", std::nullopt); }, "a daily or weekly rule"},
      {"lower case", [] { (void)AgentSchedule::make("freq=daily", "w", "owner", std::nullopt); }, "a daily or weekly rule"},
      {"no words", [] { (void)AgentSchedule::make("FREQ=DAILY", "", "owner", std::nullopt); }, "a schedule in words"},
      {"201 characters", [] { (void)AgentSchedule::make("FREQ=DAILY", std::string(201, 'w'), "owner", std::nullopt); },
       "a schedule in words"},
      {"fixed without a zone", [] { (void)AgentSchedule::make("FREQ=DAILY", "w", "fixed", std::nullopt); },
       "a fixed schedule names a zone"},
      {"an unknown zone", [] { (void)AgentSchedule::make("FREQ=DAILY", "w", "fixed", "Mars/Olympus"); },
       "a fixed schedule names a zone"},
      {"a path for a zone", [] { (void)AgentSchedule::make("FREQ=DAILY", "w", "fixed", "../../etc/passwd"); },
       "a fixed schedule names a zone"},
      {"a custom offset", [] { (void)AgentSchedule::make("FREQ=DAILY", "w", "fixed", "GMT+05:00"); },
       "a fixed schedule names a zone"},
  };
  // One recorder per row, made before the call, so that exactly one report can be demanded and
  // rows do not add to each other. The zone must be a known named one: a path and an offset such
  // as "GMT+05:00" are refused like an invented name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedContractRecorder contracts;
    c.make();
    EXPECT_THAT(contracts.violations(), ElementsAre(IsViolation(ContractKind::precondition, c.phrase, kFile)));
  }
  ScopedContractRecorder contracts;
  const auto other = AgentSchedule::make("FREQ=DAILY", "w", "local", "Europe/Paris");
  EXPECT_EQ(other.zone, std::nullopt);
  // A zone that breaks the rule is reported yet kept, so a caller cannot take a zone in the result
  // as proof that it exists.
  const auto unknown = AgentSchedule::make("FREQ=DAILY", "w", "fixed", "Mars/Olympus");
  EXPECT_EQ(unknown.zone, "Mars/Olympus");
  // One report for each call: the mode "local" brings the first, since its rule and words are
  // fine, and the unknown zone the second.
  EXPECT_EQ(contracts.violations().size(), 2u);
}

TEST(AgentEdit, NamesItsFieldsAndReportsItsRules) {
  ScopedContractRecorder contracts;
  AgentEdit clears = AgentEdit::make({});
  EXPECT_TRUE(clears.isEmpty());
  // Clearing the schedule is a change of its own, without a new schedule to carry, so it must make
  // the edit non-empty and name the field.
  clears.clearsSchedule = true;
  EXPECT_FALSE(clears.isEmpty());
  EXPECT_THAT(clears.fields(), ElementsAre("schedule"));
  const auto all = AgentEdit::make({.purpose = "p", .responsibilities = "r",
                                    .budget = std::map<std::string, std::int64_t>{{"runs", 0}},
                                    .wakeByPeers = true, .twoWay = false});
  // The names come in a fixed order. A budget of 0 and twoWay set to false are listed because they
  // are present.
  EXPECT_THAT(all.fields(), ElementsAre("purpose", "responsibilities", "budget", "wakeByPeers", "twoWay"));
  (void)AgentEdit::make({.purpose = std::string(300, 'p'),
                         .responsibilities = std::string(40000, 'r')});
  EXPECT_THAT(contracts.violations(), IsEmpty());

  const auto long301 = AgentEdit::make({.purpose = std::string(301, 'p')});
  // The text that is too long is kept whole, not cut to 300 characters.
  EXPECT_EQ(long301.purpose->size(), 301u);
  (void)AgentEdit::make({.purpose = std::string("   ")});
  (void)AgentEdit::make({.responsibilities = std::string(40001, 'r')});
  (void)AgentEdit::make({.budget = std::map<std::string, std::int64_t>{{"", 1}}});
  (void)AgentEdit::make({.budget = std::map<std::string, std::int64_t>{{"runs", -1}}});
  // Five calls, five reports. A purpose of three spaces breaks the same rule as one of 301
  // characters, and a limit without a name shares its phrase with a negative one.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "1 to 300 characters", kFile),
                          IsViolation(ContractKind::precondition, "1 to 300 characters", kFile),
                          IsViolation(ContractKind::precondition, "standing words of at most 40000 characters", kFile),
                          IsViolation(ContractKind::precondition, "limits are whole numbers, not negative", kFile),
                          IsViolation(ContractKind::precondition, "limits are whole numbers, not negative", kFile)));
}

TEST(AgentEditAnswer, MapsTheServersChangeNames) {
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"cadence", "schedule"},     {"cadence_rrule", "schedule"}, {"profile_lead", "profile"},
      {"budgets", "budget"},       {"budget", "budget"},          {"wake_by_peers", "wakeByPeers"},
      {"two_way", "twoWay"},       {"purpose", "purpose"},        {"responsibilities", "responsibilities"},
      {"wakeByPeers", "wakeByPeers"}, {"budgets_x", "budgets_x"},
  };
  // Names without a mapping pass through unchanged, so "budgets_x" does not become "budget" for
  // starting alike.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AgentEditAnswer::fieldName(c.name), c.expected);
  }
  const auto answer = StoredForm::decodeJSON<AgentEditAnswer>(
      R"({"revision":7,"changes":{"wake_by_peers":1,"budgets":{},"cadence_words":1,"cadence":1,"two_way":true}})");
  EXPECT_EQ(answer.revision, 7);
  // Five changes give four names, sorted: cadence and cadence_words both become "schedule" and are
  // listed once.
  EXPECT_THAT(answer.changed, ElementsAre("budget", "schedule", "twoWay", "wakeByPeers"));
}

TEST(AgentEditAnswer, ReadsRulesAndScheduleLeniently) {
  const auto empty = StoredForm::decodeJSON<AgentEditAnswer>("{}");
  EXPECT_EQ(empty, AgentEditAnswer{});
  // The null under "add" counts as present, so neither "added" beside it nor the responsibilities
  // at the top level are consulted. Revoked rules may be strings or objects with a text; the
  // object with 3, the number 4 and true are skipped. " a " keeps its spaces.
  const auto rules = StoredForm::decodeJSON<AgentEditAnswer>(
      R"({"dryRun":true,"changes":{"responsibilities":{"add":null,"added":["x"],"revoke":[" a ",{"text":"b"},{"text":3},4,true]}},
          "responsibilities":{"add":["top"]},"cadence":{"words":"Daily"}})");
  EXPECT_TRUE(rules.dryRun);
  EXPECT_THAT(rules.addedRules, IsEmpty());
  EXPECT_THAT(rules.revokedRules, ElementsAre(" a ", "b"));
  EXPECT_EQ(rules.rulesRevoked(), 2u);
  EXPECT_EQ(rules.schedule, "Daily");
  // With changes that are not an object, the top-level responsibilities are read instead, here
  // under the other spelling, "added".
  const auto top = StoredForm::decodeJSON<AgentEditAnswer>(R"({"changes":[],"responsibilities":{"added":["t"]},"cadence":{"words":1}})");
  EXPECT_THAT(top.addedRules, ElementsAre("t"));
  EXPECT_THAT(top.changed, IsEmpty());
  EXPECT_EQ(top.schedule, std::nullopt);
  // A wrong type here throws instead of reading as absent, so a malformed revision cannot pass for
  // a missing one.
  for (const char* json : {R"({"revision":"7"})", R"({"dryRun":1})", R"({"revision":1.5})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<AgentEditAnswer>(json), DecodingError);
  }
}

}  // namespace
}  // namespace velto
