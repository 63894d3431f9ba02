/*
 * Checks how answers about agent systems are read from JSON, and how the resulting values become
 * the sentences a person sees. Small builders wrap a fragment of members in the least object that
 * reads, so a case states little more than what it varies. The reading tests cover fallbacks,
 * bounds, duplicates and refusals. The wording tests mostly feed values from the same readers into
 * the text functions, so a changed fallback in a reader can fail both groups. Broken preconditions
 * are gathered by a scoped recorder and compared in order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/agents/agent_system_words.h"
#include "client/agents/agent_systems.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Outcome = SystemLook::Outcome;

// The source path expected in violations raised while a choice is built. The wording test spells
// out a different path, because its precondition is checked in another source.
constexpr const char* kFile = "VeltoClient/agent_systems.cpp";

JSONValue json(const std::string& text) { return JSONValue::parse(text); }

// Takes bare members without braces or a leading comma; the comma is added only when there is
// something to add, since a trailing one would break the JSON. The result stays optional, and
// callers dereference it directly, so a fragment must not make the key unreadable.
std::optional<SystemKey> key(const std::string& members) {
  return SystemKey::read(json(R"({"keyId":"k1","name":"Box")" + (members.empty() ? "" : "," + members) + "}"));
}

// A failed read marks the test as failed but goes on with a default agent, so callers can use the
// result without a check. The name is fixed to scout, so a case that needs another name builds its
// own JSON.
SystemAgent agent(const std::string& members, const std::string& keyID = "k1") {
  auto read = SystemAgent::read(json(R"({"name":"scout")" + (members.empty() ? "" : "," + members) + "}"), keyID);
  EXPECT_TRUE(read.has_value());
  return read.value_or(SystemAgent{});
}

TEST(AgentSystemsReadTest, KeysNeedAnIdAndANameAndTakeTheirFallbacks) {
  EXPECT_FALSE(SystemKey::read(json(R"({"name":"Box"})")));
  EXPECT_FALSE(SystemKey::read(json(R"({"keyId":"k1"})")));
  // An id of 41 characters is too long, and a space inside an id refuses the whole key. Spaces
  // around it are trimmed first, which is why the padded id two lines below still reads as k1.
  EXPECT_FALSE(SystemKey::read(json(R"({"keyId":")" + std::string(41, 'k') + R"(","name":"Box"})")));
  EXPECT_FALSE(SystemKey::read(json(R"({"keyId":"k 1","name":"Box"})")));
  EXPECT_EQ(SystemKey::read(json(R"({"keyId":"  k1 ","name":"Box"})"))->keyID, "k1");

  const SystemKey plain = *key("");
  EXPECT_EQ(plain.system, "hermes");
  EXPECT_EQ(plain.systemName, "Hermes");
  EXPECT_EQ(plain.place, "a server");
  EXPECT_EQ(plain.state, "off");
  EXPECT_EQ(plain.health, "unchecked");
  EXPECT_TRUE(plain.versionOK);
  EXPECT_FALSE(plain.found());

  struct Case {
    const char* members;
    const char* systemName;
    const char* place;
  };
  // The place is chosen in steps: a given "where" wins, then the machine for a local key or the
  // host for a cloud one, then a general phrase for the mode. With mode local, machine Studio and
  // host h.example, the result is Studio; adding where " Desk " in front of Studio gives the
  // trimmed Desk.
  const Case cases[] = {
      // The name that goes with the system, not always Hermes.
      {R"("system":"openclaw")", "OpenClaw", "a server"},
      {R"("system":"openclaw","systemName":"Claw 2")", "Claw 2", "a server"},
      {R"("mode":"local")", "Hermes", "a computer"},
      {R"("mode":"local","machine":"Studio","host":"h.example")", "Hermes", "Studio"},
      {R"("mode":"cloud","host":"h.example")", "Hermes", "h.example"},
      {R"("mode":"local","where":" Desk ","machine":"Studio")", "Hermes", "Desk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    const SystemKey read = *key(c.members);
    EXPECT_EQ(read.systemName, c.systemName);
    EXPECT_EQ(read.place, c.place);
  }
  // Values of the wrong form fall back instead of refusing the key. States match by exact case, so
  // "ON" becomes off; the text "false" is no boolean, so versionOK keeps its default of true. The
  // device id is trimmed and put in lower case.
  const SystemKey odd = *key(R"("state":"ON","versionOk":"false","deviceId":" 6F1C2B7E-8D4A-4C3B-9E2F-1A2B3C4D5E6F ")");
  EXPECT_EQ(odd.state, "off");
  EXPECT_TRUE(odd.versionOK);
  EXPECT_EQ(odd.deviceID, "6f1c2b7e-8d4a-4c3b-9e2f-1a2b3c4d5e6f");
}

TEST(AgentSystemsReadTest, AgentsReadTheirLevelChannelsAndOnlyTheirOwnPath) {
  // "Full" with a capital is not a known level, so the agent drops to space. Its end date goes
  // too, because fullUntil is kept only at the full level, as the lower-case spelling below shows.
  const SystemAgent capital = agent(R"("level":"Full","fullUntil":"2026-06-01")");
  EXPECT_EQ(capital.level, AgentSystemLevel::space);
  EXPECT_EQ(capital.levelWords, "Here");
  EXPECT_EQ(capital.fullUntil, std::nullopt);
  EXPECT_EQ(agent(R"("level":"full","fullUntil":"2026-06-01")").fullUntil, "2026-06-01");
  EXPECT_EQ(agent(R"("label":"Scout")").shownName, "Scout");
  EXPECT_EQ(agent("").shownName, "scout");
  // Of five entries two remain: the padded telegram is trimmed and found to be a duplicate, "tele
  // gram" has a space inside, and 3 is not text. Order of first appearance is kept.
  EXPECT_THAT(agent(R"("channels":["telegram"," telegram ","tele gram","discord",3])").channels,
              ElementsAre("telegram", "discord"));
  EXPECT_FALSE(SystemAgent::read(json(R"({"label":"x"})"), "k1"));

  const std::string path = AgentSystemWords::connectPath("k1", "scout");
  EXPECT_EQ(path, "/agents/systems/k1/agents/scout/velto");
  struct Case {
    std::string members;
    std::string keyID;
    bool connects;
  };
  // Connecting takes both the reach flag and a path equal to the one built from this key id and
  // agent name. A trailing slash, the path of k1 read under k2, or a false flag each leave the
  // agent readable but not connectable.
  const Case cases[] = {
      {R"("reachesVelto":true,"connectPath":")" + path + R"(")", "k1", true},
      {R"("reachesVelto":true,"connectPath":")" + path + R"(/")", "k1", false},
      {R"("reachesVelto":true,"connectPath":")" + path + R"(")", "k2", false},
      {R"("reachesVelto":false,"connectPath":")" + path + R"(")", "k1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members + " " + c.keyID);
    EXPECT_EQ(agent(c.members, c.keyID).connects(), c.connects);
  }
  // The path here does match the key and the name, so it is the dot in the name that prevents
  // connecting. The agent itself must still read, since the result is dereferenced at once.
  EXPECT_FALSE(SystemAgent::read(json(R"({"name":"a.b","reachesVelto":true,"connectPath":"/agents/systems/k1/agents/a.b/velto"})"), "k1")
                   ->connects());
}

TEST(AgentSystemsReadTest, AWholeAnswerKeepsTheFirstOfEachIdWithinItsBounds) {
  // A missing or non-array "keys" refuses the whole answer, while an empty array is a valid answer
  // equal to empty(). Callers can thus tell "no keys" from "unreadable".
  EXPECT_FALSE(AgentSystemsRead::read(json(R"({"needsSetup":[],"looked":[]})")));
  EXPECT_FALSE(AgentSystemsRead::read(json(R"({"keys":{}})")));
  const auto none = AgentSystemsRead::read(json(R"({"keys":[]})"));
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, AgentSystemsRead::empty());

  std::string keys;
  // Entry 0 has no name and does not read. The bound applies to the first 100 elements before
  // reading, so entries 1 to 99 remain, giving 99; a bound on the keys that read would give 100.
  for (int i = 0; i < 150; ++i) {
    keys += (i ? "," : "") + (i == 0 ? std::string(R"({"keyId":"x"})") : R"({"keyId":"k)" + std::to_string(i) + R"(","name":"n"})");
  }
  const auto many = AgentSystemsRead::read(json(R"({"keys":[)" + keys + "]}"));
  EXPECT_EQ(many->keys.size(), 99u);

  // The first entry with an id wins, so the second k1, the second agent a and the second s1 are
  // dropped. Of the other setups, s2 fails on the capital in "Hermes" and s3 on its unknown setup,
  // which leaves one.
  const auto read = AgentSystemsRead::read(json(R"({
    "keys":[{"keyId":"k1","name":"First","agents":[{"name":"a","level":"local","levelWords":"My folders"},{"name":"a","label":"again"}]},
            {"keyId":"k1","name":"Second"}],
    "needsSetup":[{"keyId":"s1","system":"openclaw","setup":"remote"},{"keyId":"s1","system":"hermes","setup":"gateway"},
                  {"keyId":"s2","system":"Hermes","setup":"gateway"},{"keyId":"s3","system":"hermes","setup":"other"}],
    "looked":["Mac",{"name":"Studio","outcome":"update_required"},{"name":"Desk","outcome":"gone"}],
    "levelWords":{"space":"Just here: it sees only the space.","full":"everything)" + std::string(600, 'x') + R"("}})"));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->keys.size(), 1u);
  EXPECT_EQ(read->keys[0].name, "First");
  ASSERT_EQ(read->keys[0].agents.size(), 1u);
  ASSERT_EQ(read->setups.size(), 1u);
  EXPECT_EQ(read->setups[0].systemName, "OpenClaw");
  EXPECT_EQ(read->setups[0].place, "a computer");
  EXPECT_EQ(read->setups[0].words, "It uses a gateway somewhere else");
  // Looks are kept even when poorly formed: a bare string gets the general name and counts as
  // failed, and so does an unknown outcome such as "gone".
  EXPECT_THAT(read->looked, ElementsAre(SystemLook{"A computer", Outcome::failed},
                                        SystemLook{"Studio", Outcome::updateRequired}, SystemLook{"Desk", Outcome::failed}));
  // Text before the colon becomes the short title, and the whole text stays as the help.
  EXPECT_EQ(read->of(AgentSystemLevel::space),
            SystemLevelInfo(AgentSystemLevel::space, "Just here", "Just here: it sees only the space."));
  // The answer's level words have no entry for local, so the title comes from the agent that is at
  // that level, and there is no help.
  EXPECT_EQ(read->of(AgentSystemLevel::local), SystemLevelInfo(AgentSystemLevel::local, "My folders", std::nullopt));
  // The text for full is 610 characters long and is not taken, so the built-in title stands and
  // the help is unset.
  EXPECT_EQ(read->of(AgentSystemLevel::full), SystemLevelInfo(AgentSystemLevel::full, "Full computer", std::nullopt));
  // Without a colon there is no title to cut out: the default "Here" stays and the text serves as
  // help alone.
  const auto noColon = AgentSystemsRead::levelsOf(json(R"({"space":"Only here"})"), {});
  EXPECT_EQ(noColon[0], SystemLevelInfo(AgentSystemLevel::space, "Here", "Only here"));
}

TEST(AgentSystemsReadTest, AnApprovalCommandNeverTakesAnOption) {
  struct Case {
    const char* approval;
    const char* command;
  };
  // The request id becomes an argument of a command that people paste into a shell, so it is used
  // only when it matches exactly. A leading dash would be taken as an option and a semicolon would
  // end the command; these, padded ids and non-text values all give the listing command instead.
  // The id is not trimmed here, unlike key ids.
  const Case cases[] = {
      {R"({})", "openclaw devices list"},
      {R"({"request":"req-42"})", "openclaw devices approve req-42"},
      {R"({"request":" req-42 "})", "openclaw devices list"},
      {R"({"request":"-x"})", "openclaw devices list"},
      {R"({"request":"--all"})", "openclaw devices list"},
      {R"({"request":"a;b"})", "openclaw devices list"},
      {R"({"request":7})", "openclaw devices list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.approval);
    EXPECT_EQ(SystemApproval::read(json(c.approval))->command(), c.command);
  }
  EXPECT_EQ(SystemApproval::read(json("{}"))->words, SystemApproval::fallbackWords);
  EXPECT_FALSE(SystemApproval::read(json("[]")));
}

// The steps come as JSON objects already joined by commas. Anything in "more" must bring its own
// leading comma, because it is placed right after the closing bracket.
std::string connectAnswer(const std::string& steps, const std::string& more = "") {
  return R"({"code":"C0DE-9","expiresAt":"2026-05-22T14:30:00Z","steps":[)" + steps + "]" + more + "}";
}

// Both texts go into the JSON unescaped, so a control character has to be written with a double
// backslash in C++; the JSON parser then turns it into the real character.
std::string step(const std::string& title, const std::string& text) {
  return R"({"title":")" + title + R"(","text":")" + text + R"("})";
}

TEST(AgentSystemsReadTest, AConnectCodeHasItsCodeInExactlyOnePastableStep) {
  const auto code = SystemConnectCode::read(
      json(connectAnswer(step("Install", "pip install x") + "," + step("Sign in", "velto login C0DE-9"),
                         R"(,"agent":{"shownName":"Scout"})")),
      "fallback");
  ASSERT_TRUE(code);
  // The shown name in the answer wins over the fallback argument, which is used only when the
  // answer names no agent, as in the last check of this block.
  EXPECT_EQ(code->shownName, "Scout");
  EXPECT_EQ(code->until(), "14:30");
  EXPECT_EQ(code->steps[1], (SystemConnectStep{1, "Sign in", "velto login C0DE-9"}));
  // The description gives just the number of steps, so printing the value does not reveal the
  // code.
  EXPECT_EQ(code->description(), "SystemConnectCode(2 steps)");
  EXPECT_EQ(SystemConnectCode::read(json(connectAnswer(step("a", "C0DE-9"))), "Scout")->shownName, "Scout");

  std::string eleven;
  // Ten filler steps, each with its trailing comma, push the step that holds the code to eleventh
  // place. Only the first ten are considered, so that code counts as absent.
  for (int i = 0; i < 10; ++i) eleven += step("s", "nothing") + ",";
  struct Case {
    const char* name;
    std::string answer;
    bool reads;
  };
  // A step with a forbidden character, in its title or its text, is dropped by itself. That fails
  // the answer when the step held the code, since none is left with it, but the last case still
  // reads because its second step has the code. Line feed and tab are allowed; carriage return,
  // escape and direction marks are not, as they can make pasted text differ from what is seen.
  const Case cases[] = {
      {"in two steps", connectAnswer(step("a", "C0DE-9") + "," + step("b", "again C0DE-9")), false},
      {"in none", connectAnswer(step("a", "nothing")), false},
      {"only in the eleventh", connectAnswer(eleven + step("b", "C0DE-9")), false},
      {"a bad time", R"({"code":"C0DE-9","expiresAt":"soon","steps":[)" + step("a", "C0DE-9") + "]}", false},
      {"line feed and tab", connectAnswer(step("a", "run\\n\\tC0DE-9")), true},
      {"a carriage return", connectAnswer(step("a", "run C0DE-9\\rrm -rf ~")), false},
      {"an escape", connectAnswer(step("a\\u001b[2J", "C0DE-9")), false},
      {"a right-to-left override", connectAnswer(step("a", "run \\u202eC0DE-9")), false},
      {"an isolate", connectAnswer(step("a", "run C0DE-9\\u2066x\\u2069")), false},
      {"a dropped step and another", connectAnswer(step("a", "x\\u200fy") + "," + step("b", "C0DE-9")), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = SystemConnectCode::read(json(c.answer), "Scout");
    EXPECT_EQ(read.has_value(), c.reads);
    // Indexes must have no gaps after a step is dropped. In the last case one of two steps
    // remains, and its index has to be 0.
    if (read) {
      EXPECT_EQ(read->steps.back().index, static_cast<std::int64_t>(read->steps.size()) - 1);
    }
  }
}

TEST(AgentSystemsReadTest, ChoicesReportWhatTheyBreakAndAreMadeAnyway) {
  ScopedContractRecorder contracts;
  const SystemAgentChoice full("scout", true, AgentSystemLevel::full, false, "week");
  // Members are written in alphabetical order, and the unset optional ones are left out entirely,
  // as the next choice shows with neither paused nor until.
  EXPECT_EQ(full.encoded().encoded(), R"({"joined":true,"level":"full","name":"scout","paused":false,"until":"week"})");
  EXPECT_EQ(SystemAgentChoice("scout", false, AgentSystemLevel::space).encoded().encoded(),
            R"({"joined":false,"level":"space","name":"scout"})");
  // Checked before the broken choices are built, so the list further down can hold violations from
  // those three alone.
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // A duration outside the full level breaks the precondition, yet the choice is still built and
  // keeps "week". An unaccepted duration such as "month" at full level is reported with the same
  // phrase.
  const SystemAgentChoice local("scout", true, AgentSystemLevel::local, std::nullopt, "week");
  EXPECT_EQ(local.until, "week");
  const SystemAgentChoice month("scout", true, AgentSystemLevel::full, std::nullopt, "month");
  (void)SystemAgentChoice("", true, AgentSystemLevel::full);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "how long, only for Full computer", kFile),
                          IsViolation(ContractKind::precondition, "how long, only for Full computer", kFile),
                          IsViolation(ContractKind::precondition, "an agent by its name", kFile)));
}

// ---- Words

SystemKey wordsKey(const std::string& members) { return *key(members); }

TEST(AgentSystemWordsTest, NamesFloorsAndChannels) {
  EXPECT_EQ(AgentSystemWords::floor("openclaw"), "2026.5.22");
  EXPECT_EQ(AgentSystemWords::agentWord("openclaw"), "agent");
  // Only the exact lower-case "openclaw" selects its own values. Other spellings and unknown
  // systems get those of Hermes.
  for (const char* other : {"hermes", "OpenClaw", "x"}) {
    EXPECT_EQ(AgentSystemWords::floor(other), "0.23.1");
    EXPECT_EQ(AgentSystemWords::agentWord(other), "profile");
    EXPECT_EQ(AgentSystemWords::name(other), "Hermes");
  }
  EXPECT_EQ(AgentSystemWords::channel("whatsapp_cloud"), "WhatsApp");
  EXPECT_EQ(AgentSystemWords::channel("a2a"), "other agents (A2A)");
  // An id without a known name is returned unchanged, so "Telegram" comes back through that route
  // and not by a match with "telegram".
  EXPECT_EQ(AgentSystemWords::channel("Telegram"), "Telegram");
  EXPECT_EQ(AgentSystemWords::channel("mychat"), "mychat");
  // Names are mapped one by one and not merged afterwards, so two ids with the same name show it
  // twice.
  EXPECT_EQ(AgentSystemWords::channels({"whatsapp", "whatsapp_cloud"}), "WhatsApp, WhatsApp");
}

TEST(AgentSystemWordsTest, OutsideWarningListsTheChannelsAndTheLevelOnce) {
  const SystemLevelInfo plain(AgentSystemLevel::space, "Here", std::nullopt);
  const SystemLevelInfo helped(AgentSystemLevel::space, "Here", "Here: it sees only this space.");
  // What follows the tail is either the level's title with a full stop added, or its help, which
  // brings its own full stop. The level is therefore named once, not as title and help together.
  const std::string tail = ", so anyone who can message it can use what it reaches. It starts at ";
  EXPECT_EQ(AgentSystemWords::outsideWarning("Scout", {"telegram"}, plain), "Scout reads Telegram" + tail + "Here.");
  EXPECT_EQ(AgentSystemWords::outsideWarning("Scout", {"telegram", "discord"}, helped),
            "Scout reads Telegram and Discord" + tail + "Here: it sees only this space.");
  EXPECT_EQ(AgentSystemWords::outsideWarning("Scout", {"telegram", "discord", "slack"}, plain),
            "Scout reads Telegram, Discord and Slack" + tail + "Here.");
  ScopedContractRecorder contracts;
  // An empty list breaks the precondition, but a usable sentence still comes back with "its
  // channels" in place of the names.
  EXPECT_EQ(AgentSystemWords::outsideWarning("Scout", {}, plain), "Scout reads its channels" + tail + "Here.");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "an agent, its channels and the space level",
                                      "VeltoClient/agent_system_words.cpp")));
}

TEST(AgentSystemWordsTest, LooksAndKeyLines) {
  EXPECT_EQ(AgentSystemWords::checked({}), "None of your computers with Velto is online. Turn one on, then check again.");
  // Busy and offline both count as not having answered. A computer that needs an update gets its
  // own sentence, since waiting alone would not bring an immediate check.
  EXPECT_EQ(AgentSystemWords::checked({{"Mac", Outcome::looked}, {"Box", Outcome::busy}, {"Pi", Outcome::offline}}),
            "Velto just checked Mac. Box, Pi didn't answer. Velto checks there every 15 minutes.");
  EXPECT_EQ(AgentSystemWords::checked({{"Mac", Outcome::updateRequired}}),
            "Update Velto on Mac to check right away. Until then, it checks every 15 minutes.");

  EXPECT_EQ(AgentSystemWords::health(wordsKey(R"("system":"openclaw","health":"too_old")")),
            "Update OpenClaw to 2026.5.22 or later");
  EXPECT_EQ(AgentSystemWords::health(wordsKey(R"("health":"ok")")), std::nullopt);
  // A health of ok has no words of its own, so the line goes on to version and agents. In the next
  // check the refused health replaces all of that, even though an agent has joined.
  EXPECT_EQ(AgentSystemWords::computerLine(wordsKey(R"("version":"0.24","health":"ok")")),
            "v0.24 \u00B7 No agents added yet");
  EXPECT_EQ(AgentSystemWords::computerLine(wordsKey(R"("health":"refused","agents":[{"name":"a","joined":true}])")),
            "It refused Velto's key");
  // Only joined agents are listed, by shown name: b is left out, and c appears under its label C.
  EXPECT_EQ(AgentSystemWords::computerLine(
                wordsKey(R"("agents":[{"name":"a","joined":true},{"name":"b"},{"name":"c","label":"C","joined":true}])")),
            "a, C");
  EXPECT_EQ(AgentSystemWords::foundLine(wordsKey(R"("state":"found","agents":[{"name":"a"}])")), "Hermes \u00B7 1 profile");
  // The plural and the word for an agent depend on the system, and the state is added for "on" but
  // not for "found". The version stands after the system's name without the "v" used in the
  // computer line.
  EXPECT_EQ(AgentSystemWords::foundLine(
                wordsKey(R"("system":"openclaw","version":"2026.6.1","state":"on","agents":[{"name":"a"},{"name":"b"},{"name":"c"}])")),
            "OpenClaw 2026.6.1 \u00B7 3 agents \u00B7 on");
}

TEST(AgentSystemWordsTest, AgentLinesAndConnectTexts) {
  const SystemKey box = wordsKey(R"("host":"h.example")");
  // Two extremes for the lines below: one agent with nothing but its name, and one with a label, a
  // level, reach and an end time.
  const SystemAgent plain = agent("");
  const SystemAgent labelled = agent(R"("label":"Scout","joined":true,"level":"full","levelWords":"Everything",
      "reachesVelto":true,"fullUntil":"2026-06-01T10:00:00Z")");
  EXPECT_EQ(AgentSystemWords::profileBeside(box, plain), "");
  // The text ends with its separator so that another part can follow directly; the agent shown by
  // its own name gives an empty string, not a lone separator.
  EXPECT_EQ(AgentSystemWords::profileBeside(box, labelled), "Hermes profile scout \u00B7 ");
  EXPECT_EQ(AgentSystemWords::listLine(plain, box), "Hermes on h.example \u00B7 Not joined");
  EXPECT_EQ(AgentSystemWords::listLine(labelled, box),
            "Hermes on h.example \u00B7 Everything \u00B7 Reaches your Velto \u00B7 Ask first");
  EXPECT_EQ(AgentSystemWords::connectTitle(labelled), "Connect Scout to your Velto");
  const std::string rest = ". " + std::string(AgentSystemWords::reachHelp) +
                           " When Full computer ends, or you pause or remove it, its sign-in ends too.";
  // The end time is cut to its day. Without one, the "until" phrase disappears and the rest of the
  // sentence stays the same.
  EXPECT_EQ(AgentSystemWords::connectCaption(box, labelled), "Scout is at Full computer until 2026-06-01 on h.example" + rest);
  EXPECT_EQ(AgentSystemWords::connectCaption(box, plain), "scout is at Full computer on h.example" + rest);
  const auto code = SystemConnectCode::read(json(connectAnswer(step("a", "C0DE-9"))), "Scout");
  EXPECT_EQ(AgentSystemWords::connectAfter(labelled, *code),
            "This code works once, until 14:30 UTC, and Velto shows it only now. Scout signs in as itself, one of "
            "your agents, never as you.");
}

}  // namespace
}  // namespace velto
