/*
 * Checks how sorting, moving and splitting edits turn one directory layout into the next. The
 * first tests exercise the building blocks on short key lists: moving a key, freezing a shown
 * order, landing a row in a section and forming move tokens. The fixture tests then send whole
 * edits through DirectoryArrange::applying, which takes a layout, one change and the set of held
 * row keys and returns a new layout. Results are compared with the constant starting layout to
 * show both what changed and what had to stay.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/directory/directory_arrange.h"
#include "client/directory/directory_layout.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Key = DirectorySectionKey;
using Strings = std::vector<std::string>;
using Change = DirectoryLayoutChange;

// Goes through the lenient reader, so a mistyped key or member in a test's JSON vanishes silently
// instead of failing here.
DirectoryLayout layoutOf(const char* json) { return DirectoryLayout::read(JSONValue::parse(json)); }

// A miss is recorded as a non-fatal failure, and the first group is returned because a reference
// needs a target; the layout must therefore hold at least one group. The reference points into the
// layout passed in, so keep that in a named variable.
const DirectoryGroup& groupIn(const DirectoryLayout& layout, const std::string& id) {
  for (const auto& group : layout.groups) {
    if (group.groupID == id) return group;
  }
  ADD_FAILURE() << "no group " << id;
  return layout.groups.front();
}

// Works like groupIn, but the fallback can rely on a layout having its four list states even when
// the JSON names none.
const DirectoryListState& listIn(const DirectoryLayout& layout, const Key& key) {
  for (const auto& state : layout.lists) {
    if (state.list == key) return state;
  }
  ADD_FAILURE() << "no list " << key.wire();
  return layout.lists.front();
}

// The key is taken out first, then put ahead of the first usable candidate: before, then the next
// keys in turn. In the second case k cannot be its own anchor and x is absent, so a is used and
// {a, k, b} becomes {k, a, b}. Without a candidate in the order the key goes to the end.
TEST(DirectoryArrangeMoves, MovesOneKey) {
  ScopedContractRecorder contracts;
  const struct {
    const char* name;
    Strings order;
    std::optional<std::string> before;
    Strings next;
    Strings expected;
  } cases[] = {
      {"no anchor appends", {"a", "k", "b"}, std::nullopt, {}, {"a", "b", "k"}},
      {"before itself uses next", {"a", "k", "b"}, "k", {"x", "a"}, {"k", "a", "b"}},
      {"before absent uses next", {"a", "b", "c"}, "x", {"c"}, {"a", "b", "k", "c"}},
      {"inserts a new key", {"a", "b"}, "b", {}, {"a", "k", "b"}},
      {"no present candidate", {"a"}, "x", {"y"}, {"a", "k"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DirectoryArrange::moved(c.order, "k", c.before, c.next), c.expected);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Freezing turns what is on screen into a stored order. The second b is a repeat, k is the row
// being moved and z is refused by the test, which leaves b, a, c. When no row is moving, k stays
// like the others.
TEST(DirectoryArrangeMoves, FreezesAShownOrder) {
  ScopedContractRecorder contracts;
  const auto notZ = [](std::string_view key) { return key != "z"; };
  EXPECT_EQ(DirectoryArrange::frozen({"b", "a", "b", "k", "z", "c"}, "k", notZ),
            (Strings{"b", "a", "c"}));
  EXPECT_EQ(DirectoryArrange::frozen({"b", "k"}, std::nullopt, notZ), (Strings{"b", "k"}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A section may show rows that have no stored position, ahead of the placed ones. Landing before
// such a row means the rows in front must first be given positions, or the anchor would have no
// fixed spot.
TEST(DirectoryArrangeMoves, LandsARow) {
  ScopedContractRecorder contracts;
  const auto all = [](std::string_view) { return true; };
  const auto notX = [](std::string_view key) { return key != "X"; };
  const struct {
    const char* name;
    Strings stored;
    std::optional<std::string> before;
    Strings shown;
    DirectoryArrange::KeyTest test;
    // Holds the resulting order, the keys newly given a position, and the anchor finally used.
    DirectoryArrange::Landed expected;
  } cases[] = {
      {"no before appends", {"P1", "P2"}, std::nullopt, {"U1", "P1", "P2"}, all,
       {{"P1", "P2", "K"}, {}, std::nullopt}},
      {"before a placed key only moves", {"P1", "K", "P2"}, "P1", {"U1", "P1", "K", "P2"}, all,
       {{"K", "P1", "P2"}, {}, "P1"}},
      {"before an unplaced key fixes the leaders",
       {"P1"}, "X", {"U1", "U2", "X", "U3", "P1"}, all,
       {{"U1", "U2", "K", "X", "U3", "P1"}, {"U1", "U2", "X", "U3"}, "X"}},
      {"an anchor shown after a placed key is appended",
       {"P1"}, "X", {"U1", "P1", "X"}, all, {{"U1", "K", "X", "P1"}, {"U1", "X"}, "X"}},
      {"a refused before falls back", {"P1", "P2"}, "X", {"P1", "X", "P2"}, notX,
       {{"P1", "K", "P2"}, {}, "P2"}},
  };
  // In the third case U1, U2, X and U3 are shown before the placed P1, so all four are fixed and K
  // goes in front of X. In the fourth, X is shown after P1 and is not among the leaders; it is
  // added behind U1, which puts it ahead of P1 in the stored order. In the last, X is refused and
  // the next shown key, P2, becomes the anchor.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DirectoryArrange::landed({.stored = c.stored,
                                        .key = "K",
                                        .before = c.before,
                                        .shown = c.shown,
                                        .inSection = c.test}),
              c.expected);
  }
  // Ties the two functions together: with an anchor that is already placed, landing gives the same
  // order as a plain move, here K, P1, P2.
  EXPECT_EQ(DirectoryArrange::landed({.stored = {"P1", "K", "P2"},
                                      .key = "K",
                                      .before = "P1",
                                      .shown = {"U1", "P1", "K", "P2"},
                                      .inSection = all})
                .order,
            DirectoryArrange::moved({"P1", "K", "P2"}, "K", "P1", {}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A token joins the row's place version and its order version in the target section, with a dash
// for whichever is missing. For person:p these are 12 and, in g1, 4, which gives "12:4".
TEST(DirectoryArrangeMoves, MakesMoveTokens) {
  ScopedContractRecorder contracts;
  const DirectoryLayout layout = layoutOf(R"({
    "versions": {"person:p": "12"},
    "groups": [{"groupId": "g1", "name": "One", "rows": ["person:p"],
                "orderVersions": {"person:p": "4"}}],
    "lists": [{"list": "people_and_agents", "orderVersions": {"person:p": "7"}}]})");
  EXPECT_EQ(DirectoryArrange::token(layout, "person:p", Key::pinned()), "12:-");
  EXPECT_EQ(DirectoryArrange::token(layout, "person:p", Key::group("g1")), "12:4");
  // An unknown group is not an error; it simply has no order version.
  EXPECT_EQ(DirectoryArrange::token(layout, "person:p", Key::group("g9")), "12:-");
  EXPECT_EQ(DirectoryArrange::token(layout, "person:p", Key::peopleAndAgents()), "12:7");
  // people and people_and_agents keep separate order versions, so the 7 stored for the shared list
  // does not appear here.
  EXPECT_EQ(DirectoryArrange::token(layout, "person:p", Key::people()), "12:-");
  EXPECT_EQ(DirectoryArrange::token(DirectoryLayout(), "space:s", Key::pinned()), "-:-");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Supplies a layout with pins, a manual group whose positions reverse its rows, an alphabetical
// group and a manual shared list. It is constant, so tests can compare results with it directly.
class DirectoryApplying : public ContractRecorderTest {
 protected:
  const DirectoryLayout layout = layoutOf(R"({
    "pinned": ["space:p1", "space:p2"],
    "versions": {"space:p1": "1", "person:a1": "2", "agent:b1": "3"},
    "groups": [
      {"groupId": "ga", "name": "A", "rows": ["person:a1", "person:a2"], "sort": "manual",
       "positioned": ["person:a2", "person:a1"], "orderVersions": {"person:a1": "5"}},
      {"groupId": "gb", "name": "B", "rows": ["person:b2", "agent:b1"], "sort": "az",
       "orderVersions": {"agent:b1": "6"}}],
    "lists": [{"list": "people_and_agents", "sort": "manual",
               "positioned": ["person:x", "agent:y", "person:z"]}]})");
  // Rows outside this set cannot serve as anchors or take positions. space:gone and space:unknown
  // are left out for that purpose, while person:n and space:s are held but have no pin or group.
  const std::set<std::string> held{"space:p1", "space:p2", "person:a1", "person:a2",
                                   "person:b2", "agent:b1", "person:x", "agent:y",
                                   "person:z", "person:n", "space:s"};

  // The overloads let a test write the edit alone; the other kinds of change are passed to
  // applying directly.
  DirectoryLayout apply(Change::Sort edit) const {
    return DirectoryArrange::applying(layout, Change{edit}, held);
  }
  DirectoryLayout apply(Change::Move edit) const {
    return DirectoryArrange::applying(layout, Change{std::move(edit)}, held);
  }
};

// Neither the pinned section nor a missing group can be sorted, so the layout comes back equal,
// with no fifth list state added for them.
TEST_F(DirectoryApplying, SortsOnlyExistingSections) {
  const DirectoryLayout partial = layoutOf(R"({"pinned": ["space:p1"]})");
  for (const Key& key : {Key::pinned(), Key::group("nope")}) {
    SCOPED_TRACE(key.wire());
    const DirectoryLayout result = DirectoryArrange::applying(
        partial, Change{Change::Sort{.section = key, .sort = DirectorySort::az}}, held);
    EXPECT_EQ(result, partial);
    EXPECT_EQ(result.lists.size(), 4u);
  }
  // Switching to manual freezes the shown rows that really belong to spaces. The repeated space:s,
  // the pinned space:p1, the person and the unheld space:unknown are left out. space:p2 stays
  // because this layout pins space:p1 alone.
  const DirectoryLayout manual = DirectoryArrange::applying(
      DirectoryLayout({"space:p1"}, {}, {}, {}, false, false),
      Change{Change::Sort{.section = Key::spaces(),
                          .sort = DirectorySort::manual,
                          .shown = Strings{"space:s", "space:p1", "space:s", "person:x",
                                           "space:unknown", "space:p2"}}},
      held);
  EXPECT_EQ(listIn(manual, Key::spaces()).sort, DirectorySort::manual);
  EXPECT_EQ(listIn(manual, Key::spaces()).positioned, (Strings{"space:s", "space:p2"}));
  // Leaving manual sort changes the sort but keeps the stored positions.
  const DirectoryLayout leaving =
      apply(Change::Sort{.section = Key::peopleAndAgents(), .sort = DirectorySort::az});
  EXPECT_EQ(listIn(leaving, Key::peopleAndAgents()).positioned,
            listIn(layout, Key::peopleAndAgents()).positioned);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Landing with sorted() asks for no particular spot, so the spaces list is neither frozen nor
// switched to manual. The row's place version goes because its place has changed.
TEST_F(DirectoryApplying, UnpinsToAListWithoutTouchingOrders) {
  const DirectoryLayout result = apply(Change::Move{
      .row = "space:p1", .to = Key::spaces(), .before = DirectoryBefore::sorted()});
  EXPECT_EQ(result.pinned, (Strings{"space:p2"}));
  EXPECT_FALSE(result.versions.contains("space:p1"));
  EXPECT_EQ(result.lists, layout.lists);
  EXPECT_EQ(result.groups, layout.groups);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(DirectoryApplying, MovesARowBetweenGroups) {
  const DirectoryLayout result =
      apply(Change::Move{.row = "person:a1",
                         .to = Key::group("gb"),
                         .before = DirectoryBefore::before("agent:b1"),
                         .shown = Strings{"person:b2", "agent:b1"}});
  // The row has to leave all three parts of its old group: rows, positions and order versions. Its
  // place version goes too, as it described the old place.
  const DirectoryGroup& a = groupIn(result, "ga");
  EXPECT_EQ(a.rows, (Strings{"person:a2"}));
  EXPECT_EQ(a.positioned, (Strings{"person:a2"}));
  EXPECT_THAT(a.orderVersions, IsEmpty());
  EXPECT_FALSE(result.versions.contains("person:a1"));
  const DirectoryGroup& b = groupIn(result, "gb");
  // The rows come out in key order here; the order to show is carried by positioned instead.
  EXPECT_EQ(b.rows, (Strings{"agent:b1", "person:a1", "person:b2"}));
  EXPECT_EQ(b.sort, DirectorySort::manual);
  // gb was alphabetical with no stored positions, so the shown order b2, b1 is frozen first and a1
  // is then put before b1. That is also why the sort becomes manual.
  EXPECT_EQ(b.positioned, (Strings{"person:b2", "person:a1", "agent:b1"}));
  EXPECT_EQ(b.orderVersions, layout.groups[1].orderVersions);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The row's place stays the same, so no place version is dropped; only the stored order a2, a1
// turns into a1, a2. ga is already manual, so no shown order is needed.
TEST_F(DirectoryApplying, MovesWithinItsGroupToTheEnd) {
  const DirectoryLayout result = apply(Change::Move{
      .row = "person:a2", .to = Key::group("ga"), .before = DirectoryBefore::end()});
  EXPECT_EQ(groupIn(result, "ga").positioned, (Strings{"person:a1", "person:a2"}));
  EXPECT_EQ(result.versions, layout.versions);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// space:gone is not held and cannot be the anchor, so the next shown pinned row, space:p2, takes
// over. Without a shown order there is nothing to fall back on, and the second move appends.
TEST_F(DirectoryApplying, PinsBeforeTheNextShownPinnedRow) {
  const DirectoryLayout result =
      apply(Change::Move{.row = "person:a1",
                         .to = Key::pinned(),
                         .before = DirectoryBefore::before("space:gone"),
                         .shown = Strings{"space:p1", "space:gone", "space:p2"}});
  EXPECT_EQ(result.pinned, (Strings{"space:p1", "person:a1", "space:p2"}));
  // Pinning also takes the row out of its group, which keeps each row in one place.
  EXPECT_EQ(groupIn(result, "ga").rows, (Strings{"person:a2"}));
  const DirectoryLayout last = apply(Change::Move{
      .row = "person:n", .to = Key::pinned(), .before = DirectoryBefore::before("space:gone")});
  EXPECT_EQ(last.pinned, (Strings{"space:p1", "space:p2", "person:n"}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Taking the row out happens even though the target is missing. No group is created for it, so the
// count stays at two.
TEST_F(DirectoryApplying, MovesIntoAMissingGroupOnlyTakeTheRowOut) {
  const DirectoryLayout result = apply(Change::Move{.row = "person:a1",
                                                    .to = Key::group("nope"),
                                                    .before = DirectoryBefore::end(),
                                                    .shown = Strings{}});
  EXPECT_EQ(groupIn(result, "ga").rows, (Strings{"person:a2"}));
  EXPECT_EQ(result.groups.size(), 2u);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The spaces list has no stored positions yet, so the shown space:s is placed first and space:p2
// is then put before it. The move also unpins the row and turns the list to manual.
TEST_F(DirectoryApplying, LandsInAListFreezingItFirst) {
  const DirectoryLayout result =
      apply(Change::Move{.row = "space:p2",
                         .to = Key::spaces(),
                         .before = DirectoryBefore::before("space:s"),
                         .shown = Strings{"space:s"}});
  EXPECT_EQ(result.pinned, (Strings{"space:p1"}));
  EXPECT_EQ(listIn(result, Key::spaces()).sort, DirectorySort::manual);
  EXPECT_EQ(listIn(result, Key::spaces()).positioned, (Strings{"space:p2", "space:s"}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The shared order x, y, z is split by kind and keeps its relative order: x and z go to people, y
// goes to agents.
TEST_F(DirectoryApplying, CopiesTheSharedOrderWhenAgentsGoApart) {
  const DirectoryLayout apart =
      DirectoryArrange::applying(layout, Change{Change::Sections{.agentsApart = true}}, held);
  EXPECT_TRUE(apart.agentsApart);
  EXPECT_EQ(listIn(apart, Key::people()).sort, DirectorySort::manual);
  EXPECT_EQ(listIn(apart, Key::people()).positioned, (Strings{"person:x", "person:z"}));
  EXPECT_EQ(listIn(apart, Key::agents()).positioned, (Strings{"agent:y"}));

  const DirectoryLayout setUp = layoutOf(R"({
    "lists": [{"list": "people_and_agents", "sort": "manual", "positioned": ["person:x"]},
              {"list": "people", "sort": "az"}]})");
  // people already has its own sort and is left alone, while agents is still at its default and
  // takes over the manual sort.
  const DirectoryLayout kept =
      DirectoryArrange::applying(setUp, Change{Change::Sections{.agentsApart = true}}, held);
  EXPECT_EQ(listIn(kept, Key::people()), listIn(setUp, Key::people()));
  EXPECT_EQ(listIn(kept, Key::agents()).sort, DirectorySort::manual);

  // Asking for the state already in force changes nothing, so the copied orders are not written
  // again.
  EXPECT_EQ(DirectoryArrange::applying(apart, Change{Change::Sections{.agentsApart = true}}, held),
            apart);
  // Going back together flips the flag without merging; the separate orders stay stored.
  const DirectoryLayout together =
      DirectoryArrange::applying(apart, Change{Change::Sections{.agentsApart = false}}, held);
  EXPECT_FALSE(together.agentsApart);
  EXPECT_EQ(together.lists, apart.lists);
  const DirectoryLayout orgs =
      DirectoryArrange::applying(layout, Change{Change::Orgs{.apart = true}}, held);
  EXPECT_TRUE(orgs.orgsApart);
  // Setting organisations apart moves no row: the same keys stay pinned or grouped.
  EXPECT_EQ(orgs.placed(), layout.placed());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
