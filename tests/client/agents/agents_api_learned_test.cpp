/*
 * Covers what an agent has learned: listing it, correcting or forgetting a fact, and marking a
 * message as feedback. The first test fixes the exact JSON of each tool call, including
 * idempotency keys that are built from the arguments, so repeating the same call repeats its key.
 * The digest that ends a correction's key is then pinned by itself. The last two tests cover
 * arguments that are refused before sending and how answers are read, from full ones to ones that
 * must throw.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/agents/agents_api.h"
#include "client/agents/agent_feedback.h"
#include "client/agents/agent_learned.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

constexpr const char* kFile = "VeltoClient/agents_api_learned.cpp";
constexpr const char* kFeedbackTool = "velto_agent_feedback";
constexpr const char* kHandle = "o/0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
constexpr const char* kConversation = "6F1C2B7E-8D4A-4C3B-9E2F-1A2B3C4D5E6F";
constexpr const char* kMessage = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";

using AgentsAPILearnedTest = testing::AgentsAPITest;

TEST_F(AgentsAPILearnedTest, SendsEachToolInput) {
  answer(kFeedbackTool, R"({"feedback":{"id":"f1","revision":1,"state":"active","body":"b"}})");
  answer("velto_remember", "[]");
  answer("velto_forget", "null");
  // Thirty-six letters that are not hex digits still pass as a handle. With the refused lengths of
  // 35 and 37 below, this shows that the length after o/ is checked and not the form of a UUID.
  const std::string notHex = "o/" + std::string(36, 'z');
  // 20,000 characters is the longest correction that passes; 20,001 is refused below.
  const std::string words(20'000, 'w');
  // A correction's key is app-correct:, the handle without its o/, a colon and the digest of the
  // words. The words go out untrimmed, so the leading space and final newline stay in the text and
  // count in the digest. A mark sends both ids in lower case; the agent keeps its spelling @Scout
  // in the body but becomes @scout in the key, so the key doesn't depend on how the caller wrote
  // it.
  const testing::SendCase cases[] = {
      {"learned", [&] { (void)api.learned("@scout"); }, kFeedbackTool, R"({"agent":"@scout","operation":"learned"})"},
      {"correct", [&] { api.correctFact("@scout", kHandle, " Tea, not coffee\n"); }, "velto_remember",
       R"({"agent":"@scout","fromUser":true,"idempotencyKey":"app-correct:0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d:)" +
           AgentsAPI::correctionDigest(" Tea, not coffee\n") +
           R"(","supersedes":")" + kHandle + R"(","text":" Tea, not coffee\n"})"},
      {"correct long", [&] { api.correctFact("a1", notHex, words); }, "velto_remember",
       R"({"agent":"a1","fromUser":true,"idempotencyKey":"app-correct:)" + notHex.substr(2) + ":" +
           AgentsAPI::correctionDigest(words) + R"(","supersedes":")" + notHex + R"(","text":")" + words + R"("})"},
      {"forget", [&] { api.forgetFact(kHandle); }, "velto_forget",
       R"({"handle":")" + std::string(kHandle) +
           R"(","idempotencyKey":"app-forget:0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d","why":"Forgotten from the agent's profile"})"},
      {"mark", [&] { (void)api.markFeedback("@Scout", kConversation, kMessage); }, kFeedbackTool,
       R"({"about":{"conversationId":"6f1c2b7e-8d4a-4c3b-9e2f-1a2b3c4d5e6f","messageId":"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"},)"
       R"("agent":"@Scout","fromMessage":true,"idempotencyKey":"app-mark:@scout:0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d",)"
       R"("operation":"give"})"},
  };
  expectSends(cases);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AgentsAPILearnedTest, TheCorrectionDigestIsFNV1aWithoutLeadingZeros) {
  // With no input, 64-bit FNV-1a leaves its starting value untouched, so this pins the offset
  // basis; the next line adds one round of xor and multiply.
  EXPECT_EQ(AgentsAPI::correctionDigest(""), "cbf29ce484222325");
  EXPECT_EQ(AgentsAPI::correctionDigest("a"), "af63dc4c8601ec8c");
  // A trailing space changes the digest, so the two corrections get different keys and the second
  // isn't taken for a repeat of the first.
  EXPECT_NE(AgentsAPI::correctionDigest("tea"), AgentsAPI::correctionDigest("tea "));
  // About one hash in sixteen is below 2^60 and is written with fewer than 16 digits.
  bool shorter = false;
  // The inputs are fixed, so the outcome is the same on each run, and the loop stops at the first
  // short digest.
  for (int i = 0; i < 100'000 && !shorter; ++i) shorter = AgentsAPI::correctionDigest(std::to_string(i)).size() < 16;
  EXPECT_TRUE(shorter);
}

TEST_F(AgentsAPILearnedTest, RefusesBrokenArgumentsBeforeSending) {
  const std::string o35 = "o/" + std::string(35, 'a');
  const std::string o37 = "o/" + std::string(37, 'a');
  const std::string capital = "O/" + std::string(36, 'a');
  // Handles need a lower-case o and exactly 36 characters after the slash. Words made of spaces
  // and newlines count as blank and are refused, although surrounding space is kept when there is
  // other text.
  const testing::RefusedCase cases[] = {
      {"learned", [&] { (void)api.learned("a b"); }, "an agent is named by its id or @slug"},
      {"correct agent", [&] { api.correctFact("", kHandle, "x"); }, "an agent is named by its id or @slug"},
      {"35", [&] { api.correctFact("a1", o35, "x"); }, "a fact by its o/ handle"},
      {"37", [&] { api.forgetFact(o37); }, "a fact by its o/ handle"},
      {"capital O", [&] { api.forgetFact(capital); }, "a fact by its o/ handle"},
      {"blank", [&] { api.correctFact("a1", kHandle, " \n "); }, "the person's words"},
      {"20001", [&] { api.correctFact("a1", kHandle, std::string(20'001, 'w')); }, "the person's words"},
      {"mark agent", [&] { (void)api.markFeedback("a b", kConversation, kMessage); },
       "an agent is named by its id or @slug"},
      {"conversation", [&] { (void)api.markFeedback("a1", "c1", kMessage); }, "a message of a conversation, by id"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(AgentsAPILearnedTest, ReadsTheAnswers) {
  answer(kFeedbackTool, R"({"lessons":[{"feedbackId":"6f1c2b7e-8d4a-4c3b-9e2f-1a2b3c4d5e6f","revision":1,
      "currentRevision":1,"lesson":"a","feedback":"b"}],"facts":{"memoryAvailable":true,"items":[]}})");
  const AgentLearned learned = api.learned("a1");
  EXPECT_EQ(learned.lessons.size(), 1u);
  EXPECT_TRUE(learned.facts.has_value());
  // A bare array isn't an error for learned(): it reads as an empty result. markFeedback() is
  // stricter and throws below when the answer has no feedback object.
  answer(kFeedbackTool, "[1]");
  EXPECT_EQ(api.learned("a1"), AgentLearned{});
  answer(kFeedbackTool, R"({"feedback":{"id":"f1","revision":1,"state":"active","body":"b"}})");
  const AgentFeedback marked = api.markFeedback("a1", kConversation, kMessage);
  EXPECT_EQ(marked.id(), "f1");
  answer(kFeedbackTool, R"({"feedbacks":[]})");
  EXPECT_THAT([&] { (void)api.markFeedback("a1", kConversation, kMessage); }, testing::throwsUnreadable(kFeedbackTool));
}

}  // namespace
}  // namespace velto
