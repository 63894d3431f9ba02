/*
 * Covers a ThreadReplier, which may describe a person, an agent or both: how an agent is
 * recognised, how the value is stored, and how one replier or a list is read from JSON. Reading
 * drops a field that is unusable and refuses the replier only when no field is left.
 */
#include "client/conversations/thread_replier.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/client/conversations/reader_test_support.h"

namespace velto {
namespace {

TEST(ThreadReplier, IsAgentWithAnAgentIdOrName) {
  EXPECT_FALSE((ThreadReplier{"u", "Ana", std::nullopt, std::nullopt}).isAgent());
  // Either agent field is enough by itself; a user id and name do not make an agent.
  EXPECT_TRUE((ThreadReplier{std::nullopt, std::nullopt, "a", std::nullopt}).isAgent());
  EXPECT_TRUE((ThreadReplier{std::nullopt, std::nullopt, std::nullopt, "Scout"}).isAgent());
}

TEST(ThreadReplier, StoredFormKeepsOnlyPresentKeys) {
  const ThreadReplier replier{"u", std::nullopt, std::nullopt, "Scout"};
  // Keys are written in alphabetical order, so agentName precedes userID although the user id is
  // the first field.
  EXPECT_EQ(StoredForm::encodeJSON(replier), R"({"agentName":"Scout","userID":"u"})");
  testing::expectRoundTrip(replier);
  EXPECT_EQ(StoredForm::decodeJSON<ThreadReplier>("{}"), ThreadReplier{});
}

TEST(ThreadReplier, ReadsOneReplier) {
  const std::string upper = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
  const std::string lower = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
  struct Case {
    const char* name;
    std::string json;
    std::optional<ThreadReplier> expected;
  };
  // Overlong names are dropped, not cut, so "Ana" survives beside an agent name of 201 characters.
  // A userId that is present but null still wins over user_id, which leaves nothing to read.
  const Case cases[] = {
      {"a person", R"({"userId":")" + upper + R"(","name":" Ana "})",
       ThreadReplier{lower, "Ana", std::nullopt, std::nullopt}},
      {"an agent in snake_case", R"({"agent_id":")" + upper + R"(","agent_name":"Scout"})",
       ThreadReplier{std::nullopt, std::nullopt, lower, "Scout"}},
      {"only a userId that is no UUID", R"({"userId":"ana"})", std::nullopt},
      {"a name of 321 characters", R"({"name":")" + std::string(321, 'n') + R"("})", std::nullopt},
      {"an agent name of 201 characters", R"({"name":"Ana","agentName":")" +
                                              std::string(201, 'n') + R"("})",
       ThreadReplier{std::nullopt, "Ana", std::nullopt, std::nullopt}},
      {"a null userId hides user_id", R"({"userId":null,"user_id":")" + upper + R"("})",
       std::nullopt},
      {"empty", "{}", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ThreadReplier::read(JSONValue::parse(c.json)), c.expected);
  }
}

TEST(ThreadReplier, ReadListKeepsThreeOfTheFirstSixteen) {
  // Twenty usable entries yield n0, n1 and n2, which shows the limit on results.
  std::string twenty = "[";
  for (int i = 0; i < 20; ++i) {
    twenty += std::string(i ? "," : "") + R"({"name":"n)" + std::to_string(i) + R"("})";
  }
  twenty += "]";
  const auto three = ThreadReplier::readList(JSONValue::parse(twenty));
  ASSERT_TRUE(three);
  ASSERT_EQ(three->size(), 3u);
  EXPECT_EQ(three->back().name, "n2");

  // Sixteen empty objects use up the window, so Ana in seventeenth place is not reached. The
  // result is an empty list, whereas a value that is not an array gives no list at all.
  std::string late = "[";
  for (int i = 0; i < 16; ++i) late += "{},";
  late += R"({"name":"Ana"}])";
  EXPECT_EQ(ThreadReplier::readList(JSONValue::parse(late)), std::vector<ThreadReplier>{});
  EXPECT_EQ(ThreadReplier::readList(JSONValue::parse(R"({"name":"Ana"})")), std::nullopt);
}

}  // namespace
}  // namespace velto
