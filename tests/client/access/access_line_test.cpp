/*
 * Checks how access lines are read from JSON, singly and as a list, and how a line refers to its
 * agent. Reading is strict about ids, names and the level, whose failure loses the line, and
 * lenient about the kind. The list and reference tests also record contract violations and expect
 * none, so odd input must be handled without breaking a rule.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/access/access_line.h"
#include "client/core/json_value.h"
#include "tests/client/access/access_test_json.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::accented;
using testing::lineJSON;

// One UUID in both cases, so a reference that kept the given spelling would not match.
constexpr const char* kUpperUUID = "AAAAAAAA-0000-4000-8000-00000000000B";
constexpr const char* kLowerUUID = "aaaaaaaa-0000-4000-8000-00000000000b";

// Builds a line directly, past the reader and its limits, so the reference tests vary only the
// agent id and the kind.
AccessLine line(const std::string& agentID, std::optional<std::string> kind) {
  return AccessLine{"s1", "Team", agentID, "Scout", AgentLevel{}, std::move(kind), std::nullopt};
}

TEST(AccessLine, ReadsALineAndDropsOverlongKindAndWake) {
  const auto read = AccessLine::read(lineJSON(
      "s1", "a1", "folders",
      {{"space", accented(201)}, {"kind", std::string(41, 'k')}, {"wake", " on mention "},
       {"why", "Shared folder"}}));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->id(), "s1/a1");
  // A long space name is cut to 200, while the kind of 41 characters below is dropped whole.
  EXPECT_EQ(read->space, accented(200));
  EXPECT_EQ(read->agent, "Agent a1");
  EXPECT_EQ(read->level,
            (AgentLevel{AgentLevel::ID::folders, "Folders", std::nullopt, "Shared folder"}));
  EXPECT_EQ(read->kind, std::nullopt);
  EXPECT_EQ(read->wake, "on mention");
}

// Ids are refused when too long, not cut as the space name is.
TEST(AccessLine, LeavesOutLinesMissingARequiredPart) {
  const struct {
    const char* name;
    JSONValue json;
  } cases[] = {
      {"space id of 201", lineJSON(std::string(201, 's'), "a1", "here")},
      {"agent id of 201", lineJSON("s1", std::string(201, 'a'), "here")},
      {"no space name", lineJSON("s1", "a1", "here", {{"space", " "}})},
      {"no agent name", lineJSON("s1", "a1", "here", {{"agent", JSONValue()}})},
      {"no level", lineJSON("s1", "a1", "galaxy")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AccessLine::read(c.json), std::nullopt);
  }
}

TEST(AccessLine, ReadsTheFirstTwoHundredEachLineOnce) {
  // Must be created before the reads, so that it is in place when they run.
  ScopedContractRecorder contracts;
  JSONValue::Array lines;
  lines.push_back(lineJSON("s1", "a1", "here"));
  lines.push_back(lineJSON("s1", "a1", "folders"));
  lines.push_back(lineJSON(std::string(201, 's'), "a1", "here"));
  lines.push_back(lineJSON("s2", "a1", "memory"));
  for (int i = 0; i < 250; ++i) lines.push_back(lineJSON("t", std::to_string(i), "here"));
  const auto read = AccessLine::readList(JSONValue(std::move(lines)));
  // 200 looked at: two of the first four do not count, then 196 of the rest.
  ASSERT_EQ(read.size(), 198u);
  // The second line has the same id, s1/a1, but another level; the first one read wins.
  EXPECT_EQ(read[0].level.id, AgentLevel::ID::here);
  EXPECT_EQ(read[1].id(), "s2/a1");
  // The limit counts lines looked at, not lines kept. Four of the 200 go to the lines above,
  // leaving 196 numbered 0 to 195.
  EXPECT_EQ(read.back().id(), "t/195");
  // An object is not a list, even with an index as its key.
  EXPECT_THAT(AccessLine::readList(JSONValue::parse(R"({"0":{}})")), IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(AccessLine, RefersToTheAssistantOrAnAgentByItsKind) {
  ScopedContractRecorder contracts;
  const struct {
    const char* name;
    AccessLine line;
    std::optional<ChatAgentRef> ref;
  } cases[] = {
      {"no kind", line(kUpperUUID, std::nullopt), std::nullopt},
      {"assistant, whatever the id", line("not-an-id", "assistant"), ChatAgentRef::velto()},
      {"agent with a UUID", line(kUpperUUID, "agent"), ChatAgentRef::agent(kLowerUUID)},
      {"agent without a UUID", line("scout", "agent"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.line.ref(), c.ref);
  }
  // Looks at the id itself, so the lower case is checked apart from how references compare.
  EXPECT_EQ(line(kUpperUUID, "agent").ref()->agentID, kLowerUUID);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
