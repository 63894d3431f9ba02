/*
 * Checks how folds are read, narrowed and asked for their card ids. A fold gathers items of one
 * group under a title, so its reader takes the group's items along with the JSON and keeps only
 * ids found among them. Folds are read in order and an item goes to one fold at most. A fold that
 * would hold no items is never produced, neither by reading nor by narrowing.
 */
#include "client/waiting/waiting_read_fold.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/waiting/waiting_read.h"
#include "tests/client/waiting/waiting_test_json.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::itemJSON;
using testing::jsonArray;
using testing::toolActionJSON;

// Each read result is dereferenced unchecked, so the ids passed in must make readable items: not
// blank and within the length an item id may have.
std::vector<WaitingReadItem> itemsWithIDs(const std::vector<std::string>& ids) {
  std::vector<WaitingReadItem> items;
  for (const auto& id : ids) {
    items.push_back(*WaitingReadItem::read(JSONValue::parse(itemJSON(id))));
  }
  return items;
}

// Reduces folds to their item ids, keeping the order of the folds and of the ids inside them, so
// that one matcher checks who got what.
std::vector<std::vector<std::string>> foldedIDs(const std::vector<WaitingReadFold>& folds) {
  std::vector<std::vector<std::string>> ids;
  for (const auto& fold : folds) ids.push_back(fold.itemIDs);
  return ids;
}

// Read in order, f1 takes a, f2 finds a taken and is skipped, and f3 takes b, c and d. f4 falls
// out because its itemIds is a string and not a list, and "f5" because it is not an object. Two
// folds remain of the six entries.
TEST(WaitingReadFold, GivesEachItemOfTheGroupToTheFirstFoldThatNamesIt) {
  ScopedContractRecorder contracts;
  // Group one holds a to d; group two holds x.
  const WaitingRead read = WaitingRead::of(JSONValue::parse(
      R"({"groups":[{"title":"One","items":[)" + itemJSON("a") + "," + itemJSON("b") + "," +
      itemJSON("c") + "," + itemJSON("d") + R"(],"folds":[)"
      // Without a title the fold is skipped, and "d" stays free for a later fold.
      R"({"id":"f0","itemIds":["d"]},)"
      // "x" is another group's, " b" is not trimmed, 7 is no id, the second "a" is a repeat.
      R"({"id":"f1","title":"First","itemIds":["a","x"," b",7,"a"]},)"
      // Everything it names is taken: skipped.
      R"({"id":"f2","title":"Second","itemIds":["a"]},)"
      R"({"id":" f3 ","title":" Third ","itemIds":["b","c","d"],"kind":" mail ",)"
      R"("who":{"kind":"agent","name":"Scout"},"oldestAt":"2024-05-01T10:20:30.5Z",)"
      R"("review":true,"actions":[)" + toolActionJSON("Allow all") + R"(]},)"
      R"({"id":"f4","title":"No ids","itemIds":"a"},"f5"]},)"
      R"({"title":"Two","items":[)" + itemJSON("x") + "]}]}"));
  ASSERT_EQ(read.groups.size(), 2u);
  const auto& folds = read.groups[0].folds;
  EXPECT_THAT(foldedIDs(folds), ElementsAre(ElementsAre("a"), ElementsAre("b", "c", "d")));
  EXPECT_EQ(folds[0].kind, "");
  EXPECT_EQ(folds[0].who, WaitingReadWho{});
  EXPECT_FALSE(folds[0].review);
  EXPECT_EQ(folds[1].id, "f3");
  EXPECT_EQ(folds[1].title, "Third");
  EXPECT_EQ(folds[1].kind, "mail");
  EXPECT_EQ(folds[1].who, (WaitingReadWho{"Scout", WaitingReadWho::Kind::agent}));
  EXPECT_TRUE(folds[1].oldestAt.has_value());
  EXPECT_TRUE(folds[1].review);
  ASSERT_EQ(folds[1].actions.size(), 1u);
  EXPECT_EQ(folds[1].actions[0].label, "Allow all");
  EXPECT_THAT(read.groups[1].folds, IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WaitingReadFold, CutsFoldsIdsAndActionsAtTheirBounds) {
  ScopedContractRecorder contracts;
  std::vector<std::string> ids;
  // One item more than a fold may name, so each cut below comes from a bound and not from a lack
  // of items.
  for (int i = 0; i < 201; ++i) ids.push_back("i" + std::to_string(i));
  const auto items = itemsWithIDs(ids);

  // 51 folds of one item each: the 51st, on an item of its own, is not read.
  const auto many = WaitingReadFold::read(
      JSONValue::parse(jsonArray(51, [](int i) {
        return R"({"id":"f)" + std::to_string(i) + R"(","title":"F","itemIds":["i)" +
               std::to_string(i) + R"("]})";
      })),
      items);
  ASSERT_EQ(many.size(), 50u);
  EXPECT_EQ(many.back().id, "f49");

  // One fold naming all 201 items, with 11 actions: 200 ids and 10 actions are read.
  const std::string allIDs =
      jsonArray(201, [](int i) { return "\"i" + std::to_string(i) + "\""; });
  const auto actions = jsonArray(11, [](int i) { return toolActionJSON("A" + std::to_string(i)); });
  const auto one = WaitingReadFold::read(
      JSONValue::parse(R"([{"id":"all","title":"All","itemIds":)" + allIDs +
                       R"(,"actions":)" + actions + "}]"),
      items);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].itemIDs.size(), 200u);
  // i200 exists in the group and is named, but lies past the bound. The fold is cut to its first
  // 200 ids and not refused.
  EXPECT_EQ(one[0].itemIDs.back(), "i199");
  ASSERT_EQ(one[0].actions.size(), 10u);
  EXPECT_EQ(one[0].actions.back().label, "A9");

  // A single fold object in place of a list gives no folds, and counts as bad data, not as a
  // contract violation.
  EXPECT_THAT(WaitingReadFold::read(JSONValue::parse(R"({"id":"f"})"), items), IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// One fold over the item ids `ids` (which the fold reader takes as the group's items).
WaitingReadFold foldOf(const std::vector<std::string>& ids) {
  // The opening bracket makes the length 1, so a length above 1 means an id is already written and
  // a comma is due: a and b give ["a","b". The closing bracket is added below. Ids are not
  // escaped, so they must not contain quotes or backslashes.
  std::string names = "[";
  for (const auto& id : ids) names += (names.size() > 1 ? ",\"" : "\"") + id + "\"";
  const auto folds = WaitingReadFold::read(
      JSONValue::parse(R"([{"id":"f","title":"Fold","review":true,"itemIds":)" + names + "]}]"),
      itemsWithIDs(ids));
  // at() throws if the ids gave no fold, so a bad set of ids fails the test instead of reading
  // past the end of the vector.
  return folds.at(0);
}

TEST(WaitingReadFold, NarrowsToTheKeptItemsInItsOwnOrder) {
  ScopedContractRecorder contracts;
  const WaitingReadFold fold = foldOf({"a", "b", "c"});
  // The kept ids are a set to filter by, not a new order: c, a, z against a fold of a, b, c gives
  // a, c. z is unknown to the fold and is ignored.
  const auto narrowed = fold.narrowed({"c", "a", "z"});
  ASSERT_TRUE(narrowed.has_value());
  EXPECT_THAT(narrowed->itemIDs, ElementsAre("a", "c"));
  // Copying the fold and changing only its ids shows that the title, the review flag and the rest
  // survive narrowing.
  WaitingReadFold expected = fold;
  expected.itemIDs = {"a", "c"};
  EXPECT_EQ(*narrowed, expected);

  EXPECT_EQ(fold.narrowed({"a", "b", "c"}), fold);
  // With nothing left the result is nullopt, so callers drop the fold instead of showing an empty
  // one.
  EXPECT_EQ(fold.narrowed({}), std::nullopt);
  EXPECT_EQ(fold.narrowed({"z"}), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WaitingReadFold, CardIDsAreTheItemsNamedAsCards) {
  ScopedContractRecorder contracts;
  const std::string longest(64, 'k');
  // An item names a card when its id starts with "card:" in exactly that case and 1 to 64
  // characters follow. So "card:" alone, "Card:c2" and the id with 65 characters after the prefix
  // are passed over, while accented letters are accepted. The prefix is cut off and the fold's
  // order is kept.
  const WaitingReadFold fold = foldOf({"card:c1", "question:q1", "card:", "Card:c2",
                                       "card:" + longest, "card:" + longest + "x",
                                       "card:\u00e9t\u00e9", "card:c3"});
  EXPECT_THAT(fold.cardIDs(), ElementsAre("c1", longest, "\u00e9t\u00e9", "c3"));
  EXPECT_THAT(foldOf({"question:q"}).cardIDs(), IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
