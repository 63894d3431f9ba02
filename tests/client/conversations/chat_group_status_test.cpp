#include "client/conversations/chat_group_status.h"

#include <gtest/gtest.h>

#include "tests/client/conversations/reader_test_support.h"

namespace velto {
namespace {

constexpr const char* kAgent = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";

TEST(ChatGroupStatusContribution, ReadsOneContribution) {
  using Contribution = ChatGroupStatus::Contribution;
  const std::string id = kAgent;
  struct Case {
    const char* name;
    std::string json;
    std::optional<Contribution> expected;
  };
  const Case cases[] = {
      {"named and selected",
       R"({"agent_id":")" + id + R"(","state":"selected","name":" Scout ","selected_text":" yes "})",
       Contribution{id, " Scout ", "selected", " yes "}},
      {"camelCase id, no name", R"({"agentId":")" + id + R"(","state":"pickup"})",
       Contribution{id, id, "pickup", std::nullopt}},
      {"name not a string", R"({"agentId":")" + id + R"(","state":"offered","name":5})",
       Contribution{id, id, "offered", std::nullopt}},
      {"first present id key decides",
       R"({"agent_id":7,"agentId":")" + id + R"(","state":"pending"})", std::nullopt},
      {"snake selected text null hides camelCase",
       R"({"agent_id":")" + id + R"(","state":"selected","selected_text":null,"selectedText":"x"})",
       Contribution{id, id, "selected", std::nullopt}},
      {"camelCase selected text", R"({"agent_id":")" + id + R"(","state":"selected","selectedText":"x"})",
       Contribution{id, id, "selected", "x"}},
      {"state in another case", R"({"agent_id":")" + id + R"(","state":"Selected"})", std::nullopt},
      {"unknown state", R"({"agent_id":")" + id + R"(","state":"done"})", std::nullopt},
      {"id not a UUID", R"({"agent_id":"scout","state":"pending"})", std::nullopt},
      {"empty object", "{}", std::nullopt},
      {"array", "[]", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const JSONValue value = JSONValue::parse(c.json);
    EXPECT_EQ(Contribution::read(value), c.expected);
  }
}

TEST(ChatGroupStatus, StoredFormRoundTripsAndRequiresItsKeys) {
  const ChatGroupStatus status{kAgent, 3, "complete", "m-1",
                               {{kAgent, "Scout", "selected", "yes"}, {"b", "b", "pending", std::nullopt}}};
  testing::expectRoundTrip(status);
  testing::expectRoundTrip(ChatGroupStatus{kAgent, 1, "pending", std::nullopt, {}});
  const JSONValue stored = StoredForm::encode(status);
  const auto& contributions = *stored["contributions"].array();
  EXPECT_FALSE(contributions[1]["selectedText"]);
  EXPECT_EQ(contributions[0]["selectedText"].string(), "yes");

  testing::expectDecodingError<ChatGroupStatus>(
      R"({"lead":"a","version":1,"coverage":"pending"})", DecodingError::Kind::keyNotFound, "",
      "No value associated with key \"contributions\".");
  EXPECT_THROW((void)StoredForm::decodeJSON<ChatGroupStatus>(
                   R"({"lead":"a","version":"1","coverage":"pending","contributions":[]})"),
               DecodingError);
}

}  // namespace
}  // namespace velto
