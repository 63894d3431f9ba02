/*
 * Checks how an offer of agents to add is read from JSON, and above all which flaws fail the whole
 * offer and which cost only a part of it. A missing or mistyped groups array throws. Below that
 * level reading is lenient: a bad row, fold, space or level is dropped, and a mistyped optional
 * value falls back to empty or absent. Rows are also read directly, where a refused row shows as
 * an empty optional.
 */
#include "client/agents/add_choices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/json_value.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

AddChoices choicesOf(const std::string& json) { return AddChoices::read(JSONValue::parse(json)); }

TEST(AddChoices, AnOfferWithoutAGroupsArrayIsUnreadable) {
  // In turn: no groups, an object in place of the array, an array at the top, and null. Only a
  // real array is accepted, and an empty one is a valid offer with nothing in it.
  for (const char* json : {"{}", R"({"groups":{}})", "[]", R"({"groups":null})"}) {
    SCOPED_TRACE(json);
    EXPECT_THAT([&] { (void)choicesOf(json); }, ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("Add an agent")));
  }
  const AddChoices empty = choicesOf(R"({"groups":[]})");
  EXPECT_FALSE(empty.spaceID);
  EXPECT_THAT(empty.groups, IsEmpty());
  EXPECT_THAT(empty.spaces, IsEmpty());
  EXPECT_THAT(empty.levels, IsEmpty());
}

TEST(AddChoices, ReadsTheSpaceGroupsFoldsSpacesAndLevels) {
  // One document mixes good and flawed entries, so the checks below also prove that a flawed entry
  // doesn't take its neighbours with it.
  const AddChoices choices = choicesOf(R"({
    "space": {"spaceId": " s1 ", "name": "Ops", "question": 3},
    "groups": [
      {"title": "", "summary": "On your computers", "rows": [
        {"key": "h1", "title": "Claude Code", "action": "add", "lead": true,
         "harness": {"id": "claude", "deviceId": "d1"}},
        {"key": "h2", "title": "Codex", "action": "remove"},
        {"key": "h3", "title": "Codex", "action": "add", "harness": {"id": "codex", "deviceId": ""}},
        {"key": "s1", "title": "A session", "action": "name_it", "sub": 4, "session": {"contextId": "c1"}}
      ], "folds": [
        {"title": "More", "rows": [{"key": "f1", "title": "Old", "action": "none"}]},
        {"title": "More", "rows": []},
        {"rows": []}
      ]},
      {"title": "", "rows": []},
      {"title": 7}
    ],
    "spaces": [
      {"spaceId": "a b", "name": "Bad"},
      {"spaceId": ")" + std::string(201, 'x') + R"(", "name": "Long"},
      {"spaceId": "s2", "name": "Team", "given": true},
      {"spaceId": "s3"}
    ],
    "levels": [{"level": "here"}, {"levelName": "No level"}, {"level": "folders", "levelName": "Folders", "words": "w"}]
  })");
  // The offer's own space id keeps its outer spaces, although an id with a space inside gets an
  // entry of the spaces list dropped.
  EXPECT_EQ(choices.spaceID, " s1 ");
  EXPECT_EQ(choices.spaceName, "Ops");
  // A number where text belongs reads as no question and doesn't fail the offer.
  EXPECT_FALSE(choices.question);
  ASSERT_EQ(choices.groups.size(), 1u);  // each title once: the second "" group is dropped
  const AddGroup& group = choices.groups[0];
  EXPECT_EQ(group.summary, "On your computers");
  // Four rows came in; h2 is gone because "remove" is not a known action.
  ASSERT_EQ(group.rows.size(), 3u);
  // The harness has no name in the JSON, so its id stands in; the absent computer becomes an empty
  // string.
  EXPECT_EQ(group.rows[0].harness, (AddHarness{"claude", "claude", "d1", ""}));
  EXPECT_TRUE(group.rows[0].lead);
  EXPECT_EQ(group.rows[1].id, "h3");
  EXPECT_FALSE(group.rows[1].harness);  // an empty deviceId leaves the row without a harness
  // A session that names no harness gets the word "session" there, and no folder.
  EXPECT_EQ(group.rows[2].session, (AddSession{"c1", "session", std::nullopt}));
  EXPECT_EQ(group.rows[2].sub, "");
  // Of three folds one is left: the second repeats the title and has no rows, and the third has no
  // title.
  ASSERT_EQ(group.folds.size(), 1u);
  EXPECT_EQ(group.folds[0].title, "More");
  EXPECT_EQ(group.folds[0].rows.size(), 1u);
  // Three of the four entries are dropped: one id has a space in it, one is 201 characters long,
  // and s3 has no name. "Team" also fills the fifth field, for which the JSON gives nothing.
  EXPECT_THAT(choices.spaces, ElementsAre(AddSpaceRow{"s2", "Team", "", std::nullopt, "Team", true}));
  // A level without a levelName shows its own id, while an entry without a level is dropped.
  EXPECT_THAT(choices.levels, ElementsAre(AddLevel{"here", "here", ""}, AddLevel{"folders", "Folders", "w"}));
}

TEST(AddRow, NeedsAKeyATitleAndAKnownAction) {
  struct Case {
    const char* name;
    const char* json;
    bool reads;
  } const cases[] = {
      {"every action", R"({"key":"k","title":"t","action":"copy_address"})", true},
      {"no key", R"({"title":"t","action":"add"})", false},
      {"empty key", R"({"key":"","title":"t","action":"add"})", false},
      {"empty title", R"({"key":"k","title":"","action":"add"})", false},
      {"action in capitals", R"({"key":"k","title":"t","action":"Add"})", false},
      {"not an object", R"("k")", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AddRow::read(JSONValue::parse(c.json)).has_value(), c.reads);
  }
  const auto row = AddRow::read(JSONValue::parse(
      R"({"key":" k ","title":"t","action":"sign_in","harness":{"id":"x","name":"X","deviceId":"d","computer":"Mac"},
          "session":{"contextId":"c","harness":"codex","folder":"/src"},"url":"https://example.com/in","held":"h","outside":"o","lead":"yes"})"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->id, " k ");  // nothing is trimmed
  EXPECT_EQ(row->harness, (AddHarness{"x", "X", "d", "Mac"}));
  EXPECT_EQ(row->session, (AddSession{"c", "codex", "/src"}));
  // The string "yes" is not the boolean true, so it doesn't mark the row as lead.
  EXPECT_FALSE(row->lead);
  EXPECT_EQ(row->url, "https://example.com/in");
  // Only an https address is kept. Plain http, a script and an address without a scheme each lose
  // the url, but the row itself still reads.
  for (const char* url : {"http://example.com/in", "javascript:alert(1)", "//example.com"}) {
    SCOPED_TRACE(url);
    const auto other = AddRow::read(JSONValue::parse(std::string(R"({"key":"k","title":"t","action":"sign_in","url":")") +
                                                     url + "\"}"));
    // Stops here on an empty optional, since the next line dereferences it.
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->url);
  }
}

}  // namespace
}  // namespace velto
