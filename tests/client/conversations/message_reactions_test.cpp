// Setting a reaction against the loopback fake Core server, and keeping the newer reaction
// state of a message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/chat_api.h"
#include "client/conversations/thread_message.h"
#include "client/core/core_client.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::failureOf;

constexpr const char* kTool = "velto_message_react";
constexpr const char* kPerson = "0a0a0a0a-0000-4000-8000-00000000000a";
constexpr const char* kAgent = "0b0b0b0b-0000-4000-8000-000000000002";
constexpr const char* kMessage = "0c0c0c0c-0000-4000-8000-00000000000c";
constexpr const char* kThumb = "\U0001F44D";

class MessageReactionsTest : public testing::ToolClientTest {
 protected:
  ChatAPI api{tools, CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, http),
              "person@example.com"};

  // An acknowledgement of `emoji` (JSON text) on kMessage by kPerson, with `actorAgent`.
  static std::string acknowledgement(std::string_view emoji, std::string_view actorAgent = "null",
                                     std::string_view reactions = "[]") {
    // The ids are in upper case while the tests call react with the lower-case constants, so an
    // accepted acknowledgement also shows that ids match regardless of letter case. The arguments
    // are pasted in as raw JSON: a text needs its own quotes, and "null" stands for a removal or
    // for no agent.
    return R"({"messageId":"0C0C0C0C-0000-4000-8000-00000000000C","emoji":)" + std::string(emoji) +
           R"(,"actor":{"userId":"0A0A0A0A-0000-4000-8000-00000000000A","agentId":)" +
           std::string(actorAgent) + R"(},"reactions":)" + std::string(reactions) + "}";
  }
};

TEST_F(MessageReactionsTest, SendsTheEmojiAndAcceptsTheAcknowledgement) {
  answer(kTool, acknowledgement(std::string("\"") + kThumb + "\""));
  api.react("c1", kMessage, kPerson, kThumb);
  // Comparing parsed values keeps the check independent of member order in the request body.
  EXPECT_EQ(JSONValue::parse(onlyBody(kTool)),
            JSONValue::parse(std::string(R"({"conversationId":"c1","emoji":")") + kThumb +
                             R"(","expectedAccount":"person@example.com","messageId":")" +
                             kMessage + "\"}"));

  // The first request is cleared so that the body examined next is the removal's.
  core.clearRequests();
  answer(kTool, acknowledgement("null"));
  api.react("c1", kMessage, kPerson, std::nullopt);
  const JSONValue removal = JSONValue::parse(onlyBody(kTool));
  EXPECT_TRUE(removal["emoji"].isNull());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// An acknowledgement must confirm exactly what was asked: the same message, the same emoji or
// removal, and the signed person acting without an agent. Each answer here breaks one of these
// points, and all of them must surface as the same unreadable-answer error.
TEST_F(MessageReactionsTest, AnAcknowledgementOfSomethingElseIsUnreadable) {
  const std::string thumb = std::string("\"") + kThumb + "\"";
  struct Case {
    const char* name;
    std::optional<std::string_view> sent;
    std::string answer;
  };
  // Two cases leave a member out instead of giving it a wrong value. A missing emoji or agentId is
  // not taken as null, even though null is a valid value for both.
  const Case cases[] = {
      {"another message", kThumb,
       R"({"messageId":"m2","emoji":)" + thumb +
           R"(,"actor":{"userId":")" + kPerson + R"(","agentId":null},"reactions":[]})"},
      {"another emoji", kThumb, acknowledgement(R"("🎉")")},
      {"a removal for an emoji", kThumb, acknowledgement("null")},
      {"an emoji for a removal", std::nullopt, acknowledgement(thumb)},
      {"no emoji at all", kThumb,
       R"({"messageId":")" + std::string(kMessage) + R"(","actor":{"userId":")" + kPerson +
           R"(","agentId":null},"reactions":[]})"},
      {"another person", kThumb,
       R"({"messageId":")" + std::string(kMessage) + R"(","emoji":)" + thumb +
           R"(,"actor":{"userId":")" + kAgent + R"(","agentId":null},"reactions":[]})"},
      {"an agent", kThumb, acknowledgement(thumb, std::string("\"") + kAgent + "\"")},
      {"an actor without agentId", kThumb,
       R"({"messageId":")" + std::string(kMessage) + R"(","emoji":)" + thumb +
           R"(,"actor":{"userId":")" + kPerson + R"("},"reactions":[]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(kTool, c.answer);
    const auto error = failureOf<VeltoError>([&] { api.react("c1", kMessage, kPerson, c.sent); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, VeltoError::unreadable("signed person reaction acknowledgement"));
  }
}

// The reactions list has no say in whether the call succeeds. Once message, emoji and actor match,
// a null list, an entry with members missing, or a list showing a different emoji for the same
// person is accepted.
TEST_F(MessageReactionsTest, AnAppliedReactionStandsWhateverTheListSays) {
  const std::string thumb = std::string("\"") + kThumb + "\"";
  const std::string lists[] = {
      "null",
      R"([{"emoji":"x"}])",
      R"([{"emoji":"👩‍💻","userId":")" + std::string(kPerson) + R"(","agentId":null}])",
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list);
    answer(kTool, acknowledgement(thumb, "null", list));
    EXPECT_NO_THROW(api.react("c1", kMessage, kPerson, kThumb));
  }
  // Here the reactions member is absent altogether, which is accepted too.
  answer(kTool, R"({"messageId":")" + std::string(kMessage) + R"(","emoji":)" + thumb +
                    R"(,"actor":{"userId":")" + kPerson + R"(","agentId":null}})");
  EXPECT_NO_THROW(api.react("c1", kMessage, kPerson, kThumb));
}

// Arguments are checked before anything is sent. Four bad calls break a precondition and end in
// UnexpectedFailure, while a missing account is an ordinary VeltoError that the caller can show.
TEST_F(MessageReactionsTest, BrokenArgumentsSendNothing) {
  const std::string seventeen(17, 'x');
  // The space makes "c 1" an invalid conversation id; the next call fails on the empty person
  // under the same precondition.
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { api.react("c 1", kMessage, kPerson, kThumb); }));
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { api.react("c1", kMessage, "", kThumb); }));
  // An empty text is not a way to ask for a removal; that takes nullopt. The seventeen-character
  // text after it fails the same check for being too long.
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { api.react("c1", kMessage, kPerson, ""); }));
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { api.react("c1", kMessage, kPerson, seventeen); }));
  // This copy shares the tools and core of the fixture's api and differs just in having no
  // account.
  const ChatAPI anonymous{api.tools, api.core, std::nullopt};
  const auto error = failureOf<VeltoError>([&] { anonymous.react("c1", kMessage, kPerson, kThumb); });
  ASSERT_TRUE(error);
  EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unauthorized,
                                   "Connect the original account before reacting."));
  // None of the five calls reached the server.
  EXPECT_EQ(core.requestCount(), 0U);
  // Violations appear in call order: two for the ids, then two for the emoji. The anonymous call
  // adds none, because its failure is not a contract violation.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "reaction names canonical conversation, message and signed person",
                                      "VeltoClient/message_reactions.cpp"),
                          IsViolation(ContractKind::precondition,
                                      "reaction names canonical conversation, message and signed person",
                                      "VeltoClient/message_reactions.cpp"),
                          IsViolation(ContractKind::precondition, "bounded selected emoji or removal",
                                      "VeltoClient/message_reactions.cpp"),
                          IsViolation(ContractKind::precondition, "bounded selected emoji or removal",
                                      "VeltoClient/message_reactions.cpp")));
}

// Builds a message with a single reaction, whose emoji serves as a marker for which side's state
// was kept.
ThreadMessage snapshot(std::string id, std::optional<std::int64_t> cursor, const char* emoji) {
  ThreadMessage message;
  message.id = std::move(id);
  message.reactionCursor = cursor;
  message.reactions = {ThreadMessageReaction{emoji, kPerson, std::nullopt, std::nullopt, std::nullopt}};
  return message;
}

TEST(ThreadMessageReactions, RetainNewerReactionsNeverGoesBack) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> mine;
    std::optional<std::int64_t> theirs;
    bool takesTheirs;
  };
  // The other state wins when its cursor is strictly greater, and a missing cursor ranks as -1. So
  // none against 0 takes theirs (-1 < 0), 0 against none keeps mine, and -5 against none takes
  // theirs (-5 < -1). Equal cursors change nothing.
  const Case cases[] = {
      {"an older state", 5, 7, true},
      {"the same position", 7, 7, false},
      {"a newer state", 7, 5, false},
      {"no cursor against 0", std::nullopt, 0, true},
      {"a snapshot without a cursor", 0, std::nullopt, false},
      {"a cursor below -1 against none", -5, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThreadMessage message = snapshot("m1", c.mine, "a");
    const ThreadMessage other = snapshot("m1", c.theirs, "b");
    message.retainNewerReactions(other);
    EXPECT_EQ(message.reactions.front().emoji, c.takesTheirs ? "b" : "a");
    // The cursor moves together with the reactions, even when that replaces -5 with no cursor.
    // Otherwise a later comparison would rank the reactions by the wrong position.
    EXPECT_EQ(message.reactionCursor, c.takesTheirs ? c.theirs : c.mine);
  }
  ScopedContractRecorder contracts;
  ThreadMessage message = snapshot("m1", 1, "a");
  // Cursor 9 would beat 1, but the ids differ, so the message stays untouched and the mismatch is
  // reported.
  message.retainNewerReactions(snapshot("m2", 9, "b"));
  EXPECT_EQ(message, snapshot("m1", 1, "a"));
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "reaction ordering compares the same canonical message",
                                      "VeltoClient/message_reactions.cpp")));
}

}  // namespace
}  // namespace velto
