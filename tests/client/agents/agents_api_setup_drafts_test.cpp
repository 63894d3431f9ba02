/*
 * Checks the life of an agent setup draft: starting, reading, filling, updating, applying,
 * dropping and undoing it. Calls that act on an existing draft take an AgentSetupReview and send
 * its id and version, and applying also sends its hash, so the server can tell exactly which draft
 * was seen. The fixture answers the draft tool with a complete draft unless a test replaces that
 * answer. Reviews for the calls are parsed from the same fixture text, with extra members spliced
 * in.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "client/agents/agents_api.h"
#include "client/agents/agent_setup_made.h"
#include "client/agents/agent_setup_review.h"
#include "tests/client/agents/agents_api_test_support.h"
#include "tests/client/agents/setup_draft_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using testing::setupDraft;

constexpr const char* kFile = "VeltoClient/agents_api_setup_drafts.cpp";

// Gives every test a readable draft answer at the start, so start, read, fill and update need no
// answer of their own.
class SetupDraftsTest : public testing::AgentsAPITest {
 protected:
  void SetUp() override { answer("velto_agent_draft", R"({"draft":)" + setupDraft() + "}"); }

  // The review of the fixture draft with `members`.
  static AgentSetupReview reviewWith(const std::string& members) {
    // The members are spliced into the draft's JSON text, so a non-empty value brings its own
    // leading comma. The result is dereferenced at once, so the combined text has to read as a
    // draft.
    return *AgentSetupReview::read(JSONValue::parse(setupDraft(members)));
  }
};

TEST_F(SetupDraftsTest, SendsEachDraftInput) {
  const AgentSetupReview review = reviewWith("");
  // Ready without a warning, this review can be applied with the confirmation false; the warned
  // one below needs it true.
  const AgentSetupReview ready = reviewWith(R"(,"ready":true,"status":"ready")");
  const AgentSetupReview warned = reviewWith(R"(,"ready":true,"status":"ready","fullAccessWarning":"All files")");
  answer("velto_agent_draft_apply", R"({"effective":true,"agentId":"a1"})");
  answer("velto_permission_undo", R"({"said":" Undone. "})");
  // One blank, 3998 letters and one blank make 4000 characters, which are sent with the blanks
  // kept; 4001 are refused in the last test.
  const std::string job = " " + std::string(3998, 'j') + " ";
  // Starting sends the job twice, as a field and as the words, and a Space joins the fields with
  // the level "here". An update sends `ready` only when it is given, even if false, and it may
  // carry an organization with empty fields. The version 3 comes from the fixture draft.
  const testing::SendCase cases[] = {
      {"start", [&] { (void)api.startSetupDraft(job, "personal", std::nullopt); }, "velto_agent_draft",
       R"({"action":"create","fields":{"job":")" + job + R"("},"org":"personal","ready":true,"words":")" + job + R"("})"},
      {"start in a space", [&] { (void)api.startSetupDraft("Watch CI", "org-1", "s1"); }, "velto_agent_draft",
       R"({"action":"create","fields":{"job":"Watch CI","spaces":[{"level":"here","spaceId":"s1"}]},"org":"org-1",)"
       R"("ready":true,"words":"Watch CI"})"},
      {"read", [&] { (void)api.setupDraft("d1"); }, "velto_agent_draft", R"({"action":"read","draftId":"d1"})"},
      {"fill", [&] { (void)api.fillSetupDraft(review); }, "velto_agent_draft",
       R"({"action":"ask","draftId":"d1","version":3})"},
      {"update", [&] { (void)api.updateSetupDraft(review, {{"name", JSONValue("Ada")}}, std::nullopt, false); },
       "velto_agent_draft", R"({"action":"update","draftId":"d1","fields":{"name":"Ada"},"ready":false,"version":3})"},
      {"update the org only", [&] { (void)api.updateSetupDraft(review, {}, "personal"); }, "velto_agent_draft",
       R"({"action":"update","draftId":"d1","fields":{},"org":"personal","version":3})"},
      {"apply", [&] { (void)api.applySetupDraft(ready, false); }, "velto_agent_draft_apply",
       R"({"confirmedFullAccess":false,"draftId":"d1","reviewHash":")" + testing::kReviewHash + R"(","version":3})"},
      {"apply confirmed", [&] { (void)api.applySetupDraft(warned, true); }, "velto_agent_draft_apply",
       R"({"confirmedFullAccess":true,"draftId":"d1","reviewHash":")" + testing::kReviewHash + R"(","version":3})"},
      {"undo", [&] { EXPECT_EQ(api.undoSetupDraft("ch-1"), "Undone."); }, "velto_permission_undo",
       R"({"change":"ch-1"})"},
  };
  expectSends(cases);
  EXPECT_EQ(api.setupDraft("d1").hash, testing::kReviewHash);
}

TEST_F(SetupDraftsTest, DropNeedsTheServerToSayDropped) {
  const AgentSetupReview review = reviewWith("");
  // The answer to a drop needs no full draft, just the status "dropped"; any draft fields are
  // absent here and it still passes.
  answer("velto_agent_draft", R"({"draft":{"status":"dropped"}})");
  EXPECT_NO_THROW(api.dropSetupDraft(review));
  EXPECT_EQ(lastBody("velto_agent_draft"), R"({"action":"drop","draftId":"d1","version":3})");
  // The request succeeded, but a draft that is still "drafting" was not dropped, so the call has
  // to fail.
  answer("velto_agent_draft", R"({"draft":{"status":"drafting"}})");
  EXPECT_THAT([&] { api.dropSetupDraft(review); }, testing::throwsUnreadable("velto_agent_draft"));
}

TEST_F(SetupDraftsTest, AnswersThatDoNotReadAreUnreadableNamingTheTool) {
  const AgentSetupReview ready = reviewWith(R"(,"ready":true,"status":"ready")");
  // The arguments are all good and the review is ready, so each failure comes from the answer. An
  // agent id with a space is rejected on the way in, as it would be on the way out.
  const testing::UnreadableCase cases[] = {
      {"no draft", "velto_agent_draft", "{}", [&] { (void)api.setupDraft("d1"); }},
      {"a broken draft", "velto_agent_draft", R"({"draft":{"id":"d1"}})", [&] { (void)api.fillSetupDraft(ready); }},
      {"an agent id with a space", "velto_agent_draft_apply", R"({"effective":true,"agentId":"a 1"})",
       [&] { (void)api.applySetupDraft(ready, false); }},
      {"no effective", "velto_agent_draft_apply", R"({"said":"no"})", [&] { (void)api.applySetupDraft(ready, false); }},
      {"blank words", "velto_permission_undo", R"({"said":"  "})", [&] { (void)api.undoSetupDraft("ch"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.tool, c.answer);
    EXPECT_THAT(c.call, testing::throwsUnreadable(c.tool));
  }
}

TEST(AgentSetupMade, ReadsTheOutcomeOfApplying) {
  // `made` without a value means that the JSON did not read at all, which differs from a setup
  // that was read but not made.
  struct Case {
    const char* name;
    const char* json;
    std::optional<AgentSetupMade> made;
  } const cases[] = {
      {"made", R"({"effective":true,"agentId":"a1","applied":["caps"," ",3],"undo":{},"change":"ch","firstRunSeq":1})",
       AgentSetupMade{"a1", std::nullopt, {"caps", "3"}, "ch", "ch"}},
      {"undo null", R"({"effective":true,"agentId":"a1","undo":null,"change":"ch","firstRunSeq":2})",
       AgentSetupMade{"a1", std::nullopt, {}, std::nullopt, std::nullopt}},
      {"not made", R"({"effective":false,"said":" Needs a key ","change":"ch","firstRunSeq":1})",
       AgentSetupMade{std::nullopt, "Needs a key", {}, std::nullopt, std::nullopt}},
      {"no words", R"({"effective":false})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In the first case the blank entry of `applied` is dropped and the number 3 becomes "3". With
    // `undo` an object and `firstRunSeq` 1, the change id "ch" fills the last two members; with
    // `undo` null and `firstRunSeq` 2 both stay empty. When `effective` is false the change id is
    // ignored, and the trimmed words are required.
    EXPECT_EQ(AgentSetupMade::read(JSONValue::parse(c.json)), c.made);
  }
}

TEST_F(SetupDraftsTest, RefusesBrokenDraftCallsWithoutSending) {
  const AgentSetupReview review = reviewWith("");
  AgentSetupReview unseen = review;
  // Keeps the valid id and hash, so version 0 is the one thing that fill and drop can refuse.
  unseen.version = 0;
  const AgentSetupReview warned = reviewWith(R"(,"ready":true,"status":"ready","fullAccessWarning":"All files")");
  // Setting `ready` alone is not an edit, whereas an organization alone was accepted above.
  // Confirming full access does not make up for a review that is not ready, and a ready review
  // with a warning is refused until it is confirmed.
  const testing::RefusedCase cases[] = {
      {"a blank job", [&] { (void)api.startSetupDraft(" \n ", "personal", std::nullopt); },
       "the job in the person's words"},
      {"a job of 4001", [&] { (void)api.startSetupDraft(std::string(4001, 'j'), "personal", std::nullopt); },
       "the job in the person's words"},
      {"a spaced org", [&] { (void)api.startSetupDraft("job", "my org", std::nullopt); }, "a target organization"},
      {"a spaced space", [&] { (void)api.startSetupDraft("job", "personal", "s 1"); },
       "a Space by id when one is named"},
      {"an empty draft id", [&] { (void)api.setupDraft(""); }, "a draft by id"},
      {"version 0", [&] { (void)api.fillSetupDraft(unseen); }, "the exact draft reviewed"},
      {"drop version 0", [&] { api.dropSetupDraft(unseen); }, "the exact draft reviewed"},
      {"ready alone", [&] { (void)api.updateSetupDraft(review, {}, std::nullopt, true); }, "at least one edit"},
      {"not ready", [&] { (void)api.applySetupDraft(review, true); },
       "a ready draft and its required computer confirmation"},
      {"unconfirmed", [&] { (void)api.applySetupDraft(warned, false); },
       "a ready draft and its required computer confirmation"},
      {"a spaced change", [&] { (void)api.undoSetupDraft("c 1"); }, "a permission change by id"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

}  // namespace
}  // namespace velto
