/*
 * Checks how a history batch is read from JSON and applied to a stored page of messages, and how a
 * conversation inventory is read. Small helpers build the raw JSON, and batch sends it through
 * ConversationHistoryBatch::read, which judges the envelope; single events and snapshot identities
 * are judged later, in applying. Applying returns a new page whose cursor is the baseline for the
 * next batch. A "changes" batch edits the stored messages, an "unchanged" one can only trim them
 * to the window, and a "snapshot" replaces them. The inventory test stands apart and shares only
 * the id and error text helpers.
 */
#include "client/conversations/conversation_history_batch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/conversations/conversation_history_inventory.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Throws;

// Has to be a UUID, since applying refuses other conversation ids. The tests also use it as the
// user id in receipts and as shared_id.
constexpr const char* kConversation = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

// The id of message `n`: a UUID ending in n.
std::string messageID(int n) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "00000000-0000-0000-0000-%012d", n);
  return buffer;
}

// The text is empty by default, so any text found later on a stored message must have come from an
// event.
ThreadMessage message(int n, std::optional<std::int64_t> seq, std::string text = "") {
  ThreadMessage::Parts parts;
  parts.id = messageID(n);
  parts.text = std::move(text);
  parts.seq = seq;
  return ThreadMessage::make(std::move(parts));
}

// A stored page at `cursor` holding messages 1..count with seq equal to their number.
ThreadPage storedPage(std::optional<std::string> cursor, int count) {
  std::vector<ThreadMessage> messages;
  for (int i = 1; i <= count; ++i) messages.push_back(message(i, i));
  // "old" is a marker: it shows whether applying left `before` alone or worked out a new value.
  ThreadPage page = ThreadPage::make(ThreadPage::Parts{.conversationID = kConversation,
                                                       .shared = true,
                                                       .messages = std::move(messages),
                                                       .turns = {},
                                                       .cursor = std::move(cursor),
                                                       .before = "old"});
  // Set only so that a test can show that applying does not carry it over.
  page.historyBinding = ConversationHistoryBinding{"inc", kConversation, std::nullopt, std::nullopt};
  return page;
}

// `data` is raw JSON, which lets the cases pass null or an object with the wrong fields.
std::string event(const std::string& kind, std::int64_t seq, const std::string& data) {
  return R"({"kind":")" + kind + R"(","seq":)" + std::to_string(seq) + R"(,"data":)" + data + "}";
}

// The same seq goes into the event and into the message it carries, so moving a message to a new
// seq also moves it in the page order. `text` is inserted without escaping and must not hold
// quotes.
std::string upsert(int n, std::int64_t seq, const std::string& text) {
  return event("message.upsert", seq,
               R"({"id":")" + messageID(n) + R"(","seq":)" + std::to_string(seq) +
                   R"(,"text":")" + text + R"("})");
}

// `cursor` is raw JSON as well: 10 gives a number and "\"10\"" a string, and both forms are
// accepted. `extra` goes after the events and has to start with a comma.
std::string batchJSON(const std::string& cursor, const std::vector<std::string>& events,
                      const std::string& mode = "changes", const std::string& extra = "") {
  std::string list;
  for (const auto& e : events) list += (list.empty() ? "" : ",") + e;
  return R"({"schema_version":1,"projection":"history-v1","cursor":)" + cursor +
         R"(,"has_more":false,"mode":")" + mode + R"(","events":[)" + list + "]" + extra + "}";
}

// The batch has to pass read before a test can apply it, so a fault in the envelope would throw
// here and not in applying.
ConversationHistoryBatch batch(const std::string& cursor, const std::vector<std::string>& events,
                               const std::string& mode = "changes", const std::string& extra = "") {
  return ConversationHistoryBatch::read(JSONValue::parse(batchJSON(cursor, events, mode, extra)));
}

std::vector<std::string> ids(const ThreadPage& page) {
  std::vector<std::string> result;
  for (const auto& m : page.messages) result.push_back(m.id);
  return result;
}

std::string unreadable(std::string_view name) {
  return "Velto's answer to " + std::string(name) + " couldn't be read. This app may need an update.";
}

class HistoryBatchTest : public ContractRecorderTest {
 protected:
  // The unreadable name applying `b` to `stored` fails with.
  std::string refusal(const ConversationHistoryBatch& b,
                      const std::optional<ThreadPage>& stored) {
    try {
      (void)b.applying(stored, kConversation, true, 500, false);
    } catch (const VeltoError& error) {
      return error.message;
    }
    // A plain word that matches none of the expected messages, so a batch that wrongly succeeds
    // fails the comparison and shows why.
    return "applied";
  }
};

// The baseline is cursor 7, so events 5 and 7 are skipped. Event 8 replaces message 3 and moves it
// behind message 7, event 9 adds message 9 and event 10 deletes message 2, which leaves 1, 4, 5,
// 6, 7, 3, 9.
TEST_F(HistoryBatchTest, SkipsWhatTheBaselineHoldsAndAppliesTheRest) {
  const ThreadPage stored = storedPage("7", 7);
  const auto b = batch("\"10\"", {upsert(5, 5, "stale"), upsert(7, 7, "stale"),
                                  upsert(3, 8, "moved"), upsert(9, 9, "new"),
                                  event("message.deleted", 10, R"({"message_id":")" + messageID(2) + R"("})")});
  const ThreadPage page = b.applying(stored, kConversation, true, 500, false);
  EXPECT_EQ(page.cursor, "10");
  EXPECT_THAT(ids(page), ElementsAre(messageID(1), messageID(4), messageID(5), messageID(6),
                                     messageID(7), messageID(3), messageID(9)));
  EXPECT_EQ(page.messages[4].text, "");       // seq 7 was skipped
  EXPECT_EQ(page.messages[5].text, "moved");  // replaced in place, then sorted by seq
  // The reaction cursor is the seq of the event that brought the message, 8, and not the batch
  // cursor 10.
  EXPECT_EQ(page.messages[5].reactionCursor, 8);
  // Nothing of the stored page beyond messages, before and receipts is carried over.
  EXPECT_EQ(page.before, "old");
  EXPECT_EQ(page.historyBinding, std::nullopt);
  EXPECT_TRUE(page.turns.empty());
}

// The first batch deletes message 3 and raises the cursor from 4 to 10. In the second, events 8
// and 9 are at or below 10, so the old copy of message 3 does not come back and only event 11 adds
// anything.
TEST_F(HistoryBatchTest, OverlappingBatchesNeverUndoWhatTheBaselineHolds) {
  const ThreadPage first =
      batch("10", {event("message.deleted", 9, R"({"message_id":")" + messageID(3) + R"("})")})
          .applying(storedPage("4", 4), kConversation, true, 500, false);
  // The next batch starts below the new baseline and repeats the older upsert of message 3.
  const ThreadPage second =
      batch("12", {upsert(3, 8, "old copy"), event("message.deleted", 9,
                                                   R"({"message_id":")" + messageID(3) + R"("})"),
                   upsert(11, 11, "new")})
          .applying(first, kConversation, true, 500, false);
  EXPECT_THAT(ids(second), ElementsAre(messageID(1), messageID(2), messageID(4), messageID(11)));
  EXPECT_EQ(second.cursor, "12");
}

// The message is stored last and no event touches it, yet it comes out first: the page is sorted
// even when a batch has no events.
TEST_F(HistoryBatchTest, AMessageWithoutSeqSortsFirst) {
  ThreadPage stored = storedPage("2", 2);
  stored.messages.push_back(message(7, std::nullopt));
  const ThreadPage page = batch("3", {}).applying(stored, kConversation, true, 500, false);
  EXPECT_THAT(ids(page), ElementsAre(messageID(7), messageID(1), messageID(2)));
}

// The message is named by "id" here, where the deletion events in these tests use "message_id".
TEST_F(HistoryBatchTest, ScopeRemovalTakesTheMessageAway) {
  const ThreadPage page = batch("3", {event("message.scope_removed", 3,
                                            R"({"id":")" + messageID(1) + R"("})")})
                              .applying(storedPage("2", 2), kConversation, true, 500, false);
  EXPECT_THAT(ids(page), ElementsAre(messageID(2)));
}

// A stored page without a cursor gives no baseline to skip against, so even seq 1 replaces the
// stored message 1, whose text was empty.
TEST_F(HistoryBatchTest, WithoutACursorEveryEventApplies) {
  const ThreadPage page = batch("2", {upsert(1, 1, "a"), upsert(9, 2, "b")})
                              .applying(storedPage(std::nullopt, 1), kConversation, true, 500, false);
  EXPECT_EQ(page.messages.front().text, "a");
  EXPECT_EQ(page.messages.size(), 2u);
}

// Each batch passes read and fails only in applying. A seq has to be a whole number that is not
// negative, rises strictly from event to event and stays within the batch cursor: 3 followed by 3
// fails, and so does 11 under cursor 10. Where a valid event comes first, the failure still
// prevents any page from being returned.
TEST_F(HistoryBatchTest, AFailingEventDiscardsTheWholeBatch) {
  const ThreadPage stored = storedPage("1", 1);
  struct Case {
    const char* name;
    std::vector<std::string> events;
    const char* refusal;
  };
  // Points at the message that is stored, so the unknown kind is what gets the event refused.
  const std::string id1 = R"({"message_id":")" + messageID(1) + R"("})";
  const Case cases[] = {
      {"repeated seq", {upsert(2, 3, "x"), upsert(3, 3, "y")}, "history event"},
      {"seq going back", {upsert(2, 4, "x"), upsert(3, 2, "y")}, "history event"},
      {"seq beyond the cursor", {upsert(2, 11, "x")}, "history event"},
      {"negative seq", {event("read.changed", -1, "{}")}, "history event"},
      {"fractional seq", {R"({"kind":"read.changed","seq":2.5,"data":{}})"}, "history event"},
      {"seq as text", {R"({"kind":"read.changed","seq":"2","data":{}})"}, "history event"},
      {"no data", {R"({"kind":"read.changed","seq":2})"}, "history event"},
      {"no seq", {R"({"kind":"read.changed","data":{}})"}, "history event"},
      {"kind not text", {R"({"kind":1,"seq":2,"data":{}})"}, "history event"},
      {"empty event", {"{}"}, "history event"},
      {"upsert of null", {upsert(2, 2, "x"), event("message.upsert", 3, "null")}, "history message"},
      {"deletion of a non-UUID", {event("message.deleted", 2, R"({"message_id":"m1"})")}, "history deletion"},
      {"deletion by a number beside an id",
       {event("message.deleted", 2, R"({"message_id":5,"id":")" + messageID(1) + R"("})")},
       "history deletion"},
      {"routing without a message", {event("routing.changed", 2, "null")}, "history routing fact"},
      {"window invalidated", {event("history.window_invalidated", 2, "{}")}, "history window invalidated"},
      {"unknown kind", {event("message.pinned", 2, id1)}, "unsupported durable history event"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(batch("10", c.events), stored), unreadable(c.refusal));
  }
  // Changes need a page to work on; only a snapshot can start from nothing.
  EXPECT_EQ(refusal(batch("10", {upsert(2, 2, "x")}), std::nullopt),
            unreadable("history without a stored baseline"));
  // Events at or below the baseline are still checked and still advance the order.
  EXPECT_EQ(refusal(batch("10", {upsert(2, 1, "x"), upsert(3, 1, "y")}), stored),
            unreadable("history event"));
}

// These events are valid but leave the messages equal. The receipt and the routing fact name their
// message by "id" and not by "message_id", the deletion names a message that is not stored, and
// the read and access events do not touch messages.
TEST_F(HistoryBatchTest, FactsThatChangeNothing) {
  const ThreadPage stored = storedPage("1", 1);
  const std::string receiptByID = R"({"id":")" + messageID(1) + R"(","user_id":")" +
                                  std::string(kConversation) + R"(","read_at":"2026-01-02T09:00:00Z"})";
  const ThreadPage page =
      batch("9", {event("receipts.changed", 2, receiptByID), event("read.changed", 3, "null"),
                  event("routing.corrected", 4, R"({"id":")" + messageID(1) + R"("})"),
                  event("access.changed", 5, "{}"), event("message.deleted", 6,
                                                          R"({"message_id":")" + messageID(8) + R"("})")})
          .applying(stored, kConversation, true, 500, false);
  EXPECT_EQ(page.messages, stored.messages);

  // Differs from the receipt above only in using "message_id", and that is enough for it to be
  // recorded on the message.
  const std::string receipt = R"({"message_id":")" + messageID(1) + R"(","user_id":")" +
                              std::string(kConversation) + R"(","read_at":"2026-01-02T09:00:00Z"})";
  const ThreadPage read = batch("9", {event("receipts.changed", 2, receipt)})
                              .applying(stored, kConversation, true, 500, false);
  ASSERT_TRUE(read.messages[0].humanReceipts);
  EXPECT_EQ(read.messages[0].humanReceipts->size(), 1u);
}

// With a limit of 500, the 600 stored messages lose their oldest 100. The page then starts at
// message 101, and `before` becomes that message's seq so that older ones can be asked for from
// there. Passing true as the last argument keeps all 600 and leaves `before` as it was.
TEST_F(HistoryBatchTest, TheReadingWindow) {
  const ThreadPage stored = storedPage("600", 600);
  const auto unchanged = batch("600", {}, "unchanged");
  const ThreadPage cut = unchanged.applying(stored, kConversation, true, 500, false);
  EXPECT_EQ(cut.messages.size(), 500u);
  EXPECT_EQ(cut.messages.front().id, messageID(101));
  EXPECT_EQ(cut.before, "101");
  const ThreadPage kept = unchanged.applying(stored, kConversation, true, 500, true);
  EXPECT_EQ(kept.messages.size(), 600u);
  EXPECT_EQ(kept.before, "old");

  // The limit must lie between 1 and 500, and the conversation must be a UUID. Breaking either is
  // the caller's error and throws UnexpectedFailure, not VeltoError.
  EXPECT_THROW((void)unchanged.applying(stored, kConversation, true, 0, false), UnexpectedFailure);
  EXPECT_THROW((void)unchanged.applying(stored, kConversation, true, 501, false), UnexpectedFailure);
  EXPECT_THROW((void)unchanged.applying(stored, "not-a-uuid", true, 5, false), UnexpectedFailure);
}

TEST_F(HistoryBatchTest, ABatchThatIsNotCurrentEndsAccess) {
  const auto b = batch("3", {}, "snapshot", R"(,"current":true,"snapshot":{"messages":[],"current":false})");
  // The outer "current" is true, but the false inside the snapshot is enough to make the batch not
  // current.
  EXPECT_FALSE(b.current);
  // This is reported as notFound with its own message, which sets the end of access apart from an
  // unreadable answer.
  EXPECT_THAT([&] { (void)b.applying(std::nullopt, kConversation, true, 5, false); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::notFound,
                                              "Access to this conversation ended.")));
  // Outside a snapshot the outer flag decides alone.
  EXPECT_FALSE(batch("3", {}, "changes", R"(,"current":false)").current);
}

// A repeated id and an id that is not a UUID are both refused under the same name. Reading the
// batch does not notice them; applying does.
TEST_F(HistoryBatchTest, SnapshotIdentities) {
  const std::string twice = R"(,"snapshot":{"messages":[{"id":")" + messageID(1) + R"("},{"id":")" +
                            messageID(1) + R"("}]})";
  EXPECT_EQ(refusal(batch("3", {}, "snapshot", twice), std::nullopt),
            unreadable("history snapshot identities"));
  EXPECT_EQ(refusal(batch("3", {}, "snapshot", R"(,"snapshot":{"messages":[{"id":"m-1"}]})"), std::nullopt),
            unreadable("history snapshot identities"));
}

TEST_F(HistoryBatchTest, ASnapshotReplacesThePage) {
  const std::string snapshot =
      R"(,"snapshot":{"shared_id":")" + std::string(kConversation) + R"(","has_older":true,"before":3,)"
      R"("messages":[{"id":")" + messageID(5) + R"(","seq":5,"text":"five"},{"id":")" + messageID(4) +
      R"(","seq":4,"text":"four"}]})";
  const auto b = batch("9", {}, "snapshot", snapshot);
  // No stored page is needed for a snapshot. The limit of 1 cuts its two messages down to one.
  const ThreadPage page = b.applying(std::nullopt, kConversation, true, 1, false);
  EXPECT_EQ(page.cursor, "9");
  ASSERT_EQ(page.messages.size(), 1u);
  // A snapshot has no event seq to use, so the reaction cursor is the batch cursor 9 and not the
  // message's own seq.
  EXPECT_EQ(page.messages[0].reactionCursor, 9);
  // A snapshot resets a stored page to exactly its own messages, in the snapshot's order.
  EXPECT_THAT(ids(b.applying(storedPage("2", 2), kConversation, true, 5, false)),
              ElementsAre(messageID(5), messageID(4)));

  // The own reader takes only "user" and "assistant" messages: one it drops is not tolerated.
  const std::string own = R"(,"snapshot":{"messages":[{"id":")" + messageID(5) +
                          R"(","role":"system","content":"x"}]})";
  // The message has a valid id, so it passes the identity check and fails at the later
  // presentation step. Unlike the snapshot above, this one has no shared_id.
  EXPECT_EQ(refusal(batch("9", {}, "snapshot", own), std::nullopt),
            unreadable("history snapshot presentation"));
}

// A cursor may be text with a plus sign, so "+4" reads as 4, but it may not be negative,
// fractional or padded with a space. The other refusals are an unknown mode, events in an
// "unchanged" batch, a "snapshot" without its snapshot, too many events, a version sent as text,
// another projection and a missing has_more.
TEST_F(HistoryBatchTest, ReadingABatch) {
  const std::string ok = batchJSON("\"+4\"", {});
  EXPECT_EQ(ConversationHistoryBatch::read(JSONValue::parse(ok)).cursor, 4);
  // All 201 events repeat seq 1, but read does not check their order, so their number is what gets
  // the batch refused.
  std::vector<std::string> many(201, event("read.changed", 1, "{}"));
  const std::string refused[] = {
      batchJSON("-1", {}),
      batchJSON("\"-1\"", {}),
      batchJSON("4.5", {}),
      batchJSON("\" 4\"", {}),
      batchJSON("4", {}, "replay"),
      batchJSON("4", {event("read.changed", 1, "{}")}, "unchanged"),
      batchJSON("4", {}, "snapshot"),
      batchJSON("4", many),
      R"({"schema_version":"1","projection":"history-v1","cursor":1,"has_more":false,"mode":"changes","events":[]})",
      R"({"schema_version":1,"projection":"history-v2","cursor":1,"has_more":false,"mode":"changes","events":[]})",
      R"({"schema_version":1,"projection":"history-v1","cursor":1,"mode":"changes","events":[]})",
  };
  for (const std::string& json : refused) {
    // The text is cut because the batch of 201 events would flood the trace.
    SCOPED_TRACE(json.substr(0, 160));
    EXPECT_THAT([&] { (void)ConversationHistoryBatch::read(JSONValue::parse(json)); },
                Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable,
                                                unreadable("conversation history batch"))));
  }
}

std::string head(int n) {
  return R"({"conversation_id":")" + messageID(n) + R"(","current":true,"cursor":"1","floor":"0"})";
}

// An incomplete inventory has to give both next and through, and a complete one neither of them. A
// conversation listed twice is refused under the same name as a broken continuation.
TEST(ConversationHistoryInventory, Continuations) {
  const std::string uuid = messageID(99);
  auto inventory = [](const std::string& heads, const std::string& tail) {
    return JSONValue::parse(R"({"schema_version":1,"projection":"history-v1","conversations":[)" +
                            heads + "]," + tail + "}");
  };
  const auto read = ConversationHistoryInventory::read(
      inventory(head(1) + "," + head(2), R"("complete":false,"next":")" + uuid + R"(","through":")" + uuid + R"(")"));
  EXPECT_EQ(read.heads.size(), 2u);
  EXPECT_EQ(read.next, uuid);

  std::string many;
  // The heads are distinct and the inventory is marked complete, so only the count of 201 can
  // cause the refusal.
  for (int i = 0; i < 201; ++i) many += (i ? "," : "") + head(i);
  const std::pair<JSONValue, const char*> refused[] = {
      {inventory(head(1), R"("complete":false)"), "conversation inventory continuation"},
      {inventory(head(1), R"("complete":false,"next":")" + uuid + R"(")"), "conversation inventory continuation"},
      {inventory(head(1), R"("complete":true,"next":")" + uuid + R"(","through":")" + uuid + R"(")"),
       "conversation inventory continuation"},
      {inventory(head(1) + "," + head(1), R"("complete":true)"), "conversation inventory continuation"},
      {inventory(head(1), R"("complete":true,"through":"t")"), "conversation inventory continuation"},
      {inventory(many, R"("complete":true)"), "conversation inventory"},
      {inventory(head(1), R"("complete":"yes")"), "conversation inventory"},
      {inventory(R"({"conversation_id":"x","current":true,"cursor":"1"})", R"("complete":true)"),
       "conversation history head"},
  };
  // The expected name serves as the trace, so rows that share a name can only be told apart by
  // their order in the table.
  for (const auto& [json, name] : refused) {
    SCOPED_TRACE(name);
    EXPECT_THAT([&] { (void)ConversationHistoryInventory::read(json); },
                Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable, unreadable(name))));
  }
}

}  // namespace
}  // namespace velto
