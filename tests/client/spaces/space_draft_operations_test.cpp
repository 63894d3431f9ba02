/*
 * Exercises the life of a space draft, from asking Velto or starting one, through reading,
 * updating and dropping it, to making the space. The first test checks the bodies sent and the
 * arguments refused; the others feed in answers and check what is read from them. Creating the
 * space goes to a tool of its own, and the remaining steps share velto_space_draft, told apart by
 * "action". An answer that lacks a needed draft or space throws, whereas a missing conversation or
 * latest draft gives an empty optional.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/client/spaces/spaces_api_test_support.h"
#include "client/spaces/space_draft.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;
using ::testing::Throws;
using testing::RefusedCase;
using testing::SendCase;
using testing::SpacesAPITest;
using testing::toolPath;

constexpr const char* kDraft = R"({"draft":{"id":"d1","version":2,"said":"a team"}})";

TEST_F(SpacesAPITest, SendsEachSpaceDraftInputAsGiven) {
  // Holds a draft for the calls that read one and a space for createFromDraft, so a single reply
  // lets every row finish without an unreadable answer.
  core.onPrefix("POST", "/agent/api/v1/", Reply::json(R"({"draft":{"id":"d1","version":2,"said":"x"},"space":{"id":"s1"}})"));
  // The blanks at both ends count towards the limit, 1 + 3,998 + 1 = 4,000, and are sent as they
  // are. One blank more, in the refused cases, makes it 4,001.
  const std::string words4000 = " " + std::string(3998, 'w') + " ";
  // Sets every field that the full update expects, some to empty or false values. Those must still
  // appear in the body as "", [] and false, because only a field left unset is omitted, as the
  // "update nothing" rows show.
  SpaceDraftEdit full;
  full.name = " Team ";
  full.about = "";
  full.preset = "p1";
  full.people = std::vector<std::string>{"u1"};
  full.emails = std::vector<std::string>{};
  full.agents = std::vector<std::string>{"a1", "a2"};
  full.withVelto = false;
  full.askFirst = true;
  full.org = "o1";
  const SendCase cases[] = {
      {"ask Velto", [&] { (void)api.askVeltoToSetUp(words4000); }, "velto_space_draft",
       R"({"action":"ask","words":")" + words4000 + R"("})"},
      {"latest", [&] { (void)api.latestDraft(); }, "velto_space_draft", R"({"action":"read"})"},
      {"start", [&] { (void)api.startDraft(" a team "); }, "velto_space_draft",
       R"({"action":"create","words":" a team "})"},
      {"start in a spaced org", [&] { (void)api.startDraft("a team", " "); }, "velto_space_draft",
       R"({"action":"create","org":" ","words":"a team"})"},
      {"read", [&] { (void)api.readDraft("d1"); }, "velto_space_draft", R"({"action":"read","draftId":"d1"})"},
      {"update nothing", [&] { (void)api.updateDraft("d1", std::nullopt, SpaceDraftEdit{}); }, "velto_space_draft",
       R"({"action":"update","draftId":"d1"})"},
      {"update nothing at a version", [&] { (void)api.updateDraft("d1", 3, SpaceDraftEdit{}); },
       "velto_space_draft", R"({"action":"update","draftId":"d1","version":3})"},
      {"update everything", [&] { (void)api.updateDraft("d1", 1, full); }, "velto_space_draft",
       R"({"about":"","action":"update","agents":["a1","a2"],"askFirst":true,"draftId":"d1","emails":[],)"
       R"("name":" Team ","org":"o1","people":["u1"],"preset":"p1","version":1,"withVelto":false})"},
      {"drop", [&] { api.dropDraft("d1"); }, "velto_space_draft", R"({"action":"drop","draftId":"d1"})"},
      {"make the space", [&] { (void)api.createFromDraft("d1", 2); }, "velto_space_draft_create_space",
       R"({"draftId":"d1","version":2})"},
  };
  expectSends(cases);

  // These sit right beside accepted cases: an org of one blank is sent but an empty one is
  // refused, and an update may omit its version but not give 0 or less.
  const RefusedCase refused[] = {
      {"ask blank words", [&] { (void)api.askVeltoToSetUp(" \n "); }, "words, at most 4,000 characters"},
      {"ask 4,001 characters", [&] { (void)api.askVeltoToSetUp(words4000 + " "); }, "words, at most 4,000 characters"},
      {"start blank words", [&] { (void)api.startDraft("  "); }, "words, at most 4,000 characters"},
      {"start in an empty org", [&] { (void)api.startDraft("a team", ""); }, "an org, when one is named"},
      {"read a spaced id", [&] { (void)api.readDraft("d 1"); }, "a draft, by its id"},
      {"read an empty id", [&] { (void)api.readDraft(""); }, "a draft, by its id"},
      {"drop an id of 201", [&] { api.dropDraft(std::string(201, 'd')); }, "a draft, by its id"},
      {"update at version 0", [&] { (void)api.updateDraft("d1", 0, SpaceDraftEdit{}); },
       "a draft, by its id, at a version"},
      {"update at a negative version", [&] { (void)api.updateDraft("d1", -1, SpaceDraftEdit{}); },
       "a draft, by its id, at a version"},
      {"update a spaced id", [&] { (void)api.updateDraft("d 1", 1, SpaceDraftEdit{}); },
       "a draft, by its id, at a version"},
      {"make at version 0", [&] { (void)api.createFromDraft("d1", 0); }, "a draft, by its id, at a version"},
  };
  // The accepted calls above left their requests in the core; they must go before checking that
  // the refused ones send nothing.
  core.clearRequests();
  expectRefusedBeforeSending(refused, "VeltoClient/space_draft_operations.cpp");
}

TEST_F(SpacesAPITest, ReadsTheDraftOfEachAnswerOrFails) {
  answer("velto_space_draft", kDraft);
  EXPECT_EQ(api.readDraft("d1").said, "a team");
  EXPECT_THAT(api.latestDraft(), Optional(::testing::Field(&SpaceDraftReview::version, 2)));

  // The version has to be a JSON number of at least 1, so 0 fails and so does the string "2".
  for (const char* bad : {"{}", R"({"draft":{"id":"d1","version":0,"said":"x"}})",
                          R"({"draft":{"id":"d1","version":"2","said":"x"}})"}) {
    SCOPED_TRACE(bad);
    answer("velto_space_draft", bad);
    EXPECT_THAT([&] { (void)api.latestDraft(); }, Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_draft")));
    EXPECT_THAT([&] { (void)api.startDraft("a team"); }, Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_draft")));
    EXPECT_THAT([&] { (void)api.updateDraft("d1", std::nullopt, {}); },
                Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_draft")));
    // Dropping doesn't need a draft in the answer, so the bodies that fail the other calls pass
    // here.
    EXPECT_NO_THROW(api.dropDraft("d1"));
  }

  // Having no draft is a normal outcome for latestDraft, so not_found becomes an empty optional.
  // For readDraft, which names a certain draft, the same answer is an error.
  core.on("POST", toolPath("velto_space_draft"),
          Reply::json(R"({"error":{"code":"not_found","message":"No draft."}})", 404));
  EXPECT_EQ(api.latestDraft(), std::nullopt);
  EXPECT_THAT([&] { (void)api.readDraft("d1"); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::notFound, "No draft.")));
  // A conflict shows that latestDraft doesn't swallow failures at large: this one still reaches
  // the caller.
  core.on("POST", toolPath("velto_space_draft"),
          Reply::json(R"({"error":{"code":"conflict","message":"Changed."}})", 409));
  EXPECT_THAT([&] { (void)api.latestDraft(); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::conflict, "Changed.")));
}

// The id is trimmed first, so " c1 " gives "c1". A blank inside it, nothing but blanks, an id
// outside "velto" or a list as the answer gives no conversation, and none of these throws.
TEST_F(SpacesAPITest, AskingVeltoGivesAUsableConversationOrNone) {
  const struct {
    const char* answer;
    std::optional<std::string> conversation;
  } cases[] = {
      {R"({"velto":{"conversationId":" c1 "}})", "c1"},
      {R"({"velto":{"conversationId":"c 1"}})", std::nullopt},
      {R"({"velto":{"conversationId":" "}})", std::nullopt},
      {R"({"conversationId":"c1"})", std::nullopt},
      {"[]", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    answer("velto_space_draft", c.answer);
    EXPECT_EQ(api.askVeltoToSetUp("a team"), c.conversation);
  }
  // An id of 201 characters is too long to use. It stands outside the table because the rows hold
  // plain literals and this body is built at run time.
  answer("velto_space_draft", std::string(R"({"velto":{"conversationId":")") + std::string(201, 'c') + R"("}})");
  EXPECT_EQ(api.askVeltoToSetUp("a team"), std::nullopt);
}

// An entry needs a "what" to be listed; "why" is trimmed and joined on after a colon if anything
// is left of it. So 42 becomes "42", "Link" with a blank reason stands alone, and the entries with
// only a reason, with nothing, or with bare text are skipped.
TEST_F(SpacesAPITest, MakingASpaceFromADraftListsWhatWasNotMade) {
  answer("velto_space_draft_create_space", R"({"space":{"id":" s1 "},"notMade":[
    {"what":"Invite","why":" No address "},{"why":"only why"},{"what":42},{"what":"Link","why":" "},{},"x"]})");
  const auto made = api.createFromDraft("d1", 2);
  EXPECT_EQ(made.spaceID, "s1");
  EXPECT_THAT(made.notMade, ElementsAre("Invite: No address", "42", "Link"));

  // The space id gets no such leniency: if it is missing, has a blank inside or stands in another
  // place, the whole answer is unreadable.
  for (const char* bad : {R"({"space":{}})", R"({"space":{"id":"s 1"}})", R"({"spaceId":"s1"})"}) {
    SCOPED_TRACE(bad);
    answer("velto_space_draft_create_space", bad);
    EXPECT_THAT([&] { (void)api.createFromDraft("d1", 2); },
                Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_draft_create_space")));
  }
}

}  // namespace
}  // namespace velto
