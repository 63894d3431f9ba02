/*
 * Exercises ChatAPI::syncSend: how the fields of a SyncSend become the JSON payload, and which
 * combinations are refused. The server answers ok, and payloadOf() and refusal() wrap the two
 * outcomes, a sent body and a contract phrase with no request. The tests also watch the journey
 * reporter, which is reached through static functions and so is reset around each test. Broken
 * contract rules leave no journey attempt, while a missing account leaves one that did not end in
 * ok.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/core/client_identity.h"
#include "client/core/json_value.h"
#include "client/core/request_departure.h"
#include "client/core/velto_error.h"
#include "client/telemetry/journey_reporter.h"
#include "client/telemetry/journey_reporter_testing.h"
#include "contract/unexpected_failure.h"
#include "tests/client/conversations/chat_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::Throws;
using testing::ChatAPITest;

constexpr const char* kSync = "/agent/api/v1/velto_conversation_sync";
constexpr const char* kID = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kID2 = "3f2504e0-4f89-41d3-9a0c-0305e82c3302";

// The three bytes 1, 2, 3 are AQID in base64, the data the whole-message test expects.
ChatAttachment photo() {
  const std::uint8_t bytes[] = {1, 2, 3};
  return ChatAttachment::make("image/png", bytes, std::nullopt);
}

// This attachment counts as a voice memo: a send may carry one but not two, and it turns the
// journey from chat.send into voice.send.
ChatAttachment memo() {
  const std::uint8_t bytes[] = {4, 5};
  return ChatAttachment::make("audio/mp4", bytes, 1200);
}

// Incarnation and conversation are fixed; the tests vary the discussion and the space. A group is
// accepted only with a binding that has a space.
ConversationHistoryBinding binding(std::optional<std::string> discussion,
                                   std::optional<std::string> space) {
  return ConversationHistoryBinding{"inc-1", kID, std::move(discussion), std::move(space)};
}

class ConversationSyncSendTest : public ChatAPITest {
 protected:
  void SetUp() override {
    // Reset comes before install so that attempts left by another test cannot enter the counts:
    // one test expects none and another exactly one.
    journey_reporter_testing::reset();
    journey_reporter_testing::install(
        ClientIdentity::make("mac", "2.4", "311", std::nullopt,
                             "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"),
        std::nullopt);
    server.on("POST", kSync, Reply::json(R"({"ok":true})"));
  }
  void TearDown() override { journey_reporter_testing::reset(); }

  // The payload of the one send with `send`.
  JSONValue payloadOf(const ChatAPI::SyncSend& send) {
    (void)api.syncSend("c1", send);
    const JSONValue sent = JSONValue::parse(server.lastRequest().body);
    return *sent["payload"].copy();
  }

  // The phrase `send` is refused with; nothing is sent.
  std::string refusal(const ChatAPI::SyncSend& send) {
    const std::size_t before = server.requestCount();
    EXPECT_THROW((void)api.syncSend("c1", send), UnexpectedFailure);
    EXPECT_EQ(server.requestCount(), before);
    const auto violations = contracts.violations();
    // Violations pile up over a test, so the last is the one this send caused. An empty text means
    // none was recorded.
    return violations.empty() ? "" : violations.back().message();
  }
};

TEST_F(ConversationSyncSendTest, SendsTheWholeComposedMessage) {
  ChatAPI::SyncSend send;
  send.key = "k1";
  send.text = "hello";
  // The digits 007 are read as a whole number, so the payload has reply_to_turn_id 7 and no
  // reply_to.
  send.replyTo = "007";
  send.mentions = {ChatMention::person("u1")};
  send.generation = "g";
  send.version = "v";
  send.update = "u";
  send.draftSeenAt = "2026-01-02T09:00:00Z";
  send.to = "person:u1";
  // An empty list that is present is sent as [], whereas an unset one leaves the member out.
  send.recipientSessions = std::vector<std::string>{};
  send.attachments = {photo()};
  send.files = {JSONValue::parse(R"({"type":"file","manifest":"m"})")};
  // The texts P and O stay out of the payload. The project chip becomes its kind and proposal_key;
  // the original becomes its artifact, version, revision and hash, with the upper-case digest
  // kept.
  send.context = {ChatContextChip{"P", "proj", std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt, std::nullopt},
                  ChatContextChip::original("a", "v", 3, std::string(64, 'F'), "O")};
  send.continuation = JSONValue::parse(R"({"next":1})");
  send.supportsResponseAssociation = true;
  send.group = ChatAgentGroup{{kID, kID2}, kID2};
  // The discussion appears twice in the payload: inside historyBinding as discussion_id and beside
  // it as discussionId.
  send.historyBinding = binding(kID2, "space-1");

  (void)api.syncSend("c1", send);
  const auto request = server.lastRequest();
  EXPECT_EQ(request.header("x-velto-journey"), "chat.send");
  // Both sides are parsed, so key order does not matter, but an unexpected or missing member still
  // fails.
  EXPECT_EQ(
      JSONValue::parse(request.body),
      JSONValue::parse(
          R"({"action":"send","conversationId":"c1","expectedAccount":"acct-7","payload":{)"
          R"("client_message_key":"k1","text":"hello","reply_to_turn_id":7,)"
          R"("mentions":[{"kind":"person","userId":"u1"}],)"
          R"("draft_generation":"g","draft_version":"v","draft_update":"u",)"
          R"("codec":"velto-draft-yjs/v1","draft_seen_at":"2026-01-02T09:00:00Z",)"
          R"("to":"person:u1","recipient_sessions":[],)"
          R"("content_blocks":[{"type":"image","source":{"type":"base64",)"
          R"("media_type":"image/png","data":"AQID"}},{"type":"file","manifest":"m"}],)"
          R"("source_references":[{"kind":"project","proposal_key":"proj"},)"
          R"({"artifact_id":"a","artifact_version_id":"v","manifest_revision":3,)"
          R"("manifest_hash":")" + std::string(64, 'F') + R"("}],)"
          R"("continuation":{"next":1},)"
          R"("response_association":"velto-response-association/v1",)"
          R"("group":{"agentIds":[")" + std::string(kID) + R"(",")" + kID2 + R"("],)"
          R"("leadAgentId":")" + kID2 + R"("},)"
          R"("historyBinding":{"incarnation":"inc-1","conversation_id":")" + kID +
          R"(","discussion_id":")" + kID2 + R"(","space_id":"space-1"},)"
          R"("discussionId":")" + kID2 + R"("}})"));
  ASSERT_FALSE(JourneyReporter::recentAttempts().empty());
  EXPECT_EQ(JourneyReporter::recentAttempts().back().outcome, "ok");
}

TEST_F(ConversationSyncSendTest, OptionalMembersFollowTheirConditions) {
  ChatAPI::SyncSend send;
  send.key = "k1";
  // A draft without its update sends no draft member, and no seen time either.
  send.generation = "g";
  send.version = "v";
  send.draftSeenAt = "t";
  // Without a discussion or space the binding still sends both members, as null, and no
  // discussionId appears beside it. The empty text is sent too.
  send.historyBinding = binding(std::nullopt, std::nullopt);
  EXPECT_EQ(payloadOf(send),
            JSONValue::parse(R"({"client_message_key":"k1","text":"",)"
                             R"("historyBinding":{"incarnation":"inc-1","conversation_id":")" +
                             std::string(kID) +
                             R"(","discussion_id":null,"space_id":null}})"));

  // A reply that is entirely a whole number goes out as a number; other text goes unchanged as
  // reply_to. So -3 is a number, while 4.2, a leading space, an empty text and the 20-digit value,
  // too large for 64 bits, stay strings.
  const std::pair<const char*, JSONValue> replies[] = {
      {"42", JSONValue(42)},          {"-3", JSONValue(-3)},
      {"4.2", JSONValue("4.2")},      {" 42", JSONValue(" 42")},
      {"", JSONValue("")},            {kID, JSONValue(kID)},
      {"99999999999999999999", JSONValue("99999999999999999999")}};
  for (const auto& [reply, expected] : replies) {
    SCOPED_TRACE(reply);
    ChatAPI::SyncSend r;
    r.key = "k";
    r.replyTo = reply;
    const JSONValue payload = payloadOf(r);
    // The type of the expected value picks the member to look in; the other one must be absent, so
    // a reply has one form.
    const bool number = expected.number().has_value();
    EXPECT_EQ(*payload[number ? "reply_to_turn_id" : "reply_to"].copy(), expected);
    EXPECT_FALSE(payload[number ? "reply_to" : "reply_to_turn_id"]);
  }
}

TEST_F(ConversationSyncSendTest, AnAnswerAndAVoiceMemo) {
  ChatAPI::SyncSend send;
  send.key = "k1";
  send.answerTo = JSONValue::parse(R"({"question":"q1"})");
  // Five attachments with one memo are accepted; the broken-rules test refuses six, and also two
  // memos on their own.
  send.attachments = {memo(), photo(), photo(), photo(), photo()};
  (void)api.syncSend("c1", send);
  const auto request = server.lastRequest();
  EXPECT_EQ(request.header("x-velto-journey"), "voice.send");
  const JSONValue body = JSONValue::parse(request.body);
  // Setting answerTo changes the action from send to send_answer.
  EXPECT_EQ(body["action"].string(), "send_answer");
  EXPECT_EQ(body["payload"]["content_blocks"].array()->size(), 5u);
  EXPECT_EQ(body["payload"]["content_blocks"].array()->front()["type"].string(), "audio");
}

TEST_F(ConversationSyncSendTest, BrokenRulesSendNothing) {
  // A key is enough for a valid send, so what a case changes is the sole reason for its refusal.
  auto base = [] {
    ChatAPI::SyncSend send;
    send.key = "k1";
    return send;
  };
  struct Case {
    const char* name;
    std::function<void(ChatAPI::SyncSend&)> change;
    // The refusals share one exception type, so the phrase is what tells which rule stopped the
    // send.
    const char* phrase;
  };
  // The hash has the length of a good digest, so the refusal comes from a project chip carrying
  // one at all.
  const ChatContextChip projectWithHash{"P", "proj", std::nullopt, std::nullopt,
                                        std::nullopt, std::nullopt, std::string(64, 'a')};
  const Case cases[] = {
      {"empty key", [](auto& s) { s.key.clear(); }, "a scoped stable command"},
      {"agent mention without an agent",
       [](auto& s) { s.mentions = {ChatMention{ChatMention::Kind::agent, {}, {}, {}}}; },
       "each mention with exactly its kind's fields"},
      {"project chip with a hash", [&](auto& s) { s.context = {projectWithHash}; },
       "each chip a project, or an original named exactly"},
      {"digest of 63",
       [](auto& s) { s.context = {ChatContextChip::original("a", "v", 1, std::string(63, 'a'), "O")}; },
       "each chip a project, or an original named exactly"},
      {"full-width digest",
       [](auto& s) {
         // 63 letters and one full-width letter make 64 characters, though the last takes three
         // bytes in UTF-8. A check that counted characters alone would let it pass.
         std::string digest(63, 'a');
         digest += "\uFF41";
         s.context = {ChatContextChip::original("a", "v", 1, digest, "O")};
       },
       "each chip a project, or an original named exactly"},
      {"no bytes",
       [](auto& s) { s.attachments = {ChatAttachment{"image/png", "", std::nullopt, std::nullopt}}; },
       "each attachment with its original bytes"},
      {"six attachments",
       [](auto& s) { s.attachments = std::vector<ChatAttachment>(6, photo()); },
       "bounded original media"},
      {"two memos", [](auto& s) { s.attachments = {memo(), memo()}; }, "bounded original media"},
      {"seen time without generation", [](auto& s) { s.draftSeenAt = "t"; },
       "a seen time only with the draft generation it bounds"},
      {"empty seen time",
       [](auto& s) {
         s.generation = "g";
         s.draftSeenAt = "";
       },
       "a seen time only with the draft generation it bounds"},
      {"group without a binding", [](auto& s) { s.group = ChatAgentGroup{{kID}, kID}; },
       "a group bound to a verified Space"},
      {"group in a binding without a space",
       [](auto& s) {
         s.group = ChatAgentGroup{{kID}, kID};
         s.historyBinding = binding(std::nullopt, std::nullopt);
       },
       "a group bound to a verified Space"},
      {"lead outside the group",
       [](auto& s) {
         // The binding has a space here, so the lead missing from the group is the one broken
         // condition.
         s.group = ChatAgentGroup{{kID}, kID2};
         s.historyBinding = binding(std::nullopt, "space-1");
       },
       "a group bound to a verified Space"},
      {"an id twice",
       [](auto& s) {
         s.group = ChatAgentGroup{{kID, kID}, kID};
         s.historyBinding = binding(std::nullopt, "space-1");
       },
       "a group bound to a verified Space"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChatAPI::SyncSend send = base();
    c.change(send);
    EXPECT_EQ(refusal(send), c.phrase);
  }
  std::vector<std::string> ids;
  // 1001 distinct ids, with a lead from the list and a bound space: the other group conditions
  // hold, so the size is what gets refused.
  for (int i = 0; i < 1001; ++i) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "00000000-0000-0000-0000-%012d", i);
    ids.emplace_back(buffer);
  }
  ChatAPI::SyncSend large = base();
  large.group = ChatAgentGroup{ids, ids.front()};
  large.historyBinding = binding(std::nullopt, "space-1");
  EXPECT_EQ(refusal(large), "a group bound to a verified Space");
  // None of the refused sends left a journey attempt, unlike the missing account in the last test,
  // which is recorded.
  EXPECT_TRUE(JourneyReporter::recentAttempts().empty());
}

TEST_F(ConversationSyncSendTest, AStoredFileWithoutItsBytesIsRefusedBeforeSending) {
  ChatStoredFile file;
  file.id = kID;
  file.name = "a.pdf";
  file.mediaType = "application/pdf";
  file.sizeBytes = 3;
  ChatAPI::SyncSend send;
  send.key = "k1";
  // Made from a stored file's description, this attachment has no bytes to send. That gives a
  // VeltoError the user can act on, while a plain attachment with empty data breaks a contract.
  send.attachments = {ChatAttachment::make(file)};
  EXPECT_THAT([&] { (void)api.syncSend("c1", send); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::invalidInput,
                  "This file has to be uploaded before it can be sent. Upload it and try "
                  "again.")));
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ConversationSyncSendTest, WithoutAnAccountTheJourneyRecordsTheFailure) {
  api.expectedAccount.reset();
  auto departure = std::make_shared<RequestDeparture>();
  ChatAPI::SyncSend send;
  send.key = "k1";
  send.departure = departure.get();
  EXPECT_THAT([&] { (void)api.syncSend("c1", send); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unauthorized,
                  "Connect an account before synchronizing this conversation.")));
  EXPECT_EQ(server.requestCount(), 0u);
  // Failing before the request leaves the departure unmarked, so a caller can tell that nothing
  // went out.
  EXPECT_FALSE(departure->mayHaveLeft());
  ASSERT_EQ(JourneyReporter::recentAttempts().size(), 1u);
  EXPECT_EQ(JourneyReporter::recentAttempts()[0].journey, "chat.send");
  EXPECT_NE(JourneyReporter::recentAttempts()[0].outcome, "ok");
}

}  // namespace
}  // namespace velto
