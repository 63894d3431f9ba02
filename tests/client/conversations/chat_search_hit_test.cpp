/*
 * Builds search hits in two ways and checks the result: saved() from a message already held, and
 * read() from a server's JSON. Both settle who wrote the message by falling back from agent to
 * author to "Someone". They differ on bad input: saved() records a broken precondition and still
 * returns a hit, while read() returns none.
 */
#include "client/conversations/chat_search_hit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using testing::at;

ThreadMessage message(std::optional<std::string> agent, std::optional<std::string> author) {
  ThreadMessage::Parts parts;
  parts.id = "m1";
  parts.at = at("2024-05-01T10:00:00Z");
  parts.agent = std::move(agent);
  parts.authorName = std::move(author);
  return ThreadMessage::make(std::move(parts));
}

TEST(ChatSearchHit, SavedHitNamesTheAgentThenTheAuthorThenSomeone) {
  ScopedContractRecorder contracts;
  const auto hit = ChatSearchHit::saved(message("@scout", "Ann"), "c1", "d1", "s1", "hello", "r1");
  // saved() takes "d1" before "s1", but the hit lists "s1" first; both are text, so a swap would
  // compile. The outer parentheses keep the macro from splitting the braces at their commas.
  EXPECT_EQ(hit, (ChatSearchHit{"c1", std::nullopt, "s1", "d1", "r1", "m1",
                                at("2024-05-01T10:00:00Z"), "@scout", "hello", {}}));
  EXPECT_EQ(ChatSearchHit::saved(message(std::nullopt, "Ann"), "c1", {}, {}, "x", {}).who, "Ann");
  EXPECT_EQ(ChatSearchHit::saved(message(std::nullopt, std::nullopt), "c1", {}, {}, "x", {}).who,
            "Someone");
  EXPECT_TRUE(contracts.violations().empty());
}

TEST(ChatSearchHit, EmptyPartsBreakTheRuleAndStillMakeAHit) {
  ScopedContractRecorder contracts;
  // The empty snippet breaks the rule here and the empty conversation id breaks it below, which is
  // why the same violation is expected twice.
  const auto hit = ChatSearchHit::saved(message(std::nullopt, std::nullopt), "c1", {}, {}, "", {});
  EXPECT_EQ(hit.snippet, "");
  (void)ChatSearchHit::saved(message(std::nullopt, std::nullopt), "", {}, {}, "x", {});
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a saved hit identifies its message and words",
                                      "VeltoClient/chat_search_hit.cpp"),
                          IsViolation(ContractKind::precondition,
                                      "a saved hit identifies its message and words",
                                      "VeltoClient/chat_search_hit.cpp")));
}

using Range = ChatSearchHit::Range;

TEST(ChatSearchHitRead, ReadsEveryMemberOfAWholeHit) {
  // Ids are trimmed and a number is accepted as one, so " c1 " gives "c1" and 42 gives "42". The
  // blank agent name falls through to the author. The snippet must stay untrimmed, because
  // highlights are offsets into it: cutting its three spaces would leave the range 0 to 3 pointing
  // at nothing.
  const auto hit = ChatSearchHit::read(JSONValue::parse(
      R"({"conversationId":" c1 ","messageId":42,"sharedId":"sh","spaceId":"sp",)"
      R"("discussionId":"d","threadRootId":"r","at":"2024-05-01T10:00:00Z",)"
      R"("agent":{"name":" "},"author":{"name":"Ada"},)"
      R"("snippet":{"text":"   ","highlights":[{"start":0,"end":3}]}})"));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->conversationID, "c1");
  EXPECT_EQ(hit->messageID, "42");
  EXPECT_EQ(hit->sharedID, "sh");
  EXPECT_EQ(hit->spaceID, "sp");
  EXPECT_EQ(hit->discussionID, "d");
  EXPECT_EQ(hit->threadRootID, "r");
  EXPECT_EQ(hit->at, at("2024-05-01T10:00:00Z"));
  EXPECT_EQ(hit->who, "Ada");
  EXPECT_EQ(hit->snippet, "   ");
  EXPECT_THAT(hit->highlights, ElementsAre(Range{0, 3}));
}

TEST(ChatSearchHitRead, AHitWithoutWhatMakesItUsableIsNone) {
  // A hit needs a conversation id, a message id and a non-empty snippet text. Unlike an id, the
  // text must be a real string, so the number 5 is refused.
  const char* cases[] = {
      R"({})",
      R"([{"conversationId":"c","messageId":"m","snippet":{"text":"x"}}])",
      R"({"conversation_id":"c","messageId":"m","snippet":{"text":"x"}})",
      R"({"conversationId":"c","snippet":{"text":"x"}})",
      R"({"conversationId":"c","messageId":"m"})",
      R"({"conversationId":"c","messageId":"m","snippet":"x"})",
      R"({"conversationId":"c","messageId":"m","snippet":{"text":""}})",
      R"({"conversationId":"c","messageId":"m","snippet":{"text":5}})",
  };
  for (const char* json : cases) {
    SCOPED_TRACE(json);
    EXPECT_EQ(ChatSearchHit::read(JSONValue::parse(json)), std::nullopt);
  }
}

TEST(ChatSearchHitRead, WhoAndTimeFallBack) {
  // A numeric time isn't read as a date; it costs the hit its time, not its place in the results.
  const auto bare = ChatSearchHit::read(JSONValue::parse(
      R"({"conversationId":"c","messageId":"m","snippet":{"text":"x"},"at":1714557600})"));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->who, "Someone");
  EXPECT_EQ(bare->at, std::nullopt);
  EXPECT_THAT(bare->highlights, ::testing::IsEmpty());
}

TEST(ChatSearchHitRead, HighlightsCountUnicodeScalarsOfTheSnippet) {
  struct Case {
    const char* snippet;
    const char* highlights;
    std::vector<Range> kept;
  };
  // A range is kept when 0 <= start <= end <= length, so in "hello" 2 to 2 passes while 3 to 6 and
  // 4 to 3 go. The string "1" counts as a number, but 1.5 doesn't. The emoji takes 18 bytes in
  // UTF-8, so dropping 0 to 6 shows that scalars are counted, not bytes. Highlights that aren't an
  // array leave an empty list, not a lost hit.
  const Case cases[] = {
      {"hello",
       R"([{"start":0,"end":5},{"start":2,"end":2},{"start":3,"end":6},{"start":-1,"end":2},)"
       R"({"start":4,"end":3},{"start":"1","end":3},{"end":3},{"start":1},{"start":1.5,"end":2},)"
       R"({},7])",
       {{0, 5}, {2, 2}, {1, 3}}},
      // A family emoji: one character of five scalars.
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", R"([{"start":0,"end":5},{"start":0,"end":6}])",
       {{0, 5}}},
      {"hello", R"({"start":0,"end":1})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.highlights);
    // Built from values instead of spliced text, so the snippet needs no JSON escaping.
    const JSONValue json = JSONValue(JSONValue::Object{
        {"conversationId", "c"},
        {"messageId", "m"},
        {"snippet", JSONValue(JSONValue::Object{{"text", c.snippet},
                                                {"highlights", JSONValue::parse(c.highlights)}})}});
    const auto hit = ChatSearchHit::read(json);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->highlights, c.kept);
  }
}

}  // namespace
}  // namespace velto
