/*
 * Checks the value that describes a new standing agent, from its slug rule through its limits to
 * the JSON it encodes to, and then the reading of the reply about a created agent. Building a
 * value that breaks a rule doesn't fail: make() reports a precondition violation and still returns
 * the value, whose keepsItsRules() is then false. The reply reader reports trouble by returning an
 * empty optional instead.
 */
#include "client/agents/new_standing_agent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// IsViolation is given this path along with the phrase, so moving the checks to another source
// file means changing it here.
constexpr const char* kFile = "VeltoClient/new_standing_agent.cpp";

TEST(NewStandingAgent, Slugs) {
  // One letter and 40 more make 41 characters, the longest slug allowed; adding "c" below makes 42
  // and is refused.
  const std::string slug41 = "a" + std::string(40, 'b');
  for (const std::string& slug : {std::string("ab"), std::string("a-"), std::string("a1"), slug41}) {
    EXPECT_TRUE(NewStandingAgent::isSlug(slug)) << slug;
  }
  // The last one guards the end of the match: a pattern that tolerates a trailing newline would
  // accept "ab\n".
  for (const std::string& slug : {std::string("a"), slug41 + "c", std::string("Ab"), std::string("1a"),
                                  std::string("-a"), std::string("a b"), std::string("a_b"), std::string("ab\n")}) {
    EXPECT_FALSE(NewStandingAgent::isSlug(slug)) << slug;
  }
}

// The rows sit on both sides of the limits. A purpose is measured with its spaces: a space, 3999
// letters and a space are 4001 characters and too long, though the trimmed text would fit. Blank
// text is refused as a purpose, while empty responsibilities and a budget of 0 are fine.
TEST(NewStandingAgent, ReportsEachBrokenRuleAndStillBuildsTheValue) {
  struct Case {
    const char* name;
    // A plain function pointer, which the lambdas convert to because they capture nothing.
    // Building is put off until the loop calls it, when that row's recorder already exists.
    NewStandingAgent (*make)();
    const char* phrase;  // none when every rule holds
  } const cases[] = {
      {"slug and purpose", [] { return NewStandingAgent::make({.slug = "ab", .purpose = "Watch"}); }, nullptr},
      {"4000 characters", [] { return NewStandingAgent::make({.slug = "ab",
                                                              .purpose = std::string(4000, 'p')}); }, nullptr},
      {"empty words and budget",
       [] { return NewStandingAgent::make({.slug = "ab", .purpose = "p", .responsibilities = "",
                                           .budget = std::map<std::string, std::int64_t>{{"runs", 0}}}); },
       nullptr},
      {"40000 words", [] { return NewStandingAgent::make({.slug = "ab", .purpose = "p",
                                                          .responsibilities = std::string(40000, 'w')}); }, nullptr},
      {"20 spaces",
       [] {
         // The ids must differ, s0 to s19, because a repeated space breaks the same rule as having
         // too many.
         std::vector<std::string> ids;
         for (int i = 0; i < 20; ++i) ids.push_back("s" + std::to_string(i));
         return NewStandingAgent::make({.slug = "ab", .purpose = "p", .spaces = ids});
       },
       nullptr},
      {"a short slug", [] { return NewStandingAgent::make({.slug = "a", .purpose = "p"}); },
       "a slug: a lowercase letter, then 1 to 40 lowercase letters, digits or hyphens"},
      {"a blank purpose", [] { return NewStandingAgent::make({.slug = "ab", .purpose = " \n "}); }, "what it is for, in 1 to 4000 characters"},
      {"4001 characters", [] { return NewStandingAgent::make({.slug = "ab",
                                                              .purpose = " " + std::string(3999, 'p') + " "}); },
       "what it is for, in 1 to 4000 characters"},
      {"40001 words", [] { return NewStandingAgent::make({.slug = "ab", .purpose = "p",
                                                          .responsibilities = std::string(40001, 'w')}); },
       "standing words of at most 40000 characters"},
      {"a negative limit",
       [] { return NewStandingAgent::make({.slug = "ab", .purpose = "p",
                                           .budget = std::map<std::string, std::int64_t>{{"runs", -1}}}); },
       "limits are whole numbers, not negative"},
      {"an unnamed limit",
       [] { return NewStandingAgent::make({.slug = "ab", .purpose = "p",
                                           .budget = std::map<std::string, std::int64_t>{{"", 1}}}); },
       "limits are whole numbers, not negative"},
      {"no spaces",
       [] { return NewStandingAgent::make({.slug = "ab", .purpose = "p",
                                           .spaces = std::vector<std::string>{}}); },
       "1 to 20 spaces, each once, by their ids"},
      {"a space twice",
       [] { return NewStandingAgent::make({.slug = "ab", .purpose = "p",
                                           .spaces = std::vector<std::string>{"s", "s"}}); },
       "1 to 20 spaces, each once, by their ids"},
      {"a space of 41",
       [] { return NewStandingAgent::make({.slug = "ab", .purpose = "p",
                                           .spaces = std::vector<std::string>{std::string(41, 's')}}); },
       "1 to 20 spaces, each once, by their ids"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder for each row, declared before make() runs, so a report from one row can't
    // count against the next.
    ScopedContractRecorder contracts;
    const NewStandingAgent agent = c.make();
    EXPECT_EQ(agent.keepsItsRules(), c.phrase == nullptr);
    if (c.phrase == nullptr) {
      EXPECT_THAT(contracts.violations(), IsEmpty());
    } else {
      // ElementsAre with one matcher also demands that there is exactly one report, so a broken
      // rule must not be reported twice or set off another.
      EXPECT_THAT(contracts.violations(), ElementsAre(IsViolation(ContractKind::precondition, c.phrase, kFile)));
    }
  }
}

TEST(NewStandingAgent, EncodesOnlyTheFieldsThatAreSet) {
  EXPECT_EQ(NewStandingAgent::make({.slug = "ab", .purpose = "p"}).encoded(), JSONValue::parse(R"({"purpose":"p","slug":"ab"})"));
  // Set is not the same as non-empty: the empty responsibilities, the empty budget and wakeByPeers
  // false must all appear in the JSON, and a test for emptiness in the encoder would lose them.
  // The purpose goes out with its spaces. The schedule's missing last argument adds no key.
  const NewStandingAgent full = NewStandingAgent::make({.slug = "ab", .purpose = " p ",
                                                        .responsibilities = "",
                                                        .schedule = AgentSchedule::make("FREQ=DAILY", "Every day", "owner", std::nullopt),
                                                        .budget = std::map<std::string, std::int64_t>{},
                                                        .wakeByPeers = false,
                                                        .spaces = std::vector<std::string>{"s1"}});
  EXPECT_EQ(full.encoded(), JSONValue::parse(R"({"budget":{},"purpose":" p ","responsibilities":"",)"
                                             R"("schedule":{"rrule":"FREQ=DAILY","tz_mode":"owner","words":"Every day"},)"
                                             R"("slug":"ab","spaces":["s1"],"wakeByPeers":false})"));
}

TEST(AgentCreated, ReadingsOfTheAgent) {
  // agentId is a number here, so id() passes over it and uses "id". A wrong type doesn't block the
  // second name in this reader.
  const auto created = AgentCreated::read(JSONValue::parse(R"({"agent":{"slug":"my-agent","agentId":7,"id":"a1"}})"));
  ASSERT_TRUE(created);
  EXPECT_EQ(created->slug(), "my-agent");
  EXPECT_EQ(created->handle(), "@my-agent");
  EXPECT_EQ(created->id(), "a1");
  EXPECT_FALSE(created->replayed);
  // A slug that already starts with @ must not become "@@my-agent". A null "replayed" is accepted
  // like a missing one.
  const auto handled = AgentCreated::read(JSONValue::parse(R"({"agent":{"slug":"@my-agent","agentId":"x"},"replayed":null})"));
  ASSERT_TRUE(handled);
  EXPECT_EQ(handled->handle(), "@my-agent");
  EXPECT_EQ(handled->id(), "x");
  // An empty array still counts as an agent being present, so the reply reads but has no slug or
  // handle. A null or missing agent, tried below, refuses the whole reply.
  const auto none = AgentCreated::read(JSONValue::parse(R"({"agent":[],"replayed":true})"));
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->slug());
  EXPECT_FALSE(none->handle());
  EXPECT_EQ(none->replayed, true);
  for (const char* json : {R"({})", R"({"agent":null})", R"({"agent":{},"replayed":"yes"})", "[]"}) {
    EXPECT_FALSE(AgentCreated::read(JSONValue::parse(json))) << json;
  }
}

}  // namespace
}  // namespace velto
