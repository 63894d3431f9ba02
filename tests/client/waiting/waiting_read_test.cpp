/*
 * Checks how the JSON answer to GET /api/v1/waiting becomes a WaitingRead: what is kept, where
 * long lists are cut, and how the counts account for what was dropped. The tests build an answer
 * as text, pass it through readOf and compare the fields of the result. A ScopedContractRecorder
 * is declared ahead of the reads it watches, and the tests that read JSON expect it to stay empty,
 * so odd input from the server is plain data and no broken contract. The last test goes round the
 * JSON and builds WaitingReadGroup directly, where folds that break the rules are reported as
 * violations.
 */
#include "client/waiting/waiting_read.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/core/velto_error.h"
#include "tests/client/waiting/waiting_test_json.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;
using testing::itemJSON;
using testing::jsonArray;
using testing::toolActionJSON;

// The fixtures are well-formed JSON throughout, so what a test sees is how the shape was read and
// not how the parser fails.
WaitingRead readOf(const std::string& json) { return WaitingRead::of(JSONValue::parse(json)); }

// The ids of every item kept, group by group.
std::vector<std::vector<std::string>> itemIDs(const WaitingRead& read) {
  std::vector<std::vector<std::string>> ids;
  for (const auto& group : read.groups) {
    // Added before the items are looked at, so a group kept with no items still has its place:
    // {{}, {}} means two empty groups, which {} would not tell.
    ids.emplace_back();
    for (const auto& item : group.items) ids.back().push_back(item.id);
  }
  return ids;
}

// A group object titled `title` holding `items` (a JSON array).
std::string groupJSON(const std::string& title, const std::string& items) {
  // Both parts are pasted in as they are: `title` must not need JSON escaping, and `items` must
  // bring its own brackets.
  return R"({"title":")" + title + R"(","items":)" + items + "}";
}

TEST(WaitingRead, ReadsAnEmptyListOfGroupsAsNothingWaiting) {
  ScopedContractRecorder contracts;
  const WaitingRead read = readOf(R"({"groups":[]})");
  EXPECT_THAT(read.groups, IsEmpty());
  EXPECT_THAT(read.answered, IsEmpty());
  EXPECT_THAT(read.cleared, IsEmpty());
  EXPECT_THAT(read.gaps, IsEmpty());
  EXPECT_EQ(read.count, 0);
  EXPECT_EQ(read.unreadable, 0);
  // The answer names no path, yet askLess is not left empty: it takes this fixed one, which is
  // also the fallback for a path that cannot be used.
  EXPECT_EQ(read.askLess, "/sharing/people");
  EXPECT_FALSE(read.truncated);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WaitingRead, RefusesAnAnswerWithoutAListOfGroups) {
  // A missing list, a list of another type, null and a root that is no object all end in the same
  // error, so that none of them can pass for the empty list above, which means nothing is waiting.
  // Members such as gaps and cleared are more lenient: with a wrong type they read as empty.
  for (const char* json : {"{}", R"({"groups":{}})", R"({"groups":"none"})", "[]", "null",
                           R"({"groups":null})"}) {
    SCOPED_TRACE(json);
    EXPECT_THAT([&] { (void)readOf(json); },
                Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable,
                                                "Velto's answer to GET /api/v1/waiting couldn't "
                                                "be read. This app may need an update.")));
  }
}

TEST(WaitingRead, ReadsTheFirstTwelveGroupsAndNeverCountsTheRest) {
  ScopedContractRecorder contracts;
  // The thirteenth group holds one item without a title and one repeat: neither counts.
  const std::string groups = jsonArray(13, [](int i) {
    if (i == 12) return groupJSON("Late", R"([{"id":"x"},)" + itemJSON("g0") + "]");
    return groupJSON("G" + std::to_string(i), "[" + itemJSON("g" + std::to_string(i)) + "]");
  });
  const WaitingRead read = readOf(R"({"groups":)" + groups + "}");
  ASSERT_EQ(read.groups.size(), 12u);
  EXPECT_EQ(read.groups.back().title, "G11");
  // Had the thirteenth group been read, its untitled item and its second g0 would make unreadable
  // 2 and count 14.
  EXPECT_EQ(read.unreadable, 0);
  EXPECT_EQ(read.count, 12);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WaitingRead, CutsAGroupAtTwoHundredItemsBeforeReadingThem) {
  // 200 readable items, then 50 that would each be unreadable.
  const std::string items = jsonArray(250, [](int i) {
    return i < 200 ? itemJSON("i" + std::to_string(i)) : std::string(R"({"id":"bad"})");
  });
  const WaitingRead read = readOf(R"({"groups":[)" + groupJSON("Cards", items) + "]}");
  ASSERT_EQ(read.groups.size(), 1u);
  EXPECT_EQ(read.groups[0].items.size(), 200u);
  EXPECT_EQ(read.groups[0].items.back().id, "i199");
  // The cut comes before the reading, so the 50 untitled items leave no trace. Cutting afterwards
  // would give 50 here and a count of 250.
  EXPECT_EQ(read.unreadable, 0);
  EXPECT_EQ(read.count, 200);
}

TEST(WaitingRead, CountsDroppedItemsAsUnreadable) {
  ScopedContractRecorder contracts;
  // `groups` is the whole JSON array of a case. In the second case the bare string "a" is one of
  // four elements dropped, but it does not take the id a, so the real item after it is kept.
  const struct {
    const char* name;
    std::string groups;
    // A title is all a group needs to be kept, so the last case expects two empty lists. The 7 and
    // the "G" beside them vanish without raising unreadable, which counts items and not groups.
    std::vector<std::vector<std::string>> kept;
    // For the blank title, the three items of the dropped group count, and so does the a in G2,
    // whose id is already taken: 3 + 1 = 4. The c without a title never took its id, so the c in
    // G2 is kept.
    std::int64_t unreadable;
  } cases[] = {
      {"one of five without a title",
       "[" + groupJSON("G", R"([{"id":"a","title":"A"},{"id":"b","title":"B"},{"id":"c"},)"
                            R"({"id":"d","title":"D"},{"id":"e","title":"E"}])") + "]",
       {{"a", "b", "d", "e"}},
       1},
      {"elements that are not objects",
       "[" + groupJSON("G", R"([1,"a",null,[],)" + itemJSON("a") + "]") + "]",
       {{"a"}},
       4},
      {"an id in two groups stays in the first",
       "[" + groupJSON("G1", "[" + itemJSON("a") + "]") + "," +
           groupJSON("G2", "[" + itemJSON("a") + "," + itemJSON("b") + "]") + "]",
       {{"a"}, {"b"}},
       1},
      {"a repeat within one group",
       "[" + groupJSON("G", "[" + itemJSON("a") + "," + itemJSON("a") + "]") + "]",
       {{"a"}},
       1},
      {"a blank title drops the group and counts its items; their ids stay taken",
       "[" + groupJSON("  ", "[" + itemJSON("a") + "," + itemJSON("b") + R"(,{"id":"c"}])") +
           "," + groupJSON("G2", "[" + itemJSON("a") + "," + itemJSON("c") + "]") + "]",
       {{"c"}},
       4},
      {"a group that is not an object, or has no items",
       R"([7,"G",{"title":"Empty","items":[]},{"title":"None"}])",
       {{}, {}},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WaitingRead read = readOf(R"({"groups":)" + c.groups + "}");
    EXPECT_EQ(itemIDs(read), c.kept);
    EXPECT_EQ(read.unreadable, c.unreadable);
    // These answers carry no count of their own, so the read falls back to kept plus dropped
    // items: 4 + 1 = 5 in the first case.
    std::int64_t shown = 0;
    for (const auto& ids : c.kept) shown += static_cast<std::int64_t>(ids.size());
    EXPECT_EQ(read.count, shown + c.unreadable);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WaitingRead, NamesAGroupByItsTitleWhenItHasNoUsableID) {
  const WaitingRead read = readOf(
      R"({"groups":[{"title":" Cards ","items":[]},{"id":" ","title":"Asks"},)"
      R"({"id":"later","title":"Later","note":"  Back soon ","items":[],)"
      R"("folds":[{"id":"f","title":"F","itemIds":["a"]}]}]})");
  ASSERT_EQ(read.groups.size(), 3u);
  // Both a missing id and a blank one give way to the title, and the title is trimmed first: "
  // Cards " makes the id Cards.
  EXPECT_EQ(read.groups[0].id, "Cards");
  EXPECT_EQ(read.groups[0].title, "Cards");
  EXPECT_EQ(read.groups[1].id, "Asks");
  EXPECT_EQ(read.groups[2].id, "later");
  EXPECT_EQ(read.groups[2].note, "Back soon");
  // The fold names item a, which this group does not hold, and reading leaves it out. The last
  // test shows the same mismatch reported when a group is built directly.
  EXPECT_THAT(read.groups[2].folds, IsEmpty());
}

TEST(WaitingRead, TakesCoreCountOnlyAsAWholeNumberUpToOneHundredThousand) {
  // Two items shown and one dropped: the fallback is 3.
  const std::string groups =
      R"([{"title":"G","items":[{"id":"a","title":"A"},{"id":"b","title":"B"},{"id":"c"}]}])";
  const struct {
    const char* name;
    // Pasted in straight after the groups, so a member brings its own leading comma and the
    // missing one is an empty string.
    std::string member;
    // An explicit null is kept as no value, which differs from a missing count: that one falls
    // back to 2 + 1 = 3. A number out of range is not clamped either, so 100001 gives 3 and not
    // 100000.
    std::optional<std::int64_t> count;
  } cases[] = {
      {"null", R"(,"count":null)", std::nullopt},
      {"seven", R"(,"count":7)", 7},
      {"zero", R"(,"count":0)", 0},
      {"the largest", R"(,"count":100000)", 100000},
      {"one too many", R"(,"count":100001)", 3},
      {"negative", R"(,"count":-1)", 3},
      {"a fraction", R"(,"count":2.5)", 3},
      {"digits in a string", R"(,"count":"12")", 3},
      {"a boolean", R"(,"count":true)", 3},
      {"an object", R"(,"count":{})", 3},
      {"missing", "", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readOf(R"({"groups":)" + groups + c.member + "}").count, c.count);
  }
}

TEST(WaitingRead, ReadsWhatWasAnsweredTodayOncePerID) {
  ScopedContractRecorder contracts;
  // 51 entries: the first 50 are read. Entry 1 repeats entry 0's id; entry 2 has no title;
  // entry 3 uses an item's id, which is a set of its own.
  const std::string answered = jsonArray(51, [](int i) {
    // The lambda names no return type, so each branch has to yield std::string. A bare literal in
    // one of them would be deduced as const char* and would not compile.
    switch (i) {
      case 0:
        return std::string(
            R"({"id":"q1","title":" Lunch? ","answer":" Yes ","at":"2024-05-01T10:20:30Z",)"
            R"("href":"/chat/abc","undo":)" +
            toolActionJSON("Undo") + "}");
      case 1:
        return std::string(R"({"id":"q1","title":"Second"})");
      case 2:
        return std::string(R"({"id":"q2"})");
      case 3:
        return std::string(R"({"id":"a","title":"Same id as an item","href":"//evil"})");
      default:
        return R"({"id":"n)" + std::to_string(i) + R"(","title":"T"})";
    }
  });
  const WaitingRead read =
      readOf(R"({"groups":[{"title":"G","items":[{"id":"a","title":"A"}]}],"answeredToday":)" +
             answered + "}");
  // Fifty entries are read and two of them dropped, the repeated q1 and the untitled q2, which
  // leaves 48. The limit is applied before the drops, so the 51st entry does not move up.
  ASSERT_EQ(read.answered.size(), 48u);
  EXPECT_EQ(read.answered[0].id, "q1");
  EXPECT_EQ(read.answered[0].title, "Lunch?");
  EXPECT_EQ(read.answered[0].answer, "Yes");
  EXPECT_TRUE(read.answered[0].at.has_value());
  EXPECT_EQ(read.answered[0].href, "/chat/abc");
  ASSERT_TRUE(read.answered[0].undo.has_value());
  EXPECT_EQ(read.answered[0].undo->label, "Undo");
  EXPECT_EQ(read.answered[1].id, "a");
  // An unusable href costs the entry only its link: the entry itself stays.
  EXPECT_EQ(read.answered[1].href, std::nullopt);
  EXPECT_EQ(read.answered.back().id, "n49");
  // The two dropped entries do not show here, because unreadable is about the waiting items alone.
  EXPECT_EQ(read.unreadable, 0);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WaitingRead, ReadsTheFirstHundredClearedEntriesOncePerID) {
  ScopedContractRecorder contracts;
  // An action that opens a page and has no tool, so it cannot serve as bringBack.
  const std::string openAction = R"({"label":"See","open":"/cards/c"})";
  // 101 entries: the 101st would be the only one with its id, and is not read.
  const std::string entries = jsonArray(101, [&](int i) {
    switch (i) {
      case 0:
        return R"({"id":"card:c1","title":"Old card","words":" Cleared after a week ",)"
               R"("who":" Ada ","href":"/cards/c1","actions":[)" +
               openAction + "," + toolActionJSON("Bring back") + "," + toolActionJSON("Other") +
               "]}";
      case 1:
        return std::string(R"({"id":"card:c1","title":"Again","words":"W"})");
      case 2:
        return std::string(R"({"id":"card:c2","title":"No words"})");
      case 3:
        return R"({"id":"card:c3","title":"Only pages","words":"W","actions":[)" + openAction +
               "]}";
      case 4:
        // The tool action is the fifth: only the first four are looked at.
        return R"({"id":"card:c4","title":"Late tool","words":"W","actions":)" +
               jsonArray(5, [&](int a) { return a < 4 ? openAction : toolActionJSON("Late"); }) +
               "}";
      default:
        return R"({"id":"c)" + std::to_string(i) + R"(","title":"T","words":"W"})";
    }
  });
  const WaitingRead read = readOf(R"({"groups":[],"cleared":{"items":)" + entries + "}}");
  // Of the hundred entries read, the repeated card:c1 and card:c2 are dropped, leaving 98. The
  // second has a title, so words are required here as well.
  ASSERT_EQ(read.cleared.size(), 98u);
  const WaitingReadCleared& first = read.cleared[0];
  EXPECT_EQ(first.id, "card:c1");
  EXPECT_EQ(first.title, "Old card");
  EXPECT_EQ(first.words, "Cleared after a week");
  EXPECT_EQ(first.who, "Ada");
  EXPECT_EQ(first.href, "/cards/c1");
  ASSERT_TRUE(first.bringBack.has_value());
  // The first action with a tool is taken: the page action ahead of it is passed over, and "Other"
  // behind it is ignored.
  EXPECT_EQ(first.bringBack->label, "Bring back");
  EXPECT_EQ(read.cleared[1].id, "card:c3");
  // Having no tool action is no reason to drop the entry. It is kept with nothing to bring it
  // back.
  EXPECT_EQ(read.cleared[1].bringBack, std::nullopt);
  EXPECT_EQ(read.cleared[2].id, "card:c4");
  EXPECT_EQ(read.cleared[2].bringBack, std::nullopt);
  EXPECT_EQ(read.cleared.back().id, "c99");
  EXPECT_EQ(read.unreadable, 0);

  // A wrong shape at either level, in cleared itself or in its items, reads as an empty list and
  // does not throw.
  for (const char* cleared : {R"("cleared":[])", R"("cleared":{"items":{}})",
                              R"("cleared":{"items":null})", R"("cleared":"x")"}) {
    SCOPED_TRACE(cleared);
    EXPECT_THAT(readOf(std::string(R"({"groups":[],)") + cleared + "}").cleared, IsEmpty());
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WaitingRead, KeepsTheUsableAmongTheFirstTenGaps) {
  const WaitingRead read = readOf(
      R"({"groups":[],"gaps":[1,"","   "," Mail is behind ",null,"b","c","d","e","f","k","l"]})");
  // The limit counts raw elements. Four of the first ten are unusable (the number, the empty
  // string, the blanks and null), which leaves six, and k and l, the eleventh and twelfth, do not
  // fill the gaps.
  EXPECT_THAT(read.gaps, ElementsAre("Mail is behind", "b", "c", "d", "e", "f"));

  // An overlong gap is left out whole and not shortened, and the one after it is still read.
  const std::string long401 = std::string(401, 'g');
  EXPECT_THAT(readOf(R"({"groups":[],"gaps":[")" + long401 + R"(","ok"]})").gaps,
              ElementsAre("ok"));
  EXPECT_THAT(readOf(R"({"groups":[],"gaps":"all"})").gaps, IsEmpty());
}

TEST(WaitingRead, ReadsTheAskLessPathAndTheTruncatedFlag) {
  const struct {
    const char* name;
    std::string members;
    std::string askLess;
    bool truncated;
  } cases[] = {
      {"a site path", R"("paths":{"askLess":"/sharing/people?less=1"},"truncated":true)",
       "/sharing/people?less=1", true},
      {"a path with a space", R"("paths":{"askLess":"/sharing people"},"truncated":false)",
       "/sharing/people", false},
      {"another origin", R"("paths":{"askLess":"//evil.example/x"})", "/sharing/people", false},
      {"paths not an object", R"("paths":"/x","truncated":"true")", "/sharing/people", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WaitingRead read = readOf(R"({"groups":[],)" + c.members + "}");
    EXPECT_EQ(read.askLess, c.askLess);
    // Only a JSON true sets the flag: the string "true" in the last case reads as false, and so
    // does a missing member.
    EXPECT_EQ(read.truncated, c.truncated);
  }
}

TEST(WaitingRead, TellsSitePathsFromEverythingElse) {
  // The slash and 1999 letters make exactly 2000 characters, the longest path accepted; one more
  // letter is refused.
  const std::string long2000 = "/" + std::string(1999, 'p');
  const struct {
    const char* name;
    JSONValue value;
    // A browser takes a leading // as the start of another host, and treats a backslash there like
    // a slash, so both forms are refused: an accepted path has to stay on the site.
    bool path;
  } cases[] = {
      {"a plain path", "/chat/abc", true},
      {"with a query", "/chat/abc?x=1#m", true},
      {"2000 characters", long2000, true},
      {"2001 characters", long2000 + "p", false},
      {"two slashes", "//evil.example/x", false},
      {"slash and backslash", "/\\evil.example", false},
      {"a space inside", "/chat/a b", false},
      {"a tab inside", "/chat/a\tb", false},
      {"a zero-width space", "/chat/a​b", false},
      {"no leading slash", "chat/abc", false},
      {"leading spaces", "  /chat/abc", false},
      {"a full address", "https://velto.example/chat", false},
      {"a number", 3, false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = WaitingRead::path(c.value);
    EXPECT_EQ(path.has_value(), c.path);
    if (path) {
      // An accepted path comes back unchanged. Nothing is trimmed to make a value fit, which is
      // why the path with leading spaces is refused.
      EXPECT_EQ(*path, *c.value.string());
    }
  }
  // A missing member can be passed straight in and gives no path.
  EXPECT_EQ(WaitingRead::path(std::nullopt), std::nullopt);
}

TEST(WaitingReadGroup, ReportsFoldsThatDoNotHoldItsItems) {
  ScopedContractRecorder contracts;
  const auto item = [](std::string id) {
    WaitingReadItem made;
    made.id = std::move(id);
    made.title = "T";
    return made;
  };
  const auto fold = [](std::vector<std::string> ids) {
    WaitingReadFold made;
    made.id = "f";
    made.title = "F";
    made.itemIDs = std::move(ids);
    return made;
  };
  const WaitingReadGroup good("g", "G", {item("a"), item("b")}, std::nullopt,
                              {fold({"a"}), fold({"b"})});
  // Violations add up in the recorder, so the good group has to be checked before the broken ones
  // are built.
  EXPECT_THAT(contracts.violations(), IsEmpty());

  const WaitingReadGroup foreign("g", "G", {item("a")}, std::nullopt, {fold({"z"})});
  const WaitingReadGroup twice("g", "G", {item("a")}, std::nullopt, {fold({"a"}), fold({"a"})});
  // The constructor reports the fold that claims a twice but does not remove it. Dropping such
  // folds is left to the reading of the JSON.
  EXPECT_EQ(twice.folds.size(), 2u);
  const auto broken = IsViolation(ContractKind::precondition,
                                  "a fold holds the group's items, each in one fold",
                                  "VeltoClient/waiting_read.cpp");
  // One group has a fold with an unknown item and the other has an item in two folds. Each breaks
  // its own half of the rule, and each is reported once with the same words.
  EXPECT_THAT(contracts.violations(), ElementsAre(broken, broken));
}

}  // namespace
}  // namespace velto
