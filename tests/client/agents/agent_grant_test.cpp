/*
 * Checks how a grant is read from loosely typed JSON. A member that is absent or of the wrong kind
 * falls back to its default: all keys, approval needed, no lifetime limit, not revoked. Only a
 * value that is not an object gives no grant.
 */
#include "client/agents/agent_grant.h"

#include <gtest/gtest.h>

#include <optional>

#include "client/core/json_value.h"

namespace velto {
namespace {

TEST(AgentGrant, ReadsKeysApprovalLifetimeAndRevocation) {
  // A list of keys counts by its length, so two names read as atMost(2). The values -1, 1.5 and
  // "3" are no usable count and read as all keys. Approval is switched off by the exact word
  // "auto" alone; "AUTO" keeps it on.
  const struct {
    const char* json;
    std::optional<AgentGrant> grant;
  } cases[] = {
      {R"({"keys":3})", AgentGrant{AgentGrant::Keys::atMost(3), true, std::nullopt, false}},
      {R"({"keys":["k1","k2"]})", AgentGrant{AgentGrant::Keys::atMost(2), true, std::nullopt, false}},
      {R"({"keys":-1})", AgentGrant{AgentGrant::Keys::all(), true, std::nullopt, false}},
      {R"({"keys":1.5})", AgentGrant{AgentGrant::Keys::all(), true, std::nullopt, false}},
      {R"({"keys":"3"})", AgentGrant{AgentGrant::Keys::all(), true, std::nullopt, false}},
      {R"({})", AgentGrant{AgentGrant::Keys::all(), true, std::nullopt, false}},
      {R"({"approvalMode":"auto"})", AgentGrant{AgentGrant::Keys::all(), false, std::nullopt, false}},
      {R"({"approvalMode":"AUTO"})", AgentGrant{AgentGrant::Keys::all(), true, std::nullopt, false}},
      {R"({"approvalMode":"confirm"})", AgentGrant{AgentGrant::Keys::all(), true, std::nullopt, false}},
      {R"({"maxCapTtlSeconds":86400,"revoked":true})",
       AgentGrant{AgentGrant::Keys::all(), true, 86400, true}},
      {R"({"maxCapTtlSeconds":"60","revoked":"true"})",
       AgentGrant{AgentGrant::Keys::all(), true, std::nullopt, false}},
      {R"("all")", std::nullopt},
      {R"([])", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(AgentGrant::read(JSONValue::parse(c.json)), c.grant);
  }
}

// A limit of zero is a limit of its own and must not equal having all keys.
TEST(AgentGrant, KeysCompareByCase) {
  EXPECT_EQ(AgentGrant::Keys::all(), AgentGrant::Keys::all());
  EXPECT_NE(AgentGrant::Keys::all(), AgentGrant::Keys::atMost(0));
  EXPECT_NE(AgentGrant::Keys::atMost(1), AgentGrant::Keys::atMost(2));
}

}  // namespace
}  // namespace velto
