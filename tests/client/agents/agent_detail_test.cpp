/*
 * Checks the detail of one agent, which keeps the answer's JSON and interprets it when an accessor
 * is called. Decoding is strict about the outer shape and throws, while the accessors are lenient
 * and give an empty or default value for content they cannot use. Much of what is tested is
 * precedence: which of two spellings or places wins, and whether an unusable first choice lets the
 * second one through. That differs between accessors, so a change to one lookup should not be
 * copied to another without checking its rows.
 */
#include "client/agents/agent_detail.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;

// The detail of an answer whose agent object is `agent`, with `more` members beside it.
AgentDetail detailOf(const std::string& agent, const std::string& more = "") {
  // The extra members are spliced in directly after the agent, so a non-empty `more` has to begin
  // with its own comma.
  return StoredForm::decodeJSON<AgentDetail>(R"({"agent":)" + agent + more + "}");
}

TEST(AgentDetail, DecodesTheAnswerAsSent) {
  // The agent member has to be present but may be null, in which case accessors such as id() and
  // ownerRules() give nothing. A plain string is accepted as a rule at this stage.
  const AgentDetail detail = detailOf(
      "null", R"(,"rules":["a"],"runs":null,"waiting":3,"where":{"x":1},"adopt":{"revision":2})");
  EXPECT_TRUE(detail.agent.isNull());
  EXPECT_EQ(detail.rules, std::vector<JSONValue>{JSONValue("a")});
  EXPECT_EQ(detail.runs, std::nullopt);
  EXPECT_EQ(detail.waiting, JSONValue(3));
  EXPECT_EQ(detail.placement, JSONValue::parse(R"({"x":1})"));
  EXPECT_EQ(detail.adoptRevision(), 2);
  EXPECT_EQ(detail.id(), std::nullopt);
  EXPECT_THAT(detail.ownerRules(), IsEmpty());

  // In turn: no agent, rules that are not a list, runs that are not a list, and an answer that is
  // not an object.
  for (const char* json : {R"({})", R"({"agent":{},"rules":{}})", R"({"agent":{},"runs":"x"})", "[]"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<AgentDetail>(json), DecodingError);
  }
}

TEST(AgentDetail, ReadsNamesAndWords) {
  const struct {
    const char* agent;
    std::optional<std::string> id;
    std::optional<std::int64_t> revision;
    std::optional<std::string> notice;
    std::optional<std::string> words;
  } cases[] = {
      {R"({"agentId":"a-2"})", "a-2", std::nullopt, std::nullopt, std::nullopt},
      {R"({"id":5,"agentId":"a-2","revision":7})", "a-2", 7, std::nullopt, std::nullopt},
      {R"({"id":"a-1","revision":"7"})", "a-1", std::nullopt, std::nullopt, std::nullopt},
      {R"({"taskAuthority":{"bounded":true}})", std::nullopt, std::nullopt,
       std::string(AgentDetail::boundedTaskNotice), std::nullopt},
      {R"({"task_authority":{"bounded":true}})", std::nullopt, std::nullopt,
       std::string(AgentDetail::boundedTaskNotice), std::nullopt},
      {R"({"taskAuthority":"yes","task_authority":{"bounded":true}})", std::nullopt, std::nullopt,
       std::nullopt, std::nullopt},
      {R"({"taskAuthority":{"bounded":"true"}})", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {R"({"profile":{"words":"  Sorts my mail \n"}})", std::nullopt, std::nullopt, std::nullopt,
       "Sorts my mail"},
      {R"({"profile":{"words":"  [\"a\"]"}})", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {R"({"profile":{"words":" {} "}})", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {R"({"profile":{"words":"   "}})", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  // An id of the wrong type falls through to agentId, but taskAuthority hides task_authority
  // merely by being present, so "yes" yields no notice. Profile words that start with a bracket or
  // brace after trimming are taken for data and not shown.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.agent);
    const AgentDetail detail = detailOf(c.agent);
    EXPECT_EQ(detail.id(), c.id);
    EXPECT_EQ(detail.revision(), c.revision);
    EXPECT_EQ(detail.taskAuthorityNotice(), c.notice);
    EXPECT_EQ(detail.profileWords(), c.words);
  }
  EXPECT_EQ(detailOf(R"({"purpose":" Mail ","statusWhy":" ","status":" paused "})").purpose(), "Mail");
  EXPECT_EQ(detailOf(R"({"statusWhy":" "})").statusWhy(), std::nullopt);
  // Unlike purpose and statusWhy, the status comes back with its spaces.
  EXPECT_EQ(detailOf(R"({"status":" paused "})").status(), " paused ");
  // Revision 0 counts as nothing to adopt, whereas the 2 in the first test is returned.
  EXPECT_EQ(detailOf("{}", R"(,"adopt":{"revision":0})").adoptRevision(), std::nullopt);
  EXPECT_EQ(detailOf(R"({"profile":{"said":" Hello "}})").profileSaid(), "Hello");
}

TEST(AgentDetail, SplitsTheLeadAndFindsRunHarnesses) {
  ScopedContractRecorder contracts;
  using Lead = AgentDetail::LeadParts;
  const struct {
    const char* spec;
    Lead lead;
    std::vector<std::string> harnesses;
  } cases[] = {
      {R"({"lead":"lead=codex@studio:modelA:high"})", {"codex", "modelA", "high"}, {"codex"}},
      {R"({"lead":"claude:modelB"})", {"claude", "modelB", ""}, {}},
      {R"({"lead":"lead=claude:modelB"})", {"claude", "modelB", ""}, {"claude"}},
      {R"({"lead":"lead="})", {"", "", ""}, {}},
      {R"({"lead":"a=b=c:d:e:f"})", {"b", "d", "e"}, {}},
      {R"({"lead":7,"run":{"implementer":"impl=codex:m"}})", {"codex", "m", ""}, {"codex"}},
      {R"({"lead":"x=claude","failover":["f=codex:m","g=codex@box",5,"h=gemini"],)"
       R"("run":{"implementer":"i=claude"}})",
       {"claude", "", ""},
       {"claude", "codex"}},
      {R"({"lead":"==codex"})", {"", "", ""}, {}},
      {R"({"lead":"x==codex"})", {"", "", ""}, {}},
      {R"({})", {"", "", ""}, {}},
  };
  // The text is split at ":" first, then the first piece at "=", taking what follows the first
  // sign up to the next; "a=b=c:d:e:f" gives b, d and e, and f is dropped. A part from "@" on is
  // cut off. An empty piece between two signs stays empty, so "x==codex" names nothing. A lead
  // that is not text gives way to the run's implementer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    const AgentDetail detail = detailOf(std::string(R"({"profile":{"spec":)") + c.spec + "}}");
    EXPECT_EQ(detail.leadParts(), c.lead);
    // Harnesses are gathered from the lead, the failover list and the implementer, without
    // repeats. An entry needs its "=" to count, so "claude:modelB" adds none, and names such as
    // "gemini" and "b" are left out.
    EXPECT_EQ(detail.runHarnesses(), c.harnesses);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
  EXPECT_TRUE(detailOf(R"({"profile":{"spec":{"form":"door_digest"}}})").isUpdatesOnlyForm());
  EXPECT_FALSE(detailOf(R"({"profile":{"spec":{"form":"Door_digest"}}})").isUpdatesOnlyForm());
}

TEST(AgentDetail, ReadsScheduleWakesAndBudgets) {
  const Date march1(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1});
  // Blank words in the cadence still win and hide scheduleWords; words that are not text let it
  // through, as the next line shows.
  EXPECT_EQ(detailOf(R"({"cadence":{"words":"  "},"scheduleWords":"Daily"})").schedule(), std::nullopt);
  EXPECT_EQ(detailOf(R"({"cadence":{"words":5},"scheduleWords":" Daily "})").schedule(), "Daily");
  EXPECT_EQ(detailOf(R"({"cadence":{"rrule":"R"}})").cadence(),
            (AgentCadence{"R", std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(detailOf(R"({"nextWakes":[{"at":"2026-03-01T00:00:00Z"}]})").nextWake(), march1);
  EXPECT_EQ(detailOf(R"({"nextWakes":[]})").nextWake(), std::nullopt);
  // Just the first wake is looked at, so an entry without a time is not skipped in favour of the
  // next.
  EXPECT_EQ(detailOf(R"({"nextWakes":[{},{"at":"2026-03-01T00:00:00Z"}]})").nextWake(), std::nullopt);

  // Of the configured limits, whole numbers from 0 up are kept: 2.5, -1 and "3" are dropped, and 0
  // stays as a real limit.
  const AgentDetail budgets = detailOf(
      R"({"budgets":{"today":{"cycles":{"used":-2,"cap":5},"eventCycles":{"used":1,"cap":0}},)"
      R"("configured":{"runsPerHour":10,"maxRecipients":2.5,"floor":-1,"zero":0,"text":"3",)"
      R"("runs_per_hour":99}}})");
  EXPECT_EQ(budgets.runsToday(), (AgentBudgetUse{0, 5}));
  EXPECT_EQ(budgets.eventRunsToday(), std::nullopt);
  // "runsPerHour" sorts before "runs_per_hour", so it is the one kept.
  EXPECT_EQ(budgets.limits(), (std::map<std::string, std::int64_t>{{"runs_per_hour", 10}, {"zero", 0}}));
  EXPECT_THAT(detailOf(R"({"budgets":{"configured":[1]}})").limits(), IsEmpty());

  // The two flags have opposite defaults: waking by peers is on unless switched off, while two-way
  // needs a real true.
  EXPECT_TRUE(detailOf("{}").wakeByPeers());
  EXPECT_FALSE(detailOf(R"({"wakeByPeers":false})").wakeByPeers());
  EXPECT_FALSE(detailOf(R"({"twoWay":"true"})").twoWay());
  EXPECT_TRUE(detailOf(R"({"twoWay":true})").twoWay());
  EXPECT_EQ(detailOf(R"({"skill":"mail"})").skill(), std::nullopt);
  EXPECT_EQ(detailOf(R"({"skill":{}})").skill(), AgentSkill{});
  EXPECT_EQ(detailOf(R"({"progress":{"state":"","summary":"x"}})").progress(), std::nullopt);
}

TEST(AgentDetail, SplitsStandingWordsIntoOwnerRulesAndNotes) {
  const std::string rules =
      R"(,"rules":[{"text":"Mine","authoredBy":"user"},{"text":"Theirs","authoredBy":"scout"},"Plain"])";
  // Without standingWords the rules are divided by author: "user" makes an owner rule, another
  // author or a plain string makes a note.
  const AgentDetail fromRules = detailOf("{}", rules);
  EXPECT_THAT(fromRules.ownerRules(), ElementsAre(Field(&AgentRule::text, "Mine")));
  EXPECT_THAT(fromRules.agentNotes(), ElementsAre(AgentRule{"Theirs", "Theirs", false, "scout"},
                                                  AgentRule{"Plain", "Plain", false, std::nullopt}));
  EXPECT_THAT(fromRules.standingWords(), ElementsAre("Mine"));

  // Once standingWords is given, its own lists decide and the rules beside it are ignored. "Note"
  // stays an agent note although its author is "user"; that author only sets the flag. Blank text
  // and the number 3 are skipped, and "rule" serves in place of "text".
  const AgentDetail given = detailOf(
      R"({"standingWords":{"owner":["  ",{"rule":" Ask first "},3],"agents":[{"text":"Note","authoredBy":"user"}]}})",
      rules);
  EXPECT_THAT(given.ownerRules(), ElementsAre(AgentRule{"Ask first", "Ask first", true, std::nullopt}));
  EXPECT_THAT(given.agentNotes(), ElementsAre(AgentRule{"Note", "Note", true, std::nullopt}));

  // An empty owner list is an answer in itself, so "Mine" from the rules must not come back.
  EXPECT_THAT(detailOf(R"({"standingWords":{"owner":[]}})", rules).ownerRules(), IsEmpty());
}

TEST(AgentDetail, ReadsRunsAndRunRecords) {
  const std::string cycles = R"({"recentCycles":[{"id":"c1"},{"id":"c2"},{"id":"c1","state":"x"},{}],)"
                             R"("liveCycle":{"cycleId":"live","state":"running"}})";
  // An empty list of runs falls back to recentCycles, where the second "c1" and the entry without
  // an id are dropped. One usable run is enough to replace the cycles, as the next check shows.
  EXPECT_THAT(detailOf(cycles, R"(,"runs":[])").recentRuns(),
              ElementsAre(Field(&AgentRun::id, "c1"), Field(&AgentRun::id, "c2")));
  EXPECT_THAT(detailOf(cycles, R"(,"runs":[{"runId":"r1"}])").recentRuns(),
              ElementsAre(Field(&AgentRun::id, "r1")));
  EXPECT_EQ(detailOf(cycles).liveRun()->id, "live");
  EXPECT_THAT(detailOf(R"({"recentCycles":{}})").recentRuns(), IsEmpty());
  // A null under the first spelling still hides the second, so a cleared result is not replaced by
  // the other one.
  EXPECT_EQ(detailOf(R"({"latestResult":null,"latest_result":{"summary":"Done"}})").latestResult(),
            std::nullopt);
  EXPECT_TRUE(detailOf(R"({"latest_result":{"summary":"Done"}})").latestResult().has_value());
}

}  // namespace
}  // namespace velto
