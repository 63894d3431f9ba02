/*
 * Runs `chatListening` against a fake HTTP server and checks both directions: the JSON body sent
 * and the state read from the answer. An answer that breaks a rule, such as a mode other than the
 * one asked for, surfaces as a `VeltoError`, while an empty place id fails its contract before a
 * request goes out. The fixture's recorder keeps the contract messages so that a test can compare
 * them. The wording of a state is checked last, on plain values without a server.
 */
#include "client/conversations/chat_listening.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/conversations/chat_agent_ref.h"
#include "client/core/curl_transport.h"
#include "client/core/velto_api.h"
#include "client/core/velto_error.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "contract/unexpected_failure.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Throws;

constexpr const char* kPath = "/agent/api/v1/velto_conversation_participation";

// `count` and `followers` are spliced in as raw JSON, so a case can pass `-1` or a malformed
// follower; `mode` lands between quotes.
std::string stateAnswer(const std::string& mode = "listening", const std::string& count = "2",
                        const std::string& followers = R"([{"userId":"u1","name":"Ann","mode":"off"}])") {
  return R"({"conversationId":"c1","mode":")" + mode + R"(","status":"idle","listeningCount":)" +
         count + R"(,"followers":)" + followers + "}";
}

class ChatListeningTest : public ::testing::Test {
 protected:
  ScopedContractRecorder contracts;
  // Must stay above `api`: members are initialized in declaration order, and `api` takes
  // `server.origin()` in its initializer.
  FakeCoreServer server;
  VeltoAPI api = VeltoAPI({.server = VeltoServer::fromOrigin(server.origin()),
                           .tokens = std::make_shared<FakeTokenProvider>(),
                           .http = VeltoHTTP(VeltoHTTP::Options{})});
};

TEST_F(ChatListeningTest, ReadsAndSetsTheMode) {
  server.on("POST", kPath, Reply::json(stateAnswer()));
  // With no mode given, the body carries just the place and no `mode` key.
  const ChatListeningState state = api.chatListening(ChatAgentPlace::conversation("c1"), std::nullopt);
  EXPECT_EQ(server.lastRequest().body, R"({"conversationId":"c1"})");
  EXPECT_EQ(state, (ChatListeningState{"c1", ChatListeningMode::listening, "idle", 2,
                                       {{"u1", "Ann", ChatListeningMode::off}}}));

  server.on("POST", kPath, Reply::json(stateAnswer("mention_only")));
  EXPECT_EQ(api.chatListening(ChatAgentPlace::space("s1"), ChatListeningMode::mentionOnly).mode,
            ChatListeningMode::mentionOnly);
  EXPECT_EQ(server.lastRequest().body, R"({"mode":"mention_only","spaceId":"s1"})");
  // A conversation id of spaces only passes: it is not empty.
  (void)api.chatListening(ChatAgentPlace::conversation("  "), std::nullopt);
}

TEST_F(ChatListeningTest, RefusesStatesItCannotShow) {
  // Left without its closing bracket: the accepted answer adds `]`, and the refused one adds a
  // 1001st entry first.
  std::string followers1000 = "[";
  for (int i = 0; i < 1000; ++i) {
    followers1000 += std::string(i ? "," : "") + R"({"userId":"u","name":"n","mode":"off"})";
  }
  // A count of 0 beside 1000 followers passes, so the two numbers need not agree.
  server.on("POST", kPath, Reply::json(stateAnswer("listening", "0", followers1000 + "]")));
  EXPECT_EQ(api.chatListening(ChatAgentPlace::conversation("c1"), std::nullopt).followers.size(),
            1000u);

  // Only the first row asks for a mode; the others pass none, so their answers fail on content
  // alone.
  const struct {
    const char* name;
    std::string answer;
    std::optional<ChatListeningMode> asked;
  } cases[] = {
      {"another mode than asked", stateAnswer("listening"), ChatListeningMode::mentionOnly},
      {"a negative count", stateAnswer("listening", "-1"), std::nullopt},
      {"1001 followers",
       stateAnswer("listening", "0",
                   followers1000 + R"(,{"userId":"u","name":"n","mode":"off"}])"),
       std::nullopt},
      {"a follower muted",
       stateAnswer("listening", "1", R"([{"userId":"u","name":"n","mode":"muted"}])"),
       std::nullopt},
      {"no status", R"({"conversationId":"c1","mode":"off","listeningCount":0,"followers":[]})",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("POST", kPath, Reply::json(c.answer));
    EXPECT_THAT([&] { (void)api.chatListening(ChatAgentPlace::conversation("c1"), c.asked); },
                Throws<VeltoError>(IsUnreadableAnswerTo("velto_conversation_participation")));
  }
}

TEST_F(ChatListeningTest, RefusesAnUnnamedPlaceBeforeSending) {
  EXPECT_THROW((void)api.chatListening(ChatAgentPlace::space(""), std::nullopt), UnexpectedFailure);
  EXPECT_THROW((void)api.chatListening(ChatAgentPlace::conversation(""), ChatListeningMode::off),
               UnexpectedFailure);
  EXPECT_EQ(server.requestCount(), 0u);
  // The exact list shows that each refused call recorded one message, in call order.
  std::vector<std::string> messages;
  for (const auto& v : contracts.violations()) messages.push_back(v.message());
  EXPECT_THAT(messages, ElementsAre("a Space is named", "a conversation is named"));
}

// A known status decides the words before the mode is looked at. Matching is case-sensitive:
// "Waiting" is not "waiting", so that row falls back to its mode and gives "When asked", just as
// "idle" falls back to "Off" or "Listening".
TEST(ChatListeningState, StatusWordsAndTitles) {
  const struct {
    const char* status;
    ChatListeningMode mode;
    const char* words;
  } cases[] = {
      {"waiting", ChatListeningMode::off, "Waiting for Velto"},
      {"awaiting_reply", ChatListeningMode::off, "Waiting for a reply"},
      {"working", ChatListeningMode::off, "Working…"},
      {"catching_up", ChatListeningMode::off, "Catching up…"},
      {"idle", ChatListeningMode::off, "Off"},
      {"idle", ChatListeningMode::listening, "Listening"},
      {"Waiting", ChatListeningMode::mentionOnly, "When asked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ((ChatListeningState{"c", c.mode, c.status, 0, {}}.statusWords()), c.words);
  }
  EXPECT_EQ(rawValue(ChatListeningMode::mentionOnly), "mention_only");
  EXPECT_EQ(fromRawValue<ChatListeningMode>("muted"), std::nullopt);
}

}  // namespace
}  // namespace velto
