/*
 * Checks how a conversation is opened: a window snapshot is reshaped into a page object, compared
 * with what was asked for and turned into a typed result, and a single media file is fetched by
 * its route. The tests go from the helpers (targets, page object, unread state, questions, staff
 * facts of a message) up to ConversationOpen::read. That one starts from a well-formed snapshot
 * which each case alters by laying members over it. Failures are told apart by their message text,
 * which names the stage that refused. The media tests use a scripted server and look at the
 * requests sent as well as at those that must not be sent.
 */
#include "client/conversations/conversation_open.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/conversations/conversation_open_context.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/conversations/chat_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::Throws;
using testing::ChatAPITest;

// The letter case of the two ids is relied on: kMessage is in lower case and so finds entries
// under lower-cased keys, while kAgent has to be lower-cased before it can match a pause URL.
constexpr const char* kMessage = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kAgent = "AAAAAAAA-1111-2222-3333-444444444444";

TEST(ConversationOpen, SupportedTargets) {
  // A target is the exact word "default", a UUID in either case, or a 26-character id. The ids
  // with I, l, O or u in them have the right length and fail on that letter alone; the last two
  // ids have 25 and 27 characters.
  const std::pair<std::string, bool> cases[] = {
      {"default", true},
      {"Default", false},
      {kMessage, true},
      {"3F2504E0-4F89-41D3-9A0C-0305E82C3301", true},
      {"01HZX3K9PQRSTVWXYZ0123456a", true},
      {"01HZX3K9PQRSTVWXYZ012345I6", false},
      {"01HZX3K9PQRSTVWXYZ012345l6", false},
      {"01HZX3K9PQRSTVWXYZ012345O6", false},
      {"01HZX3K9PQRSTVWXYZ012345u6", false},
      {"01HZX3K9PQRSTVWXYZ0123456", false},
      {"01HZX3K9PQRSTVWXYZ0123456AB", false},
      {"", false},
  };
  for (const auto& [target, supported] : cases) {
    SCOPED_TRACE(target);
    EXPECT_EQ(ConversationOpen::supportsTarget(target), supported);
  }
  // The main discussion has no key: absent, empty and "MAIN" all give nullopt. Another name is
  // lower-cased, so keys can be compared directly.
  EXPECT_EQ(ConversationOpen::discussionKey(std::nullopt), std::nullopt);
  EXPECT_EQ(ConversationOpen::discussionKey(""), std::nullopt);
  EXPECT_EQ(ConversationOpen::discussionKey("MAIN"), std::nullopt);
  EXPECT_EQ(ConversationOpen::discussionKey("Side"), "side");
}

TEST(ConversationOpen, PageObjectTakesTheWindowOverThePresentation) {
  // The presentation and the window disagree on purpose-built values: "old" against "b1" for
  // `before`, and has_more false against has_older true. The expected page shows which side won.
  const JSONValue snapshot = JSONValue::parse(R"({
    "conversation_id":"c","space_id":"s","cursor":"9","event_cursor":"e5",
    "read":[{"user_id":"u","logical_read_seq":7},3,{"user_id":"v","up_to_seq":2,"logical_read_seq":9}],
    "presentation":{"has_more":false,"cursor":"p","before":"old","agents_working":["x"]},
    "window":{"messages":[{"id":"m"}],"has_older":true,"before":"b1","has_newer":false}})");
  const JSONValue page = ConversationOpen::pageObject(snapshot);
  // In `read`, the bare 3 is dropped. The first mark has no up_to_seq and takes 7 from its
  // logical_read_seq, while the second keeps its own 2 although its logical value is 9.
  EXPECT_EQ(page, JSONValue::parse(R"({
    "hasMore":true,"before":"b1","agentsWorking":["x"],"messages":[{"id":"m"}],
    "shared":true,"eventCursor":"e5",
    "read":[{"userId":"u","logicalReadSeq":7,"upToSeq":7},{"userId":"v","upToSeq":2,"logicalReadSeq":9}]})"));

  // Without a presentation the snapshot's own keys serve, and its cursor never reaches the
  // page.
  const JSONValue own = ConversationOpen::pageObject(JSONValue::parse(
      R"({"cursor":"9","title":"T","window":{"messages":[],"has_older":false,"has_newer":false}})"));
  // With the snapshot itself as the base, its window stays in the page under camelCase keys, next
  // to the messages and hasMore lifted out of it. The page built from a presentation above has no
  // such member.
  EXPECT_EQ(own, JSONValue::parse(
                     R"({"title":"T","messages":[],"hasMore":false,"shared":false,)"
                     R"("window":{"messages":[],"hasOlder":false,"hasNewer":false}})"));
}

TEST(ConversationOpen, ReadMarksAreBounded) {
  std::string marks;
  // The loop includes its upper bound, so it writes 10,001 marks, one more than the page keeps.
  for (int i = 0; i <= 10'000; ++i) marks += std::string(i ? "," : "") + R"({"logical_read_seq":1})";
  const JSONValue page = ConversationOpen::pageObject(JSONValue::parse(
      R"({"read":[)" + marks + R"(],"window":{"messages":[],"has_older":false,"has_newer":false}})"));
  EXPECT_EQ(page["read"].array()->size(), 10'000u);
}

TEST(ConversationOpen, UnreadAndQuestions) {
  // Without a mark, a conversation is unread when its watermark lies past the read position, here
  // 5 against 4. With no watermark there is nothing to compare and it counts as read. The mark
  // alone is enough.
  EXPECT_TRUE(ConversationOpen::isUnread(JSONValue::parse(
      R"({"read_state":{"marked_unread":false,"up_to_seq":4},"message_watermark":5})")));
  EXPECT_FALSE(ConversationOpen::isUnread(
      JSONValue::parse(R"({"read_state":{"marked_unread":false,"up_to_seq":4}})")));
  EXPECT_TRUE(ConversationOpen::isUnread(JSONValue::parse(R"({"read_state":{"marked_unread":true}})")));

  std::string questions;
  // Entry 1 reuses the id of entry 0, so 120 questions carry 119 distinct ids. The expected 99
  // shows the order of the steps: the list is first cut to 100 entries and then loses its one
  // repeat. Dropping repeats first would give 100.
  for (int i = 0; i < 120; ++i) {
    char id[40];
    std::snprintf(id, sizeof id, "00000000-0000-0000-0000-%012d", i == 1 ? 0 : i);
    if (!questions.empty()) questions += ",";
    questions += R"({"id":")" + std::string(id) +
                 R"(","ownerId":"11111111-2222-3333-4444-555555555555","messageId":")" +
                 kMessage + R"(","question":"Q"})";
  }
  const auto read = ConversationOpen::readQuestions(
      JSONValue::parse(R"({"questions":[)" + questions + "]}"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), 99u);
  // A value that is no list gives nullopt, whereas an empty list, found here under the
  // presentation, gives an empty vector. The two results must stay distinct.
  EXPECT_EQ(ConversationOpen::readQuestions(JSONValue::parse(R"({"questions":{}})")), std::nullopt);
  EXPECT_EQ(ConversationOpen::readQuestions(JSONValue::parse(R"({"presentation":{"questions":[]}})")),
            std::vector<WaitingQuestion>{});
}

TEST(ThreadMessageOwnFacts, PausePagesAndKeys) {
  const std::string lowerAgent = "aaaaaaaa-1111-2222-3333-444444444444";
  const JSONValue messages = JSONValue::parse(R"({
    "3F2504E0-4F89-41D3-9A0C-0305E82C3301":{"staffDelivery":{"words":" Sent ","card_id":"x",
        "pause_control":{"url":"/agents/)" + lowerAgent + R"("},"agentId":")" + kAgent + R"("}},
    "3f2504e0-4f89-41d3-9a0c-0305e82c3301":{"staff_delivery":{"state":7,
        "pauseControl":{"url":"/agents/)" + std::string(kAgent) + R"("},"agent_id":")" + kAgent + R"("}},
    "b":{"staffDelivery":{"pause_control":{"url":"/agents"}}},
    "c":"not an object"})");
  // Four members give two entries: the first two keys become one once lower-cased, and "c" is
  // skipped because its value is no object.
  const auto facts = ThreadMessageOwnFacts::byMessage(messages);
  ASSERT_EQ(facts.size(), 2u);
  // Keys equal after lower-casing: the later one in key order wins.
  const ThreadMessageOwnFacts& first = facts.at(kMessage);
  // The number 7 is read as text. The winning entry replaces the other one whole: had they been
  // merged, the pause page of the earlier entry, whose URL does fit its agent, would show up
  // below.
  EXPECT_EQ(first.staffDeliveryState, "7");
  EXPECT_EQ(first.staffDelivery, std::nullopt);
  EXPECT_EQ(first.staffPausePage, std::nullopt);  // the agent id in upper case in the url
  // The general page "/agents" needs no agent id; entry "b" names none.
  EXPECT_EQ(facts.at("b").staffPausePage, "/agents");

  // The agent id is lower-cased before it is compared with the URL, but the URL is taken as it
  // stands. An upper-case id therefore fits a lower-case URL, and not the reverse.
  const auto lower = ThreadMessageOwnFacts::read(JSONValue::parse(
      R"({"staffDelivery":{"pause_control":{"url":"/agents/)" + lowerAgent +
      R"("},"agent_id":")" + std::string(kAgent) + R"("}})"));
  EXPECT_EQ(lower->staffPausePage, "/agents/" + lowerAgent);
  // The card is read as a UUID: trimmed and lower-cased, as the own message reader reads it.
  EXPECT_EQ(ThreadMessageOwnFacts::read(JSONValue::parse(R"({"staffDelivery":{"card_id":" )" +
                                                         std::string(kAgent) + R"( "}})"))
                ->staffCard,
            lowerAgent);
  // A page for one agent is kept only if the delivery names that agent. Without an agent id there
  // is nothing to match and the page is dropped.
  EXPECT_EQ(ThreadMessageOwnFacts::read(JSONValue::parse(
                R"({"staffDelivery":{"pause_control":{"url":"/agents/)" + lowerAgent + R"("}}})"))
                ->staffPausePage,
            std::nullopt);
}

// Upper case, so that a target in lower case can show that conversation ids are matched without
// regard to case.
constexpr const char* kConversation = "AAAAAAAA-0000-0000-0000-000000000001";

// A window snapshot of kConversation holding message kMessage, with `changes` (a JSON object
// of top-level members, "window" among them) laid over it.
JSONValue windowSnapshot(const std::string& changes = "{}") {
  JSONValue snapshot = JSONValue::parse(
      R"({"schema_version":1,"conversation_id":")" + std::string(kConversation) +
      R"(","current":true,"title":" T ","space_id":"01HZX3K9PQRSTVWXYZ0123456A",)"
      R"("window":{"messages":[{"id":")" + std::string(kMessage) +
      R"(","seq":4,"text":"hi"}],"has_older":true,"before":"b","has_newer":false}})");
  const JSONValue overlay = JSONValue::parse(changes);
  // Whole top-level members are replaced, without merging inside them. A case that passes its own
  // "window" loses the message and flags set above and must supply all it needs. `changes` has to
  // be a JSON object, as its members are walked without a check.
  for (const auto& [key, value] : *overlay.object()) snapshot.object()->insertOrAssign(key, value);
  return snapshot;
}

// Folds success and failure into one string, so a table can hold the outcome in a single column.
// The default limit of 1 just fits the one message of windowSnapshot.
std::string openFailure(const JSONValue& snapshot, std::string_view target = "default",
                        std::optional<std::string> discussion = std::nullopt,
                        std::int64_t limit = 1,
                        ConversationOpenAccess access = ConversationOpenAccess::live,
                        std::int64_t cursor = 7) {
  // Only VeltoError becomes a result. Another exception type passes through and fails the test
  // instead of looking like a refusal.
  try {
    (void)ConversationOpen::read(snapshot, {.journalCursor = cursor,
                                            .target = std::string(target),
                                            .discussionID = std::move(discussion),
                                            .limit = limit,
                                            .access = access});
  } catch (const VeltoError& error) {
    return error.message;
  }
  return "opened";
}

// `name` identifies the stage: "conversation open" for the form of the snapshot, "conversation
// window scope" for its fit with the request, and "conversation window messages" for the messages
// themselves.
std::string unreadable(std::string_view name) {
  return "Velto's answer to " + std::string(name) + " couldn't be read. This app may need an update.";
}

TEST(ConversationOpen, ReadsAWindow) {
  // The target is the snapshot's space id in lower case, so a conversation can be opened through
  // its space and the case is ignored. No discussion is asked for, which agrees with the "MAIN" in
  // the answer.
  const ConversationOpen open = ConversationOpen::read(
      windowSnapshot(R"({"discussion_id":"MAIN","read_receipts_enabled":true,)"
                     R"("work_projection":"message-window-v1","work":[],)"
                     R"("own_window_facts":{"messages":{}},"questions":[]})"),
      {.journalCursor = 7,
       .target = "01hzx3k9pqrstvwxyz0123456a",
       .limit = 1,
       .access = ConversationOpenAccess::live});
  // Matching ignores case, but the result keeps the text as it was sent: the id in upper case,
  // "MAIN" as written and the title with its spaces.
  EXPECT_EQ(open.conversationID, kConversation);
  EXPECT_EQ(open.discussionID, "MAIN");
  EXPECT_EQ(open.title, " T ");
  EXPECT_EQ(open.journalCursor, 7);
  EXPECT_TRUE(open.includesSharedWork);
  EXPECT_EQ(open.readReceiptsEnabled, true);
  // An empty "messages" object gives a map without entries, not a missing one. The questions below
  // behave the same way.
  EXPECT_EQ(open.ownWindowFacts, (std::map<std::string, ThreadMessageOwnFacts>{}));
  EXPECT_EQ(open.waitingQuestions, std::vector<WaitingQuestion>{});
  EXPECT_FALSE(open.unread);
  ASSERT_EQ(open.page.messages.size(), 1u);
  EXPECT_TRUE(open.page.shared);
  EXPECT_EQ(open.page.before, "b");
  // The message takes the journal cursor passed by the caller, 7, and not its own seq, which is 4.
  EXPECT_EQ(open.page.messages[0].reactionCursor, 7);
  EXPECT_EQ(open.page.conversationID, kConversation);
}

TEST(ConversationOpen, FirstBrokenRuleWins) {
  const std::string open = unreadable("conversation open");
  const std::string scope = unreadable("conversation window scope");
  const std::string two = std::string(R"({"window":{"messages":[{"id":")") + kMessage +
                          R"("},{"id":"00000000-0000-0000-0000-000000000002"}],"has_older":false,"has_newer":false}})";
  // `snapshot` is the answer; target, discussion, limit and access are what was asked. Most scope
  // failures come from a mismatch between the two, so change both with care.
  struct Case {
    const char* name;
    JSONValue snapshot;
    std::string target;
    std::optional<std::string> discussion;
    std::int64_t limit;
    ConversationOpenAccess access;
    std::string failure;
  };
  const auto live = ConversationOpenAccess::live;
  // The limit is inclusive: the same two messages fail at 1 and open at 2. A `current` that is no
  // boolean is a malformed answer, whereas false ends live access and still lets retained access
  // open. A message without a usable id fails the whole open, so a page never comes back silently
  // shorter.
  const Case cases[] = {
      {"schema 2", windowSnapshot(R"({"schema_version":2})"), "default", std::nullopt, 1, live, open},
      {"schema as text", windowSnapshot(R"({"schema_version":"1"})"), "default", std::nullopt, 1, live, open},
      {"no current", windowSnapshot(R"({"current":"yes"})"), "default", std::nullopt, 1, live, open},
      {"one message over the limit", windowSnapshot(two), "default", std::nullopt, 1, live, open},
      {"exactly the limit", windowSnapshot(two), "default", std::nullopt, 2, live, "opened"},
      {"no older flag", windowSnapshot(R"({"window":{"messages":[],"has_newer":false}})"),
       "default", std::nullopt, 1, live, open},
      {"shared id no UUID", windowSnapshot(R"({"shared_id":"s-1"})"), "default", std::nullopt, 1, live, scope},
      {"Default is not special", windowSnapshot(), "Default", std::nullopt, 1, live, scope},
      {"another target", windowSnapshot(), kMessage, std::nullopt, 1, live, scope},
      {"the conversation in lower case", windowSnapshot(), "aaaaaaaa-0000-0000-0000-000000000001",
       std::nullopt, 1, live, "opened"},
      {"discussions differing in case", windowSnapshot(R"({"discussion_id":"Side"})"), "default",
       "side", 1, live, "opened"},
      {"a discussion for Main", windowSnapshot(R"({"discussion_id":"side"})"), "default",
       std::nullopt, 1, live, scope},
      {"older without before",
       windowSnapshot(R"({"window":{"messages":[],"has_older":true,"before":"","has_newer":false}})"),
       "default", std::nullopt, 1, live, scope},
      {"newer flag without after",
       windowSnapshot(R"({"window":{"messages":[],"has_older":false,"has_newer":true}})"),
       "default", std::nullopt, 1, live, scope},
      {"no longer current", windowSnapshot(R"({"current":false})"), "default", std::nullopt, 1, live,
       "Access to this conversation ended."},
      {"retained and no longer current", windowSnapshot(R"({"current":false})"), "default",
       std::nullopt, 1, ConversationOpenAccess::retained, "opened"},
      {"a message id that is no UUID",
       windowSnapshot(R"({"window":{"messages":[{"id":"m1"}],"has_older":false,"has_newer":false}})"),
       "default", std::nullopt, 1, live, unreadable("conversation window messages")},
      {"a message the reader drops",
       windowSnapshot(R"({"window":{"messages":[{"text":"no id"}],"has_older":false,"has_newer":false}})"),
       "default", std::nullopt, 1, live, unreadable("conversation window messages")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The full text is compared, so a snapshot refused at another stage than the expected one does
    // not pass.
    EXPECT_EQ(openFailure(c.snapshot, c.target, c.discussion, c.limit, c.access), c.failure);
  }
  // The snapshot is sound here. A negative journal cursor from the caller is reported just like a
  // malformed snapshot.
  EXPECT_EQ(openFailure(windowSnapshot(), "default", std::nullopt, 1, ConversationOpenAccess::live, -1),
            open);
}

// Adds one valid reference to the client and server of the base fixture; tests that need a broken
// one alter a copy.
class ConversationMediaTest : public ChatAPITest {
 protected:
  ConversationMedia image{kMessage, 2, 3, "image/png", std::nullopt};
};

TEST_F(ConversationMediaTest, FetchesTheMediaRoute) {
  // The path carries the message id and block index 2. The revision goes into the query, so a
  // route registered once answers for any revision.
  const std::string path = "/api/v1/conversations/default/open/media/" + std::string(kMessage) + "/2";
  server.on("GET", path, Reply::text("PNG"));
  EXPECT_EQ(api.conversationMedia("default", image, "Side", ConversationOpenAccess::retained), "PNG");
  // The query is compared as one string, so the order of its parameters counts. "Side" is sent as
  // "side".
  EXPECT_EQ(server.lastRequest().target,
            path + "?revision=3&access=retained&discussion_id=side&expectedAccount=acct-7");
  (void)api.conversationMedia("default", image, "main", ConversationOpenAccess::live);
  // "main" stands for no discussion, so the parameter is left out altogether rather than sent
  // empty.
  EXPECT_EQ(server.lastRequest().target, path + "?revision=3&access=live&expectedAccount=acct-7");
}

TEST_F(ConversationMediaTest, Failures) {
  const std::string path = "/api/v1/conversations/default/open/media/" + std::string(kMessage) + "/2";
  // A reply without a body counts as unreadable and is not returned as an empty file.
  server.on("GET", path, Reply::text(""));
  EXPECT_THAT([&] { (void)api.conversationMedia("default", image, std::nullopt, ConversationOpenAccess::live); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unreadable,
                  "Velto's answer to conversation media couldn't be read. This app may need an update.")));
  // One byte more than 16 MiB (16,777,216). Registering the route again replaces the empty reply
  // set above.
  server.on("GET", path, Reply::generated(16'777'217));
  EXPECT_THAT([&] { (void)api.conversationMedia("default", image, std::nullopt, ConversationOpenAccess::live); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable,
                                              "The file response exceeded its limit.")));
  // Taken after the two calls that do reach the server. The calls below must be refused before
  // sending, so the count has to be the same at the end.
  const std::size_t sent = server.requestCount();

  ConversationMedia broken = image;
  // The first index out of range, as 99 is the highest one accepted.
  broken.blockIndex = 100;
  EXPECT_THAT([&] { (void)api.conversationMedia("default", broken, std::nullopt, ConversationOpenAccess::live); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unreadable,
                  "Velto's answer to conversation media reference couldn't be read. This app "
                  "may need an update.")));
  // An unsupported target raises UnexpectedFailure instead of VeltoError: it is treated as a
  // mistake in the calling code, not as a bad answer to show to the user.
  EXPECT_THROW((void)api.conversationMedia("Default", image, std::nullopt, ConversationOpenAccess::live),
               UnexpectedFailure);
  // Done last, because the account stays cleared for the rest of the test.
  api.expectedAccount.reset();
  EXPECT_THAT([&] { (void)api.conversationMedia("default", image, std::nullopt, ConversationOpenAccess::live); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unauthorized,
                                              "Connect the original account.")));
  EXPECT_EQ(server.requestCount(), sent);
}

}  // namespace
}  // namespace velto
