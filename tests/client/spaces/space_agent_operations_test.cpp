/*
 * Covers pausing and resuming the agents of a space, then the reading of a single cap. In the API
 * tests a canned answer is set per operation, the call is made, and either the sent body or the
 * returned value is checked. A malformed space id ends in UnexpectedFailure and sends nothing,
 * while an answer that does not fit the question ends in VeltoError and is no contract violation.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/velto_error.h"
#include "client/core/velto_time.h"
#include "client/spaces/space_reach.h"
#include "contract/unexpected_failure.h"
#include "tests/client/spaces/spaces_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using testing::SpacesAPITest;
using testing::failureOf;

TEST_F(SpacesAPITest, PausingAndResumingSendTheSpaceAsGiven) {
  // The answers must carry the state that is asked for, true for pausing and false for resuming,
  // or the calls would throw before the bodies are checked.
  answer("velto_space_pause", R"({"paused":true})");
  answer("velto_space_resume", R"({"paused":false})");
  (void)api.pauseAgents("Space-1");
  EXPECT_EQ(onlyBody("velto_space_pause"), R"({"spaceId":"Space-1"})");
  core.clearRequests();
  (void)api.resumeAgents("Space-1");
  EXPECT_EQ(onlyBody("velto_space_resume"), R"({"spaceId":"Space-1"})");

  // The log has to be empty here, because the request count at the end must speak only of the
  // refused ids.
  core.clearRequests();
  for (const char* id : {"", "s 1"}) {
    EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.pauseAgents(id); }));
    EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.resumeAgents(id); }));
  }
  // Only the last violation is compared, the one from resuming "s 1".
  EXPECT_THAT(contracts.violations().back(),
              IsViolation(ContractKind::precondition, "a space is named by its id",
                          "VeltoClient/space_agent_operations.cpp"));
  EXPECT_EQ(core.requestCount(), 0u);
}

// An answer is accepted when its paused flag is the boolean asked for and its space id, if there
// is one, means the same space.
TEST_F(SpacesAPITest, PauseAnswersMustBeAboutTheSpaceInTheAskedState) {
  const Date at = *VeltoTime::date("2026-05-01T08:20:30Z");
  answer("velto_space_pause", R"({"paused":true,"pausedAt":"2026-05-01T08:20:30Z"})");
  EXPECT_EQ(api.pauseAgents("s1"), (SpaceAgentsPause{"s1", true, at}));
  // " S1 " matches s1 once trimmed and compared without case, and the result keeps the id as
  // asked. A pausedAt that is not a time text is dropped without failing the call.
  answer("velto_space_pause", R"({"spaceId":" S1 ","paused":true,"pausedAt":12})");
  EXPECT_EQ(api.pauseAgents("s1"), (SpaceAgentsPause{"s1", true, std::nullopt}));
  // A resumed space has no pause time, so the one sent is ignored.
  answer("velto_space_resume", R"({"spaceId":"s1","paused":false,"pausedAt":"2026-05-01T08:20:30Z"})");
  EXPECT_EQ(api.resumeAgents("s1"), (SpaceAgentsPause{"s1", false, std::nullopt}));
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // In turn: the opposite state, a string in place of the boolean, no state at all, and another
  // space.
  for (const char* body : {R"({"paused":false})", R"({"paused":"true"})", R"({})",
                           R"({"spaceId":"s2","paused":true})"}) {
    SCOPED_TRACE(body);
    answer("velto_space_pause", body);
    EXPECT_THAT([&] { (void)api.pauseAgents("s1"); }, ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_pause")));
  }
  answer("velto_space_resume", R"({"paused":true})");
  EXPECT_THAT([&] { (void)api.resumeAgents("s1"); }, ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_resume")));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Only a usable capId is required; other members that are missing or of the wrong type fall back
// to defaults.
TEST(SpaceReach, ReadsACapWithItsDefaults) {
  ScopedContractRecorder contracts;
  // turnsLeft is read from the string "5" as 5, and -2 is raised to 0, whereas no value stays
  // nullopt. `live` takes only a real boolean, so "false" as text leaves it true, and a `from`
  // that is not an object gives no person.
  const struct {
    const char* name;
    const char* json;
    std::optional<SpaceReach> reach;
  } cases[] = {
      {"only an id", R"({"capId":"c1"})", SpaceReach{"c1", "A cap", "brought", std::nullopt, true, false, std::nullopt}},
      {"every member", R"({"capId":"c1","title":" Maps ","kind":"memory","from":{"name":"Ann","userId":"u1"},
         "live":false,"low":true,"turnsLeft":"5"})",
       SpaceReach{"c1", "Maps", "memory", SpacePersonRef{"u1", "Ann", std::nullopt}, false, true, 5}},
      {"negative turns", R"({"capId":"c1","turnsLeft":-2,"live":"false","from":"Ann"})",
       SpaceReach{"c1", "A cap", "brought", std::nullopt, true, false, 0}},
      {"an id with a space", R"({"capId":"c 1"})", std::nullopt},
      {"no id", R"({"title":"Maps"})", std::nullopt},
      {"not an object", R"("c1")", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SpaceReach::read(JSONValue::parse(c.json)), c.reach);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // Exactly the kinds "memory" and "conversation" are the space's own; "Memory" with a capital is
  // not.
  EXPECT_TRUE((SpaceReach{"c1", "M", "memory", std::nullopt, true, false, std::nullopt}.spacesOwn()));
  EXPECT_TRUE((SpaceReach{"c1", "M", "conversation", std::nullopt, true, false, std::nullopt}.spacesOwn()));
  EXPECT_FALSE((SpaceReach{"c1", "M", "Memory", std::nullopt, true, false, std::nullopt}.spacesOwn()));
}

}  // namespace
}  // namespace velto
