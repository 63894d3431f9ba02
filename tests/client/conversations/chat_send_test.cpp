/*
 * Drives chat sends and the routing stop against a scripted server and checks, between the tests,
 * the JSON that leaves, the receipt or error that comes back, and the telemetry attempt that is
 * queued. A test first registers a reply for a tool, then calls `api`, then reads the request body
 * and the journey queue. The queue is reached through free functions and not owned by the fixture,
 * so the fixture clears it around each test. Broken arguments take another path: they raise a
 * recorded contract violation before a request or an attempt exists.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/core/client_identity.h"
#include "client/core/core_client.h"
#include "client/core/velto_error.h"
#include "client/telemetry/journey_reporter_testing.h"
#include "contract/unexpected_failure.h"
#include "tests/support/tool_api_fixture.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

constexpr const char* kSend = "velto_message_send";
constexpr const char* kGroup = "velto_message_send_group";
constexpr const char* kAgent = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
// Sixty-four hex digits, the form an original's manifest hash must have. The refusal table below
// breaks it in two ways: 63 digits, and 63 digits followed by a `g`.
const std::string kHash(64, 'a');

// The payload is a parameter so that a test can pass an empty one, which a send refuses even when
// words go with it.
ChatAttachment photo(std::string data = "aGk=") {
  return ChatAttachment{"image/png", std::move(data), std::nullopt, std::nullopt};
}
// The 1200 goes out as `durationMs`. A photo has no duration, and its JSON then lacks that member
// instead of carrying a null.
ChatAttachment memo() { return ChatAttachment{"audio/mp4", "aGk=", 1200, std::nullopt}; }

// Names a project, with or without one exact view. The title is set but does not appear in the
// request JSON expected below.
ChatContextChip projectChip(std::optional<std::string> view = std::nullopt) {
  ChatContextChip chip;
  chip.title = "Launch";
  chip.projectId = "p1";
  chip.viewVersionId = std::move(view);
  return chip;
}
// Names one exact version of an artifact. The hash comes from the caller so that the refusal table
// can spoil it while the other members stay valid.
ChatContextChip originalChip(std::string hash) {
  ChatContextChip chip;
  chip.title = "Spec";
  chip.artifactId = "a1";
  chip.artifactVersionId = "v1";
  chip.manifestRevision = 2;
  chip.manifestHash = std::move(hash);
  return chip;
}

// `count` distinct session keys of three pieces.
std::vector<std::string> sessions(int count) {
  std::vector<std::string> keys;
  // With `count` 2 this gives `agent:main:s0` and `agent:main:s1`. The running number keeps the
  // keys distinct, which matters because a repeated key would be refused before the limit of
  // twenty could be tested.
  for (int i = 0; i < count; ++i) keys.push_back("agent:main:s" + std::to_string(i));
  return keys;
}

class ChatSendTest : public testing::ToolClientTest {
 protected:
  void SetUp() override {
    // The reset comes before the install so that attempts left by earlier code cannot enter the
    // counts, and the identity is then in place before `api` makes its first send.
    journey_reporter_testing::reset();
    journey_reporter_testing::install(
        ClientIdentity::make("mac", "2.4", "311", std::nullopt,
                             "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"),
        std::nullopt);
  }
  void TearDown() override { journey_reporter_testing::reset(); }

  // Parsing the body makes the comparison one of JSON values, so the line breaks inside the
  // expected literals below do not matter.
  [[nodiscard]] JSONValue lastInput(std::string_view tool) const {
    return JSONValue::parse(lastBody(tool));
  }

  // Built from members of the base fixture, which exist before this initializer runs. Both the
  // tools and the core client therefore talk to the same scripted `core`.
  ChatAPI api{tools, CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, http),
              std::string("acct-1")};
};

TEST_F(ChatSendTest, WordsAloneGoUntrimmedAndTheAnswerBecomesTheReceipt) {
  // This reply nests the turn under `turn`. The next test answers with a flat `turnId` and
  // `state`, and the receipt must come out the same way from both shapes.
  answer(kSend, R"({"turn":{"id":"t1","state":"queued"},"duplicate":true})");
  const SendReceipt receipt = api.send({.conversationID = "c1", .key = " key-1 ", .text = " hi "});
  // The spaces around the key and the words survive. A trimmed key would differ from the one the
  // caller holds, and the receipt hands back that same untrimmed key.
  EXPECT_EQ(lastInput(kSend),
            JSONValue::parse(R"({"conversationId":"c1","clientMessageKey":" key-1 ","text":" hi "})"));
  EXPECT_EQ(receipt.key, " key-1 ");
  EXPECT_EQ(receipt.turnID, "t1");
  EXPECT_EQ(receipt.state, "queued");
  EXPECT_TRUE(receipt.duplicate);

  // One chat.send attempt, under the request id the request carried.
  const auto recent = journey_reporter_testing::state().queue.recent;
  ASSERT_EQ(recent.size(), 1U);
  EXPECT_EQ(recent[0].journey, "chat.send");
  EXPECT_EQ(recent[0].outcome, "ok");
  EXPECT_EQ(onlyRequest().header("x-velto-request-id"), recent[0].requestID);
  EXPECT_EQ(onlyRequest().header("x-velto-journey"), "chat.send");
}

TEST_F(ChatSendTest, InlineAttachmentsAndEveryOtherMember) {
  answer(kSend, R"({"turnId":"t2","state":"running"})");
  const ChatMention mention = ChatMention::agent(kAgent, std::nullopt);
  // Three spaces of text would be refused alone, but the attachments carry this send, and the
  // spaces are still sent as they are. Only a fully empty text is dropped from the JSON, as the
  // last send here shows.
  const SendReceipt receipt =
      api.send({.conversationID = "c1", .key = "k", .text = "   ", .attachments = {photo(), memo()},
                .to = "@ada", .replyTo = "m0", .mentions = {mention},
                .context = {projectChip("v2"), originalChip(kHash)},
                .continuation = JSONValue::parse(R"({"resume":"x"})")});
  EXPECT_EQ(receipt.turnID, "t2");
  EXPECT_EQ(receipt.state, "running");
  // The reply has no `duplicate` member, and its absence reads as false.
  EXPECT_FALSE(receipt.duplicate);
  EXPECT_EQ(lastInput(kSend), JSONValue::parse(std::string(R"({"conversationId":"c1",
      "clientMessageKey":"k","text":"   ",
      "attachments":[{"mediaType":"image/png","data":"aGk="},
                     {"mediaType":"audio/mp4","data":"aGk=","durationMs":1200}],
      "to":"@ada","replyTo":"m0",
      "mentions":[{"kind":"agent","agentId":")") + kAgent + R"("}],
      "context":[{"projectId":"p1","viewVersionId":"v2"},
                 {"artifactId":"a1","artifactVersionId":"v1","manifestRevision":2,
                  "manifestHash":")" + kHash + R"("}],
      "continuation":{"resume":"x"}})"));
  // A voice memo makes the send a voice.send attempt.
  const auto recent = journey_reporter_testing::state().queue.recent;
  ASSERT_EQ(recent.size(), 1U);
  // The photo comes first in the list, so the journey is chosen by looking for a memo anywhere
  // among the attachments and not by the first one.
  EXPECT_EQ(recent[0].journey, "voice.send");

  (void)api.send({.conversationID = "c1", .key = "k", .text = "", .attachments = {photo()}});
  EXPECT_EQ(lastInput(kSend),
            JSONValue::parse(R"({"conversationId":"c1","clientMessageKey":"k",
                "attachments":[{"mediaType":"image/png","data":"aGk="}]})"))
      << "empty words are left out";
}

TEST_F(ChatSendTest, AGroupGoesToTheGroupTool) {
  answer(kGroup, R"({"turnId":"t3"})");
  // Empty pieces are not counted: `a::b:c` has the three pieces a, b and c and passes, while
  // `a::b` in the refusal table has only two. Four pieces are also accepted, and the keys reach
  // the server exactly as written.
  const std::vector<std::string> keys = {"a::b:c", "a:b:c:d"};
  (void)api.send({.conversationID = "c1", .key = "k", .text = "hello", .recipientSessions = keys});
  EXPECT_EQ(lastInput(kGroup), JSONValue::parse(R"({"conversationId":"c1","clientMessageKey":"k",
      "text":"hello","recipientSessions":["a::b:c","a:b:c:d"]})"));
  (void)api.send({.conversationID = "c1", .key = "k", .text = "hello",
                  .recipientSessions = sessions(20)});
  const JSONValue twenty = lastInput(kGroup);
  // Twenty is the largest group accepted; twenty-one is refused in the table below.
  EXPECT_EQ(twenty["recipientSessions"].array()->size(), 20U);
}

TEST_F(ChatSendTest, AnUnknownGroupToolKeepsTheSelection) {
  const std::string unknown = R"({"error":"unknown_tool","message":"No such tool."})";
  core.on("POST", testing::toolPath(kGroup), Reply::json(unknown, 404));
  try {
    (void)api.send({.conversationID = "c1", .key = "k", .text = "hello",
                    .recipientSessions = sessions(1)});
    // This records a failure without throwing, so a send that wrongly succeeds is reported here
    // and does not reach the handler below.
    ADD_FAILURE() << "expected the group failure";
  } catch (const VeltoError& error) {
    EXPECT_EQ(error.code, VeltoError::Code::unknownTool);
    // The server's own text, `No such tool.`, is replaced by advice the user can act on. The code
    // and the 404 status are kept, so callers can still tell what the server answered.
    EXPECT_EQ(error.message,
              "This Velto server needs an update before it can send a selected group. Your "
              "selection is kept.");
    EXPECT_EQ(error.reason, "group_send_not_supported");
    EXPECT_EQ(error.status, 404);
    EXPECT_EQ(error.openURL, std::nullopt);
    EXPECT_EQ(error.transportCode, std::nullopt);
  }
  // The same failure of an ordinary send is the server's own.
  core.on("POST", testing::toolPath(kSend), Reply::json(unknown, 404));
  try {
    (void)api.send({.conversationID = "c1", .key = "k", .text = "hello"});
    ADD_FAILURE() << "expected the server's failure";
  } catch (const VeltoError& error) {
    EXPECT_EQ(error.code, VeltoError::Code::unknownTool);
    EXPECT_NE(error.reason, "group_send_not_supported");
  }
  // Both were recorded as failed attempts.
  EXPECT_EQ(journey_reporter_testing::state().queue.outcomes.size(), 2U);
}

// Each refusal must name its own rule, since the phrase is the only thing that tells which check
// fired.
TEST_F(ChatSendTest, BrokenArgumentsThrowBeforeAnythingIsSent) {
  struct Case {
    const char* phrase;
    std::function<void()> call;
  };
  // A person mention without a user id, built directly because it has to lack the field its kind
  // needs.
  const ChatMention noUser{ChatMention::Kind::person, std::nullopt, std::nullopt, std::nullopt};
  ChatContextChip both = projectChip();
  // The chip now names a project and an artifact at once, and a chip may be only one of the two.
  both.artifactId = "a1";
  const auto group = [&](std::vector<std::string> keys) {
    // The keys are copied into the returned closure because the parameter is gone by the time the
    // table runs it; `api` outlives the table and is held by reference.
    return [&api = api, keys] { (void)api.send({.conversationID = "c1", .key = "k", .text = "hi",
                                                .recipientSessions = keys}); };
  };
  // Several rows sit one step past a limit: keys and recipients of 201 characters, six photos, two
  // memos, 21 mentions, a view id of 101. The session key `a:b:` plus 197 letters is also 201
  // long. An empty group is refused too, and is not taken for an ordinary send, which leaves the
  // field out.
  const Case cases[] = {
      {"a conversation is named by its id", [&] { (void)api.send({.conversationID = "c 1",
                                                                  .key = "k", .text = "hi"}); }},
      {"a client message key", [&] { (void)api.send({.conversationID = "c1", .key = "",
                                                     .text = "hi"}); }},
      {"a client message key", [&] { (void)api.send({.conversationID = "c1",
                                                     .key = std::string(201, 'k'), .text = "hi"}); }},
      {"words or a photo", [&] { (void)api.send({.conversationID = "c1", .key = "k",
                                                 .text = " \n "}); }},
      {"bounded photos and one voice memo",
       [&] { (void)api.send({.conversationID = "c1", .key = "k", .text = "",
                             .attachments = std::vector<ChatAttachment>(6, photo())}); }},
      {"bounded photos and one voice memo", [&] { (void)api.send({.conversationID = "c1",
                                                                  .key = "k", .text = "",
                                                                  .attachments = {memo(), memo()}}); }},
      {"a recipient is an @slug or a session", [&] { (void)api.send({.conversationID = "c1",
                                                                     .key = "k", .text = "hi",
                                                                     .to = ""}); }},
      {"a recipient is an @slug or a session",
       [&] { (void)api.send({.conversationID = "c1", .key = "k", .text = "hi",
                             .to = std::string(201, 'r')}); }},
      {"an explicit bounded set of exact session keys", group({"a:b:" + std::string(197, 'c')})},
      {"an explicit bounded set of exact session keys", group({"@a:b:c"})},
      {"an explicit bounded set of exact session keys", group({"a:b:c", "a:b:c"})},
      {"an explicit bounded set of exact session keys", group(sessions(21))},
      {"an explicit bounded set of exact session keys", group({})},
      {"an explicit bounded set of exact session keys", group({"a:b"})},
      {"an explicit bounded set of exact session keys", group({"a::b"})},
      {"an explicit group carries words alone and no other route",
       [&] { (void)api.send({.conversationID = "c1", .key = "k", .text = "hi",
                             .recipientSessions = sessions(1), .replyTo = "m0"}); }},
      {"at most twenty mentions and twenty chips",
       [&] {
         (void)api.send({.conversationID = "c1", .key = "k", .text = "hi",
                         .mentions = std::vector<ChatMention>(21, ChatMention::ownVelto(std::nullopt))});
       }},
      {"each mention with exactly its kind's fields",
       [&] { (void)api.send({.conversationID = "c1", .key = "k", .text = "hi",
                             .mentions = {noUser}}); }},
      {"each chip a project, or an original named exactly",
       [&] {
         (void)api.send({.conversationID = "c1", .key = "k", .text = "hi",
                         .context = {originalChip(std::string(63, 'a'))}});
       }},
      {"each chip a project, or an original named exactly",
       [&] {
         (void)api.send({.conversationID = "c1", .key = "k", .text = "hi",
                         .context = {originalChip(std::string(63, 'a') + "g")}});
       }},
      {"each chip a project, or an original named exactly",
       [&] { (void)api.send({.conversationID = "c1", .key = "k", .text = "hi", .context = {both}}); }},
      {"each chip a project, or an original named exactly",
       [&] {
         (void)api.send({.conversationID = "c1", .key = "k", .text = "hi",
                         .context = {projectChip(std::string(101, 'v'))}});
       }},
      {"each attachment with its original bytes", [&] { (void)api.send({.conversationID = "c1",
                                                                        .key = "k", .text = "hi",
                                                                        .attachments = {photo("")}}); }},
      {"a continuation is Core's object",
       [&] {
         (void)api.send({.conversationID = "c1", .key = "k", .text = "hi",
                         .continuation = JSONValue::parse("[]")});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phrase);
    // The recorder accumulates over the whole loop, so each row is measured against the count
    // before it. A call must add exactly one violation, and the last entry is then its own.
    const std::size_t before = contracts.violations().size();
    EXPECT_THROW(c.call(), UnexpectedFailure);
    const auto violations = contracts.violations();
    ASSERT_EQ(violations.size(), before + 1);
    EXPECT_EQ(violations.back().message(), c.phrase);
  }
  EXPECT_EQ(core.requestCount(), 0U);
  // Refused sends are no attempts.
  EXPECT_THAT(journey_reporter_testing::state().queue.recent, IsEmpty());
  EXPECT_THAT(journey_reporter_testing::state().queue.outcomes, IsEmpty());
}

TEST_F(ChatSendTest, StopRoutingSendsTheRetryKey) {
  answer("velto_message_handle", R"({"stopped":true})");
  // The reply is handed back as plain JSON, not turned into a receipt.
  EXPECT_EQ(api.stopRouting("m1", "retry-1"), JSONValue::parse(R"({"stopped":true})"));
  EXPECT_EQ(JSONValue::parse(onlyBody("velto_message_handle")),
            JSONValue::parse(R"({"messageId":"m1","action":"stop","idempotencyKey":"retry-1"})"));

  EXPECT_THROW((void)api.stopRouting("", "k"), UnexpectedFailure);
  EXPECT_THROW((void)api.stopRouting("m1", std::string(201, 'k')), UnexpectedFailure);
  // Still the one request of the valid call: an empty message id and a retry key of 201 characters
  // are both refused before sending.
  EXPECT_EQ(core.requestCount(), 1U);
  const auto violations = contracts.violations();
  ASSERT_EQ(violations.size(), 2U);
  EXPECT_EQ(violations[0].message(), "the owner's recorded delivery id");
  EXPECT_EQ(violations[1].message(), "a stable routing-stop retry key");
}

}  // namespace
}  // namespace velto
