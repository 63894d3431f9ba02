/*
 * Tests the fold that merges one raw snapshot message into the copy a page already holds. The
 * tests put held messages in a Held, take a context from it and pass that with the raw JSON to
 * mergeSnapshotMessage, which gives the merged message or nullopt when it is left out. The context
 * points into the Held, so the Held has to outlive the call. The refresh helper chains several
 * snapshots, each folded over the result of the one before, and the last test also builds a
 * ThreadPage from that result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "client/conversations/internal/thread_snapshot_context.h"
#include "client/conversations/thread_page.h"
#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::at;

constexpr const char* kB = "0b0b0b0b-0000-4000-8000-00000000000b";
constexpr const char* kC = "0c0c0c0c-0000-4000-8000-00000000000c";
constexpr const char* kRoot = "0d0d0d0d-0000-4000-8000-00000000000d";

// A held page and the fold's view of it.
struct Held {
  // Filled from the same list as byID, so the two agree on which messages the page has.
  std::unordered_set<std::string> ids;
  std::unordered_map<std::string, ThreadMessage> byID;

  // With a repeated id the later message wins in byID, while ids keeps a single entry.
  explicit Held(const std::vector<ThreadMessage>& messages) {
    for (const auto& message : messages) {
      ids.insert(message.id);
      byID.insert_or_assign(message.id, message);
    }
  }
  // The result carries the addresses of ids and byID, not copies, so keep the Held in a named
  // variable for as long as the context is used. The default cursor of 5 is where the
  // reactionCursor of 5 in the tests comes from.
  conversations_internal::SnapshotContext context(bool shared, bool heldOnly = false,
                                      std::optional<std::int64_t> cursor = 5) const {
    return {shared, heldOnly, &ids, cursor, &byID};
  }
};

// The JSON goes in without camelCasingKeys, unlike in the two readers below, so the merge itself
// has to cope with snake_case keys.
std::optional<ThreadMessage> fold(const std::string& json,
                                  const conversations_internal::SnapshotContext& context) {
  return conversations_internal::mergeSnapshotMessage(JSONValue::parse(json), context);
}

// Dereferences the reader's result unchecked, so a fixture must be a message that reads.
// Camel-casing first lets a fixture mix both key spellings.
ThreadMessage readOwn(const std::string& json) {
  return *ThreadMessage::readOwn(JSONValue::parse(json).camelCasingKeys());
}

// Same precondition as readOwn: JSON that does not read would dereference an empty optional.
ThreadMessage readShared(const std::string& json) {
  return *ThreadMessage::readShared(JSONValue::parse(json).camelCasingKeys());
}

TEST(SnapshotMerge, ReadsSnakeCaseKeysAndLeavesOutWhatDoesNotRead) {
  // An empty page, so the result below comes from the fresh copy and the context alone.
  const Held held({});
  const auto fresh = fold(R"({"id":"m1","role":"user","client_message_key":"k1","message_seq":4})",
                          held.context(false));
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->clientKey, "k1");
  EXPECT_EQ(fresh->seq, 4);
  // The JSON has no cursor; this value is handed over by the context.
  EXPECT_EQ(fresh->reactionCursor, 5);
  EXPECT_EQ(fold(R"({"id":"m1","role":"system"})", held.context(false)), std::nullopt);
  // Held-only: a message the page lacks is left out even when it reads well.
  EXPECT_EQ(fold(R"({"id":"m1","role":"user"})", held.context(false, true)), std::nullopt);
}

TEST(SnapshotMerge, FreshCopyFoldsOverTheHeldOne) {
  // Held receipt has a delivery time but no read time, and the fresh one below has the reverse, so
  // the merged receipt shows whether both halves survive. The attachment gives the held message
  // its one file.
  auto held = readShared(std::string(R"({"id":"m1","text":"old","seq":1,"author":{"userId":")") + kB +
                         R"("},"replyTo":"m0","reply_preview":{"author":"Held","text":"x"},)"
                         R"("machine":"ignored","askOwner":[{"ownerId":")" + kB +
                         R"(","firstName":"Bo"}],"human_receipts":[{"userId":")" + kC +
                         R"(","deliveredAt":"2024-05-01T10:00:00Z"}],"content_blocks":[)"
                         R"({"type":"attachment","attachment_id":")" + kRoot + R"("}]})");
  // The JSON above carries none of these four, so they are set by hand. This has to happen before
  // the page is built, because Held stores a copy of the message.
  held.images = {ThreadImage::make("image/png", "aGk=")};
  held.photos = 1;
  held.threadUnread = 2;
  held.historicalMedia = std::vector<ConversationMedia>{};
  const Held page({held});

  // Leaves out the reply, images and files, to show what is taken from the held copy, and brings
  // text, seq, access lines and a read time of its own.
  const auto merged = fold(std::string(R"({"id":"m1","text":"new","seq":2,"author":{"user_id":")") + kB +
                           R"("},"access":[{"words":"Asked Bo"}],"human_receipts":[{"user_id":")" + kC +
                           R"(","read_at":"2024-05-01T11:00:00Z"}]})",
                           page.context(true));
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->text, "new");
  EXPECT_EQ(merged->seq, 2);
  EXPECT_EQ(merged->replyTo, "m0");  // the fresh copy has none
  EXPECT_EQ(merged->replyPreview, ThreadReplyPreview::shown("Held", "x"));
  EXPECT_EQ(merged->images, held.images);
  EXPECT_EQ(merged->photos, 1);
  EXPECT_EQ(merged->files, held.files);
  EXPECT_EQ(merged->files.size(), 1u);
  EXPECT_EQ(merged->threadUnread, 2);
  // Unlike images and photos, held historical media is not carried over: the empty list set above
  // comes back as nullopt.
  EXPECT_EQ(merged->historicalMedia, std::nullopt);
  ASSERT_TRUE(merged->accessLines);
  EXPECT_EQ(merged->askOwnerOffers, std::nullopt);  // the fresh access lines drop them
  ASSERT_TRUE(merged->humanReceipts);
  // One receipt, not two: both copies name the same user, so 10:00 delivered from the held copy
  // joins 11:00 read from the fresh one.
  EXPECT_THAT(*merged->humanReceipts,
              ElementsAre(ThreadHumanReceipt{kC, at("2024-05-01T10:00:00Z"),
                                             at("2024-05-01T11:00:00Z")}));
  EXPECT_EQ(merged->reactionCursor, 5);

  // With a reply target and preview of its own the fresh copy's preview wins (without a
  // target the reader reads no preview); a file replaces all the held files.
  const auto replaced = fold(std::string(R"({"id":"m1","reply_to":"m0","reply_preview":{"author":"Fresh","text":"y"},)") +
                             R"("content_blocks":[{"type":"attachment","attachment_id":")" + kB + R"("}]})",
                             page.context(true));
  EXPECT_EQ(replaced->replyPreview, ThreadReplyPreview::shown("Fresh", "y"));
  // The held file had another attachment id, so a size of 1 with the new id means replaced, not
  // appended.
  ASSERT_EQ(replaced->files.size(), 1u);
  EXPECT_EQ(replaced->files[0]["attachment_id"].string(), kB);
  EXPECT_EQ(replaced->askOwnerOffers, held.askOwnerOffers);  // no access lines: held offers
}

TEST(SnapshotMerge, OwnMessageKeepsItsDirectedPartAndLosesStaleDelivery) {
  const auto held = readOwn(
      R"({"id":"m1","role":"user","clientMessageKey":"k1","toolTrace":{"ownerDirected":)"
      R"({"messageId":"d1","group":true,"messages":[{"messageId":"d1"}],"recipientSessions":["a:b:c"]}},)"
      R"("staffDelivery":{"words":"Sent to Scout"}})");
  // Checks the starting point; without it the later expectation of no staffDelivery would also
  // pass if the held message never had one.
  ASSERT_EQ(held.staffDelivery, "Sent to Scout");
  ASSERT_TRUE(held.directedGroupComplete);
  const Held page({held});
  // Repeats neither the client key, the tool trace nor the delivery. The first two must be filled
  // from the held copy, while the delivery words must go.
  const auto merged = fold(R"({"id":"m1","role":"user","text":"edited"})", page.context(false));
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->staffDelivery, std::nullopt);
  EXPECT_EQ(merged->clientKey, "k1");
  EXPECT_EQ(merged->directedID, "d1");
  EXPECT_TRUE(merged->directedGroupComplete);
  EXPECT_THAT(merged->recipientSessions, ElementsAre("a:b:c"));
  EXPECT_EQ(merged->text, "edited");
}

// Folds every message of each snapshot in turn over the page, as a refresh does.
std::vector<ThreadMessage> refresh(std::vector<ThreadMessage> messages,
                                   const std::vector<std::string>& snapshots, bool shared) {
  // The next list is built from the snapshot's own items, so it takes their order, and a held
  // message the snapshot does not name is dropped.
  for (const auto& snapshot : snapshots) {
    // Rebuilt for each snapshot, so the second folds over what the first produced. It lives until
    // the end of the round, as the contexts made below point into it.
    const Held held(messages);
    std::vector<ThreadMessage> next;
    // Named so that the array walked below stays alive during the loop. The snapshot must be a
    // JSON array, since the pointer is dereferenced unchecked.
    const JSONValue items = JSONValue::parse(snapshot);
    for (const JSONValue& raw : *items.array()) {
      if (auto message = conversations_internal::mergeSnapshotMessage(raw, held.context(shared))) {
        next.push_back(std::move(*message));
      }
    }
    messages = std::move(next);
  }
  return messages;
}

TEST(SnapshotMerge, OverlappingSnapshotsLoseAndDuplicateNothing) {
  // Created before the folds so that it covers them as well as the page made at the end.
  ScopedContractRecorder contracts;
  const std::string first = std::string(R"([{"id":"m1","seq":1,"text":"a","human_receipts":[{"user_id":")") +
                            kB + R"(","read_at":"2024-05-01T11:00:00Z"}]},{"id":"m2","seq":2,"text":"b"}])";
  // An older copy of m1 arrives again beside m2 and m3, out of seq order.
  const std::string second = std::string(R"([{"id":"m3","seq":3,"text":"c"},{"id":"m2","seq":2,"text":"b2"},)") +
                             R"({"id":"m1","seq":1,"text":"a","human_receipts":[{"user_id":")" + kB +
                             R"(","delivered_at":"2024-05-01T10:00:00Z"}]}])";
  // Starts from no messages, so the first snapshot is taken as it is and the second one does the
  // overlapping.
  const auto messages = refresh({}, {first, second}, true);
  std::vector<std::string> ids;
  for (const auto& message : messages) ids.push_back(message.id);
  // Follows the second snapshot, not seq: m3 is new, m2 and m1 were held, and three ids in all
  // means none was doubled.
  EXPECT_THAT(ids, ElementsAre("m3", "m2", "m1"));
  // Sent with the same seq of 2 as before, yet the later text replaces "b".
  EXPECT_EQ(messages[1].text, "b2");
  ASSERT_TRUE(messages[2].humanReceipts);
  // The read time of the first snapshot survives the older copy.
  EXPECT_THAT(*messages[2].humanReceipts,
              ElementsAre(ThreadHumanReceipt{kB, at("2024-05-01T10:00:00Z"),
                                             at("2024-05-01T11:00:00Z")}));

  auto page = ThreadPage::make({.conversationID = "c1", .shared = true, .messages = messages});
  EXPECT_EQ(page.messages.size(), 3u);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
