/*
 * Follows a change notice from the event stream to the stored conversation. ChangeFeedFrame::read
 * checks the schema version, cursor and bounds and throws a VeltoError when they fail, while a
 * single bad entry is merely dropped. An entry's stream and kind then tell which parts of the app
 * it concerns. Later tests use that answer to apply a history batch to a ThreadPage, and open the
 * feed through ChatAPI against the fixture's server to check resuming, refusal and broken
 * preconditions.
 */
#include "client/conversations/change_feed_frame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/conversations/conversation_history_batch.h"
#include "client/conversations/thread_page.h"
#include "client/core/event_stream.h"
#include "client/core/server_sent_event.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/conversations/chat_api_fixture.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Throws;
using testing::ChatAPITest;

// The same UUID in both cases. Tests feed in the capitals and expect the lower-case form back from
// ids that were read.
constexpr const char* kConversation = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
constexpr const char* kLower = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

// The event id is the one sent beside the JSON in a server-sent event; nullopt stands for an event
// without one.
ChangeFeedFrame frame(const std::string& json, std::optional<std::string_view> eventID) {
  return ChangeFeedFrame::read(JSONValue::parse(json), eventID);
}

// A cursor is more than a number: colon, slash and comma may stand between digits, but a leading
// comma, sign, letter, dot, dash or space may not appear. The length limit is inclusive, so 4096
// digits pass and 4097 fail.
TEST(ChangeFeedFrame, Cursors) {
  const struct {
    std::string text;
    bool cursor;
  } cases[] = {{"0", true},         {"12:7/3,4", true},          {"", false},
               {"a1", false},       {"1a", false},               {"1 2", false},
               {"1-2", false},      {"1.5", false},              {"+1", false},
               {",1", false},       {std::string(4096, '7'), true}, {std::string(4097, '7'), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    EXPECT_EQ(ChangeFeedFrame::isCursor(c.text), c.cursor);
  }
}

// Either place may supply the cursor. When both do they must agree, since a reader that resumed
// from the wrong one could miss or repeat changes.
TEST(ChangeFeedFrame, CursorFromTheFrameOrTheEvent) {
  EXPECT_EQ(frame(R"({"schema_version":1,"changes":[]})", "17").cursor, "17");
  EXPECT_EQ(frame(R"({"schema_version":1,"cursor":"17","changes":[]})", std::nullopt).cursor, "17");
  EXPECT_EQ(frame(R"({"schema_version":1,"cursor":"17","changes":[]})", "17").cursor, "17");
  // A cursor of the wrong JSON type counts as absent, so the event id is tried next and must
  // itself be a valid cursor. The schema version has to be the number 1; the string "1" is
  // refused.
  const struct {
    const char* name;
    const char* json;
    std::optional<std::string_view> eventID;
  } refused[] = {
      {"no cursor and no event id", R"({"schema_version":1,"changes":[]})", std::nullopt},
      {"a cursor other than the event id", R"({"schema_version":1,"cursor":"17","changes":[]})",
       "18"},
      {"a cursor that is no feed cursor", R"({"schema_version":1,"cursor":"a7","changes":[]})",
       std::nullopt},
      {"a number cursor falls back to a bad event id", R"({"schema_version":1,"cursor":17})",
       "x"},
      {"schema version 2", R"({"schema_version":2,"cursor":"1","changes":[]})", std::nullopt},
      {"schema version as a string", R"({"schema_version":"1","cursor":"1","changes":[]})",
       std::nullopt},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT([&] { (void)frame(c.json, c.eventID); },
                Throws<VeltoError>(IsUnreadableAnswerTo("change feed frame")));
  }
}

TEST(ChangeFeedFrame, BoundsOfTheChanges) {
  // A snapshot frame tells the reader to load afresh, so its list isn't needed: 500 changes are
  // neither refused for their number nor kept.
  std::string many;
  for (int i = 0; i < 500; ++i) many += std::string(i ? "," : "") + R"({"stream":"cards","kind":"x"})";
  const ChangeFeedFrame snapshot =
      frame(R"({"schema_version":1,"cursor":"9","snapshot_required":true,"changes":[)" + many + "]}",
            std::nullopt);
  EXPECT_TRUE(snapshot.snapshotRequired);
  EXPECT_TRUE(snapshot.entries.empty());

  // Without a snapshot, 201 changes refuse the whole frame; they are not cut to fit. A snapshot
  // flag given as a string or changes given as an object fails with the same bounds error, which
  // differs from the one for a bad cursor or version.
  std::string entries201;
  for (int i = 0; i < 201; ++i) {
    entries201 += std::string(i ? "," : "") + R"({"stream":"cards","kind":"x"})";
  }
  for (const std::string& json :
       {R"({"schema_version":1,"cursor":"9","snapshot_required":false,"changes":[)" + entries201 + "]}",
        std::string(R"({"schema_version":1,"cursor":"9","snapshot_required":"true"})"),
        std::string(R"({"schema_version":1,"cursor":"9","changes":{}})")}) {
    SCOPED_TRACE(json.substr(0, 80));
    EXPECT_THAT([&] { (void)frame(json, std::nullopt); },
                Throws<VeltoError>(IsUnreadableAnswerTo("change feed frame bounds")));
  }
}

// Two of the eight entries survive, in their order, and the bad ones between them do not fail the
// frame. A stream of 301 characters or a kind of 101 is too long to keep.
TEST(ChangeFeedFrame, EntriesThatDoNotReadAreDropped) {
  const ChangeFeedFrame read = frame(std::string(R"({"schema_version":1,"cursor":"3","changes":[
      {"stream":"conversation:)") + kConversation + R"(","kind":"message.upsert","ref_id":")" +
      kConversation + R"("},
      {"stream":"","kind":"x"},
      {"stream":")" + std::string(301, 's') + R"(","kind":"x"},
      {"stream":"cards","kind":")" + std::string(101, 'k') + R"("},
      {"stream":"cards","kind":7},
      {},
      "cards",
      {"stream":"directory","kind":"directory_moved","ref_id":"r-1"}]})",
      std::nullopt);
  // The ref id is put in lower case, but the stream keeps the case it came in. A ref id that is no
  // UUID, such as "r-1", becomes nullopt without costing the entry its place.
  EXPECT_THAT(read.entries,
              ElementsAre(ChangeFeedEntry{std::string("conversation:") + kConversation,
                                          "message.upsert", kLower},
                          ChangeFeedEntry{"directory", "directory_moved", std::nullopt}));
}

TEST(ChangeFeedEntry, WhatAnEntryConcerns) {
  const std::string conversation = std::string("conversation:") + kConversation;
  // One letter for each thing an entry concerns: history, facts, draft, Directory, cards,
  // layout, work, authority.
  const auto concerns = [](const ChangeFeedEntry& e) {
    // The predicates are independent, so one entry may collect several letters. They are added in
    // the fixed order below, which is why a card change reads "Dc" and never "cD".
    std::string letters;
    for (const auto& [holds, letter] :
         {std::pair{e.history(), 'h'}, std::pair{e.facts(), 'f'}, std::pair{e.draft(), 'd'},
          std::pair{e.directory(), 'D'}, std::pair{e.cards(), 'c'}, std::pair{e.layout(), 'l'},
          std::pair{e.work(), 'w'}, std::pair{e.authority(), 'a'}}) {
      if (holds) letters += letter;
    }
    return letters;
  };
  // Stream and kind decide together. On a conversation stream the kind picks history, facts, draft
  // or Directory, whereas a space or turn stream answers for the made-up kind "x" too. Shared
  // settings go the other way and are known by kind under any stream name such as "x". The 200
  // characters allowed for a turn don't include its prefix.
  const struct {
    const char* name;
    ChangeFeedEntry entry;
    std::string expected;
  } cases[] = {
      {"a message upserted", {conversation, "message.upsert", {}}, "h"},
      {"a message whose scope was removed", {conversation, "message.scope_removed", {}}, "h"},
      {"the window invalidated", {conversation, "history.window_invalidated", {}}, "h"},
      {"routing corrected", {conversation, "routing.corrected", {}}, "f"},
      {"a draft", {conversation, "draft.saved", {}}, "d"},
      {"a conversation stream of no UUID", {"conversation:c1", "message.upsert", {}}, ""},
      {"a conversation's row", {conversation, "conversation.renamed", {}}, "D"},
      {"a turn of 200 characters", {"turn:" + std::string(200, 't'), "x", {}}, "f"},
      {"a turn of 201 characters", {"turn:" + std::string(201, 't'), "x", {}}, ""},
      {"a turn of nothing", {"turn:", "x", {}}, ""},
      {"a space", {std::string("space:") + kConversation, "x", {}}, "D"},
      {"the cards", {"cards", "card.changed", {}}, "Dc"},
      {"the layout", {"directory", "directory_sections", {}}, "Dl"},
      {"the directory", {"directory", "row.changed", {}}, "D"},
      {"shared settings", {"x", "shared_settings.changed", {}}, "D"},
      {"work", {"work:w1", "x", {}}, "w"},
      {"the authority", {"authority", "x", {}}, "a"},
      {"an authority stream", {"authority:a1", "x", {}}, "a"},
      {"kinds compare exactly", {conversation, "Message.upsert", {}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(concerns(c.entry), c.expected);
  }
  // Each id accessor answers for its own stream prefix and gives nullopt for another. Conversation
  // and Space ids come back in lower case, while a turn id keeps its capitals.
  const ChangeFeedEntry ids{std::string("conversation:") + kConversation, "x", {}};
  EXPECT_EQ(ids.conversationID(), kLower);
  EXPECT_EQ(ids.spaceID(), std::nullopt);
  EXPECT_EQ((ChangeFeedEntry{std::string("space:") + kConversation, "x", {}}.spaceID()), kLower);
  EXPECT_EQ((ChangeFeedEntry{"turn:T-1", "x", {}}.turnID()), "T-1");
}

// A scope removal is a history change: the feed sends the host app to read the history, and
// the batch it reads takes the message off the stored page.
TEST(ChangeFeedEntry, AScopeRemovalReachesThePage) {
  const ChangeFeedFrame read = frame(std::string(R"({"schema_version":1,"cursor":"8","changes":[
      {"stream":"conversation:)") + kLower + R"(","kind":"message.scope_removed"}]})",
                                     std::nullopt);
  ASSERT_EQ(read.entries.size(), 1u);
  ASSERT_TRUE(read.entries[0].history());
  ASSERT_EQ(read.entries[0].conversationID(), kLower);

  const std::string gone = "00000000-0000-0000-0000-000000000001";
  const std::string kept = "00000000-0000-0000-0000-000000000002";
  std::vector<ThreadMessage> messages;
  for (const std::string& id : {gone, kept}) {
    ThreadMessage::Parts parts;
    // The message to be removed has seq 1 and the one to stay has seq 2, so the stored page ends
    // at cursor "2" and the batch's event at seq 3 comes after it.
    parts.id = id;
    parts.seq = id == gone ? 1 : 2;
    messages.push_back(ThreadMessage::make(std::move(parts)));
  }
  ThreadPage stored = ThreadPage::make(ThreadPage::Parts{.conversationID = kLower,
                                                         .shared = true,
                                                         .messages = std::move(messages),
                                                         .turns = {},
                                                         .cursor = "2",
                                                         .before = "old"});
  // Ties the stored page to the same conversation id that is passed to applying below.
  stored.historyBinding = ConversationHistoryBinding{"inc", kLower, std::nullopt, std::nullopt};
  const ThreadPage page =
      ConversationHistoryBatch::read(JSONValue::parse(
          R"({"schema_version":1,"projection":"history-v1","cursor":3,"has_more":false,)"
          R"("mode":"changes","events":[{"kind":"message.scope_removed","seq":3,"data":{"id":")" +
          gone + R"("}}]})"))
          .applying(stored, kLower, true, 500, false);
  // Checking the remaining id as well as the size shows that the right message was removed.
  ASSERT_EQ(page.messages.size(), 1u);
  EXPECT_EQ(page.messages[0].id, kept);
}

TEST_F(ChatAPITest, HistoryEventsOpensTheFeedAfterACursor) {
  const char* route = "/api/v1/conversations/freshness/events";
  // The data has no cursor, so the frame has to take "5" from the event's id line. The blank line
  // ends the event and lets the stream deliver it.
  server.on("GET", route,
            Reply::events({"id: 5\ndata: {\"schema_version\":1,\"changes\":[{\"stream\":\"conversation:" +
                           std::string(kConversation) +
                           "\",\"kind\":\"message.scope_removed\"}]}\n\n"},
                          std::chrono::milliseconds(0)));
  EventStream<ServerSentEvent> events = api.historyEvents("4:1");
  const auto event = events.next();
  ASSERT_TRUE(event);
  const ChangeFeedFrame read =
      ChangeFeedFrame::read(JSONValue::parse(event->data), event->id);
  EXPECT_EQ(read.cursor, "5");
  ASSERT_EQ(read.entries.size(), 1u);
  EXPECT_TRUE(read.entries[0].history());
  // The server sends one event and then finishes, which next() reports as an empty result and not
  // as an error.
  EXPECT_FALSE(events.next());

  const RecordedRequest request = server.lastRequest();
  // The resume point travels in the Last-Event-ID header and stays out of the query, where the
  // account the caller expects is named.
  EXPECT_EQ(request.target, std::string(route) + "?changes=1&expectedAccount=acct-7");
  EXPECT_EQ(request.header("last-event-id"), "4:1");
}

// Opening the stream does not throw; the 401 surfaces at the first next(). One request and no
// renewals show that the feed leaves token renewal to its caller and does not retry by itself.
TEST_F(ChatAPITest, HistoryEventsFailsUnauthorizedOnA401WithoutRenewing) {
  const char* route = "/api/v1/conversations/freshness/events";
  server.on("GET", route, Reply::json(R"({"error":"unauthorized"})", 401));
  EventStream<ServerSentEvent> events = api.historyEvents();
  const auto failure = testing::failureOf<VeltoError>([&] { (void)events.next(); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code, VeltoError::Code::unauthorized);
  EXPECT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(tokens->renewals(), 0);
  EXPECT_EQ(server.lastRequest().target, std::string(route) + "?changes=1&expectedAccount=acct-7");
}

TEST_F(ChatAPITest, HistoryEventsWithABrokenRuleFailsAtOnce) {
  // The carriage return and line feed would end the header line that carries the resume point. The
  // broken rule is held until next(), so historyEvents itself returns normally.
  EventStream<ServerSentEvent> events = api.historyEvents("4\r\nX: 1");
  EXPECT_THROW((void)events.next(), UnexpectedFailure);
  // Works on a copy, so clearing the account leaves the fixture's own api signed in.
  ChatAPI anonymous = api;
  anonymous.expectedAccount.reset();
  EventStream<ServerSentEvent> unsigned_ = anonymous.historyEvents();
  EXPECT_THROW((void)unsigned_.next(), UnexpectedFailure);
  // Both calls must fail before anything is sent. The fixture gathers violations across the test,
  // so the messages appear in call order: resume point first, account second.
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_THAT(violationMessages(), ElementsAre("a resume point Core gave, safe as a header",
                                               "the account coordinator is signed in"));
}

}  // namespace
}  // namespace velto
