/*
 * Checks how AccessRule::read turns a JSON answer into a rule, and the raw words for the changes a
 * rule can take. The id, plain and words are required and refuse the whole rule when they break
 * their bounds; the other fields are cut or fall back to a default. Cases start from the valid
 * answer of ruleJSON and replace or add members, so one member at a time is under test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/access/access_rule.h"
#include "client/core/json_value.h"
#include "client/core/velto_time.h"
#include "tests/client/access/access_test_json.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using testing::accented;
using testing::merged;

// 26 characters, upper-case letters and digits, which is the form the id checks below accept.
constexpr const char* kID = "01HQZ8XK3M9P2R4T6V8W0Y1A2B";

JSONValue ruleJSON(const JSONValue::Object& extra = {}) {
  return merged({{"id", kID}, {"plain", "Ada may read my calendar"},
                 {"words", "let ada see my calendar"}},
                extra);
}

TEST(AccessRuleChange, SendsDeleteForRemove) {
  EXPECT_THAT(allCases<AccessRuleChange>(),
              ElementsAre(AccessRuleChange::pause, AccessRuleChange::resume,
                          AccessRuleChange::remove));
  EXPECT_EQ(rawValue(AccessRuleChange::pause), "pause");
  EXPECT_EQ(rawValue(AccessRuleChange::resume), "resume");
  // The raw value differs from the enumerator's name, so it can't be derived from that name.
  EXPECT_EQ(rawValue(AccessRuleChange::remove), "delete");
}

TEST(AccessRule, ReadsEveryFieldByItsRule) {
  // madeBy is cut from 100 characters to 80 and coversWords from 1001 to 1000. The member named
  // covers is not read, even when coversWords is missing, as the bare rule below shows with its
  // empty text.
  const auto rule = AccessRule::read(ruleJSON({{"saidAt", "2026-05-01T10:20:30.123Z"},
                                               {"madeBy", accented(100)},
                                               {"coversWords", accented(1001)},
                                               {"covers", "ignored"},
                                               {"uses", 12},
                                               {"paused", true}}));
  ASSERT_TRUE(rule.has_value());
  EXPECT_EQ(*rule, (AccessRule{kID, "Ada may read my calendar", "let ada see my calendar",
                               VeltoTime::date("2026-05-01T10:20:30.123Z"), accented(80),
                               accented(1000), 12, true}));

  const auto bare = AccessRule::read(ruleJSON({{"covers", "ignored"}, {"saidAt", 1777630830}}));
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(*bare, (AccessRule{kID, "Ada may read my calendar", "let ada see my calendar",
                               std::nullopt, "", "", 0, false}));
}

// A bad count becomes 0 and never costs the rule. Whole means the value, not how it is written:
// 7.0 gives 7, while 4.5 is not rounded and the text "7" is not converted.
TEST(AccessRule, CountsUsesOnlyFromAWholeNumber) {
  const struct {
    const char* name;
    JSONValue uses;
    std::int64_t expected;
  } cases[] = {
      {"negative", -3, 0}, {"a fraction", 4.5, 0}, {"a numeric string", "7", 0},
      {"whole", 7.0, 7},   {"null", JSONValue(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rule = AccessRule::read(ruleJSON({{"uses", c.uses}}));
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->uses, c.expected);
  }
}

TEST(AccessRule, RefusesARuleThatBreaksItsBounds) {
  // Several ids here have the right length, so only their content can refuse them: the one with a
  // space is 16 + 1 + 9 = 26 characters. Texts that are too long are refused, not cut as
  // coversWords is.
  const struct {
    const char* name;
    JSONValue json;
  } cases[] = {
      {"id with a lower-case letter", ruleJSON({{"id", "01HQZ8XK3M9P2R4T6V8W0Y1A2b"}})},
      {"id of 25", ruleJSON({{"id", "01HQZ8XK3M9P2R4T6V8W0Y1A2"}})},
      {"id of 27", ruleJSON({{"id", "01HQZ8XK3M9P2R4T6V8W0Y1A2BC"}})},
      {"id with a space", ruleJSON({{"id", "01HQZ8XK3M9P2R4T 6V8W0Y1A2"}})},
      {"id of 26 digits as a number", ruleJSON({{"id", 12345678901234567890123456.0}})},
      {"id of 26 accented characters", ruleJSON({{"id", accented(26)}})},
      {"plain of 401", ruleJSON({{"plain", accented(401)}})},
      {"no plain", ruleJSON({{"plain", " "}})},
      {"words of 2001", ruleJSON({{"words", accented(2001)}})},
      {"no words", ruleJSON({{"words", JSONValue::Array{}}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AccessRule::read(c.json), std::nullopt);
  }
  // The id is trimmed before its length is checked, since 29 characters pass here. 400 and 2000
  // are the longest plain and words accepted.
  EXPECT_TRUE(AccessRule::read(ruleJSON({{"id", "  " + std::string(kID) + " "},
                                         {"plain", accented(400)},
                                         {"words", accented(2000)}}))
                  .has_value());
  EXPECT_TRUE(AccessRule::read(ruleJSON({{"id", "12345678901234567890123456"}})).has_value());
}

}  // namespace
}  // namespace velto
