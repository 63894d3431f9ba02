/*
 * Checks how a change of an agent's level in a space is built, sent and answered. The plain tests
 * make SpaceLevelChange values from a Parts and read SpaceLevelSet answers without any server; the
 * SpacesAPITest ones pass such changes to api.setAgentLevel against the fixture's fake core. A
 * broken change is still returned, with sound false and its violations in a contract recorder, so
 * tests can look at both. Refusal comes later, when the change is handed to setAgentLevel. The
 * recorder accumulates, so tests that expect violations note the count first and look at what was
 * added after it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/core/clock.h"
#include "client/core/velto_error.h"
#include "client/spaces/space_level_change.h"
#include "contract/unexpected_failure.h"
#include "tests/client/spaces/spaces_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::SpacesAPITest;

constexpr const char* kAgent = "0b5e1d9c-3a4f-4e2b-9c1d-7a6b5c4d3e2f";
constexpr const char* kSession = "1c6f2e0d-4b5a-4f3c-8d2e-8b7c6d5e4f30";
// The two file names tell which layer refused: building a change reports the first, sending it the
// second.
constexpr const char* kChangeFile = "VeltoClient/space_level_change.cpp";
constexpr const char* kOperationsFile = "VeltoClient/space_level_operations.cpp";

// These texts are compared word for word with the recorded messages, so a rule reworded in the
// client must be reworded here too.
const char* const kRule1 = "a space";
const char* const kRule2 = "only Folders and Full computer say where and how long";
const char* const kRule3 = "Folders names 1 to 100 absolute paths, or nothing at all";
const char* const kRule4 =
    "Full computer, sandboxed, names no folders but what a run may use, or nothing at all";
const char* const kRule5 = "only Full computer says what a run may use";
const char* const kRule6 = "1 to 1000 runs an hour";
const char* const kRule7 = "a day, YYYY-MM-DD";

// The parts of a change besides its space and agent; every part absent unless set.
struct Parts {
  // Filled in so that the default Parts is a sound change at Here; a case then names just the
  // parts it is about, and a broken rule can be traced to them.
  std::string spaceID = "s1";
  SpaceLevel level = SpaceLevel::here;
  std::optional<std::string> computer{};
  std::optional<std::vector<std::string>> folders{};
  // Absent differs from zero: an absent count breaks no rule, while 0 is a count given and falls
  // outside 1 to 1000.
  std::optional<std::int64_t> runsPerHour{};
  // Three states: absent says nothing, whereas false is a part that was given. Here with false
  // therefore breaks the rule on Folders and Full computer, and false is sent to the server as it
  // stands.
  std::optional<bool> asksFirst{};
  std::optional<std::string> until{};
  std::optional<SpaceSandboxLimits> sandbox{};
};

// Hands every part to make in its argument order, with Velto as the agent unless a test names
// another. Nothing is checked here, so broken parts reach make unchanged.
SpaceLevelChange changeOf(const Parts& p, const ChatAgentRef& agent = ChatAgentRef::velto()) {
  return SpaceLevelChange::make(p.spaceID, agent, p.level, p.computer, p.folders, p.runsPerHour,
                                p.asksFirst, p.until, p.sandbox);
}

// Gives "/work/0", "/work/1" and so on: distinct absolute paths, so that with 101 of them the
// count alone breaks the Folders rule.
std::vector<std::string> paths(std::size_t count) {
  std::vector<std::string> list;
  for (std::size_t i = 0; i < count; ++i) list.push_back("/work/" + std::to_string(i));
  return list;
}

// The messages of the violations recorded after the first `from`.
std::vector<std::string> messagesSince(const ScopedContractRecorder& contracts, std::size_t from) {
  std::vector<std::string> messages;
  const auto all = contracts.violations();
  // Starting at `from` skips what earlier cases left in the shared recorder. When nothing was
  // added the loop doesn't run and the list is empty.
  for (std::size_t i = from; i < all.size(); ++i) messages.push_back(all[i].message());
  return messages;
}

// Most rows break one rule or sit on the allowed side of a bound, such as 100 and 101 paths or
// 1000 and 1001 runs. The last row breaks five at once, which shows that checking goes on after
// the first broken rule.
TEST(SpaceLevelChange, ChecksSevenRulesEachBrokenAlone) {
  ScopedContractRecorder contracts;
  using L = SpaceLevel;
  // The defaults are within their ranges, so a sandbox in a case can break a rule through its
  // level but not through its numbers.
  const SpaceSandboxLimits sandbox = SpaceSandboxLimits::defaults();
  // One slash and 999 letters make 1,000 characters, the longest path accepted; the case that adds
  // one more "p" has 1,001 and is refused.
  const std::string longPath = "/" + std::string(999, 'p');
  const struct {
    const char* name;
    Parts parts;
    // The messages expected, in the order they are recorded; an empty list means the change is
    // sound.
    std::vector<std::string> broken;
  } cases[] = {
      {"Here alone", {}, {}},
      {"no space", {.spaceID = ""}, {kRule1}},
      {"Here with a computer", {.computer = "c1"}, {kRule2}},
      {"Here asking first", {.asksFirst = false}, {kRule2}},
      {"Memory with a last day", {.level = L::memory, .until = "2026-12-31"}, {kRule2}},
      {"Memory with runs an hour", {.level = L::memory, .runsPerHour = 5}, {kRule2}},
      {"Memory with a sandbox", {.level = L::memory, .sandbox = sandbox}, {kRule5}},
      {"Folders with 100 paths", {.level = L::folders, .folders = paths(100)}, {}},
      {"Folders with 101 paths", {.level = L::folders, .folders = paths(101)}, {kRule3}},
      {"Folders with an empty list", {.level = L::folders, .folders = std::vector<std::string>{}}, {kRule3}},
      {"Folders with a relative path", {.level = L::folders, .folders = std::vector<std::string>{"work"}}, {kRule3}},
      {"Folders with a path of 1,000", {.level = L::folders, .folders = std::vector{longPath}}, {}},
      {"Folders with a path of 1,001", {.level = L::folders, .folders = std::vector{longPath + "p"}}, {kRule3}},
      {"a .. segment", {.level = L::folders, .folders = std::vector<std::string>{"/home/ann/../../etc"}}, {kRule3}},
      {"a final .. segment", {.level = L::folders, .folders = std::vector<std::string>{"/home/.."}}, {kRule3}},
      {"a . segment", {.level = L::folders, .folders = std::vector<std::string>{"/home/./ann"}}, {kRule3}},
      {"a control character", {.level = L::folders, .folders = std::vector<std::string>{"/home/a\nb"}}, {kRule3}},
      {"dots inside names", {.level = L::folders, .folders = std::vector<std::string>{"/home/..ann/b../.c", "/"}}, {}},
      {"Folders, a computer, no folders", {.level = L::folders, .computer = "c1"}, {kRule3}},
      {"Folders, runs an hour, no folders", {.level = L::folders, .runsPerHour = 5}, {kRule3}},
      {"Folders with nothing", {.level = L::folders}, {}},
      {"Folders asking first until a day",
       {.level = L::folders, .asksFirst = true, .until = "2026-12-31"}, {}},
      {"Full sandboxed on a computer",
       {.level = L::fullComputer, .computer = "c1", .runsPerHour = 10, .sandbox = sandbox}, {}},
      {"Full on a computer without a sandbox", {.level = L::fullComputer, .computer = "c1"}, {kRule4}},
      {"Full with folders", {.level = L::fullComputer, .folders = paths(1), .sandbox = sandbox}, {kRule4}},
      {"Full with nothing", {.level = L::fullComputer}, {}},
      {"0 runs an hour", {.level = L::folders, .folders = paths(1), .runsPerHour = 0}, {kRule6}},
      {"1 run an hour", {.level = L::folders, .folders = paths(1), .runsPerHour = 1}, {}},
      {"1000 runs an hour", {.level = L::folders, .folders = paths(1), .runsPerHour = 1000}, {}},
      {"1001 runs an hour", {.level = L::folders, .folders = paths(1), .runsPerHour = 1001}, {kRule6}},
      {"a one-digit month", {.level = L::folders, .until = "2026-1-05"}, {kRule7}},
      {"month 13, day 40", {.level = L::folders, .until = "2026-13-40"}, {}},
      {"Arabic-Indic digits", {.level = L::folders, .until = "\u0662\u0660\u0662\u0666-\u0660\u0661-\u0660\u0665"}, {kRule7}},
      {"full-width digits", {.level = L::folders, .until = "\uFF12\uFF10\uFF12\uFF16-01-05"}, {kRule7}},
      {"a final line feed", {.level = L::folders, .until = "2026-01-05\n"}, {kRule7}},
      {"a final space", {.level = L::folders, .until = "2026-01-05 "}, {kRule7}},
      {"a five-digit year", {.level = L::folders, .until = "12026-01-05"}, {kRule7}},
      {"a time after the day", {.level = L::folders, .until = "2026-01-05T00:00"}, {kRule7}},
      {"slashes", {.level = L::folders, .until = "2026/01/05"}, {kRule7}},
      {"everything wrong with Here",
       {.spaceID = "", .computer = "c1", .runsPerHour = 0, .until = "soon", .sandbox = sandbox},
       {kRule1, kRule2, kRule5, kRule6, kRule7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Read before the change is made, because making it is what records the violations.
    const std::size_t before = contracts.violations().size();
    const SpaceLevelChange change = changeOf(c.parts);
    // Soundness and messages must agree: a change is sound exactly when no rule was broken.
    EXPECT_EQ(change.sound, c.broken.empty());
    // The match is on order as well as content, so the last case also fixes that rules 1, 2, 5, 6
    // and 7 are reported in that sequence.
    EXPECT_THAT(messagesSince(contracts, before), ElementsAreArray(c.broken));
    // The parts are kept as given even when they break a rule. The last case still carries "soon"
    // as its day, and the refused list of 101 paths comes back whole rather than cut or emptied.
    EXPECT_EQ(change.until, c.parts.until);
    EXPECT_EQ(change.folders, c.parts.folders);
  }
  // By now the recorder holds the violations of all the cases together, so one pass checks the
  // kind and the reporting file of each.
  for (const auto& violation : contracts.violations()) {
    EXPECT_THAT(violation, IsViolation(ContractKind::precondition, ::testing::_, kChangeFile));
  }
}

// Answers come from the server, so odd ones are tidied rather than treated as broken contracts.
// The sentence is the trimmed "said"; if that is blank or missing, one made from the level's name;
// failing both, a fixed one. In "still", text and numbers are kept, while blanks, nulls and
// objects are dropped.
TEST(SpaceLevelSet, ReadsTheServersWordsAndJoinsTheNotice) {
  ScopedContractRecorder contracts;
  std::string stillLines;
  for (int i = 1; i <= 25; ++i) stillLines += (i > 1 ? "," : "") + std::string("\"line ") + std::to_string(i) + "\"";
  const struct {
    const char* name;
    std::string json;
    // The expected sentence, remaining lines and level name. The last two cut cases follow from
    // lengths: 1,005 letters of "said" become 1,000, and 45 of the name become 40.
    SpaceLevelSet set;
  } cases[] = {
      {"an empty answer", "{}", {"Its level here changed.", {}, std::nullopt}},
      {"not an object", "[]", {"Its level here changed.", {}, std::nullopt}},
      {"a level name only", R"({"levelName":" Folders "})", {"Its level here is Folders.", {}, "Folders"}},
      {"blank words", R"({"said":"  ","levelName":"Here"})", {"Its level here is Here.", {}, "Here"}},
      {"words and lines", R"({"said":" Raised. ","still":[" One ",7,"",null,{"a":1},"Two"]})",
       {"Raised.", {"One", "7", "Two"}, std::nullopt}},
      {"words cut", R"({"said":")" + std::string(1005, 'w') + R"(","levelName":")" + std::string(45, 'n') + R"("})",
       {std::string(1000, 'w'), {}, std::string(40, 'n')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SpaceLevelSet::read(JSONValue::parse(c.json)), c.set);
  }
  const auto many = SpaceLevelSet::read(JSONValue::parse(R"({"said":"x","still":[)" + stillLines + "]}"));
  ASSERT_EQ(many.still.size(), 20u);
  EXPECT_EQ(many.still.back(), "line 20");
  // Each line has a length limit of its own: 600 letters are cut to 500, and the cut line is kept.
  EXPECT_THAT(SpaceLevelSet::read(JSONValue::parse(std::string(R"({"still":[")") + std::string(600, 's') + "\"]}")).still,
              ElementsAre(std::string(500, 's')));

  // The line feed stands between parts, so a notice without further lines is the bare sentence
  // with nothing after it.
  EXPECT_EQ((SpaceLevelSet{"Raised.", {"One", "Two"}, std::nullopt}.notice()), "Raised.\nOne\nTwo");
  EXPECT_EQ((SpaceLevelSet{"Raised.", {}, std::nullopt}.notice()), "Raised.");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Bodies are compared as exact text with their keys in alphabetical order. Absent parts leave no
// key behind, and "hold" appears just in the case that asks for it.
TEST_F(SpacesAPITest, SetAgentLevelSendsEachPartOfTheChange) {
  answer("velto_space_agent_set", R"({"said":"Done."})");
  // Four different numbers, none equal to its default, so a swapped or defaulted limit would show
  // in the body: 4 CPUs, 8.5 GB of memory, 90 minutes, 20.25 GB of disk.
  const SpaceSandboxLimits limits = SpaceSandboxLimits::make(4, 8.5, 90, 20.25);
  const auto velto = changeOf({});
  const auto full = changeOf({.level = SpaceLevel::fullComputer, .computer = "c1", .runsPerHour = 10,
                              .sandbox = limits},
                             ChatAgentRef::agent(kAgent));
  // Without sandbox limits the body has no "mode" either; compare the sandboxed case, where "mode"
  // goes along with the four limits.
  const auto fullAlone = changeOf({.level = SpaceLevel::fullComputer}, ChatAgentRef::agent(kAgent));
  // A session is sent as "session:" and its id, while an agent goes by its bare id and Velto by
  // the word "velto".
  const auto folders = changeOf({.level = SpaceLevel::folders, .folders = std::vector<std::string>{"/a", "/b c"},
                                 .asksFirst = false, .until = "2026-12-31"},
                                ChatAgentRef::session(kSession));
  // The lambdas capture the changes by reference, so those must be made before this table and
  // outlive the expectSends call that runs them.
  const std::vector<testing::SendCase> cases = {
      {"the Velto at Here", [&] { (void)api.setAgentLevel(velto, false); }, "velto_space_agent_set",
       R"({"agent":"velto","level":"here","spaceId":"s1"})"},
      {"Full computer, sandboxed", [&] { (void)api.setAgentLevel(full, false); }, "velto_space_agent_set",
       std::string(R"({"agent":")") + kAgent +
           R"(","computer":"c1","cpus":4,"diskGb":20.25,"level":"full_computer","memoryGb":8.5,"minutes":90,"mode":"sandboxed","runsPerHour":10,"spaceId":"s1"})"},
      {"Full computer with nothing else", [&] { (void)api.setAgentLevel(fullAlone, false); }, "velto_space_agent_set",
       std::string(R"({"agent":")") + kAgent + R"(","level":"full_computer","spaceId":"s1"})"},
      {"a session's folders, held", [&] { (void)api.setAgentLevel(folders, true); }, "velto_space_agent_set",
       std::string(R"({"agent":"session:)") + kSession +
           R"(","asksFirst":false,"folders":["/a","/b c"],"hold":true,"level":"folders","spaceId":"s1","until":"2026-12-31"})"},
  };
  expectSends(cases);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Covers what setAgentLevel checks itself beyond the seven rules: the agent, the form of the
// space's id, and whether a hold makes sense for the level.
TEST_F(SpacesAPITest, SetAgentLevelRefusesBeforeSending) {
  const auto unsound = changeOf({.computer = "c1"});
  const auto badSession = changeOf({}, ChatAgentRef(std::nullopt, std::string_view("not-a-uuid")));
  // Sound as a change, since the first rule is broken by an empty id but not by one with a space
  // in it; the id's form is checked when sending.
  const auto badSpace = changeOf({.spaceID = "s 1"});
  const auto here = changeOf({});
  const auto memory = changeOf({.level = SpaceLevel::memory});
  // Counted before any call, so it covers construction alone: one violation from the computer
  // given to Here, one from the malformed session.
  const std::size_t made = contracts.violations().size();
  EXPECT_EQ(made, 2u);  // the unsound change and the session that is no UUID
  const testing::RefusedCase cases[] = {
      {"a change that is not sound", [&] { (void)api.setAgentLevel(unsound, false); },
       "one agent, and a change whose parts fit its level"},
      {"a session that is no UUID", [&] { (void)api.setAgentLevel(badSession, false); },
       "one agent, and a change whose parts fit its level"},
      {"a space id with a space", [&] { (void)api.setAgentLevel(badSpace, false); }, "a space is named by its id"},
      {"Here held", [&] { (void)api.setAgentLevel(here, true); }, "only a raise is held"},
  };
  // Sound speaks for the parts and not for the agent or the id's form, so setAgentLevel can't rely
  // on it alone.
  EXPECT_TRUE(badSpace.sound);
  EXPECT_TRUE(badSession.sound);
  expectRefusedBeforeSending(cases, kOperationsFile);

  answer("velto_space_agent_set", "{}");
  // Memory may be held where Here may not. Asking for a hold doesn't oblige the server to give
  // one: an answer without held details is read as a level already set, with the fixed sentence.
  EXPECT_EQ(api.setAgentLevel(memory, true).set, (SpaceLevelSet{"Its level here changed.", {}, std::nullopt}));
}

// A result carries either held or set. It is held when a hold was asked for, the answer says so,
// and the undo names the tool that made the change; the tests below take away one condition at a
// time.
TEST_F(SpacesAPITest, SetAgentLevelGivesTheHeldRaiseOnlyForItsOwnUndo) {
  const auto clock = std::make_shared<ManualClock>();  // 2024-01-01T00:00:00Z
  const auto raise = changeOf({.level = SpaceLevel::memory}, ChatAgentRef::agent(kAgent));
  // Everything but the undo's tool stays the same between answers, so a different result can come
  // just from that name or from the hold flag.
  const auto heldBy = [](const std::string& tool) {
    return R"({"status":"held","effectiveAt":"2024-01-01T00:01:00Z","said":"Raised.","undo":{"tool":")" + tool +
           R"(","input":{"agent":"a","level":"here","spaceId":"s1"}}})";
  };

  answer("velto_space_agent_set", heldBy("velto_space_agent_set"));
  const auto held = api.setAgentLevel(raise, true, clock.get());
  ASSERT_TRUE(held.held);
  EXPECT_FALSE(held.set);
  EXPECT_EQ(held.held->undoTool.rawValue, "velto_space_agent_set");
  // The answer's 00:01:00 is one minute after the manual clock's start. That clock stands still
  // unless moved, so the comparison can be exact.
  EXPECT_EQ(held.held->effectiveAt, clock->now() + std::chrono::minutes(1));

  answer("velto_space_agent_set", heldBy("velto_space_unset"));
  // An undo through another tool isn't accepted as this raise's own, so the answer falls back to
  // its words and no held raise is offered.
  const auto other = api.setAgentLevel(raise, true, clock.get());
  EXPECT_FALSE(other.held);
  EXPECT_EQ(other.set, (SpaceLevelSet{"Raised.", {}, std::nullopt}));

  // Without asking for a hold, a held-looking answer is read as words.
  answer("velto_space_agent_set", heldBy("velto_space_agent_set"));
  const auto unasked = api.setAgentLevel(raise, false, clock.get());
  EXPECT_FALSE(unasked.held);
  EXPECT_EQ(unasked.set, (SpaceLevelSet{"Raised.", {}, std::nullopt}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A refusal by the server arrives as a VeltoError with the code from the body, not as a broken
// contract: the change itself was fine and the request did go out.
TEST_F(SpacesAPITest, SetAgentLevelPassesCallFailuresOn) {
  core.on("POST", testing::toolPath("velto_space_agent_set"),
          Reply::json(R"({"error":{"code":"not_allowed","message":"Not yours."}})", 403));
  EXPECT_THAT([&] { (void)api.setAgentLevel(changeOf({}), false); },
              ::testing::Throws<VeltoError>(::testing::Field(&VeltoError::code, VeltoError::Code::notAllowed)));
}

}  // namespace
}  // namespace velto
