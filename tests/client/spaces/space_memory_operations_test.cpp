/*
 * Checks that a space's memory and the asks about it are requested with exact JSON bodies and read
 * with tolerance for odd fields. Fixture tests drive the API, which checks ids, sends a tool call,
 * reads the answer and, for an ask, compares its id and space with the arguments. Plain tests feed
 * JSON straight to the two read functions, where no request is involved. The fixture's contracts
 * list grows over a whole test, so it is checked for being empty before the calls that are meant
 * to fail.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/core/velto_error.h"
#include "client/spaces/space_memory.h"
#include "contract/unexpected_failure.h"
#include "tests/client/spaces/spaces_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;
using testing::SpacesAPITest;
using testing::failureOf;

using Scope = SpaceMemoryAsk::Scope;
using List = SpaceMemoryAsk::Scope::List;

constexpr const char* kFile = "VeltoClient/space_memory_operations.cpp";

TEST_F(SpacesAPITest, SendsEachMemoryInputObject) {
  // One reply serves all four calls: memoryAsk needs an ask that names r1 and s1 and has a status,
  // and the memory calls accept an answer without a memory.
  core.onPrefix("POST", "/agent/api/v1/", Reply::json(R"({"ask":{"id":"r1","spaceId":"s1","status":"waiting"}})"));
  const std::string id40(40, 'r');
  // Bodies are compared as text, with keys in alphabetical order. Putting the memory in sends no
  // flag; taking it out adds remove.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* tool;
    std::string body;
  } cases[] = {
      {"show", [&] { (void)api.memory("s1"); }, "velto_space_memory_show", R"({"spaceId":"s1"})"},
      {"put in", [&] { (void)api.setMemory("s1", true); }, "velto_space_memory_set", R"({"spaceId":"s1"})"},
      {"take out", [&] { (void)api.setMemory("s1", false); }, "velto_space_memory_set",
       R"({"remove":true,"spaceId":"s1"})"},
      {"ask", [&] { (void)api.memoryAsk("s1", "r1"); }, "velto_space_memory_ask_show",
       R"({"requestId":"r1","spaceId":"s1"})"},
  };
  expectSends(cases);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } refused[] = {
      {"show a bad space", [&] { (void)api.memory("s 1"); }, "a space is named by its id"},
      {"set a bad space", [&] { (void)api.setMemory("", true); }, "a space is named by its id"},
      {"ask in a bad space", [&] { (void)api.memoryAsk("s 1", "r1"); }, "a space is named by its id"},
      {"an ask of 41", [&] { (void)api.memoryAsk("s1", id40 + "r"); }, "an ask is named by its id"},
      {"an ask with a space", [&] { (void)api.memoryAsk("s1", "r 1"); }, "an ask is named by its id"},
      {"an empty ask", [&] { (void)api.memoryAsk("s1", ""); }, "an ask is named by its id"},
  };
  // Forgets the successful calls, so the final count of 0 speaks for the refused ones alone.
  core.clearRequests();
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(failureOf<UnexpectedFailure>(c.call));
    EXPECT_THAT(contracts.violations().back(), IsViolation(ContractKind::precondition, c.phrase, kFile));
  }
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST(SpaceMemory, ReadsWhetherTheMemoryIsInAndWhoseElse) {
  // A capId key puts the memory in the space, even when its value is null, unless state is exactly
  // the string revoked. Another state, or one that is no string, therefore still counts as in.
  const struct {
    const char* name;
    const char* memory;
    bool inSpace;
  } cases[] = {
      {"revoked", R"({"capId":"c1","state":"revoked"})", false},
      {"another state", R"({"capId":"c1","state":"active"})", true},
      {"no state", R"({"capId":null})", true},
      {"a state that is no string", R"({"capId":"c1","state":1})", true},
      {"no cap", R"({"state":"active","label":"Work"})", false},
      {"not an object", R"("c1")", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SpaceMemory::read(JSONValue::parse(std::string(R"({"memory":)") + c.memory + "}")).inSpace,
              c.inSpace);
  }
  // Flags count only as a JSON true: the first Ann, whose you is text, isn't taken for the caller
  // and stays, while Bo, whose inMemory is text, drops out, as does the blank name. The two Anns
  // aren't merged, because a name doesn't identify a person.
  const SpaceMemory memory = SpaceMemory::read(JSONValue::parse(R"({"memory":{"capId":"c1","label":" Work "},
    "people":[{"name":"Me","you":true,"inMemory":true},{"name":"Ann","inMemory":true,"you":"true"},
      {"name":"Bo","inMemory":"true"},{"name":" ","inMemory":true},{"name":"Ann","inMemory":true,"you":false}]})"));
  EXPECT_EQ(memory, (SpaceMemory{.inSpace = true, .label = "Work", .others = {"Ann", "Ann"}}));
  EXPECT_EQ(SpaceMemory::read(JSONValue::parse("{}")), SpaceMemory{});
}

TEST(SpaceMemoryAsk, ReadsTheAskAndItsScopes) {
  // Lists come out sorted by name, a before b, although b is first in the JSON. Within a, one is
  // trimmed, the blank and true are dropped, and 3 becomes text. The empty q, the non-array c, and
  // views and keys yield no list.
  const auto ask = SpaceMemoryAsk::read(JSONValue::parse(R"({"id":"r1","spaceId":"s1","status":"waiting",
    "review":null,"scope":{"views":["v"],"keys":["k"],"b":["two"],"a":[" one ","  ",3,true],"q":[],"c":"x"},
    "current":"none","adds":{"a":["one"]},"lapsed":true,"askedAt":"2026-05-01T08:20:30Z"})"));
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->spaceName, "the space");
  EXPECT_EQ(ask->agentName, "An agent of yours");
  EXPECT_FALSE(ask->requiresWebReview);
  EXPECT_EQ(ask->scope, (Scope{{List{"a", {"one", "3"}}, List{"b", {"two"}}}}));
  // A current given as text is an empty scope, which differs from having none: null leaves it
  // unset in the table below.
  EXPECT_THAT(ask->current, Optional(Scope{}));
  EXPECT_EQ(ask->adds, (Scope{{List{"a", {"one"}}}}));
  // The status is still waiting here; lapsed alone makes the answer false.
  EXPECT_FALSE(ask->waiting());
  EXPECT_TRUE(ask->askedAt);

  // An empty review object already requires the web review, and so does a projectContexts key in
  // the scope, even with null as its value. The status is compared exactly, so Waiting with a
  // capital isn't waiting.
  const struct {
    const char* name;
    const char* extra;
    bool requiresWebReview;
    bool hasCurrent;
    bool waiting;
  } cases[] = {
      {"a review", R"("review":{},"status":"waiting")", true, false, true},
      {"project contexts, null", R"("review":null,"scope":{"projectContexts":null},"status":"waiting")",
       true, false, true},
      {"null current", R"("current":null,"status":"Waiting")", false, false, false},
      {"an object current", R"("current":{"a":["x"]},"status":"done","lapsed":"true")", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = SpaceMemoryAsk::read(
        JSONValue::parse(std::string(R"({"id":"r1","spaceId":"s1","spaceName":"Team","agentName":"Scout",)") +
                         c.extra + "}"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->spaceName, "Team");
    EXPECT_EQ(read->agentName, "Scout");
    EXPECT_EQ(read->requiresWebReview, c.requiresWebReview);
    EXPECT_EQ(read->current.has_value(), c.hasCurrent);
    EXPECT_EQ(read->waiting(), c.waiting);
  }
}

TEST_F(SpacesAPITest, MemoryAskMustBeTheOneAskedForInThatSpace) {
  auto unreadable = IsVeltoError(VeltoError::Code::unreadable,
                                 "Velto's answer to velto_space_memory_ask_show couldn't be read. "
                                 "This app may need an update.");
  // An answer about another ask or another space is the server's fault: unreadable, never
  // a broken rule of the client.
  for (const char* body : {R"({})", R"({"ask":{"id":"r1","spaceId":"s1"}})",
                           R"({"ask":{"id":"r1","status":"waiting"}})", R"({"ask":{"spaceId":"s1","status":"w"}})",
                           R"({"ask":{"id":"r2","spaceId":"s1","status":"waiting"}})",
                           R"({"ask":{"id":"r1","spaceId":"S1","status":"waiting"}})"}) {
    SCOPED_TRACE(body);
    answer("velto_space_memory_ask_show", body);
    EXPECT_THAT([&] { (void)api.memoryAsk("s1", "r1"); }, ::testing::Throws<VeltoError>(unreadable));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // The id is trimmed before the comparison, so one padded with spaces still answers for r1, while
  // letter case counts, as S1 above shows.
  answer("velto_space_memory_ask_show", R"({"ask":{"id":" r1 ","spaceId":"s1","status":"waiting"}})");
  EXPECT_TRUE(api.memoryAsk("s1", "r1").waiting());
}

}  // namespace
}  // namespace velto
