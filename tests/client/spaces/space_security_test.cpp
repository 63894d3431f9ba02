/*
 * These tests pin how a space-security answer in JSON becomes typed state, and which requests its
 * rows can produce. The answer flows from SpaceSecurityState::read down to groups, rows, facts and
 * unapplied changes, and each level drops entries it can't use instead of failing. Only a missing
 * or unusable "now" or "groups" makes the whole read throw. Facts come from the answer when it
 * states them and are otherwise derived from the rows that are on. The helpers below build small
 * JSON answers, so each table row shows only what matters to it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/velto_error.h"
#include "client/spaces/space_security.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

using Fact = SpaceSecurityFact;

// A row object that is on or off.
std::string row(const std::string& id, bool on) {
  // The id is spliced in unescaped, so it must need no JSON escaping. The label is "L " plus the
  // id, which shows that derived facts take their wording from the id: row("mention", true) yields
  // "When mentioned", not "L mention".
  return R"({"id":")" + id + R"(","label":"L )" + id + R"(","on":)" + (on ? "true" : "false") + "}";
}

// Wraps comma-separated row objects, given without brackets, in one group. An unreadable group
// gives an empty vector, so callers that index the result check its size first.
std::vector<SpaceSecurityGroup> groupsOf(const std::string& rowsJSON) {
  const auto group = SpaceSecurityGroup::read(JSONValue::parse(R"({"id":"g","title":"G","rows":[)" + rowsJSON + "]}"));
  return group ? std::vector<SpaceSecurityGroup>{*group} : std::vector<SpaceSecurityGroup>{};
}

// Flattens each fact to "label = value", so that tables can list plain strings and a mismatch
// prints readably.
std::vector<std::string> valuesOf(const std::vector<Fact>& facts) {
  std::vector<std::string> values;
  for (const auto& fact : facts) values.push_back(fact.label + " = " + fact.value);
  return values;
}

// One large answer mixes good values with padded, mistyped, repeated and incomplete ones, to show
// that a bad part is dropped without harming its neighbours.
TEST(SpaceSecurityState, ReadsAWholeAnswerKeepingTheFirstOfEachGroupAndRow) {
  ScopedContractRecorder contracts;
  const auto state = SpaceSecurityState::read(JSONValue::parse(R"({
    "now":" 2026-01-02 ","name":" Team ","admin":true,"beyondSwitchable":"false",
    "banner":{"tone":"warn","lead":"Careful","plain":" "},
    "match":{"entry":{"id":"e1","name":"Open"},"near":true,"closest":{"id":"e2","differences":"3"}},
    "groups":[
      {"id":"g1","title":"Joining","note":"n","rows":[
        {"id":"mention","label":"When mentioned","on":true,"value":"yes","editable":true,
         "account":{"reach":"mail","keyId":"k1"},"flip":{"opens":true,"to":false,"words":"w"},
         "later":{"label":"LL","words":"LW"},"back":{"to":true,"opens":true},"was":"off"},
        {"id":"mention","label":"Again","on":false},
        {"id":"nolabel"},"junk"]},
      {"id":"g1","title":"Repeated","rows":[]},
      {"id":"g2","rows":[]}],
    "givenToYou":[{"words":" a "},{"words":""},"b"],
    "always":[" x ",3,true],
    "facts":{"comesIn":" Guests ","other":"o"},
    "unapplied":{"name":"Open","ask":{"entry":"e1","draftId":"d1"},
                 "items":[4,{"label":"Mail"},{"label":"Files","message":"No key"},{"message":"m"}]}
  })"), "s1");
  EXPECT_EQ(state.spaceID, "s1");
  EXPECT_EQ(state.name, "Team");
  EXPECT_EQ(state.now, "2026-01-02");
  EXPECT_EQ(state.tone, "warn");
  // The answer has no status, which reads as an empty string, while the blank "plain" below
  // becomes no value at all.
  EXPECT_EQ(state.status, "");
  EXPECT_EQ(state.lead, "Careful");
  EXPECT_EQ(state.plain, std::nullopt);
  EXPECT_TRUE(state.admin);
  EXPECT_TRUE(state.beyondSwitchable);  // only the JSON false turns it off
  // The string "3" is accepted as the number 3. The third member has no counterpart in the JSON
  // and keeps its default of false.
  EXPECT_EQ(state.match, (SpaceSecurityMatch{"e1", "Open", false, true, "e2", 3}));

  // Three groups go in and one comes out: the second g1 repeats an id and g2 has no title.
  ASSERT_EQ(state.groups.size(), 1u);
  EXPECT_EQ(state.groups[0].title, "Joining");
  EXPECT_THAT(state.groups[0].note, Optional(std::string("n")));
  // Of four rows only the first survives: the second repeats its id, the third has no label and
  // the last is not an object.
  ASSERT_EQ(state.groups[0].rows.size(), 1u);
  const SpaceSecurityRow& first = state.groups[0].rows[0];
  // The members are matched by position, so reordering the fields of SpaceSecurityRow changes what
  // this line checks. The empty string after "yes" stands for text the answer doesn't give.
  EXPECT_EQ(first, (SpaceSecurityRow{"mention", "When mentioned", true, "yes", "", true, false, "off",
                                     "mail", "k1", true, false, "w", "LL", "LW", true, true}));

  // Without a panel in the answer, the panel still gets its standard title, and everything else in
  // it is empty.
  EXPECT_EQ(state.panel, (SpaceSecurityPanel{"What people here can do with your Velto", {}, {}, {}, {}, {}}));
  // Words are trimmed, blank ones are dropped, and the bare string "b" is skipped because each
  // entry must be an object.
  EXPECT_THAT(state.given, ElementsAre("a"));
  // A number is accepted as text here, a boolean is not.
  EXPECT_THAT(state.always, ElementsAre("x", "3"));
  EXPECT_THAT(state.facts, ElementsAre(Fact{"Comes in", "Guests"}));  // stated: nothing derived
  ASSERT_TRUE(state.unapplied);
  // The ask names both an entry and a draft, and the entry wins.
  EXPECT_THAT(state.unapplied->ask, Optional(SpaceSecurityAsk::entry("e1")));
  // The number in each item is its index in the original array, not its place among the kept ones:
  // the 4 at index 0 is skipped, so Mail keeps 1. An item without a message gets a standard one,
  // and an item without a label is dropped.
  EXPECT_THAT(state.unapplied->items,
              ElementsAre(SpaceUnapplied::Item{1, "Mail", "It didn't happen."},
                          SpaceUnapplied::Item{2, "Files", "No key"}));
  // Dropping bad parts of an answer is ordinary input handling, not a broken contract.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(SpaceSecurityState, FailsWithoutNowOrGroupsAndDerivesFactsOtherwise) {
  // In turn: no "now", a blank "now", groups that are not an array, no groups, and a root that is
  // not an object.
  for (const char* answer : {R"({"groups":[]})", R"({"now":" ","groups":[]})", R"({"now":"t","groups":{}})",
                             R"({"now":"t"})", "[]"}) {
    SCOPED_TRACE(answer);
    EXPECT_THAT([&] { (void)SpaceSecurityState::read(JSONValue::parse(answer), "s1"); },
                ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_security")));
  }
  // An empty groups array is valid, unlike a missing one. A match that is not an object reads as
  // the default match.
  const auto bare = SpaceSecurityState::read(JSONValue::parse(R"({"now":"t","groups":[],"match":5})"), "s1");
  EXPECT_EQ(bare.name, "this space");
  EXPECT_EQ(bare.tone, "none");
  EXPECT_EQ(bare.match, SpaceSecurityMatch{});
  EXPECT_EQ(bare.unapplied, std::nullopt);
  // With no rows on, the derived facts fall back to their most restrictive wording.
  EXPECT_THAT(valuesOf(bare.facts),
              ElementsAre("Joins in = Stays out", "Reaches = Nothing of yours", "Acts = Can't act for anyone"));

  // A negative count is raised to 0.
  const auto negative = SpaceSecurityMatch::read(JSONValue::parse(R"({"closest":{"differences":-2}})"));
  EXPECT_EQ(negative.closestDifferences, 0);
}

TEST(SpaceSecurityFact, DerivesThreeFactsFromTheRowsThatAreOn) {
  // Reach is listed in a fixed order, calendar before files, even when the rows come the other way
  // round. Follow outranks mention. Without either, the space can't act, even with files_save on.
  // Beyond replaces "This space" as the start of the reach. In the last case the account's reach,
  // not the row's id, brings in the mail.
  const struct {
    const char* name;
    std::string rows;
    std::vector<std::string> facts;
  } cases[] = {
      {"mention, calendar, files, calendar_add",
       row("mention", true) + "," + row("files", true) + "," + row("calendar", true) + "," +
           row("calendar_add", true),
       {"Joins in = When mentioned", "Reaches = This space, and your calendar, your files",
        "Acts = Adds to your calendar. Asks you for anything else"}},
      {"mention alone", row("mention", true),
       {"Joins in = When mentioned", "Reaches = This space only", "Acts = Asks you first"}},
      {"follow and mention", row("mention", true) + "," + row("follow", true),
       {"Joins in = Follows along", "Reaches = This space only", "Acts = Asks you first"}},
      {"both acts", row("mention", true) + "," + row("files_save", true) + "," + row("calendar_add", true),
       {"Joins in = When mentioned", "Reaches = This space only",
        "Acts = Adds to your calendar and saves files. Asks you for anything else"}},
      {"acts without mention", row("files_save", true) + "," + row("mention", false),
       {"Joins in = Stays out", "Reaches = Nothing of yours", "Acts = Can't act for anyone"}},
      {"beyond alone", row("beyond", true),
       {"Joins in = Stays out", "Reaches = Your work and memory", "Acts = Can't act for anyone"}},
      {"beyond and mail", row("beyond", true) + "," + row("mail", true),
       {"Joins in = Stays out", "Reaches = Your work and memory, your mail", "Acts = Can't act for anyone"}},
      {"mail reached by another row",
       R"({"id":"acct","label":"A","on":true,"account":{"reach":"mail"}},{"id":"notes","label":"N"})",
       {"Joins in = Stays out", "Reaches = This space, and your mail", "Acts = Can't act for anyone"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(valuesOf(Fact::facts(groupsOf(c.rows))), c.facts);
  }
}

TEST(SpaceSecurityFact, ReportsAFactWithoutLabelOrValueAndMakesIt) {
  ScopedContractRecorder contracts;
  // The broken precondition is reported, yet the fact is still built as asked, so the caller gets
  // a value either way.
  EXPECT_EQ(Fact::make("", "v"), (Fact{"", "v"}));
  ASSERT_EQ(contracts.violations().size(), 1u);
  EXPECT_THAT(contracts.violations()[0],
              IsViolation(ContractKind::precondition, "a fact says what and how",
                          "VeltoClient/space_security.cpp"));
  // Stated facts come out in a fixed order, reaches before acts, whatever the order of the keys. A
  // blank value is dropped and the number 4 becomes text.
  EXPECT_THAT(Fact::facts(JSONValue::parse(R"({"joins":" ","acts":4,"reaches":"R"})")),
              ElementsAre(Fact{"Reaches", "R"}, Fact{"Acts", "4"}));
  EXPECT_THAT(Fact::facts(JSONValue::parse(R"(["joins"])")), IsEmpty());
}

TEST(SpaceSecurityGroup, DropsActsOnlyBesideARowThatAsksEachTime) {
  // The acts row goes although it is on, and the neighbour that displaces it may be off, like
  // send, or on, like spend_delete_access. Kept rows stay in their original order.
  const struct {
    const char* name;
    std::string rows;
    std::vector<std::string> kept;
  } cases[] = {
      {"send and acts", row("acts", true) + "," + row("send", false), {"send"}},
      {"acts alone", row("acts", true), {"acts"}},
      {"spend_delete_access", row("spend_delete_access", true) + "," + row("acts", false),
       {"spend_delete_access"}},
      {"other rows", row("acts", true) + "," + row("mention", true), {"acts", "mention"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto groups = groupsOf(c.rows);
    ASSERT_EQ(groups.size(), 1u);
    std::vector<std::string> kept;
    for (const auto& r : groups[0].rows) kept.push_back(r.id);
    EXPECT_EQ(kept, c.kept);
  }
  // The rule looks at one group only.
  const auto state = SpaceSecurityState::read(JSONValue::parse(
      R"({"now":"t","groups":[{"id":"a","title":"A","rows":[)" + row("send", false) +
      R"(]},{"id":"b","title":"B","rows":[)" + row("acts", true) + "]}]}"), "s1");
  ASSERT_EQ(state.groups.size(), 2u);
  // Group a holds send, but acts in group b stays. Using at() makes an emptied group fail the test
  // instead of reading past the end.
  EXPECT_EQ(state.groups[1].rows.at(0).id, "acts");
}

TEST(SpaceSecurityRow, FlipsAndPutsBackPlainAndAccountRows) {
  // Dereferences the result unchecked, so it may be given only JSON with a usable id and label.
  const auto rowOf = [](const std::string& json) {
    return *SpaceSecurityRow::read(JSONValue::parse(json));
  };
  // This account has no keyId, so the row is handled like a plain one: its asks name the row id,
  // and putting back is a reset.
  const auto plain = rowOf(R"({"id":"files","label":"Files","on":true,"account":{"reach":"files"}})");
  EXPECT_EQ(plain.flip(true), SpaceSecurityAsk::set("files", true));
  EXPECT_EQ(plain.putBack(), SpaceSecurityAsk::reset("files"));

  // Putting back an account row uses back.to when present, otherwise the opposite of the current
  // state. On gives false, off gives true, and an absent "on" counts as off. In the last row
  // back.to is true, so the ask is true although the row is already on.
  const struct {
    const char* name;
    const char* json;
    SpaceSecurityAsk flipOff;
    SpaceSecurityAsk putBack;
  } accounts[] = {
      {"on, no back", R"({"id":"r","label":"A","on":true,"account":{"reach":"mail","keyId":"k"}})",
       SpaceSecurityAsk::account("mail", "k", false), SpaceSecurityAsk::account("mail", "k", false)},
      {"off, no back", R"({"id":"r","label":"A","on":false,"account":{"reach":"mail","keyId":"k"}})",
       SpaceSecurityAsk::account("mail", "k", false), SpaceSecurityAsk::account("mail", "k", true)},
      {"on absent", R"({"id":"r","label":"A","account":{"reach":"mail","keyId":"k"}})",
       SpaceSecurityAsk::account("mail", "k", false), SpaceSecurityAsk::account("mail", "k", true)},
      {"back to on", R"({"id":"r","label":"A","on":true,"back":{"to":true},"account":{"reach":"m","keyId":"k"}})",
       SpaceSecurityAsk::account("m", "k", false), SpaceSecurityAsk::account("m", "k", true)},
  };
  for (const auto& c : accounts) {
    SCOPED_TRACE(c.name);
    const auto account = rowOf(c.json);
    // flip sends the value it is given rather than toggling, so a row that is already off still
    // asks for false.
    EXPECT_EQ(account.flip(false), c.flipOff);
    EXPECT_EQ(account.putBack(), c.putBack);
  }

  // A row asks each time only if "on" is explicitly false, it isn't editable and its id is one of
  // certain ids. Leaving "on" out is not the same as false here, unlike in putBack.
  const struct {
    const char* json;
    bool asks;
  } eachTime[] = {
      {R"({"id":"send","label":"S","on":false})", true},
      {R"({"id":"send","label":"S"})", false},
      {R"({"id":"send","label":"S","on":false,"editable":true})", false},
      {R"({"id":"start_work","label":"S","on":false})", true},
      {R"({"id":"mention","label":"S","on":false})", false},
  };
  for (const auto& c : eachTime) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(rowOf(c.json).asksEachTime(), c.asks);
  }
  EXPECT_EQ(SpaceSecurityRow::read(JSONValue::parse(R"({"id":"r","label":" "})")), std::nullopt);
}

TEST(SpaceUnapplied, NeedsANameAndAsksForADraftWithoutVersion) {
  // A default reference, holding no value, reads as nothing unapplied. So do an object without a
  // name and a bare string.
  EXPECT_EQ(SpaceUnapplied::read(JSONValueRef()), std::nullopt);
  EXPECT_EQ(SpaceUnapplied::read(JSONValue::parse(R"({"items":[{"label":"x"}]})")), std::nullopt);
  EXPECT_EQ(SpaceUnapplied::read(JSONValue::parse(R"("Open")")), std::nullopt);
  // With no entry to prefer, the draft id decides the ask. Items that are not an array read as
  // none.
  const auto draft = SpaceUnapplied::read(JSONValue::parse(R"({"name":"Mine","ask":{"draftId":"d1"},"items":{}})"));
  ASSERT_TRUE(draft);
  EXPECT_THAT(draft->ask, Optional(SpaceSecurityAsk::draft("d1")));
  EXPECT_THAT(draft->items, IsEmpty());
  // A blank entry and no draft leave nothing to ask for, but the name alone is enough to keep the
  // record.
  const auto noAsk = SpaceUnapplied::read(JSONValue::parse(R"({"name":"Mine","ask":{"entry":" "}})"));
  ASSERT_TRUE(noAsk);
  EXPECT_EQ(noAsk->ask, std::nullopt);
}

}  // namespace
}  // namespace velto
