/*
 * Checks the calls that find caps for a space, bring one in and list the live ones, from the
 * request sent to the answer read. The fixture supplies the api, a fake core that answers by tool,
 * and a contract recorder, so a test can set an answer, make the call and then look at requests
 * and violations. Bad arguments must be stopped before any request, while odd answers are mostly
 * read with defaults. The grouping rules are tested directly on SpaceAddable::read, without the
 * api.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/core/velto_error.h"
#include "client/caps/cap_summary.h"
#include "client/spaces/space_addable.h"
#include "contract/unexpected_failure.h"
#include "tests/client/spaces/spaces_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::SpacesAPITest;
using testing::failureOf;

TEST_F(SpacesAPITest, SendsEachBringingInputObject) {
  // One reply serves every row: it has the groups array addable needs and a caps array for the
  // list, and bring reads an answer with neither of its own fields as false.
  core.onPrefix("POST", "/agent/api/v1/", Reply::json(R"({"groups":[],"caps":[]})"));
  const struct {
    const char* name;
    std::function<void()> call;
    const char* tool;
    // Expected bodies have their keys in alphabetical order, so capId stands before spaceId.
    const char* body;
  } cases[] = {
      {"addable", [&] { (void)api.addable("s1"); }, "velto_space_addable", R"({"spaceId":"s1"})"},
      {"bring", [&] { (void)api.bring("s1", "c1"); }, "velto_space_add", R"({"capId":"c1","spaceId":"s1"})"},
      {"live caps", [&] { (void)api.liveCaps(); }, "velto_list", "{}"},
  };
  expectSends(cases);
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } refused[] = {
      {"addable of 201", [&] { (void)api.addable(std::string(201, 's')); }, "a space by its id"},
      {"bring into a bad space", [&] { (void)api.bring("s 1", "c1"); }, "a space and a cap, by their ids"},
      {"bring a bad cap", [&] { (void)api.bring("s1", ""); }, "a space and a cap, by their ids"},
  };
  // Clears the requests of the accepted calls, so the zero count at the end speaks for the refused
  // ones alone.
  core.clearRequests();
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(failureOf<UnexpectedFailure>(c.call));
    // The last violation belongs to the call just made; earlier rows leave theirs in the list.
    EXPECT_THAT(contracts.violations().back(),
                IsViolation(ContractKind::precondition, c.phrase, "VeltoClient/space_bring_operations.cpp"));
  }
  EXPECT_EQ(core.requestCount(), 0u);
}

// A cap is kept where it is first seen. The second "mine" group offers only c1 again and
// disappears, and "Team again" repeats the id space:s2, so its c4 goes with it. An untitled group
// is dropped too.
TEST(SpaceAddable, KeepsEachCapOnceAndEachGroupOnce) {
  ScopedContractRecorder contracts;
  const auto addable = SpaceAddable::read(JSONValue::parse(R"({"here":true,"atOnce":"true","groups":[
    {"kind":"mine","title":"Yours","caps":[{"capId":"c1","title":"Maps","summary":" Finds places ",
      "label":"L","neverExpires":true,"waiting":1,"spaces":["s1",7,{"id":"s2"}]},{"title":"no id"}]},
    {"kind":"mine","title":"Again","caps":[{"capId":"c1"}]},
    {"kind":"space","spaceId":"s2","caps":[{"capId":"c2"}]},
    {"kind":"space","spaceId":"s2","title":"Team","caps":[{"capId":"c2"},{"capId":"c3"}]},
    {"kind":"space","spaceId":"s2","title":"Team again","caps":[{"capId":"c4"}]},
    {"title":"Loose","caps":[{"capId":"c5"}]}, {"title":"Empty","caps":{}}]})"));
  ASSERT_TRUE(addable);
  EXPECT_TRUE(addable->here);
  EXPECT_FALSE(addable->atOnce);
  ASSERT_EQ(addable->groups.size(), 3u);
  EXPECT_EQ(addable->groups[0].id(), "mine:");
  // The number 1 does not count as true for waiting. In spaces, 7 becomes "7" and the object is
  // skipped.
  EXPECT_THAT(addable->groups[0].caps,
              ElementsAre(SpaceAddableCap{.id = "c1", .title = "Maps", .summary = "Finds places", .label = "L",
                                          .neverExpires = true, .waiting = false, .spaces = {"s1", "7"}}));
  // c2 was seen in the untitled group, so the second space group keeps only c3.
  EXPECT_EQ(addable->groups[1].id(), "space:s2");
  EXPECT_THAT(addable->groups[1].caps, ElementsAre(SpaceAddableCap{.id = "c3", .title = "A cap"}));
  // With neither kind nor spaceId, the id is just the separator.
  EXPECT_EQ(addable->groups[2].id(), ":");
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // An empty groups array is a valid answer with nothing to add; an object in its place makes the
  // answer unreadable.
  EXPECT_EQ(SpaceAddable::read(JSONValue::parse(R"({"groups":[]})")), (SpaceAddable{{}, false, false}));
  EXPECT_EQ(SpaceAddable::read(JSONValue::parse(R"({"groups":{}})")), std::nullopt);
}

TEST_F(SpacesAPITest, BringingReadsItsAnswersLeniently) {
  answer("velto_space_addable", R"({"here":true})");
  EXPECT_THAT([&] { (void)api.addable("s1"); },
              ::testing::Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unreadable,
                  "Velto's answer to velto_space_addable couldn't be read. This app may need an update.")));

  // guestsNeedPerson is true only for non-blank text, so a JSON true gives false. added is the
  // reverse: only the boolean counts and the text "true" does not.
  const struct {
    const char* answer;
    SpaceCapBrought brought;
  } cases[] = {
      {R"({})", {.added = false, .guestsNeedPerson = false}},
      {R"({"added":true,"guestsNeedPerson":true})", {.added = true, .guestsNeedPerson = false}},
      {R"({"added":"true","guestsNeedPerson":" Ask Ann first. "})", {.added = false, .guestsNeedPerson = true}},
      {R"({"added":true,"guestsNeedPerson":"  "})", {.added = true, .guestsNeedPerson = false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    answer("velto_space_add", c.answer);
    EXPECT_EQ(api.bring("s1", "c1"), c.brought);
  }

  // Only the exact state "active" is live, so b with "Active" is left out, and the answer's order
  // is kept.
  answer("velto_list", R"({"caps":[{"capId":"a","state":"active"},{"capId":"b","state":"Active"},
    {"capId":"c","state":"revoked"},{"capId":"d","state":"active"}]})");
  const auto live = api.liveCaps();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].capId, "a");
  EXPECT_EQ(live[1].capId, "d");
  // Caps that are all inactive give an empty list, not an error.
  answer("velto_list", R"({"caps":[{"capId":"b","state":"paused"}]})");
  EXPECT_THAT(api.liveCaps(), IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
