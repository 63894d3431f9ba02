#include "client/conversations/thread_message_reaction.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/client/conversations/reader_test_support.h"

namespace velto {
namespace {

constexpr const char* kUser = "0a0a0a0a-0000-4000-8000-000000000001";
constexpr const char* kAgent = "0b0b0b0b-0000-4000-8000-000000000002";

std::string row(std::string_view emoji, std::string_view user, std::string_view agent) {
  return std::string(R"({"emoji":")") + std::string(emoji) + R"(","userId":")" +
         std::string(user) + R"(","agentId":)" + std::string(agent) + "}";
}

TEST(ThreadMessageReaction, ListReadsAbsentArraysAndRefusesTheRest) {
  EXPECT_THAT(ThreadMessageReaction::list(std::nullopt), ::testing::Optional(::testing::IsEmpty()));
  EXPECT_EQ(ThreadMessageReaction::list(JSONValue::parse("null")), std::nullopt);
  EXPECT_EQ(ThreadMessageReaction::list(JSONValue::parse(R"("x")")), std::nullopt);

  // A person's own reaction and one of their agent are different actors.
  const auto both = ThreadMessageReaction::list(JSONValue::parse(
      "[" + row("👍", kUser, "null") + "," + row("🎉", kUser, std::string("\"") + kAgent + "\"") +
      "]"));
  ASSERT_TRUE(both);
  ASSERT_EQ(both->size(), 2u);
  EXPECT_EQ((*both)[0].identity(), std::string(kUser) + ":person");
  EXPECT_EQ((*both)[1].identity(), std::string(kUser) + ":" + kAgent);

  // Two of the same actor, or one unreadable row, spoil the whole list.
  EXPECT_EQ(ThreadMessageReaction::list(
                JSONValue::parse("[" + row("👍", kUser, "null") + "," + row("🎉", kUser, "null") + "]")),
            std::nullopt);
  EXPECT_EQ(ThreadMessageReaction::list(
                JSONValue::parse("[" + row("👍", kUser, "null") + R"(,{"emoji":"x"}])")),
            std::nullopt);
}

TEST(ThreadMessageReaction, ListIsBoundedAtOneThousand) {
  const auto list = [](int count) {
    JSONValue::Array items;
    for (int i = 0; i < count; ++i) {
      char user[40];
      std::snprintf(user, sizeof user, "0a0a0a0a-0000-4000-8000-%012d", i);
      items.push_back(JSONValue::parse(row("👍", user, "null")));
    }
    return ThreadMessageReaction::list(JSONValue(std::move(items)));
  };
  EXPECT_EQ(list(1000)->size(), 1000u);
  EXPECT_EQ(list(1001), std::nullopt);
}

TEST(ThreadMessageReaction, ReadRowFollowsItsKeyRules) {
  const std::string upper = "0A0A0A0A-0000-4000-8000-00000000000A";
  const auto read = [](const std::string& json) {
    return ThreadMessageReaction::readRow(JSONValue::parse(json));
  };
  const auto lowered = read(row("👍", upper, "null"));
  ASSERT_TRUE(lowered);
  EXPECT_EQ(lowered->userID, "0a0a0a0a-0000-4000-8000-00000000000a");
  EXPECT_EQ(lowered->agentID, std::nullopt);

  struct Case {
    const char* name;
    std::string json;
    bool reads;
  };
  const Case cases[] = {
      {"no agent key at all", std::string(R"({"emoji":"x","userId":")") + kUser + "\"}", false},
      {"snake agent key", std::string(R"({"emoji":"x","userId":")") + kUser + R"(","agent_id":null})",
       true},
      {"userId of another kind does not fall back",
       std::string(R"({"emoji":"x","userId":5,"user_id":")") + kUser + R"(","agentId":null})", false},
      {"sixteen scalars", row("abcdefghijklmnop", kUser, "null"), true},
      {"seventeen scalars", row("abcdefghijklmnopq", kUser, "null"), false},
      {"zero-width joiner", row("👩\u200d💻", kUser, "null"), false},
      {"agent id not a UUID", row("x", kUser, "\"a1\""), false},
      {"name of 321 characters",
       std::string(R"({"emoji":"x","agentId":null,"userId":")") + kUser + R"(","name":")" +
           std::string(321, 'n') + "\"}",
       false},
      {"name of another kind is no name",
       std::string(R"({"emoji":"x","agentId":null,"userId":")") + kUser + R"(","name":7})", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read(c.json).has_value(), c.reads) << c.name;
  }
}

TEST(ThreadMessageReaction, StoredFormKeepsValuesUnchecked) {
  testing::expectRoundTrip(ThreadMessageReaction{"👍", kUser, kAgent, "Ann", "Scout"});
  const auto stored = StoredForm::decodeJSON<ThreadMessageReaction>(
      R"({"emoji":"","userID":"NOT-A-UUID"})");
  EXPECT_FALSE(stored.valid());
  EXPECT_EQ(stored.userID, "NOT-A-UUID");
}

}  // namespace
}  // namespace velto
