/*
 * Checks the readers that draw facts from a message's JSON: mentioned sessions and people, who an
 * agent's message is said by, and which message it replies to. Each reader takes parsed JSON and
 * answers with ids or a label, leaving out what it cannot use. Member names are tried in both
 * camel case and snake case, and ids are expected back in lower case.
 */
#include "client/conversations/message_facts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// kUpper and kLower are the same UUID in two letter cases, so a result of kLower from kUpper
// proves the lower-casing.
constexpr const char* kUpper = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
constexpr const char* kLower = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kOther = "0f2504e0-4f89-41d3-9a0c-0305e82c3302";

std::string session(const std::string& id, const char* key = "contextId") {
  return R"({"kind":"session",")" + std::string(key) + R"(":")" + id + R"("})";
}

TEST(MessageFacts, SessionMentionsOncePerSessionInTheFirstTwenty) {
  ScopedContractRecorder contracts;
  // The first two entries collapse into one id. The others are skipped: a numeric id, a kind with
  // a capital S, a person, a bare string and an empty object.
  const JSONValue mentions = JSONValue::parse(
      "[" + session(kUpper) + "," + session(kLower, "context_id") +
      R"(,{"kind":"session","contextId":42},{"kind":"Session","contextId":")" + kOther +
      R"("},{"kind":"person","person_id":")" + kOther + R"("},"x",{}])");
  EXPECT_THAT(readSessionMentions(mentions), ElementsAre(kLower));

  // The limit counts entries, not distinct sessions: twenty repeats of one id use it up, so kOther
  // in position 21 is never reached.
  std::string late = "[";
  for (int i = 0; i < 20; ++i) late += session(kLower) + ",";
  late += session(kOther) + "]";
  EXPECT_THAT(readSessionMentions(JSONValue::parse(late)), ElementsAre(kLower));
  EXPECT_THAT(readSessionMentions(JSONValue::parse("{}")), IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(MessageFacts, PersonMentions) {
  // The third entry's null person_id falls through to personId, which repeats the first person.
  // The result keeps the order of first appearance; sorted, kOther would come before kLower.
  const JSONValue mentions = JSONValue::parse(
      std::string(R"([{"kind":"person","person_id":")") + kUpper +
      R"("},{"kind":"person","personId":")" + kOther +
      R"("},{"kind":"person","person_id":null,"personId":")" + kLower + R"("}])");
  EXPECT_THAT(readPersonMentions(mentions), ElementsAre(kLower, kOther));
}

TEST(MessageFacts, SaidBy) {
  ScopedContractRecorder contracts;
  const std::string slug63(63, 'a');
  struct Case {
    const char* name;
    std::string message;
    std::string author;
    std::optional<std::string> expected;
  };
  // A said-by object or an agent or system author is needed for an answer. A usable slug gives "@"
  // and the slug, a malformed one gives "An agent", and the 63-character limit does not count the
  // "@".
  const Case cases[] = {
      {"a person without a said-by object", "{}", R"({"kind":"person","displayName":"Ana"})",
       std::nullopt},
      {"no author, no said-by object", "{}", "null", std::nullopt},
      {"an agent with a name", "{}", R"({"kind":"agent","displayName":" Ada "})", "Ada"},
      {"a system author without a name", "{}", R"({"kind":"system"})", "An agent"},
      {"You with a said-by slug", R"({"saidBy":{"slug":"scout-2"}})",
       R"({"kind":"person","displayName":"You"})", "@scout-2"},
      {"a slug with an upper-case letter", R"({"said_by":{"slug":"Scout"}})",
       R"({"kind":"person","displayName":"You"})", "An agent"},
      {"a slug beginning with a hyphen", R"({"saidBy":{"slug":"-scout"}})", "{}", "An agent"},
      {"a slug of 63 characters", R"({"saidBy":{"slug":")" + slug63 + R"("}})", "{}",
       "@" + slug63},
      {"a slug of 64 characters", R"({"saidBy":{"slug":")" + slug63 + R"(a"}})", "{}",
       "An agent"},
      {"said-by that is not an object", R"({"saidBy":"scout"})",
       R"({"kind":"person","displayName":"Ana"})", std::nullopt},
      {"a blank displayName falls to display_name", "{}",
       R"({"kind":"agent","displayName":"  ","display_name":"Bo"})", "Bo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readSaidBy(JSONValue::parse(c.message), JSONValue::parse(c.author)), c.expected);
  }
  EXPECT_EQ(readSaidBy(JSONValue::parse(R"({"saidBy":{"slug":"x"}})"), std::nullopt), "@x");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(MessageFacts, ReplyTarget) {
  const std::string upper = kUpper;
  // Both a nested and a top-level reply id are present. The user role takes the nested one, and
  // the assistant role gets nothing, not even the top-level id.
  const JSONValue staff = JSONValue::parse(R"({"staffMessage":{"replyToMessageId":")" + upper +
                                           R"("},"replyToMessageId":")" + kOther + R"("})");
  EXPECT_EQ(readReplyTarget(staff, "user"), kLower);
  EXPECT_EQ(readReplyTarget(staff, "assistant"), std::nullopt);
  const JSONValue report = JSONValue::parse(
      R"({"managed_report":{"reply_to_message_id":")" + std::string(kOther) + R"("}})");
  EXPECT_EQ(readReplyTarget(report, "assistant"), kOther);
  EXPECT_EQ(readReplyTarget(report, "user"), std::nullopt);
  // The role and the object fit here, but "m1" is not a UUID, so there is no target.
  EXPECT_EQ(readReplyTarget(JSONValue::parse(R"({"managedReport":{"replyToMessageId":"m1"}})"),
                            "assistant"),
            std::nullopt);
}

}  // namespace
}  // namespace velto
