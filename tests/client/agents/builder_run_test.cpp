/*
 * Checks reading of builder runs and run summaries from JSON, the stored form of a run, and the
 * makers that report broken rules. Reading is lenient about details and strict about identity: odd
 * lines, flags and tones are dropped or defaulted, while a missing id or status leaves no run. The
 * read functions return nullopt for bad input; the makers record a contract violation and still
 * hand back a value.
 */
#include "client/agents/builder_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Tone = BuilderLine::Tone;

TEST(BuilderRun, ReadsARunAndItsLines) {
  ScopedContractRecorder contracts;
  const auto run = BuilderRun::read(JSONValue::parse(R"({"runId":" r1 ","status":"running",
    "live":true,"startedAt":"2026-03-05T10:00:00.25Z","capId":"cap1","continues":"r0",
    "pickedUpBy":7,"tool":"velto_cap_author","answer":{"status":"question"},
    "lines":[{"text":42},{"text":"  "},{"text":"Reading","tone":"work"},{},"x",
             {"text":"Checked","tone":"Problem"},{"text":"Failed","tone":"problem"},
             {"text":"Wrote","tone":7}]})"));
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->id, "r1");
  EXPECT_TRUE(run->running());
  EXPECT_TRUE(run->live);
  EXPECT_TRUE(run->startedAt.has_value());
  EXPECT_EQ(run->capID, "cap1");
  EXPECT_EQ(run->continues, "r0");
  // A numeric id is accepted and kept as text.
  EXPECT_EQ(run->pickedUpBy, "7");
  EXPECT_EQ(run->answer, JSONValue::parse(R"({"status":"question"})"));
  // Of eight entries five remain: the blank text, the empty object and the bare string are
  // dropped, and 42 becomes text. Tones match exactly, so Problem with a capital and the number 7
  // both fall back to done.
  EXPECT_THAT(run->lines, ElementsAre(BuilderLine{"42", Tone::done}, BuilderLine{"Reading", Tone::work},
                                      BuilderLine{"Checked", Tone::done},
                                      BuilderLine{"Failed", Tone::problem},
                                      BuilderLine{"Wrote", Tone::done}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(BuilderRun, NeedsItsIDAndStatus) {
  const auto read = [](const char* json) { return BuilderRun::read(JSONValue::parse(json)); };
  EXPECT_EQ(read(R"({"status":"running"})"), std::nullopt);
  EXPECT_EQ(read(R"({"runId":"r1","status":"  "})"), std::nullopt);
  EXPECT_EQ(read(R"(["r1"])"), std::nullopt);
  // A null answer reads as none, the string yes does not make a run live, and an object in place
  // of the list gives no lines.
  const auto bare = read(R"({"runId":"r1","status":"stopped","answer":null,"live":"yes","lines":{}})");
  ASSERT_TRUE(bare.has_value());
  EXPECT_FALSE(bare->running());
  EXPECT_FALSE(bare->live);
  EXPECT_EQ(bare->answer, std::nullopt);
  EXPECT_THAT(bare->lines, IsEmpty());
}

TEST(BuilderRun, KeepsTheFirstLinesUpToItsBound) {
  JSONValue::Array lines;
  // Fifty lines beyond the bound; the last one kept being l199 shows that the bound is 200 and
  // that the surplus is cut from the end.
  for (std::size_t i = 0; i < BuilderRun::maxLines + 50; ++i) {
    lines.push_back(JSONValue::Object{{"text", "l" + std::to_string(i)}});
  }
  const auto run = BuilderRun::read(JSONValue(
      JSONValue::Object{{"runId", "r1"}, {"status", "running"}, {"lines", std::move(lines)}}));
  ASSERT_EQ(run->lines.size(), BuilderRun::maxLines);
  EXPECT_EQ(run->lines.back().text, "l199");
}

TEST(BuilderRun, StoredFormRoundTrips) {
  const BuilderRun run = BuilderRun::make("r1", "done", false, std::nullopt,
                                          {BuilderLine::make("Wrote", Tone::problem)},
                                          JSONValue::parse(R"({"a":1})"), "cap1", std::nullopt,
                                          "r2", std::nullopt);
  // The stored form has its own key names, id and capID where read expects runId and capId, so the
  // two are not interchangeable. Keys come out sorted and empty optionals are left out.
  EXPECT_EQ(StoredForm::encodeJSON(run),
            R"({"answer":{"a":1},"capID":"cap1","id":"r1","lines":[{"text":"Wrote","tone":"problem"}],"live":false,"pickedUpBy":"r2","status":"done"})");
  EXPECT_EQ(StoredForm::decode<BuilderRun>(StoredForm::encode(run)), run);
  EXPECT_EQ(StoredForm::encodeJSON(AuthorTemplate::make("t1", "c1")),
            R"({"conversation":"c1","id":"t1"})");
  // Equality takes the tone into account, and equal lines must hash alike, or the two done lines
  // would not merge.
  const std::unordered_set<BuilderLine> set{BuilderLine{"a", Tone::done}, BuilderLine{"a", Tone::done},
                                            BuilderLine{"a", Tone::work}};
  EXPECT_EQ(set.size(), 2u);
}

TEST(BuilderRun, MakersReportBrokenRules) {
  ScopedContractRecorder contracts;
  (void)BuilderLine::make("", Tone::work);
  (void)BuilderRun::make("", "running", false, std::nullopt, {}, std::nullopt, std::nullopt,
                         std::nullopt, std::nullopt, std::nullopt);
  (void)AuthorTemplate::make(std::string(61, 't'), "c1");
  (void)BuilderRunSummary::make("r-1", "running", false, "a cap", std::nullopt, std::nullopt,
                                std::nullopt, false, std::nullopt);
  const char* file = "VeltoClient/builder_run.cpp";
  // One entry per maker call, in call order. The rules broken are an empty text, an empty run id,
  // a template id of 61 characters and a hyphen in a summary's run id.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a step says something", file),
                          IsViolation(ContractKind::precondition,
                                      "a run names itself and how it stands", file),
                          IsViolation(ContractKind::precondition,
                                      "a template and a conversation, by id", file),
                          IsViolation(ContractKind::precondition,
                                      "a run names itself by letters and digits, how it stands "
                                      "and what was asked",
                                      file)));
}

TEST(BuilderRunSummary, ReadsARowOfLettersAndDigits) {
  const auto row = BuilderRunSummary::read(JSONValue::parse(R"({"runId":"R1x","status":"question",
    "request":" A cap for invoices ","template":true,"live":1,"lastLine":"Asked","changing":"cap1",
    "startedAt":"2026-03-05T10:00:00Z","tool":"velto_cap_author"})"));
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->request, "A cap for invoices");
  EXPECT_TRUE(row->isTemplate);
  EXPECT_FALSE(row->live);
  EXPECT_TRUE(row->waitsOnYou());
  EXPECT_EQ(row->lastLine, "Asked");
  // Run ids here are ASCII letters and digits: the hyphen and the accented letter are refused, as
  // is a length of 41, while 40 passes below. The last two lack required fields.
  for (const std::string& json :
       {std::string(R"({"runId":"r-1","status":"s","request":"q"})"),
        std::string(R"({"runId":"r\u00E91","status":"s","request":"q"})"),
        R"({"runId":")" + std::string(41, 'r') + R"(","status":"s","request":"q"})",
        std::string(R"({"runId":"r1","status":"s"})"), std::string(R"({})")}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(BuilderRunSummary::read(JSONValue::parse(json)), std::nullopt);
  }
  EXPECT_TRUE(BuilderRunSummary::read(JSONValue::parse(
      R"({"runId":")" + std::string(40, 'r') + R"(","status":"running","request":"q"})")));
}

}  // namespace
}  // namespace velto
