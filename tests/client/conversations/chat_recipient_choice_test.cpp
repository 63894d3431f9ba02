// Recipient pages and the author's choice, against the loopback fake Core server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "client/conversations/chat_api.h"
#include "client/conversations/chat_set_recipients_request.h"
#include "client/conversations/velto_recipient_page.h"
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

// Page reads and recipient choices both go to this one tool; the "action" field in the body tells
// them apart, so one canned answer can stand in for either.
constexpr const char* kTool = "velto_conversation_sync";
// Given in upper case to show both sides of the id rule: a request carries it exactly as given,
// while an answer has to name the message in the lower-case form below.
constexpr const char* kMessage = "0C0C0C0C-0000-4000-8000-00000000000C";
constexpr const char* kMessageLower = "0c0c0c0c-0000-4000-8000-00000000000c";
// The copy's id is a UUID and differs from the "c1" that the calls pass. It arrives as
// conversation_id, is held as the page's copy, and a receipt must name the same one.
constexpr const char* kCopy = "0d0d0d0d-0000-4000-8000-00000000000d";
constexpr const char* kOwner = "0e0e0e0e-0000-4000-8000-00000000000e";

// Zero padding to twelve digits keeps the ids in number order when they are compared as text, so
// person(2) sorts before person(10). The tests of sorted recipients rely on this. The result has
// the 36 characters of a UUID, which fit the buffer with its terminator.
std::string person(int n) {
  char id[40];
  std::snprintf(id, sizeof id, "0a0a0a0a-0000-4000-8000-%012d", n);
  return id;
}

JSONValue choice(int n) {
  return JSONValue(JSONValue::Object{{"user_id", person(n)}, {"name", "Person " + std::to_string(n)}});
}

// A well-formed page answer for kMessage without a discussion: two choices, one selected.
JSONValue pageAnswer() {
  // discussion_id is present as null because an answer without the key is refused. next_after is
  // left out, so this page has no next one. The selected person(9) is deliberately not among the
  // choices.
  return JSONValue(JSONValue::Object{
      {"schema", "velto-recipients/v1"},
      {"message_id", kMessageLower},
      {"discussion_id", JSONValue()},
      {"conversation_id", kCopy},
      {"owner_id", kOwner},
      {"revision", 3},
      {"source_revision", 1},
      {"membership_revision", 0},
      {"can_correct", true},
      {"choices", JSONValue(JSONValue::Array{choice(1), choice(2)})},
      {"recipient_user_ids", JSONValue(JSONValue::Array{JSONValue(person(9))})},
      {"reason", "ambiguous"},
  });
}

// Changes one key of an answer and returns the result. The base is taken by value, so a shared
// answer such as a good receipt stays intact between cases. No value removes the key, whereas
// JSONValue() would leave it there as null. The base must be an object, since object() is
// dereferenced unchecked.
JSONValue with(JSONValue base, std::string_view key, std::optional<JSONValue> value) {
  if (value) {
    base.object()->insertOrAssign(key, std::move(*value));
  } else {
    base.object()->erase(key);
  }
  return base;
}

// Items are numbered from 1, so arrayOf(26, choice) holds person(1) to person(26), all different.
// A refusal is then due to the length and not to a repeated id.
JSONValue arrayOf(int count, const std::function<JSONValue(int)>& item) {
  JSONValue::Array items;
  for (int i = 1; i <= count; ++i) items.push_back(item(i));
  return JSONValue(std::move(items));
}

class ChatRecipientChoiceTest : public testing::ToolClientTest {
 protected:
  // The account given here goes out as expectedAccount in the bodies checked below.
  ChatAPI api{tools, CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, http),
              "person@example.com"};

  void answerWith(const JSONValue& value) { answer(kTool, value.encoded()); }

  // Reads a page through the API instead of building one by hand, which leaves a request on the
  // fake server. Callers clear the requests before they check or count their own. The page has
  // revision 3, source revision 1 and membership revision 0.
  VeltoRecipientPage page() {
    answerWith(pageAnswer());
    return api.recipientPage("c1", kMessage, std::nullopt, std::nullopt);
  }
};

TEST_F(ChatRecipientChoiceTest, ReadsAPage) {
  // The cursor person(2) is the id of the last of the two choices, the place where a next cursor
  // is accepted.
  answerWith(with(with(pageAnswer(), "discussion_id", JSONValue("d1")), "next_after",
                  JSONValue(person(2))));
  const VeltoRecipientPage read = api.recipientPage("c1", kMessage, "d1", "cursor-1");
  // Both sides are parsed before the comparison, so the order of keys and the spacing do not
  // matter.
  EXPECT_EQ(JSONValue::parse(onlyBody(kTool)),
            JSONValue::parse(R"({"action":"recipient_page","conversationId":"c1","cursor":"cursor-1",)"
                             R"("discussionId":"d1","expectedAccount":"person@example.com",)"
                             R"("messageId":")" + std::string(kMessage) + "\"}"));
  EXPECT_EQ(read.revision, 3);
  EXPECT_EQ(read.sourceRevision, 1);
  // Zero is a valid membership revision, unlike a source revision, for which the next test expects
  // 0 to be refused.
  EXPECT_EQ(read.membershipRevision, 0);
  EXPECT_EQ(read.copy, kCopy);
  EXPECT_EQ(read.owner, kOwner);
  ASSERT_EQ(read.choices.size(), 2U);
  EXPECT_EQ(read.choices[1].id, person(2));
  // A selected id need not be among this page's choices.
  EXPECT_THAT(read.selected, ElementsAre(person(9)));
  EXPECT_TRUE(read.canCorrect);
  EXPECT_EQ(read.next, person(2));
  EXPECT_EQ(read.reason, "ambiguous");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Two failure names separate the stages. "recipient choice" stands for a wrong field or a list
// over its limit; "recipient list" stands for a bad entry, a repeated selected id or a cursor that
// does not fit the choices.
TEST_F(ChatRecipientChoiceTest, APageOfTheWrongShapeOrListIsUnreadable) {
  struct Case {
    const char* name;
    JSONValue answer;
    const char* failure;
  };
  // Each case departs from the good answer in one respect, so the failure can be traced to it. The
  // empty page with a cursor needs two edits, because there is no last choice for the cursor to
  // match.
  const Case cases[] = {
      {"another schema", with(pageAnswer(), "schema", JSONValue("velto-recipients/v2")),
       "recipient choice"},
      {"the message in upper case", with(pageAnswer(), "message_id", JSONValue(kMessage)),
       "recipient choice"},
      {"no discussion key", with(pageAnswer(), "discussion_id", std::nullopt), "recipient choice"},
      {"a discussion where none was given", with(pageAnswer(), "discussion_id", JSONValue("d1")),
       "recipient choice"},
      {"a copy that is no UUID", with(pageAnswer(), "conversation_id", JSONValue("c1")),
       "recipient choice"},
      {"a source revision of 0", with(pageAnswer(), "source_revision", JSONValue(0)),
       "recipient choice"},
      {"a negative revision", with(pageAnswer(), "revision", JSONValue(-1)), "recipient choice"},
      {"can_correct as text", with(pageAnswer(), "can_correct", JSONValue("true")),
       "recipient choice"},
      {"26 choices", with(pageAnswer(), "choices", arrayOf(26, choice)), "recipient choice"},
      {"21 selected",
       with(pageAnswer(), "recipient_user_ids", arrayOf(21, [](int i) { return JSONValue(person(i)); })),
       "recipient choice"},
      {"an unreadable choice",
       with(pageAnswer(), "choices", JSONValue(JSONValue::Array{choice(1), JSONValue("x")})),
       "recipient list"},
      {"a selected id twice",
       with(pageAnswer(), "recipient_user_ids",
            JSONValue(JSONValue::Array{JSONValue(person(1)), JSONValue(person(1))})),
       "recipient list"},
      {"a selected id that is no UUID",
       with(pageAnswer(), "recipient_user_ids", JSONValue(JSONValue::Array{JSONValue("u1")})),
       "recipient list"},
      {"a next cursor at the first of two", with(pageAnswer(), "next_after", JSONValue(person(1))),
       "recipient list"},
      {"a next cursor on an empty page",
       with(with(pageAnswer(), "choices", JSONValue(JSONValue::Array{})), "next_after",
            JSONValue(person(1))),
       "recipient list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answerWith(c.answer);
    const auto error = failureOf<VeltoError>(
        [&] { (void)api.recipientPage("c1", kMessage, std::nullopt, std::nullopt); });
    // Stops the test here if nothing was thrown, since the next line dereferences the error.
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, VeltoError::unreadable(c.failure));
  }
  // An answer that is no object fails before any recipient field is looked at, so the error names
  // the sync response instead.
  answer(kTool, "[]");
  const auto error = failureOf<VeltoError>(
      [&] { (void)api.recipientPage("c1", kMessage, std::nullopt, std::nullopt); });
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, VeltoError::unreadable("conversation sync response"));

  // Edges that read: 25 choices, and a next cursor that is not text (no next page).
  answerWith(with(with(pageAnswer(), "choices", arrayOf(25, choice)), "next_after", JSONValue(7)));
  const auto read = api.recipientPage("c1", kMessage, std::nullopt, std::nullopt);
  EXPECT_EQ(read.choices.size(), 25U);
  EXPECT_EQ(read.next, std::nullopt);
}

// The revisions of the page that was read go back with the choice, and the receipt is accepted
// only if it fits that page and the ids sent.
TEST_F(ChatRecipientChoiceTest, SendsTheChoiceBoundToThePageAndChecksTheReceipt) {
  const VeltoRecipientPage read = page();
  core.clearRequests();
  // A good receipt is the page answer with the revision moved from 3 to 4 and the chosen ids in
  // ascending order.
  JSONValue receipt = with(with(pageAnswer(), "revision", JSONValue(4)), "recipient_user_ids",
                           JSONValue(JSONValue::Array{JSONValue(person(1)), JSONValue(person(2))}));
  answerWith(receipt);
  // The ids are given as person(2), person(1) but leave in sorted order, 1 then 2, as the body
  // below shows.
  api.setRecipients({.conversationID = "c1",
                     .messageID = kMessage,
                     .page = read,
                     .recipients = {person(2), person(1)}});
  // expected_revision is the page's revision 3, not the 4 that the receipt reports.
  EXPECT_EQ(JSONValue::parse(onlyBody(kTool)),
            JSONValue::parse(R"({"action":"set_recipients","conversationId":"c1",)"
                             R"("expectedAccount":"person@example.com","messageId":")" +
                             std::string(kMessage) +
                             R"(","payload":{"expected_revision":3,"membership_revision":0,)"
                             R"("recipient_user_ids":[")" + person(1) + R"(",")" + person(2) +
                             R"("],"schema":"velto-recipients/v1","source_revision":1}})"));

  struct Case {
    const char* name;
    JSONValue receipt;
  };
  // These start from the receipt just accepted. Revision 3 equals the one sent, so it shows no
  // change; the swapped ids are the right set but not in the order sent.
  const Case cases[] = {
      {"the revision unmoved", with(receipt, "revision", JSONValue(3))},
      {"the ids in another order",
       with(receipt, "recipient_user_ids",
            JSONValue(JSONValue::Array{JSONValue(person(2)), JSONValue(person(1))}))},
      {"another copy", with(receipt, "conversation_id", JSONValue(kOwner))},
      {"another membership revision", with(receipt, "membership_revision", JSONValue(1))},
      {"another source revision", with(receipt, "source_revision", JSONValue(2))},
      {"no discussion key", with(receipt, "discussion_id", std::nullopt)},
  };
  // The page is not altered by a call, so the same choice can be sent again and only the receipt
  // differs.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answerWith(c.receipt);
    const auto error = failureOf<VeltoError>([&] {
      api.setRecipients({.conversationID = "c1",
                         .messageID = kMessage,
                         .page = read,
                         .recipients = {person(2), person(1)}});
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, VeltoError::unreadable("recipient receipt"));
  }
  // A bad receipt is the server's failure and throws without recording a broken contract.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Two kinds of refusal are told apart here: a broken precondition throws UnexpectedFailure and is
// recorded, while a missing account is an ordinary VeltoError. Neither sends a request.
TEST_F(ChatRecipientChoiceTest, BrokenArgumentsSendNothing) {
  VeltoRecipientPage read = page();
  core.clearRequests();
  std::set<std::string> many;
  // Starting at 0 gives 21 different ids, person(0) to person(20). They have to differ, because a
  // set would drop repeats and fall below the number being tested.
  for (int i = 0; i < 21; ++i) many.insert(person(i));
  EXPECT_TRUE(failureOf<UnexpectedFailure>(
      [&] { (void)api.recipientPage("c1", "m1", std::nullopt, std::nullopt); }));
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] {
    api.setRecipients(
        {.conversationID = "c1", .messageID = kMessage, .page = read, .recipients = many});
  }));
  read.canCorrect = false;
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] {
    api.setRecipients(
        {.conversationID = "c1", .messageID = kMessage, .page = read, .recipients = {}});
  }));
  // Restored so that the missing account is the only thing left to refuse in the calls below.
  read.canCorrect = true;
  // Shares the tools and the server connection of the fixture's API and differs only in having no
  // account.
  const ChatAPI anonymous{api.tools, api.core, std::nullopt};
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { (void)anonymous.recipientPage("c1", kMessage, std::nullopt, std::nullopt); },
           [&] {
             anonymous.setRecipients(
                 {.conversationID = "c1", .messageID = kMessage, .page = read, .recipients = {}});
           }}) {
    const auto error = failureOf<VeltoError>(call);
    ASSERT_TRUE(error);
    EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unauthorized,
                                     "Connect an account before synchronizing this conversation."));
  }
  // Covers all five calls above, since the read that supplied the page was cleared at the start.
  EXPECT_EQ(core.requestCount(), 0U);
  // The violations appear in call order: the bad message id, too many recipients, then a page that
  // cannot be corrected. The two calls without an account add none.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "an exact shared source",
                                      "VeltoClient/chat_recipient_choice.cpp"),
                          IsViolation(ContractKind::precondition, "a versioned author choice",
                                      "VeltoClient/chat_recipient_choice.cpp"),
                          IsViolation(ContractKind::precondition, "a versioned author choice",
                                      "VeltoClient/chat_recipient_choice.cpp")));
}

}  // namespace
}  // namespace velto
