/*
 * Checks how people and their agents are read from loosely shaped JSON, and how an agent is then
 * described. Reading is lenient about details and strict about ids: a bad optional field is
 * dropped or replaced by a fallback, but a missing or malformed id loses the whole entry. The kind
 * and wake values that survive decide whether an agent counts as an advanced connection or a
 * system agent, and which line it shows about where it answers.
 */
#include "client/conversations/chat_participant.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "client/conversations/agent_identity_presentation.h"

namespace velto {
namespace {

constexpr const char *kUpper = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
constexpr const char *kLower = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

TEST(ChatParticipant, ReadsWithFallbacks) {
  const auto person = ChatParticipant::read(JSONValue::parse(
      R"({"userId":12345,"you":true,"email":"no-at-sign","agents":[)"
      R"({"name":"no id"},{"agentId":")" +
      std::string(kUpper) +
      R"(","face":"🤖"},)"
      R"({"agentId":"11111111-2222-3333-4444-555555555555","handle":"helper","kind":"assistant"}]})"));
  ASSERT_TRUE(person);
  // The id was sent as a number and is turned into text.
  EXPECT_EQ(person->userId, "12345");
  EXPECT_EQ(person->name, "Someone");
  EXPECT_TRUE(person->you);
  EXPECT_EQ(person->email, std::nullopt);
  // Three agents were sent; the one without an id is skipped and the rest keep their order.
  ASSERT_EQ(person->agents.size(), 2u);
  EXPECT_EQ(person->agents[0].agentId, kLower);
  EXPECT_EQ(person->agents[0].name, "An agent");
  EXPECT_EQ(person->agents[0].kind, "unknown");
  EXPECT_EQ(person->agents[0].face, "🤖");
  // With no kind given, the agent reads as "unknown", which counts as an advanced connection.
  EXPECT_TRUE(person->agents[0].isAdvancedConnection());
  EXPECT_EQ(person->agents[1].name, "helper");
  EXPECT_FALSE(person->agents[1].isAdvancedConnection());

  const auto named = ChatParticipant::read(JSONValue::parse(
      R"({"userId":"u1","handle":"ann","email":"a@example.com","agents":{"agentId":")" +
      std::string(kLower) + R"("}})"));
  ASSERT_TRUE(named);
  EXPECT_EQ(named->name, "ann");
  EXPECT_EQ(named->email, "a@example.com");
  // `agents` is an object here, not a list. It is read as no agents, and the person survives.
  EXPECT_TRUE(named->agents.empty());

  const std::string longMail =
      std::string(243, 'm') + "@example.com"; // 255 characters
  EXPECT_EQ(
      ChatParticipant::read(
          JSONValue::parse(R"({"userId":"u","email":")" + longMail + "\"}"))
          ->email,
      std::nullopt);
  // An id of 41 characters or none at all gives no person, unlike the overlong email above, which
  // only loses the email.
  EXPECT_FALSE(ChatParticipant::read(
      JSONValue::parse(R"({"userId":")" + std::string(41, 'u') + "\"}")));
  EXPECT_FALSE(ChatParticipant::read(JSONValue::parse(R"({"name":"x"})")));
}

TEST(ChatParticipant, ReadsAtMostAThousandAgents) {
  // 1001 readable agents, each with its own id: the last is never read.
  std::string agents;
  for (int i = 0; i <= 1000; ++i) {
    char id[40];
    // `%012d` pads the counter to the last group of 12 digits, so every id is 36 characters and
    // fits the buffer with its terminator.
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
    agents += std::string(i == 0 ? "" : ",") + R"({"agentId":")" + id + R"("})";
  }
  const auto person = ChatParticipant::read(
      JSONValue::parse(R"({"userId":"u1","agents":[)" + agents + "]}"));
  ASSERT_TRUE(person);
  ASSERT_EQ(person->agents.size(), 1000u);
  // Counting starts at 0, so the thousandth agent kept is number 999.
  EXPECT_EQ(person->agents.back().agentId, "00000000-0000-4000-8000-000000000999");
}

TEST(ChatParticipantAgent, RefusesIdsAndBoundsTexts) {
  EXPECT_FALSE(
      ChatParticipantAgent::read(JSONValue::parse(R"({"agentId":"agent-1"})")));
  // The wake, system and face are each out of bounds and are dropped one by one. With no wake
  // left, the harness counts as an advanced connection, as in the table below.
  const auto agent = ChatParticipantAgent::read(JSONValue::parse(
      R"({"agentId":")" + std::string(kLower) +
      R"(","kind":"harness","wake":")" + std::string(41, 'w') +
      R"(","system":")" + std::string(121, 's') + R"(","face":"ab"})"));
  ASSERT_TRUE(agent);
  EXPECT_EQ(agent->wake, std::nullopt);
  EXPECT_EQ(agent->system, std::nullopt);
  EXPECT_EQ(agent->face, std::nullopt);
  EXPECT_TRUE(agent->isAdvancedConnection());
}

TEST(ChatParticipantAgent, IdentityByKindAndWake) {
  struct Case {
    const char *kind;
    std::optional<std::string> wake;
    bool advanced;
    bool system;
  };
  // Wake only matters for a harness: "standing" ignores its "x". A harness with an unrecognized
  // wake is treated like one with none.
  const Case cases[] = {
      {"assistant", std::nullopt, false, false},
      {"standing", "x", false, false},
      {"harness", "device_velto", false, false},
      {"harness", "agent_system", false, true},
      {"harness", std::nullopt, true, false},
      {"harness", "other", true, false},
      {"unknown", std::nullopt, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.wake.value_or("-"));
    const ChatParticipantAgent agent(kLower, "A", c.kind, std::nullopt, true,
                                     false, c.wake, std::nullopt, std::nullopt,
                                     std::nullopt);
    EXPECT_EQ(agent.isAdvancedConnection(), c.advanced);
    EXPECT_EQ(agent.isSystemAgent(), c.system);
  }
}

TEST(ChatParticipantAgent, OwnLine) {
  const auto line = [](const char *wake, std::optional<std::string> computer,
                       const char *name, std::optional<std::string> system,
                       std::optional<std::string> host) {
    return ChatParticipantAgent(kLower, name, "harness", std::nullopt, true,
                                false, wake, computer, system, host)
        .ownLine();
  };
  // The computer's name is trimmed before it goes into the line.
  EXPECT_EQ(
      line("device_velto", " Studio ", "Velto", std::nullopt, std::nullopt),
      "Answers only from Studio");
  // With no computer given, its name is taken from what follows "Velto on " in the agent's own
  // name, and trimmed.
  EXPECT_EQ(line("device_velto", std::nullopt, "Velto on  Laptop ",
                 std::nullopt, std::nullopt),
            "Answers only from Laptop");
  // Neither source names a computer, so there is no line; the system is not used as a substitute.
  EXPECT_EQ(line("device_velto", std::nullopt, "Velto", "Codex", std::nullopt),
            std::nullopt);
  // For a system agent the host fills in for a missing computer. The next check gives both, and
  // the computer wins.
  EXPECT_EQ(line("agent_system", std::nullopt, "A", " Codex ", "box"),
            "Codex on box \u00B7 works with the tools it has there");
  EXPECT_EQ(line("agent_system", "mac", "A", "Codex", "box"),
            "Codex on mac \u00B7 works with the tools it has there");
  EXPECT_EQ(
      line("agent_system", std::nullopt, "A", "Codex", std::nullopt),
      "Codex on its own computer \u00B7 works with the tools it has there");
  // A system of spaces only counts as absent, and without a system there is no line even though
  // the computer is known.
  EXPECT_EQ(line("agent_system", "mac", "A", "  ", std::nullopt), std::nullopt);
}

} // namespace
} // namespace velto
