/*
 * Checks how a computer's coding tools and settings are read from JSON into a WorkView, and which
 * key and JSON value each WorkChange turns into. The reading tests join pieces of JSON text: row
 * makes one tool, and viewOf adds the members to an object with a good device id. A bad member
 * mostly costs only itself, but without a good device id there is no view at all. The summary is
 * taken from the JSON if it has words and is otherwise built from the ranked rows.
 */
#include "client/agents/work_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/json_value.h"

namespace velto {
namespace {

using ::testing::ElementsAre;

constexpr const char* kDevice = "0F8FAD5B-D9CB-469F-A165-70867728950E";

// The id is wrapped in spaces, so each view read through here also relies on trimming. Members are
// raw JSON text and need a leading comma.
std::optional<WorkView> viewOf(const std::string& members) {
  return WorkView::read(JSONValue::parse(std::string(R"({"deviceId":" )") + kDevice + " \"" + members + "}"));
}

// The members come after the ready tag, so a second tag among them replaces it: of two equal
// members the last one is read.
std::string row(const std::string& harness, const std::string& members = "") {
  return R"({"harness":")" + harness + R"(","name":")" + harness + R"( tool","tag":"ready")" + members + "}";
}

TEST(WorkView, NeedsAnObjectWithAComputersDeviceID) {
  // The id has to be present and have the right shape; a plain name such as "studio" is refused.
  for (const char* json : {"null", "{}", "[]", R"({"deviceId":"studio"})", R"({"rows":[]})"}) {
    EXPECT_FALSE(WorkView::read(JSONValue::parse(json))) << json;
  }
  const auto view = viewOf("");
  ASSERT_TRUE(view);
  // The id is trimmed but keeps its capitals.
  EXPECT_EQ(view->deviceID, kDevice);
  EXPECT_EQ(view->computer, "this computer");
  EXPECT_EQ(view->summary, WorkView::noTool);
  EXPECT_TRUE(view->autoConnect);
}

TEST(WorkView, ReadsTheRows) {
  std::string rows = R"(,"rows":[)" + row(" codex ") + "," + row("codex") + "," + row("Claude") + "," +
                     row(std::string(45, 'k')) + "," + R"({"harness":"x","name":"X","tag":" ready"})" + "," +
                     row("muse", R"(,"tag":"used_up","rank":0,"on":"no","usage":{"percent":130,"line":"l"},)"
                                 R"("veltoIn":" keep ","velto":{"byVelto":true,"state":"connected"},"backAt":"2024-05-01T10:20:30Z",)"
                                 R"("models":[{"id":" m1 "},{"id":" "},{"id":"m2","label":"Two"},{"id":"m1"}],"efforts":["low",3,"high"])") +
                     "," + row("kimi", R"(,"rank":41,"plan":" pro ","usage":{"percent":-5},"veltoIn":"OUT","velto":{"byVelto":true},"backAt":"2024-05-01T10:20:30Z")") +
                     "]";
  const auto view = viewOf(rows);
  ASSERT_TRUE(view);
  // Seven rows go in and four come out. The second codex repeats the trimmed first one, Claude has
  // a capital letter, and x has a space in its tag. The harness of 45 letters is not refused but
  // cut to 40.
  ASSERT_EQ(view->rows.size(), 4u);
  EXPECT_EQ(view->rows[0].harness, "codex");
  EXPECT_EQ(view->rows[1].harness, std::string(40, 'k'));
  const WorkView::Row& muse = view->rows[2];
  EXPECT_EQ(muse.tag, WorkView::Tag::usedUp);
  EXPECT_EQ(WorkView::words(muse.tag), "Used up");
  // Ranks 0 here and 41 for kimi are both out of range and read as no rank, which keeps the row
  // itself.
  EXPECT_FALSE(muse.rank);
  // The text "no" is not a boolean, so the default of true stands.
  EXPECT_TRUE(muse.on);
  // A percentage is clamped, not dropped: 130 gives 100 and kimi's -5 gives 0.
  EXPECT_EQ(muse.percent, 100.0);
  EXPECT_EQ(muse.veltoIn, "keep");
  // The byVelto member alone is not enough: muse also has the connected state, while kimi has no
  // state and reads false.
  EXPECT_TRUE(muse.byVelto);
  EXPECT_TRUE(muse.backAt);
  // A model without a label shows its id, and a blank id is dropped. Repeated models stay, unlike
  // repeated rows.
  EXPECT_THAT(muse.models, ElementsAre(WorkView::Model{"m1", "m1"}, WorkView::Model{"m2", "Two"},
                                       WorkView::Model{"m1", "m1"}));
  EXPECT_THAT(muse.efforts, ElementsAre("low", "high"));
  const WorkView::Row& kimi = view->rows[3];
  EXPECT_FALSE(kimi.rank);
  EXPECT_EQ(kimi.plan, "pro");
  EXPECT_EQ(kimi.percent, 0.0);
  // "OUT" in capitals is not recognised and falls back to auto.
  EXPECT_EQ(kimi.veltoIn, "auto");
  EXPECT_FALSE(kimi.byVelto);
  EXPECT_FALSE(kimi.backAt);  // only a used-up tool has one
  std::string many = R"(,"rows":[)";
  for (int i = 0; i < 45; ++i) many += (i ? "," : "") + row("t" + std::to_string(i));
  // 45 good rows are cut to 40 instead of refusing the view.
  EXPECT_EQ(viewOf(many + "]")->rows.size(), 40u);
}

TEST(WorkView, BuildsTheSummaryFromTheRankedRows) {
  struct Case {
    const char* name;
    std::string rows;
    const char* summary;
  } const cases[] = {
      {"no ranked rows", row("a"), "No coding tool can work here"},
      {"all used up", row("a", R"(,"rank":1,"tag":"used_up")"), "Every plan used up"},
      {"one", row("a", R"(,"rank":2)"), "a tool first"},
      {"first used up", row("z") + "," + row("a", R"(,"rank":1,"tag":"used_up")") + "," + row("b", R"(,"rank":3)") +
                            "," + row("c", R"(,"rank":2)") + "," + row("d", R"(,"rank":4)"),
       "b tool first \u00B7 c tool backup"},
  };
  // Rank decides, not the order of the rows. In the last case z has no rank and a is used up, so c
  // at 2 comes first, b at 3 is the backup, and d at 4 is not named.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(viewOf(R"(,"rows":[)" + c.rows + "]")->summary, c.summary);
  }
  // A blank summary counts as missing and is built from the rows; one with words is trimmed and
  // used as it is.
  EXPECT_EQ(viewOf(R"(,"summary":"  ","rows":[)" + row("a", R"(,"rank":1)") + "]")->summary, "a tool first");
  EXPECT_EQ(viewOf(R"(,"summary":" Codex first ")")->summary, "Codex first");
}

TEST(WorkView, ReadsTheComputersSettings) {
  const auto view = viewOf(R"(,"computer":" Studio ","connectedNames":["a",2," b "],"apiKey":{"allowed":true,"capUsd":10001},)"
                           R"("autoConnect":false,"connected":{"count":-3,"of":4},"waiting":{"words":" Sign in "})");
  ASSERT_TRUE(view);
  EXPECT_EQ(view->computer, "Studio");
  EXPECT_THAT(view->connectedNames, ElementsAre("a", "b"));
  EXPECT_TRUE(view->apiKeyAllowed);
  // The cap is dropped at 10001 but kept at 10000, and dropping it leaves the allowed flag as
  // read.
  EXPECT_FALSE(view->capUsd);
  EXPECT_FALSE(view->autoConnect);
  // A negative count becomes 0, while the total beside it is still read.
  EXPECT_EQ(view->connected, 0);
  EXPECT_EQ(view->connectable, 4);
  EXPECT_EQ(view->waiting, "Sign in");
  EXPECT_EQ(viewOf(R"(,"apiKey":{"capUsd":10000})")->capUsd, 10000);
}

// Use and Thinking share the key "tools" and wrap their object in an array. An absent model is
// written as null, but an absent cap is left out.
TEST(WorkChange, TheMemberEachChangeAdds) {
  struct Case {
    WorkChange change;
    const char* key;
    const char* json;
  } const cases[] = {
      {{WorkChange::Move{"codex", -1}}, "move", R"({"by":-1,"harness":"codex"})"},
      {{WorkChange::Use{"codex", false}}, "tools", R"([{"harness":"codex","on":false}])"},
      {{WorkChange::Thinking{"codex", std::nullopt, "high"}}, "tools",
       R"([{"effort":"high","harness":"codex","model":null}])"},
      {{WorkChange::APIKey{true, std::nullopt}}, "apiKey", R"({"allowed":true})"},
      {{WorkChange::APIKey{false, 20}}, "apiKey", R"({"allowed":false,"capUsd":20})"},
      {{WorkChange::AutoConnect{false}}, "autoConnect", "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const auto [key, value] = c.change.member();
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(value, JSONValue::parse(c.json));
  }
}

}  // namespace
}  // namespace velto
