/*
 * Runs one table of JSON rules through AgentRule::read, which accepts plain text or an object and
 * works out the rule's text, its id and whether the owner wrote it.
 */
#include "client/agents/agent_rule.h"

#include <gtest/gtest.h>

#include <optional>

#include "client/core/json_value.h"

namespace velto {
namespace {

TEST(AgentRule, ReadsTextIdAndAuthor) {
  // Without a ruleId, the trimmed text is the id. A "text" that isn't a string gives way to
  // "rule", but a blank one hides it and yields no rule. ownerByDefault decides only when
  // authoredBy is missing or not text. For other authors the name is "author", or authoredBy
  // itself when "author" is missing, as with "User"; a blank "author" leaves no name.
  const struct {
    const char* json;
    bool ownerByDefault;
    std::optional<AgentRule> rule;
  } cases[] = {
      {R"("  Be brief ")", true, AgentRule{"Be brief", "Be brief", true, std::nullopt}},
      {R"("  Be brief ")", false, AgentRule{"Be brief", "Be brief", false, std::nullopt}},
      {R"("   ")", true, std::nullopt},
      {R"(7)", true, std::nullopt},
      {R"({"rule":" Ask first ","ruleId":"r1"})", true, AgentRule{"r1", "Ask first", true, std::nullopt}},
      {R"({"text":4,"rule":"Ask first"})", true, AgentRule{"Ask first", "Ask first", true, std::nullopt}},
      {R"({"text":" ","rule":"Ask first"})", true, std::nullopt},
      {R"({"text":"x","ruleId":9})", false, AgentRule{"x", "x", false, std::nullopt}},
      {R"({"text":"x","authoredBy":"user"})", false, AgentRule{"x", "x", true, std::nullopt}},
      {R"({"text":"x","authoredBy":"user","author":"Bo"})", false, AgentRule{"x", "x", true, std::nullopt}},
      {R"({"text":"x","authoredBy":"User"})", true, AgentRule{"x", "x", false, "User"}},
      {R"({"text":"x","authoredBy":" agent ","author":" Scout "})", true, AgentRule{"x", "x", false, "Scout"}},
      {R"({"text":"x","authoredBy":"agent","author":"  "})", true, AgentRule{"x", "x", false, std::nullopt}},
      {R"({"text":"x","authoredBy":3,"author":"Scout"})", false, AgentRule{"x", "x", false, "Scout"}},
      {R"({"text":"x","authoredBy":3,"author":"Scout"})", true, AgentRule{"x", "x", true, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(AgentRule::read(JSONValue::parse(c.json), c.ownerByDefault), c.rule);
  }
}

}  // namespace
}  // namespace velto
