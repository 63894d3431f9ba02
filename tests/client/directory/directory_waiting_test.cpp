#include "client/directory/directory_waiting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/directory/archive_answer.h"
#include "client/core/velto_error.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

TEST(DirectoryWaitingTotal, ReadsOnlyValidCountsAsKnown) {
  ScopedContractRecorder contracts;
  const struct {
    const char* json;
    std::optional<DirectoryWaitingTotal> total;
  } cases[] = {
      {"[]", std::nullopt},
      {R"({"count":1000001,"known":true})", DirectoryWaitingTotal(false, 0, 0, 14, false)},
      {R"({"count":"5","known":true})", DirectoryWaitingTotal(false, 0, 0, 14, false)},
      {R"({"count":5,"known":true,"older":"9","olderDays":30,"truncated":true})",
       DirectoryWaitingTotal(true, 5, 5, 30, true)},
      {R"({"count":5,"known":"true","older":-2,"olderDays":366})",
       DirectoryWaitingTotal(false, 5, 0, 14, false)},
      {R"({"count":0,"known":true,"olderDays":0})", DirectoryWaitingTotal(true, 0, 0, 14, false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(DirectoryWaitingTotal::read(JSONValue::parse(c.json)), c.total);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectoryWaiting, ReadsRowsWithTheirRules) {
  ScopedContractRecorder contracts;
  const std::string base = R"("key":"k1","where":"Team","conversationId":"c1")";
  const struct {
    std::string json;
    std::optional<std::int64_t> count;  // none: skipped
    std::int64_t older;
    const char* kind;
  } cases[] = {
      {"{" + base + R"(,"count":"3"})", 3, 0, "velto"},
      {"{" + base + R"(,"count":0})", std::nullopt, 0, ""},
      {R"({"key":"k","conversationId":"c","count":1})", std::nullopt, 0, ""},
      {R"({"key":"k","where":"w","count":1})", std::nullopt, 0, ""},
      {R"({"key":")" + std::string(261, 'k') + R"(","where":"w","spaceId":"s","count":1})",
       std::nullopt, 0, ""},
      {"{" + base + R"(,"count":5,"older":9,"kind":"conversation"})", 5, 5, "conversation"},
      {"{" + base + R"(,"count":5,"older":-2,"kind":" "})", 5, 0, "velto"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json.substr(0, 80));
    const auto row = DirectoryWaiting::read(JSONValue::parse(c.json));
    ASSERT_EQ(row.has_value(), c.count.has_value());
    if (!row) continue;
    EXPECT_EQ(row->count, *c.count);
    EXPECT_EQ(row->older, c.older);
    EXPECT_EQ(row->kind, c.kind);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectoryWaitingItem, ReadsTheCardOrRecordBehindARow) {
  ScopedContractRecorder contracts;
  const std::string card201(201, 'c');
  const struct {
    std::string json;
    std::optional<std::string> source;  // none: no item
  } cases[] = {
      {R"({"id":"i1","edgeRef":"e1"})", "edge"},
      {R"({"id":"i1","cardId":"c1"})", "core"},
      {R"({"id":"i1","cardId":"c1","source":" lab "})", "lab"},
      {R"({"id":"i1","cardId":")" + card201 + R"("})", std::nullopt},
      {R"({"id":"i1","cardId":")" + card201 + R"(","edgeRef":"e"})", "edge"},
      {R"({"cardId":"c1"})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json.substr(0, 80));
    const auto item = DirectoryWaitingItem::read(JSONValue::parse(c.json));
    ASSERT_EQ(item.has_value(), c.source.has_value());
    if (item) {
      EXPECT_EQ(item->source, *c.source);
    }
  }

  std::string actions = R"([{"label":"no way"})";
  for (int i = 0; i < 9; ++i) actions += R"(,{"label":"Open","open":"/spaces"})";
  actions += "]";
  const auto item = DirectoryWaitingItem::read(JSONValue::parse(
      R"({"id":"i1","cardId":"c1","kind":")" + std::string(81, 'k') + R"(","actions":)" +
      actions + R"(,"waitingId":"w1","who":")" + std::string(201, 'w') +
      R"(","board":{"spaceId":"01ARZ3NDEKTSV4RRFFQ69G5FAV",)"
      R"("itemId":"3F2504E0-4F89-41D3-9A0C-0305E82C3301"}})"));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->kind, "card");
  ASSERT_TRUE(item->actions);
  EXPECT_EQ(item->actions->size(), 7u);  // the first 8 looked at, one unreadable
  EXPECT_EQ(item->key(), "w1");
  EXPECT_FALSE(item->who);
  ASSERT_TRUE(item->board);
  EXPECT_EQ(item->board->itemID, "3f2504e0-4f89-41d3-9a0c-0305e82c3301");

  const auto row = DirectoryWaiting::read(JSONValue::parse(
      R"({"key":"k","where":"w","spaceId":"s","count":1,"item":{"id":"i","cardId":")" +
      card201 + R"("}})"));
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->item);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ArchiveAnswer, ReadsTheDirectionAskedFor) {
  ScopedContractRecorder contracts;
  for (const char* json : {R"({"archived":"true"})", R"({"archived":false})", "{}", "[]"}) {
    SCOPED_TRACE(json);
    const auto error =
        testing::failureOf<VeltoError>([&] { (void)ArchiveAnswer::read(JSONValue::parse(json), true); });
    ASSERT_TRUE(error);
    EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unreadable,
                                     "Velto's answer to velto_conversation_archive couldn't be "
                                     "read. This app may need an update."));
  }
  const struct {
    std::string json;
    bool archived;
    ArchiveAnswer expected;
  } cases[] = {
      {R"({"archived":false,"archiveVersion":"v1","rowKey":" space:s1 "})", false,
       ArchiveAnswer(false, "space:s1", std::nullopt)},
      {R"({"archived":true,"archiveVersion":")" + std::string(81, 'v') + R"(","rowKey":"velto"})",
       true, ArchiveAnswer(true, std::nullopt, std::nullopt)},
      {R"({"archived":true,"archiveVersion":12,"rowKey":"guest:)" + std::string(75, 'g') + R"("})",
       true, ArchiveAnswer(true, std::nullopt, "12")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json.substr(0, 80));
    EXPECT_EQ(ArchiveAnswer::read(JSONValue::parse(c.json), c.archived), c.expected);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
