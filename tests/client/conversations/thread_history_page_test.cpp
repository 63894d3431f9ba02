/*
 * Checks how a page of conversation history is read from a JSON answer, how the API requests such
 * pages and marks a conversation unread, and how a thread page finds the turn that answers a
 * message. The API tests script a reply on the fixture's server, make the call and then inspect
 * the last request, so the reply has to be set first. Damaged single items are dropped while a
 * damaged answer as a whole throws, and arguments that break a rule are stopped before any request
 * goes out.
 */
#include "client/conversations/thread_history_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/chat_api.h"
#include "client/conversations/thread_page.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/conversations/chat_api_fixture.h"
#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;
using testing::at;
using testing::ChatAPITest;

constexpr const char* kTool = "/agent/api/v1/velto_conversation_history";

// `count` distinct chapters of one message each, then `extra`.
std::string chapters(int count, const std::string& extra = "") {
  std::string items;
  for (int i = 0; i < count; ++i) {
    // The ids run from ch0 upwards, so an extra item with the id "ch0" repeats the first chapter.
    items += std::string(i ? "," : "") + R"({"id":"ch)" + std::to_string(i) +
             R"(","firstMessageId":"m","messageCount":1})";
  }
  // The comma is added only after at least one chapter, so a count of 0 with an extra item is
  // still valid JSON.
  if (!extra.empty()) items += (count ? "," : "") + extra;
  return R"({"chapters":[)" + items + "]}";
}

// Of the six items two survive. The second c1 repeats an id, c2 and c3 hold 0 and 101 messages,
// outside 1 to 100, and the fifth has no id. Both spellings of a key are read, and numbers may
// come as text.
TEST(ThreadHistoryPage, ReadsChaptersAndTheWorkingMemory) {
  const ThreadHistoryPage page = ThreadHistoryPage::read(JSONValue::parse(R"({"chapters":[
      {"id":"c1","first_message_id":"m1","messageCount":"12","startedAt":"2024-05-01T10:00:00Z",
       "ended_at":"soon"},
      {"id":"c1","firstMessageId":"m9","messageCount":3},
      {"id":"c2","firstMessageId":"m2","messageCount":0},
      {"id":"c3","firstMessageId":"m3","messageCount":101},
      {"firstMessageId":"m4","messageCount":1},
      {"id":"c5","firstMessageId":"m5","message_count":100}],
      "next":"4",
      "working_memory":{"revision":null,"observedCompactions":[
        {"observedAt":"2024-05-02T09:00:00Z"},{"observed_at":"never"},{}]}})"));
  // The first c1 wins, with "12" read as 12. Its end "soon" is no date, which costs the chapter
  // that field and not its place.
  EXPECT_THAT(page.chapters,
              ElementsAre(ThreadChapter{"c1", "m1", 12, at("2024-05-01T10:00:00Z"), std::nullopt},
                          ThreadChapter{"c5", "m5", 100, std::nullopt, std::nullopt}));
  EXPECT_EQ(page.next, 4);
  // The revision is null, yet the memory counts as reported because compactions came with it. Of
  // the three only the one with a readable time is kept.
  EXPECT_EQ(page.memory, (ThreadWorkingMemory{true, {at("2024-05-02T09:00:00Z")}}));

  const struct {
    const char* name;
    // Each fragment brings its own leading comma, so the empty one still leaves valid JSON when it
    // is joined on.
    const char* memory;
    bool reported;
  } memories[] = {
      {"no working memory", "", false},
      {"a null revision and nothing else", R"(,"workingMemory":{"revision":null})", false},
      {"a revision", R"(,"workingMemory":{"revision":3})", true},
      {"an event cursor", R"(,"workingMemory":{"event_cursor":"e"})", true},
  };
  for (const auto& c : memories) {
    SCOPED_TRACE(c.name);
    const auto read =
        ThreadHistoryPage::read(JSONValue::parse(std::string(R"({"chapters":[])") + c.memory + "}"));
    EXPECT_EQ(read.memory.reported, c.reported);
    EXPECT_THAT(read.memory.compactions, IsEmpty());
  }
  // Chapters that are no array make the whole answer unreadable, unlike a bad item within the
  // array.
  EXPECT_THAT([] { (void)ThreadHistoryPage::read(JSONValue::parse(R"({"chapters":{}})")); },
              Throws<VeltoError>(IsUnreadableAnswerTo("velto_conversation_history")));
}

// The makers report a broken rule and still return the value as given. The recorder must exist
// before they are called so that it can collect the reports.
TEST(ThreadHistoryPage, MakersReportBrokenRules) {
  ScopedContractRecorder contracts;
  // This one call breaks two rules, the empty id and the count of 0, and they are reported in that
  // order.
  EXPECT_EQ(ThreadChapter::make("", "m", 0, {}, {}).messageCount, 0);
  EXPECT_EQ(ThreadWorkingMemory::make(false, {at("2024-05-02T09:00:00Z")}).compactions.size(), 1u);
  std::vector<std::string> messages;
  for (const auto& v : contracts.violations()) messages.push_back(v.message());
  EXPECT_THAT(messages, ElementsAre("a chapter has an id and a first message",
                                    "a chapter holds 1 to 100 messages",
                                    "a compaction is one the machine reported"));
}

TEST_F(ChatAPITest, HistoryPagesAreBoundedByTheLimit) {
  server.on("POST", kTool, Reply::json(chapters(10)));
  EXPECT_EQ(api.history("C1", 5, 10).chapters.size(), 10u);
  EXPECT_EQ(server.lastRequest().body, R"({"before":5,"conversationId":"C1","limit":10})");

  // One chapter over the requested 10 rejects the answer instead of cutting it short.
  server.on("POST", kTool, Reply::json(chapters(11)));
  EXPECT_THAT([&] { (void)api.history("C1", std::nullopt, 10); },
              Throws<VeltoError>(IsUnreadableAnswerTo("velto_conversation_history")));
  EXPECT_EQ(server.lastRequest().body, R"({"conversationId":"C1","limit":10})");
  // Two of eleven items are a repeated id and an unreadable chapter.
  server.on("POST", kTool,
            Reply::json(chapters(9, R"({"id":"ch0","firstMessageId":"m","messageCount":1},{"id":"x"})")));
  // The limit applies to what remains after dropping: eleven items arrive, nine are kept, and 9 is
  // within 10.
  EXPECT_EQ(api.history("C1", std::nullopt, 10).chapters.size(), 9u);

  // With no limit given none is sent, and the answer may hold up to 50 chapters: 50 pass and 51
  // throw.
  server.on("POST", kTool, Reply::json(chapters(50)));
  EXPECT_EQ(api.history("C1", std::nullopt, std::nullopt).chapters.size(), 50u);
  EXPECT_EQ(server.lastRequest().body, R"({"conversationId":"C1"})");
  server.on("POST", kTool, Reply::json(chapters(51)));
  EXPECT_THAT([&] { (void)api.history("C1", std::nullopt, std::nullopt); },
              Throws<VeltoError>(IsUnreadableAnswerTo("velto_conversation_history")));
}

// The limit must lie within 1 to 50, so 0 and 51 test both edges. Here a broken rule throws as
// well as being recorded, unlike in the makers above.
TEST_F(ChatAPITest, HistoryAndMarkUnreadRefuseBrokenArguments) {
  EXPECT_THROW((void)api.history("C1", 0, std::nullopt), UnexpectedFailure);
  EXPECT_THROW((void)api.history("C1", -1, std::nullopt), UnexpectedFailure);
  EXPECT_THROW((void)api.history("C1", std::nullopt, 0), UnexpectedFailure);
  EXPECT_THROW((void)api.history("C1", std::nullopt, 51), UnexpectedFailure);
  EXPECT_THROW((void)api.history("C 1", std::nullopt, std::nullopt), UnexpectedFailure);
  EXPECT_THROW(api.markUnread(""), UnexpectedFailure);
  // Proves that the checks come before the request, not after it.
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_THAT(violationMessages(),
              ElementsAre("before is a positive message number", "before is a positive message number",
                          "a page of 1 to 50 chapters", "a page of 1 to 50 chapters",
                          "a conversation is named by its id", "a conversation is named by its id"));
}

TEST_F(ChatAPITest, MarkUnreadSendsTheMarkAndIgnoresTheAnswer) {
  // The reply is an array, which no field could be read from, and the call must still succeed.
  server.on("POST", "/agent/api/v1/velto_conversation_read", Reply::json(R"(["anything"])"));
  api.markUnread("C1");
  EXPECT_EQ(server.lastRequest().body, R"({"conversationId":"C1","markedUnread":true})");
}

ThreadReference artifact(const std::string& id) {
  // One id fills both artifact fields, which is why a1 shows up below as "artifact:a1:a1".
  return ThreadReference{ThreadReference::Artifact{id, id}, {}, {}, {}, {}, false};
}

// Turns differ only in these four arguments, so the lookup below can be decided by nothing else.
ThreadTurn answering(std::string id, std::string message, std::optional<std::string> responding,
                     std::vector<ThreadReference> results) {
  ThreadTurnRecord record;
  record.results = std::move(results);
  return ThreadTurn::make(std::move(id), "completed", {}, {}, std::move(message), {}, {}, false, {},
                          {}, {}, "", std::move(record), {}, std::move(responding));
}

TEST(ThreadPageLookups, TheAnsweringTurnAndItsReferences) {
  ScopedContractRecorder contracts;
  ThreadMessage::Parts parts;
  parts.id = "m2";
  parts.evidence.references = {artifact("a1")};
  parts.evidence.projects = {ThreadReference{ThreadReference::Project{"p1", {}}, {}, {}, {}, {}, false}};
  const ThreadMessage message = ThreadMessage::make(std::move(parts));
  ThreadPage::Parts pageParts;
  // All three turns name m2. The first is passed over because it carries a responding value, and
  // of the other two the earlier one, t2, wins.
  pageParts.turns = {answering("t1", "m2", "t9", {artifact("z9")}),
                     answering("t2", "m2", std::nullopt, {artifact("b2"), artifact("a1")}),
                     answering("t3", "m2", std::nullopt, {artifact("c3")})};
  const ThreadPage page = ThreadPage::make(std::move(pageParts));

  const auto turn = page.turn(message);
  ASSERT_TRUE(turn);
  EXPECT_EQ(turn->id, "t2");
  std::vector<std::string> ids;
  for (const ThreadReference& reference : page.references(message)) ids.push_back(reference.id());
  // The message's own evidence comes first, then the results of its turn. The a1 in t2 is already
  // listed and is not repeated, and nothing from t1 or t3 appears.
  EXPECT_THAT(ids, ElementsAre("artifact:a1:a1", "project:p1:review", "artifact:b2:b2"));

  ThreadMessage::Parts lone;
  lone.id = "m5";
  const ThreadMessage unanswered = ThreadMessage::make(std::move(lone));
  // No turn names m5 and it has no evidence, so both lookups come back empty without failing.
  EXPECT_EQ(page.turn(unanswered), std::nullopt);
  EXPECT_THAT(page.references(unanswered), IsEmpty());
}

}  // namespace
}  // namespace velto
