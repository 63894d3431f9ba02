/*
 * Exercises the conversation sync calls of ChatAPI, which post to one path and differ in the
 * action and members of the JSON body. A test sets a reply with answer(), makes a call, then
 * compares the request the fixture's server recorded with the expected text or values. The request
 * count is the second witness: it stays put when a call refuses its arguments before sending.
 * Broken arguments surface as UnexpectedFailure, while unreadable answers and a missing account
 * surface as VeltoError. body() and sentPayload() look at the latest request alone, so they must
 * follow the call they check.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/conversations/chat_sync_draft_update_request.h"
#include "client/core/json_value.h"
#include "client/core/request_departure.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/conversations/chat_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::Throws;
using testing::ChatAPITest;

constexpr const char* kSync = "/agent/api/v1/velto_conversation_sync";
constexpr const char* kID = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kID2 = "3F2504E0-4F89-41D3-9A0C-0305E82C3302";

// Builds a distinct UUID-shaped id for each n from 0 up. The prefix is 24 characters and the
// padded number 12, so 36 characters and the terminator fit the 40-byte buffer.
std::string uuidNumber(int n) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "00000000-0000-0000-0000-%012d", n);
  return buffer;
}

class ConversationSyncTest : public ChatAPITest {
 protected:
  // The reply stays in force for later requests until another answer() takes its place, so one
  // call can serve a whole test and a loop can change the reply per case.
  void answer(std::string body, int status = 200) {
    server.on("POST", kSync, Reply::json(std::move(body), status));
  }
  [[nodiscard]] std::string body() const { return server.lastRequest().body; }
  [[nodiscard]] JSONValue sentPayload() const {
    const JSONValue sent = JSONValue::parse(body());
    return *sent["payload"].copy();
  }
};

TEST_F(ConversationSyncTest, SendsExactlyTheActionsMembers) {
  // The bodies below are compared as text, so an extra member, a missing one or a different key
  // order fails. Keys come out in alphabetical order, which puts cursor between conversationId and
  // expectedAccount.
  answer("{}");
  (void)api.syncChanges("c1", std::nullopt);
  EXPECT_EQ(body(), R"({"action":"changes","conversationId":"c1","expectedAccount":"acct-7"})");
  (void)api.syncChanges("c1", "");
  // An empty cursor is a value and is sent as "", while nullopt above leaves the member out
  // altogether.
  EXPECT_EQ(body(), R"({"action":"changes","conversationId":"c1","cursor":"",)"
                    R"("expectedAccount":"acct-7"})");
  (void)api.syncDraft("c1", "g", 12, "d");
  EXPECT_EQ(body(), R"({"action":"draft_get","after":12,"conversationId":"c1",)"
                    R"("discussionId":"d","expectedAccount":"acct-7","generation":"g"})");
  (void)api.syncDraftBranches("c1", std::nullopt, std::nullopt);
  EXPECT_EQ(body(),
            R"({"action":"draft_branches","conversationId":"c1","expectedAccount":"acct-7"})");
  // The draft update does not test the conversation id.
  (void)api.syncDraftUpdate(
      {.conversationID = "no such id", .generation = kID, .updateID = kID2, .update = "AAEC"});
  // The caller gives no codec; the call adds it inside the payload. The update id keeps its
  // upper-case letters.
  EXPECT_EQ(body(), R"({"action":"draft_update","conversationId":"no such id",)"
                    R"("expectedAccount":"acct-7","payload":{"codec":"velto-draft-yjs/v1",)"
                    R"("generation":")" + std::string(kID) + R"(","update":"AAEC",)"
                    R"("update_id":")" + std::string(kID2) + R"("}})");
  (void)api.syncEdit("c1", kID, 7, "new");
  EXPECT_EQ(body(), R"({"action":"edit","conversationId":"c1","expectedAccount":"acct-7",)"
                    R"("messageId":")" + std::string(kID) +
                        R"(","payload":{"expected_revision":7,"text":"new"}})");
  // The single-id form still sends message_ids as a list. False gives the kind delivered; true
  // gives read, as the next test shows.
  api.syncReceipt("c1", kID, false);
  EXPECT_EQ(body(), R"({"action":"receipt","conversationId":"c1","expectedAccount":"acct-7",)"
                    R"("payload":{"kind":"delivered","message_ids":[")" + std::string(kID) +
                        R"("],"visible":false}})");
}

TEST_F(ConversationSyncTest, ReceiptsOfUpToFiveHundredDistinctMessages) {
  answer("{}");
  std::vector<std::string> ids;
  for (int i = 0; i < 500; ++i) ids.push_back(uuidNumber(i));
  api.syncReceipt("c1", ids, true);
  const JSONValue sent = JSONValue::parse(body());
  EXPECT_EQ(sent["payload"]["message_ids"].array()->size(), 500u);
  EXPECT_EQ(sent["payload"]["kind"].string(), "read");
  EXPECT_EQ(sent["payload"]["visible"].boolValue(), true);

  // The same UUID in two letter cases is two ids.
  api.syncReceipt("c1", {std::string(kID2), "3f2504e0-4f89-41d3-9a0c-0305e82c3302"}, true);
  // Two requests so far: the batch of 500 and the pair, which passes because duplicates are found
  // by exact text.
  EXPECT_EQ(server.requestCount(), 2u);

  ids.push_back(uuidNumber(500));
  // In order: 501 ids, no ids, the same text twice, and text that is not a UUID.
  const std::vector<std::vector<std::string>> refused = {
      ids, {}, {kID, kID}, {"not-a-uuid"}};
  for (const auto& list : refused) {
    EXPECT_THROW(api.syncReceipt("c1", list, true), UnexpectedFailure);
  }
  EXPECT_THROW(api.syncReceipt("c1", "not-a-uuid", true), UnexpectedFailure);
  EXPECT_THROW((void)api.syncEdit("c1", kID, 0, "x"), UnexpectedFailure);
  // Still two, so the refusals happened before anything was sent.
  EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(ConversationSyncTest, MissingCommandIsNone) {
  struct Case {
    const char* name;
    std::string body;
    int status;
    bool none;
  };
  // None needs both a 404 and an answer that names the missing command, as message or reason word.
  // A 404 with another word, or the same word with 409, must stay an error, or a caller would take
  // a real failure for an absent command.
  const Case cases[] = {
      {"message", R"({"error":"send command"})", 404, true},
      {"reason word", R"({"error":"send_command_missing"})", 404, true},
      {"message beside a code", R"({"error":{"code":"not_found","message":"send command"}})",
       404, true},
      {"another 404", R"({"error":"no_such_thing"})", 404, false},
      {"a conflict", R"({"error":"send_command_missing"})", 409, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.body, c.status);
    if (c.none) {
      EXPECT_EQ(api.syncCommand("c1", "k1"), std::nullopt);
    } else {
      EXPECT_THROW((void)api.syncCommand("c1", "k1"), VeltoError);
    }
  }
  answer(R"({"state":"running"})");
  EXPECT_EQ(api.syncCommand("c1", "k1"), JSONValue::parse(R"({"state":"running"})"));
  EXPECT_EQ(body(), R"({"action":"command","clientMessageKey":"k1","conversationId":"c1",)"
                    R"("expectedAccount":"acct-7"})");
}

TEST_F(ConversationSyncTest, StopReceiptMustNameTheKeyExactly) {
  answer(R"({"requested_client_message_key":"Key-1","stopped":true})");
  const JSONValue stopped = api.syncStopCommand("c1", "Key-1");
  EXPECT_EQ(stopped["stopped"].boolValue(), true);
  // key-1 differs from Key-1 in case alone, so the comparison is exact. A receipt without the key,
  // or with a number for it, is unreadable in the same way.
  for (const char* receipt : {R"({"requested_client_message_key":"key-1"})", R"({})",
                              R"({"requested_client_message_key":1})"}) {
    SCOPED_TRACE(receipt);
    answer(receipt);
    EXPECT_THAT([&] { (void)api.syncStopCommand("c1", "Key-1"); },
                Throws<VeltoError>(IsVeltoError(
                    VeltoError::Code::unreadable,
                    "Velto's answer to send stop receipt couldn't be read. This app may need "
                    "an update.")));
  }
}

TEST_F(ConversationSyncTest, LegacySendNormalisesItsPayloadAndMarksTheDeparture) {
  answer("{}");
  auto departure = std::make_shared<RequestDeparture>();
  (void)api.syncLegacySend(
      "c1",
      JSONValue::parse(R"({"client_message_key":"k","text":"hi","recipient_session":null})"),
      departure.get());
  // A null recipient_session is dropped instead of being sent as null.
  EXPECT_EQ(sentPayload(),
            JSONValue::parse(R"({"client_message_key":"k","text":"hi"})"));
  EXPECT_TRUE(departure->mayHaveLeft());

  // No departure hides the one an outer caller bound.
  auto outer = std::make_shared<RequestDeparture>();
  RequestDeparture::withCurrent(outer, [&] {
    (void)api.syncLegacySend(
        "c1",
        JSONValue::parse(R"({"client_message_key":"k","to":"x","recipient_session":"s:1:2"})"),
        nullptr);
  });
  // A set recipient_session takes the place of to: s:1:2 replaces x, and the old member is gone.
  EXPECT_EQ(sentPayload(),
            JSONValue::parse(R"({"client_message_key":"k","to":"s:1:2"})"));
  // The request above did go out, so false here means its departure was not noted on the outer
  // one.
  EXPECT_FALSE(outer->mayHaveLeft());

  // The payload must be an object whose client_message_key is a non-empty string. These are an
  // array, an object without the key, an empty key and a number.
  for (const char* payload :
       {R"(["k"])", R"({"text":"hi"})", R"({"client_message_key":""})",
        R"({"client_message_key":5})"}) {
    SCOPED_TRACE(payload);
    EXPECT_THROW((void)api.syncLegacySend("c1", JSONValue::parse(payload), nullptr),
                 UnexpectedFailure);
  }
  EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(ConversationSyncTest, AnswersMustBeObjects) {
  for (const char* answerBody : {"[]", R"("ok")", "null"}) {
    SCOPED_TRACE(answerBody);
    answer(answerBody);
    EXPECT_THAT([&] { api.syncReceipt("c1", kID, true); },
                Throws<VeltoError>(IsVeltoError(
                    VeltoError::Code::unreadable,
                    "Velto's answer to conversation sync response couldn't be read. This app "
                    "may need an update.")));
  }
}

TEST_F(ConversationSyncTest, AccountRules) {
  ChatAPI unscoped = api;
  unscoped.expectedAccount.reset();
  EXPECT_THAT([&] { (void)unscoped.syncChanges("c1", std::nullopt); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unauthorized,
                  "Connect an account before synchronizing this conversation.")));
  EXPECT_EQ(server.requestCount(), 0u);

  // An empty account is reported, and then sent as it is.
  const ChatAPI empty = unscoped.scoped("");
  EXPECT_EQ(empty.expectedAccount, "");
  // The broken rule is recorded and scoped() still returns, so the test can go on with the empty
  // account.
  EXPECT_EQ(violationMessages().back(), "the authenticated original account");
  answer("{}");
  (void)empty.syncChanges("c1", std::nullopt);
  const JSONValue sent = JSONValue::parse(body());
  // Unlike a missing account, which stops the call before sending, an empty one reaches the body.
  EXPECT_EQ(sent["expectedAccount"].string(), "");
}

}  // namespace
}  // namespace velto
