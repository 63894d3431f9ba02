/*
 * Turns the answer of velto_space_agents into typed values step by step: single level offers with
 * their modes, agent choices, system levels, then the whole list, and last the API call that
 * fetches it. The readers get parsed JSON literals and their results are compared with fully built
 * values, so a changed default or trimming rule shows as an unequal struct. An odd member falls
 * back to a default or drops its own entry, while an answer without an agents array throws. Tests
 * holding a ScopedContractRecorder also require that odd input is no contract violation.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "client/core/velto_error.h"
#include "client/spaces/space_agent_levels.h"
#include "contract/unexpected_failure.h"
#include "tests/client/spaces/spaces_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using testing::SpacesAPITest;

// One id in both letter cases. Tests feed the upper-case spelling and expect the lower-case one
// back, so the two must stay equal apart from case.
constexpr const char* kAgent = "0b5e1d9c-3a4f-4e2b-9c1d-7a6b5c4d3e2f";
constexpr const char* kAgentUpper = "0B5E1D9C-3A4F-4E2B-9C1D-7A6B5C4D3E2F";
constexpr const char* kSession = "1c6f2e0d-4b5a-4f3c-8d2e-8b7c6d5e4f30";

// Takes bare members without the outer braces, so a case can extend a shared prefix by appending
// text that starts with a comma.
std::optional<SpaceAgentChoice> readChoice(const std::string& members) {
  return SpaceAgentChoice::read(JSONValue::parse("{" + members + "}"));
}

// `more` holds further members without a leading comma. The comma is added only when there is
// something to follow, because a trailing one would make the JSON invalid.
std::string agentJSON(const std::string& agent, const std::string& more = "") {
  return R"({"agent":")" + agent + R"(","name":"A")" + (more.empty() ? "" : "," + more) + "}";
}

// Wire texts match exactly: a capital letter or a hyphen in place of the underscore gives nullopt,
// not a near match.
TEST(SpaceLevel, HasFourWireTextsInRankOrder) {
  EXPECT_EQ(fromRawValue<SpaceLevel>("full_computer"), SpaceLevel::fullComputer);
  EXPECT_EQ(fromRawValue<SpaceLevel>("Full_computer"), std::nullopt);
  EXPECT_EQ(fromRawValue<SpaceLevel>("full-computer"), std::nullopt);
  EXPECT_THAT(allCases<SpaceLevel>(), ElementsAre(SpaceLevel::here, SpaceLevel::memory,
                                                  SpaceLevel::folders, SpaceLevel::fullComputer));
  // The declaration order of the levels is their rank. Offers are expected in this order further
  // down, so reordering the enum changes more than these comparisons.
  EXPECT_LT(SpaceLevel::here, SpaceLevel::memory);
  EXPECT_LT(SpaceLevel::folders, SpaceLevel::fullComputer);
  // The line runs between memory and folders: the two upper levels open adding, the two lower ones
  // do not.
  EXPECT_TRUE(opensAdd(SpaceLevel::fullComputer));
  EXPECT_TRUE(opensAdd(SpaceLevel::folders));
  EXPECT_FALSE(opensAdd(SpaceLevel::memory));
  EXPECT_FALSE(opensAdd(SpaceLevel::here));
  // Sandboxed ranks below whole, which is also the order in which a read offer lists its modes.
  EXPECT_LT(SpaceFullMode::Mode::sandboxed, SpaceFullMode::Mode::whole);
  EXPECT_EQ(fromRawValue<SpaceFullMode::Mode>("whole"), SpaceFullMode::Mode::whole);
}

// An offer needs a known level and a name that is not blank; the other members have defaults.
// Modes carry an extra rule, since they can make a full-computer offer unreadable as a whole.
TEST(SpaceLevelOffer, ReadsOffersAndTheirWays) {
  ScopedContractRecorder contracts;
  using Mode = SpaceFullMode::Mode;
  // A mode without an `available` member reads as unavailable, whereas an offer without one reads
  // as available. The two defaults differ, so they cannot share one reading rule.
  const SpaceFullMode sandboxed{Mode::sandboxed, "Sandbox", "", false, std::nullopt};
  const SpaceFullMode whole{Mode::whole, "Whole", "", false, std::nullopt};
  // Modes count only for full_computer; the memory row sends one and expects none. A full_computer
  // offer without modes is kept, but one whose only mode is whole is dropped. In the row with five
  // modes the first sandboxed one wins, the second, the capital "Whole" and the unlabelled one add
  // nothing, and the result is sorted to sandboxed, whole. The string "false" is not a boolean, so
  // `available` stays true.
  const struct {
    const char* name;
    const char* json;
    std::optional<SpaceLevelOffer> offer;
  } cases[] = {
      {"the defaults", R"({"level":"here","levelName":" Here "})",
       SpaceLevelOffer{SpaceLevel::here, "Here", "", true, std::nullopt, false, false, std::nullopt, {}}},
      {"every member", R"({"level":"memory","levelName":"Memory","words":"w","available":false,"why":"y",
         "ownHands":true,"current":true,"warning":"careful","modes":[{"mode":"sandboxed","label":"S"}]})",
       SpaceLevelOffer{SpaceLevel::memory, "Memory", "w", false, "y", true, true, "careful", {}}},
      {"available given as a string", R"({"level":"here","levelName":"Here","available":"false"})",
       SpaceLevelOffer{SpaceLevel::here, "Here", "", true, std::nullopt, false, false, std::nullopt, {}}},
      {"only a whole way", R"({"level":"full_computer","levelName":"Full","modes":[{"mode":"whole","label":"Whole"}]})",
       std::nullopt},
      {"no ways", R"({"level":"full_computer","levelName":"Full"})",
       SpaceLevelOffer{SpaceLevel::fullComputer, "Full", "", true, std::nullopt, false, false, std::nullopt, {}}},
      {"whole, sandboxed and sandboxed again",
       R"({"level":"full_computer","levelName":"Full","modes":[{"mode":"whole","label":"Whole"},
         {"mode":"sandboxed","label":"Sandbox"},{"mode":"sandboxed","label":"Second"},{"mode":"Whole","label":"x"},
         {"mode":"sandboxed"}]})",
       SpaceLevelOffer{SpaceLevel::fullComputer, "Full", "", true, std::nullopt, false, false, std::nullopt,
                       {sandboxed, whole}}},
      {"a hyphenated level", R"({"level":"full-computer","levelName":"Full"})", std::nullopt},
      {"a capital level", R"({"level":"Here","levelName":"Here"})", std::nullopt},
      {"no name", R"({"level":"here","levelName":"  "})", std::nullopt},
      {"not an object", R"("here")", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SpaceLevelOffer::read(JSONValue::parse(c.json)), c.offer);
  }
  // A label that is too long is cut, not refused: 70 letters come back as 60. The `why` is kept
  // even though the mode is available.
  const auto way = SpaceFullMode::read(JSONValue::parse(
      R"({"mode":"sandboxed","label":")" + std::string(70, 'l') + R"(","available":true,"why":"no"})"));
  EXPECT_EQ(way, (SpaceFullMode{Mode::sandboxed, std::string(60, 'l'), "", true, "no"}));
  // Looking up a mode finds only those the offer lists, and id() gives the wire text of the level,
  // not its name.
  const auto offer = SpaceLevelOffer::read(JSONValue::parse(
      R"({"level":"full_computer","levelName":"Full","modes":[{"mode":"sandboxed","label":"S"}]})"));
  ASSERT_TRUE(offer);
  EXPECT_TRUE(offer->mode(Mode::sandboxed));
  EXPECT_FALSE(offer->mode(Mode::whole));
  EXPECT_EQ(offer->id(), "full_computer");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Two flags are derived from who the choice refers to, what it says about itself and its wake. The
// rows cover each kind of reference with and without explicit flags.
TEST(SpaceAgentChoice, ReadsWhoStartsWorkAndPicksAComputer) {
  ScopedContractRecorder contracts;
  const std::string agent = std::string(R"("agent":")") + kAgent + R"(","name":"Scout")";
  const std::string session = std::string(R"("agent":"session:)") + kSession + R"(","name":"Fix")";
  // The velto starts work and picks a computer unless told otherwise, and startsWork false also
  // switches off an explicit pickComputer true. An agent starts work when its trimmed wake is
  // exactly device_velto or startsWork is true, and picks a computer only when it says so. A
  // startsWork given as a string is ignored, so the wake decides in that row. A session starts
  // nothing even when told to.
  const struct {
    const char* name;
    std::string members;
    bool startsWork;
    bool pickComputer;
  } cases[] = {
      {"the Velto", R"("agent":"velto","name":"Velto")", true, true},
      {"the Velto picking no computer", R"("agent":"velto","name":"V","pickComputer":false)", true, false},
      {"the Velto told it starts nothing", R"("agent":"velto","name":"V","startsWork":false,"pickComputer":true)",
       false, false},
      {"an agent", agent, false, false},
      {"an agent on a device", agent + R"(,"wake":" device_velto ")", true, false},
      {"an agent on a device picking", agent + R"(,"wake":"device_velto","pickComputer":true)", true, true},
      {"an agent woken otherwise", agent + R"(,"wake":"Device_velto")", false, false},
      {"an agent told it starts work", agent + R"(,"startsWork":true)", true, false},
      {"startsWork as a string", agent + R"(,"startsWork":"true","wake":"device_velto")", true, false},
      {"a session told it starts work", session + R"(,"session":null,"startsWork":true)", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto choice = readChoice(c.members);
    // Stops the test here, because the lines below dereference the optional.
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->startsWork, c.startsWork);
    EXPECT_EQ(choice->pickComputer, c.pickComputer);
    // plain() has to be the exact opposite of startsWork in each row.
    EXPECT_EQ(choice->plain(), !c.startsWork);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Goes from a choice with nearly every member to one with unusable members, then to sessions,
// which need a member of their own, and last to entries that are dropped.
TEST(SpaceAgentChoice, ReadsItsMembers) {
  ScopedContractRecorder contracts;
  const std::string agent = std::string(R"("agent":")") + kAgentUpper + R"(","name":" Scout ")";
  // The lists are unordered and partly unusable on purpose. Of the folders " /a " is trimmed and
  // kept, while "b" and 7 are left out, as neither is a path starting with a slash. The offers
  // arrive as folders, here, folders and must come out as here, folders.
  const auto full = readChoice(agent + R"(,"group":"Yours","kind":"harness","wake":"agent_system",
      "computer":"Studio","here":true,"level":"folders","levelWhy":"You chose it","warning":"w",
      "harness":"codex","folders":[" /a ","b",7,"/c"],"offers":[{"level":"folders","levelName":"Folders"},
      {"level":"here","levelName":"Here"},{"level":"folders","levelName":"Second"}],
      "system":{"keyId":"k1","name":"Hermes agent","level":"full","fullUntil":"Friday"},"session":{"named":true})");
  ASSERT_TRUE(full);
  // The upper-case id was sent, so this shows that a reference is normalized to lower case.
  EXPECT_EQ(full->ref, ChatAgentRef::agent(kAgent));
  EXPECT_EQ(full->id(), kAgent);
  EXPECT_EQ(full->group, "Yours");
  EXPECT_EQ(full->session, std::nullopt);  // only a session has session facts
  EXPECT_EQ(full->name, "Scout");
  EXPECT_EQ(full->kind, "harness");
  EXPECT_EQ(full->computer, "Studio");
  EXPECT_EQ(full->level, (AgentLevel{AgentLevel::ID::folders, "Folders", std::nullopt, "You chose it"}));
  EXPECT_EQ(full->harness, "codex");
  EXPECT_EQ(full->folders, (std::vector<std::string>{"/a", "/c"}));
  // The size is asserted first because the next lines index the list. Of the two folders offers
  // the first, named "Folders", stays.
  ASSERT_EQ(full->offers.size(), 2u);
  EXPECT_EQ(full->offers[0].level, SpaceLevel::here);
  EXPECT_EQ(full->offers[1].name, "Folders");
  EXPECT_TRUE(full->offer(SpaceLevel::folders));
  EXPECT_FALSE(full->offer(SpaceLevel::memory));
  // No systemName was sent, so "Hermes" here is the default and not taken from the name "Hermes
  // agent". The fullUntil text is kept because the level is full.
  EXPECT_EQ(full->system, (SpaceSystemLevel{"k1", "Hermes agent", "Hermes", AgentSystemLevel::full, "Friday",
                                            std::nullopt, std::nullopt}));

  // With `here` false the level is left out although one is sent. A folder list without one usable
  // item reads as nullopt, not as an empty list, so callers see no difference from a missing one.
  const auto bare = readChoice(agent + R"(,"here":false,"level":"here","harness":"Claude","folders":["a",7])");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->level, std::nullopt);
  EXPECT_EQ(bare->harness, std::nullopt);
  EXPECT_EQ(bare->folders, std::nullopt);
  EXPECT_EQ(bare->kind, "");

  // A session reference is readable only if the `session` member is present. Null is enough and
  // gives the default facts: not named, "A session", no folder.
  const std::string session = std::string(R"("agent":"session:)") + kSession + R"(","name":"Fix")";
  EXPECT_EQ(readChoice(session), std::nullopt);
  const auto nullFacts = readChoice(session + R"(,"session":null)");
  ASSERT_TRUE(nullFacts);
  EXPECT_EQ(nullFacts->session, (SpaceSessionFacts{kSession, false, "A session", std::nullopt}));
  const auto facts = readChoice(session + R"(,"session":{"named":true,"harness":" Claude Code ","folder":"/w"})");
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->session, (SpaceSessionFacts{kSession, true, "Claude Code", "/w"}));
  EXPECT_EQ(facts->id(), std::string("session:") + kSession);

  // In turn: no reference, a capital in velto, a blank name, and a session whose id is not valid.
  // The capital matters here, while the asksFirst entries further down accept "VELTO".
  for (const char* dropped : {R"("name":"No agent")", R"("agent":"Velto","name":"V")", R"("agent":"velto","name":" ")",
                              R"("agent":"session:x","name":"S","session":{})"}) {
    SCOPED_TRACE(dropped);
    EXPECT_EQ(readChoice(dropped), std::nullopt);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A level text that is not known exactly reads as space. "Full" therefore loses its fullUntil,
// which survives only with the level full; the local row drops it too but keeps fullWarning and
// reachNote. Key id and name are both required.
TEST(SpaceSystemLevel, ReadsTheLevelExactly) {
  const struct {
    const char* name;
    const char* json;
    std::optional<SpaceSystemLevel> system;
  } cases[] = {
      {"Full with a capital", R"({"keyId":"k","name":"n","level":"Full","fullUntil":"Friday"})",
       SpaceSystemLevel{"k", "n", "Hermes", AgentSystemLevel::space, std::nullopt, std::nullopt, std::nullopt}},
      {"local", R"({"keyId":"k","name":"n","level":"local","systemName":"OpenClaw","fullUntil":"Friday",
         "fullWarning":"fw","reachNote":"rn"})",
       SpaceSystemLevel{"k", "n", "OpenClaw", AgentSystemLevel::local, std::nullopt, "fw", "rn"}},
      {"no key", R"({"name":"n"})", std::nullopt},
      {"no name", R"({"keyId":"k"})", std::nullopt},
      {"not an object", R"("k")", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SpaceSystemLevel::read(JSONValue::parse(c.json)), c.system);
  }
}

// An empty agents array is a valid answer and gives defaults for the rest. The space id comes from
// the second argument, since the body has none.
TEST(SpaceAgentLevels, ReadsAnEmptyChoiceWithItsDefaults) {
  const auto levels = SpaceAgentLevels::read(JSONValue::parse(R"({"agents":[]})"), "s1");
  EXPECT_EQ(levels.spaceID, "s1");
  EXPECT_EQ(levels.name, "this space");
  EXPECT_THAT(levels.steps, ElementsAre("Which agent", "What can people here ask it to do?", "Where and how long"));
  EXPECT_THAT(levels.agents, IsEmpty());
  EXPECT_THAT(levels.computers, IsEmpty());
  EXPECT_EQ(levels.fullComputer, std::nullopt);
  EXPECT_EQ(levels.sandboxDefaults, SpaceSandboxLimits::defaults());
  EXPECT_THAT(levels.people, IsEmpty());
  EXPECT_THAT(levels.asksFirst, IsEmpty());

  // A missing agents member, one that is not an array, or a body that is not an object throws, so
  // a broken answer cannot pass for a space without agents.
  for (const char* body : {"{}", R"({"agents":{}})", R"({"agents":"a"})", "[]"}) {
    SCOPED_TRACE(body);
    EXPECT_THAT([&] { (void)SpaceAgentLevels::read(JSONValue::parse(body), "s1"); },
                ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_agents")));
  }
}

// Steps are taken all or nothing: each of the first three items must give text, otherwise all
// three defaults are used and nothing is mixed.
TEST(SpaceAgentLevels, ReadsStepsOnlyWhenThreeGiveText) {
  const std::vector<std::string> defaults{"Which agent", "What can people here ask it to do?", "Where and how long"};
  // In the object row "a", "c" and "d" would make three texts, but the second position gives none,
  // so the defaults apply. With four items the fourth is ignored and " b " is trimmed. A number
  // counts as text, so 2 becomes "2".
  const struct {
    const char* name;
    const char* steps;
    std::vector<std::string> read;
  } cases[] = {
      {"two", R"(["a","b"])", defaults},
      {"an empty one", R"(["a","","c"])", defaults},
      {"an object", R"(["a",{},"c","d"])", defaults},
      {"four", R"(["a"," b ","c","d"])", {"a", "b", "c"}},
      {"a number", R"(["a",2,"c"])", {"a", "2", "c"}},
      {"not a list", R"("abc")", defaults},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto levels =
        SpaceAgentLevels::read(JSONValue::parse(std::string(R"({"agents":[],"steps":)") + c.steps + "}"), "s1");
    EXPECT_EQ(levels.steps, c.read);
  }
}

// One agents array feeds two results with different rules: the list of choices, which needs a
// name, and the asksFirst map, which needs only a readable reference and a boolean.
TEST(SpaceAgentLevels, KeepsOneAgentPerReferenceAndWhoAsksFirst) {
  // Five entries: the same agent in two spellings, a velto and a session without names, and one
  // that has neither a valid reference nor a boolean asksFirst.
  std::string agents = agentJSON(kAgent, R"("asksFirst":true)") + "," + agentJSON(kAgentUpper, R"("kind":"second")") +
                       "," + R"({"agent":"velto","asksFirst":false})" + "," +
                       R"({"agent":"SESSION:)" + std::string(kSession) + R"(","asksFirst":true})" + "," +
                       R"({"agent":"x","asksFirst":"yes"})";
  const auto levels = SpaceAgentLevels::read(
      JSONValue::parse(R"({"agents":[)" + agents + R"(],"name":" Team ","people":["Ann",3,"","Ann"],
        "computers":[{"id":"m1"},{"id":"m1","label":"again"},{"id":"m2"}],"fullComputer":{"levelName":"Full"}})"),
      "s1");
  ASSERT_EQ(levels.agents.size(), 1u);  // the velto and session entries have no name
  EXPECT_EQ(levels.agents[0].ref, ChatAgentRef::agent(kAgent));
  EXPECT_EQ(levels.agents[0].kind, "");  // the first of the two spellings stays
  EXPECT_EQ(levels.name, "Team");
  // The number is turned into text and the empty string dropped, but a repeated name stays, as two
  // people may share one.
  EXPECT_THAT(levels.people, ElementsAre("Ann", "3", "Ann"));
  // Computers are kept once per id. The first m1 wins, so its missing label gives "A computer" and
  // "again" is not used.
  ASSERT_EQ(levels.computers.size(), 2u);
  EXPECT_EQ(levels.computers[0].label, "A computer");
  ASSERT_TRUE(levels.fullComputer);
  // Entries come out sorted by key, not in the order sent: the velto came before the session. The
  // second spelling of the agent has no asksFirst and leaves the earlier true in place, and the
  // "SESSION:" prefix is stored in lower case.
  EXPECT_THAT(levels.asksFirst, ElementsAre(Pair(kAgent, true), Pair(std::string("session:") + kSession, true),
                                            Pair("velto", false)));
  EXPECT_TRUE(levels.asksFirstFor(ChatAgentRef::agent(kAgentUpper)));
  EXPECT_TRUE(levels.asksFirstFor(ChatAgentRef::session(kSession)));
  EXPECT_FALSE(levels.asksFirstFor(ChatAgentRef::velto()));
  // Without a reference the answer is false, the same as for an agent that has no entry.
  EXPECT_FALSE(levels.asksFirstFor(std::nullopt));
  EXPECT_TRUE(levels.agent(ChatAgentRef::agent(kAgentUpper)));
  // The velto has an asksFirst entry but no name, so it is in the map and not among the agents.
  EXPECT_FALSE(levels.agent(ChatAgentRef::velto()));

  // A later entry of the same reference replaces the earlier one.
  const auto replaced = SpaceAgentLevels::read(
      JSONValue::parse(R"({"agents":[{"agent":"velto","asksFirst":true},{"agent":"VELTO","asksFirst":false}]})"), "s1");
  // The map keeps the last value, unlike the agents list, where the first entry stays. Both
  // spellings share the key "velto", so only false is left.
  EXPECT_THAT(replaced.asksFirst, ElementsAre(Pair("velto", false)));
}

// The limit holds for the choices and for the asksFirst map alike, so an agent past it cannot be
// looked up in either.
TEST(SpaceAgentLevels, ReadsOnlyTheFirstHundredAgents) {
  std::string agents;
  for (int i = 0; i < 150; ++i) {
    // 24 characters of prefix, 12 padded digits and the terminating null make 37.
    char id[37];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
    agents += (i > 0 ? "," : "") + agentJSON(id, R"("asksFirst":true)");
  }
  const auto levels = SpaceAgentLevels::read(JSONValue::parse(R"({"agents":[)" + agents + "]}"), "s1");
  EXPECT_EQ(levels.agents.size(), 100u);
  EXPECT_EQ(levels.asksFirst.size(), 100u);
  // The ids count from 0, so 0 to 99 are read and 100 is the first one left out.
  EXPECT_FALSE(levels.asksFirstFor(ChatAgentRef::agent("00000000-0000-4000-8000-000000000100")));
}

// The id goes out with its capital letter unchanged, and the result carries the id asked for even
// though the answer names another space.
TEST_F(SpacesAPITest, AgentLevelsAsksForTheSpaceAsGiven) {
  answer("velto_space_agents", std::string(R"({"spaceId":"other","agents":[)") + agentJSON(kAgent) + "]}");
  const auto levels = api.agentLevels("Space-1");
  EXPECT_EQ(onlyBody("velto_space_agents"), R"({"spaceId":"Space-1"})");
  EXPECT_EQ(levels.spaceID, "Space-1");
  EXPECT_EQ(levels.agents.size(), 1u);

  // Forgets the request made above, so that it cannot be taken for one sent by the refused calls.
  core.clearRequests();
  const testing::RefusedCase refused[] = {
      {"an empty id", [&] { (void)api.agentLevels(""); }, "a space is named by its id"},
      {"an id with a space", [&] { (void)api.agentLevels("s 1"); }, "a space is named by its id"},
  };
  expectRefusedBeforeSending(refused, "VeltoClient/space_level_operations.cpp");

  // Replaces the earlier answer. A null agents member is as unreadable as a missing one.
  answer("velto_space_agents", R"({"agents":null})");
  EXPECT_THAT([&] { (void)api.agentLevels("s1"); },
              ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_agents")));
}

}  // namespace
}  // namespace velto
