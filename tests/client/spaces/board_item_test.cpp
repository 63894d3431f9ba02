/*
 * Pins how a board item and its face are read from JSON, how streams are nested for display, and
 * what a change of state does to an item. JSON built by itemJSON passes through item(), which
 * calls BoardItem::read, and the items it yields feed withStreams and withState. Tables of named
 * cases run in loops, with SCOPED_TRACE adding the case name to a failure. Where contracts matter,
 * a ScopedContractRecorder is created before the calls, so its list shows that none was broken or
 * exactly which one was.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/velto_time.h"
#include "client/spaces/board_item.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kFile = "VeltoClient/board_item.cpp";
// Upper-case, unlike kB and kC: item ids keep the case they came in, so rowsOf prints "A" beside
// "b" and "c", and a parent given as kA tests matching across case.
constexpr const char* kA = "AAAAAAAA-0000-4000-8000-000000000001";
constexpr const char* kB = "bbbbbbbb-0000-4000-8000-000000000002";
constexpr const char* kC = "cccccccc-0000-4000-8000-000000000003";

// The smallest readable item, with `extra` members merged over it.
JSONValue itemJSON(const JSONValue::Object& extra = {}, const std::string& id = kA) {
  JSONValue::Object object{{"id", id}, {"number", 12}, {"title", "Fix the build"},
                           {"needs", "answer"}, {"state", "open"}};
  // Assigning replaces a base member of the same key, so a case can spoil one required field, such
  // as {"number", -1}, and leave the rest readable.
  for (const auto& [key, value] : extra) object.insertOrAssign(key, value);
  return JSONValue(std::move(object));
}

BoardItem item(const JSONValue::Object& extra = {}, const std::string& id = kA) {
  auto read = BoardItem::read(itemJSON(extra, id));
  // ASSERT_TRUE would not compile in a function that returns a value, so a refused read is marked
  // as a failure here and the test goes on with a default BoardItem.
  EXPECT_TRUE(read.has_value());
  return read.value_or(BoardItem{});
}

JSONValue parentOf(const std::string& id) {
  return JSONValue::Object{{"stream", true}, {"parent", JSONValue::Object{{"item", id}}}};
}

// Ids differ in how their case is treated: the item's id and the holder's run stay upper-case as
// sent, while the face's user and the parent item come out lower-case. The title keeps its leading
// spaces.
TEST(BoardItem, ReadsEveryFieldByItsRule) {
  const auto json = JSONValue::parse(R"({
    "id": "AAAAAAAA-0000-4000-8000-000000000001", "number": 12, "title": "  Fix it",
    "why": "Builds fail", "needs": "start_work", "repository": "velto/app", "state": "held",
    "ready": true, "isBlocked": true,
    "holder": {"name": "Ada Lovelace", "agentName": "Scout",
               "run": "DDDDDDDD-0000-4000-8000-000000000004"},
    "putBy": {"name": "Grace"}, "putByAgent": {"name": "Pilot"}, "lapses": 2,
    "waitsOnYou": true, "accountable": {"name": "Alan"}, "epoch": 7,
    "leaseUntil": "2026-01-02T03:04:05Z", "progress": "half", "blocker": "keys",
    "outcome": "merged", "evidence": ["pr 1", "ci green"], "waitingWhy": "review",
    "asked": true, "inYourHands": true, "triesLeft": 3,
    "lastEvent": {"what": "lapsed", "agentName": "Scout"}, "doneAt": "2026-01-03T00:00:00Z",
    "face": {"name": "Ada", "user": "EEEEEEEE-0000-4000-8000-000000000005", "you": true,
             "kind": "velto"},
    "work": {"stream": true, "parent": {"item": "BBBBBBBB-0000-4000-8000-000000000002",
                                        "ref": "#3", "title": "Parent"}},
    "idle": {"state": "needs_input", "since": "2026-01-01T00:00:00.500Z"}})");
  const auto read = BoardItem::read(json);
  ASSERT_TRUE(read.has_value());
  const BoardItem& i = *read;
  EXPECT_EQ(i.id, "AAAAAAAA-0000-4000-8000-000000000001");
  EXPECT_EQ(i.number, 12);
  EXPECT_EQ(i.title, "  Fix it");
  EXPECT_EQ(i.why, "Builds fail");
  EXPECT_EQ(i.needs, "start_work");
  EXPECT_EQ(i.repository, "velto/app");
  EXPECT_EQ(i.state, "held");
  EXPECT_TRUE(i.ready);
  EXPECT_TRUE(i.isBlocked);
  EXPECT_EQ(i.holderName, "Ada Lovelace");
  EXPECT_EQ(i.holderAgentName, "Scout");
  EXPECT_EQ(i.holderRun, "DDDDDDDD-0000-4000-8000-000000000004");
  EXPECT_EQ(i.putByName, "Grace");
  EXPECT_EQ(i.putByAgentName, "Pilot");
  EXPECT_EQ(i.lapses, 2);
  EXPECT_TRUE(i.waitsOnYou);
  EXPECT_EQ(i.accountableName, "Alan");
  EXPECT_EQ(i.epoch, 7);
  EXPECT_EQ(i.leaseUntil, VeltoTime::date("2026-01-02T03:04:05Z"));
  EXPECT_EQ(i.progress, "half");
  EXPECT_EQ(i.blocker, "keys");
  EXPECT_EQ(i.outcome, "merged");
  EXPECT_THAT(i.evidence, ElementsAre("pr 1", "ci green"));
  EXPECT_EQ(i.waitingWhy, "review");
  EXPECT_FALSE(i.asked) << "asked is only read for needs_person";
  EXPECT_TRUE(i.inYourHands);
  EXPECT_EQ(i.triesLeft, 3);
  EXPECT_EQ(i.lastWhat, "lapsed");
  EXPECT_EQ(i.lastAgentName, "Scout");
  EXPECT_EQ(i.doneAt, VeltoTime::date("2026-01-03T00:00:00Z"));
  EXPECT_EQ(i.face, (BoardFace{"eeeeeeee-0000-4000-8000-000000000005", "Ada", true, "velto",
                               std::nullopt}));
  EXPECT_TRUE(i.stream);
  EXPECT_EQ(i.parentItem, "bbbbbbbb-0000-4000-8000-000000000002");
  EXPECT_EQ(i.parentRef, "#3");
  EXPECT_EQ(i.parentTitle, "Parent");
  EXPECT_EQ(i.idleState, "needs_input");
  EXPECT_EQ(i.idleSince, VeltoTime::date("2026-01-01T00:00:00.500Z"));
}

// A bad required field refuses the whole item instead of falling back to a default, and a JSON
// null counts as missing. Title length includes leading spaces: two spaces and 299 letters make
// 301 and are refused, while two and 298 make 300 and are read unchanged.
TEST(BoardItem, RefusesAnItemWithoutItsRequiredFields) {
  const struct {
    const char* name;
    JSONValue json;
  } cases[] = {
      {"id not a UUID", itemJSON({{"id", "item-1"}})},
      {"number -1", itemJSON({{"number", -1}})},
      {"number 2.5", itemJSON({{"number", 2.5}})},
      {"number as text", itemJSON({{"number", "12"}})},
      {"needs missing", itemJSON({{"needs", nullptr}})},
      {"title of spaces", itemJSON({{"title", "   "}})},
      {"title of 301 with spaces", itemJSON({{"title", "  " + std::string(299, 't')}})},
      {"state of 41", itemJSON({{"state", std::string(41, 's')}})},
      {"empty object", JSONValue(JSONValue::Object{})},
      {"array", JSONValue(JSONValue::Array{itemJSON()})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BoardItem::read(c.json), std::nullopt);
  }
  EXPECT_EQ(BoardItem::read(std::nullopt), std::nullopt);
  EXPECT_EQ(item({{"title", "  " + std::string(298, 't')}}).title, "  " + std::string(298, 't'));
}

// A bad optional value costs only that field, since item() still expects a readable item. The
// field becomes false, 0, nullopt or an empty list: "true" is text and not a boolean, -3 lapses
// become 0, 7.5 is no whole epoch, and "Idle" fails because the idle state is matched by case.
TEST(BoardItem, ReadsLenientFieldsToTheirDefaults) {
  const BoardItem i = item({{"ready", "true"},
                            {"lapses", -3},
                            {"epoch", 7.5},
                            {"asked", true},
                            {"idle", JSONValue::Object{{"state", "Idle"}}},
                            {"evidence", "one line"},
                            {"leaseUntil", "soon"},
                            {"holder", JSONValue::Object{{"run", "not-a-run"}, {"name", " "}}}});
  EXPECT_FALSE(i.ready);
  EXPECT_EQ(i.lapses, 0);
  EXPECT_EQ(i.triesLeft, 0);
  EXPECT_EQ(i.epoch, std::nullopt);
  EXPECT_FALSE(i.asked);
  EXPECT_EQ(i.idleState, std::nullopt);
  EXPECT_THAT(i.evidence, IsEmpty());
  EXPECT_EQ(i.leaseUntil, std::nullopt);
  EXPECT_EQ(i.holderRun, std::nullopt);
  EXPECT_EQ(i.holderName, std::nullopt);
  // The flag dropped above for an open item is kept once the state is needs_person, so the state
  // decides and not the value.
  EXPECT_TRUE(item({{"state", "needs_person"}, {"asked", true}}).asked);
}

TEST(BoardItem, KeepsTheFirstTenGoodEvidenceLines) {
  JSONValue::Array twelve;
  for (int n = 0; n < 12; ++n) twelve.push_back(JSONValue("line " + std::to_string(n)));
  EXPECT_EQ(item({{"evidence", twelve}}).evidence.size(), 10u);

  // Five entries that cannot count, then eleven good ones. The bad ones are skipped before the
  // limit of ten applies; cutting to ten first would leave only "good 0" to "good 4".
  JSONValue::Array mixed{"", " ", "\n", 1, 2};
  for (int n = 0; n < 11; ++n) mixed.push_back(JSONValue("good " + std::to_string(n)));
  mixed.push_back(std::string(2001, 'x'));
  const auto evidence = item({{"evidence", mixed}}).evidence;
  ASSERT_EQ(evidence.size(), 10u);
  EXPECT_EQ(evidence.front(), "good 0");
  EXPECT_EQ(evidence.back(), "good 9");
}

TEST(BoardFace, ReadsANamedFaceAndItsKind) {
  ScopedContractRecorder contracts;
  const struct {
    const char* name;
    const char* json;
    // nullopt means no face at all, the result of a blank or absent name. A kind of the wrong type
    // or a user that is no UUID costs only that member, and an unknown kind string falls back to
    // "agent".
    std::optional<BoardFace> expected;
  } cases[] = {
      {"unknown kind reads agent", R"({"name":"Scout","kind":"robot"})",
       BoardFace{std::nullopt, "Scout", false, "agent", std::nullopt}},
      {"kind not a string", R"({"name":"Ada","kind":3,"you":"true"})",
       BoardFace{std::nullopt, "Ada", false, std::nullopt, std::nullopt}},
      {"name kept as sent", R"({"name":" Ada ","kind":"session","user":"x"})",
       BoardFace{std::nullopt, " Ada ", false, "session", std::nullopt}},
      {"blank name", R"({"name":"  "})", std::nullopt},
      {"no name", R"({"kind":"agent"})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BoardFace::read(JSONValue::parse(c.json)), c.expected);
  }
  const auto picture = BoardFace::read(JSONValue::parse(
      R"({"name":"Ada","picture":{"key":"abcdefghijklmnopqrstuv","url":"/api/v1/pictures/p1"}})"));
  ASSERT_TRUE(picture && picture->picture);
  EXPECT_EQ(picture->picture->path, "/api/v1/pictures/p1");

  // A 401-character name drops the face, yet the item around it is still read.
  const BoardItem withLongName = item({{"face", JSONValue::Object{{"name", std::string(401, 'n')}}}});
  EXPECT_EQ(withLongName.face, std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Unlike read, make returns a face even for a blank name, keeps the kind "robot" instead of
// turning it into "agent", and reports the misuse. The blank name and the undrawn kind together
// give a single violation, as ElementsAre accepts exactly one here.
TEST(BoardFace, ReportsAnUnnamedFaceAndMakesItAnyway) {
  ScopedContractRecorder contracts;
  const BoardFace face = BoardFace::make("AAAAAAAA-0000-4000-8000-000000000001", " ", false,
                                         "robot", std::nullopt);
  EXPECT_EQ(face.userID, "aaaaaaaa-0000-4000-8000-000000000001");
  EXPECT_EQ(face.kind, "robot");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a named person, and a kind the row draws",
                                      "VeltoClient/board_item.cpp")));
}

// The ids of placed rows, with "  " before a nested one.
std::vector<std::string> rowsOf(const std::vector<BoardItem::Placed>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back((row.nested ? "  " : "") + row.item.id.substr(0, 1));
  return out;
}

// Nesting goes one level deep and puts a child directly after its parent, wherever it was listed.
// An item stays on top when its parent is absent, is itself, or is already nested: with b under A,
// c under b is a plain row. Parent ids are lower-cased on reading while A's own id is upper-case,
// so matching has to ignore case.
TEST(BoardItem, PlacesStreamsUnderTheItemTheyWorkFor) {
  ScopedContractRecorder contracts;
  const BoardItem a = item({}, kA);
  const BoardItem bUnderA = item({{"work", parentOf(kA)}}, kB);  // upper-case parent
  const BoardItem c = item({}, kC);
  const BoardItem bOrphan = item({{"work", parentOf("FFFFFFFF-0000-4000-8000-000000000009")}}, kB);
  const BoardItem aOwnParent = item({{"work", parentOf(kA)}}, kA);
  const BoardItem cUnderB = item({{"work", parentOf(kB)}}, kC);

  const struct {
    const char* name;
    std::vector<BoardItem> items;
    std::vector<std::string> rows;
  } cases[] = {
      {"child after parent", {a, bUnderA, c}, {"A", "  b", "c"}},
      {"child before parent", {bUnderA, a}, {"A", "  b"}},
      {"parent not on the board", {bOrphan, c}, {"b", "c"}},
      {"own parent", {aOwnParent, c}, {"A", "c"}},
      {"stream of a stream stays on top", {a, bUnderA, cUnderB}, {"A", "  b", "c"}},
      {"stream of a stream listed first", {cUnderB, bUnderA, a}, {"c", "A", "  b"}},
      {"empty board", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rowsOf(BoardItem::withStreams(c.items)), c.rows);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// withState returns a separate item that carries over fields such as progress and works ready out
// afresh: true for open without isBlocked, false for held even where it was true before.
TEST(BoardItem, WithStateSetsReadyOnlyForAnOpenUnblockedItem) {
  ScopedContractRecorder contracts;
  const BoardItem held = item({{"state", "held"}, {"progress", "half"}});
  EXPECT_TRUE(held.withState("open").ready);
  EXPECT_EQ(held.withState("open").progress, "half");
  EXPECT_FALSE(item({{"isBlocked", true}}).withState("open").ready);
  EXPECT_FALSE(item({{"ready", true}}).withState("held").ready);
  EXPECT_EQ(item().withState("done").state, "done");
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // An empty state is reported yet still set. This call comes after the IsEmpty check because the
  // same recorder collects its violation.
  EXPECT_EQ(item().withState("").state, "");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a target board state", kFile)));
}

}  // namespace
}  // namespace velto
