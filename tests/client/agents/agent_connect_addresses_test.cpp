/*
 * Checks two ways to build a pair of addresses. The read path sifts JSON and gives nothing without
 * a usable front door, while make takes its values as given and reports the rules they break. A
 * contract recorder in both tests shows the difference: read leaves it empty, make fills it.
 */
#include "client/agents/agent_connect_addresses.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "client/core/json_value.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(AgentConnectAddresses, ReadsTheFrontDoorAndADistinctConnector) {
  ScopedContractRecorder contracts;
  const struct {
    const char* json;
    // Aggregate order is connector first and front door second, the reverse of the JSON in the
    // rows.
    std::optional<AgentConnectAddresses> addresses;
  } cases[] = {
      {R"({"frontDoorUrl":"https://door.example/in","connectorUrl":"http://127.0.0.1:9/c"})",
       AgentConnectAddresses{"http://127.0.0.1:9/c", "https://door.example/in"}},
      {R"({"frontDoorUrl":"https://door.example","connectorUrl":"https://door.example"})",
       AgentConnectAddresses{std::nullopt, "https://door.example"}},
      {R"({"frontDoorUrl":"https://door.example","connectorUrl":"ftp://door.example"})",
       AgentConnectAddresses{std::nullopt, "https://door.example"}},
      {R"({"frontDoorUrl":"https://door.example","connectorUrl":7})",
       AgentConnectAddresses{std::nullopt, "https://door.example"}},
      {R"({"frontDoorUrl":"https://door.example "})", std::nullopt},
      {R"({"frontDoorUrl":" https://door.example"})", std::nullopt},
      {R"({"frontDoorUrl":"HTTPS://door.example"})", std::nullopt},
      {R"({"frontDoorUrl":"ftp://door.example"})", std::nullopt},
      {R"({"frontDoorUrl":"https:///path"})", std::nullopt},
      {R"({"frontDoorUrl":"/relative"})", std::nullopt},
      {R"({"connectorUrl":"https://door.example"})", std::nullopt},
      {R"("https://door.example")", std::nullopt},
  };
  // A connector that repeats the front door, has another scheme or is not text is dropped and the
  // front door survives, but a bad front door loses the whole result. Spaces around the address
  // are not trimmed away, and an upper-case scheme is refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(AgentConnectAddresses::read(JSONValue::parse(c.json)), c.addresses);
  }
  // A repeated connector has to be weeded out before building, because make reports one as a
  // broken precondition.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(AgentConnectAddresses, MakeReportsBrokenRulesAndBuildsAllTheSame) {
  ScopedContractRecorder contracts;
  const auto same = AgentConnectAddresses::make("https://a.example", "https://a.example");
  EXPECT_EQ(same.connectorUrl, "https://a.example");
  const auto bad = AgentConnectAddresses::make(std::nullopt, "door");
  EXPECT_EQ(bad.frontDoorUrl, "door");
  // One report per call, in call order: the repeated address first, then "door", which has no
  // http(s) scheme.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "the connector address is not the front door",
                                      "VeltoClient/agent_connect_addresses.cpp"),
                          IsViolation(ContractKind::precondition, "both are http(s) addresses",
                                      "VeltoClient/agent_connect_addresses.cpp")));
}

}  // namespace
}  // namespace velto
