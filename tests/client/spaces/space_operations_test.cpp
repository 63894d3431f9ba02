/*
 * Drives the space, discussion, message, request, activity and cap calls of the API against
 * scripted answers. Two large tables cover the way out: one gives valid arguments and the exact
 * body each must send, the other gives broken arguments that must fail with nothing sent. The
 * remaining tests cover the way back, where an answer is checked against what was asked, then
 * sorted, filtered, cut or filled in from the arguments. A broken argument is mostly reported as a
 * contract violation, while a bad answer throws a VeltoError and leaves the contracts list empty.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/spaces/spaces_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::SpacesAPITest;
using testing::failureOf;

// Has to be a well-formed UUID, because naming and pinning refuse any other root. Renaming and
// archiving also take short ids such as r1.
constexpr const char* kRoot = "a1b2c3d4-e5f6-4a5b-8c7d-9e8f7a6b5c4d";
// The same root in capitals, used to show that naming compares roots without regard to letter
// case.
constexpr const char* kRootUpper = "A1B2C3D4-E5F6-4A5B-8C7D-9E8F7A6B5C4D";

// One answer that every tool below accepts.
const std::string kAnyAnswer = std::string(R"({"space":{"id":"s1","name":"Team"},
  "discussions":[],"discussion":{"rootId":")") + kRoot + R"("},"messages":[],"requests":[],
  "events":[],"answer":"42","status":"made"})";

// Repeats one person on purpose: the limit counts entries, not different people, and the 20 equal
// mentions are sent without being merged.
std::vector<SpaceMentionTarget> mentions(std::size_t count) {
  return std::vector<SpaceMentionTarget>(count, SpaceMentionTarget::person("u1"));
}

TEST_F(SpacesAPITest, SendsEachConversationAndCapInputObject) {
  // The prefix matches every tool, so the shared answer must satisfy each reader at once. It names
  // space s1 and root kRoot because the calls that compare ids would otherwise reject it.
  core.onPrefix("POST", "/agent/api/v1/", Reply::json(kAnyAnswer));
  const std::string root = kRoot;
  // Expected bodies are exact text with keys in alphabetical order. Starting and renaming a
  // discussion trim the title, but naming sends " Plan " as given, and a message keeps its outer
  // spaces. Blank first words are left out of the body. For a message, main means no discussionId,
  // yet a page request does send main. A cap without a lifetime sends forever, while one with 3600
  // seconds sends ttlSeconds instead.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* tool;
    std::string body;
  } cases[] = {
      {"space", [&] { (void)api.space("s1"); }, "velto_space_show", R"({"spaceId":"s1"})"},
      {"discussions", [&] { (void)api.discussions("s1"); }, "velto_discussion_list",
       R"({"spaceId":"s1"})"},
      {"start", [&] { (void)api.startDiscussion("s1", "  Plan \n", " first words ", "k1"); },
       "velto_discussion_create",
       R"({"clientMessageKey":"k1","spaceId":"s1","text":"first words","title":"Plan"})"},
      {"start without words", [&] { (void)api.startDiscussion("s1", "Plan", "   ", "k1"); },
       "velto_discussion_create", R"({"clientMessageKey":"k1","spaceId":"s1","title":"Plan"})"},
      {"name", [&] { (void)api.nameDiscussion("s1", root, " Plan "); }, "velto_discussion_name",
       R"({"rootId":")" + root + R"(","spaceId":"s1","title":" Plan "})"},
      {"pin", [&] { api.pinDiscussion("s1", root, false); }, "velto_discussion_pin",
       R"({"pinned":false,"rootId":")" + root + R"(","spaceId":"s1"})"},
      {"rename", [&] { (void)api.renameDiscussion("s1", root, " Plan "); },
       "velto_discussion_rename", R"({"rootId":")" + root + R"(","spaceId":"s1","title":"Plan"})"},
      {"archive", [&] { (void)api.archiveDiscussion("s1", root, true); },
       "velto_discussion_archive",
       R"({"archived":true,"rootId":")" + root + R"(","spaceId":"s1"})"},
      {"send to main", [&] { (void)api.send({.conversationID = "c1", .key = "k1", .text = "  hi  ",
                                             .discussion = "main"}); },
       "velto_message_send", R"({"clientMessageKey":"k1","conversationId":"c1","text":"  hi  "})"},
      {"send to a discussion with an agent and a reply",
       [&] {
         (void)api.send({.conversationID = "c1", .key = "k1", .text = "hi", .discussion = "r1",
                         .mentions = {SpaceMentionTarget::agent("a1")}, .replyTo = "m0"});
       },
       "velto_message_send",
       R"({"clientMessageKey":"k1","conversationId":"c1","discussionId":"r1",)"
       R"("mentions":[{"agentId":"a1","kind":"agent"}],"replyTo":"m0","text":"hi"})"},
      {"send with 20 mentions", [&] { (void)api.send({.conversationID = "c1", .key = "k",
                                                      .text = "hi", .discussion = "main",
                                                      .mentions = mentions(20)}); },
       "velto_message_send", [] {
         // Builds the expected list in a lambda that runs at once, since the text for 20 mentions
         // is too long to write out.
         std::string list;
         // The comma goes before each entry but the first, so 20 entries get 19 commas and no
         // trailing one.
         for (int i = 0; i < 20; ++i) list += std::string(i ? "," : "") + R"({"kind":"person","userId":"u1"})";
         // There is no discussionId between conversationId and mentions, because this message goes
         // to main.
         return R"({"clientMessageKey":"k","conversationId":"c1","mentions":[)" + list +
                R"(],"text":"hi"})";
       }()},
      {"page of main", [&] { (void)api.page("c1", "main"); }, "velto_conversation_show",
       R"({"conversationId":"c1","discussionId":"main","limit":80})"},
      {"older page", [&] { (void)api.page("c1", "r1", "b1"); }, "velto_conversation_show",
       R"({"before":"b1","conversationId":"c1","discussionId":"r1","limit":80})"},
      {"requests", [&] { (void)api.requests("s1"); }, "velto_space_request_list",
       R"({"spaceId":"s1","state":"waiting"})"},
      {"activity", [&] { (void)api.activity(std::string(40, 's'), 50); }, "velto_stream_list",
       R"({"limit":50,"spaceId":")" + std::string(40, 's') + R"("})"},
      {"ask", [&] { (void)api.ask("c1", "s1", "Why?"); }, "velto_space_cap",
       R"({"capId":"c1","question":"Why?","spaceId":"s1"})"},
      {"ask without a question", [&] { (void)api.ask("c1", "s1"); }, "velto_space_cap",
       R"({"capId":"c1","spaceId":"s1"})"},
      {"set callable", [&] { (void)api.setCallable("c1", "s1", true); }, "velto_space_cap_update",
       R"({"callable":true,"capId":"c1","spaceId":"s1"})"},
      {"set guests", [&] { (void)api.setGuests("c1", "s1", false); }, "velto_space_cap_update",
       R"({"capId":"c1","guests":false,"spaceId":"s1"})"},
      {"remove", [&] { (void)api.remove("s1", "c1"); }, "velto_space_remove",
       R"({"capId":"c1","spaceId":"s1"})"},
      {"make forever", [&] { (void)api.makeCap("v1", "", std::nullopt); }, "velto_make_cap",
       R"({"forever":true,"label":"","versionId":"v1"})"},
      {"make for a while", [&] { (void)api.makeCap("v1", "L", 3600); }, "velto_make_cap",
       R"({"label":"L","ttlSeconds":3600,"versionId":"v1"})"},
  };
  // Runs before the contracts check below, which then proves that the largest accepted values,
  // such as 20 mentions, 50 events and a 40-character space id for activity, break no
  // precondition.
  expectSends(cases);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Each case breaks one argument and names the rule and the source file that must report it. With
// both pinned, a call that fails for some other reason, or in another operation's check, doesn't
// pass.
TEST_F(SpacesAPITest, RefusesBrokenConversationAndCapArgumentsBeforeSending) {
  const std::string root = kRoot;
  // Exactly at the limit, so the two spaces put around it in the naming case make 202 characters.
  // Naming counts them because it doesn't trim; renaming the same kind of title succeeds in a
  // later test.
  const std::string title200(200, 't');
  // Several cases sit one step past a limit: 201 title characters, 21 mentions, 51 events, an
  // 81-character label. The long message is 9,999 letters plus two spaces, 10,001 in all, which
  // shows that its length is counted before trimming. An empty question is refused although
  // leaving the question out is fine, and 0 seconds is refused although no lifetime at all means
  // forever.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
    const char* file;
  } cases[] = {
      {"space id", [&] { (void)api.space(""); }, "a space is named by its id",
       "space_detail_operations.cpp"},
      {"discussions of a bad id", [&] { (void)api.discussions("s 1"); },
       "a space is named by its id", "space_conversation_operations.cpp"},
      {"blank title", [&] { (void)api.startDiscussion("s1", "  ", std::nullopt, "k"); },
       "a discussion has a name of up to 200 characters", "space_conversation_operations.cpp"},
      {"empty key", [&] { (void)api.startDiscussion("s1", "t", std::nullopt, ""); },
       "a client message key", "space_conversation_operations.cpp"},
      {"name a root that is no UUID", [&] { (void)api.nameDiscussion("s1", "r1", "t"); },
       "one Space root and a bounded title", "space_conversation_operations.cpp"},
      {"name with 201 characters",
       [&] { (void)api.nameDiscussion("s1", root, std::string(201, 't')); },
       "one Space root and a bounded title", "space_conversation_operations.cpp"},
      {"name with 200 characters and spaces",
       [&] { (void)api.nameDiscussion("s1", root, " " + title200 + " "); },
       "one Space root and a bounded title", "space_conversation_operations.cpp"},
      {"pin a root that is no UUID", [&] { api.pinDiscussion("s1", "r1", true); },
       "one authorized Space root", "space_conversation_operations.cpp"},
      {"rename with a bad root", [&] { (void)api.renameDiscussion("s1", "r 1", "t"); },
       "a space and one of its discussions, by their ids", "space_conversation_operations.cpp"},
      {"archive with a bad space", [&] { (void)api.archiveDiscussion("", "r1", true); },
       "a space and one of its discussions, by their ids", "space_conversation_operations.cpp"},
      {"send to a bad conversation", [&] { (void)api.send({.conversationID = "c 1", .key = "k",
                                                           .text = "hi", .discussion = "main"}); },
       "a space's conversation is named by its id", "space_conversation_operations.cpp"},
      {"send blank words", [&] { (void)api.send({.conversationID = "c1", .key = "k", .text = " \n ",
                                                 .discussion = "main"}); },
       "words, of at most 10,000 characters", "space_conversation_operations.cpp"},
      {"send 10,001 characters", [&] {
         (void)api.send({.conversationID = "c1", .key = "k",
                         .text = " " + std::string(9999, 'w') + " ", .discussion = "main"});
       }, "words, of at most 10,000 characters", "space_conversation_operations.cpp"},
      {"send to a bad discussion", [&] { (void)api.send({.conversationID = "c1", .key = "k",
                                                         .text = "hi", .discussion = ""}); },
       "a discussion is named by its root message, or main", "space_conversation_operations.cpp"},
      {"send 21 mentions", [&] { (void)api.send({.conversationID = "c1", .key = "k", .text = "hi",
                                                 .discussion = "main", .mentions = mentions(21)}); },
       "at most 20 mentions", "space_conversation_operations.cpp"},
      {"reply to an empty id", [&] { (void)api.send({.conversationID = "c1", .key = "k",
                                                     .text = "hi", .discussion = "main",
                                                     .replyTo = ""}); },
       "a reply names its exact source message", "space_conversation_operations.cpp"},
      {"page with a bad cursor", [&] { (void)api.page("c1", "main", "b 1"); },
       "a cursor to page back from", "space_conversation_operations.cpp"},
      {"requests of a bad id", [&] { (void)api.requests(""); }, "a space is named by its id",
       "space_request_operations.cpp"},
      {"activity of 0", [&] { (void)api.activity("s1", 0); }, "a few events",
       "space_request_operations.cpp"},
      {"activity of 51", [&] { (void)api.activity("s1", 51); }, "a few events",
       "space_request_operations.cpp"},
      {"ask in a bad space", [&] { (void)api.ask("c1", "s 1"); }, "a cap in a space",
       "space_cap_operations.cpp"},
      {"ask no cap", [&] { (void)api.setGuests("", "s1", true); }, "a cap in a space",
       "space_cap_operations.cpp"},
      {"ask an empty question", [&] { (void)api.ask("c1", "s1", ""); },
       "a question, when there is one", "space_cap_operations.cpp"},
      {"remove a bad cap", [&] { (void)api.remove("s1", "c 1"); },
       "a space and a cap, by their ids", "space_cap_operations.cpp"},
      {"make from a bad version", [&] { (void)api.makeCap("", "", std::nullopt); },
       "a draft is named by its version's id", "space_cap_operations.cpp"},
      {"make with an 81-character label",
       [&] { (void)api.makeCap("v1", std::string(81, 'l'), std::nullopt); },
       "a label of at most 80 characters", "space_cap_operations.cpp"},
      {"make for 0 seconds", [&] { (void)api.makeCap("v1", "", 0); },
       "a cap lasts some seconds, or until it is revoked", "space_cap_operations.cpp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The list keeps growing through the loop, so each case is measured against the count just
    // before its own call.
    const std::size_t before = contracts.violations().size();
    EXPECT_TRUE(failureOf<UnexpectedFailure>(c.call));
    const auto violations = contracts.violations();
    // Exactly one new entry: a refused call stops at its first broken rule. The assertion also
    // makes sure there is a last entry for back() to return.
    ASSERT_EQ(violations.size(), before + 1);
    EXPECT_THAT(violations.back(),
                IsViolation(ContractKind::precondition, c.phrase, std::string("VeltoClient/") + c.file));
  }
  // Requests were never cleared in this test, so this one count covers the whole table.
  EXPECT_EQ(core.requestCount(), 0u);
}

// Space ids are compared with letter case, so S1 is not s1. The mismatch comes from the server,
// which is why it is an unreadable answer and leaves no contract violation behind.
TEST_F(SpacesAPITest, SpaceAnsweredAboutAnotherSpaceIsUnreadable) {
  answer("velto_space_show", R"({"space":{"id":"S1","name":"Team"}})");
  EXPECT_THAT([&] { (void)api.space("s1"); }, ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_show")));
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // Takes the place of the earlier answer for the same tool. A member with nothing but a userId is
  // still read and counted.
  answer("velto_space_show", R"({"space":{"id":"s1","name":"Team"},"members":[{"userId":"u1"}]})");
  EXPECT_EQ(api.space("s1").members.size(), 1u);
}

// A discussion returned under another root must not be taken for the one that was changed, so each
// call throws when the roots differ. The mismatch is reported under the name of the tool that was
// called.
TEST_F(SpacesAPITest, DiscussionAnswersMustNameTheRootAskedFor) {
  // A well-formed UUID that differs from kRoot only in its first character, so it is the
  // comparison that fails and not the format.
  const std::string other = R"({"discussion":{"rootId":"b1b2c3d4-e5f6-4a5b-8c7d-9e8f7a6b5c4d"}})";
  const std::string upper = std::string(R"({"discussion":{"rootId":")") + kRootUpper + R"(","title":"Plan"}})";
  // Naming takes the root back in any letter case.
  answer("velto_discussion_name", upper);
  EXPECT_EQ(api.nameDiscussion("s1", kRoot, "Plan").title, "Plan");
  answer("velto_discussion_name", other);
  EXPECT_THAT([&] { (void)api.nameDiscussion("s1", kRoot, "Plan"); },
              ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_discussion_name")));
  answer("velto_discussion_rename", other);
  EXPECT_THAT([&] { (void)api.renameDiscussion("s1", kRoot, "Plan"); },
              ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_discussion_rename")));
  // Archiving works with short roots too: r2 in the answer doesn't match the r1 that was asked
  // for.
  answer("velto_discussion_archive", R"({"discussion":{"rootId":"r2"}})");
  EXPECT_THAT([&] { (void)api.archiveDiscussion("s1", "r1", true); },
              ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_discussion_archive")));
  // A new discussion has no root to compare with yet, but the answer must still name one, or the
  // caller couldn't refer to it later.
  answer("velto_discussion_create", R"({"discussion":{"title":"no root"}})");
  EXPECT_THAT([&] { (void)api.startDiscussion("s1", "t", std::nullopt, "k"); },
              ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_discussion_create")));
  // The same call with the matching root succeeds, so the failure above comes from the root and
  // not from its short form.
  answer("velto_discussion_archive", R"({"discussion":{"rootId":"r1","archived":true}})");
  EXPECT_TRUE(api.archiveDiscussion("s1", "r1", true).archived);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The title passed in has 204 characters, two spaces on each side of 200 letters. Renaming trims
// first and measures afterwards, so it is accepted and the body carries just the 200 letters.
TEST_F(SpacesAPITest, RenamingAcceptsA200CharacterTitleAfterTrimming) {
  answer("velto_discussion_rename", R"({"discussion":{"rootId":"r1"}})");
  const std::string title(200, 't');
  EXPECT_NO_THROW((void)api.renameDiscussion("s1", "r1", "  " + title + "  "));
  EXPECT_EQ(onlyBody("velto_discussion_rename"),
            R"({"rootId":"r1","spaceId":"s1","title":")" + title + R"("})");
}

// The messages arrive with seq 3, 1, 2 and must come back in rising order, so the one called a
// moves from second to first place. The cursor for older messages is passed on as b9.
TEST_F(SpacesAPITest, PageIsOrderedAndDiscussionsCarryTheAskedSpace) {
  answer("velto_conversation_show",
         R"({"messages":[{"id":"c","seq":3},{"id":"a","seq":1},{"id":"b","seq":2}],"hasOlder":true,"before":"b9"})");
  const SpacePage page = api.page("c1", "main");
  ASSERT_EQ(page.messages.size(), 3u);
  EXPECT_EQ(page.messages[0].id, "a");
  EXPECT_EQ(page.before, "b9");
  // The answer says nothing about its space, so the spaceID checked below can only come from the
  // argument of the call.
  answer("velto_discussion_list", R"({"discussions":[{"rootId":"r1"}]})");
  EXPECT_EQ(api.discussions("s1").spaceID, "s1");
}

// Of four rows one is left. The row of the other space has to be dropped before repeated ids are:
// if the first r1 were picked beforehand, "elsewhere" would claim the id and "here" would be lost.
// The third row repeats r1 within s1, and the fourth is in S1, which is a different space.
TEST_F(SpacesAPITest, RequestsKeepOnlyThisSpacesFirstOfEachID) {
  answer("velto_space_request_list", R"({"requests":[
    {"id":"r1","spaceId":"other","what":"elsewhere"},{"id":"r1","spaceId":"s1","what":"here"},
    {"id":"r1","spaceId":"s1","what":"again"},{"id":"r2","spaceId":"S1","what":"case"}]})");
  const auto requests = api.requests("s1");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].what, "here");
  // Unlike the log of runs, a list of requests that isn't an array reads as empty instead of
  // throwing.
  answer("velto_space_request_list", R"({"requests":{}})");
  EXPECT_THAT(api.requests("s1"), IsEmpty());
}

// Activity takes ids of up to 40 characters, and a longer one is a case the caller has to handle:
// it throws invalidInput without recording a contract violation. Still, nothing is sent.
TEST_F(SpacesAPITest, ActivityRefusesAnIDTheStreamCannotFilterBy) {
  // One character past the 40 that the table of sent bodies accepts.
  const auto failure =
      failureOf<VeltoError>([&] { (void)api.activity(std::string(41, 's'), 5); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, VeltoError::Code::invalidInput);
  EXPECT_EQ(core.requestCount(), 0u);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  answer("velto_stream_list", R"({"events":[{"id":"e1","at":"t","what":"w","outcome":"o"},
    {"id":"e2","at":"t","what":"w","outcome":"o"},{"id":"e3","at":"t","what":"w","outcome":"o"}]})");
  // The answer holds three events although two were asked for. The result is cut to the limit,
  // keeping the first ones in answer order.
  const auto events = api.activity("s1", 2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].id, "e2");
}

// Covers what each cap call falls back on when part of its answer is absent or blank, and when it
// gives up instead.
TEST_F(SpacesAPITest, CapOperationsReadTheirAnswers) {
  // A blank answer counts as none, so the trimmed description is returned in its place.
  answer("velto_space_cap", R"({"answer":"  ","description":" About "})");
  EXPECT_EQ(api.ask("c1", "s1"), "About");
  // With neither an answer nor a description there is nothing to return, so the call throws.
  answer("velto_space_cap", R"({})");
  EXPECT_THAT([&] { (void)api.ask("c1", "s1"); },
              ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_cap")));

  // Entries come in mixed kinds: text is kept, the number 7 becomes text, an object gives its
  // title, and true is dropped. Four entries therefore make three names.
  answer("velto_space_cap_update", R"({"revoked":["a",7,{"title":"Maps"},true]})");
  EXPECT_THAT(api.setCallable("c1", "s1", false), ElementsAre("a", "7", "Maps"));
  // When the answer doesn't mention guests, the value that was asked for is returned.
  answer("velto_space_cap_update", R"({})");
  EXPECT_TRUE(api.setGuests("c1", "s1", true));
  // When it does, the server's value wins, even against a request for true.
  answer("velto_space_cap_update", R"({"spaceCap":{"guests":false}})");
  EXPECT_FALSE(api.setGuests("c1", "s1", true));

  // The three fields are status, cap id and reason, in that order.
  answer("velto_make_cap", R"({"status":"made","cap":{"capId":"c9"},"reason":"Why"})");
  EXPECT_EQ(api.makeCap("v1", "L", std::nullopt), (SpaceCapMade{"made", "c9", "Why"}));
  // An answer without a status is unreadable, even if it carries a message, because the caller
  // couldn't tell whether the cap was made.
  answer("velto_make_cap", R"({"message":"m"})");
  EXPECT_THAT([&] { (void)api.makeCap("v1", "L", std::nullopt); },
              ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_make_cap")));
}

// An error from the server must reach the caller with its own code. If it were turned into an
// unreadable answer, a missing space would look like a reply the app can't parse.
TEST_F(SpacesAPITest, FailedCallsPassThroughUnchanged) {
  core.onPrefix("POST", "/agent/api/v1/",
                Reply::json(R"({"error":{"code":"not_found","message":"No such space."}})", 404));
  // Any of the calls would do, since the prefix reply answers them all with the same 404.
  const auto failure = failureOf<VeltoError>([&] { (void)api.discussions("s1"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, VeltoError::Code::notFound);
}

}  // namespace
}  // namespace velto
