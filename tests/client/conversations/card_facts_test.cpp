/*
 * Checks the small facts read for a card: who wrote it, how it was closed, and which run and board
 * item it belongs to. The readers return nullopt when nothing usable is left, but differ in what
 * they forgive: some fields are shortened or skipped, while a bad id refuses the whole value.
 * Building a CardRun directly is different again, since a broken rule is reported to the contract
 * recorder and the value is kept.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/card_closure.h"
#include "client/conversations/card_provenance.h"
#include "client/conversations/card_run.h"
#include "client/core/velto_time.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

TEST(CardProvenance, ReadsWhatIsThere) {
  // The fields are writer, device and profile. One of them is enough for a result, and an object
  // with none gives nullopt.
  EXPECT_EQ(CardProvenance::read(JSONValue::parse(R"({"device":" Mac "})")),
            (CardProvenance{std::nullopt, "Mac", std::nullopt}));
  EXPECT_EQ(CardProvenance::read(JSONValue::parse(R"({})")), std::nullopt);
  EXPECT_EQ(CardProvenance::read(JSONValue::parse(
                R"({"caller":{"kind":"system"},"profile":"p"})")),
            (CardProvenance{"Velto", std::nullopt, "p"}));
}

// A slug is shown with one leading "@", wherever the input had it, so "ops@" becomes "@ops". The
// sequence may be a number or a numeric text, and the fraction 1.5 just loses the "#" part. A
// session id is cut to its first 12 characters. An unlisted kind is shown as its own trimmed text.
TEST(CardProvenance, WriterByKind) {
  struct Case {
    const char *json;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {R"({"kind":"staff_cycle","slug":"@ops","cycleSeq":"12"})", "@ops#12"},
      {R"({"kind":"staff_cycle","cycleSeq":3})", "an agent#3"},
      {R"({"kind":"staff_cycle","slug":"ops@","cycleSeq":1.5})", "@ops"},
      {R"({"kind":"agent_session","agentSessionId":"0f8fad5b-d9cb-469f-a165-70867728950e"})",
       "session 0f8fad5b-d9c"},
      {R"({"kind":"agent_session"})", "a session"},
      {R"({"kind":"account"})", "your account"},
      {R"({"kind":"system"})", "Velto"},
      {R"({"kind":" robot "})", "robot"},
      {R"({"kind":""})", std::nullopt},
      {R"("system")", std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(CardProvenance::writer(JSONValue::parse(c.json)), c.expected);
  }
}

TEST(CardClosure, ReadsBoardCardAndFallbacks) {
  // A long answer is cut and not refused: 300 characters become 200.
  const std::string answer(300, 'a');
  const auto onlyAnswer =
      CardClosure::read(JSONValue::parse(R"({"answer":")" + answer + R"("})"));
  ASSERT_TRUE(onlyAnswer);
  EXPECT_EQ(onlyAnswer->answer, std::string(200, 'a'));
  // A title alone says nothing about closing, so there is no closure.
  EXPECT_EQ(CardClosure::read(JSONValue::parse(R"({"title":"x"})")),
            std::nullopt);

  // The board state's "yesterday" is not a time, so the time falls back to settledAt while the
  // event and actor still come from the board state.
  const auto closure = CardClosure::read(JSONValue::parse(
      R"({"board_state":{"event":"done","actor":"me","at":"yesterday"},)"
      R"("settledAt":"2024-05-01T10:20:30Z","cleared_by_velto":{"item":"card:abc","words":" Done "}})"));
  ASSERT_TRUE(closure);
  EXPECT_EQ(closure->event, "done");
  EXPECT_EQ(closure->actor, "me");
  EXPECT_EQ(closure->at, VeltoTime::date("2024-05-01T10:20:30Z"));
  EXPECT_EQ(closure->cleared, (CardCleared{"card:abc", "Done"}));

  // "boardState" present (even empty) hides "board_state".
  const auto hidden = CardClosure::read(
      JSONValue::parse(R"({"boardState":{},"board_state":{"event":"done"}})"));
  EXPECT_EQ(hidden, std::nullopt);
}

// The item must be "card:" or "question:" followed by up to 300 characters without spaces, and
// unlike the words it is not trimmed. In the raw string the \n is a JSON escape, so that case
// really holds a line break after parsing.
TEST(CardCleared, ItemAndWordsRules) {
  struct Case {
    std::string json;
    bool read;
  };
  const Case cases[] = {
      {R"({"item":"question:q1","words":"ok"})", true},
      {R"({"item":"card:)" + std::string(300, 'x') + R"(","words":"ok"})",
       true},
      {R"({"item":"card:)" + std::string(301, 'x') + R"(","words":"ok"})",
       false},
      {R"({"item":"card:a","words":"line\nbreak"})", false},
      {R"({"item":"task:a","words":"ok"})", false},
      {R"({"item":"card:a b","words":"ok"})", false},
      {R"({"item":" card:a","words":"ok"})", false},
      {R"({"item":"card:","words":"ok"})", false},
      {R"({"item":"card:a","words":"  "})", false},
      {R"({"item":"card:a","words":")" + std::string(401, 'w') + R"("})",
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(CardCleared::read(JSONValue::parse(c.json)).has_value(), c.read);
  }
}

TEST(CardRun, ReadsIdAndNumber) {
  // When both are present, cycleId is preferred to id.
  EXPECT_EQ(
      CardRun::read(JSONValue::parse(R"({"cycleId":"c1","id":"x","seq":4})")),
      (CardRun{"c1", 4}));
  // An unreadable sequence costs only the number.
  EXPECT_EQ(CardRun::read(JSONValue::parse(R"({"id":"c2","seq":"x"})")),
            (CardRun{"c2", std::nullopt}));
  // The choice between the two keys is made before the text is checked, so a blank cycleId refuses
  // the run even with a good id beside it.
  EXPECT_EQ(CardRun::read(JSONValue::parse(R"({"cycleId":" ","id":"c3"})")),
            std::nullopt);
  EXPECT_EQ(CardRun::read(JSONValue::parse(R"({"id":")" +
                                           std::string(201, 'r') + R"("})")),
            std::nullopt);
}

TEST(CardBoard, ReadsIDs) {
  const std::string space = "01HZX3K8Q9V7T6S5R4P3N2M1KJ";
  struct Case {
    std::string json;
    std::optional<CardBoard> expected;
  };
  const Case cases[] = {
      {R"({"spaceId":")" + space +
           R"(","itemId":"0F8FAD5B-D9CB-469F-A165-70867728950E"})",
       CardBoard{space, "0f8fad5b-d9cb-469f-a165-70867728950e"}},
      {R"({"space_id":")" + space +
           R"(","item_id":"0f8fad5b-d9cb-469f-a165-70867728950e"})",
       CardBoard{space, "0f8fad5b-d9cb-469f-a165-70867728950e"}},
      {R"({"spaceId":"01HZX3K8Q9V7T6S5R4P3N2M1KI","itemId":"0f8fad5b-d9cb-469f-a165-70867728950e"})",
       std::nullopt},
      {R"({"spaceId":")" + space + R"(","itemId":"item-1"})", std::nullopt},
      {R"({"spaceId":"01hzx3k8q9v7t6s5r4p3n2m1kj","itemId":"0f8fad5b-d9cb-469f-a165-70867728950e"})",
       std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(CardBoard::make(JSONValue::parse(c.json)), c.expected);
  }
}

// The base fixture supplies the `contracts` recorder used below.
class CardRunContracts : public ContractRecorderTest {};

TEST_F(CardRunContracts, EmptyIdIsReportedAndKept) {
  const CardRun run("", 1);
  EXPECT_EQ(run.id, "");
  // This has to be an ASSERT, because the next line indexes the first violation.
  ASSERT_EQ(contracts.violations().size(), 1u);
  EXPECT_EQ(contracts.violations()[0].message(), "a run is named by its id");
}

} // namespace
} // namespace velto
