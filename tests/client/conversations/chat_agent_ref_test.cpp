/*
 * Pins down how an agent reference is parsed, written to the wire, validated, compared and hashed,
 * and how a place keeps conversations apart from spaces. Parsing outside text fails quietly with
 * an empty optional, while constructing a reference from broken parts records contract violations
 * and still yields an object. UUIDs are brought to lower case on both routes, and equality and
 * hashing depend on that.
 */
#include "client/conversations/chat_agent_ref.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The same UUID in two spellings; the tests expect the first to turn into the second.
constexpr const char* kUpper = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
constexpr const char* kLower = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

TEST(ChatAgentRef, ParsesWireTexts) {
  ScopedContractRecorder contracts;
  struct Case {
    std::string text;
    std::optional<std::string> wire;
  };
  // The words "velto" and "session:" match only in lower case, while the UUID may use either case
  // and comes out lowered. Surrounding spaces aren't trimmed, so " 3f25..." is refused.
  const Case cases[] = {
      {"velto", "velto"},
      {"VELTO", std::nullopt},
      {kUpper, kLower},
      {std::string("session:") + kUpper, std::string("session:") + kLower},
      {"session:velto", std::nullopt},
      {"Session:" + std::string(kLower), std::nullopt},
      {std::string(" ") + kLower, std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto ref = ChatAgentRef::parse(c.text);
    // A refused text and an expected refusal are both empty optionals, so one comparison covers
    // both outcomes.
    EXPECT_EQ(ref ? std::optional(ref->wire()) : std::nullopt, c.wire) << c.text;
  }
  EXPECT_EQ(ChatAgentRef::parse("velto"), ChatAgentRef::velto());
  EXPECT_TRUE(ChatAgentRef::parse(std::string("session:") + kLower)->isSession());
  // Unparseable text is an ordinary outcome and records nothing, even for the five refused cases.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ChatAgentRef, ValidityAndBrokenRulesStillMakeTheReference) {
  // Neither id is valid: that combination stands for the Velto.
  EXPECT_TRUE(ChatAgentRef::isValid(std::nullopt, std::nullopt));
  EXPECT_TRUE(ChatAgentRef::isValid(kUpper, std::nullopt));
  EXPECT_TRUE(ChatAgentRef::isValid(std::nullopt, kLower));
  EXPECT_FALSE(ChatAgentRef::isValid(kLower, kLower));
  EXPECT_FALSE(ChatAgentRef::isValid("agent-1", std::nullopt));
  EXPECT_FALSE(ChatAgentRef::isValid(std::nullopt, ""));

  ScopedContractRecorder contracts;
  // Breaks two rules at once: both ids are given, and the session id is no UUID. The agent id is
  // still lowered, the bad session id is kept as given, and the wire text uses the session over
  // the agent.
  const ChatAgentRef both(kUpper, "not-a-uuid");
  EXPECT_EQ(both.agentID, kLower);
  EXPECT_EQ(both.sessionID, "not-a-uuid");
  EXPECT_EQ(both.wire(), "session:not-a-uuid");
  // The shape of the session id is reported before the clash of the two ids.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::invariant, "a session by its context's id",
                                      "chat_agent_ref.cpp"),
                          IsViolation(ContractKind::invariant, "an agent or a session, not both",
                                      "chat_agent_ref.cpp")));
}

TEST(ChatAgentRef, EqualAndHashedByBothFields) {
  const ChatAgentRef agent = ChatAgentRef::agent(kUpper);
  const ChatAgentRef session = ChatAgentRef::session(kLower);
  EXPECT_EQ(agent, ChatAgentRef::agent(kLower));
  EXPECT_NE(agent, session);
  EXPECT_NE(agent, ChatAgentRef::velto());
  // Four entries give three: the agent made from capitals equals the one made from lower case. The
  // session holds the same UUID yet stays separate.
  const std::unordered_set<ChatAgentRef> refs{agent, session, ChatAgentRef::velto(),
                                              ChatAgentRef::agent(kLower)};
  EXPECT_EQ(refs.size(), 3u);

  EXPECT_NE(ChatAgentPlace::conversation("x"), ChatAgentPlace::space("x"));
  // The repeated space collapses, while the conversation with the same id "x" remains, which
  // leaves two.
  const std::unordered_set<ChatAgentPlace> places{ChatAgentPlace::conversation("x"),
                                                  ChatAgentPlace::space("x"),
                                                  ChatAgentPlace::space("x")};
  EXPECT_EQ(places.size(), 2u);
}

}  // namespace
}  // namespace velto
