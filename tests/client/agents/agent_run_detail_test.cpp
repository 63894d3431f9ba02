/*
 * Decodes the detail page of one agent run and the smaller records in it: occurrences, effects and
 * the reply to an undo. The same fact may sit at the top level, in the run object or in its cycle,
 * so many cases test which place wins and whether a blank, null or wrongly typed value hides the
 * next one. Lists drop bad entries, while a wrong required shape throws DecodingError.
 */
#include "client/agents/agent_run_detail.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/core/stored_form.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

AgentRunDetail decode(const std::string& json) { return StoredForm::decodeJSON<AgentRunDetail>(json); }

TEST(AgentRunDetail, TakesTheRunFromItsCycleAndTheRestFromTheRunObject) {
  // The summary shows the search order: the top-level "\n" and the run's "  " are both blank, so
  // the cycle's " third " is used, trimmed. "filed" is likewise found in the cycle. The occurrence
  // with an empty id and the item with a blank title are dropped, and three proposals become a
  // question count of 3.
  const AgentRunDetail detail = decode(R"({
      "run":{"cycle":{"cycleId":"c1","state":"running","summary":" third ","filed":[{}]},
             "summary":"  ","occurrences":[{"id":"o1","sourceKind":"mail"},{"id":"","sourceKind":"mail"}],
             "items":[{"itemId":"i1","title":" Fix "},{"id":"i2","title":" "}],
             "proposals":[1,2,3],"report":{"outcome":" done "},"startReceipt":{"at":1},
             "live":{"events":[{"kind":"activity","text":"Working"}]}},
      "effects":null,"effectsCursor":"e2","summary":"\n"})");
  EXPECT_EQ(detail.run.id, "c1");
  EXPECT_EQ(detail.occurrences.size(), 1u);
  EXPECT_THAT(detail.items, ElementsAre(AgentRunItem{"i1", "Fix", std::nullopt, std::nullopt}));
  EXPECT_EQ(detail.questions, 3);
  EXPECT_EQ(detail.report, (AgentRunReport{"done", std::nullopt}));
  // Null effects read as an empty list; an object in that place would throw.
  EXPECT_THAT(detail.effects, IsEmpty());
  EXPECT_EQ(detail.effectsCursor, "e2");
  EXPECT_EQ(detail.startReceipt, JSONValue::parse(R"({"at":1})"));
  EXPECT_EQ(detail.live.events.size(), 1u);
  EXPECT_EQ(detail.summary, "third");
  ASSERT_TRUE(detail.filed.has_value());
  EXPECT_EQ(detail.filed->size(), 1u);
  EXPECT_EQ(detail.log, std::nullopt);
  EXPECT_EQ(detail.boardItem, std::nullopt);
}

TEST(AgentRunDetail, ChoosesAmongItsCandidates) {
  const std::string long700(700, 's');
  // Each row carries its own check because the rows look at different members. A blank top-level
  // report hides the run's report, but a null one doesn't. The board item cases differ by the
  // length of the space id: 25 characters drop the item, 26 keep it.
  const struct {
    const char* name;
    std::string json;
    std::function<void(const AgentRunDetail&)> check;
  } cases[] = {
      {"a top-level report of blank text hides the run's",
       R"({"run":{"id":"r","report":"kept"},"report":" "})",
       [](const AgentRunDetail& d) { EXPECT_EQ(d.report, std::nullopt); }},
      {"a top-level text report is markdown only", R"({"run":{"id":"r"},"report":" # Done "})",
       [](const AgentRunDetail& d) { EXPECT_EQ(d.report, (AgentRunReport{std::nullopt, "# Done"})); }},
      {"a null top-level report counts as missing", R"({"run":{"id":"r","report":"x"},"report":null})",
       [](const AgentRunDetail& d) { EXPECT_EQ(d.report, (AgentRunReport{std::nullopt, "x"})); }},
      {"a summary is cut to 600", R"({"run":{"id":"r","summary":")" + long700 + R"("}})",
       [&](const AgentRunDetail& d) { EXPECT_EQ(d.summary, long700.substr(0, 600)); }},
      {"an object filed and an empty list give an empty list", R"({"run":{"id":"r","filed":[]},"filed":{}})",
       [](const AgentRunDetail& d) { EXPECT_EQ(d.filed, std::vector<AgentRunFiled>{}); }},
      {"no filed list gives none", R"({"run":{"id":"r"}})",
       [](const AgentRunDetail& d) { EXPECT_EQ(d.filed, std::nullopt); }},
      {"a board item of a 25-character space is dropped",
       R"({"run":{"id":"r"},"boardItem":{"spaceId":"0123456789012345678901234","item":{}}})",
       [](const AgentRunDetail& d) { EXPECT_EQ(d.boardItem, std::nullopt); }},
      {"a board item reads with its space",
       R"({"run":{"id":"r"},"boardItem":{"spaceId":"01234567890123456789012345","personal":true,
           "item":{"id":"6f1c2b7e-8d4a-4c3b-9e2f-1a2b3c4d5e6f","number":4,"title":"Fix","needs":"x","state":"open"}}})",
       [](const AgentRunDetail& d) {
         // ASSERT_TRUE leaves just this lambda when it fails, which is enough to keep the lines
         // below from reading an empty optional.
         ASSERT_TRUE(d.boardItem.has_value());
         EXPECT_EQ(d.boardItem->spaceID, "01234567890123456789012345");
         EXPECT_TRUE(d.boardItem->personal);
       }},
      {"a cursor of 501 characters ends the paging",
       R"({"run":{"id":"r"},"effectsCursor":")" + std::string(501, 'c') + R"("})",
       [](const AgentRunDetail& d) { EXPECT_EQ(d.effectsCursor, std::nullopt); }},
      {"a cursor of 500 characters is kept", R"({"run":{"id":"r"},"effectsCursor":")" + std::string(500, 'c') + R"("})",
       [](const AgentRunDetail& d) { EXPECT_EQ(d.effectsCursor, std::string(500, 'c')); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(decode(c.json));
  }
}

TEST(AgentRunDetail, FailsOnlyOnItsRequiredShape) {
  // The run must be there and have an id. Effects and the cursor may be missing, but a value of
  // the wrong type throws, unlike a text cursor that is too long, which is dropped.
  for (const char* json : {R"([])", R"({})", R"({"run":{"state":"running"}})", R"({"run":{"id":"r"},"effects":{}})",
                           R"({"run":{"id":"r"},"effectsCursor":5})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)decode(json), DecodingError);
  }
}

TEST(AgentRunOccurrence, ReadsWhoItCameFrom) {
  // occurrenceId wins over id, a caller's slug gets an "@" in front, and a missing state becomes
  // "delivered".
  const auto slug = AgentRunOccurrence::read(JSONValue::parse(
      R"({"occurrenceId":"o1","id":"x","sourceKind":"mail","caller":{"slug":"ann","kind":"person"},
          "local":{"display":"9:00"},"dueAt":"2026-03-01T10:15:30Z"})"));
  ASSERT_TRUE(slug.has_value());
  EXPECT_EQ(slug->id, "o1");
  EXPECT_EQ(slug->from, "@ann");
  EXPECT_EQ(slug->fromKind, "person");
  EXPECT_EQ(slug->state, "delivered");
  EXPECT_EQ(slug->localTime, "9:00");
  EXPECT_TRUE(slug->dueAt.has_value());
  // The blank display name hides the label "Ann" instead of falling back to it, so there is no
  // sender.
  const auto blank = AgentRunOccurrence::read(JSONValue::parse(
      R"({"id":"o2","sourceKind":"mail","state":"held","caller":{"display":" ","label":"Ann"}})"));
  ASSERT_TRUE(blank.has_value());
  EXPECT_EQ(blank->from, std::nullopt);
  EXPECT_EQ(blank->state, "held");
  EXPECT_EQ(AgentRunOccurrence::read(JSONValue::parse(R"({"id":"o3","sourceKind":""})")), std::nullopt);
}

TEST(AgentEffect, FillsItsDefaults) {
  // The last value is the id to undo with: the decisionId if there is one, else the effect's own
  // id when undoable is true, as for e2. A missing kind becomes "other", and a missing summary is
  // the kind with its underscores as spaces. The summary is trimmed but the target is not. For e5
  // the unreadable occurredAt hides the valid "at", so no time is set.
  const struct {
    const char* json;
    AgentEffect effect;
  } cases[] = {
      {R"({"id":"e1","kind":"sent_a_mail"})", {"e1", "sent_a_mail", "sent a mail", std::nullopt, std::nullopt, std::nullopt}},
      {R"({"effectId":"e2","undoable":true})", {"e2", "other", "other", std::nullopt, std::nullopt, "e2"}},
      {R"({"id":"e3","undoable":false,"summary":" Filed "})", {"e3", "other", "Filed", std::nullopt, std::nullopt, std::nullopt}},
      {R"({"id":"e4","undo":{"decisionId":"d9"},"undoable":true,"target":" t "})", {"e4", "other", "other", " t ", std::nullopt, "d9"}},
      {R"({"id":"e5","occurredAt":"no time","at":"2026-03-01T10:15:30Z"})", {"e5", "other", "other", std::nullopt, std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(AgentEffect::read(JSONValue::parse(c.json)), c.effect);
  }
  EXPECT_EQ(AgentEffect::read(JSONValue::parse(R"({"kind":"x"})")), std::nullopt);
}

TEST(AgentUndo, DecodesStrictly) {
  // Unlike the lenient readers above, this one throws when "reversed" is missing or the note is
  // not text, so a broken reply can't pass for a finished undo.
  EXPECT_EQ(StoredForm::decodeJSON<AgentUndo>(R"({"reversed":true,"note":"Done"})"), (AgentUndo{true, "Done"}));
  EXPECT_THROW((void)StoredForm::decodeJSON<AgentUndo>(R"({"note":"x"})"), DecodingError);
  EXPECT_THROW((void)StoredForm::decodeJSON<AgentUndo>(R"({"reversed":true,"note":1})"), DecodingError);
}

}  // namespace
}  // namespace velto
