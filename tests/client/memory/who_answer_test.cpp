/*
 * Checks the answer to a question about who someone is: a list of candidates, with an optional
 * profile and card. Decoding is strict, so a value of the wrong kind deep inside fails the whole
 * answer. Unknown keys are passed over, and absent lists stay distinct from empty ones.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/memory/who_answer.h"

namespace velto {
namespace {

WhoAnswer readWho(const std::string& json) { return StoredForm::decodeJSON<WhoAnswer>(json); }

TEST(WhoAnswer, ReadsCandidatesProfileAndCard) {
  const WhoAnswer answer = readWho(
      R"({"candidates":[{"id":"e1","kind":"person","label":"  Ada  ","email":"a@x.org",
          "isSelf":false,"matchKind":"alias","match_kind":"ignored"}],
          "profile":{"id":"e1","entityType":"person","name":"Ada","email":null,
                     "userSummary":"s","aliases":[{"aliasValue":"A","aliasType":"nick",
                     "confirmedByUser":true}],"mentionCounts":{"distinctArtifacts":4}},
          "card":{"viewKey":"card:self"},"extra":1})");
  ASSERT_EQ(answer.candidates.size(), 1u);
  // The match kind comes from the camel-case key, and the snake-case one beside it is ignored. The
  // label keeps its spaces.
  EXPECT_EQ(answer.candidates[0],
            (WhoCandidate{"e1", "person", "  Ada  ", "a@x.org", false, "alias"}));
  ASSERT_TRUE(answer.profile.has_value());
  EXPECT_EQ(answer.profile->email, std::nullopt);
  EXPECT_EQ(answer.profile->aliases, (std::vector<EntityProfile::Alias>{{"A", "nick", true}}));
  // One count may be given without the other, which then stays absent instead of becoming 0.
  EXPECT_EQ(answer.profile->mentionCounts, (EntityProfile::Mentions{4, std::nullopt}));
  // The card counts as one's own through its view key "card:self".
  EXPECT_TRUE(answer.card && answer.card->isSelf());
}

TEST(WhoAnswer, KeepsAbsentApartFromEmpty) {
  const WhoAnswer bare = readWho(R"({"candidates":[],"profile":null})");
  EXPECT_TRUE(bare.candidates.empty());
  EXPECT_EQ(bare.profile, std::nullopt);
  EXPECT_EQ(bare.card, std::nullopt);

  // An empty list of aliases says there are none, while a profile without the key says nothing
  // about them.
  EXPECT_EQ(readWho(R"({"candidates":[],"profile":{"id":"e","aliases":[]}})").profile->aliases,
            std::vector<EntityProfile::Alias>{});
  const auto noAliases = readWho(R"({"candidates":[],"profile":{"id":"e","entity_type":"p"}})");
  EXPECT_EQ(noAliases.profile->aliases, std::nullopt);
  // The snake-case entity_type is an unknown key, so it is skipped without an error.
  EXPECT_EQ(noAliases.profile->entityType, std::nullopt);
}

TEST(WhoAnswer, FailsWholeOnAnyValueOfAnotherKind) {
  // An alias needs its value, a candidate and a profile need their id, and a card needs its view
  // key. Counts must be whole and in range: 1.5 is not whole, and 1e19 lies above the largest
  // signed 64-bit number, about 9.2e18.
  for (const char* json : {
           R"({})",
           R"({"candidates":null})",
           R"([])",
           R"({"candidates":[{"id":"e","isSelf":"true"}]})",
           R"({"candidates":[{"kind":"person"}]})",
           R"({"candidates":[],"profile":{"id":"e","aliases":[{"aliasType":"nick"}]}})",
           R"({"candidates":[],"profile":{"id":"e","aliases":{}}})",
           R"({"candidates":[],"profile":{"id":"e","mentionCounts":{"distinctArtifacts":1.5}}})",
           R"({"candidates":[],"profile":{"id":"e","mentionCounts":{"distinctArtifacts":1e19}}})",
           R"({"candidates":[],"profile":{"id":7}})",
           R"({"candidates":[],"card":{"card":{"version":{"version":1}}}})",
       }) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)readWho(json), DecodingError);
  }
}

}  // namespace
}  // namespace velto
