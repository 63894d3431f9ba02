/*
 * Follows a managed setup change from its factories to its JSON text. The factories report a bad
 * value to the contract recorder but keep it, whereas encoding a change that breaks one of the
 * rules tested here reports it and throws. Fields left untouched are omitted from the JSON, which
 * keeps leaving a value alone distinct from clearing it with null or setting it to something
 * empty.
 */
#include "client/agents/managed_setup_change.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "contract/unexpected_failure.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

// The refusal cases expect each violation to carry this file name beside its phrase.
constexpr const char* kFile = "VeltoClient/managed_setup_change.cpp";

// Starts from a valid agent and revision, so a case differs only by its edit. An edit that does
// nothing yields an empty change, which the first refusal case relies on.
ManagedSetupChange change(const std::function<void(ManagedSetupChange&)>& edit) {
  ManagedSetupChange made = ManagedSetupChange::make("@scout", 3);
  edit(made);
  return made;
}

TEST(ManagedSetupChange, EncodesOnlyWhatItChanges) {
  // Created before the table because the factories run while it is being built; the closing check
  // therefore covers both building and encoding.
  ScopedContractRecorder contracts;
  // Members are written in name order, so adopt, advanced, cadence and caps cannot simply be
  // appended to this head: the first two come before agent, the others before expectedRevision.
  const std::string head = R"({"agent":"@scout","expectedRevision":3)";
  // An enabled cap is written as its bare id and a disabled one as an object with enabled false.
  // An empty events list is still sent as [], which differs from leaving events unset.
  const struct {
    const char* name;
    ManagedSetupChange change;
    // In advanced, namesEngine writes harness and model as null when neither is given; without it
    // a lone model leaves harness out. A machine of anywhere becomes null, and a runsPerDay of 0
    // is still sent, as cycles_per_day inside budget.
    std::string json;
  } cases[] = {
      {"an empty advanced", change([](auto& c) { c.advanced = ManagedAdvanced::make({}); }), head + "}"},
      {"a cleared cadence", change([](auto& c) { c.cadence = ManagedField<AgentSchedule>::clear(); }),
       R"({"agent":"@scout","cadence":null,"expectedRevision":3})"},
      {"a set cadence",
       change([](auto& c) {
         // The last argument is nullopt and adds no member: the cadence holds just the rule, the
         // time zone mode and the words.
         c.cadence = ManagedField<AgentSchedule>::set(AgentSchedule::make("FREQ=DAILY", "Daily", "owner", std::nullopt));
       }),
       R"({"agent":"@scout","cadence":{"rrule":"FREQ=DAILY","tz_mode":"owner","words":"Daily"},"expectedRevision":3})"},
      {"caps", change([](auto& c) { c.caps = {{ManagedCapChoice::make("c1", true), ManagedCapChoice::make("c2", false)}}; }),
       R"({"agent":"@scout","caps":["c1",{"capId":"c2","enabled":false}],"expectedRevision":3})"},
      {"no events", change([](auto& c) { c.events = std::vector<std::string>{}; }),
       R"({"agent":"@scout","events":[],"expectedRevision":3})"},
      {"the flags and texts",
       change([](auto& c) {
         // Being set is what counts, not being true or non-empty: adopt false and the empty name
         // below both appear in the JSON.
         c.adopt = false;
         c.finish = true;
         c.name = "";
         c.org = "o1";
         // 64 characters is the longest account id accepted; the refusal test uses 65.
         c.personalMail = std::string(64, 'k');
         c.sendReplies = "k2";
         c.capCeiling = "reads";
         c.events = std::vector<std::string>{"email"};
       }),
       R"({"adopt":false,"agent":"@scout","capCeiling":"reads","events":["email"],"expectedRevision":3,"finish":true,)"
       R"("name":"","org":"o1","personalMail":")" + std::string(64, 'k') + R"(","sendReplies":"k2"})"},
      {"the engine named", change([](auto& c) { c.advanced = ManagedAdvanced::make({.namesEngine = true}); }),
       R"({"advanced":{"harness":null,"model":null},"agent":"@scout","expectedRevision":3})"},
      {"a model only", change([](auto& c) { c.advanced = ManagedAdvanced::make({.model = "opus"}); }),
       R"({"advanced":{"model":"opus"},"agent":"@scout","expectedRevision":3})"},
      {"anywhere, no runs",
       change([](auto& c) { c.advanced = ManagedAdvanced::make({.effort = "max",
                                                                .harness = "hosted",
                                                                .machine = ManagedMachine::anywhere(),
                                                                .runsPerDay = 0}); }),
       R"({"advanced":{"budget":{"cycles_per_day":0},"effort":"max","harness":"hosted","machine":null},)"
       R"("agent":"@scout","expectedRevision":3})"},
      {"on a computer",
       change([](auto& c) { c.advanced = ManagedAdvanced::make({.machine = ManagedMachine::on("m1", false)}); }),
       R"({"advanced":{"machine":{"deviceId":"m1","required":false}},"agent":"@scout","expectedRevision":3})"},
      {"restricted access", change([](auto& c) { c.computerAccess = ComputerAccessChange::restricted(); }),
       R"({"agent":"@scout","computerAccess":{"access":"restricted"},"expectedRevision":3})"},
      {"full access",
       change([](auto& c) {
         // 4000 characters is the longest warning accepted; the refusal test uses 4001.
         c.computerAccess = ComputerAccessChange::fullAccess("m1", "codex", "week", std::string(4000, 'w'));
       }),
       R"({"agent":"@scout","computerAccess":{"access":"full","computer":"m1","harness":"codex","lasts":"week",)"
       R"("words":")" + std::string(4000, 'w') + R"("},"expectedRevision":3})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Holds even for the empty advanced, whose JSON has only the agent and revision: having the
    // field set makes the change non-empty although it adds no member.
    EXPECT_FALSE(c.change.isEmpty());
    // The first call checks the change and builds a JSON value; the second turns that value into
    // the text compared here.
    EXPECT_EQ(c.change.encoded().encoded(), c.json);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ManagedSetupChange, RefusesToEncodeABrokenChange) {
  ScopedContractRecorder contracts;
  // Each refused case spoils one of these four texts and keeps the others valid, so the phrase
  // points at one cause. A harness of hosted is refused here although ManagedAdvanced accepts it.
  const auto full = [](std::string computer, std::string harness, std::string lasts, std::string words) {
    return change([=](auto& c) { c.computerAccess = ComputerAccessChange::fullAccess(computer, harness, lasts, words); });
  };
  // A kept cadence is no change, so it fails like an untouched one. Caps are told apart by id
  // alone: c1 switched on and c1 switched off clash.
  const struct {
    const char* name;
    ManagedSetupChange change;
    const char* phrase;
  } cases[] = {
      {"nothing", change([](auto&) {}), "a setup change changes something"},
      {"a kept cadence", change([](auto& c) { c.cadence = ManagedField<AgentSchedule>::keep(); }),
       "a setup change changes something"},
      {"a cap twice", change([](auto& c) { c.caps = {{ManagedCapChoice::make("c1", true), ManagedCapChoice::make("c1", false)}}; }),
       "each assigned cap once"},
      {"Email", change([](auto& c) { c.events = std::vector<std::string>{"email", "Email"}; }),
       "email is the event a trigger names"},
      {"a long account", change([](auto& c) { c.personalMail = std::string(65, 'k'); }), "a Google account by its key's id"},
      {"an empty account", change([](auto& c) { c.personalMail = ""; }), "a Google account by its key's id"},
      {"an empty sender", change([](auto& c) { c.sendReplies = ""; }), "a Google account to send from, by its key's id"},
      {"no computer", full("", "claude", "week", "w"), "a computer, a harness and how long"},
      {"hosted", full("m1", "hosted", "week", "w"), "a computer, a harness and how long"},
      {"a month", full("m1", "claude", "month", "w"), "a computer, a harness and how long"},
      {"no warning", full("m1", "claude", "until_off", ""), "the warning the person read"},
      {"a long warning", full("m1", "claude", "until_off", std::string(4001, 'w')), "the warning the person read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder gathers violations across all cases, so counting from here shows that this
    // encoding adds exactly one and leaves out whatever came earlier.
    const std::size_t before = contracts.violations().size();
    EXPECT_THROW((void)c.change.encoded(), UnexpectedFailure);
    // This check is fatal so that back() below is not called on an empty list when nothing was
    // reported.
    ASSERT_EQ(contracts.violations().size(), before + 1);
    EXPECT_THAT(contracts.violations().back(), IsViolation(ContractKind::precondition, c.phrase, kFile));
  }
}

TEST(ManagedSetupChange, ReportsBrokenInitialValuesAndKeepsThem) {
  ScopedContractRecorder contracts;
  // Both arguments break a rule, a space in the name and a revision below 1, and both are kept.
  const ManagedSetupChange made = ManagedSetupChange::make("a b", 0);
  EXPECT_EQ(made.agent, "a b");
  EXPECT_EQ(made.expectedRevision, 0);
  EXPECT_TRUE(made.isEmpty());
  // Each of the five values breaks a rule of its own. Effort is matched by case: Max is reported,
  // while max is encoded without complaint in the first test.
  const ManagedAdvanced advanced = ManagedAdvanced::make({.model = "  ", .effort = "Max",
                                                          .harness = "gemini",
                                                          .machine = ManagedMachine::on("", true),
                                                          .runsPerDay = -1});
  EXPECT_EQ(advanced.effort, "Max");
  (void)ManagedCapChoice::make(std::string(81, 'c'), true);
  // The phrases are compared in order, so this also pins the sequence of checks: agent, revision,
  // the advanced fields from model to daily runs, then the 81-character cap id.
  std::vector<std::string> phrases;
  for (const auto& violation : contracts.violations()) phrases.push_back(violation.message());
  EXPECT_THAT(phrases, ::testing::ElementsAre("an agent is named by its id or @slug", "a setup revision is counted from 1",
                                              "a model's name", "an effort Velto names", "a harness agents run on",
                                              "a machine by its device id", "a limit that is not negative",
                                              "a cap by its id"));
  // Empty on its own, yet a change that holds it is not, as the encoding test shows.
  EXPECT_TRUE(ManagedAdvanced::make({}).isEmpty());
  EXPECT_EQ(ManagedField<int>::set(1), ManagedField<int>::set(1));
  EXPECT_NE(ManagedField<int>::set(1), ManagedField<int>::clear());
}

}  // namespace
}  // namespace velto
