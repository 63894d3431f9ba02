/*
 * Decodes agent lists from literal JSON and compares them with expected values. The agents array
 * is strict, so one bad entry fails the whole decode, while the members beside it are lenient and
 * read as nothing when they don't fit.
 */
#include "client/agents/agent_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {
namespace {

using ::testing::SizeIs;

TEST(AgentList, DecodesAgentsAndTheLooseMembers) {
  const auto list = StoredForm::decodeJSON<AgentList>(
      R"({"agents":[{"id":"a","kind":"robot","name":"A"}],"pausedAll":{"until":"x"},)"
      R"("connect":{"frontDoorUrl":"https://door.example"},"overview":{"schema":"other"}})");
  ASSERT_THAT(list.agents, SizeIs(1));
  // An unknown kind such as "robot" keeps the agent and just leaves its kind empty.
  EXPECT_EQ(list.agents[0].agentKind(), std::nullopt);
  EXPECT_EQ(list.pausedAll, JSONValue::parse(R"({"until":"x"})"));
  EXPECT_EQ(list.connect, (AgentConnectAddresses{std::nullopt, "https://door.example"}));
  EXPECT_EQ(list.overview, std::nullopt);

  // A front door address of "x" is dropped, so the result equals a default list.
  const auto bare = StoredForm::decodeJSON<AgentList>(R"({"agents":[],"connect":{"frontDoorUrl":"x"}})");
  EXPECT_EQ(bare, AgentList{});
}

TEST(AgentList, FailsAsAWholeOnABadAgent) {
  for (const char* json : {R"({})", R"({"agents":null})", R"({"agents":{}})",
                           R"({"agents":[{"id":"a","kind":"standing"}]})",
                           R"({"agents":[{"id":"a","kind":"standing","name":"A"},5]})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<AgentList>(json), DecodingError);
  }
}

}  // namespace
}  // namespace velto
