/*
 * Brings agents into conversations and spaces, takes them out and lists who takes part, checking
 * both the JSON sent and the answer read back. Each test first scripts a reply for a tool's path
 * on the fake server, then calls through the conversation or the space API, then inspects the
 * server's last request. Both APIs share one tool client, so one server sees the traffic of both.
 * Broken arguments have to throw and record a violation before any request leaves.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/chat_api.h"
#include "client/conversations/chat_agent_ref.h"
#include "client/conversations/chat_roster.h"
#include "client/core/velto_error.h"
#include "client/spaces/spaces_api.h"
#include "contract/unexpected_failure.h"
#include "tests/client/conversations/chat_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Throws;
using testing::ChatAPITest;

// Already in lower case, so it is also the text expected on the wire when a test passes the same
// id in capitals.
constexpr const char* kAgent = "aaaaaaaa-1111-2222-3333-444444444444";
constexpr const char* kAdd = "/agent/api/v1/velto_conversation_agent_add";
constexpr const char* kRemove = "/agent/api/v1/velto_conversation_agent_remove";

class ChatAgentOperationsTest : public ChatAPITest {
 protected:
  // Built from the tool client inside api, a base-class member and so constructed first. Requests
  // to spaces therefore land on the same fake server.
  SpacesAPI spaces{api.tools};
};

TEST_F(ChatAgentOperationsTest, ParticipantsSendsTheConversationOnly) {
  server.on("POST", "/agent/api/v1/velto_conversation_participants",
            Reply::json(R"({"participants":[{"userId":"u1","name":"Ann","you":true}],)"
                        R"("bring":[{"agent":"velto"}]})"));
  const ChatRoster roster = api.participants("Conv-1");
  EXPECT_EQ(server.lastRequest().body, R"({"conversationId":"Conv-1"})");
  EXPECT_EQ(roster.participants.size(), 1u);
  // The answer offers the Velto under "bring" and lists only Ann as a participant, so the roster
  // counts it as out.
  EXPECT_TRUE(roster.veltoOut());
}

// The agent id goes in with capitals and is sent in lower case, and the name " Scout " comes back
// trimmed.
TEST_F(ChatAgentOperationsTest, BringsInAndTakesOut) {
  server.on("POST", kAdd,
            Reply::json(R"({"added":true,"agent":{"name":" Scout "},"participants":[]})"));
  const ChatAgentChange added =
      api.addAgent(ChatAgentRef::agent("AAAAAAAA-1111-2222-3333-444444444444"),
                   ChatAgentPlace::conversation("c1"));
  EXPECT_EQ(server.lastRequest().body, R"({"agent":")" + std::string(kAgent) +
                                           R"(","conversationId":"c1"})");
  EXPECT_TRUE(added.changed);
  EXPECT_EQ(added.name, "Scout");

  server.on("POST", kRemove, Reply::json(R"({"removed":false,"participants":[]})"));
  // A session is sent in the same "agent" field as an agent, told apart by its "session:" prefix.
  // The owner is a separate key.
  const ChatAgentChange removed =
      spaces.removeAgent(ChatAgentRef::session(kAgent), "owner-1", "space-1");
  EXPECT_EQ(server.lastRequest().body, R"({"agent":"session:)" + std::string(kAgent) +
                                           R"(","owner":"owner-1","spaceId":"space-1"})");
  // "removed":false is a normal answer, not an error: it gives changed as false, and with no agent
  // object the name stays empty.
  EXPECT_FALSE(removed.changed);
  EXPECT_EQ(removed.name, std::nullopt);

  (void)spaces.addAgent(ChatAgentRef::velto(), "space-1");
  // Without an owner the key is left out instead of being sent empty. The reply scripted for kAdd
  // at the start of the test still answers this call.
  EXPECT_EQ(server.lastRequest().body, R"({"agent":"velto","spaceId":"space-1"})");
}

TEST_F(ChatAgentOperationsTest, BrokenArgumentsSendNothing) {
  // Giving both ids already records a violation here, before the loop starts. That is why the loop
  // compares counts instead of expecting an empty recorder.
  const ChatAgentRef both(kAgent, kAgent);
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  };
  const Case cases[] = {
      {"owner with the Velto",
       [&] { (void)spaces.removeAgent(ChatAgentRef::velto(), "owner-1", "space-1"); },
       "someone else's agent, by its id and its person's; never their Velto"},
      {"owner with a space in it",
       [&] { (void)spaces.removeAgent(ChatAgentRef::agent(kAgent), "own er", "space-1"); },
       "someone else's agent, by its id and its person's; never their Velto"},
      {"space id with a space", [&] { (void)spaces.addAgent(ChatAgentRef::velto(), "a b"); },
       "a space is named by its id"},
      {"both ids",
       [&] { (void)api.removeAgent(both, ChatAgentPlace::conversation("c1")); },
       "the Velto, one agent or one session"},
      {"empty conversation",
       [&] { (void)api.addAgent(ChatAgentRef::velto(), ChatAgentPlace::conversation("")); },
       "a conversation is named by its id"},
      {"participants of no conversation", [&] { (void)api.participants(""); },
       "a conversation is named by its id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Violations pile up over the whole test, so each case measures only what it adds.
    const std::size_t before = contracts.violations().size();
    EXPECT_THROW(c.call(), UnexpectedFailure);
    // Has to hold before back() is read; otherwise the phrase of an earlier case, or an empty
    // list, would be examined. More than one new violation is tolerated, and only the last is
    // compared.
    ASSERT_GT(contracts.violations().size(), before);
    EXPECT_EQ(contracts.violations().back().message(), c.phrase);
  }
  EXPECT_EQ(server.requestCount(), 0u);
}

// A missing flag isn't read as false, and the text "true" isn't read as true. Either makes the
// whole answer unreadable, so a caller can't mistake a malformed answer for "nothing changed".
TEST_F(ChatAgentOperationsTest, TheChangeFlagMustBeABoolean) {
  for (const char* body : {R"({"participants":[]})", R"({"added":"true","participants":[]})"}) {
    SCOPED_TRACE(body);
    server.on("POST", kAdd, Reply::json(body));
    EXPECT_THAT(
        [&] { (void)api.addAgent(ChatAgentRef::velto(), ChatAgentPlace::conversation("c1")); },
        Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable,
                                        "Velto's answer to velto_conversation_agent_add "
                                        "couldn't be read. This app may need an update.")));
  }
}

}  // namespace
}  // namespace velto
