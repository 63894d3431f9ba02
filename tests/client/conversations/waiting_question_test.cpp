/*
 * Checks how questions waiting for an answer are read from JSON, listed through ChatAPI and
 * dismissed. The first tests call WaitingQuestion::read directly and separate the members that
 * refuse an entry from those that fall back. The fixture tests run ChatAPI against a fake server:
 * a reply is registered, the API is called, and then the result and the last request body are
 * examined. Broken arguments must be stopped before any request leaves.
 */
#include "client/conversations/waiting_question.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/conversations/chat_api.h"
#include "client/core/core_client.h"
#include "client/core/curl_transport.h"
#include "client/core/tool_client_options.h"
#include "client/core/velto_error.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "client/core/velto_time.h"
#include "contract/unexpected_failure.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"

namespace velto {
namespace {

constexpr const char *kOwner = "11111111-2222-3333-4444-555555555555";
constexpr const char *kMessage = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char *kPath = "/agent/api/v1/velto_questions";

// The extra text is inserted as it stands, so it must begin with a comma. The question is padded
// with spaces, which reading has to trim.
std::string entry(const std::string &id, const std::string &extra = "",
                  const std::string &owner = kOwner) {
  return R"({"id":")" + id + R"(","ownerId":")" + owner + R"(","messageId":")" +
         kMessage + R"(","question":" Which one? ")" + extra + "}";
}

// Gives distinct ids in UUID form for numbers from zero up, with the number padded to twelve
// digits: 95 ends in 000000000095. The 36 characters and the terminator fit the buffer.
std::string idNumber(int n) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "00000000-0000-0000-0000-%012d", n);
  return buffer;
}

TEST(WaitingQuestion, ReadsWholeEntry) {
  const auto question = WaitingQuestion::read(JSONValue::parse(
      R"({"id":"AAAAAAAA-2222-3333-4444-555555555555","owner_id":")" +
      std::string(kOwner) +
      R"(","message_id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","question":"\n Which one? ",)"
      R"("message_revision":7,"discussionId":"BBBBBBBB-2222-3333-4444-555555555555",)"
      R"("askedAt":"2024-05-01T10:20:30Z","asker":{"name":" Ann "},"agent":{"name":"Helper"},"yours":true})"));
  ASSERT_TRUE(question);
  // Ids come back in lower case whatever the server sent, which lets them be compared as plain
  // strings.
  EXPECT_EQ(question->id, "aaaaaaaa-2222-3333-4444-555555555555");
  EXPECT_EQ(question->ownerID, kOwner);
  EXPECT_EQ(question->messageID, kMessage);
  EXPECT_EQ(question->question, "Which one?");
  EXPECT_EQ(question->messageRevision, 7);
  EXPECT_EQ(question->discussionID, "bbbbbbbb-2222-3333-4444-555555555555");
  EXPECT_EQ(question->askedAt, VeltoTime::date("2024-05-01T10:20:30Z"));
  EXPECT_EQ(question->askerName, "Ann");
  EXPECT_EQ(question->agentName, "Helper");
  EXPECT_TRUE(question->yours);
}

TEST(WaitingQuestion, LenientFieldsAndDrops) {
  // Each optional member is unusable in its own way, such as a revision of 0, a blank asker, an
  // agent name of 201 characters or "true" as text. The entry must survive with fallbacks or empty
  // fields.
  const auto fallback = WaitingQuestion::read(JSONValue::parse(entry(
      idNumber(1),
      R"(,"messageRevision":0,"message_revision":7,"discussionId":"general",)"
      R"("asker":{"name":"   "},"agent":{"name":")" +
          std::string(201, 'a') + R"("},"yours":"true","askedAt":"soon")")));
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->messageRevision, std::nullopt); // the camelCase key wins
  EXPECT_EQ(fallback->discussionID, std::nullopt);
  EXPECT_EQ(fallback->askerName, "Someone");
  EXPECT_EQ(fallback->agentName, "Velto");
  EXPECT_FALSE(fallback->yours);
  EXPECT_EQ(fallback->askedAt, std::nullopt);

  // Ids are read as UUID words: white space around one is trimmed, and it is lower-cased.
  const auto padded = WaitingQuestion::read(JSONValue::parse(
      entry(" AAAAAAAA-2222-3333-4444-555555555555 ", "", std::string(" ") + kOwner + " ")));
  ASSERT_TRUE(padded);
  EXPECT_EQ(padded->id, "aaaaaaaa-2222-3333-4444-555555555555");
  EXPECT_EQ(padded->ownerID, kOwner);

  // These entries are refused whole. In the second, "ownerId" is present but bad, and the good
  // "owner_id" does not rescue it. A question that is blank after trimming fails, and so does one
  // of 60001 characters, which is not cut.
  for (const std::string &bad :
       {entry("not-a-uuid"),
        R"({"id":")" + idNumber(1) + R"(","ownerId":"x","owner_id":")" +
            kOwner + R"(","messageId":")" + kMessage + R"(","question":"q"})",
        R"({"id":")" + idNumber(1) + R"(","ownerId":")" + kOwner +
            R"(","messageId":")" + kMessage + R"(","question":"  \n "})",
        R"({"id":")" + idNumber(1) + R"(","ownerId":")" + kOwner +
            R"(","messageId":")" + kMessage + R"(","question":")" +
            std::string(60001, 'q') + R"("})",
        std::string(R"(["not an object"])")}) {
    // Cut to 160 characters because one of the entries carries a question of 60001.
    SCOPED_TRACE(bad.substr(0, 160));
    EXPECT_FALSE(WaitingQuestion::read(JSONValue::parse(bad)));
  }
}

// Member order matters: fields are initialised in the order declared, and api uses the server's
// origin, tokens and http, so it has to come after them.
class WaitingQuestionsTest : public ::testing::Test {
protected:
  ScopedContractRecorder contracts;
  FakeCoreServer server;
  std::shared_ptr<FakeTokenProvider> tokens =
      std::make_shared<FakeTokenProvider>();
  VeltoHTTP http{VeltoHTTP::Options{}};
  ChatAPI api{
      ToolClient({.server = VeltoServer::fromOrigin(server.origin()),
                  .tokens = tokens,
                  .http = http}),
      CoreClient(VeltoServer::fromOrigin(server.origin()), tokens, http),
      std::nullopt};
};

TEST_F(WaitingQuestionsTest, ListsBoundedDistinctQuestions) {
  // The second and third entries differ only in the case of the id, so they are equal once read
  // and the later one is dropped. The fourth has the same id under another owner, which makes it a
  // different question.
  std::string list =
      R"({"questions":[)" + entry("not-a-uuid") + "," +
      entry("AAAAAAAA-2222-3333-4444-555555555555") + "," +
      entry("aaaaaaaa-2222-3333-4444-555555555555") + "," +
      entry("aaaaaaaa-2222-3333-4444-555555555555", "", kMessage);
  // Pushes the list to 154 entries, well past the hundred that are looked at.
  for (int i = 0; i < 150; ++i)
    list += "," + entry(idNumber(i));
  list += "]}";
  server.on("POST", kPath, Reply::json(list));
  const auto questions =
      api.waitingQuestions("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
  // 100 entries looked at: one unreadable, one repeat, 96 numbered ones after
  // the first three.
  ASSERT_EQ(questions.size(), 98u);
  EXPECT_EQ(questions[0].ownerID, kOwner);
  EXPECT_EQ(questions[1].ownerID, kMessage); // same id, other owner: kept
  // Four entries come before the numbered ones, so the hundredth is number 95; anything after it
  // is ignored.
  EXPECT_EQ(questions.back().id, idNumber(95));
  const JSONValue body = JSONValue::parse(server.lastRequest().body);
  EXPECT_EQ(body["action"].string(), "list");
  // The conversation id was passed in upper case and must be sent in lower case.
  EXPECT_EQ(body["conversationId"].string(), kMessage);
}

TEST_F(WaitingQuestionsTest, AllConversationsAndUnreadableAnswers) {
  server.on("POST", kPath, Reply::json(R"({"questions":[]})"));
  EXPECT_TRUE(api.waitingQuestions(std::nullopt).empty());
  const auto body = JSONValue::parse(server.lastRequest().body);
  ASSERT_TRUE(body.object());
  // With no conversation given the key is left out altogether, not sent as null.
  EXPECT_FALSE(body.object()->contains("conversationId"));

  // An answer without an array under "questions" is an error, so a caller can tell it apart from
  // an empty list.
  for (const char *answer : {R"({"questions":{}})", R"({})", R"([])"}) {
    SCOPED_TRACE(answer);
    server.on("POST", kPath, Reply::json(answer));
    try {
      (void)api.waitingQuestions(std::nullopt);
      ADD_FAILURE() << "expected a failure";
    } catch (const VeltoError &error) {
      EXPECT_EQ(error.code, VeltoError::Code::unreadable);
    }
  }
}

TEST_F(WaitingQuestionsTest, DismissSendsOwnerAndId) {
  // A null body is enough for success, since dismissing returns nothing to the caller.
  server.on("POST", kPath, Reply::json("null"));
  const auto question =
      WaitingQuestion::read(JSONValue::parse(entry(idNumber(4))));
  ASSERT_TRUE(question);
  api.dismissQuestion(*question);
  const JSONValue body = JSONValue::parse(server.lastRequest().body);
  EXPECT_EQ(body["action"].string(), "dismiss");
  // The owner goes along with the id because two owners can have questions with the same id, as
  // the list test shows.
  EXPECT_EQ(body["ownerId"].string(), kOwner);
  EXPECT_EQ(body["id"].string(), idNumber(4));

  server.on("POST", kPath, Reply::json(R"({"error":"not_found"})", 404));
  EXPECT_THROW(api.dismissQuestion(*question), VeltoError);
}

TEST_F(WaitingQuestionsTest, BrokenArgumentsSendNothing) {
  EXPECT_THROW((void)api.waitingQuestions("general"), UnexpectedFailure);
  // Filling the fields by hand bypasses read(), so the bad id reaches the check inside
  // dismissQuestion itself.
  WaitingQuestion made;
  made.id = "x";
  made.ownerID = kOwner;
  EXPECT_THROW(api.dismissQuestion(made), UnexpectedFailure);
  // Both checks must run before anything is sent, so the server has seen no request at all.
  EXPECT_EQ(server.requestCount(), 0u);
  ASSERT_EQ(contracts.violations().size(), 2u);
  EXPECT_EQ(contracts.violations()[0].message(),
            "Core's id of a conversation, or none");
  EXPECT_EQ(contracts.violations()[1].message(),
            "a question by its asker and id");
}

} // namespace
} // namespace velto
