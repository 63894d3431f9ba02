/*
 * Checks the two ways a group status is built: read() from a server answer and StoredForm from the
 * client's own saved JSON. read() takes snake_case or camelCase keys and gives no value when
 * something required is unusable. Decoding the stored form throws instead and accepts one set of
 * key names. Contributions are tested alone first and then as part of a whole status.
 */
#include "client/conversations/chat_group_status.h"

#include <gtest/gtest.h>
#include <string>
#include <cstdio>

#include "tests/client/conversations/reader_test_support.h"

namespace velto {
namespace {

// Upper case on purpose: the expected values repeat it unchanged, so reading must not alter the
// case of an id.
constexpr const char* kAgent = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";

TEST(ChatGroupStatusContribution, ReadsOneContribution) {
  using Contribution = ChatGroupStatus::Contribution;
  const std::string id = kAgent;
  struct Case {
    const char* name;
    std::string json;
    std::optional<Contribution> expected;
  };
  // The snake_case key wins by being present, even when its value is useless: agent_id 7 hides a
  // good agentId and fails the read, and a null selected_text hides selectedText and leaves no
  // text. A missing or non-string name falls back to the id. Names and texts keep their outer
  // spaces, and a state must match in exact case.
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
  // The second contribution has the id "b", which read() would refuse because it is no UUID; the
  // stored form does not repeat that check.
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
  // A version written as a string is refused here, although read() accepts "2" from a server
  // answer.
  EXPECT_THROW((void)StoredForm::decodeJSON<ChatGroupStatus>(
                   R"({"lead":"a","version":"1","coverage":"pending","contributions":[]})"),
               DecodingError);
}

TEST(ChatGroupStatus, ReadsAStatus) {
  const std::string agent = kAgent;
  const std::string other = "0f2504e0-4f89-41d3-9a0c-0305e82c3302";
  const auto contribution = [](const std::string& id) {
    return R"({"agent_id":")" + id + R"(","state":"offered"})";
  };
  const auto status = [&](const std::string& head, const std::string& contributions) {
    return "{" + head + R"(,"contributions":[)" + contributions + "]}";
  };
  // The version is a string here, and the full comparison at the end expects the number 2 from it.
  const std::string lead =
      R"("lead_agent_id":")" + agent + R"(","lead_version":"2","coverage":"complete")";
  ChatGroupStatus expected;
  expected.lead = agent;
  expected.version = 2;
  expected.coverage = "complete";
  expected.primary = "m1";
  expected.contributions = {ChatGroupStatus::Contribution{agent, agent, "offered", std::nullopt},
                            ChatGroupStatus::Contribution{other, other, "offered", std::nullopt}};
  std::string thousand;  // 1,000 contributions
  for (int i = 0; i < 1000; ++i) {
    char id[40];
    // Zero-padding to 12 digits completes the last group of the UUID, so 7 becomes 000000000007
    // and each id is well formed and distinct. The 36 characters and the terminator fit in 40
    // bytes.
    std::snprintf(id, sizeof id, "00000000-0000-0000-0000-%012d", i);
    thousand += (i ? "," : "") + contribution(id);
  }
  struct Case {
    const char* name;
    std::string json;
    bool reads;
  };
  // One bad or repeated contribution rejects the whole status and is not skipped. An empty list
  // reads, as the camelCase case shows, but a missing list does not. The limit is inclusive, with
  // 1,000 accepted and 1,001 refused, and the lowest version refused here is 0.
  const Case cases[] = {
      {"lead as a number hides a camelCase UUID",
       status(R"("lead_agent_id":7,"leadAgentId":")" + agent +
                  R"(","leadVersion":1,"coverage":"pending")",
              ""),
       false},
      {"camelCase keys", status(R"("leadAgentId":")" + agent +
                                    R"(","leadVersion":1,"coverage":"pending")",
                                ""),
       true},
      {"version 0",
       status(R"("lead_agent_id":")" + agent + R"(","lead_version":0,"coverage":"pending")", ""),
       false},
      {"another coverage", status(R"("lead_agent_id":")" + agent +
                                      R"(","lead_version":1,"coverage":"Complete")",
                                  ""),
       false},
      {"1,001 contributions", status(lead, thousand + "," + contribution(agent)), false},
      {"1,000 contributions", status(lead, thousand), true},
      {"the same contribution twice", status(lead, contribution(agent) + "," + contribution(agent)),
       false},
      {"an unreadable contribution", status(lead, contribution(agent) + R"(,{"state":"offered"})"),
       false},
      {"no contributions", "{" + lead + "}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChatGroupStatus::read(JSONValue::parse(c.json)).has_value(), c.reads);
  }
  EXPECT_EQ(ChatGroupStatus::read(JSONValue::parse(status(lead + R"(,"primary_message_id":"m1")",
                                                          contribution(agent) + "," +
                                                              contribution(other)))),
            expected);
  // The primary message is optional, so a number under the snake_case key does not fail the read.
  // It still hides the camelCase "m1", and the status ends up with no primary at all.
  const auto numbered = ChatGroupStatus::read(
      JSONValue::parse(status(lead + R"(,"primary_message_id":5,"primaryMessageId":"m1")", "")));
  ASSERT_TRUE(numbered);
  EXPECT_EQ(numbered->primary, std::nullopt);
}

}  // namespace
}  // namespace velto
