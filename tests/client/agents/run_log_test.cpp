/*
 * Pins how a run log is read from JSON, cut down for display, put into words and built from plain
 * steps. The reading tests pass JSON to RunLog::read and look into the optional it returns, while
 * the cutting and wording tests build a log with RunLog::make and set its members directly. Where
 * a ScopedContractRecorder is in scope, a test also states which contract violations the calls may
 * leave: unreadable JSON must leave none, but a caller's bad argument must leave exactly the ones
 * listed. A recorder sees the calls made after it is declared, so its place in a test matters.
 */
#include "client/agents/run_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Gives a line that reads, as long as the text and kind passed are good: the mark and a t of zero
// are fixed, so a test that varies the text knows what made a line drop out.
JSONValue line(const std::string& text, const std::string& kind = "step") {
  return JSONValue::Object{{"kind", kind}, {"mark", "done"}, {"text", text}, {"t", 0}};
}

// Schema and lines are written last and replace any such members in `more`. A test that needs a
// wrong schema or wrong lines therefore has to build its object by hand.
JSONValue logOf(JSONValue::Array lines, JSONValue::Object more = {}) {
  more.insertOrAssign("schema", "velto-run-log/v1");
  more.insertOrAssign("lines", JSONValue(std::move(lines)));
  return JSONValue(std::move(more));
}

// Texts are numbered from zero, so steps(3) gives l0, l1 and l2.
JSONValue::Array steps(int count) {
  JSONValue::Array lines;
  for (int i = 0; i < count; ++i) lines.push_back(line("l" + std::to_string(i)));
  return lines;
}

// Reduces lines to their texts, so that a single ElementsAre checks both which lines were kept and
// their order.
std::vector<std::string> texts(const std::vector<RunLog::Line>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.text);
  return out;
}

TEST(RunLog, ReadsOnlyItsSchemaAndAtMost200Lines) {
  ScopedContractRecorder contracts;
  // The limit is inclusive. 200 lines read in full, and one more refuses the whole log instead of
  // cutting it to the first 200.
  EXPECT_EQ(RunLog::read(logOf(steps(200)))->lines.size(), 200u);
  EXPECT_EQ(RunLog::read(logOf(steps(201))), std::nullopt);
  // The schema is compared exactly: another version, a capital letter or a leading space each
  // refuses the log, although the one line in it would read.
  for (const char* schema : {"velto-run-log/v2", "Velto-run-log/v1", " velto-run-log/v1"}) {
    SCOPED_TRACE(schema);
    EXPECT_EQ(RunLog::read(JSONValue(JSONValue::Object{{"schema", schema}, {"lines", steps(1)}})),
              std::nullopt);
  }
  // Lines must be present and an array. A log without them is refused, unlike one with an empty
  // array, which reads as an empty log.
  EXPECT_EQ(RunLog::read(JSONValue(JSONValue::Object{{"schema", "velto-run-log/v1"}})), std::nullopt);
  EXPECT_EQ(RunLog::read(JSONValue(JSONValue::Object{{"schema", "velto-run-log/v1"}, {"lines", "x"}})),
            std::nullopt);
  EXPECT_EQ(RunLog::read(std::nullopt), std::nullopt);
  // Unreadable input is an expected case, so none of the refusals above may be recorded as a
  // broken contract.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A bad line costs only itself. Twelve entries go in, each bad one with a single fault, and four
// come out in their first order.
TEST(RunLog, DropsLinesThatDoNotReadAndKeepsTheOrder) {
  // Two spaces and 1998 letters make 2000 characters in all.
  const std::string spaced = "  " + std::string(1998, 'x');
  const auto log = RunLog::read(JSONValue::parse(R"({"schema":"velto-run-log/v1","lines":[
    {"kind":"step","mark":"done","text":"first","t":0},
    {"kind":"thought","mark":"done","text":"unknown kind","t":0},
    {"kind":"step","mark":"star","text":"unknown mark","t":0},
    {"kind":"step","mark":"done","text":"  ","t":0},
    {"kind":"step","mark":"done","text":"no t"},
    {"kind":"step","mark":"done","text":"t -1","t":-1},
    {"kind":"step","mark":"done","text":"t 1.5","t":1.5},
    {"kind":"step","mark":"done","text":"t spaced","t":" 12"},
    {"kind":"milestone","mark":"work","text":"t text","t":"12","n":0},
    {"kind":"event","mark":"ask","text":"n -3","t":5,"n":-3,"at":"2026-03-01T10:00:00Z"},
    {"kind":"event","mark":"note","text":"n 4","t":"+6","n":"4"},
    "not a line"]})"));
  ASSERT_TRUE(log.has_value());
  EXPECT_THAT(texts(log->lines), ElementsAre("first", "t text", "n -3", "n 4"));
  // Digits given as text are taken for t, so "12" gives 12 and "+6" gives 6, but " 12" with its
  // space lost its line above.
  EXPECT_EQ(log->lines[1].t, 12);
  // An n below 1 does not drop its line as a bad t does: 0 and -3 are both raised to 1, and the
  // text "4" reads as 4.
  EXPECT_EQ(log->lines[1].n, 1);
  EXPECT_EQ(log->lines[1].kind, RunLog::Kind::milestone);
  EXPECT_EQ(log->lines[1].mark, RunLog::Mark::work);
  EXPECT_EQ(log->lines[2].n, 1);
  EXPECT_TRUE(log->lines[2].at.has_value());
  EXPECT_EQ(log->lines[3].n, 4);
  EXPECT_EQ(log->lines[3].t, 6);

  // Two lines that differ by one character in length: the one of 2000 is kept whole with its
  // leading spaces, the one of 2001 is dropped.
  const auto kept = RunLog::read(logOf({line(spaced), line(std::string(2001, 'x'))}));
  EXPECT_THAT(texts(kept->lines), ElementsAre(spaced));
}

TEST(RunLog, ReadsTheLogsMembersUnderEitherSpelling) {
  const auto log = RunLog::read(JSONValue::parse(R"({"schema":"velto-run-log/v1","lines":[],
    "work":"session","for_owner":null,"forOwner":true,"live":true,"owner_name":"Ada",
    "steps_kept_private":true,"startedAt":"2026-03-01T10:00:00Z","earlier":"4",
    "taken_over":null,"takenOver":{"by":"Bo","at":"2026-03-01T11:00:00Z"},
    "watchers":"Ada and Bo follow this","counts":{"milestones":0,"steps":"2"}})"));
  ASSERT_TRUE(log.has_value());
  EXPECT_EQ(log->work, RunLog::Work::session);
  // A null under for_owner counts as absent, so the value under forOwner is used. The same goes
  // for taken_over and takenOver further down.
  EXPECT_TRUE(log->forOwner);
  EXPECT_TRUE(log->live);
  EXPECT_EQ(log->ownerName, "Ada");
  EXPECT_TRUE(log->stepsKeptPrivate);
  EXPECT_TRUE(log->startedAt.has_value());
  EXPECT_EQ(log->earlier, 4);
  ASSERT_TRUE(log->takenOver.has_value());
  EXPECT_EQ(log->takenOver->by, "Bo");
  EXPECT_TRUE(log->takenOver->at.has_value());
  EXPECT_EQ(log->watchers, "Ada and Bo follow this");
  // Counts given in the JSON are believed over the lines: the array is empty, yet two steps are
  // reported, here from the text "2".
  EXPECT_EQ(log->milestones, 0);
  EXPECT_EQ(log->steps, 2);
  // There are no lines, yet the log is not empty, so isEmpty must look at more than the lines.
  EXPECT_FALSE(log->isEmpty());

  const auto fallback = RunLog::read(JSONValue::parse(R"({"schema":"velto-run-log/v1",
    "lines":[{"kind":"milestone","mark":"done","text":"a","t":0},
             {"kind":"milestone","mark":"done","text":"b","t":0},
             {"kind":"milestone","mark":"done","text":"c","t":0}],
    "work":"sprint","taken_over":"Bo","takenOver":{"by":"Bo"},"started_at":"soon"})"));
  ASSERT_TRUE(fallback.has_value());
  // An unknown kind of work falls back to item, as does a log that names no work at all.
  EXPECT_EQ(fallback->work, RunLog::Work::item);
  // The string under taken_over is not null, so it gives no takeover, and the object under
  // takenOver does not step in for it as it did above for a null.
  EXPECT_EQ(fallback->takenOver, std::nullopt);
  // A time that does not parse is left out and does not cost the log.
  EXPECT_EQ(fallback->startedAt, std::nullopt);
  // Without counts in the JSON, the log counts its own lines by kind: three milestones and no
  // steps.
  EXPECT_EQ(fallback->milestones, 3);
  EXPECT_EQ(fallback->steps, 0);
  EXPECT_EQ(RunLog::read(logOf({}))->work, RunLog::Work::item);
  EXPECT_TRUE(RunLog::read(logOf({}))->isEmpty());
}

TEST(RunLog, ReadsTheItemWithItsFallbacks) {
  // Sets the given JSON as the item of a log without lines. The lambda returns by value, so the
  // item outlives the temporary log it is taken from.
  const auto item = [](const char* json) {
    return RunLog::read(logOf({}, {{"item", JSONValue::parse(json)}}))->item;
  };
  EXPECT_EQ(item(R"({"id":"i1","number":7,"space":"s1","ref":"ENG-7","title":"Fix","personal":true})"),
            (RunLog::Item{"i1", 7, "ENG-7", "s1", "Fix", true}));
  // A blank ref is replaced by # and the number with its sign, so -7 gives "#-7". A missing title
  // becomes empty text and a missing personal becomes false.
  EXPECT_EQ(item(R"({"id":"i1","number":-7,"space":"s1","ref":"  "})"),
            (RunLog::Item{"i1", -7, "#-7", "s1", "", false}));
  // This ref has 21 characters, which is too long, and it is replaced just as a blank one is.
  EXPECT_EQ(item(R"({"id":"i1","number":7,"space":"s1","ref":"123456789012345678901"})")->ref, "#7");
  // The number has no fallback. Without it there is no item, and the text "7" is not converted
  // here, unlike t and n in a line.
  EXPECT_EQ(item(R"({"id":"i1","space":"s1"})"), std::nullopt);
  EXPECT_EQ(item(R"({"id":"i1","number":"7","space":"s1"})"), std::nullopt);
}

TEST(RunLog, ReadsTheOutcomeAndTenEvidenceItems) {
  // A number, a blank and a text of 2001 characters come first. They must not use up places among
  // the ten, so of the twelve good texts added next e0 to e9 are kept and e10 and e11 are left
  // off.
  JSONValue::Array evidence{5, "  ", std::string(2001, 'e')};
  for (int i = 0; i < 12; ++i) evidence.push_back("e" + std::to_string(i));
  const auto log = RunLog::read(logOf(
      {}, {{"outcome", JSONValue::Object{{"text", " Done "}, {"evidence", evidence}}}}));
  ASSERT_TRUE(log->outcome.has_value());
  // The text keeps its outer spaces; blankness is tested without trimming what is stored.
  EXPECT_EQ(log->outcome->text, " Done ");
  ASSERT_EQ(log->outcome->evidence.size(), 10u);
  EXPECT_EQ(log->outcome->evidence.front(), "e0");
  EXPECT_EQ(log->outcome->evidence.back(), "e9");
  // An outcome needs text: with a blank one, good evidence beside it does not save it.
  EXPECT_EQ(RunLog::read(logOf({}, {{"outcome", JSONValue::Object{{"text", " "},
                                                                   {"evidence", evidence}}}}))
                ->outcome,
            std::nullopt);
}

// A log of `count` step lines with milestone lines at `milestones`.
RunLog logWithMilestones(int count, std::vector<int> milestones, std::int64_t earlier = 0) {
  std::vector<RunLog::Line> lines;
  for (int i = 0; i < count; ++i) {
    const bool milestone = std::find(milestones.begin(), milestones.end(), i) != milestones.end();
    // Each line carries its index both as its t and in its text, so the cases below can name a
    // line by its position.
    lines.push_back(RunLog::Line::make(milestone ? RunLog::Kind::milestone : RunLog::Kind::step,
                                       std::nullopt, i, "l" + std::to_string(i),
                                       RunLog::Mark::done, 1));
  }
  return RunLog::make(std::nullopt, RunLog::Work::run, false, false, std::nullopt, false,
                      std::nullopt, std::move(lines), earlier, std::nullopt, std::nullopt,
                      std::nullopt, std::nullopt, std::nullopt);
}

TEST(RunLog, CutsForPageCardAndPhone) {
  ScopedContractRecorder contracts;
  // In the first card the second-to-last milestone is l3, but starting there would show 17 lines.
  // The card shows the last eight, l12 to l19, folds twelve lines and the two earlier ones into
  // 14, and names l3 as the milestone left out of view. In the second, the start at l13 leaves
  // seven lines, which fit, so no milestone is named.
  const struct {
    const char* name;
    RunLog log;
    RunLog::Form form;
    std::size_t shown;
    std::int64_t folded;
    std::optional<std::string> first;
  } cases[] = {
      {"card from the second-to-last milestone", logWithMilestones(20, {3, 15}, 2),
       RunLog::Form::card, 8, 14, "l3"},
      {"card starts at a later milestone", logWithMilestones(20, {13, 15}), RunLog::Form::card,
       7, 13, std::nullopt},
      {"card at the only milestone", logWithMilestones(20, {17}), RunLog::Form::card, 3, 17,
       std::nullopt},
      {"short card", logWithMilestones(5, {}, 4), RunLog::Form::card, 5, 4, std::nullopt},
      {"short phone", logWithMilestones(2, {}), RunLog::Form::phone, 2, 0, std::nullopt},
      {"phone", logWithMilestones(10, {1}, 1), RunLog::Form::phone, 3, 8, "l1"},
      {"page", logWithMilestones(20, {3}, 6), RunLog::Form::page, 20, 6, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The phone case shows the last three of ten lines and folds seven and one earlier line into
    // 8. A page shows all its lines, so it folds only the earlier ones.
    const RunLog::Cut cut = c.log.cut(c.form);
    EXPECT_EQ(cut.shown.size(), c.shown);
    // What is cut away comes from the front, so the last line must survive in each form. Calling
    // back() needs a shown line, so a case with an empty log does not fit this table.
    EXPECT_EQ(cut.shown.back().text, c.log.lines.back().text);
    EXPECT_EQ(cut.folded, c.folded);
    EXPECT_EQ(cut.first, c.first);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(RunLog, ClockText) {
  const struct {
    std::int64_t seconds;
    const char* text;
  } cases[] = {{0, "0:00"},        {59, "0:59"},       {60, "1:00"},       {3599, "59:59"},
               {3600, "1:00:00"},  {3661, "1:01:01"}, {360000, "100:00:00"}};
  // Minutes are padded only when there are hours: 60 gives "1:00" but 3661 gives "1:01:01". Hours
  // do not roll over into days, so 360000 seconds give "100:00:00".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(RunLog::clock(c.seconds), c.text);
  }
  ScopedContractRecorder contracts;
  // A negative time is the caller's mistake: it is recorded as a violation, and the clock still
  // answers with zero.
  EXPECT_EQ(RunLog::clock(-5), "0:00");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "whole seconds",
                                      "VeltoClient/run_log.cpp")));
}

TEST(RunLog, FixedWords) {
  // One log is changed step by step through this test, so each expectation depends on the members
  // set above it, and moving a block changes the words.
  RunLog log = logWithMilestones(0, {});
  const auto counts = [&](std::int64_t milestones, std::int64_t steps) {
    log.milestones = milestones;
    log.steps = steps;
    return log.whatItDidWords();
  };
  // A count of zero is left out together with its comma, a count of one takes the singular, and
  // with both at zero the dot goes too.
  EXPECT_EQ(counts(1, 0), "What it did \u00B7 1 milestone");
  EXPECT_EQ(counts(2, 1), "What it did \u00B7 2 milestones, 1 step");
  EXPECT_EQ(counts(0, 3), "What it did \u00B7 3 steps");
  EXPECT_EQ(counts(0, 0), "What it did");

  // The words exist only once stepsKeptPrivate is set; the owner's name then replaces the general
  // wording.
  EXPECT_EQ(log.privateStepsWords(), std::nullopt);
  log.stepsKeptPrivate = true;
  EXPECT_EQ(log.privateStepsWords(), "Steps on its owner\u2019s computer stay with them.");
  log.ownerName = "Ada";
  EXPECT_EQ(log.privateStepsWords(), "Steps on Ada's computer stay with Ada.");

  log.steps = 2;
  // The word "steps" needs both forOwner and a step count above zero. Two steps alone still give
  // "lines", and so does forOwner once the count is back at zero.
  EXPECT_EQ(log.earlierWords({{}, 12, std::nullopt}), "12 earlier lines");
  EXPECT_EQ(log.earlierWords({{}, 12, "Plan"}), "12 earlier lines \u00B7 Plan");
  log.forOwner = true;
  EXPECT_EQ(log.earlierWords({{}, 3, std::nullopt}), "3 earlier steps");
  log.steps = 0;
  EXPECT_EQ(log.earlierWords({{}, 3, std::nullopt}), "3 earlier lines");

  log.takenOver = RunLog::TakenOver{"Bo", std::nullopt};
  EXPECT_EQ(log.takenOverWords("10:05"),
            "Bo took this over at 10:05; this run's later steps were not kept.");
  // The noun follows the kind of work: "run" above, from logWithMilestones, and "session" from
  // here on.
  log.work = RunLog::Work::session;
  EXPECT_EQ(log.takenOverWords("10:05"),
            "Bo took this over at 10:05; this session's later steps were not kept.");

  ScopedContractRecorder contracts;
  // The next two calls each break a precondition: a log nobody took over, then a cut that folds
  // nothing. Both still return words, with "Someone" for the missing name, and the violations are
  // listed in call order.
  log.takenOver.reset();
  EXPECT_EQ(log.takenOverWords("10:05"),
            "Someone took this over at 10:05; this session's later steps were not kept.");
  EXPECT_EQ(log.earlierWords({{}, 0, std::nullopt}), "0 earlier lines");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a log of work that was taken over, and when",
                                      "VeltoClient/run_log.cpp"),
                          IsViolation(ContractKind::precondition, "a cut that folds lines",
                                      "VeltoClient/run_log.cpp")));
}

TEST(RunLog, MarksAndTheirGlyphs) {
  // The order is part of the check, because the glyph string below is joined in this same order,
  // one glyph for each mark.
  EXPECT_THAT(allCases<RunLog::Mark>(),
              ElementsAre(RunLog::Mark::done, RunLog::Mark::work, RunLog::Mark::failed,
                          RunLog::Mark::handoff, RunLog::Mark::comment, RunLog::Mark::lapse,
                          RunLog::Mark::ask, RunLog::Mark::note));
  std::string glyphs;
  for (const RunLog::Mark mark : allCases<RunLog::Mark>()) glyphs += RunLog::glyph(mark);
  EXPECT_EQ(glyphs, "\u2713\u2022\u2715\u21B3\u275D\u26A0\u25C6\u00B7");
  EXPECT_EQ(rawValue(RunLog::Mark::handoff), "handoff");
}

TEST(RunLog, FromStepsMarksTheCurrentStep) {
  ScopedContractRecorder contracts;
  // The blank step is dropped, the title becomes a milestone line in front, and the last line
  // left, "b", is the one marked as work.
  const RunLog log = RunLog::fromSteps({"a", "  ", "b"}, "Plan", true);
  EXPECT_THAT(texts(log.lines), ElementsAre("Plan", "a", "b"));
  EXPECT_EQ(log.lines[0].kind, RunLog::Kind::milestone);
  EXPECT_EQ(log.lines[0].mark, RunLog::Mark::done);
  EXPECT_EQ(log.lines[1].mark, RunLog::Mark::done);
  EXPECT_EQ(log.lines[2].mark, RunLog::Mark::work);
  EXPECT_EQ(log.work, RunLog::Work::run);
  EXPECT_TRUE(log.forOwner);
  EXPECT_EQ(log.milestones, 1);
  EXPECT_EQ(log.steps, 2);

  // When no step is left, the title is the last line and takes the work mark that it did not have
  // above.
  const RunLog waiting = RunLog::fromSteps({" "}, "Plan", true);
  EXPECT_THAT(texts(waiting.lines), ElementsAre("Plan"));
  EXPECT_EQ(waiting.lines[0].mark, RunLog::Mark::work);
  // A blank title adds no milestone line.
  EXPECT_THAT(texts(RunLog::fromSteps({"a"}, "  ", false).lines), ElementsAre("a"));
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // Nothing has been recorded up to here, so the violation below belongs to this call. A list of
  // 200 steps is already reported, yet all its lines are kept.
  const RunLog long200 = RunLog::fromSteps(std::vector<std::string>(200, "s"), std::nullopt, false);
  EXPECT_EQ(long200.lines.size(), 200u);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a bounded list of steps",
                                      "VeltoClient/run_log.cpp")));
}

}  // namespace
}  // namespace velto
