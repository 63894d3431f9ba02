/*
 * Reads agent setup drafts from JSON and checks which are refused whole and which merely lose a
 * part. A broken rule in the core of the draft, such as its version, hash, sections, decision,
 * computer choices or caps, gives no review at all. A bad card or an unknown presentation schema
 * only leaves its own fields empty. Most cases start from the setupDraft fixture and pass extra
 * members as text that begins with a comma. The later tests check values derived from several
 * members: ready, pending, needsUnlock and updatesAgent.
 */
#include "client/agents/agent_setup_review.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/json_value.h"
#include "tests/client/agents/setup_draft_fixture.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::setupDraft;
using testing::setupSections;

// Gives nullopt when the draft breaks a rule, which is what the table of refusals tests for.
std::optional<AgentSetupReview> reviewOf(const std::string& json) {
  return AgentSetupReview::read(JSONValue::parse(json));
}

// Joined to the fixture's sections after a comma, where it becomes the tenth.
const std::string kSection = R"({"part":"extra","title":"More","text":"x"})";
// Used once as a valid choice and twice in one list to show that a repeated choice is refused.
const std::string kChoice = R"({"id":"AAAAAAAA-1111-2222-3333-444444444444","name":"Studio"})";
// Has all four members an operation needs here; listing it twice in one cap repeats the id "o1",
// which refuses the draft.
const std::string kOperation = R"({"id":"o1","text":"Reads","critical":false,"askBefore":true})";

// Several rules tie members together. Computer choices are allowed only while access is "full" and
// no "computer" member is there. That member counts as picked even when null, and then a
// fullAccessWarning is needed. A draft may leave its computer open, but not once it says it is
// ready. The parts of a decision must each name a section of the same draft, without repeats.
TEST(AgentSetupReview, RefusesADraftThatBreaksARuleOfItsShape) {
  // The cases sit on both sides of each limit: versions 1 and 100000 read, 0 and 100001 do not.
  // Hashes of 63 and 65 characters are refused, and so is one of 64 that starts with a capital.
  struct Case {
    const char* name;
    std::string json;
    bool reads;
  } const cases[] = {
      {"the fixture", setupDraft(), true},
      {"version 1", setupDraft(R"(,"version":1)"), true},
      {"version 100000", setupDraft(R"(,"version":100000)"), true},
      {"version 0", setupDraft(R"(,"version":0)"), false},
      {"version 100001", setupDraft(R"(,"version":100001)"), false},
      {"version as a string", setupDraft(R"(,"version":"3")"), false},
      {"an id with a space", setupDraft(R"(,"id":"d 1")"), false},
      {"an upper-case hash", setupDraft(R"(,"reviewHash":"A)" + std::string(63, 'a') + "\""), false},
      {"a hash of 63", setupDraft(R"(,"reviewHash":")" + std::string(63, 'a') + "\""), false},
      {"a hash of 65", setupDraft(R"(,"reviewHash":")" + std::string(65, 'a') + "\""), false},
      {"fields not an object", setupDraft(R"(,"fields":[])"), false},
      {"needs missing", R"({"id":"d1","version":3,"reviewHash":")" + testing::kReviewHash + R"(","sections":)" +
                            setupSections() + R"(,"caps":[],"fields":{}})",
       false},
      {"a tenth section", setupDraft(R"(,"sections":)" + setupSections("," + kSection)), true},
      {"a section twice", setupDraft(R"(,"sections":)" + setupSections(R"(,{"part":"org","title":"T","text":""})")),
       false},
      {"a number as text", setupDraft(R"(,"sections":)" + setupSections(R"(,{"part":"x","title":"T","text":3})")),
       false},
      {"no names section",
       setupDraft(R"(,"sections":[{"part":"org","title":"T","text":""},{"part":"job","title":"T","text":""}])"), false},
      {"a decision naming a section",
       setupDraft(R"(,"decision":{"requestedBy":"you","effect":"e","parts":["job"],"removeCaps":[]})"), true},
      {"a decision naming no section",
       setupDraft(R"(,"decision":{"requestedBy":"you","effect":"e","parts":["jobs"],"removeCaps":[]})"), false},
      {"a decision naming a part twice",
       setupDraft(R"(,"decision":{"requestedBy":"you","effect":"e","parts":["job","job"],"removeCaps":[]})"), false},
      {"a decision without removeCaps",
       setupDraft(R"(,"decision":{"requestedBy":"you","effect":"e","parts":[]})"), false},
      {"a null decision", setupDraft(R"(,"decision":null)"), false},
      {"a blank need", setupDraft(R"(,"needs":[" "])"), false},
      {"choices while access is not asked", setupDraft(R"(,"computerChoices":[)" + kChoice + "]"), false},
      {"choices while a computer is picked",
       setupDraft(R"(,"fields":{"computerAccess":{"access":"full","computer":"c"}},"fullAccessWarning":"w",)"
                  R"("computerChoices":[)" + kChoice + "]"),
       false},
      {"choices while the choice is open",
       setupDraft(R"(,"fields":{"computerAccess":{"access":"full"}},"computerChoices":[)" + kChoice + "]"), true},
      {"one choice twice",
       setupDraft(R"(,"fields":{"computerAccess":{"access":"full"}},"computerChoices":[)" + kChoice + "," + kChoice +
                  "]"),
       false},
      {"a ready draft with its computer open",
       setupDraft(R"(,"ready":true,"status":"ready","fields":{"computerAccess":{"access":"full"}})"), false},
      {"a draft with its computer open", setupDraft(R"(,"fields":{"computerAccess":{"access":"full"}})"), true},
      {"a picked computer without a warning",
       setupDraft(R"(,"fields":{"computerAccess":{"access":"full","computer":null}})"), false},
      {"a cap with no operations", setupDraft(R"(,"caps":[{"label":"Mail","verdict":"ok","operations":[]}])"), true},
      {"a cap with one operation twice",
       setupDraft(R"(,"caps":[{"label":"Mail","verdict":"ok","operations":[)" + kOperation + "," + kOperation + "]}]"),
       false},
      {"an operation without askBefore",
       setupDraft(R"(,"caps":[{"label":"M","verdict":"ok","operations":[{"id":"o","text":"t","critical":true}]}])"),
       false},
      {"a cap without a verdict", setupDraft(R"(,"caps":[{"label":"M","operations":[]}])"), false},
  };
  for (const Case& c : cases) {
    // Names the failing row, since the JSON of a whole draft would be too long to tell the rows
    // apart.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reviewOf(c.json).has_value(), c.reads);
  }
}

// One draft fills nearly every part at once, with some members that must be dropped without
// refusing the rest.
TEST(AgentSetupReview, ReadsTheDraftsParts) {
  const auto review = reviewOf(setupDraft(
      R"(,"status":"ready","ready":true,"agentName":"this agent","worksFor":{"orgId":"o1","newCompany":true},)"
      R"("said":" Because ","decision":{"requestedBy":"you","effect":"adds","parts":["job"],"removeCaps":["c"],"inlineReason":true},)"
      R"("sections":)" + setupSections(R"(,{"part":"extra","title":"More","text":"x","mark":"velto"},{"part":"x2","title":"T","text":"","mark":"them"})") +
      R"(,"caps":[{"label":"Mail","verdict":"running","problem":" slow ","operations":[)" + kOperation + R"(]},)"
      R"({"label":"Web","verdict":"ok","operations":[]}],)"
      R"("fields":{"name":"Scout","job":" Watch CI ","sendReplies":true,"spaces":[{"spaceId":"s","level":"here"}]},)"
      R"("velto":{"conversationId":"c 1","problem":"p"},"presentation":{"schema":"velto-agent-setup-presentation/v1",)"
      R"("headline":"H","changes":[{"part":"job","state":"new"},{"part":"caps"}],"unchanged":[{"part":"org","state":"same","before":"b"}]})"));
  ASSERT_TRUE(review);
  // The name comes from fields.name, not from the agentName "this agent".
  EXPECT_EQ(review->name, "Scout");
  // Ready and pending are separate answers, and here both are true.
  EXPECT_TRUE(review->ready);
  EXPECT_TRUE(review->pending());  // a running cap
  EXPECT_EQ(review->orgID, "o1");
  EXPECT_TRUE(review->newCompany);
  ASSERT_TRUE(review->decision);
  // The top-level "said" becomes the reason of the decision, trimmed.
  EXPECT_EQ(review->decision->reason, "Because");
  EXPECT_TRUE(review->decision->inlineReason);
  // Unlike the reason and a cap's problem, the job keeps its outer spaces.
  EXPECT_EQ(review->job, " Watch CI ");
  // The fixture brings nine sections, so the two added here are at 9 and 10.
  EXPECT_EQ(review->sections[9].mark, SpaceDraftReview::Mark::velto);
  // The mark "them" is not taken, but its section stays.
  EXPECT_FALSE(review->sections[10].mark);
  ASSERT_EQ(review->caps.size(), 2u);
  // Cap ids are positions in the list, not values from the JSON.
  EXPECT_EQ(review->caps[0].id, 0);
  EXPECT_EQ(review->caps[1].id, 1);
  EXPECT_EQ(review->caps[0].problem, "slow");
  EXPECT_EQ(review->caps[0].operations[0].askBefore, true);
  // "c 1" holds a space and is no usable conversation id; the problem beside it is still kept.
  EXPECT_FALSE(review->conversation);
  EXPECT_EQ(review->veltoProblem, "p");
  EXPECT_FALSE(review->needsUnlock);  // a boolean sendReplies does not count
  EXPECT_EQ(review->headline, "H");
  // Changes come before unchanged parts, and the "caps" change is dropped because it has no state.
  EXPECT_THAT(review->presented, ElementsAre(AgentSetupReview::Presented{"job", "new", std::nullopt, false},
                                             AgentSetupReview::Presented{"org", "same", "b", false}));
  // The raw fields stay available, including values the typed members pass over.
  EXPECT_EQ(review->fields.at("sendReplies"), JSONValue(true));
}

// Ready needs the flag, a status past drafting and an empty list of needs. A missing status counts
// as pending, just like "drafting". An unlock is needed for a reply address given as text, for a
// space at level "folders" anywhere in the list, or for a full access warning.
TEST(AgentSetupReview, ReadinessPendingAndUnlocks) {
  struct Case {
    const char* name;
    std::string members;
    bool ready;
    bool pending;
    bool needsUnlock;
  } const cases[] = {
      {"no status", "", false, true, false},
      {"ready while drafting", R"(,"ready":true,"status":"drafting")", false, true, false},
      {"ready with a need", R"(,"ready":true,"status":"ready","needs":["a key"])", false, false, false},
      {"ready", R"(,"ready":true,"status":"ready")", true, false, false},
      {"a reply address", R"(,"status":"x","fields":{"sendReplies":"ops@example.com"})", false, false, true},
      {"a folder level", R"(,"status":"x","fields":{"spaces":[{"level":"here"},{"level":"folders"}]})", false, false, true},
      {"a warning", R"(,"status":"x","fullAccessWarning":"w")", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The members go into a fresh fixture draft each time, so no row sees the values of another.
    const auto review = reviewOf(setupDraft(c.members));
    ASSERT_TRUE(review);
    EXPECT_EQ(review->ready, c.ready);
    EXPECT_EQ(review->pending(), c.pending);
    EXPECT_EQ(review->needsUnlock, c.needsUnlock);
  }
}

TEST(AgentSetupReview, ABadCardOrPresentationOnlyLeavesItsFieldsEmpty) {
  // A complete card apart from "uses", which is left out to show that it may be missing.
  const std::string card =
      R"("card":{"name":"Scout","job":"Watch","when":"Daily","where":"Ops","authority":{"ceiling":"reads","title":"T","asks":"A"}})";
  const auto withCard = reviewOf(setupDraft("," + card));
  // The second check runs only if the review was read, so a failed read cannot be dereferenced.
  ASSERT_TRUE(withCard && withCard->card);
  EXPECT_EQ(withCard->card->ceiling, "reads");
  EXPECT_EQ(withCard->card->uses, "");
  // The card's place is sent under the key "where".
  EXPECT_EQ(withCard->card->place, "Ops");
  struct Case {
    const char* name;
    // Each row makes the card unusable while the draft itself still reads. The lengths are one
    // over the limit, 2001 for the name and 40001 for the job. In the last row the card is good,
    // but a target is named beside it.
    std::string members;
  } const cases[] = {
      {"another ceiling", R"(,"card":{"name":"S","job":"J","when":"W","where":"O","authority":{"ceiling":"all","title":"T","asks":"A"}})"},
      {"a name of 2001", R"(,"card":{"name":")" + std::string(2001, 'n') +
                             R"(","job":"J","when":"W","where":"O","authority":{"ceiling":"ask","title":"T","asks":"A"}})"},
      {"a job of 40001", R"(,"card":{"name":"S","job":")" + std::string(40001, 'j') +
                             R"(","when":"W","where":"O","authority":{"ceiling":"ask","title":"T","asks":"A"}})"},
      {"a target", "," + card + R"(,"target":"a1")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto review = reviewOf(setupDraft(c.members));
    ASSERT_TRUE(review);
    EXPECT_FALSE(review->card);
  }
  // A schema other than v1 is ignored as a whole, even though its headline and changes have the
  // familiar shape.
  const auto later = reviewOf(setupDraft(R"(,"presentation":{"schema":"velto-agent-setup-presentation/v2","headline":"H",)"
                                         R"("changes":[{"part":"job","state":"new"}]})"));
  ASSERT_TRUE(later);
  EXPECT_FALSE(later->headline);
  EXPECT_THAT(later->presented, IsEmpty());
  // A target marks the draft as an update of an existing agent.
  EXPECT_TRUE(reviewOf(setupDraft(R"(,"target":"a1")"))->updatesAgent);
}

}  // namespace
}  // namespace velto
