/*
 * Checks the readers behind a page of takeaways and the weekly counts per project, above all what
 * they do with values that don't fit. Some readers return nothing for an item they can't use, and
 * a page or list then goes on without it. Others keep the item and put a plain default in place of
 * the bad member. The page and summary tests decode whole stored JSON documents, so they show
 * these choices working together.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/projects/takeaway_choice.h"
#include "client/projects/takeaways_page.h"
#include "client/projects/weekly_summaries.h"

namespace velto {
namespace {

TEST(TakeawayLineRule, AcceptsOneLineOfUpTo2000Scalars) {
  // Length is counted before trimming: two spaces around 1,999 letters make 2,001 and are refused.
  // Blank text, tabs and line feeds are refused as well, but the Unicode line separator passes.
  const struct {
    std::string text;
    bool line;
  } cases[] = {
      {"", false},
      {"   ", false},
      {"a\tb", false},
      {"words\n", false},
      {std::string(2000, 'x'), true},
      {std::string(2001, 'x'), false},
      {" " + std::string(1999, 'x') + " ", false},
      {"  kept words  ", true},
      {"\u00e9\u2028", true},
  };
  for (const auto& c : cases) {
    // A failure prints the size in bytes, which keeps texts of 2,000 letters out of the output.
    EXPECT_EQ(TakeawayLineRule::isLine(c.text), c.line) << c.text.size();
  }
}

std::optional<TakeawayLine> lineOf(const std::string& json) {
  return TakeawayLine::read(JSONValue::parse(json));
}

TEST(TakeawayLine, ReadsALineAndItsIdentity) {
  // Members that don't fit are dropped one by one and the line stays: corrected as text becomes
  // false, an empty date becomes none, and an unknown change is forgotten. A negative index and an
  // empty text are kept.
  const auto line = lineOf(R"({"viewKey":"takeaways:p","lineId":"12345678-1234-1234-1234-123456789ABC",
      "lineIndex":-2,"text":"","corrected":"true","outside":true,"fromSessionOn":"",
      "correctedOn":"2024-05-01","change":"moved","source":"From two sessions"})");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->id(), "12345678-1234-1234-1234-123456789ABC");
  EXPECT_EQ(line->lineIndex, -2);
  EXPECT_FALSE(line->corrected);
  EXPECT_TRUE(line->outside);
  EXPECT_FALSE(line->fromSessionOn);
  EXPECT_EQ(line->correctedOn, "2024-05-01");
  EXPECT_FALSE(line->change);
  ASSERT_TRUE(line->sources);
  EXPECT_EQ(line->sources->label, "From two sessions");

  // The id falls back in steps. A lineId that is a UUID is used as it is, otherwise the view key
  // is joined to the index, as in "takeaways:p#3".
  EXPECT_EQ(lineOf(R"({"viewKey":"takeaways:p","lineId":"x","lineIndex":3,"text":"t",
      "change":"new"})")->id(), "takeaways:p#3");
  // Without an index the text itself ends the id, so two lines with the same words in one view
  // share an id.
  EXPECT_EQ(lineOf(R"({"viewKey":"takeaways:p","text":"words"})")->id(), "takeaways:p#words");
  EXPECT_EQ(lineOf(R"({"viewKey":"takeaways:p","text":"t","change":"reworded"})")->change,
            "reworded");
}

TEST(TakeawayLine, DropsALineOutsideATakeawaysView) {
  // The prefix takes 10 characters, so 503 more make a key of 513, which is dropped, while 502
  // make 512, which is accepted below. A missing text drops the line, although an empty one
  // doesn't.
  const std::string cases[] = {
      R"({"viewKey":"card:self","text":"t"})",
      R"({"viewKey":"takeaways:)" + std::string(503, 'k') + R"(","text":"t"})",
      R"({"viewKey":"takeaways:p"})",
      R"({})",
  };
  for (const std::string& json : cases) EXPECT_FALSE(lineOf(json)) << json;
  EXPECT_TRUE(lineOf(R"({"viewKey":"takeaways:)" + std::string(502, 'k') + R"(","text":"t"})"));
}

TEST(ProjectSeen, ReadsCountsAndViews) {
  // On a first look the counts are set to zero whatever the answer says, here 5 and 1, and news()
  // is true all the same.
  const auto first = ProjectSeen::read(
      JSONValue::parse(R"({"firstLook":true,"new":5,"reworded":1,"seenAt":"yesterday"})"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->newLines, 0);
  EXPECT_EQ(first->reworded, 0);
  EXPECT_FALSE(first->seenAt);
  EXPECT_TRUE(first->news());
  // A view is kept when its key starts with takeaways: and its version is a whole number of at
  // least 1. That leaves one of the five, and the others don't spoil the record.
  const auto quiet = ProjectSeen::read(
      JSONValue::parse(R"({"firstLook":false,"new":0,"reworded":0,"bounded":true,"views":[
      {"viewKey":"takeaways:a","version":1},{"viewKey":"takeaways:b","version":0},
      {"viewKey":"takeaways:c","version":1.5},{"viewKey":"takeaways:d","version":"2"},
      {"viewKey":"card:e","version":2}]})"));
  ASSERT_TRUE(quiet);
  EXPECT_FALSE(quiet->news());
  EXPECT_TRUE(quiet->bounded);
  EXPECT_EQ(quiet->views, (std::vector<ProjectSeen::View>{{"takeaways:a", 1}}));
  // A missing count, a negative count or a firstLook that isn't a boolean gives no record at all,
  // since these members have no default to fall back on.
  for (const char* json : {R"({"firstLook":false,"new":0})",
                           R"({"firstLook":false,"new":-1,"reworded":0})",
                           R"({"firstLook":"no","new":0,"reworded":0})"}) {
    EXPECT_FALSE(ProjectSeen::read(JSONValue::parse(json))) << json;
  }
}

TEST(ProjectSeen, KeepsAtMost1000Views) {
  JSONValue::Array views;
  // 1,200 valid views, so the cap alone accounts for the 200 that go missing.
  for (int i = 0; i < 1200; ++i) {
    views.push_back(JSONValue(JSONValue::Object{{"viewKey", "takeaways:" + std::to_string(i)},
                                                {"version", 1}}));
  }
  const JSONValue seen(JSONValue::Object{
      {"firstLook", false}, {"new", 1}, {"reworded", 0}, {"views", std::move(views)}});
  EXPECT_EQ(ProjectSeen::read(seen)->views.size(), 1000u);
}

TEST(TakeawaysPage, ReadsAPageLeniently) {
  EXPECT_EQ(StoredForm::decodeJSON<TakeawaysPage>("{}"), TakeawaysPage{});
  // Three lines come in and two stay: the card line is dropped, but the repeated one is kept, as
  // the page doesn't remove duplicates. The cursor of 2,049 characters and the seen record with a
  // negative count are left out without losing the page.
  const auto page = StoredForm::decodeJSON<TakeawaysPage>(R"({"lines":[
      {"viewKey":"takeaways:p","text":"a"},{"viewKey":"card:self","text":"b"},
      {"viewKey":"takeaways:p","text":"a"}],"cursor":")" + std::string(2049, 'c') + R"(",
      "coverage":{"linesBounded":true},"seen":{"firstLook":false,"new":-1,"reworded":0}})");
  EXPECT_EQ(page.lines.size(), 2u);
  EXPECT_FALSE(page.cursor);
  EXPECT_TRUE(page.bounded);
  EXPECT_FALSE(page.seen);
}

TEST(TakeawayReviewed, ReadsStatusRefusalAndDuplicate) {
  EXPECT_EQ(StoredForm::decodeJSON<TakeawayReviewed>(R"({"applied":{"status":"applied"}})"),
            (TakeawayReviewed{"applied", std::nullopt, false}));
  // An empty status is kept as it came, next to the reason for the refusal. A missing duplicate
  // flag reads as false.
  EXPECT_EQ(StoredForm::decodeJSON<TakeawayReviewed>(
                R"({"applied":{"status":"","refused":"gone"},"duplicate":true})"),
            (TakeawayReviewed{"", "gone", true}));
}

TEST(WeeklySummaries, ReadCountsPerProject) {
  // A count must be a whole number or its project is dropped, but -2 is raised to 0. Keys with a
  // space or with 101 characters are dropped, and a repeated key keeps both entries.
  const auto week = StoredForm::decodeJSON<SessionsWeek>(R"({"projects":[
      {"key":"a","sessions":3.5},{"key":"b","sessions":"3"},{"key":"c"},{"key":"d","sessions":-2},
      {"key":"e f","sessions":1},{"key":")" + std::string(101, 'k') + R"(","sessions":1},
      {"key":"g","sessions":4},{"key":"g","sessions":5}]})");
  EXPECT_EQ(week.projects,
            (std::vector<SessionsWeek::Project>{{"d", 0}, {"g", 4}, {"g", 5}}));
  // The lookup takes the first of two equal keys and minds letter case.
  EXPECT_EQ(week.of("g")->sessions, 4);
  EXPECT_FALSE(week.of("G"));

  // Here a bad or missing count becomes 0 and the project stays, unlike the sessions above. Only
  // the key with a space loses its entry.
  const auto brief = StoredForm::decodeJSON<TakeawaysBrief>(R"({"projects":[
      {"key":"a","lines":3.5},{"key":"b"},{"key":"c","lines":-1,"newestOn":""},
      {"key":"d","lines":2,"newestOn":"2024-05-01"},{"key":"e f","lines":1}]})");
  EXPECT_EQ(brief.projects, (std::vector<TakeawaysBrief::Project>{
                                {"a", 0, std::nullopt},
                                {"b", 0, std::nullopt},
                                {"c", 0, std::nullopt},
                                {"d", 2, "2024-05-01"}}));
  // A projects member that is missing, null or not a list gives an empty summary and no failure.
  for (const char* json : {"{}", R"({"projects":null})", R"({"projects":{}})"}) {
    EXPECT_EQ(StoredForm::decodeJSON<SessionsWeek>(json), SessionsWeek{}) << json;
    EXPECT_EQ(StoredForm::decodeJSON<TakeawaysBrief>(json), TakeawaysBrief{}) << json;
  }
}

}  // namespace
}  // namespace velto
