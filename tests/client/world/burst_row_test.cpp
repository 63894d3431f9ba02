/*
 * Pins how filing ids are checked and how bursts and bridges are read from JSON. The id checks
 * come first because the readers depend on the same forms: a project is stored with its prefix,
 * and a burst key must belong to the row's conversation. Reading is lenient about single parts, so
 * an unusable project or bridge is left out of its list, while a broken rule of the row itself
 * loses the whole row. Space focus and bridge lists are also cut to a fixed length.
 */
#include "client/world/burst_row.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/velto_error.h"
#include "client/world/space_bridges.h"
#include "client/world/world_map_read.h"
#include "client/world/world_filing_id.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using Check = bool (*)(std::string_view);

const std::string kULID = "01ARZ3NDEKTSV4RRFFQ69G5FAV";

TEST(WorldFilingID, AcceptsAndRefusesEachKind) {
  // Holding the check as a function pointer lets one table drive the space, project, conversation
  // and scope checks, which share a signature. The burst check also needs the conversation id and
  // is tested after the loop.
  struct Case {
    const char* name;
    Check check;
    std::string text;
    bool passes;
  };
  // Lengths are tried at the limit and one past it. A space has exactly 26 characters, and "ILOU"
  // plus 22 zeros shows that letters outside the usual ULID alphabet pass. The project limit
  // counts the prefix: 8 + 200 = 208 passes and 209 fails. A conversation id may not hold a colon,
  // because scopes use it to separate their pieces.
  const Case cases[] = {
      {"space with I, L, O, U", &WorldFilingID::space, "ILOU" + std::string(22, '0'), true},
      {"space of 25", &WorldFilingID::space, std::string(25, 'A'), false},
      {"space of 27", &WorldFilingID::space, std::string(27, 'A'), false},
      {"space with lower case", &WorldFilingID::space, "a" + std::string(25, 'A'), false},
      {"project prefix alone", &WorldFilingID::project, "project:", false},
      {"project of one letter", &WorldFilingID::project, "project:a", true},
      {"project of 208", &WorldFilingID::project, "project:" + std::string(200, 'p'), true},
      {"project of 209", &WorldFilingID::project, "project:" + std::string(201, 'p'), false},
      {"project with a blank", &WorldFilingID::project, "project: a", false},
      {"project with a line break", &WorldFilingID::project, "project:a\nb", false},
      {"conversation of 210", &WorldFilingID::conversation, std::string(210, 'c'), true},
      {"conversation of 211", &WorldFilingID::conversation, std::string(211, 'c'), false},
      {"conversation with a colon", &WorldFilingID::conversation, "a:b", false},
      {"whole conversation scope", &WorldFilingID::scope, "conversation:c1", true},
      {"bare conversation scope", &WorldFilingID::scope, "conversation:", false},
      {"burst scope", &WorldFilingID::scope, "burst:c1:7", true},
      {"burst of four pieces", &WorldFilingID::scope, "burst:c1:7:8", false},
      {"bare conversation id", &WorldFilingID::scope, "c1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.check(c.text), c.passes);
  }
  EXPECT_TRUE(WorldFilingID::burst("burst:c1:x", "c1"));
  EXPECT_FALSE(WorldFilingID::burst("burst:c1:", "c1")) << "nothing after the prefix";
  EXPECT_FALSE(WorldFilingID::burst("burst:c1:x:y", "c1")) << "a further colon";
  EXPECT_FALSE(WorldFilingID::burst("burst:c2:x", "c1")) << "another conversation";
  // The prefix "burst:c1:" has 9 characters, so 492 more make 501, which is too long.
  EXPECT_FALSE(WorldFilingID::burst("burst:c1:" + std::string(492, 'x'), "c1")) << "501";
}

TEST(WorldFilingID, NormalizesProjectsAndSpaces) {
  // A prefix is added when absent and not doubled when present. Text that would not make a legal
  // project id gives no value rather than a repaired one.
  EXPECT_EQ(WorldFilingID::normalized("alpha"), "project:alpha");
  EXPECT_EQ(WorldFilingID::normalized("project:alpha"), "project:alpha");
  EXPECT_EQ(WorldFilingID::normalized(""), std::nullopt);
  EXPECT_EQ(WorldFilingID::normalized("a b"), std::nullopt);
  EXPECT_EQ(WorldFilingID::bareSpace("space:" + kULID), kULID);
  EXPECT_EQ(WorldFilingID::bareSpace(kULID), kULID);
  // Lower case is refused, not raised to upper case, even though the prefix is fine.
  EXPECT_EQ(WorldFilingID::bareSpace("space:01arz3ndektsv4rrffq69g5fav"), std::nullopt);
}

// The extra text must start with a comma, since it is pasted behind the fixed fields. It may
// repeat a key such as lastAt or messages: the tests below rely on the later of two equal keys
// winning.
std::optional<BurstRow> row(const std::string& extra) {
  return BurstRow::read(JSONValue::parse(
      R"({"key":"burst:c1:1","conversationId":"c1","firstAt":"2026-12-18T10:00:00.000Z",)"
      R"("lastAt":"2026-12-18T10:05:00Z","messages":4)" +
      extra + "}"));
}

TEST(BurstRow, ReadsARowAndItsFiling) {
  ScopedContractRecorder contracts;
  const auto read = row(
      R"(,"waiting":"budget","filed":{"projects":[{"id":"alpha","basis":"model"},)"
      R"({"id":"project:alpha","basis":"person"},{"id":"beta"},{"id":"gamma","basis":"who"},)"
      R"({"id":"a b","basis":"named"},"x",{"id":"project:delta","basis":"named"}],"byPerson":true})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->key, "burst:c1:1");
  EXPECT_EQ(read->messages, 4);
  EXPECT_EQ(read->waiting, "budget");
  ASSERT_TRUE(read->filed);
  // Two of the seven entries survive. The second alpha is the same project once normalized, so the
  // first basis, model, stays. The others fall out for a missing basis, an unknown basis, a blank
  // in the id, and not being an object.
  EXPECT_EQ(read->filed->projects,
            (std::vector<BurstFiling::Project>{{"project:alpha", FilingBasis::model},
                                               {"project:delta", FilingBasis::named}}));
  EXPECT_FALSE(read->filed->none);
  EXPECT_TRUE(read->filed->byPerson);
  EXPECT_TRUE(contracts.violations().empty());
}

TEST(BurstRow, LeavesOutWhatBreaksARule) {
  struct Case {
    const char* name;
    std::string extra;
    bool kept;
  };
  std::string many = R"(,"filed":{"projects":[)";
  // The comma goes before each entry but the first, which keeps the list valid JSON. Unlike the
  // lists of bursts and bridges, this overlong one is not cut: its 101 entries lose the row.
  for (int i = 0; i < 101; ++i) many += std::string(i ? "," : "") + R"({"id":"p)" + std::to_string(i) + R"(","basis":"model"})";
  many += "]}";
  // The none flag is judged after unusable projects are dropped. With a usable project it
  // contradicts the list and the row goes; with {"id":"a"}, which lacks a basis, the list ends up
  // empty and the row stays. First and last may be the same instant, but last may not come
  // earlier.
  const Case cases[] = {
      {"filed null", R"(,"filed":null)", true},
      {"filed without projects", R"(,"filed":{"none":true})", false},
      {"filed that is a text", R"(,"filed":"p")", false},
      {"101 filed projects", many, false},
      {"none with a project", R"(,"filed":{"projects":[{"id":"a","basis":"model"}],"none":true})", false},
      {"none with only unusable projects", R"(,"filed":{"projects":[{"id":"a"}],"none":true})", true},
      {"another waiting word", R"(,"waiting":"later")", true},
      {"last before first", R"(,"lastAt":"2026-12-18T09:59:59.999Z")", false},
      {"equal instants", R"(,"lastAt":"2026-12-18T10:00:00Z")", true},
      {"a key of another conversation", R"(,"key":"burst:c2:1")", false},
      {"a time that does not read", R"(,"firstAt":"soon")", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(row(c.extra).has_value(), c.kept);
  }
  EXPECT_EQ(row(R"(,"filed":{"projects":[{"id":"a"}],"none":true})")->filed->none, true);
  // An unknown waiting word clears that field and leaves the row standing.
  EXPECT_EQ(row(R"(,"waiting":"later")")->waiting, std::nullopt);
  // A count that is negative or not whole becomes 0 instead of the 4 set by the helper, and does
  // not cost the row.
  EXPECT_EQ(row(R"(,"messages":-3)")->messages, 0);
  EXPECT_EQ(row(R"(,"messages":2.5)")->messages, 0);
  EXPECT_FALSE(BurstRow::read(JSONValue::parse("[]")));
}

std::string focusRows(int count, const std::string& row) {
  std::string rows;
  for (int i = 0; i < count; ++i) rows += (i ? "," : "") + row;
  return R"({"bursts":{"rows":[)" + rows + "]}}";
}

TEST(WorldFocusRead, GivesTheBurstsOfASpacesFocus) {
  const std::string first =
      R"({"key":"burst:c1:1","conversationId":"c1","firstAt":"2026-12-18T10:00:00Z","lastAt":"2026-12-18T10:00:00Z","messages":1})";
  const std::string again =
      R"({"key":"burst:c1:1","conversationId":"c1","firstAt":"2026-12-18T10:00:00Z","lastAt":"2026-12-18T10:00:00Z","messages":2})";
  WorldFocusRead focus{"space:x", "space", std::nullopt, focusRows(1, first), std::nullopt};
  // The text ends in "]}}", three characters, so inserting at size - 3 puts the second row just
  // inside the closing bracket of the list.
  focus.focus.insert(focus.focus.size() - 3, "," + again);
  const auto rows = focus.bursts();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].messages, 1) << "the first of a key";

  std::string many;
  // Each row has its own key, so dropping repeated keys removes none of the 250 and the 200 below
  // is the effect of the length limit alone.
  for (int i = 0; i < 250; ++i) {
    many += std::string(i ? "," : "") + R"({"key":"burst:c1:)" + std::to_string(i) +
            R"(","conversationId":"c1","firstAt":"2026-12-18T10:00:00Z","lastAt":"2026-12-18T10:00:00Z"})";
  }
  focus.focus = R"({"bursts":{"rows":[)" + many + "]}}";
  EXPECT_EQ(focus.bursts().size(), 200u);
  focus.kind = "project";
  EXPECT_TRUE(focus.bursts().empty());
  // Set back to space, or the malformed texts below would give an empty list merely because of the
  // kind.
  focus.kind = "space";
  focus.focus = "{";
  EXPECT_TRUE(focus.bursts().empty());
  focus.focus = R"({"bursts":{"rows":{}}})";
  EXPECT_TRUE(focus.bursts().empty());
}

TEST(SpaceBridges, ReadsBridgesLeniently) {
  std::string projects;
  // Here 150 valid bridges are cut to the first 100 and the read still succeeds.
  for (int i = 0; i < 150; ++i) projects += std::string(i ? "," : "") + R"({"projectId":"p)" + std::to_string(i) + R"(","weight":0.5})";
  const auto many = SpaceBridges::read(JSONValue::parse(R"({"projects":[)" + projects + "]}"));
  EXPECT_EQ(many.projects.size(), 100u);

  const auto read = SpaceBridges::read(JSONValue::parse(
      R"({"filed":-2,"projects":[{"projectId":"a","weight":1.0000005,"bursts":3,"named":true},)"
      R"({"projectId":"b","weight":1.00001},{"projectId":"c","weight":-0.1},)"
      R"({"projectId":"d","weight":"1"},{"projectId":"e"},{"projectId":"project:f","weight":0,"bursts":-1}],)"
      R"("noProject":{"weight":0.25}})"));
  EXPECT_EQ(read.filed, 0);
  // A weight a hair over 1 is taken as 1, so 1.0000005 passes but 1.00001 does not. Weights that
  // are negative, text or absent drop their bridge. Zero is legal, and a burst count of -1 becomes
  // 0.
  EXPECT_EQ(read.projects, (std::vector<SpaceBridges::Bridge>{{"project:a", 1, 3, true},
                                                              {"project:f", 0, 0, false}}));
  EXPECT_EQ(read.noProject, 0.25);
  // Leniency ends at the outermost value: anything but an object there, like this array, throws
  // instead of reading as no bridges.
  EXPECT_THROW((void)SpaceBridges::read(JSONValue::parse("[]")), VeltoError);
}

}  // namespace
}  // namespace velto
