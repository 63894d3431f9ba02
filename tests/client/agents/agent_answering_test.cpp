/*
 * Checks with one table that an answer about who responds for an agent is read only when its parts
 * agree, and gives an empty optional otherwise.
 */
#include "client/agents/agent_answering.h"

#include <gtest/gtest.h>

#include <optional>

#include "client/core/json_value.h"

namespace velto {
namespace {

using By = AgentAnswering::By;

// Waiting needs a reason that isn't blank, and the reason is trimmed. A machine needs at least one
// online, but the total isn't compared with that: 1 online of 0 is accepted. Cloud refuses a
// reason in text, yet a reason of 7 counts as none. Both counts are required, a negative one is
// refused, and "Cloud" with a capital is unknown.
TEST(AgentAnswering, ReadsOnlyConsistentAnswers) {
  const struct {
    const char* json;
    // An empty optional means that the JSON must be refused.
    std::optional<AgentAnswering> answering;
  } cases[] = {
      {R"({"by":"waiting","machinesOnline":0,"machines":2})", std::nullopt},
      {R"({"by":"waiting","machinesOnline":0,"machines":2,"waitingReason":"   "})", std::nullopt},
      {R"({"by":"waiting","machinesOnline":0,"machines":2,"waitingReason":"  asleep \n"})",
       AgentAnswering{By::waiting, "asleep", 0, 2}},
      {R"({"by":"machine","machinesOnline":0,"machines":1})", std::nullopt},
      {R"({"by":"machine","machinesOnline":1,"machines":0})", AgentAnswering{By::machine, std::nullopt, 1, 0}},
      {R"({"by":"cloud","machinesOnline":0,"machines":0})", AgentAnswering{By::cloud, std::nullopt, 0, 0}},
      {R"({"by":"cloud","machinesOnline":0,"machines":0,"waitingReason":"x"})", std::nullopt},
      {R"({"by":"cloud","machinesOnline":0,"machines":0,"waitingReason":7})",
       AgentAnswering{By::cloud, std::nullopt, 0, 0}},
      {R"({"by":"cloud","machinesOnline":-1,"machines":0})", std::nullopt},
      {R"({"by":"cloud","machinesOnline":0})", std::nullopt},
      {R"({"by":"Cloud","machinesOnline":0,"machines":0})", std::nullopt},
      {R"("cloud")", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(AgentAnswering::read(JSONValue::parse(c.json)), c.answering);
  }
}

}  // namespace
}  // namespace velto
