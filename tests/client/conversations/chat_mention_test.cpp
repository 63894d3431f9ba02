/*
 * Checks the value that says who a chat message mentions: a person, an agent or the own assistant.
 * Factories build it and report broken arguments as contract violations, `isValid` judges whether
 * the fields fit the kind, and decoding stored JSON enforces the same fit by throwing. The
 * recorder in each test shows which of these paths reports and which stays silent.
 */
#include "client/conversations/chat_mention.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = ChatMention::Kind;

constexpr const char* kUpper = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
constexpr const char* kLower = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

// Keeps the messages in the order they were recorded, so tests can also pin the order of the
// checks.
std::vector<std::string> phrases(const ScopedContractRecorder& contracts) {
  std::vector<std::string> out;
  for (const auto& violation : contracts.violations()) out.push_back(violation.message());
  return out;
}

TEST(ChatMention, FactoriesFillTheirKindAndLowerTheAgent) {
  ScopedContractRecorder contracts;
  const ChatMention agent = ChatMention::agent(kUpper, kUpper);
  // Only the agent id is lowered; the device id keeps its upper case.
  EXPECT_EQ(agent, (ChatMention{Kind::agent, std::nullopt, kLower, kUpper}));
  EXPECT_TRUE(agent.isValid());
  // A default-made mention equals the own assistant with no agent.
  EXPECT_EQ(ChatMention::ownVelto(std::nullopt), (ChatMention{}));
  EXPECT_TRUE(ChatMention::person("u1").isValid());
  EXPECT_THAT(phrases(contracts), IsEmpty());
}

TEST(ChatMention, BrokenArgumentsAreReportedAndStillMade) {
  ScopedContractRecorder contracts;
  // 41 characters is one past the longest user id that `IsValid` accepts. The value is still
  // returned with its id intact, so callers must look at `isValid`.
  const ChatMention person = ChatMention::person(std::string(41, 'u'));
  EXPECT_EQ(person.userId, std::string(41, 'u'));
  EXPECT_FALSE(person.isValid());
  const ChatMention agent = ChatMention::agent("agent-7", "laptop");
  EXPECT_EQ(agent.agentId, "agent-7");
  EXPECT_FALSE(agent.isValid());
  (void)ChatMention::make(Kind::ownVelto, "u1", "a1", std::nullopt);
  // One message comes from the person, two from the agent, where the device is checked before the
  // id, and two from `make`, where the fit of the fields is checked before the id "a1".
  EXPECT_THAT(phrases(contracts),
              ElementsAre("a person by their user id", "a machine is an exact device UUID",
                          "an agent by Core's id", "the fields the kind takes",
                          "an agent by Core's id"));
}

TEST(ChatMention, IsValid) {
  ScopedContractRecorder contracts;
  // Rows are filled field by field, in the order kind, user, agent, device. This goes around the
  // factories, so combinations they would report can be built.
  struct Case {
    const char* name;
    ChatMention mention;
    bool valid;
  };
  const Case cases[] = {
      {"person with a device", {Kind::person, "u1", std::nullopt, kUpper}, true},
      {"person with a device that is no UUID", {Kind::person, "u1", std::nullopt, "d1"}, false},
      {"person with 40 characters", {Kind::person, std::string(40, 'u'), std::nullopt, {}}, true},
      {"person with an empty id", {Kind::person, "", std::nullopt, std::nullopt}, false},
      {"person with an agent", {Kind::person, "u1", kLower, std::nullopt}, false},
      {"agent without its id", {Kind::agent, std::nullopt, std::nullopt, std::nullopt}, false},
      {"agent with a user", {Kind::agent, "u1", kUpper, std::nullopt}, false},
      {"own assistant with an agent", {Kind::ownVelto, std::nullopt, kLower, std::nullopt}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.mention.isValid(), c.valid);
  }
}

TEST(ChatMention, WireForm) {
  ScopedContractRecorder contracts;
  EXPECT_EQ(StoredForm::encodeJSON(StoredForm::decodeJSON<ChatMention>(R"({"kind":"own_velto"})")),
            R"({"kind":"own_velto"})");
  // Decoding lowers the agent id too, so stored upper-case ids compare equal to ones made by the
  // factory.
  EXPECT_EQ(StoredForm::decodeJSON<ChatMention>(
                std::string(R"({"kind":"agent","agentId":")") + kUpper + R"("})"),
            ChatMention::agent(kLower, std::nullopt));
  testing::expectRoundTrip(ChatMention::person("u1"));
  // Each mention has a known kind with a field that is missing, extra or malformed. The error is
  // placed at "kind" whichever field is at fault.
  for (const char* json : {R"({"kind":"person","userId":"u1","agentId":"3f2504e0-4f89-41d3-9a0c-0305e82c3301"})",
                           R"({"kind":"agent"})", R"({"kind":"person"})",
                           R"({"kind":"own_velto","deviceId":"laptop"})"}) {
    testing::expectDecodingError<ChatMention>(json, DecodingError::Kind::dataCorrupted, "kind",
                                              "a mention's fields do not fit its kind");
  }
  // The fields would fit a person; only the capital letter makes the kind unknown.
  EXPECT_THROW((void)StoredForm::decodeJSON<ChatMention>(R"({"kind":"Person","userId":"u"})"),
               DecodingError);
  // Bad stored data throws but is not recorded as a broken contract.
  EXPECT_THAT(phrases(contracts), IsEmpty());
}

TEST(ChatMention, HashAgreesWithEquality) {
  const std::unordered_set<ChatMention> set{ChatMention::person("u1"), ChatMention::person("u1"),
                                            ChatMention::ownVelto(kLower),
                                            ChatMention::ownVelto(std::nullopt)};
  // The repeated person collapses, while the two own-assistant mentions differ in their agent:
  // four entries leave three.
  EXPECT_EQ(set.size(), 3u);
}

}  // namespace
}  // namespace velto
