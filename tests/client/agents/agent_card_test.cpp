/*
 * Checks how a card picks its headline, how it is matched to an agent, and which JSON a list of
 * cards refuses. The first two run tables of rows through cards built in memory, the last decodes
 * text through StoredForm.
 */
#include "client/agents/agent_card.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/stored_form.h"

namespace velto {
namespace {

// The headline falls from the trimmed title to the trimmed body and then to a phrase for the kind,
// so the blank title "  " yields "Look at the plan". The kind is matched by case: "Question" gets
// the general phrase.
TEST(AgentCard, Headline) {
  const struct {
    std::optional<std::string> title;
    std::optional<std::string> body;
    std::optional<std::string> kind;
    const char* headline;
  } cases[] = {
      {" Plan ", "Body", std::nullopt, "Plan"},
      {"  ", "  Look at the plan ", "question", "Look at the plan"},
      {std::nullopt, std::nullopt, "question", "A question for you"},
      {std::nullopt, " ", "Question", "Something for you"},
      {std::nullopt, std::nullopt, std::nullopt, "Something for you"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headline);
    const AgentCard card{.id = "c1", .kind = c.kind, .title = c.title, .body = c.body};
    EXPECT_EQ(card.headline(), c.headline);
  }
}

// Ids match regardless of case. Slugs match once their @ signs are stripped and case is folded, so
// "@@Scout@" becomes "scout". A slug of just "@" leaves nothing, and two such empty slugs must not
// match.
TEST(AgentCard, BelongsToTheAgentByIdOrSlug) {
  const struct {
    std::optional<std::string> cardID;
    std::optional<std::string> cardSlug;
    std::optional<std::string> summarySlug;
    bool belongs;
  } cases[] = {
      {"ABC", "x", "y", true},
      {"other", "@@Scout@", "scout", true},
      {"other", "@", "@", false},
      {std::nullopt, "scout", std::nullopt, false},
      {std::nullopt, std::nullopt, "scout", false},
      {"other", "scouts", "scout", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cardSlug.value_or("no slug"));
    const AgentCard card{.id = "c1", .agent = AgentCard::Agent{c.cardID, c.cardSlug}};
    const AgentSummary summary{.id = "abc", .kind = "standing", .name = "Scout", .slug = c.summarySlug};
    EXPECT_EQ(card.belongs(summary), c.belongs);
  }
  // A card that names no agent belongs to none, even when the summary has a slug.
  EXPECT_FALSE((AgentCard{"c1"}).belongs(AgentSummary{"abc", "standing", "Scout", "scout"}));
}

TEST(AgentCardList, NeedsCards) {
  EXPECT_TRUE(StoredForm::decodeJSON<AgentCardList>(R"({"cards":[]})").cards.empty());
  // One bad card fails the whole list instead of being skipped.
  for (const char* json : {R"({})", R"({"cards":null})", R"({"cards":[{"kind":"question"}]})",
                           R"({"cards":[{"id":"c","agent":"scout"}]})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<AgentCardList>(json), DecodingError);
  }
}

}  // namespace
}  // namespace velto
