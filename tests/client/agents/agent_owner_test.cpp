/*
 * Checks three small rules about who owns agents and what they remember: the order in which
 * companies are listed, the contract reports for a badly named org, and when a memory head counts
 * as retired.
 */
#include "client/agents/agent_owner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/agents/agent_memory.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;

TEST(AgentOwners, ListsAdminCompaniesFirstInTheirOrder) {
  // The last flag puts "c" and "d" ahead of "b" while keeping their given order. "p" has that flag
  // too, but its third argument makes it the personal owner, so companies() leaves it out.
  const AgentOwners owners{{AgentOwner::make("b", "B", false, false), AgentOwner::make("c", "C", false, true),
                            AgentOwner::make("p", "P", true, true), AgentOwner::make("d", "D", false, true)},
                           "c"};
  std::vector<std::string> ids;
  for (const AgentOwner& owner : owners.companies()) ids.push_back(owner.id);
  EXPECT_THAT(ids, ElementsAre("c", "d", "b"));
  EXPECT_EQ(owners.personal()->id, "p");
  EXPECT_EQ(AgentOwners{}.personal(), std::nullopt);
}

TEST(AgentOwner, ReportsAnUnnamedOrgAndKeepsIt) {
  ScopedContractRecorder contracts;
  // An id of 65 characters and an empty name each report one violation, the id first, and make
  // still returns the owner with its id uncut.
  const AgentOwner owner = AgentOwner::make(std::string(65, 'o'), "", false, false);
  EXPECT_EQ(owner.id, std::string(65, 'o'));
  ASSERT_EQ(contracts.violations().size(), 2u);
  EXPECT_THAT(contracts.violations()[0], IsViolation(ContractKind::precondition, "an org is named by its id",
                                                     "VeltoClient/agent_owner.cpp"));
  EXPECT_THAT(contracts.violations()[1], IsViolation(ContractKind::precondition, "an org has a name",
                                                     "VeltoClient/agent_owner.cpp"));
}

TEST(AgentMemoryHead, IsRetiredOnlyAsAnEmptyKnowledgeFile) {
  EXPECT_TRUE((AgentMemoryHead{"knowledge.md", std::nullopt, std::nullopt, 0}).isRetiredEmpty());
  // A missing last value is not the same as 0, so this head doesn't count as empty.
  EXPECT_FALSE((AgentMemoryHead{"knowledge.md", std::nullopt, std::nullopt, std::nullopt}).isRetiredEmpty());
  EXPECT_FALSE((AgentMemoryHead{"notes.md", std::nullopt, std::nullopt, 0}).isRetiredEmpty());
}

}  // namespace
}  // namespace velto
