/*
 * Checks the rewriting of object keys to snake case at every depth, with string values left as
 * they are, and what remains when two keys become the same.
 */
#include <gtest/gtest.h>

#include "client/core/json_value.h"

namespace velto {
namespace {

TEST(JSONValueSnakeCasing, RewritesEveryKey) {
  struct Case {
    const char* key;
    const char* snake;
  };
  // Each capital gets its own underscore, even at the start or in a run: "messageID" becomes
  // "message_i_d" and "URL" becomes "_u_r_l".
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
    // The value looks like a key that would be rewritten, so a change to values would show.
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
  // "readAt" and "read_at" both end as "read_at". The member already spelled that way is kept,
  // giving 2, and likewise 4 for "a_b".
  const JSONValue both = JSONValue::parse(R"({"readAt":1,"read_at":2,"aB":3,"a_b":4})");
  const JSONValue rewritten = both.snakeCasingKeys();
  EXPECT_EQ(rewritten.object()->size(), 2U);
  EXPECT_EQ(rewritten["read_at"].intValue(), 2);
  EXPECT_EQ(rewritten["a_b"].intValue(), 4);
}

}  // namespace
}  // namespace velto
