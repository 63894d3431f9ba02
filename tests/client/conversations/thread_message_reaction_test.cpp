/*
 * Checks the reactions of a message, from a single emoji up to the whole list. isReactionEmoji
 * judges the text, readRow joins it with the IDs of the user and agent, and list puts the rows
 * together on an all-or-nothing rule: one bad row, a repeated actor or too many rows gives no
 * list. read follows list but throws where list gives nothing. The stored form skips these checks,
 * and valid tells afterwards whether a decoded value meets them.
 */
#include "client/conversations/thread_message_reaction.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/velto_error.h"
#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

constexpr const char* kUser = "0a0a0a0a-0000-4000-8000-000000000001";
constexpr const char* kAgent = "0b0b0b0b-0000-4000-8000-000000000002";

// The agent goes in as raw JSON, so callers pass null or a text with its own quotes, while emoji
// and user are quoted here. Nothing is escaped, so a text holding a quote or a control character
// would break the JSON.
std::string row(std::string_view emoji, std::string_view user, std::string_view agent) {
  return std::string(R"({"emoji":")") + std::string(emoji) + R"(","userId":")" +
         std::string(user) + R"(","agentId":)" + std::string(agent) + "}";
}

TEST(ThreadMessageReaction, ListReadsAbsentArraysAndRefusesTheRest) {
  // An absent value means no reactions and gives an empty list. A null that is present counts as
  // unreadable and gives none, so callers must keep the two apart.
  EXPECT_THAT(ThreadMessageReaction::list(std::nullopt), ::testing::Optional(::testing::IsEmpty()));
  EXPECT_EQ(ThreadMessageReaction::list(JSONValue::parse("null")), std::nullopt);
  EXPECT_EQ(ThreadMessageReaction::list(JSONValue::parse(R"("x")")), std::nullopt);

  // A person's own reaction and one of their agent are different actors.
  const auto both = ThreadMessageReaction::list(JSONValue::parse(
      "[" + row("👍", kUser, "null") + "," + row("🎉", kUser, std::string("\"") + kAgent + "\"") +
      "]"));
  ASSERT_TRUE(both);
  ASSERT_EQ(both->size(), 2u);
  // The identity is made of the user and either "person" or the agent's ID. The emoji has no part
  // in it, which is why two different emoji from one actor clash below.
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
      // Forty bytes leave room for the 36 characters of a UUID and the closing zero. Each row gets
      // its own user, so the length of the list decides the result and not a repeated actor.
      char user[40];
      std::snprintf(user, sizeof user, "0a0a0a0a-0000-4000-8000-%012d", i);
      items.push_back(JSONValue::parse(row("👍", user, "null")));
    }
    return ThreadMessageReaction::list(JSONValue(std::move(items)));
  };
  EXPECT_EQ(list(1000)->size(), 1000u);
  // One row too many refuses the list instead of cutting it to the first thousand.
  EXPECT_EQ(list(1001), std::nullopt);
}

TEST(ThreadMessageReaction, ReadRowFollowsItsKeyRules) {
  const std::string upper = "0A0A0A0A-0000-4000-8000-00000000000A";
  const auto read = [](const std::string& json) {
    return ThreadMessageReaction::readRow(JSONValue::parse(json));
  };
  const auto lowered = read(row("👍", upper, "null"));
  ASSERT_TRUE(lowered);
  // IDs are brought to lower case on reading, so one actor spelled in two ways gets the same
  // identity.
  EXPECT_EQ(lowered->userID, "0a0a0a0a-0000-4000-8000-00000000000a");
  EXPECT_EQ(lowered->agentID, std::nullopt);

  struct Case {
    const char* name;
    std::string json;
    bool reads;
  };
  // The agent key must be present, under either spelling, even when its value is null. For the
  // user the first present key decides: a userId of 5 refuses the row although user_id holds a
  // good ID. A name is treated in two ways: one of another kind is ignored, while a text of 321
  // characters refuses the row.
  const Case cases[] = {
      {"no agent key at all", std::string(R"({"emoji":"x","userId":")") + kUser + "\"}", false},
      {"snake agent key", std::string(R"({"emoji":"x","userId":")") + kUser + R"(","agent_id":null})",
       true},
      {"userId of another kind does not fall back",
       std::string(R"({"emoji":"x","userId":5,"user_id":")") + kUser + R"(","agentId":null})", false},
      {"sixteen scalars", row("abcdefghijklmnop", kUser, "null"), true},
      {"seventeen scalars", row("abcdefghijklmnopq", kUser, "null"), false},
      {"an emoji joined with U+200D", row("👩\u200d💻", kUser, "null"), true},
      {"a joiner between letters", row("a\u200db", kUser, "null"), false},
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

TEST(ThreadMessageReaction, EmojiSequencesAreReactions) {
  struct Case {
    const char* name;
    const char* emoji;
    bool reaction;
  };
  // Length counts Unicode scalars, joiners included. A family of four is four people and three
  // joiners, seven in all; two families and two thumbs make sixteen, which passes, and a third
  // thumb makes seventeen. A joiner needs a pictograph on each side, though a skin tone or
  // variation selector may follow the first. Tags need the black flag before them, at least one
  // tag, and the cancel tag at the end. Plain words such as "ok" pass too.
  const Case cases[] = {
      {"one pictograph", "\U0001F44D", true},
      {"a heart with its variation selector", "\u2764\uFE0F", true},
      {"a keycap", "1\uFE0F\u20E3", true},
      {"a skin tone", "\U0001F44D\U0001F3FD", true},
      {"a national flag", "\U0001F1EF\U0001F1F5", true},
      {"a person at a computer", "\U0001F469\u200D\U0001F4BB", true},
      {"a family of four", "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", true},
      {"a rainbow flag", "\U0001F3F3\uFE0F\u200D\U0001F308", true},
      {"an eye in a speech bubble", "\U0001F441\uFE0F\u200D\U0001F5E8\uFE0F", true},
      {"a skin tone and red hair", "\U0001F468\U0001F3FD\u200D\U0001F9B0", true},
      {"a heart on fire", "\u2764\uFE0F\u200D\U0001F525", true},
      {"the flag of England",
       "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F", true},
      {"a plain word", "ok", true},
      {"sixteen scalars of a family", "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"
                                      "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"
                                      "\U0001F44D\U0001F44D", true},
      {"seventeen scalars", "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"
                            "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"
                            "\U0001F44D\U0001F44D\U0001F44D", false},
      {"empty", "", false},
      {"a lone joiner", "\u200D", false},
      {"a joiner first", "\u200D\U0001F469", false},
      {"a joiner last", "\U0001F469\u200D", false},
      {"two joiners", "\U0001F469\u200D\u200D\U0001F4BB", false},
      {"a joiner after a letter", "a\u200D\U0001F4BB", false},
      {"a joiner before a letter", "\U0001F469\u200Da", false},
      {"a joiner after a skin tone alone", "\U0001F3FD\u200D\U0001F4BB", false},
      {"a direction mark", "\U0001F44D\u200E", false},
      {"a soft hyphen", "\U0001F44D\u00AD", false},
      {"a zero-width space", "\U0001F44D\u200B", false},
      {"a tab", "\U0001F44D\t", false},
      {"tags without the black flag", "\U0001F44D\U000E0067\U000E007F", false},
      {"tags never closed", "\U0001F3F4\U000E0067\U000E0062", false},
      {"a cancel tag alone", "\U0001F3F4\U000E007F", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ThreadMessageReaction::isReactionEmoji(c.emoji), c.reaction);
    // Built from values instead of JSON text, so the tab needs no escaping. The agent key is there
    // with a null value, as readRow requires, which leaves the emoji as the one part that can
    // refuse the row.
    const JSONValue object(
        JSONValue::Object{{"emoji", c.emoji}, {"userId", kUser}, {"agentId", JSONValue()}});
    EXPECT_EQ(ThreadMessageReaction::readRow(object).has_value(), c.reaction);
  }
  // One joined emoji among others keeps the whole list.
  const auto list = ThreadMessageReaction::list(JSONValue::parse(
      "[" + row("\U0001F44D", kUser, "null") + "," +
      row("\U0001F469\u200D\U0001F4BB", kUser, std::string("\"") + kAgent + "\"") + "]"));
  ASSERT_TRUE(list);
  // Both rows have the same user, but the second belongs to an agent, so they don't clash as one
  // actor.
  EXPECT_EQ(list->size(), 2U);
}

TEST(ThreadMessageReaction, ReadFailsWhereListGivesNone) {
  ScopedContractRecorder contracts;
  EXPECT_EQ(ThreadMessageReaction::read(JSONValue::parse("[" + row("x", kUser, "null") + "]")).size(),
            1U);
  EXPECT_TRUE(ThreadMessageReaction::read(std::nullopt).empty());
  // Caught by hand so that the error itself can be compared, not just its type.
  try {
    (void)ThreadMessageReaction::read(JSONValue::parse("null"));
    // Reached when read returns instead of throwing; without it that would pass unnoticed.
    ADD_FAILURE() << "read";
  } catch (const VeltoError& error) {
    EXPECT_EQ(error, VeltoError::unreadable("message reactions"));
  }
  // Unreadable input is an ordinary error to the caller, not a broken contract.
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

TEST(ThreadMessageReaction, StoredFormKeepsValuesUnchecked) {
  testing::expectRoundTrip(ThreadMessageReaction{"👍", kUser, kAgent, "Ann", "Scout"});
  // The agent and both names are left out and still decode, since they are optional. An empty
  // emoji and a bad ID come through as stored, and valid is what reports them.
  const auto stored = StoredForm::decodeJSON<ThreadMessageReaction>(
      R"({"emoji":"","userID":"NOT-A-UUID"})");
  EXPECT_FALSE(stored.valid());
  // The ID keeps its capitals: the lowering done by readRow does not happen on decoding.
  EXPECT_EQ(stored.userID, "NOT-A-UUID");
}

}  // namespace
}  // namespace velto
