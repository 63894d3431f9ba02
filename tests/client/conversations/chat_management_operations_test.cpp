/*
 * Checks the management calls of the chat API: stopping a turn, read and delivery marks, starting
 * conversations, contacts, archiving and listing recipients. Most tests install an answer on the
 * fake server, make the call, then compare the last request body and the value returned. Bodies
 * are compared as exact text, so they rely on keys being written in alphabetical order and on
 * absent options being left out. The stop key is a static function and is tested without a server.
 * The last test gathers broken arguments, which must fail their contract before a request is sent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "client/conversations/chat_api.h"
#include "client/conversations/chat_recipient.h"
#include "client/conversations/contact_list.h"
#include "client/conversations/started_conversation.h"
#include "client/core/velto_error.h"
#include "client/directory/archive_answer.h"
#include "contract/unexpected_failure.h"
#include "tests/client/conversations/chat_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Throws;
using testing::ChatAPITest;

// Common prefix of the tool paths; each test appends the tool's name.
constexpr const char* kTools = "/agent/api/v1/";
// SHA-256 of "app-stop:" followed by 200 "a" and ":none".
constexpr const char* kStopDigest =
    "0754f9d1ab09c2aa7feaa0b91282a0cecccea7f8ee3e4a210e7b558975886126";

TEST(ChatStopKey, KeysOfUpTo200CharactersStayWhole) {
  // "app-stop:" (9) + turn + ":" + "none" (5): a turn of n characters gives 14 + n.
  const std::string key199 = ChatAPI::stopKey(std::string(185, 't'), std::nullopt);
  // 186 characters give 14 + 186 = 200, the longest key that is kept whole; one more switches to
  // the digest form tested next.
  const std::string key200 = ChatAPI::stopKey(std::string(186, 't'), std::nullopt);
  EXPECT_EQ(key199, "app-stop:" + std::string(185, 't') + ":none");
  EXPECT_EQ(key200, "app-stop:" + std::string(186, 't') + ":none");
  EXPECT_EQ(key200.size(), 200u);
  EXPECT_EQ(ChatAPI::stopKey("t1", "op-1"), "app-stop:t1:op-1");
}

// A key over the limit is cut to its first 135 characters, then ":" and 64 hex digits: 135 + 1 +
// 64 = 200, so a long key always has the full length.
TEST(ChatStopKey, LongerKeysEndInTheDigestOfTheWholeKey) {
  // 187 + 14 = 201, one past the limit.
  const std::string turn(187, 't');
  const std::string key201 = ChatAPI::stopKey(turn, std::nullopt);
  const std::string whole = "app-stop:" + turn + ":none";
  ASSERT_EQ(key201.size(), 200u);
  EXPECT_EQ(key201.substr(0, 136), whole.substr(0, 135) + ":");
  // The cast matters: passing a negative `char` to `std::isxdigit` is undefined behaviour.
  for (const char c : key201.substr(136)) {
    EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) &&
                !std::isupper(static_cast<unsigned char>(c)));
  }

  // Two stops of one long turn that differ only in the operation id keep apart.
  const std::string longTurn(300, 'x');
  // Both whole keys have 300 + 9 + 5 = 314 characters and share their first 135, "app-stop:" and
  // 126 of the "x", so the operation id at the end can show only through the digest.
  const std::string first = ChatAPI::stopKey(longTurn, "op-1");
  const std::string second = ChatAPI::stopKey(longTurn, "op-2");
  EXPECT_EQ(first.size(), 200u);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.substr(0, 136), second.substr(0, 136));
  EXPECT_EQ(ChatAPI::stopKey(longTurn, "op-1"), first);  // stable for a repeated stop

  // Characters, not bytes, are counted: 200 accented letters are one whole key.
  std::string accented;
  // Each letter takes two bytes in UTF-8, so the key is 372 + 14 = 386 bytes but 200 characters.
  // Counting bytes would wrongly shorten it.
  for (int i = 0; i < 186; ++i) accented += "\xC3\xA9";
  EXPECT_EQ(ChatAPI::stopKey(accented, std::nullopt), "app-stop:" + accented + ":none");
}

TEST(ChatStopKey, DigestIsSHA256InLowerCaseHex) {
  const std::string key = ChatAPI::stopKey(std::string(200, 'a'), std::nullopt);
  // The digest starts at 136, after 135 kept characters and the colon. It is taken over the whole
  // key, not over the part that was cut off.
  EXPECT_EQ(key.substr(136).size(), 64u);
  EXPECT_EQ(key.substr(136), std::string(kStopDigest));
}

TEST_F(ChatAPITest, StopSendsTheKeyAndTheOperation) {
  server.on("POST", std::string(kTools) + "velto_turn_stop", Reply::json(R"({"stopped":"yes"})"));
  const JSONValue answer = api.stop("C1", "T1", "Op-1");
  EXPECT_EQ(server.lastRequest().body,
            R"({"controlKey":"app-stop:T1:Op-1","conversationId":"C1","expectedOperationId":"Op-1","turnId":"T1"})");
  EXPECT_EQ(answer["stopped"].string(), "yes");
  (void)api.stop("C1", "T1", std::nullopt);
  // Without an operation the key says "none", while the body has no `expectedOperationId` at all.
  EXPECT_EQ(server.lastRequest().body,
            R"({"controlKey":"app-stop:T1:none","conversationId":"C1","turnId":"T1"})");
}

TEST_F(ChatAPITest, ReadAndDeliveryMarks) {
  const std::string path = std::string(kTools) + "velto_conversation_read";
  // A negative count is raised to 0, a number in quotes is accepted, and a missing one reads as 0.
  // The row with 4 must stay last: its answer is still installed when `markReadLatest` is checked
  // after the loop.
  const struct {
    const char* answer;
    std::int64_t unread;
  } counts[] = {{R"({"unread":-3})", 0}, {R"({"unread":"7"})", 7}, {R"({})", 0}, {R"({"unread":4})", 4}};
  for (const auto& c : counts) {
    SCOPED_TRACE(c.answer);
    server.on("POST", path, Reply::json(c.answer));
    EXPECT_EQ(api.markRead("C1", "M1"), c.unread);
  }
  EXPECT_EQ(server.lastRequest().body, R"({"conversationId":"C1","upTo":"M1"})");
  EXPECT_EQ(api.markReadLatest("C1"), 4);
  EXPECT_EQ(server.lastRequest().body, R"({"conversationId":"C1","upTo":"latest"})");

  server.on("POST", path, Reply::json(R"({"delivered":true})"));
  EXPECT_TRUE(api.markDelivered("C1", "M2"));
  EXPECT_EQ(server.lastRequest().body, R"({"conversationId":"C1","deliveredUpTo":"M2"})");
  // Unlike the unread count, the flag is not read from text: "true" in quotes counts as not
  // delivered.
  server.on("POST", path, Reply::json(R"({"delivered":"true"})"));
  EXPECT_FALSE(api.markDelivered("C1", "M2"));
}

TEST_F(ChatAPITest, StartingConversations) {
  server.on("POST", std::string(kTools) + "velto_conversation_start",
            Reply::json(R"({"conversationId":"c9"})"));
  // The address is trimmed before it is sent, and `withVelto` is left out when true; only false is
  // written.
  EXPECT_EQ(api.start("  a@b  ", std::nullopt, true).conversationID, "c9");
  EXPECT_EQ(server.lastRequest().body, R"({"email":"a@b"})");
  (void)api.start(std::string(254, 'e'), " hi ", false);
  // 254 characters is the longest address accepted, as 255 are refused in the table at the end.
  // The text keeps its outer spaces, unlike the address.
  EXPECT_EQ(server.lastRequest().body,
            R"({"email":")" + std::string(254, 'e') + R"(","text":" hi ","withVelto":false})");

  const std::string with = std::string(kTools) + "velto_conversation_with";
  // `capId` is accepted where the answer has no `conversationId`.
  server.on("POST", with, Reply::json(R"({"capId":"c8"})"));
  EXPECT_EQ(api.conversation("u1", "   ", false).conversationID, "c8");
  // Words made of spaces only are sent as they are; just the empty string is refused.
  EXPECT_EQ(server.lastRequest().body, R"({"text":"   ","userId":"u1","withVelto":false})");
  // An answer with neither id cannot name a conversation, so it is an error even though it is
  // well-formed JSON.
  server.on("POST", with, Reply::json(R"({"status":"invited"})"));
  EXPECT_THAT([&] { (void)api.conversation("u1", std::nullopt, true); },
              Throws<VeltoError>(IsUnreadableAnswerTo("velto_conversation_with")));
}

TEST_F(ChatAPITest, Contacts) {
  server.on("POST", std::string(kTools) + "velto_contacts", Reply::json(R"({"contacts":[]})"));
  (void)api.contacts(std::nullopt, false, false);
  // False flags and a missing query add no keys, which leaves an empty object.
  EXPECT_EQ(server.lastRequest().body, "{}");
  (void)api.contacts("ann", true, true);
  EXPECT_EQ(server.lastRequest().body, R"({"discover":true,"hidden":true,"query":"ann"})");

  const std::string hide = std::string(kTools) + "velto_contact_hide";
  // When the answer does not mention the contact, the value asked for is returned; when it does,
  // as in the next answer, the server's value wins over the request.
  server.on("POST", hide, Reply::json(R"({})"));
  EXPECT_TRUE(api.hide("u1", true));
  EXPECT_EQ(server.lastRequest().body, R"({"hidden":true,"userId":"u1"})");
  server.on("POST", hide, Reply::json(R"({"contact":{"hidden":false}})"));
  EXPECT_FALSE(api.hide("u1", true));
}

TEST_F(ChatAPITest, Archiving) {
  const std::string path = std::string(kTools) + "velto_conversation_archive";
  server.on("POST", path, Reply::json(R"({"archived":true,"archiveVersion":"v3"})"));
  const std::string op = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
  EXPECT_EQ(api.archiveRow("space:s1", true, op, std::nullopt).archiveVersion, "v3");
  // The operation id goes with archiving, and the expected version further down with taking a row
  // back; giving both is refused in the last test.
  EXPECT_EQ(server.lastRequest().body,
            R"({"archived":true,"operationId":")" + op + R"(","rowKey":"space:s1"})");
  (void)api.archiveSpaceID("S1", true, std::nullopt, std::nullopt);
  EXPECT_EQ(server.lastRequest().body, R"({"archived":true,"spaceId":"S1"})");
  // This answer says archived although false was asked for, and it carries no version. The request
  // has already gone out by then, so its body can still be checked after the error.
  server.on("POST", path, Reply::json(R"({"archived":true})"));
  EXPECT_THAT([&] { (void)api.archiveSpaceID("S1", false, std::nullopt, "7"); },
              Throws<VeltoError>(IsUnreadableAnswerTo("velto_conversation_archive")));
  EXPECT_EQ(server.lastRequest().body, R"({"archived":false,"expectedVersion":"7","spaceId":"S1"})");

  EXPECT_TRUE(ChatAPI::isLowercaseUUID(op, true));
  // The id is the same as in the line above; the second argument alone turns the result to false.
  EXPECT_FALSE(ChatAPI::isLowercaseUUID(op, false));
  EXPECT_FALSE(ChatAPI::isLowercaseUUID("3F2504E0-4F89-41D3-9A0C-0305E82C3301", true));
  EXPECT_FALSE(ChatAPI::isLowercaseUUID("op-1", true));
  EXPECT_EQ(ChatAPI::spaceByIDText(), "a space, by its id");
}

TEST_F(ChatAPITest, RecipientsAskTheSessionDirectory) {
  const std::string path = std::string(kTools) + "velto_session_list";
  // Builds one directory answer that differs only in the view it reports, set to the view each
  // call asks for.
  const auto page = [](const char* view) {
    return std::string(R"({"schema":"velto-session-directory/v1","schemaVersion":1,)") +
           R"("sessions":[{"factKey":"f1"},{"factKey":"f2"}],"read":{"matched":2},)" +
           R"("memory":{"memoryAvailable":false,"note":"Memory is resting."},)" +
           R"("scope":{"view":")" + view + R"("}})";
  };
  server.on("POST", path, Reply::json(page("observed")));
  const ChatRecipientList observed = api.recipients(std::nullopt);
  EXPECT_EQ(server.lastRequest().body, R"({"limit":40,"mode":"directory","view":"observed"})");
  ASSERT_EQ(observed.sessions.size(), 2u);
  EXPECT_EQ(observed.sessions[0].value, "f1");
  EXPECT_EQ(observed.memoryNote, "Memory is resting.");

  // An empty query is still a query here: it is sent and moves the view to "history", whereas no
  // query gives "observed". `contacts` refuses an empty one.
  server.on("POST", path, Reply::json(page("history")));
  (void)api.recipients("");
  EXPECT_EQ(server.lastRequest().body,
            R"({"limit":40,"mode":"directory","query":"","view":"history"})");
}

TEST_F(ChatAPITest, ManagementRefusesBrokenArgumentsBeforeSending) {
  // `rule` is the exact contract message. Several rows sit one past a limit, such as 121
  // characters for a contact query and 201 for a recipient query.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* rule;
  } cases[] = {
      {"a turn with a space", [&] { (void)api.stop("C1", "T 1", std::nullopt); },
       "a conversation and its turn, by their ids"},
      {"an empty message", [&] { (void)api.markRead("C1", ""); },
       "a conversation and one of its messages, by their ids"},
      {"no conversation", [&] { (void)api.markReadLatest(""); }, "a conversation, by its id"},
      {"a long conversation", [&] { (void)api.markDelivered(std::string(211, 'c'), "M"); },
       "a conversation and its received message"},
      {"an address of two characters", [&] { (void)api.start(" ab ", std::nullopt, true); },
       "an email"},
      {"an address of 255 characters",
       [&] { (void)api.start(std::string(255, 'e'), std::nullopt, true); }, "an email"},
      {"an empty query", [&] { (void)api.contacts("", false, false); }, "a short query"},
      {"a query of 121 characters",
       [&] { (void)api.contacts(std::string(121, 'q'), false, false); }, "a short query"},
      {"no user", [&] { (void)api.hide("", true); }, "someone, by their user id"},
      {"empty words", [&] { (void)api.conversation("u1", "", true); },
       "words, when there are any"},
      {"a row that cannot be archived",
       [&] { (void)api.archiveRow("row one", true, std::nullopt, std::nullopt); },
       "a row, by its archive key"},
      {"both options",
       [&] { (void)api.archiveRow("space:s1", true, "3f2504e0-4f89-41d3-9a0c-0305e82c3301", "1"); },
       "the options that go with the change"},
      {"an upper-case operation id",
       [&] { (void)api.archiveRow("space:s1", true, "3F2504E0-4F89-41D3-9A0C-0305E82C3301", {}); },
       "the options that go with the change"},
      {"a long expected version",
       [&] { (void)api.archiveSpaceID("S1", false, std::nullopt, std::string(81, 'v')); },
       "the options that go with the change"},
      {"a space id of 41 characters",
       [&] { (void)api.archiveSpaceID(std::string(41, 's'), true, std::nullopt, std::nullopt); },
       "a space, by its id"},
      {"a recipient query of 201 characters",
       [&] { (void)api.recipients(std::string(201, 'q')); }, "a short query"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder is shared by all rows, so each row compares with the count before its own call.
    const std::size_t before = contracts.violations().size();
    EXPECT_THROW(c.call(), UnexpectedFailure);
    // An assertion rather than an expectation, because `back()` on an empty list would be
    // undefined behaviour.
    ASSERT_EQ(contracts.violations().size(), before + 1);
    EXPECT_EQ(contracts.violations().back().message(), c.rule);
  }
  EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
}  // namespace velto
