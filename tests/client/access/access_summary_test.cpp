/*
 * Checks the two-sided summary of who can ask whom, both as read from JSON and as worked out from
 * a person's access lines. Side::read and Side::of each give one side, and AccessSummary::read and
 * AccessSummary::of pair two of them and settle whether access is one-sided. The contract recorder
 * tells input that is merely odd, which must report nothing, from a caller's mistake, which must
 * be reported.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/access/access_person.h"
#include "client/access/access_summary.h"
#include "client/core/json_value.h"
#include "tests/client/access/access_test_json.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::accented;

using ID = AgentLevel::ID;
using Side = AccessSummary::Side;

// The one form a side with no access takes, whether it was read from an answer or worked out from
// lines.
const Side kNowhere{ID::off, "Off", "Nowhere"};

// The level is called "Named" on purpose: sides worked out from these lines are expected to say
// "Here" or "Memory", so the name must come from the level's id and not from the line.
AccessLine line(const std::string& spaceID, std::optional<ID> level,
                std::optional<std::string> kind = std::nullopt) {
  return AccessLine{spaceID,
                    "Space " + spaceID,
                    "a-" + spaceID,
                    "Scout",
                    AgentLevel{level, "Named", std::nullopt, std::nullopt},
                    std::move(kind),
                    std::nullopt};
}

TEST(AccessSummarySide, ReadsASideOrNone) {
  // Here an overlong level name gives way to the level's own name, where AgentLevel::read cuts it.
  // A missing or overlong place refuses the side, except at off, which needs no place and becomes
  // kNowhere.
  const struct {
    const char* name;
    JSONValue json;
    std::optional<Side> expected;
  } cases[] = {
      {"as sent", JSONValue::Object{{"level", "memory"}, {"levelName", "Notes"}, {"where", "In Team"}},
       Side{ID::memory, "Notes", "In Team"}},
      {"a name of 45 gives the level's own",
       JSONValue::Object{{"level", "folders"}, {"levelName", accented(45)}, {"where", "In Team"}},
       Side{ID::folders, "Folders", "In Team"}},
      {"off without where", JSONValue::Object{{"level", "off"}}, kNowhere},
      {"off with a where of 301",
       JSONValue::Object{{"level", "off"}, {"where", accented(301)}}, kNowhere},
      {"here without where", JSONValue::Object{{"level", "here"}}, std::nullopt},
      {"here with a where of 301",
       JSONValue::Object{{"level", "here"}, {"where", accented(301)}}, std::nullopt},
      {"an unknown level", JSONValue::Object{{"level", "everything"}, {"where", "x"}},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Side::read(c.json), c.expected);
  }
}

TEST(AccessSummary, ReadsOneSidedOrComputesIt) {
  const JSONValue here = JSONValue::Object{{"level", "here"}, {"where", "In Team"}};
  const JSONValue off = JSONValue::Object{{"level", "off"}};
  // With no oneSided in the answer it is computed: one side at here and the other off gives true.
  // A value that was sent wins, even the false below that contradicts the levels.
  const auto computed =
      AccessSummary::read(JSONValue(JSONValue::Object{{"theyCanAsk", here}, {"youCanAsk", off}}));
  ASSERT_TRUE(computed.has_value());
  EXPECT_EQ(*computed, (AccessSummary{Side{ID::here, "Here", "In Team"}, kNowhere, true}));

  const auto sent = AccessSummary::read(
      JSONValue(JSONValue::Object{{"theyCanAsk", here}, {"youCanAsk", off}, {"oneSided", false}}));
  ASSERT_TRUE(sent.has_value());
  EXPECT_FALSE(sent->oneSided);

  // One unreadable or missing side refuses the whole summary; no side is filled in.
  EXPECT_EQ(AccessSummary::read(JSONValue(JSONValue::Object{
                {"theyCanAsk", JSONValue::Object{{"level", "here"}}}, {"youCanAsk", off}})),
            std::nullopt);
  EXPECT_EQ(AccessSummary::read(JSONValue(JSONValue::Object{{"theyCanAsk", here}})), std::nullopt);
}

TEST(AccessSummarySide, OfLinesTakesTheHighestLevelAndCountsSpaces) {
  ScopedContractRecorder contracts;
  // Spaces are counted, not lines. In the last case s1 has two lines but counts once and s3 is off
  // and doesn't count, which leaves s1 and s2. A single space is named instead of counted.
  const struct {
    const char* name;
    std::vector<AccessLine> lines;
    Side expected;
  } cases[] = {
      {"no lines", {}, kNowhere},
      {"all off or unknown", {line("s1", ID::off), line("s2", std::nullopt)}, kNowhere},
      {"one space", {line("s1", ID::here), line("s1", ID::memory)},
       Side{ID::memory, "Memory", "In Space s1"}},
      {"two spaces",
       {line("s1", ID::here), line("s1", ID::folders), line("s2", ID::folders),
        line("s3", ID::off)},
       Side{ID::folders, "Folders", "In 2 spaces"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Side::of(c.lines), c.expected);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(AccessSummary, OfAPersonCountsTheAssistantsLinesWhenKindsAreGiven) {
  ScopedContractRecorder contracts;
  AccessPerson person;
  person.youGive = {line("s1", ID::here)};
  // Once lines carry kinds, an "agent" line doesn't count, so even full computer access in s1
  // leaves this side at off.
  person.givesYou = {line("s1", ID::fullComputer, "agent"), line("s2", ID::memory, "agent")};
  // No "assistant" line in givesYou: nothing there counts, so the person is one-sided.
  EXPECT_EQ(AccessSummary::of(person),
            (AccessSummary{Side{ID::here, "Here", "In Space s1"}, kNowhere, true}));

  person.givesYou.push_back(line("s3", ID::memory, "assistant"));
  EXPECT_EQ(AccessSummary::of(person),
            (AccessSummary{Side{ID::here, "Here", "In Space s1"},
                           Side{ID::memory, "Memory", "In Space s3"}, false}));

  // Both sides off would compute as not one-sided, so getting true back shows that a summary the
  // person already has is returned as it is.
  const AccessSummary told{kNowhere, kNowhere, true};
  person.summary = told;
  EXPECT_EQ(AccessSummary::of(person), told);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(AccessSummarySide, MakingOneWithoutAPlaceIsReportedAndStillMade) {
  ScopedContractRecorder contracts;
  // The broken precondition is reported once, but the side is still built with its empty place, so
  // callers get a value either way.
  EXPECT_EQ(Side::make(ID::here, "Here", ""), (Side{ID::here, "Here", ""}));
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a level's name, and where",
                                      "VeltoClient/access_summary.cpp")));
}

}  // namespace
}  // namespace velto
