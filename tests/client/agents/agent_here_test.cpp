/*
 * Checks how agents and standing agents are read from JSON, which defaults fill the gaps, and when
 * a reading is refused. A path that was sent is kept only if acceptable; otherwise one is built
 * from the agent's id.
 */
#include "client/agents/agent_here.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

using ::testing::ElementsAre;

std::optional<AgentHere> agentOf(const std::string& json) {
  return AgentHere::read(JSONValue::parse(json));
}

TEST(AgentHere, LineAndPathDefaults) {
  // Entries of spaces without a name, or that are no object, are skipped; the nameless "s1" does
  // not block the later "s1" named Work. A path starting with two slashes is replaced by the
  // default. In the default path the id is percent-encoded, so its slashes, "?", "#" and "%"
  // cannot split it into further segments.
  const struct {
    const char* name;
    std::string json;
    std::string line;
    std::string path;
  } cases[] = {
      {"no spaces", R"({"agentId":"a1","name":"Ada"})", "In no space", "/agents/a1"},
      {"two spaces in order", R"({"agentId":"a1","name":"Ada","spaces":[{"spaceId":"s2","name":"Home"},
           {"spaceId":"s1"},{"spaceId":"s1","name":"Work","levelName":"Helper"},"s3"]})",
       "In Home, Work", "/agents/a1"},
      {"the server's line and path", R"({"agentId":"a1","name":"Ada","line":" Here ","path":"/agents/a1/x"})",
       "Here", "/agents/a1/x"},
      {"a hostile path", R"({"agentId":"a1","name":"Ada","path":"//evil.example/a1"})", "In no space",
       "/agents/a1"},
      {"an id that is not one segment", R"({"agentId":"a/../b?x#y%","name":"Ada"})", "In no space",
       "/agents/a%2F..%2Fb%3Fx%23y%25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto agent = agentOf(c.json);
    ASSERT_TRUE(agent.has_value());
    EXPECT_EQ(agent->line, c.line);
    EXPECT_EQ(agent->path, c.path);
  }
  const auto spaced = agentOf(R"({"agentId":"a1","name":"Ada","what":"Writes","spaces":[
      {"spaceId":"s1","name":"Work","levelName":"Helper"}]})");
  EXPECT_EQ(spaced->what, "Writes");
  EXPECT_THAT(spaced->spaces, ElementsAre(AgentHere::Space{"s1", "Work", "Helper"}));
  // Without a what member, the agent's name stands in for it.
  EXPECT_EQ(agentOf(R"({"agentId":"a1","name":"Ada"})")->what, "Ada");
  // An id containing a space gives no agent at all, unlike the id with slashes above, which is
  // encoded.
  EXPECT_EQ(agentOf(R"({"agentId":"a 1","name":"Ada"})"), std::nullopt);
  EXPECT_EQ(agentOf(R"({"agentId":"a1"})"), std::nullopt);
}

// The where member is required here; without it there is no reading, even with id and name
// present.
TEST(StandingHere, NeedsWhereItRuns) {
  const auto standing = StandingHere::read(JSONValue::parse(
      R"({"agentId":"j1","name":"Mail","handle":"@mail","where":"On Studio","schedule":"Daily"})"));
  EXPECT_EQ(standing, (StandingHere{"j1", "Mail", "@mail", "On Studio", "Daily", "/agents/j1"}));
  EXPECT_EQ(StandingHere::read(JSONValue::parse(R"({"agentId":"j1","name":"Mail"})")), std::nullopt);
  // The raw string's doubled backslash is one backslash after JSON parsing. A path starting with
  // slash and backslash is replaced by the default too.
  EXPECT_EQ(StandingHere::read(JSONValue::parse(
                R"({"agentId":"j1","name":"Mail","where":"W","path":"/\\evil.example"})"))
                ->path,
            "/agents/j1");
}

}  // namespace
}  // namespace velto
