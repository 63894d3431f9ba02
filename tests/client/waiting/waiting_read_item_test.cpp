/*
 * Checks how a waiting item and its parts are read from JSON: who it is from, its card, its place
 * and its org. An id and a title are required, and without them the item is refused. Other parts
 * are judged on their own, so one that does not read is left out or falls back while the item
 * stays. Bad JSON records no contract violation where that is checked; building an org directly
 * from bad values does.
 */
#include "client/waiting/waiting_read_item.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/velto_time.h"
#include "tests/client/waiting/waiting_test_json.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::jsonArray;
using testing::toolActionJSON;
using Kind = WaitingReadWho::Kind;

// Nullopt means the item as a whole was refused, not that some part of it was left out.
std::optional<WaitingReadItem> itemOf(const std::string& json) {
  return WaitingReadItem::read(JSONValue::parse(json));
}

TEST(WaitingReadItem, ReadsEveryMemberOfAFullItem) {
  ScopedContractRecorder contracts;
  // Many texts are padded with spaces to show that they come back trimmed. The other tests leave
  // members out or break them one at a time, so this is the place to add a new member in its
  // working form.
  const auto item = itemOf(
      R"({"id":" card:c1 ","title":" Lunch on Friday? ","kind":" card ",)"
      R"("who":{"kind":"person","name":" Ada "},"detail":" At noon ",)"
      R"("at":"2024-05-01T10:20:30Z","href":"/cards/c1","actions":[)" +
      toolActionJSON("Yes") +
      R"(],"card":{"pill":" Invite ","asked":"Join?","tone":"warn","quote":" Bring cake ",)"
      R"("lines":["One"," ",7,"Two"]},"heldUntil":"2024-05-01T10:21:00Z","counted":true,)"
      R"("place":{"conversationId":" c-1 ","discussionId":"d-1","rowKey":"person:ada"},)"
      R"("dueAt":"2024-05-02T09:00:00+02:00","org":{"id":"org-1","name":" Acme "},)"
      R"("why":" You were asked "})");
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(item->id, "card:c1");
  EXPECT_EQ(item->title, "Lunch on Friday?");
  EXPECT_EQ(item->kind, "card");
  EXPECT_EQ(item->who, (WaitingReadWho{"Ada", Kind::person}));
  EXPECT_EQ(item->detail, "At noon");
  EXPECT_EQ(item->at, VeltoTime::date("2024-05-01T10:20:30Z"));
  EXPECT_EQ(item->href, "/cards/c1");
  ASSERT_EQ(item->actions.size(), 1u);
  EXPECT_EQ(item->actions[0].label, "Yes");
  ASSERT_TRUE(item->card.has_value());
  EXPECT_EQ(item->card->pill, "Invite");
  EXPECT_EQ(item->card->asked, "Join?");
  EXPECT_TRUE(item->card->warn);
  EXPECT_EQ(item->card->quote, "Bring cake");
  // Four entries were sent; the blank one and the number are skipped, and the others move up.
  EXPECT_THAT(item->card->lines, ElementsAre("One", "Two"));
  EXPECT_EQ(item->heldUntil, VeltoTime::date("2024-05-01T10:21:00Z"));
  EXPECT_TRUE(item->counted);
  EXPECT_EQ(item->place, (WaitingReadPlace{"c-1", "d-1", "person:ada"}));
  // Times with an offset are compared as moments: 09:00 at +02:00 is 07:00 UTC.
  EXPECT_EQ(item->dueAt, VeltoTime::date("2024-05-02T07:00:00Z"));
  EXPECT_EQ(item->org, WaitingReadOrg("org-1", "Acme"));
  EXPECT_EQ(item->why, "You were asked");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WaitingReadItem, NeedsAnIDAndATitle) {
  // Each is one character over its limit: an id may have 400 characters and a title 2000.
  const std::string long401(401, 'i');
  const std::string long2001(2001, 't');
  for (const std::string& json :
       {std::string(R"({"title":"T"})"), std::string(R"({"id":"a"})"),
        std::string(R"({"id":" ","title":"T"})"), std::string(R"({"id":7,"title":"T"})"),
        R"({"id":")" + long401 + R"(","title":"T"})",
        R"({"id":"a","title":")" + long2001 + R"("})", std::string(R"("a")"),
        std::string("null")}) {
    // The trace is cut to 40 characters, because the longest case would otherwise put more than
    // 2000 into a failure message.
    SCOPED_TRACE(json.substr(0, 40));
    EXPECT_EQ(itemOf(json), std::nullopt);
  }
  // substr(1) drops one character, which puts both texts exactly on their limits. Together with
  // the refusals above this pins the bounds from both sides.
  EXPECT_TRUE(itemOf(R"({"id":")" + long401.substr(1) + R"(","title":")" +
                     long2001.substr(1) + R"("})")
                  .has_value());
}

TEST(WaitingReadItem, FallsBackForItsLenientMembers) {
  ScopedContractRecorder contracts;
  // An item counts unless counted is the boolean false; the string "no" leaves it counted. An item
  // that is not counted also loses its place, even a valid one. A who that is not an object gives
  // an empty who, and an unknown kind, including "Velto" with a capital, becomes other and keeps
  // the name. An item kind of 81 characters is dropped to an empty string, not cut to 80.
  const struct {
    const char* name;
    std::string members;
    bool counted;
    bool hasPlace;
    std::string kind;
    WaitingReadWho who;
  } cases[] = {
      {"uncounted with a place", R"("counted":false,"place":{"conversationId":"c1"})", false,
       false, "", {}},
      {"counted as a string", R"("counted":"no","place":{"conversationId":"c1"})", true, true,
       "", {}},
      {"no kind, who a string", R"("who":"Ada")", true, false, "", {}},
      {"who kind velto", R"("who":{"kind":"velto"})", true, false, "", {"", Kind::velto}},
      {"who kind Velto", R"("who":{"kind":"Velto","name":"V"})", true, false, "",
       {"V", Kind::other}},
      {"who kind connection", R"("who":{"kind":"connection"})", true, false, "",
       {"", Kind::connection}},
      {"who kind a number", R"("who":{"kind":1,"name":"N"})", true, false, "",
       {"N", Kind::other}},
      {"a kind of 81", R"("kind":")" + std::string(81, 'k') + R"(")", true, false, "", {}},
      {"a kind of 80", R"("kind":")" + std::string(80, 'k') + R"(")", true, false,
       std::string(80, 'k'), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto item = itemOf(R"({"id":"a","title":"T",)" + c.members + "}");
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->counted, c.counted);
    EXPECT_EQ(item->place.has_value(), c.hasPlace);
    EXPECT_EQ(item->kind, c.kind);
    EXPECT_EQ(item->who, c.who);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WaitingReadItem, LeavesOutPartsThatDoNotRead) {
  // Each part fails for its own reason: the detail and why are blank, the times are not readable
  // as dates, and href lacks its leading slash. The card has a pill but no asked, the conversation
  // id contains a space, and the org id starts with one. None of this costs the item itself.
  const auto item = itemOf(
      R"({"id":"a","title":"T","detail":"  ","at":"yesterday","href":"chat/a",)"
      R"("card":{"pill":"P"},"heldUntil":5,"place":{"conversationId":"c 1"},"dueAt":"",)"
      R"("org":{"id":" org-1","name":"Acme"},"why":"   ","actions":[{"label":"No way"}]})");
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(item->detail, std::nullopt);
  EXPECT_EQ(item->at, std::nullopt);
  EXPECT_EQ(item->href, std::nullopt);
  EXPECT_EQ(item->card, std::nullopt);
  EXPECT_EQ(item->heldUntil, std::nullopt);
  EXPECT_EQ(item->place, std::nullopt);
  EXPECT_EQ(item->dueAt, std::nullopt);
  EXPECT_EQ(item->org, std::nullopt);
  EXPECT_EQ(item->why, std::nullopt);
  // The action has a label but neither a page nor a tool, so it is left out and the list is empty.
  EXPECT_THAT(item->actions, IsEmpty());
}

TEST(WaitingReadItem, ReadsTheFirstTwentyActionsAndSixCardLines) {
  // One entry more than each bound: 21 actions and 7 lines. The surplus is cut from the end and
  // the rest is kept. The bound of 20 belongs to items; a fold keeps only 10 actions.
  const auto item = itemOf(
      R"({"id":"a","title":"T","actions":)" +
      jsonArray(21, [](int i) { return toolActionJSON("A" + std::to_string(i)); }) +
      R"(,"card":{"pill":"P","asked":"Q","tone":"Warn","lines":)" +
      jsonArray(7, [](int i) { return "\"L" + std::to_string(i) + "\""; }) + "}}");
  ASSERT_TRUE(item.has_value());
  ASSERT_EQ(item->actions.size(), 20u);
  EXPECT_EQ(item->actions.back().label, "A19");
  ASSERT_TRUE(item->card.has_value());
  EXPECT_THAT(item->card->lines, ElementsAre("L0", "L1", "L2", "L3", "L4", "L5"));
  // The tone matches by exact case, so "Warn" does not warn.
  EXPECT_FALSE(item->card->warn);
}

TEST(WaitingReadPlace, KeepsOnlyTheProductRowOrAPlaceableRowKey) {
  // The conversation id decides whether there is a place at all: whitespace inside it or more than
  // 210 characters refuses the place. The row key only decides about itself: "velto" in that exact
  // case, or a key such as space:s-1 or agent:a1, is kept, and guest:g1 is dropped while the place
  // stays. The row key and the discussion id are trimmed before they are judged.
  const struct {
    const char* name;
    std::string json;
    std::optional<WaitingReadPlace> place;
  } cases[] = {
      {"product row", R"({"conversationId":"c1","rowKey":"velto"})",
       WaitingReadPlace{"c1", std::nullopt, "velto"}},
      {"space", R"({"conversationId":"c1","rowKey":"space:s-1"})",
       WaitingReadPlace{"c1", std::nullopt, "space:s-1"}},
      {"agent", R"({"conversationId":"c1","rowKey":" agent:a1 "})",
       WaitingReadPlace{"c1", std::nullopt, "agent:a1"}},
      {"guest key dropped, place kept", R"({"conversationId":"c1","rowKey":"guest:g1"})",
       WaitingReadPlace{"c1", std::nullopt, std::nullopt}},
      {"capital Velto dropped", R"({"conversationId":"c1","rowKey":"Velto"})",
       WaitingReadPlace{"c1", std::nullopt, std::nullopt}},
      {"space inside the conversation", R"({"conversationId":"c 1","rowKey":"velto"})",
       std::nullopt},
      {"newline inside the conversation", R"({"conversationId":"c\n1"})", std::nullopt},
      {"conversation of 210", R"({"conversationId":")" + std::string(210, 'c') + R"("})",
       WaitingReadPlace{std::string(210, 'c'), std::nullopt, std::nullopt}},
      {"conversation of 211", R"({"conversationId":")" + std::string(211, 'c') + R"("})",
       std::nullopt},
      {"a discussion", R"({"conversationId":"c1","discussionId":" d1 "})",
       WaitingReadPlace{"c1", "d1", std::nullopt}},
      {"not an object", R"("c1")", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WaitingReadPlace::read(JSONValue::parse(c.json)), c.place);
  }
}

TEST(WaitingReadOrg, ReadsAnOrgByItsUntrimmedID) {
  ScopedContractRecorder contracts;
  // The name is trimmed but the id is taken as it stands, so " Acme " becomes "Acme" while " o1"
  // below is refused and not repaired.
  EXPECT_EQ(WaitingReadOrg::read(JSONValue::parse(R"({"id":"o1","name":" Acme "})")),
            WaitingReadOrg("o1", "Acme"));
  // Both members must be strings with something in them, and the id may contain no space. Failing
  // either, there is no org rather than half of one.
  for (const char* json : {R"({"id":" o1","name":"Acme"})", R"({"id":"o 1","name":"Acme"})",
                           R"({"id":"","name":"Acme"})", R"({"id":"o1"})",
                           R"({"id":"o1","name":"  "})", R"({"id":1,"name":"Acme"})"}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(WaitingReadOrg::read(JSONValue::parse(json)), std::nullopt);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());

  (void)WaitingReadOrg(" o1", "");
  // Here the constructor checks its two arguments separately, so a padded id and an empty name
  // give two violations, the id's first. The recorder was checked for being empty before the call,
  // so both must come from it.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "an org by its id",
                                      "VeltoClient/waiting_read_item.cpp"),
                          IsViolation(ContractKind::precondition, "words to show",
                                      "VeltoClient/waiting_read_item.cpp")));
}

}  // namespace
}  // namespace velto
