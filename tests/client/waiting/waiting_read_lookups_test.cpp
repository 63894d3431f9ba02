/*
 * Checks what can be asked of a WaitingRead once it is read: how many items it shows, what is left
 * when an item or fold is removed, which action undoes a held answer, and which org a site path
 * names. Removal returns a new read, so the tests compare it with the one they started from or
 * chain several removals. One id may name a fold or an item, and the fold is looked for first;
 * much of the fixture is built around that.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/waiting/waiting_read.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Two groups: "Cards" holds a (counted), b (not counted), c and d, folded as f1 {a, b} and
// f2 {c}; "Asks" holds q and the item named "f1" (an item whose id is also a fold's id).
constexpr const char* kRead = R"({"count":10,"gaps":["Mail is late"],
  "truncated":true,"paths":{"askLess":"/ask/less"},
  "answeredToday":[{"id":"done","title":"Done"}],
  "cleared":{"items":[{"id":"card:old","title":"Old","words":"Cleared"}]},
  "groups":[
    {"id":"cards","title":"Cards","note":"A note","items":[
      {"id":"a","title":"A"},{"id":"b","title":"B","counted":false},
      {"id":"c","title":"C"},{"id":"d","title":"D"}],
     "folds":[{"id":"f1","title":"F1","itemIds":["a","b"]},
              {"id":"f2","title":"F2","itemIds":["c"]}]},
    {"id":"asks","title":"Asks","items":[{"id":"q","title":"Q"},{"id":"f1","title":"Named f1"}]}
  ]})";

// Parsed anew on each call, so a test can change its copy without touching another's.
WaitingRead fixture() { return WaitingRead::of(JSONValue::parse(kRead)); }

// Each id carries its group, as in "asks/f1", so the lists show where an item sits and that a
// group without items is gone.
std::vector<std::string> itemIDs(const WaitingRead& read) {
  std::vector<std::string> ids;
  for (const auto& group : read.groups) {
    for (const auto& item : group.items) ids.push_back(group.id + "/" + item.id);
  }
  return ids;
}

// Gives a line such as "f1: a b" per fold, across the groups in order.
std::vector<std::string> foldIDs(const WaitingRead& read) {
  std::vector<std::string> ids;
  for (const auto& group : read.groups) {
    for (const auto& fold : group.folds) {
      std::string text = fold.id + ":";
      for (const auto& id : fold.itemIDs) text += " " + id;
      ids.push_back(text);
    }
  }
  return ids;
}

TEST(WaitingReadLookups, ShownCountsItemsOnceWhateverTheFolds) {
  // Four items in Cards and two in Asks make 6. The folds only refer to items, so a, b and c are
  // not added again. b is included although it is not counted, and the server's count of 10 plays
  // no part.
  EXPECT_EQ(fixture().shown(), 6);
  EXPECT_EQ(WaitingRead{}.shown(), 0);
}

TEST(WaitingReadLookups, WithoutAnItemLowersTheCountAndNarrowsItsFold) {
  ScopedContractRecorder contracts;
  const WaitingRead before = fixture();

  // a is counted, so the count falls from 10 to 9, and its fold f1 narrows from a, b to b.
  const WaitingRead a = before.withoutItem("a");
  EXPECT_THAT(itemIDs(a), ElementsAre("cards/b", "cards/c", "cards/d", "asks/q", "asks/f1"));
  EXPECT_THAT(foldIDs(a), ElementsAre("f1: b", "f2: c"));
  EXPECT_EQ(a.count, 9);
  // What the removal does not touch is carried over.
  EXPECT_EQ(a.groups[0].note, "A note");
  EXPECT_EQ(a.answered, before.answered);
  EXPECT_EQ(a.cleared, before.cleared);
  EXPECT_EQ(a.gaps, before.gaps);
  EXPECT_EQ(a.askLess, "/ask/less");
  EXPECT_TRUE(a.truncated);

  // An item that is not counted leaves the count; a fold left without items goes.
  const WaitingRead b = a.withoutItem("b");
  EXPECT_EQ(b.count, 9);
  EXPECT_THAT(foldIDs(b), ElementsAre("f2: c"));

  // Removing a group's last items drops the group with its note and folds.
  const WaitingRead emptied = before.withoutItem("q").withoutItem("f1");
  EXPECT_THAT(itemIDs(emptied), ElementsAre("cards/c", "cards/d", "asks/f1"));
  // The first removal of "f1" took the fold with a and b. That fold is gone now, so the same id
  // reaches the item in Asks, and the group goes with it because q was removed before.
  const WaitingRead asksGone = emptied.withoutItem("f1");
  EXPECT_THAT(itemIDs(asksGone), ElementsAre("cards/c", "cards/d"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WaitingReadLookups, AFoldIdTakesTheFoldAndAllOfItsItems) {
  ScopedContractRecorder contracts;
  const WaitingRead read = fixture().withoutItem("f1");
  // The fold wins over the item with the same id, which stays.
  EXPECT_THAT(itemIDs(read), ElementsAre("cards/c", "cards/d", "asks/q", "asks/f1"));
  EXPECT_THAT(foldIDs(read), ElementsAre("f2: c"));
  EXPECT_EQ(read.count, 9);  // a was counted, b was not
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WaitingReadLookups, CountsStayInBoundsAndUnknownIdsChangeNothing) {
  ScopedContractRecorder contracts;
  const WaitingRead before = fixture();
  // An id that matches nothing gives back an equal read and is no violation, as an item may
  // already have gone.
  EXPECT_EQ(before.withoutItem("nothing"), before);

  WaitingRead zero = before;
  // The count can be lower than the items shown, so removing a counted item must not take it below
  // zero.
  zero.count = 0;
  EXPECT_EQ(zero.withoutItem("a").count, 0);
  WaitingRead uncounted = before;
  uncounted.count = std::nullopt;
  // An absent count stays absent; it does not turn into 0 or -1.
  EXPECT_EQ(uncounted.withoutItem("a").count, std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // An empty id is a mistake of the caller, unlike an unknown one, so it is recorded, and the read
  // still comes back unchanged. This call comes last because the recorder has to be empty up to
  // here.
  EXPECT_EQ(before.withoutItem(""), before);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "an item or fold id to remove",
                                      "waiting_read_lookups.cpp")));
}

TEST(WaitingReadLookups, UndoOfOnlyAHeldAnswersToolAction) {
  // held brings its own trailing comma, so an empty string leaves the member out and the JSON
  // valid. The item is dereferenced unchecked and relies on the fixed id and title.
  const auto item = [](const std::string& held, const std::string& actions) {
    return *WaitingReadItem::read(
        JSONValue::parse(R"({"id":"i","title":"T",)" + held + R"("actions":)" + actions + "}"));
  };
  const std::string heldUntil = R"("heldUntil":"2026-01-02T09:00:00Z",)";
  const std::string undoTool =
      R"({"id":"undo","label":"Undo","tool":{"name":"velto_card_act","input":{"n":1}}})";
  const std::string secondUndo =
      R"({"id":"undo","label":"Undo 2","tool":{"name":"velto_card_act","input":{"n":2}}})";
  const std::string undoPage = R"({"id":"undo","label":"Undo","open":"/undo"})";
  const std::string other =
      R"({"id":"allow","label":"Allow","tool":{"name":"velto_card_act","input":{}}})";

  // Three near misses, each lacking one condition: the item is not held, the undo action opens a
  // page, or the tool action has another id.
  EXPECT_EQ(WaitingRead::undoOf(item("", "[" + undoTool + "]")), std::nullopt);
  EXPECT_EQ(WaitingRead::undoOf(item(heldUntil, "[" + undoPage + "]")), std::nullopt);
  EXPECT_EQ(WaitingRead::undoOf(item(heldUntil, "[" + other + "]")), std::nullopt);
  // The undo page shares the id but is passed over, and the search goes on to the tool behind it.
  // Of the two undo tools the first wins, which only their labels reveal.
  const auto undo =
      WaitingRead::undoOf(item(heldUntil, "[" + other + "," + undoPage + "," + undoTool + "," +
                                              secondUndo + "]"));
  ASSERT_TRUE(undo.has_value());
  EXPECT_EQ(undo->label, "Undo");
}

TEST(WaitingReadLookups, OrgOfASitePathsOneOrgValue) {
  // The org is read from the query of a path on the site, so a full address and one starting with
  // // give nothing. The value is decoded before it is judged: ac%20me becomes "ac me" and is
  // refused for its space, while %C3%A9 is one accented letter and passes. Two values are refused
  // rather than one being chosen, the fragment is not part of the value, and the name must be
  // lowercase.
  const struct {
    const char* opening;
    std::optional<std::string> org;
  } cases[] = {
      {"/chat/abc?org=acme", "acme"},
      {"/chat/abc?x=1&org=acme#top", "acme"},
      {"/chat/abc?org=ac%20me", std::nullopt},  // decoded, it holds a space
      {"/chat/abc?org=%C3%A9cole", "\u00e9cole"},
      {"/chat/abc?org=a&org=b", std::nullopt},
      {"/chat/abc?org=", std::nullopt},
      {"/chat/abc?org", std::nullopt},
      {"/chat/abc?org&org=acme", "acme"},  // an item without "=" gives nothing
      {"/chat/abc", std::nullopt},
      {"https://velto.example/chat?org=acme", std::nullopt},
      {"//velto.example/chat?org=acme", std::nullopt},
      {"/chat/a b?org=acme", std::nullopt},  // not a URL reference
      {"/chat?ORG=acme", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opening);
    EXPECT_EQ(WaitingRead::org(c.opening), c.org);
  }
  // The longest org has 64 characters; one more gives none instead of a shortened org.
  EXPECT_EQ(WaitingRead::org("/c?org=" + std::string(64, 'o')), std::string(64, 'o'));
  EXPECT_EQ(WaitingRead::org("/c?org=" + std::string(65, 'o')), std::nullopt);
}

}  // namespace
}  // namespace velto
