#include "client/conversations/retained_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

std::string attachment(int n, const std::string& key = "attachment_id") {
  char id[64];
  std::snprintf(id, sizeof id, "3f2504e0-4f89-41d3-9a0c-0305e82c33%02d", n);
  return R"({"type":"attachment","n":)" + std::to_string(n) + R"(,")" + key + R"(":")" + id + "\"}";
}

TEST(RetainedFiles, KeepsTheFirstFiveWithUUIDs) {
  ScopedContractRecorder contracts;
  const std::string json = "[" + std::string(R"({"type":"attachment","attachment_id":"nope"},)") +
                           attachment(1) + "," + R"({"type":"image"},)" + attachment(2) + "," +
                           attachment(3) + "," + attachment(4) + "," + attachment(5) + "," +
                           attachment(6) + "]";
  const auto files = readRetainedFiles(testing::blocks(json));
  ASSERT_EQ(files.size(), 5U);
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i]["n"].intValue(), static_cast<std::int64_t>(i + 1));
  }
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

TEST(RetainedFiles, RewritesKeysToSnakeCase) {
  const auto files = readRetainedFiles(testing::blocks(
      "[" + attachment(7, "attachmentId") +
      R"(,{"type":"attachment","attachment_id":"3F2504E0-4F89-41D3-9A0C-0305E82C3399","fileName":"A.pdf","meta":{"sizeBytes":3}}])"));
  ASSERT_EQ(files.size(), 2U);
  EXPECT_EQ(files[0]["attachment_id"].string(), "3f2504e0-4f89-41d3-9a0c-0305e82c3307");
  EXPECT_FALSE(files[0]["attachmentId"]);
  // The id keeps its letter case; keys are rewritten at every depth, values never.
  EXPECT_EQ(files[1]["attachment_id"].string(), "3F2504E0-4F89-41D3-9A0C-0305E82C3399");
  EXPECT_EQ(files[1]["file_name"].string(), "A.pdf");
  EXPECT_EQ(files[1]["meta"]["size_bytes"].intValue(), 3);
}

TEST(JSONValueSnakeCasing, RewritesEveryKey) {
  struct Case {
    const char* key;
    const char* snake;
  };
  const Case cases[] = {
      {"readAt", "read_at"},     {"messageID", "message_i_d"}, {"URL", "_u_r_l"},
      {"Id", "_id"},             {"read_at", "read_at"},       {"already_snake", "already_snake"},
      {"\u00DCber", "_\u00FCber"}, {"x1Y2", "x1_y2"},          {"", ""},
      // A capital with a combining mark is one upper-case character.
      {"aA\u0301b", "a_a\u0301b"},
      // Upper case by property, without a lower-case form of its own.
      {"x\U0001D400", "x_\U0001D400"},
      {"\u24B6", "_\u24D0"},
      // Title case and caseless letters stay.
      {"\u01C5z", "\u01C5z"},   {"\u65E5\u672C", "\u65E5\u672C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const JSONValue object(JSONValue::Object{{c.key, "ReadAt"}});
    const JSONValue rewritten = object.snakeCasingKeys();
    ASSERT_EQ(rewritten.object()->size(), 1U);
    EXPECT_EQ(rewritten.object()->begin()->key(), c.snake);
    EXPECT_EQ(rewritten[c.snake].string(), "ReadAt");
  }
  const JSONValue nested = JSONValue::parse(R"([{"outerKey":[{"innerKey":"KeepMe"}]},"StringValue",3])");
  EXPECT_EQ(nested.snakeCasingKeys(),
            JSONValue::parse(R"([{"outer_key":[{"inner_key":"KeepMe"}]},"StringValue",3])"));
}

TEST(JSONValueSnakeCasing, ACollisionKeepsOneMember) {
  const JSONValue both = JSONValue::parse(R"({"readAt":1,"read_at":2,"aB":3,"a_b":4})");
  const JSONValue rewritten = both.snakeCasingKeys();
  EXPECT_EQ(rewritten.object()->size(), 2U);
  EXPECT_EQ(rewritten["read_at"].intValue(), 2);
  EXPECT_EQ(rewritten["a_b"].intValue(), 4);
}

}  // namespace
}  // namespace velto
