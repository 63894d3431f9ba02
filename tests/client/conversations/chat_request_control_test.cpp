// Stopping, allowing, retrying and placing requests, against the loopback fake Core server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "client/conversations/chat_api.h"
#include "client/conversations/chat_agent_ref.h"
#include "client/conversations/chat_request_control.h"
#include "client/core/core_client.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/support/tool_api_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::failureOf;

constexpr const char* kMessage = "0C0C0C0C-0000-4000-8000-00000000000C";  // sent unchanged
constexpr const char* kOwner = "0e0e0e0e-0000-4000-8000-00000000000e";
constexpr const char* kTaskID = "0f0f0f0f-0000-4000-8000-00000000000f";
// The file that the recorded violations must name.
constexpr const char* kFile = "VeltoClient/chat_request_control.cpp";

// The API here has no account, and the requests still go out: none of the bodies below has an
// expectedAccount.
class ChatRequestControlTest : public testing::ToolClientTest {
 protected:
  ChatAPI api{tools, CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, http), std::nullopt};
  // A place decides which key a body carries: conversationId for this one, spaceId for the next.
  const ChatAgentPlace conversation = ChatAgentPlace::conversation("c1");
  const ChatAgentPlace space = ChatAgentPlace::space("s1");

  // The body of the one request, after checking it went to `tool`, as a JSON value.
  JSONValue sent(std::string_view tool) {
    // The body is read before the requests are cleared. Clearing lets one test make several calls
    // to the same tool and look at each body alone.
    const JSONValue body = JSONValue::parse(lastBody(tool));
    core.clearRequests();
    return body;
  }
};

// Either letter case passes, even mixed, but the text must be the bare hyphenated form: missing
// hyphens, braces or a leading space are refused.
TEST(ChatAPIRequests, IsUUIDTextTakesOnlyTheHyphenatedForm) {
  EXPECT_TRUE(ChatAPI::isUUIDText("0c0c0c0c-0000-4000-8000-00000000000c"));
  EXPECT_TRUE(ChatAPI::isUUIDText("0C0c0C0c-0000-4000-8000-00000000000C"));
  EXPECT_FALSE(ChatAPI::isUUIDText("0c0c0c0c00004000800000000000000c"));
  EXPECT_FALSE(ChatAPI::isUUIDText("{0c0c0c0c-0000-4000-8000-00000000000c}"));
  EXPECT_FALSE(ChatAPI::isUUIDText(" 0c0c0c0c-0000-4000-8000-00000000000c"));
}

// Bodies are compared whole, so an extra key would fail as surely as a missing one. That is how
// the test shows that options not asked for are left out.
TEST_F(ChatRequestControlTest, InputsNameThePlaceAndOnlyWhatWasAsked) {
  const std::string m = kMessage;
  answer("velto_conversation_request_stop", R"({"stopped":true,"delegated":"  codex  "})");
  // The delegate's name is trimmed, so "  codex  " is read as "codex".
  EXPECT_EQ(api.stopRequest(kMessage, conversation, std::nullopt), (ChatRequestStop{true, "codex"}));
  EXPECT_EQ(sent("velto_conversation_request_stop"),
            JSONValue::parse(R"({"conversationId":"c1","messageId":")" + m + "\"}"));
  // The answer set above still serves this second call. Only the place and the owner change, which
  // swaps conversationId for spaceId and adds ownerId.
  EXPECT_EQ(api.stopRequest(kMessage, space, kOwner), (ChatRequestStop{true, "codex"}));
  EXPECT_EQ(sent("velto_conversation_request_stop"),
            JSONValue::parse(R"({"messageId":")" + m + R"(","ownerId":")" + kOwner +
                             R"(","spaceId":"s1"})"));

  answer("velto_conversation_request_retry", R"({"retried":false})");
  // A false result is a valid answer and not an error. The false passed in adds no key to the
  // body, while true adds destination "same".
  EXPECT_FALSE(api.retryRequest(kMessage, conversation, false));
  EXPECT_EQ(sent("velto_conversation_request_retry"),
            JSONValue::parse(R"({"conversationId":"c1","messageId":")" + m + "\"}"));
  (void)api.retryRequest(kMessage, conversation, true);
  const JSONValue same = sent("velto_conversation_request_retry");
  EXPECT_EQ(same["destination"].string(), "same");

  answer("velto_conversation_request_task", R"({"chosen":true})");
  EXPECT_TRUE(api.chooseRequestTask(kMessage, conversation, kTaskID));
  EXPECT_EQ(sent("velto_conversation_request_task"),
            JSONValue::parse(R"({"conversationId":"c1","messageId":")" + m +
                             R"(","taskMessageId":")" + kTaskID + "\"}"));
  // Choosing no task is sent as an explicit fresh:true, not merely by leaving taskMessageId out.
  EXPECT_TRUE(api.chooseRequestTask(kMessage, conversation, std::nullopt));
  EXPECT_EQ(sent("velto_conversation_request_task"),
            JSONValue::parse(R"({"conversationId":"c1","fresh":true,"messageId":")" + m + "\"}"));

  answer("velto_conversation_request_allow", R"({"asked":true})");
  EXPECT_TRUE(api.askOwner(kMessage, space, kOwner));
  EXPECT_EQ(sent("velto_conversation_request_allow"),
            JSONValue::parse(R"({"messageId":")" + m + R"(","ownerId":")" + kOwner +
                             R"(","spaceId":"s1"})"));

  answer("velto_conversation_request_stop_all", R"({"stopped":[]})");
  (void)api.stopAllRequests(space);
  EXPECT_EQ(sent("velto_conversation_request_stop_all"), JSONValue::parse(R"({"spaceId":"s1"})"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ChatRequestControlTest, AnswersAreReadStrictly) {
  struct Case {
    const char* answer;
    std::optional<bool> result;  // none: unreadable
  };
  // Asking succeeds if either asked or authorized is true. asked must be there as a boolean, or
  // the answer is unreadable even when authorized is true. authorized is optional, and the text
  // "true" counts as not authorized.
  const Case askCases[] = {
      {R"({"asked":true,"authorized":false})", true},
      {R"({"asked":false,"authorized":true})", true},
      {R"({"asked":false})", false},
      {R"({"asked":false,"authorized":"true"})", false},
      {R"({"authorized":true})", std::nullopt},
      {R"({"asked":"true"})", std::nullopt},
  };
  for (const auto& c : askCases) {
    SCOPED_TRACE(c.answer);
    answer("velto_conversation_request_allow", c.answer);
    if (c.result) {
      EXPECT_EQ(api.askOwner(kMessage, conversation, kOwner), *c.result);
    } else {
      const auto error = failureOf<VeltoError>([&] { (void)api.askOwner(kMessage, conversation, kOwner); });
      ASSERT_TRUE(error);
      EXPECT_EQ(*error, VeltoError::unreadable("velto_conversation_request_allow"));
    }
  }
  // The calls are stored as functions so that one loop can run them; they use the fixture by
  // reference and run within this test.
  const std::pair<const char*, std::function<void()>> missing[] = {
      {"velto_conversation_request_stop", [&] { (void)api.stopRequest(kMessage, conversation, std::nullopt); }},
      {"velto_conversation_request_retry", [&] { (void)api.retryRequest(kMessage, conversation, true); }},
      {"velto_conversation_request_task", [&] { (void)api.chooseRequestTask(kMessage, conversation, std::nullopt); }},
      {"velto_conversation_request_stop_all", [&] { (void)api.stopAllRequests(conversation); }},
  };
  for (const auto& [tool, call] : missing) {
    SCOPED_TRACE(tool);
    // This one answer lacks the key that each of the four tools must return (stopped, retried or
    // chosen), so all of them fail, and the error names the tool that was called.
    answer(tool, R"({"delegated":[]})");
    const auto error = failureOf<VeltoError>(call);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, VeltoError::unreadable(tool));
  }

  // Inside the list, entries that are not text are dropped: the 7 goes, while "" and " b " stay
  // untrimmed. A delegated value that is not a list reads as an empty one, so only stopped is
  // required.
  answer("velto_conversation_request_stop_all", R"({"stopped":["a",7,""," b "],"delegated":"x"})");
  EXPECT_EQ(api.stopAllRequests(conversation),
            (ChatRequestsCleared{{"a", "", " b "}, {}}));
  answer("velto_conversation_request_stop_all", R"({"stopped":[],"delegated":["d",null]})");
  EXPECT_EQ(api.stopAllRequests(conversation), (ChatRequestsCleared{{}, {"d"}}));
  // A delegate of nothing but spaces is trimmed away and becomes none, and stopped:false is still
  // a readable answer.
  answer("velto_conversation_request_stop", R"({"stopped":false,"delegated":"   "})");
  EXPECT_EQ(api.stopRequest(kMessage, conversation, std::nullopt), (ChatRequestStop{false, std::nullopt}));
}

// Ids are checked before anything is sent, and a bad one throws. An empty space id is recorded as
// a broken rule too, but its request still goes out.
TEST_F(ChatRequestControlTest, BrokenIdsSendNothingButABadPlaceIsOnlyReported) {
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.stopRequest("m1", conversation, std::nullopt); }));
  // An empty owner id is not the same as no owner: no owner is allowed, as the calls above show,
  // but "" is refused.
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.stopRequest(kMessage, conversation, ""); }));
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.askOwner(kMessage, conversation, "o"); }));
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.retryRequest("", conversation, false); }));
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.chooseRequestTask(kMessage, conversation, "t"); }));
  // Counted before the stop-all call below, which does reach the server.
  EXPECT_EQ(core.requestCount(), 0U);

  answer("velto_conversation_request_stop_all", R"({"stopped":[]})");
  (void)api.stopAllRequests(ChatAgentPlace::space(""));
  // The empty id is sent as it stands. This is the only request of the test, as onlyBody expects.
  EXPECT_EQ(JSONValue::parse(onlyBody("velto_conversation_request_stop_all")),
            JSONValue::parse(R"({"spaceId":""})"));
  // Recorded in call order: five refused ids, then the space without an id. A bad message id gives
  // the same text for stopping and for retrying, so that text appears twice.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a request is named by its message's UUID", kFile),
                          IsViolation(ContractKind::precondition, "someone else's Velto, by its owner's id", kFile),
                          IsViolation(ContractKind::precondition, "a request and the Velto's owner, by id", kFile),
                          IsViolation(ContractKind::precondition, "a request is named by its message's UUID", kFile),
                          IsViolation(ContractKind::precondition, "a request and the work chosen, by id", kFile),
                          IsViolation(ContractKind::precondition, "a space is named by its id", kFile)));
}

}  // namespace
}  // namespace velto
