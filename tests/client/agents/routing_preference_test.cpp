/*
 * Checks how routing preferences are read from JSON and put into a sentence. Reading skips entries
 * it can't use and stops at fifty, and the sentence names the repository, the harness if there is
 * one, and the computer.
 */
#include "client/agents/routing_preference.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/json_value.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kDevice = "AAAAAAAA-1111-2222-3333-444444444444";
constexpr const char* kLower = "aaaaaaaa-1111-2222-3333-444444444444";

TEST(RoutingPreference, ReadsTheFirstFiftyThatRead) {
  std::string many = R"({"preferences":[)";
  // Sixty identical entries give fifty, so repeats aren't merged.
  for (int i = 0; i < 60; ++i) many += std::string(i ? "," : "") + R"({"repository":"r","deviceId":")" + kDevice + "\"}";
  EXPECT_EQ(RoutingPreference::list(JSONValue::parse(many + "]}")).size(), 50u);
  // Two of five survive. An unknown harness, "Claude" with a capital, is dropped without losing
  // its entry, but a device that isn't a UUID, a repository of 301 characters or a missing one
  // loses it. An empty repository is allowed.
  const auto list = RoutingPreference::list(JSONValue::parse(std::string(R"({"preferences":[
      {"repository":" site ","deviceId":")") + kDevice + R"(","harness":"claude"},
      {"repository":"","deviceId":")" + kLower + R"(","harness":"Claude"},
      {"repository":"x","deviceId":"studio"},
      {"repository":")" + std::string(301, 'r') + R"(","deviceId":")" + kLower + R"("},
      {"deviceId":")" + kLower + R"("}]})"));
  EXPECT_THAT(list, ElementsAre(RoutingPreference{" site ", kLower, "claude"}, RoutingPreference{"", kLower, std::nullopt}));
  EXPECT_THAT(RoutingPreference::list(JSONValue::parse(R"({"preferences":{}})")), IsEmpty());
}

TEST(RoutingPreference, SaysAPreference) {
  EXPECT_EQ(RoutingPreference::words({"site", kLower, "claude"}, "Studio"), "site work runs with Claude Code on Studio");
  // An empty repository reads as "Any", and no harness leaves out the "with" part.
  EXPECT_EQ(RoutingPreference::words({"", kLower, std::nullopt}, "Studio"), "Any work runs on Studio");
  ScopedContractRecorder contracts;
  // A blank computer name is reported, yet the sentence still comes back, ending in a space.
  EXPECT_EQ(RoutingPreference::words({"", kLower, "muse"}, ""), "Any work runs with Muse on ");
  EXPECT_THAT(contracts.violations(), ElementsAre(IsViolation(ContractKind::precondition, "a computer's name",
                                                                       "VeltoClient/routing_preference.cpp")));
}

}  // namespace
}  // namespace velto
