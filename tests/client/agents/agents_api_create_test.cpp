#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/agents/agents_api.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto {
namespace {

constexpr const char* kFile = "VeltoClient/agents_api_create.cpp";

using AgentCreateTest = testing::AgentsAPITest;

TEST_F(AgentCreateTest, MakesTheAgentUnderTheSlugAskedFor) {
  answer("velto_agent_create", R"({"agent":{"slug":"My-Agent","id":"a1"},"replayed":false})");
  const AgentCreated created = api.create(NewStandingAgent::make({.slug = "my-agent",
                                                                  .purpose = "Watch CI"}));
  EXPECT_EQ(onlyBody("velto_agent_create"), R"({"purpose":"Watch CI","slug":"my-agent"})");
  EXPECT_EQ(created.slug(), "My-Agent");
  EXPECT_EQ(created.replayed, false);
  for (const char* body : {R"({"agent":{"slug":"@my-agent"}})", R"({"agent":{"slug":"other"}})",
                           R"({"agent":{"id":"a1"}})", R"({"agent":{"slug":"my-agent"},"replayed":1})"}) {
    SCOPED_TRACE(body);
    answer("velto_agent_create", body);
    EXPECT_THAT([&] { (void)api.create(NewStandingAgent::make({.slug = "my-agent",
                                                               .purpose = "Watch CI"})); },
                testing::throwsUnreadable("velto_agent_create"));
  }
}

TEST_F(AgentCreateTest, FindsTheConversationOfAnAgent) {
  answer("velto_agent_conversation", R"({"conversation":{"id":"  ","title":"  Ops  "}})");
  const AgentConversation conversation = api.conversation("@scout");
  EXPECT_EQ(onlyBody("velto_agent_conversation"), R"({"agent":"@scout"})");
  EXPECT_EQ(conversation, (AgentConversation{"  ", "Ops"}));
  answer("velto_agent_conversation", R"({"conversation":{"id":"c1","title":3}})");
  EXPECT_FALSE(api.conversation("a1").title);
  for (const char* body : {R"({})", R"({"conversation":{"id":""}})", R"({"conversation":{"id":4}})",
                           R"({"conversation":"c1"})"}) {
    SCOPED_TRACE(body);
    answer("velto_agent_conversation", body);
    EXPECT_THAT([&] { (void)api.conversation("a1"); }, testing::throwsUnreadable("velto_agent_conversation"));
  }
}

TEST_F(AgentCreateTest, RevokesAnAgent) {
  answer("velto_agent_revoke", R"({"revokedAt":"today","grants":2,"revokedCaps":null,"other":1})");
  const testing::SendCase cases[] = {
      {"alone", [&] { (void)api.revoke("a1"); }, "velto_agent_revoke", R"({"agent":"a1"})"},
      {"with caps and a blank reason", [&] { (void)api.revoke("@scout", "  ", true); }, "velto_agent_revoke",
       R"({"agent":"@scout","revokeCaps":true,"why":"  "})"},
      {"2000 characters", [&] { (void)api.revoke("a1", std::string(2000, 'w')); }, "velto_agent_revoke",
       R"({"agent":"a1","why":")" + std::string(2000, 'w') + R"("})"},
  };
  expectSends(cases);
  EXPECT_EQ(api.revoke("a1"), (AgentRevoked{"today", 2, std::nullopt}));
  answer("velto_agent_revoke", "{}");
  EXPECT_EQ(api.revoke("a1"), AgentRevoked{});
  for (const char* body : {R"({"grants":"2"})", R"({"revokedAt":5})", R"({"revokedCaps":1.5})", "[]"}) {
    SCOPED_TRACE(body);
    answer("velto_agent_revoke", body);
    EXPECT_THAT([&] { (void)api.revoke("a1"); }, testing::throwsUnreadable("velto_agent_revoke"));
  }
}

TEST_F(AgentCreateTest, RefusesBrokenCallsWithoutSending) {
  NewStandingAgent broken;
  broken.slug = "a";
  broken.purpose = "p";
  const testing::RefusedCase cases[] = {
      {"a broken agent", [&] { (void)api.create(broken); }, "a standing agent as it may be made"},
      {"a spaced reference", [&] { (void)api.conversation("a 1"); }, "an agent is named by its id or @slug"},
      {"an empty reference", [&] { (void)api.conversation(""); }, "an agent is named by its id or @slug"},
      {"201 characters", [&] { (void)api.revoke(std::string(201, 'a')); },
       "an agent is named by its id, its grant's or its @slug"},
      {"an empty reason", [&] { (void)api.revoke("a1", ""); }, "a reason of at most 2000 characters"},
      {"2001 characters", [&] { (void)api.revoke("a1", std::string(2001, 'w')); }, "a reason of at most 2000 characters"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

}  // namespace
}  // namespace velto
