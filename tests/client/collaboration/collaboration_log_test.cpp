/*
 * Feeds JSON values straight to the static read functions of the activity log, the request receipt
 * and the repository suggestions, with no server involved. The cases separate two kinds of damage:
 * a flaw in the whole answer makes the read throw, while some flaws in an optional or single part
 * only drop that part. Small builders make a valid answer, and with and without then change one
 * member of it.
 */
#include "client/collaboration/collaboration_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/collaboration/collaboration_request_receipt.h"
#include "client/collaboration/collaboration_suggestions.h"
#include "tests/client/collaboration/collaboration_test_support.h"

namespace velto {
namespace {

using testing::unreadableAs;
using testing::with;
using testing::without;

// Encoding through JSONValue adds the quotes and any escapes, so the result can be spliced into
// JSON text as a string.
std::string quoted(const std::string& text) { return JSONValue(text).encoded(); }

// A log answer with `count` entries of kind "plan" at one time, every `odd`-th of kind "x".
JSONValue logJSON(int count, int odd = 0) {
  // Counting from 0, entry i is bad when i % odd equals odd - 1. With 100 entries and odd 33 those
  // are the entries 32, 65 and 98.
  std::string entries;
  for (int i = 0; i < count; ++i) {
    const bool bad = odd > 0 && i % odd == odd - 1;
    entries += (i ? "," : "") + std::string(R"({"at":"2024-05-01T10:20:30Z","kind":")") + (bad ? "x" : "plan") +
               R"(","entry":null})";
  }
  return JSONValue::parse(R"({"schema":"velto-collaboration-log/v1","entries":[)" + entries + "]}");
}

// An entry that does not read is left out and the rest of the log survives. An entry of null is a
// value and is kept, whereas a missing "entry" key drops the element.
TEST(CollaborationLog, SkipsEntriesThatDoNotRead) {
  const CollaborationLog log = CollaborationLog::read(logJSON(100, 33));
  // 100 entries less the three bad ones.
  ASSERT_EQ(log.entries.size(), 97u);
  EXPECT_EQ(log.entries[0].id, "plan|2024-05-01T10:20:30Z|0");
  // The last part of the id is the position in the answer, not in the list of kept entries: entry
  // 32 was dropped, so slot 32 holds the one from position 33. All entries share kind and time, so
  // only this number keeps their ids apart.
  EXPECT_EQ(log.entries[32].id, "plan|2024-05-01T10:20:30Z|33");
  EXPECT_TRUE(log.entries[0].entry.isNull());
  EXPECT_EQ(log.remaining, 0);

  // Everything optional here is out of range. The negative remaining becomes 0, and the cursor of
  // 513 characters and the progress with seq 0 are treated as absent.
  const JSONValue missing = JSONValue::parse(
      R"({"schema":"velto-collaboration-log/v1","entries":[{"at":"2024-05-01T10:20:30Z","kind":"ask"}],)"
      R"("read":{"remaining":-4,"nextCursor":)" + quoted(std::string(513, 'c')) + R"(},"progress":{"seq":0}})");
  const CollaborationLog empty = CollaborationLog::read(missing);
  EXPECT_TRUE(empty.entries.empty());
  EXPECT_EQ(empty.remaining, 0);
  EXPECT_EQ(empty.nextCursor, std::nullopt);
  EXPECT_EQ(empty.progress, std::nullopt);
  const CollaborationLog more = CollaborationLog::read(with(logJSON(0), "read", R"({"remaining":4,"nextCursor":"n"})"));
  EXPECT_EQ(more.remaining, 4);
  EXPECT_EQ(more.nextCursor, "n");
}

// Damage to the frame is not forgiven the way a bad entry is. With 101 entries the log is refused,
// not cut down to 100.
TEST(CollaborationLog, RefusesBadLogs) {
  for (const JSONValue& value : {logJSON(101), without(logJSON(1), "entries"),
                                 with(logJSON(1), "schema", R"("velto-collaboration-log/v2")")}) {
    EXPECT_THAT([&] { (void)CollaborationLog::read(value); }, unreadableAs("collaboration activity"));
  }
}

constexpr const char* kRequest = "msg-0123456789abcdef0123456789abcdef";

JSONValue receiptJSON() {
  return JSONValue::parse(std::string(R"({"schema":"velto-collaboration-request/v1","requestId":")") + kRequest +
                          R"(","text":"Please look","state":"answered","reply":{"text":"Done"},)"
                          R"("expiresAt":"2024-05-02T10:20:30Z"})");
}

// The reply object is flattened to its text, and an empty text counts as no reply. An overlong
// reply, by contrast, makes the whole receipt unreadable.
TEST(CollaborationRequestReceipt, ReadsAndRefuses) {
  const CollaborationRequestReceipt receipt = CollaborationRequestReceipt::read(receiptJSON(), kRequest);
  EXPECT_EQ(receipt.state, "answered");
  EXPECT_EQ(receipt.reply, "Done");
  EXPECT_TRUE(receipt.expiresAt.has_value());
  EXPECT_EQ(CollaborationRequestReceipt::read(with(receiptJSON(), "reply", R"({"text":""})"), kRequest).reply,
            std::nullopt);
  // The first id is well formed and differs from kRequest in its last digit only, so the receipt
  // is refused for belonging to another request.
  for (const JSONValue& value : {with(receiptJSON(), "requestId", R"("msg-0123456789abcdef0123456789abcdee")"),
                                 without(receiptJSON(), "text"),
                                 with(receiptJSON(), "text", quoted(std::string(80'001, 't'))),
                                 with(receiptJSON(), "reply", R"({"text":)" + quoted(std::string(64'001, 'r')) + "}")}) {
    EXPECT_THAT([&] { (void)CollaborationRequestReceipt::read(value, kRequest); },
                unreadableAs("collaboration request receipt"));
  }
}

// When a repository is suggested twice, the first one wins: r1 keeps "Scout" and "Other" is
// dropped. A label of 801 characters is lost, but its repository stays in the list.
TEST(CollaborationSuggestions, ReadsEachRepositoryOnce) {
  const CollaborationSuggestions suggestions = CollaborationSuggestions::read(JSONValue::parse(
      R"({"attached":["a"],"suggested":[{"repoId":"r1","agentLabel":"Scout"},{"repoId":"r2","agentLabel":)" +
      quoted(std::string(801, 'l')) + R"(},{"repoId":"r1","agentLabel":"Other"}]})"));
  EXPECT_EQ(suggestions.attached, std::vector<std::string>{"a"});
  ASSERT_EQ(suggestions.suggested.size(), 2u);
  EXPECT_EQ(suggestions.suggested[0], (CollaborationSuggestion{"r1", "Scout"}));
  EXPECT_EQ(suggestions.suggested[1], (CollaborationSuggestion{"r2", std::nullopt}));

  // The ids a0 to a200 are all different, so the list is refused for its length and not for a
  // duplicate.
  std::string attached201;
  for (int i = 0; i < 201; ++i) attached201 += (i ? ",\"a" : "\"a") + std::to_string(i) + "\"";
  // The plain literals are wrapped in std::string because the first element is one, and a braced
  // list in a range-for needs a single element type.
  for (const std::string& refused : {R"({"attached":[)" + attached201 + R"(],"suggested":[]})",
                                     std::string(R"({"attached":[1],"suggested":[]})"),
                                     std::string(R"({"attached":[""],"suggested":[]})"),
                                     std::string(R"({"attached":[],"suggested":[{"agentLabel":"x"}]})"),
                                     std::string(R"({"attached":[]})")}) {
    SCOPED_TRACE(refused);
    EXPECT_THAT([&] { (void)CollaborationSuggestions::read(JSONValue::parse(refused)); },
                unreadableAs("collaboration suggestions"));
  }
}

}  // namespace
}  // namespace velto
