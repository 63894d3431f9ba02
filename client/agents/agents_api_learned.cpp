// What an agent learned: AgentsAPI::learned, correctFact, forgetFact and markFeedback.
#include <cstdint>
#include <cstdio>
#include <string>

#include "client/agents/agents_api.h"
#include "client/agents/agent_feedback.h"
#include "client/agents/agent_learned.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "contract/check.h"

namespace velto {
namespace {

// Reads what an agent learned and sends a person's corrections, removals and marks on it. The
// methods that call the server check their arguments, build a JSON input and make one tool call.
// The writes derive their idempotency keys from what is being changed, so repeating an action
// produces the same key with nothing stored on the client.
constexpr double kTimeout = 30;
constexpr std::string_view kFeedbackTool = "velto_agent_feedback";
constexpr std::string_view kRememberTool = "velto_remember";
constexpr std::string_view kForgetTool = "velto_forget";
constexpr std::string_view kForgetWhy = "Forgotten from the agent's profile";
constexpr std::size_t kMaxCorrection = 20'000;

// A handle is "o/" followed by 36 characters, 38 in total. The characters after the prefix are not
// examined. Callers rely on the prefix check when they take substr(2).
bool isFactHandle(std::string_view handle) {
  return handle.starts_with("o/") && text::hasCharacterCount(handle, 38, 38);
}

}  // namespace

// A 64-bit FNV-1a hash of the text's bytes as lowercase hex, for example "a" gives
// af63dc4c8601ec8c. The multiplication wraps modulo 2^64, which unsigned arithmetic defines.
// Changing this function changes the keys of corrections that are sent again.
std::string AgentsAPI::correctionDigest(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  // The bytes must be unsigned: a negative char would sign-extend and flip the upper bits of the
  // hash.
  for (const unsigned char byte : text) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  // 64 bits need at most 16 hex digits, plus the terminating zero. Leading zeros are not written,
  // so the result can be shorter.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%llx", static_cast<unsigned long long>(hash));
  return digits;
}

AgentLearned AgentsAPI::learned(const std::string& agent) const {
  VELTO_REQUIRE(isRef(agent), "an agent is named by its id or @slug");
  const JSONValue input = JSONValue::Object{{"agent", agent}, {"operation", "learned"}};
  return AgentLearned::read(tools.call<JSONValue>(Tool(std::string(kFeedbackTool)), input, kTimeout));
}

void AgentsAPI::correctFact(const std::string& agent, const std::string& handle, const std::string& text) const {
  VELTO_REQUIRE(isRef(agent), "an agent is named by its id or @slug");
  VELTO_REQUIRE(isFactHandle(handle), "a fact by its o/ handle");
  // Trimming serves only the emptiness test. The text is counted, sent and hashed as given, so a
  // trailing space makes a different key.
  VELTO_REQUIRE(!text::trimmed(text).empty() && text::characterCount(text) <= kMaxCorrection, "the person's words");
  const JSONValue input = JSONValue::Object{
      {"text", text},
      {"agent", agent},
      {"supersedes", handle},
      {"fromUser", true},
      {"idempotencyKey", "app-correct:" + handle.substr(2) + ":" + correctionDigest(text)}};
  (void)tools.call<JSONValue>(Tool(std::string(kRememberTool)), input, kTimeout);
}

void AgentsAPI::forgetFact(const std::string& handle) const {
  VELTO_REQUIRE(isFactHandle(handle), "a fact by its o/ handle");
  // The key depends on the handle alone, so forgetting one fact twice sends the same key.
  const JSONValue input = JSONValue::Object{
      {"handle", handle}, {"why", std::string(kForgetWhy)}, {"idempotencyKey", "app-forget:" + handle.substr(2)}};
  (void)tools.call<JSONValue>(Tool(std::string(kForgetTool)), input, kTimeout);
}

AgentFeedback AgentsAPI::markFeedback(const std::string& agent, const std::string& conversation,
                                      const std::string& message) const {
  VELTO_REQUIRE(isRef(agent), "an agent is named by its id or @slug");
  VELTO_REQUIRE(isUUIDString(conversation) && isUUIDString(message), "a message of a conversation, by id");
  // Ids are lowercased so that the same message written in another case gives the same key.
  const std::string messageID = text::lowercased(message);
  const JSONValue input = JSONValue::Object{
      {"agent", agent},
      {"operation", "give"},
      {"fromMessage", true},
      {"about", JSONValue::Object{{"conversationId", text::lowercased(conversation)}, {"messageId", messageID}}},
      {"idempotencyKey", "app-mark:" + text::lowercased(agent) + ":" + messageID}};
  return tools.call<AgentFeedbackAnswer>(Tool(std::string(kFeedbackTool)), input, kTimeout).feedback;
}

}  // namespace velto
