/*
 * Feeds JSON reach views to AgentReach::read and checks what survives. Titles, the rule and the
 * words are required and their absence rejects the whole view, whereas bad entries in the lists
 * are dropped one by one. The tests build their input from a valid base text and override members
 * of it, then end with the number filling of ReachWords and the accessor on AgentDetail.
 */
#include "client/agents/agent_reach.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/agents/agent_detail.h"
#include "client/core/json_value.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// "more" holds {n} twice, so a fill that replaced just the first one would show up in the tests.
constexpr const char* kWords =
    R"({"changesData":"Changes data","readsOnly":"Reads only","from":"from","notHere":"Not here","runsHere":"Runs here",)"
    R"("remove":"Remove","ownNone":"None","spacesNone":"No spaces","turnedOff":"Off","more":"{n} more, {n} in all"})";

// A reach view with `members` after its required ones (a member given twice reads as the
// last one).
std::optional<AgentReach> reachOf(const std::string& members = "") {
  // The closing brace is added after the extra members, so a non-empty argument must start with a
  // comma and hold complete JSON members.
  return AgentReach::read(JSONValue::parse(
      std::string(R"({"title":" What it reaches ","rule":"Rule","own":{"title":"Own"},"spaces":{"title":"Spaces"},)"
                  R"("always":{"title":"Always"},"words":)") +
      kWords + members + "}"));
}

TEST(AgentReach, NeedsEveryTitleAndAllTheWords) {
  ASSERT_TRUE(reachOf());
  EXPECT_EQ(reachOf()->title, "What it reaches");
  // Each row repeats one required member with a bad value and leaves the rest valid, so a
  // rejection can be traced to that member. Blank text counts as missing, and a title of 2001
  // characters rejects the view instead of being cut.
  struct Case {
    const char* name;
    std::string members;
  } const cases[] = {
      {"no rule", R"(,"rule":" ")"},
      {"no own title", R"(,"own":{"caps":[]})"},
      {"a long title", R"(,"title":")" + std::string(2001, 't') + "\""},
      {"words without more", R"(,"words":{"changesData":"a","readsOnly":"a","from":"a","notHere":"a","runsHere":"a",)"
                             R"("remove":"a","ownNone":"a","spacesNone":"a","turnedOff":"a"})"},
      {"more without {n}", R"(,"words":{"changesData":"a","readsOnly":"a","from":"a","notHere":"a","runsHere":"a",)"
                           R"("remove":"a","ownNone":"a","spacesNone":"a","turnedOff":"a","more":"more"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(reachOf(c.members));
  }
  EXPECT_FALSE(AgentReach::read(JSONValue::parse("{}")));
}

TEST(AgentReach, ReadsOwnCapsEachOnceWithTheirOperations) {
  std::string caps;
  // Entry 120 is the sole one with a capId. It isn't found, so reading stops after a limited
  // number of entries, and invalid ones use up that limit too.
  for (int i = 0; i < 150; ++i) caps += std::string(i ? "," : "") + (i == 120 ? R"({"capId":"late"})" : R"({"x":1})");
  EXPECT_THAT(reachOf(R"(,"own":{"title":"Own","caps":[)" + caps + "]}")->own, IsEmpty());
  // The first entry with a given capId or operation name wins, so the second "send" and the second
  // "c1" are dropped, as is the nameless operation. A changesData that is missing or not a boolean
  // reads as true, so an operation counts as harmless only when the server says so.
  const auto reach = reachOf(R"(,"own":{"title":"Own","caps":[
      {"capId":"c1","label":"Mail","state":"on","operations":[{"name":"send","changesData":false},{"name":"read","summary":"Reads mail"},
        {"name":"send"},{"summary":"nameless"},{"name":"list","changesData":"no"}]},
      {"capId":"c2","state":"On"},{"capId":"c3","state":" off"},{"capId":"c4"},
      {"capId":"c1","label":"Again"}]})");
  ASSERT_TRUE(reach);
  ASSERT_EQ(reach->own.size(), 4u);
  const ReachOwnCap& mail = reach->own[0];
  EXPECT_EQ(mail.label, "Mail");
  EXPECT_EQ(mail.state, "on");
  EXPECT_THAT(mail.operations, ElementsAre(ReachOperation{"send", std::nullopt, false},
                                           ReachOperation{"read", "Reads mail", true},
                                           ReachOperation{"list", std::nullopt, true}));
  EXPECT_EQ(mail.operations[1].words(), "Reads mail");
  EXPECT_EQ(mail.operations[0].words(), "send");
  // States match exactly: "On", " off" and a missing state all become "unavailable". A missing
  // label falls back to the capId.
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(reach->own[i].state, "unavailable");
    EXPECT_EQ(reach->own[i].label, reach->own[i].capID);
  }
}

TEST(AgentReach, ReadsSpacesAndAlways) {
  // Of four spaces one remains: "s 2" has a blank in its id, the third id has 41 characters, and
  // the last repeats "s1". Caps and withheld entries also keep the first of each id.
  const auto reach = reachOf(R"(,"note":" n ","spaces":{"title":"Spaces","items":[
      {"spaceId":"s1","name":"Ops","asks":"a","caps":[{"capId":"k1","broughtBy":"Ann"},{"capId":"k1"},{"label":"x"}],
       "withheld":[{"capId":"w1","label":"Web","why":"not here"},{"capId":"w2"},{"capId":"w1"}]},
      {"spaceId":"s 2","name":"Bad"},{"spaceId":")" + std::string(41, 's') + R"(","name":"Long"},
      {"spaceId":"s1","name":"Again"}]},
    "always":{"title":"Always","items":["Reply",3,"  ","Reply"]})");
  ASSERT_TRUE(reach);
  EXPECT_EQ(reach->note, "n");
  ASSERT_EQ(reach->spaces.size(), 1u);
  const ReachSpace& ops = reach->spaces[0];
  EXPECT_EQ(ops.name, "Ops");
  EXPECT_THAT(ops.caps, ElementsAre(ReachSpaceCap{"k1", "k1", "Ann", {}}));
  ASSERT_EQ(ops.withheld.size(), 2u);
  // The reason goes in parentheses after the label; without one, the label stands alone, here the
  // capId "w2".
  EXPECT_EQ(ops.withheld[0].words(), "Web (not here)");
  EXPECT_EQ(ops.withheld[1].words(), "w2");
  // Unlike ids, repeated texts in this list stay; the number and the blank text are dropped.
  EXPECT_THAT(reach->always, ElementsAre("Reply", "Reply"));
}

TEST(ReachWords, FillsInTheNumber) {
  const auto words = ReachWords::read(JSONValue::parse(kWords));
  ASSERT_TRUE(words);
  EXPECT_EQ(words->more(12), "12 more, 12 in all");
  ScopedContractRecorder contracts;
  // Zero breaks the precondition, yet the text is still filled in, so callers must check the count
  // themselves.
  EXPECT_EQ(words->more(0), "0 more, 0 in all");
  EXPECT_THAT(contracts.violations(), ElementsAre(IsViolation(ContractKind::precondition,
                                                                       "something more to show",
                                                                       "VeltoClient/agent_reach.cpp")));
}

TEST(AgentDetail, ReadsItsReachOnEveryCall) {
  AgentDetail detail;
  EXPECT_FALSE(detail.reach());
  // The earlier call found nothing. Setting the value afterwards must be enough for the next call
  // to see it, so an empty result may not be cached.
  detail.reachValue = JSONValue::parse(std::string(R"({"title":"T","rule":"R","own":{"title":"O"},"spaces":{"title":"S"},)"
                                                   R"("always":{"title":"A"},"words":)") + kWords + "}");
  ASSERT_TRUE(detail.reach());
  EXPECT_EQ(detail.reach()->rule, "R");
}

}  // namespace
}  // namespace velto
