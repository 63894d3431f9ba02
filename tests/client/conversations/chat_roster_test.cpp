/*
 * Feeds JSON answers to the roster readers and checks what survives: which agents can be brought
 * into a chat, what line of text describes them, and who is already there. The tests go from
 * single entries, through the wording of their lines, to whole rosters. String builders splice the
 * JSON by hand, so their arguments must not need escaping. Roster tests run on a fixture that
 * records broken contract rules, which separates a list read() has repaired from one the
 * constructor merely reports.
 */
#include "client/conversations/chat_roster.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/agent_identity_presentation.h"
#include "client/core/velto_error.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Throws;

constexpr const char* kAgentA = "aaaaaaaa-1111-2222-3333-444444444444";
constexpr const char* kAgentB = "bbbbbbbb-1111-2222-3333-444444444444";
constexpr const char* kAgentC = "cccccccc-1111-2222-3333-444444444444";

std::optional<ChatBringable> bringable(const std::string& json) {
  return ChatBringable::read(JSONValue::parse(json));
}

// The word "velto" decides the entry by itself: the kind "harness" beside it is overruled, and the
// agentId doesn't turn it into an ordinary agent.
TEST(ChatBringable, ReadsTheVeltoEntryAndAgents) {
  const auto velto = bringable(R"({"agent":"velto","kind":"harness","agentId":")" +
                               std::string(kAgentA) + R"("})");
  ASSERT_TRUE(velto);
  EXPECT_TRUE(velto->isVelto());
  EXPECT_EQ(velto->kind, "assistant");
  EXPECT_EQ(velto->name, "Your Velto");
  EXPECT_TRUE(velto->acceptsMessages);
  EXPECT_EQ(velto->line(), "Bring your Velto");

  // With no name the trimmed handle stands in, and with no kind "harness" does. The id is lowered
  // to match kAgentA. A wake of 41 characters is dropped while the rest stays.
  const auto handleOnly = bringable(R"({"agent":"AAAAAAAA-1111-2222-3333-444444444444",)"
                                    R"("handle":" @scout ","wake":")" +
                                    std::string(41, 'w') + R"("})");
  ASSERT_TRUE(handleOnly);
  EXPECT_EQ(handleOnly->ref.agentID, kAgentA);
  EXPECT_EQ(handleOnly->name, "@scout");
  EXPECT_EQ(handleOnly->kind, "harness");
  EXPECT_FALSE(handleOnly->acceptsMessages);
  EXPECT_EQ(handleOnly->wake, std::nullopt);

  // Refused in turn: an agent word that is neither "velto" nor an id, an id with neither name nor
  // handle, and a string where an object is needed.
  EXPECT_FALSE(bringable(R"({"agent":"scout","name":"Scout"})"));
  EXPECT_FALSE(bringable(R"({"agentId":")" + std::string(kAgentA) + R"("})"));
  EXPECT_FALSE(bringable(R"("velto")"));
}

TEST(ChatBringable, KeepsTheFirstTenWarningsThatRead) {
  // Makes twelve elements: a blank, one of 501 characters, then w0 to w9. The cut to ten comes
  // before the filter, so w8 and w9 are lost; filtering first would have kept ten.
  std::string items = R"(" ", ")" + std::string(501, 'x') + R"(")";
  for (int i = 0; i < 10; ++i) items += R"(,"w)" + std::to_string(i) + R"(")";
  const auto agent = bringable(R"({"agentId":")" + std::string(kAgentA) +
                               R"(","name":"Ext","kind":"harness","wake":"agent_system",)"
                               R"("system":"Forge","warnings":[)" + items + "]}");
  ASSERT_TRUE(agent);
  // Of the first ten elements, the blank one and the 501-character one are dropped.
  EXPECT_EQ(agent->warnings.size(), 8u);
  EXPECT_EQ(agent->warnings.front(), "w0");
  EXPECT_EQ(agent->warningLine(), "w0 w1 w2 w3 w4 w5 w6 w7");
  EXPECT_EQ(agent->line(),
            "Ext \u00B7 Forge on its own computer \u00B7 works with the tools it has there");
}

TEST(ChatBringable, Lines) {
  const ChatAgentRef ref = ChatAgentRef::agent(kAgentA);
  auto make = [&](std::string kind, std::optional<std::string> handle, bool accepts,
                  std::optional<std::string> wake = std::nullopt,
                  std::optional<std::string> computer = std::nullopt) {
    return ChatBringable(ref, "Scout", std::move(kind), std::move(handle), accepts,
                         std::move(wake), std::move(computer), std::nullopt, std::nullopt, {});
  };
  // The @ is added when the handle lacks it and not doubled when it is there; without a handle the
  // plain name leads.
  EXPECT_EQ(make("standing", "scout", false).line(), "@scout \u00B7 Updates only");
  EXPECT_EQ(make("standing", "@scout", true).line(), "@scout \u00B7 Answers when mentioned");
  EXPECT_EQ(make("standing", std::nullopt, true).line(), "Scout \u00B7 Answers when mentioned");
  EXPECT_EQ(make("harness", std::nullopt, true).line(),
            "Scout \u00B7 Reads and posts here; finds mentions when it checks");
  EXPECT_EQ(make("harness", std::nullopt, true, "device_velto", " Desk ").line(),
            "Scout \u00B7 Answers only from Desk");
}

TEST(AgentIdentityPresentation, OwnLinePrefersTheDeviceLine) {
  // With no computer set, it is taken from the name: the lead "Velto on" is cut and spaces are
  // trimmed, leaving "Studio". System and host play no part.
  EXPECT_EQ(AgentIdentityPresentation::ownLine({.kind = "harness",
                                                .wake = "device_velto",
                                                .name = "Velto on  Studio ",
                                                .system = "Forge",
                                                .host = "h"}),
            "Answers only from Studio");
  // A blank computer counts as none and "Desk" lacks the "Velto on" lead, so there is no device to
  // name. The answer is no line, without falling through to the system and host.
  EXPECT_EQ(AgentIdentityPresentation::ownLine({.kind = "harness",
                                                .wake = "device_velto",
                                                .computer = "  ",
                                                .name = "Desk",
                                                .system = "Forge",
                                                .host = "h"}),
            std::nullopt);
  EXPECT_EQ(AgentIdentityPresentation::ownLine({.kind = "harness",
                                                .wake = "agent_system",
                                                .name = "X",
                                                .system = "Forge",
                                                .host = " box "}),
            "Forge on box \u00B7 works with the tools it has there");
  EXPECT_EQ(AgentIdentityPresentation::ownLine({.kind = "harness",
                                                .wake = "agent_system",
                                                .computer = "pc",
                                                .name = "X",
                                                .system = "  "}),
            std::nullopt);
}

std::string person(const std::string& user, bool you, const std::string& agents) {
  return R"({"userId":")" + user + R"(","name":"P","you":)" + (you ? "true" : "false") +
         R"(,"agents":[)" + agents + "]}";
}

std::string agent(const std::string& id, const std::string& kind,
                  const std::string& wake = "") {
  return R"({"agentId":")" + id + R"(","name":"A","kind":")" + kind + R"(")" +
         (wake.empty() ? "" : R"(,"wake":")" + wake + R"(")") + "}";
}

class ChatRosterTest : public ContractRecorderTest {};

// Of four participants, the repeated u1 and the one without an id go. Of six offers, "Mine" goes
// because the viewer already has kAgentA here, "Again" repeats kAgentB, and "session:x" is no
// usable id. "Theirs" stays although u2 has kAgentB here, since the comparison is with the
// viewer's own agents. "Second Velto" adds nothing, and the Velto moves from third place to first.
TEST_F(ChatRosterTest, DropsWhatTheViewerAlreadyHasAndPutsTheVeltoFirst) {
  const std::string answer =
      R"({"participants":[)" + person("u1", true, agent(kAgentA, "standing")) + "," +
      person("u2", false, agent(kAgentB, "harness")) + "," + person("u1", false, "") +
      R"(,{"name":"no id"}],"bring":[)" + R"({"agentId":")" + kAgentA +
      R"(","name":"Mine"},{"agentId":")" + kAgentB + R"(","name":"Theirs"},)" +
      R"({"agent":"velto"},{"agentId":")" + kAgentB + R"(","name":"Again"},)" +
      R"({"kind":"assistant","name":"Second Velto"},{"agentId":"session:x","name":"S"}]})";
  const ChatRoster roster = ChatRoster::read(JSONValue::parse(answer), "tool");
  ASSERT_EQ(roster.participants.size(), 2u);
  EXPECT_EQ(roster.participants[1].userId, "u2");
  ASSERT_EQ(roster.bring.size(), 2u);
  EXPECT_TRUE(roster.bring[0].isVelto());
  EXPECT_EQ(roster.bring[0].name, "Your Velto");
  EXPECT_EQ(roster.bring[1].name, "Theirs");
  EXPECT_TRUE(roster.veltoOut());
  EXPECT_EQ(roster.addable().size(), 1u);
  EXPECT_EQ(roster.me()->userId, "u1");
  // read() drops repeats and reorders before the roster is built, so even this untidy answer
  // breaks no constructor rule.
  EXPECT_TRUE(contracts.violations().empty());
}

// The viewer's agent is of kind "assistant", which counts as their Velto being in; the "standing"
// one in the test before did not.
TEST_F(ChatRosterTest, NoVeltoEntryWhenTheViewersVeltoIsIn) {
  const std::string answer = R"({"participants":[)" +
                             person("u1", true, agent(kAgentA, "assistant")) +
                             R"(],"bring":[{"agent":"velto"}]})";
  const ChatRoster roster = ChatRoster::read(JSONValue::parse(answer), "tool");
  EXPECT_TRUE(roster.bring.empty());
  EXPECT_TRUE(roster.veltoHere());
}

TEST_F(ChatRosterTest, Counts) {
  const std::string agents = agent(kAgentA, "assistant") + "," +
                             agent(kAgentB, "harness", "device_velto") + "," +
                             agent(kAgentC, "harness");
  const ChatRoster roster = ChatRoster::read(
      JSONValue::parse(R"({"participants":[)" + person("u1", false, agents) + "]}"), "tool");
  EXPECT_EQ(roster.count(), 4u);
  EXPECT_EQ(roster.primaryCount(), 3u);
  // A missing bring list reads as empty, whereas participants of the wrong type fail the answer.
  EXPECT_TRUE(roster.bring.empty());
}

TEST_F(ChatRosterTest, ReadsAtMostAThousandOfEachList) {
  std::string people;
  std::string bring;
  for (int i = 0; i <= 1000; ++i) {
    char id[40];
    // 24 fixed characters and 12 digits make 36, or 37 with the terminator, which fits in 40.
    // Padding keeps the ids well formed and distinct; a malformed or repeated one would be dropped
    // and spoil the count.
    std::snprintf(id, sizeof id, "00000000-0000-0000-0000-%012d", i);
    people += (i ? "," : "") + person("u" + std::to_string(i), false, "");
    bring += std::string(i ? "," : "") + R"({"agentId":")" + id + R"(","name":"A"})";
  }
  const ChatRoster roster = ChatRoster::read(
      JSONValue::parse(R"({"participants":[)" + people + R"(],"bring":[)" + bring + "]}"), "tool");
  EXPECT_EQ(roster.participants.size(), 1000u);
  EXPECT_EQ(roster.participants.back().userId, "u999");
  EXPECT_EQ(roster.bring.size(), 1000u);
}

// The second argument is the tool name that goes into the error text. A wrong list type fails the
// whole answer, while a bad entry inside the list is just dropped.
TEST_F(ChatRosterTest, ParticipantsMustBeAnArray) {
  EXPECT_THAT([] { (void)ChatRoster::read(JSONValue::parse(R"({"participants":{}})"), "t_x"); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unreadable,
                  "Velto's answer to t_x couldn't be read. This app may need an update.")));
}

// Skips read() and hands the constructor a bad list. The repeat and the wrong order are reported
// but stay, so code that builds a roster directly must order and thin the list first.
TEST_F(ChatRosterTest, ReportsBrokenRulesAndKeepsTheLists) {
  const ChatBringable velto(ChatAgentRef::velto(), "V", "assistant", std::nullopt, true,
                            std::nullopt, std::nullopt, std::nullopt, std::nullopt, {});
  const ChatBringable other(ChatAgentRef::agent(kAgentA), "A", "harness", std::nullopt, false,
                            std::nullopt, std::nullopt, std::nullopt, std::nullopt, {});
  const ChatRoster roster({}, {other, velto, other});
  EXPECT_EQ(roster.bring.size(), 3u);
  std::vector<std::string> messages;
  for (const auto& v : contracts.violations()) messages.push_back(v.message());
  EXPECT_THAT(messages, ElementsAre("each agent that could come in once", "the Velto first"));
}

}  // namespace
}  // namespace velto
