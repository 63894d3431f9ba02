/*
 * Checks which spaces an agent is in and how it behaves inside one of them. `spaces` both reads
 * and changes the list in a single tool call, while `asksForMe` and `paused` share another tool
 * and each send their own member. The values returned are the server's, not the ones asked for.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/agents/agents_api.h"
#include "client/agents/agent_space.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

constexpr const char* kFile = "VeltoClient/agents_api_spaces.cpp";

using AgentSpacesTest = testing::AgentsAPITest;

TEST_F(AgentSpacesTest, SendsEachSpacesInput) {
  answer("velto_agent_spaces", R"({"spaces":[{"spaceId":"s1","name":"One","here":true}]})");
  // One answer serves both setters, since each reads just the member it is about.
  answer("velto_space_agent_set", R"({"asksForMe":true,"paused":false})");
  // Empty lists are left out of the body, and a repeated id is sent twice as given. Pausing
  // "Velto" goes out, while the lower case "velto" is refused in the last test, so that comparison
  // minds case.
  const testing::SendCase cases[] = {
      {"read", [&] { (void)api.spaces("velto", {}, {}); }, "velto_agent_spaces", R"({"agent":"velto"})"},
      {"remove", [&] { (void)api.spaces("@scout", {}, {"s2"}); }, "velto_agent_spaces", R"({"agent":"@scout","remove":["s2"]})"},
      {"add twice", [&] { (void)api.spaces("a1", {"s1", "s1"}, {"s2"}); }, "velto_agent_spaces",
       R"({"add":["s1","s1"],"agent":"a1","remove":["s2"]})"},
      {"asks for me", [&] { (void)api.asksForMe("s1", "velto", true); }, "velto_space_agent_set",
       R"({"agent":"velto","asksForMe":true,"spaceId":"s1"})"},
      {"pause Velto", [&] { (void)api.paused("s1", "Velto", true); }, "velto_space_agent_set",
       R"({"agent":"Velto","paused":true,"spaceId":"s1"})"},
  };
  expectSends(cases);
  EXPECT_EQ(api.spaces("a1", {}, {}).here().size(), 1u);
  // Asks for false and gets true, and the next line asks for true and gets false, which shows that
  // the answer wins.
  EXPECT_TRUE(api.asksForMe("s1", "a1", false));
  EXPECT_FALSE(api.paused("s1", "a1", true));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AgentSpacesTest, RejectsAnswersOfTheWrongShape) {
  answer("velto_agent_spaces", R"({"spaces":{}})");
  EXPECT_THAT([&] { (void)api.spaces("a1", {}, {}); }, testing::throwsUnreadable("velto_agent_spaces"));
  // Text that spells a boolean is not taken as one.
  answer("velto_space_agent_set", R"({"asksForMe":"true","paused":"false"})");
  EXPECT_THAT([&] { (void)api.asksForMe("s1", "a1", true); }, testing::throwsUnreadable("velto_space_agent_set"));
  EXPECT_THAT([&] { (void)api.paused("s1", "a1", true); }, testing::throwsUnreadable("velto_space_agent_set"));
}

TEST_F(AgentSpacesTest, RefusesBrokenSpaceCallsWithoutSending) {
  // Repeated ids are allowed, so the list is refused for its length: 21 against the 20 permitted.
  const std::vector<std::string> ids21(21, "s");
  // The limits hold for adding and for removing, and an id may not stand in both lists. An id of
  // 41 characters is refused as well.
  const testing::RefusedCase cases[] = {
      {"a spaced agent", [&] { (void)api.spaces("a 1", {}, {}); }, "an agent is named by \"velto\", its id or @slug"},
      {"21 to add", [&] { (void)api.spaces("a1", ids21, {}); }, "at most 20 spaces each way, by their ids"},
      {"an empty id", [&] { (void)api.spaces("a1", {}, {""}); }, "at most 20 spaces each way, by their ids"},
      {"41 characters", [&] { (void)api.spaces("a1", {std::string(41, 's')}, {}); }, "at most 20 spaces each way, by their ids"},
      {"both ways", [&] { (void)api.spaces("a1", {"s1"}, {"s1"}); }, "a space is added or removed, not both"},
      {"asks in a bad space", [&] { (void)api.asksForMe("s 1", "a1", true); },
       "a space by its id, and an agent by its id or @slug"},
      {"pause velto", [&] { (void)api.paused("s1", "velto", true); }, "a space by its id, and an agent other than the Velto"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

}  // namespace
}  // namespace velto
