#include "client/conversations/chat_mention.h"

#include <gtest/gtest.h>

#include <string>

#include "client/conversations/chat_context_chip.h"
#include "client/core/json_value.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

constexpr const char* kUpper = "AAAAAAAA-1111-2222-3333-444444444444";
constexpr const char* kLower = "aaaaaaaa-1111-2222-3333-444444444444";
const std::string kDigest(64, 'a');

class ChatMentionTest : public ContractRecorderTest {};

TEST_F(ChatMentionTest, FactoriesAndValidity) {
  const ChatMention agent = ChatMention::agent(kUpper);
  EXPECT_EQ(agent.agentId, kLower);
  EXPECT_TRUE(agent.isValid());
  EXPECT_TRUE(contracts.violations().empty());

  const ChatMention longName = ChatMention::person(std::string(41, 'u'));
  EXPECT_FALSE(longName.isValid());
  ASSERT_EQ(contracts.violations().size(), 1u);
  EXPECT_EQ(contracts.violations()[0].message(), "a person by their user id");

  EXPECT_TRUE(ChatMention(ChatMention::Kind::person, "u1", std::nullopt, kLower).isValid());
  EXPECT_FALSE(ChatMention(ChatMention::Kind::person, "u1", std::nullopt, "desk").isValid());
}

TEST_F(ChatMentionTest, WireForm) {
  const ChatMention own = StoredForm::decode<ChatMention>(JSONValue::parse(R"({"kind":"own_velto"})"));
  EXPECT_EQ(StoredForm::encodeJSON(own), R"({"kind":"own_velto"})");
  for (const char* bad : {R"({"kind":"person","userId":"u","agentId":"x"})", R"({"kind":"agent"})"}) {
    SCOPED_TRACE(bad);
    try {
      (void)StoredForm::decode<ChatMention>(JSONValue::parse(bad));
      ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.debugDescription(), "a mention's fields do not fit its kind");
    }
  }
}

TEST_F(ChatMentionTest, ChipsAreProjectsOrExactOriginals) {
  const std::string original = R"({"title":"T","artifactId":"a","artifactVersionId":"v",)"
                               R"("manifestRevision":1,"manifestHash":")";
  struct Case {
    std::string json;
    bool decodes;
  };
  const Case cases[] = {
      {R"({"title":"P","projectId":"p","viewVersionId":")" + std::string(100, 'v') + R"("})", true},
      {R"({"title":"P","projectId":"p","viewVersionId":")" + std::string(101, 'v') + R"("})", false},
      {R"({"title":"P","projectId":"p","manifestRevision":1})", false},
      {R"({"title":"  ","projectId":"p"})", false},
      {original + std::string(64, 'A') + R"("})", true},
      {original + std::string(63, 'a') + R"(g"})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      const auto chip = StoredForm::decode<ChatContextChip>(JSONValue::parse(c.json));
      EXPECT_TRUE(c.decodes);
      const JSONValue wire = chip.wire();
      EXPECT_FALSE(wire.object()->contains("title"));
    } catch (const DecodingError& error) {
      EXPECT_FALSE(c.decodes);
      EXPECT_EQ(error.debugDescription(), "a chip is a project or an exact original");
    }
  }
  EXPECT_EQ(ChatContextChip::original("a", "v", 1, kDigest, "T").id(), "original:a:v");
}

TEST_F(ChatMentionTest, ChipAboutAReference) {
  ThreadReference reference{ThreadReference::Artifact{kLower, kLower}, "   ", std::nullopt, 2,
                            kDigest, false};
  const auto chip = ChatContextChip::about(reference);
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->title, "Original");
  EXPECT_EQ(chip->manifestRevision, 2);
  reference.manifestHash.reset();
  EXPECT_FALSE(ChatContextChip::about(reference));
  EXPECT_FALSE(ChatContextChip::about(
      ThreadReference{ThreadReference::Job{kLower}, "J", std::nullopt, 1, kDigest, false}));
}

}  // namespace
}  // namespace velto
