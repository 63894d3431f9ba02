/*
 * Tests ChatAPI::directedReceipts, which asks for a conversation's message receipts and returns
 * them keyed by message id. Items without a usable id are skipped, but an answer for another
 * conversation, a list of the wrong shape, or a receipt for a message not in the answer makes the
 * whole answer unreadable. A conversation id that is no UUID is stopped before anything is sent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/chat_api.h"
#include "client/conversations/thread_directed_detail.h"
#include "client/conversations/thread_directed_receipt.h"
#include "client/core/core_client.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/support/stop_mode.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::Throws;

constexpr const char* kTool = "velto_message_receipts";
constexpr const char* kUpper = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
// The same UUID as kUpper. Requests must carry this form whichever one the caller passes.
constexpr const char* kLower = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

class ChatDirectedReceiptsTest : public testing::ToolClientTest {
 protected:
  // Answers with the messages and receipts given, for the asked conversation.
  void answerWith(const std::string& messages, const std::string& receipts = "[]") {
    // The answer echoes the id in upper case although the request sent it in lower case, so these
    // tests pass only if the two are compared without regard to case.
    answer(kTool, std::string(R"({"conversationId":")") + kUpper + R"(","messages":)" + messages +
                      R"(,"receipts":)" + receipts + "}");
  }

  ChatAPI api{tools, CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, http),
              std::nullopt};
};

TEST_F(ChatDirectedReceiptsTest, SendsTheIdInLowerCaseAndReadsEachMessage) {
  // Of six items only two ids remain: 7 and m2, which appears twice. The blank id, the empty
  // object and the bare string are dropped. Among the receipts, the one with message_id does not
  // cause a refusal, although no message is called "gone".
  answerWith(R"([{"id":7,"readAt":" 2024-05-01 ","readAck":false,"state":"delivered"},)"
             R"({"id":"m2","read_ack":null},)"
             R"({"id":" "},{},"m3",)"
             R"({"id":"m2","state":"read","readAck":{}}])",
             R"([{"messageId":"7"},{"message_id":"gone"},{},5])");
  const auto receipts = api.directedReceipts(kUpper);
  EXPECT_EQ(JSONValue::parse(onlyBody(kTool)),
            JSONValue(JSONValue::Object{{"conversationId", kLower}}));
  ASSERT_EQ(receipts.size(), 2U);

  // The numeric id 7 is looked up as the text "7".
  const ThreadDirectedReceipt& seven = receipts.at("7");
  EXPECT_EQ(seven.id, "7");
  EXPECT_EQ(seven.readAt, "2024-05-01");
  // An acknowledgement counts when it is present and not null, so even false reads as
  // acknowledged.
  EXPECT_TRUE(seven.readAcknowledged);
  EXPECT_EQ(seven.state, "delivered");
  // The detail reads the rewritten keys: the acknowledgement is seen.
  EXPECT_EQ(seven.detail, ThreadDirectedDetail::read(JSONValue::parse(
                              R"({"id":7,"read_at":" 2024-05-01 ","read_ack":false,"state":"delivered"})")));

  // The later item of an id replaces the earlier one.
  const ThreadDirectedReceipt& second = receipts.at("m2");
  EXPECT_EQ(second.state, "read");
  EXPECT_TRUE(second.readAcknowledged);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ChatDirectedReceiptsTest, ANullAcknowledgementAndEmptyListsReadAsNothing) {
  answerWith(R"([{"id":"m1","read_ack":null}])");
  // The m1 item has a null acknowledgement, the one present value here that reads as not
  // acknowledged.
  EXPECT_FALSE(api.directedReceipts(kLower).at("m1").readAcknowledged);
  answerWith("[]");
  EXPECT_THAT(api.directedReceipts(kLower), IsEmpty());
}

TEST_F(ChatDirectedReceiptsTest, AnAnswerItCannotUseIsUnreadable) {
  const std::string other = R"("conversationId":"3f2504e0-4f89-41d3-9a0c-0305e82c3302")";
  const std::string same = std::string(R"("conversationId":")") + kUpper + "\"";
  // In order: an id differing in its last digit, messages given as an object, no receipts list,
  // and no conversation id.
  const std::string cases[] = {
      "{" + other + R"(,"messages":[],"receipts":[]})",
      "{" + same + R"(,"messages":{},"receipts":[]})",
      "{" + same + R"(,"messages":[]})",
      R"({"messages":[],"receipts":[]})",
  };
  for (const std::string& body : cases) {
    SCOPED_TRACE(body);
    answer(kTool, body);
    EXPECT_THAT([&] { (void)api.directedReceipts(kUpper); },
                Throws<VeltoError>(IsVeltoError(
                    VeltoError::Code::unreadable,
                    "Velto's answer to directed message receipts couldn't be read. This app may "
                    "need an update.")));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ChatDirectedReceiptsTest, AReceiptNamingAnUnreadMessageIsReportedAndUnreadable) {
  // The message with an empty id is dropped, leaving m1. The first receipt matches it, but m9
  // matches nothing, and that one stray receipt refuses the whole answer.
  answerWith(R"([{"id":"m1"},{"id":""}])", R"([{"messageId":"m1"},{"messageId":"m9"}])");
  testing::expectNoStop([&] { (void)api.directedReceipts(kUpper); });
  EXPECT_THAT([&] { (void)api.directedReceipts(kUpper); },
              Throws<VeltoError>(IsUnreadableAnswerTo("directed message receipts")));
  // The call was made more than once above, so the last body is the one to look at.
  EXPECT_EQ(JSONValue::parse(lastBody(kTool)),
            JSONValue(JSONValue::Object{{"conversationId", kLower}}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ChatDirectedReceiptsTest, AnIdThatIsNoUUIDThrowsBeforeSending) {
  // The length and hyphens are right; only the closing "zz" falls outside the hexadecimal digits.
  EXPECT_THROW((void)api.directedReceipts("3f2504e0-4f89-41d3-9a0c-0305e82c33zz"),
               UnexpectedFailure);
  EXPECT_EQ(core.requestCount(), 0U);
  // Besides throwing, the broken precondition is recorded as a violation, unlike the unreadable
  // answers above.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a private conversation is a UUID",
                                      "VeltoClient/chat_directed_receipts.cpp")));
}

}  // namespace
}  // namespace velto
