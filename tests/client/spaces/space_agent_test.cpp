/*
 * Reads one agent of a space from JSON and checks what is derived from it: whether it is a velto,
 * an advanced connection or a system agent, and which line it shows about itself. Members are read
 * first with their defaults and length limits, and the derived answers then rest on kind, wake,
 * place and guest id, so a member dropped in reading can change how the agent presents itself. The
 * last test builds agents directly through make, which reports broken preconditions.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/velto_time.h"
#include "client/spaces/space_agent.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

// A valid owner, needed for each agent that should read. It has no comma of its own, so it goes
// last and the text before it ends with one.
const std::string kOwner = R"("owner":{"userId":"u1","name":"Ann"})";

std::optional<SpaceAgent> readAgent(const std::string& members) {
  return SpaceAgent::read(JSONValue::parse("{" + members + "}"));
}

// The std::string constructor repeats a single char only, which cannot hold the two bytes of "é".
std::string repeated(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

// Padded texts come back trimmed. Of the four reach items the two without a capId are skipped and
// the others keep their order.
TEST(SpaceAgent, ReadsEveryMember) {
  ScopedContractRecorder contracts;
  const auto agent = readAgent(R"("agentId":"a1","name":" Scout ","kind":"harness","yours":true,
      "acceptsMessages":false,"reach":[{"capId":"c1"},{"title":"no id"},"c3",{"capId":"c2","kind":"memory"}],
      "lastReadAt":"2026-05-01T08:20:30Z","readsWhen":" when asked ","wake":"agent_system",
      "computer":" Studio ","system":"Hermes","host":"h1","level":"here","levelWhy":"You chose it",
      "levelWarning":" Careful ","pausedHere":true,"face":" 🦊 ",)" + kOwner);
  ASSERT_TRUE(agent);
  // guestAgentID is left empty on purpose: with one, the level and its warning would be dropped.
  const SpaceAgent expected{
      .id = "a1",
      .name = "Scout",
      .kind = "harness",
      .owner = SpacePersonRef{"u1", "Ann", std::nullopt},
      .yours = true,
      .acceptsMessages = false,
      .reach = {SpaceReach{"c1", "A cap", "brought", std::nullopt, true, false, std::nullopt},
                SpaceReach{"c2", "A cap", "memory", std::nullopt, true, false, std::nullopt}},
      .guestAgentID = std::nullopt,
      .lastReadAt = VeltoTime::date("2026-05-01T08:20:30Z"),
      .readsWhen = "when asked",
      .wake = "agent_system",
      .computer = "Studio",
      .system = "Hermes",
      .host = "h1",
      .level = AgentLevel{AgentLevel::ID::here, "Here", std::nullopt, "You chose it"},
      .levelWarning = "Careful",
      .pausedHere = true,
      .face = "🦊"};
  EXPECT_EQ(*agent, expected);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The id must be 1 to 200 characters without spaces inside, and the owner needs a name besides its
// id.
TEST(SpaceAgent, NeedsAnIdentifierAndAnOwnerAndDefaultsTheRest) {
  ScopedContractRecorder contracts;
  for (const std::string& members :
       {R"("agentId":"a 1",)" + kOwner, R"("agentId":")" + std::string(201, 'a') + "\"," + kOwner,
        std::string(R"("agentId":"a1")"), std::string(R"("agentId":"a1","owner":{"userId":"u1"})"),
        R"("agentId":" ",)" + kOwner}) {
    SCOPED_TRACE(members);
    EXPECT_EQ(readAgent(members), std::nullopt);
  }
  EXPECT_EQ(SpaceAgent::read(JSONValue::parse(R"(["a1"])")), std::nullopt);

  // 200 characters is the longest id accepted, one less than the refused one above. The other
  // members have the wrong type or form, and each falls back on its own without costing the agent.
  const auto bare = readAgent(R"("agentId":")" + std::string(200, 'a') + R"(","yours":1,
      "acceptsMessages":"true","pausedHere":"true","reach":{"capId":"c1"},"face":"fox",
      "lastReadAt":1714551630,)" + kOwner);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->name, "An agent");
  EXPECT_FALSE(bare->yours);
  // This flag has a third state: an unusable value reads as unknown, while `yours` and
  // `pausedHere` simply become false.
  EXPECT_EQ(bare->acceptsMessages, std::nullopt);
  EXPECT_FALSE(bare->pausedHere);
  EXPECT_THAT(bare->reach, IsEmpty());
  EXPECT_EQ(bare->face, std::nullopt);
  EXPECT_EQ(bare->lastReadAt, std::nullopt);
  EXPECT_EQ(bare->level, std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Two ways to treat long text: a wake, computer, system or host over its limit is dropped whole,
// while a warning is shortened.
TEST(SpaceAgent, DropsOnlyTheTooLongPlaceTextsAndCutsTheWarning) {
  // Lengths count characters, not bytes: "é" is two bytes.
  const struct {
    const char* key;
    int longest;
    // A pointer to the member lets one loop check all four fields with their own limits.
    std::optional<std::string> SpaceAgent::*field;
  } texts[] = {
      {"wake", 40, &SpaceAgent::wake},
      {"computer", 255, &SpaceAgent::computer},
      {"system", 120, &SpaceAgent::system},
      {"host", 255, &SpaceAgent::host},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.key);
    // For wake this is 40 times "é", so 40 characters in 80 bytes; a limit counted in bytes would
    // wrongly drop it.
    const std::string longest = repeated("é", t.longest);
    const auto kept = readAgent(R"("agentId":"a1",")" + std::string(t.key) + R"(":")" + longest + "\"," + kOwner);
    ASSERT_TRUE(kept);
    // std::optional has no ->* operator, so the agent is dereferenced before the member pointer is
    // applied.
    EXPECT_THAT((*kept).*t.field, Optional(longest));
    // One more character, 41 for wake, loses only this field; the agent itself still reads.
    const auto dropped =
        readAgent(R"("agentId":"a1",")" + std::string(t.key) + R"(":")" + longest + "e\"," + kOwner);
    ASSERT_TRUE(dropped);
    EXPECT_EQ((*dropped).*t.field, std::nullopt);
  }

  // 450 characters are cut to the first 400, again counted as characters.
  const auto warned =
      readAgent(R"("agentId":"a1","levelWarning":")" + repeated("é", 450) + "\"," + kOwner);
  ASSERT_TRUE(warned);
  EXPECT_THAT(warned->levelWarning, Optional(repeated("é", 400)));

  // A wake of 41 characters is no wake, so the agent is no agent system's agent.
  const auto longWake = readAgent(R"("agentId":"a1","kind":"harness","system":"Hermes","wake":"agent_system)" +
                                  std::string(29, '_') + "\"," + kOwner);
  // "agent_system" has 12 characters, and 29 underscores make it 41. Cutting it to a limit instead
  // of dropping it would still leave a text that is not a known wake.
  ASSERT_TRUE(longWake);
  EXPECT_EQ(longWake->wake, std::nullopt);
  EXPECT_FALSE(longWake->isSystemAgent());
  EXPECT_EQ(longWake->ownLine(), std::nullopt);
}

// The same members are read with and without a guest id, so that id alone explains each
// difference.
TEST(SpaceAgent, AGuestAgentHasNoLevelHereAndIsNoConnection) {
  const std::string levelled =
      R"("agentId":"a1","kind":"outside","level":"full_computer","levelWarning":"Wide",)" + kOwner;
  const auto member = readAgent(levelled);
  ASSERT_TRUE(member);
  EXPECT_TRUE(member->level);
  EXPECT_TRUE(member->levelWarning);
  EXPECT_TRUE(member->isAdvancedConnection());

  // The guest id removes the level and its warning, though both are sent, and outranks the kind
  // "outside", which otherwise makes an advanced connection.
  const auto guest = readAgent(R"("guestAgentId":" g1 ",)" + levelled);
  ASSERT_TRUE(guest);
  EXPECT_THAT(guest->guestAgentID, Optional(std::string("g1")));
  EXPECT_EQ(guest->level, std::nullopt);
  EXPECT_EQ(guest->levelWarning, std::nullopt);
  EXPECT_FALSE(guest->isAdvancedConnection());
}

// Each agent gets its three yes-or-no answers and its two optional lines from the same few
// members, so one row checks that they agree.
TEST(SpaceAgent, PresentsItselfByKindAndWake) {
  const std::string onTools = "Hermes on its own computer \u00B7 works with the tools it has there";
  // Kinds match exactly, so "Assistant" is no velto and counts as a connection, as does a harness
  // without a wake. A harness woken by device_velto names its computer, or else the place after
  // "Velto on" in its own name: "Velto on  Attic Mac " gives "Attic Mac", while "Desk" gives none.
  // A system agent needs its system for a line; a computer alone is not enough.
  const struct {
    const char* name;
    std::string members;
    bool velto;
    bool connection;
    bool systemAgent;
    // Filled only for an agent that runs as a desktop velto; its ownLine is then the same text.
    std::optional<std::string> answersOnlyFrom;
    std::optional<std::string> ownLine;
  } cases[] = {
      {"a Velto", R"("kind":"assistant")", true, false, false, std::nullopt, std::nullopt},
      {"a Velto in other letters", R"("kind":"Assistant")", false, true, false, std::nullopt, std::nullopt},
      {"a standing agent", R"("kind":"standing")", false, false, false, std::nullopt, std::nullopt},
      {"no kind", R"("wake":"device_velto")", false, true, false, std::nullopt, std::nullopt},
      {"a harness without a wake", R"("kind":"harness","computer":"Studio")", false, true, false,
       std::nullopt, std::nullopt},
      {"a desktop Velto with its computer", R"("kind":"harness","wake":"device_velto","computer":" Studio ")",
       false, false, false, "Answers only from Studio", "Answers only from Studio"},
      {"a desktop Velto named after its computer",
       R"("kind":"harness","wake":"device_velto","name":"Velto on  Attic Mac ")", false, false, false,
       "Answers only from Attic Mac", "Answers only from Attic Mac"},
      {"a desktop Velto with no place", R"("kind":"harness","wake":"device_velto","name":"Desk")", false,
       false, false, std::nullopt, std::nullopt},
      {"a system agent on its own computer", R"("kind":"harness","wake":"agent_system","system":"Hermes")",
       false, false, true, std::nullopt, onTools},
      {"a system agent on a host", R"("kind":"harness","wake":"agent_system","system":"Hermes","host":"box")",
       false, false, true, std::nullopt,
       "Hermes on box \u00B7 works with the tools it has there"},
      {"a system agent without a system", R"("kind":"harness","wake":"agent_system","computer":"Studio")",
       false, false, true, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto agent = readAgent(R"("agentId":"a1",)" + c.members + "," + kOwner);
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->isVelto(), c.velto);
    EXPECT_EQ(agent->isAdvancedConnection(), c.connection);
    EXPECT_EQ(agent->isSystemAgent(), c.systemAgent);
    EXPECT_EQ(agent->answersOnlyFrom(), c.answersOnlyFrom);
    EXPECT_EQ(agent->ownLine(), c.ownLine);
  }
}

// With a recorder in place, make reports a broken precondition and still returns the agent, which
// is why the id can be checked afterwards.
TEST(SpaceAgent, MakeReportsAnAgentWithoutANameOrAnEmptyWarning) {
  ScopedContractRecorder contracts;
  const SpaceAgent nameless = SpaceAgent::make({.id = "a1", .name = "", .owner = SpacePersonRef::someone()});
  EXPECT_EQ(nameless.id, "a1");
  (void)SpaceAgent::make(
      {.id = "a1", .name = "Scout", .owner = SpacePersonRef::someone(), .levelWarning = ""});
  // Exactly one violation per call, in call order. Each agent breaks a single rule, so a second
  // report from either would fail here.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "an agent has an id and a name",
                                      "VeltoClient/space_agent.cpp"),
                          IsViolation(ContractKind::precondition, "a warning says something",
                                      "VeltoClient/space_agent.cpp")));
}

}  // namespace
}  // namespace velto
