/*
 * Checks the operations that list and count spaces, mark conversations read and handle tags,
 * through the api and fake core of SpacesAPITest. Each operation checks its arguments, sends one
 * JSON object to a named tool and reads the answer, and the tests follow those three stages.
 * Broken arguments end in UnexpectedFailure with a recorded violation and no request. Failures on
 * the server's side surface as VeltoError, while smaller faults in an answer are dropped or
 * defaulted.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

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
using testing::toolPath;

constexpr const char* kFile = "VeltoClient/space_list_operations.cpp";

// One answer with enough fields for all the tools called below, so the sending test needn't
// prepare one per row: the list needs its "spaces" array, and a management page needs "schema" 1
// as well.
const std::string kAnyAnswer =
    R"({"spaces":[],"bySpace":[],"tags":[],"unread":3,"changed":true,"schema":1})";

// Bodies are compared as exact text, keys in alphabetical order. An absent option leaves no key,
// so a plain list sends "{}", while an empty management filter still sends its own empty object,
// which is what sets it apart from a list.
TEST_F(SpacesAPITest, SendsEachOperationsInputObject) {
  core.onPrefix("POST", "/agent/api/v1/", Reply::json(kAnyAnswer));
  // Exactly at the limit of 40 characters; the refusal test uses 41.
  const std::string tag40(40, 't');
  const struct {
    const char* name;
    std::function<void()> call;
    const char* tool;
    // Whitespace is treated differently by operation: the management filter's make trims " q " to
    // "q", while setTag sends " Work " as typed. The tab in "m\t9" is one character in the
    // argument and an escape in the JSON.
    std::string body;
  } cases[] = {
      {"list", [&] { (void)api.list(); }, "velto_spaces", "{}"},
      {"list by tag, working", [&] { (void)api.list({.tag = tag40, .working = true}); }, "velto_spaces",
       R"({"tag":")" + tag40 + R"(","working":true})"},
      {"management, empty filter", [&] { (void)api.management(SpaceManagementFilter{}); },
       "velto_spaces", R"({"management":{}})"},
      {"management", [&] {
         (void)api.management(SpaceManagementFilter::make(" q ", "t", "c", "n2"));
       }, "velto_spaces", R"({"management":{"capId":"c","cursor":"n2","query":"q","tag":"t"}})"},
      {"counts", [&] { (void)api.counts(); }, "velto_space_counts", "{}"},
      {"mark read", [&] { (void)api.markRead("c1", "m\t9"); }, "velto_conversation_read",
       R"({"conversationId":"c1","upTo":"m\t9"})"},
      {"tag chips", [&] { (void)api.tagChips(); }, "velto_space_tag_list", "{}"},
      {"set tag", [&] { (void)api.setTag({.spaceID = "s1", .tag = " Work ",
                                          .scope = SpaceTagScope::mine}); },
       "velto_space_tag_set", R"({"scope":"mine","spaceId":"s1","tag":" Work "})"},
      {"remove tag", [&] { (void)api.setTag({.spaceID = "s1", .tag = "w",
                                             .scope = SpaceTagScope::space, .remove = true}); },
       "velto_space_tag_set", R"({"remove":true,"scope":"space","spaceId":"s1","tag":"w"})"},
  };
  expectSends(cases);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The rows share one recorder, so each must add exactly one violation to those before it. An empty
// tag that was given is refused, unlike an absent one, which means no filter.
TEST_F(SpacesAPITest, RefusesBrokenArgumentsBeforeSending) {
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"empty tag", [&] { (void)api.list({.tag = std::string()}); }, "a tag of 1 to 40 characters"},
      {"41-character tag", [&] { (void)api.list({.tag = std::string(41, 't'), .working = true}); },
       "a tag of 1 to 40 characters"},
      {"empty upTo", [&] { (void)api.markRead("c1", ""); },
       "a conversation and one of its messages, by their ids"},
      {"upTo with a space", [&] { (void)api.markRead("c1", "m 1"); },
       "a conversation and one of its messages, by their ids"},
      {"space id with a space", [&] { (void)api.setTag({.spaceID = "s 1", .tag = "t",
                                                        .scope = SpaceTagScope::mine}); },
       "a space is named by its id"},
      {"empty tag to set", [&] { (void)api.setTag({.spaceID = "s1", .tag = "",
                                                   .scope = SpaceTagScope::mine}); },
       "a tag of 1 to 40 characters"},
      {"41-character tag to set",
       [&] { (void)api.setTag({.spaceID = "s1", .tag = std::string(41, 't'),
                               .scope = SpaceTagScope::mine}); },
       "a tag of 1 to 40 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = contracts.violations().size();
    // failureOf gives the exception if one of that type was thrown, so a call that returned
    // normally fails here.
    EXPECT_TRUE(failureOf<UnexpectedFailure>(c.call));
    const auto violations = contracts.violations();
    // ASSERT because the next check reads the last violation, which would belong to an earlier
    // row, or not exist, if this call had added none.
    ASSERT_EQ(violations.size(), before + 1);
    EXPECT_THAT(violations.back(),
                IsViolation(ContractKind::precondition, c.phrase, kFile));
  }
  // Checked once after all the rows: a single request from any of them would show.
  EXPECT_EQ(core.requestCount(), 0u);
}

// Four rows leave two: the one without an id is dropped, and the second "b" loses to the first, so
// the name stays "B" and not "Again". The order is the answer's, not alphabetical.
TEST_F(SpacesAPITest, ListReadsFirstOfEachSpaceInAnswerOrder) {
  answer("velto_spaces", R"({"spaces":[{"spaceId":"b","name":"B"},{"name":"no id"},
    {"spaceId":"a","name":"A"},{"spaceId":"b","name":"Again"}]})");
  const auto spaces = api.list();
  ASSERT_EQ(spaces.size(), 2u);
  EXPECT_EQ(spaces[0].name, "B");
  EXPECT_EQ(spaces[1].id, "a");
}

// A missing array and one of the wrong type are both errors here, so an unreadable answer can't
// pass for having no spaces. Tag chips differ: there an empty object gives an empty list.
TEST_F(SpacesAPITest, ListWithoutSpacesArrayIsUnreadable) {
  for (const char* body : {R"({})", R"({"spaces":3})"}) {
    SCOPED_TRACE(body);
    answer("velto_spaces", body);
    EXPECT_THAT([&] { (void)api.list(); },
                ::testing::Throws<VeltoError>(IsVeltoError(
                    VeltoError::Code::unreadable,
                    "Velto's answer to velto_spaces couldn't be read. This app may need an "
                    "update.")));
  }
}

// The fake core answers the two requests in turn, first with the refusal, then with a list. The
// retry drops "working" but keeps the tag, so the result is still filtered by tag.
TEST_F(SpacesAPITest, ListAsksAgainWithoutWorkingOnlyWhenRefusedAsInvalidInput) {
  core.on("POST", toolPath("velto_spaces"),
          FakeCoreServer::inTurn(
              {Reply::json(R"({"error":{"code":"invalid_input","message":"No."}})", 400),
               Reply::json(R"({"spaces":[{"spaceId":"s1","name":"One"}]})")}));
  const auto spaces = api.list({.tag = "t", .working = true});
  ASSERT_EQ(spaces.size(), 1u);
  const auto requests = core.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, R"({"tag":"t","working":true})");
  EXPECT_EQ(requests[1].body, R"({"tag":"t"})");

  // Forgets the two requests above, since the loop at the end inspects whatever the core has
  // recorded and would trip over the earlier body without "working".
  core.clearRequests();
  core.on("POST", toolPath("velto_spaces"), Reply::withStatus(401));
  // A 401 isn't about the input, so dropping "working" wouldn't help; the error reaches the caller
  // instead.
  const auto failure = failureOf<VeltoError>([&] { (void)api.list({.tag = "t", .working = true}); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, VeltoError::Code::unauthorized);
  // The refused token is renewed once and sent again; no call without "working" follows.
  for (const auto& request : core.requests()) {
    EXPECT_EQ(request.body, R"({"tag":"t","working":true})");
  }
}

// An answer with another schema number gives none rather than an error or a half-read page. Within
// a readable page, a row whose section is "other" is kept.
TEST_F(SpacesAPITest, ManagementGivesNoneForAnAnswerThatIsNoPage) {
  answer("velto_spaces", R"({"schema":2,"spaces":[]})");
  EXPECT_EQ(api.management(SpaceManagementFilter{}), std::nullopt);
  answer("velto_spaces", R"({"schema":1,"spaces":[{"spaceId":"s1","name":"N","section":"other"}]})");
  EXPECT_EQ(api.management(SpaceManagementFilter{}).value().rows.size(), 1u);
}

// A count sent as text is read as a number, "4" as 4, and a missing one counts as 0 rather than
// failing the call.
TEST_F(SpacesAPITest, MarkReadGivesTheUnreadCountOrZero) {
  answer("velto_conversation_read", R"({"unread":"4"})");
  EXPECT_EQ(api.markRead("c1", "m1"), 4);
  answer("velto_conversation_read", R"({})");
  EXPECT_EQ(api.markRead("c1", "m1"), 0);
}

// A chip is identified by its scope and its tag, ignoring the tag's case: "work" under mine
// repeats "Work" and is dropped, but under space it is a chip of its own. The scope itself must
// match exactly, so "Mine" is not read and "x" goes with it.
TEST_F(SpacesAPITest, TagChipsKeepFirstChipOfEachScopeAndTag) {
  answer("velto_space_tag_list", R"({"tags":[{"tag":"Work","scope":"mine"},
    {"tag":"work","scope":"mine"},{"tag":"work","scope":"space"},{"tag":"x","scope":"Mine"}]})");
  const auto chips = api.tagChips();
  ASSERT_EQ(chips.size(), 2u);
  EXPECT_EQ(chips[0].tag, "Work");
  EXPECT_EQ(chips[1].scope, SpaceTagScope::space);
  answer("velto_space_tag_list", R"({})");
  EXPECT_THAT(api.tagChips(), IsEmpty());
}

// The text "true" and a missing field both give false, so a caller sees a change reported just
// when the server sent a real boolean.
TEST_F(SpacesAPITest, SetTagReadsChangedAsABooleanOnly) {
  const struct {
    const char* answer;
    bool expected;
  } cases[] = {{R"({"changed":true})", true}, {R"({"changed":"true"})", false}, {"{}", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    answer("velto_space_tag_set", c.answer);
    EXPECT_EQ(api.setTag({.spaceID = "s1", .tag = "t", .scope = SpaceTagScope::space}), c.expected);
  }
}

TEST_F(SpacesAPITest, CountsReadTheWholeAnswer) {
  answer("velto_space_counts",
         R"({"chat":{"waiting":1},"bySpace":[{"spaceId":"s1","name":"One","waiting":2}]})");
  const SpaceCounts counts = api.counts();
  EXPECT_EQ(counts.chatWaiting, 1);
  ASSERT_EQ(counts.spaces.size(), 1u);
  // The 2 comes from the space's own row; the chat's 1 is held apart in chatWaiting and isn't
  // added in.
  EXPECT_EQ(counts.requestsWaiting(), 2);
  EXPECT_EQ(api.serverOrigin(), core.origin());
}

}  // namespace
}  // namespace velto
