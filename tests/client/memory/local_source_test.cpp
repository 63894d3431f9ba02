/*
 * Feeds small JSON texts to the readers of local sources and compares the records, or the nullopt,
 * that come back. The helpers at the top build valid JSON, and copyJSON, moveJSON and source take
 * extra members as text, so a test spells out just what it varies. The first tests read places,
 * copies, moves and merges alone; the LocalSourceTest ones read whole sources and answers, where
 * lists, defaults and counts depend on each other. In the cases here a bad required member makes
 * the whole read fail, while a bad optional one falls back to a default.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/memory/local_source.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Ids, and the same ids in upper case.
constexpr const char* kSource = "00000000-0000-4000-8000-000000000001";
constexpr const char* kDeviceA = "aaaaaaaa-0000-4000-8000-000000000001";
constexpr const char* kDeviceB = "bbbbbbbb-0000-4000-8000-000000000002";
constexpr const char* kInstance1 = "11111111-0000-4000-8000-000000000001";
constexpr const char* kInstance2 = "22222222-0000-4000-8000-000000000002";
constexpr const char* kMove1 = "33333333-0000-4000-8000-000000000001";
constexpr const char* kMove2 = "44444444-0000-4000-8000-000000000002";

// Changes letters only. Of the ids above, the device ids hold letters and come out different,
// while the instance and move ids are digits and hyphens and come out equal. The cast to unsigned
// char is needed because std::toupper is undefined for negative char values.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Adds the quotes without escaping, so the text must hold no quote, backslash or control
// character.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// A copy on `device` through `instance`, with `more` members.
std::string copyJSON(const std::string& instance, const std::string& device, const std::string& more = "") {
  // `more` is pasted in before the closing brace, so it must be empty or start with a comma. The
  // words are fixed, which is why the tests expect "Up to date" in whatever they read from here.
  return R"({"connectorInstanceId":)" + quoted(instance) + R"(,"deviceId":)" + quoted(device) +
         R"(,"words":"Up to date")" + more + "}";
}

std::string place(const std::string& device) { return R"({"deviceId":)" + quoted(device) + "}"; }

// The move runs from kDeviceA to kDeviceB in each case; `more` follows the same leading comma rule
// as in copyJSON.
std::string moveJSON(const std::string& id, bool undoable, const std::string& more = "") {
  return R"({"id":)" + quoted(id) + R"(,"from":)" + place(kDeviceA) + R"(,"to":)" +
         place(kDeviceB) + R"(,"words":"Moved",)" + R"("undoable":)" +
         (undoable ? "true" : "false") + more + "}";
}

// A source with the required members and `more`.
std::string source(const std::string& more = "") {
  // The name carries spaces on both sides so that a plain read also shows the trimming. A member
  // repeated in `more` comes after the valid one written here, which the tests use to spoil a
  // required member.
  return R"({"id":)" + quoted(kSource) + R"(,"name":" Notes ","home":)" + place(kDeviceA) +
         R"(,"line":"Read daily")" + more + "}";
}

std::optional<LocalSource> readSource(const std::string& json) {
  return LocalSource::read(JSONValue::parse(json));
}

// The device decides whether there is a place at all: text that is no UUID gives nullopt. The
// other members only degrade: a missing, empty or 201-character machine becomes "Unnamed
// computer", and an instance with an inner space becomes nullopt. An instance need not be a UUID
// here, as " Ci-1 " is accepted, trimmed and lower-cased to "ci-1".
TEST(SourcePlace, ReadsADeviceAndAPlainInstance) {
  const struct {
    const char* name;
    std::string json;
    std::optional<SourcePlace> place;
  } cases[] = {
      {"an upper-case device, trimmed, with a name",
       R"({"deviceId":" )" + upper(kDeviceA) + R"( ","machine":" Work ","connectorInstanceId":" Ci-1 "})",
       SourcePlace{kDeviceA, "Work", "ci-1"}},
      {"an instance with a space inside",
       R"({"deviceId":")" + std::string(kDeviceA) + R"(","connectorInstanceId":"c 1","machine":""})",
       SourcePlace{kDeviceA, "Unnamed computer", std::nullopt}},
      {"a machine of 201 characters",
       R"({"deviceId":")" + std::string(kDeviceA) + R"(","machine":")" + std::string(201, 'm') + R"("})",
       SourcePlace{kDeviceA, "Unnamed computer", std::nullopt}},
      {"a device that is no UUID", R"({"deviceId":"work-laptop"})", std::nullopt},
      {"not an object", R"("x")", std::nullopt},
  };
  for (const auto& c : cases) {
    // Names the failing case, since the expectation below is one line shared by them all.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SourcePlace::read(JSONValue::parse(c.json)), c.place);
  }
}

TEST(SourceCopy, ReadsEachMemberByItsRule) {
  const auto read = [](const std::string& json) { return SourceCopy::read(JSONValue::parse(json)); };
  const auto bare = read(copyJSON(kInstance1, kDeviceA));
  ASSERT_TRUE(bare.has_value());
  // The three flags are isHome, online and current. Current starts out true, so a copy that says
  // nothing about it is not counted as behind.
  EXPECT_EQ(*bare, (SourceCopy{kInstance1, kDeviceA, "Unnamed computer", false, false, true,
                               std::nullopt, "Up to date", std::nullopt, SourceCopy::Tone::quiet}));
  const auto full = read(copyJSON(upper(kInstance1), upper(kDeviceA),
                              R"(,"machine":"Mac","role":"home","online":true,"current":false,
                                 "behindSince":" 2024-05-01 ","fix":" Open it ","tone":"warn")"));
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(*full, (SourceCopy{kInstance1, kDeviceA, "Mac", true, true, false, "2024-05-01",
                               "Up to date", "Open it", SourceCopy::Tone::warn}));

  // Optional members are matched strictly and fall back without failing the copy. "Home" and "
  // home" are not the role "home", "WARN" is not a tone, the number 1 is not true for online, and
  // the string "false" leaves current at its default of true. Texts one character over their
  // bound, 501 and 41, are dropped whole rather than cut.
  const struct {
    const char* name;
    std::string more;
    bool isHome, online, current;
    SourceCopy::Tone tone;
    std::optional<std::string> fix, behindSince;
  } cases[] = {
      {"a capital Home, WARN, current as a string", R"(,"role":"Home","tone":"WARN","current":"false")",
       false, false, true, SourceCopy::Tone::quiet, std::nullopt, std::nullopt},
      {"a fix of 501 and a behind of 41",
       R"(,"fix":")" + std::string(501, 'f') + R"(","behindSince":")" + std::string(41, 'b') + R"(")",
       false, false, true, SourceCopy::Tone::quiet, std::nullopt, std::nullopt},
      {"online as 1, tone ok", R"(,"online":1,"tone":"ok","role":" home")", false, false, true,
       SourceCopy::Tone::ok, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read_ = read(copyJSON(kInstance1, kDeviceA, c.more));
    ASSERT_TRUE(read_.has_value());
    EXPECT_EQ(read_->isHome, c.isHome);
    EXPECT_EQ(read_->online, c.online);
    EXPECT_EQ(read_->current, c.current);
    EXPECT_EQ(read_->tone, c.tone);
    EXPECT_EQ(read_->fix, c.fix);
    EXPECT_EQ(read_->behindSince, c.behindSince);
  }

  // The required members have no fallback. Words of 301 characters, an instance that is no UUID
  // and words of white space each refuse the copy; the instance rule is thus stricter than in a
  // place, where "ci-1" passes.
  EXPECT_EQ(read(R"({"connectorInstanceId":")" + std::string(kInstance1) + R"(","deviceId":")" +
                 kDeviceA + R"(","words":")" + std::string(301, 'w') + R"("})"),
            std::nullopt);
  EXPECT_EQ(read(R"({"connectorInstanceId":"c1","deviceId":")" + std::string(kDeviceA) +
                 R"(","words":"w"})"),
            std::nullopt);
  EXPECT_EQ(read(R"({"connectorInstanceId":")" + std::string(kInstance1) + R"(","deviceId":")" +
                 kDeviceA + R"(","words":"  "})"),
            std::nullopt);
}

TEST(SourceMove, ReadsItsPlacesAndKeepsAnOverlongTimeEmpty) {
  const auto read = [](const std::string& json) { return SourceMove::read(JSONValue::parse(json)); };
  // The time has 41 characters, which leaves `at` empty instead of refusing the move. What the
  // move undoes is trimmed and lower-cased but need not be a UUID: " MOVE-0 " becomes "move-0".
  const auto moved = read(moveJSON(upper(kMove1), true,
                               R"(,"at":")" + std::string(41, 'a') + R"(","undoes":" MOVE-0 ")"));
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(*moved, (SourceMove{kMove1, "", SourcePlace{kDeviceA, "Unnamed computer", std::nullopt},
                                SourcePlace{kDeviceB, "Unnamed computer", std::nullopt}, "move-0",
                                "Moved", true}));
  EXPECT_EQ(read(moveJSON(kMove1, false, R"(,"at":" 2024-05-01T10:00:00Z ")"))->at,
            "2024-05-01T10:00:00Z");
  // Both places must be readable, so an empty `from` refuses the move, as do words of 401
  // characters.
  EXPECT_EQ(read(R"({"id":")" + std::string(kMove1) + R"(","from":{},"to":)" + place(kDeviceB) +
                 R"(,"words":"w"})"),
            std::nullopt);
  EXPECT_EQ(read(R"({"id":")" + std::string(kMove1) + R"(","from":)" + place(kDeviceA) + R"(,"to":)" +
                 place(kDeviceB) + R"(,"words":")" + std::string(401, 'w') + R"("})"),
            std::nullopt);
  // A merge without `undoable` reads as false, so nothing is offered for undoing unless the answer
  // says so.
  EXPECT_EQ(SourceMerge::read(JSONValue::parse(R"({"id":")" + upper(kMove2) + R"(","words":"Merged"})")),
            (SourceMerge{kMove2, "Merged", false}));
  EXPECT_EQ(SourceMerge::read(JSONValue::parse(R"({"id":"m1","words":"Merged"})")), std::nullopt);
}

// The fixture supplies `contracts`. Tests that end by expecting no violations show that odd input
// is handled as data and not reported as a broken contract.
class LocalSourceTest : public ContractRecorderTest {};

TEST_F(LocalSourceTest, ReadsItsCoreAndDefaults) {
  // An empty kind and a `what` of 81 characters both count as not given, which leads to the
  // defaults "folder" and "Folder" below.
  const auto read = readSource(source(R"(,"kind":"","what":")" + std::string(81, 'w') + R"(")"));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->id, kSource);
  EXPECT_EQ(read->name, "Notes");
  EXPECT_EQ(read->kind, "folder");
  EXPECT_EQ(read->what, "Folder");
  EXPECT_EQ(read->home, (SourcePlace{kDeviceA, "Unnamed computer", std::nullopt}));
  EXPECT_THAT(read->copies, IsEmpty());
  EXPECT_EQ(read->behind, 0);
  EXPECT_EQ(read->line, "Read daily");
  EXPECT_EQ(read->status, (StatusWords{"Unknown", StatusWords::Tone::quiet}));

  const auto full = readSource(
      source(R"(,"kind":"repo","what":"Code","status":{"words":" Fine ","tone":"ok"})"));
  EXPECT_EQ(full->kind, "repo");
  EXPECT_EQ(full->what, "Code");
  EXPECT_EQ(full->status, (StatusWords{"Fine", StatusWords::Tone::ok}));

  const std::string id = R"("id":")" + std::string(kSource) + R"(")";
  const std::string home = R"("home":)" + place(kDeviceA);
  const char* missing[] = {"id", "name", "home", "line"};
  const std::string members[] = {id, R"("name":"Notes")", home, R"("line":"Read daily")"};
  // Builds the object four times, leaving out a different required member each time. With skip at
  // 0 it holds name, home and line, and must still be refused.
  for (std::size_t skip = 0; skip < 4; ++skip) {
    SCOPED_TRACE(missing[skip]);
    std::string json = "{";
    for (std::size_t i = 0; i < 4; ++i) {
      if (i == skip) continue;
      // A size above 1 means that a member already follows the opening brace, so the first one
      // written gets no comma whichever was skipped.
      json += (json.size() > 1 ? "," : "") + members[i];
    }
    EXPECT_EQ(readSource(json + "}"), std::nullopt);
  }
  // source() has already written a valid home and line, so these objects hold the member twice,
  // the bad one last. The valid first one must not rescue the read.
  EXPECT_EQ(readSource(source(R"(,"home":{"deviceId":"laptop"})")), std::nullopt);
  EXPECT_EQ(readSource(source(R"(,"line":")" + std::string(2001, 'l') + R"(")")), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(LocalSourceTest, KeepsEachCopyAndGoneCopyOnce) {
  // Of the four copies, the second repeats the first instance on another device and the last is
  // unreadable, which leaves two. Of the three gone copies, the first is an instance still among
  // the copies and the third repeats the second, which leaves one. A duplicate is judged by
  // instance, not by device, and the earlier entry wins.
  const auto read = readSource(source(
      R"(,"copies":[)" + copyJSON(kInstance1, kDeviceA) + "," + copyJSON(upper(kInstance1), kDeviceB) + "," +
      copyJSON(kInstance2, kDeviceB, R"(,"current":false)") + R"(,{"deviceId":"x"}],
         "gone":[)" + copyJSON(upper(kInstance2), kDeviceA) + "," +
      copyJSON("55555555-0000-4000-8000-000000000005", kDeviceA) + "," +
      copyJSON("55555555-0000-4000-8000-000000000005", kDeviceB) + "]"));
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->copies.size(), 2u);
  EXPECT_EQ(read->copies[0].deviceID, kDeviceA);
  EXPECT_EQ(read->copies[1].connectorInstanceID, kInstance2);
  ASSERT_EQ(read->gone.size(), 1u);
  EXPECT_EQ(read->gone[0], (SourceGone{"55555555-0000-4000-8000-000000000005", kDeviceA,
                                       "Unnamed computer", "Up to date"}));
  // No `behind` was sent, so it is counted from the copies kept: only kInstance2 has current set
  // to false.
  EXPECT_EQ(read->behind, 1);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(LocalSourceTest, LeavesOnlyTheFirstMoveAndMergeUndoable) {
  const std::string merge1 = R"({"id":")" + std::string(kMove1) + R"(","words":"m","undoable":true})";
  const std::string merge2 = R"({"id":")" + std::string(kMove2) + R"(","words":"m","undoable":true})";
  // Only the first entry of a list can stay undoable, and only if it says so itself. A second
  // entry that claims it is set to false even when the first is not undoable. Moves and merges are
  // judged apart, so one of each may be undoable. A repeated id is dropped together with its flag.
  const struct {
    const char* name;
    std::string more;
    std::vector<bool> moves, merges;
  } cases[] = {
      {"the second alone undoable",
       R"(,"moves":[)" + moveJSON(kMove1, false) + "," + moveJSON(kMove2, true) + "]", {false, false}, {}},
      {"both undoable",
       R"(,"moves":[)" + moveJSON(kMove1, true) + "," + moveJSON(kMove2, true) + R"(],"merges":[)" + merge1 +
           "," + merge2 + "]",
       {true, false}, {true, false}},
      {"one id twice, the second dropped",
       R"(,"moves":[)" + moveJSON(kMove1, false) + "," + moveJSON(upper(kMove1), true) + R"(],"merges":[)" +
           merge1 + "," + merge1 + "]",
       {false}, {true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = readSource(source(c.more));
    ASSERT_TRUE(read.has_value());
    std::vector<bool> moves, merges;
    for (const SourceMove& m : read->moves) moves.push_back(m.undoable);
    for (const SourceMerge& m : read->merges) merges.push_back(m.undoable);
    EXPECT_EQ(moves, c.moves);
    EXPECT_EQ(merges, c.merges);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(LocalSourceTest, CutsItsListsToTheirBounds) {
  std::string copies, moves;
  for (int i = 0; i < 70; ++i) {
    // The fixed part has 24 characters and the padded number 12, so 37 leaves room for the
    // terminating null.
    char id[37];
    std::snprintf(id, sizeof id, "11111111-0000-4000-8000-%012d", i);
    copies += (i ? "," : "") + copyJSON(id, kDeviceA);
    moves += (i ? "," : "") + moveJSON(id, false);
  }
  const auto read = readSource(source(R"(,"copies":[)" + copies + R"(],"gone":[)" + copies +
                                      R"(],"moves":[)" + moves + "]"));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->copies.size(), 64u);
  // The gone list repeats all 70 ids, yet stays empty although only 64 copies are kept. The six
  // ids past the cut must therefore still count as copies; checking against the shortened list
  // would show them as gone.
  EXPECT_THAT(read->gone, IsEmpty());
  EXPECT_EQ(read->moves.size(), 20u);
}

// A whole number wins over counting, even 0 or a 7 that exceeds the two copies listed, and -3 is
// raised to 0. A string, a fraction or a missing member is ignored, and the one copy that is not
// current gives 1.
TEST_F(LocalSourceTest, ReadsBehindOrCountsCopiesNotCurrent) {
  const std::string copies = R"(,"copies":[)" + copyJSON(kInstance1, kDeviceA, R"(,"current":false)") +
                             "," + copyJSON(kInstance2, kDeviceA, R"(,"current":true)") + "]";
  const struct {
    const char* behind;
    std::int64_t expected;
  } cases[] = {{"", 1}, {R"(,"behind":-3)", 0}, {R"(,"behind":"5")", 1}, {R"(,"behind":2.5)", 1},
               {R"(,"behind":7)", 7}, {R"(,"behind":0)", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.behind);
    EXPECT_EQ(readSource(source(copies + c.behind))->behind, c.expected);
  }
}

TEST_F(LocalSourceTest, IsOnAComputerOfACopyOrAGoneCopy) {
  const auto read = readSource(source(R"(,"copies":[)" + copyJSON(kInstance1, kDeviceB) + R"(],"gone":[)" +
                                      copyJSON(kInstance2, "cccccccc-0000-4000-8000-000000000003") + "]"));
  // The argument is compared without regard to case, while the ids held were read in lower case.
  EXPECT_TRUE(read->isOn(upper(kDeviceB)));
  EXPECT_TRUE(read->isOn("CCCCCCCC-0000-4000-8000-000000000003"));
  EXPECT_FALSE(read->isOn(kDeviceA));  // the home alone does not count
  EXPECT_FALSE(readSource(source())->isOn(kDeviceA));
}

TEST_F(LocalSourceTest, ReadsTheAnswersOfTheChanges) {
  const auto home = [](const std::string& json) { return SourceHomeMove::read(JSONValue::parse(json)); };
  const std::string said = R"("said":" Moved home. ")";
  const auto withMove = home("{\"source\":" + source() + "," + said + ",\"move\":" + moveJSON(kMove1, true) + "}");
  ASSERT_TRUE(withMove.has_value());
  EXPECT_EQ(withMove->said, "Moved home.");
  ASSERT_TRUE(withMove->move.has_value());
  EXPECT_EQ(withMove->move->id, kMove1);
  // The move is optional in the answer: null or an unreadable move leaves it empty, and the source
  // and words still come through. Without a readable source or without `said`, the whole answer is
  // refused.
  EXPECT_EQ(home("{\"source\":" + source() + "," + said + ",\"move\":null}")->move, std::nullopt);
  EXPECT_EQ(home("{\"source\":" + source() + "," + said + ",\"move\":{\"id\":\"x\"}}")->move,
            std::nullopt);
  EXPECT_EQ(home("{\"source\":" + source() + "}"), std::nullopt);
  EXPECT_EQ(home("{\"source\":{}," + said + "}"), std::nullopt);
  EXPECT_EQ(home("[]"), std::nullopt);

  const auto undo = [](const std::string& json) { return SourceMergeUndo::read(JSONValue::parse(json)); };
  EXPECT_EQ(undo("{\"source\":" + source() + "," + said + "}")->said, "Moved home.");
  // Words of 2,001 characters are refused, not cut, because `said` is required.
  EXPECT_EQ(undo("{\"source\":" + source() + ",\"said\":\"" + std::string(2001, 's') + "\"}"),
            std::nullopt);
  EXPECT_EQ(undo("{\"source\":" + source() + "}"), std::nullopt);
}

}  // namespace
}  // namespace velto
