/*
 * Decodes pages of agent runs and wake replies from JSON text through StoredForm, then compares
 * the fields. Top-level members of the wrong type must throw DecodingError, while a list entry or
 * nested run that lacks a usable id is dropped quietly.
 */
#include "client/agents/agent_run_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;

TEST(AgentRunPage, ReadsRunsOrCyclesAndTheCursor) {
  const auto fromCycles = StoredForm::decodeJSON<AgentRunPage>(
      R"({"cycles":[{"cycleId":"c1"},{"id":""},{"runId":"c2"}],"nextCursor":"n2"})");
  EXPECT_THAT(fromCycles.runs, ElementsAre(Field(&AgentRun::id, "c1"), Field(&AgentRun::id, "c2")));
  EXPECT_EQ(fromCycles.next, "n2");

  // A present "runs" wins over "cycles" even when empty, and "next" wins over "nextCursor" and
  // keeps its spaces.
  const auto emptyRuns = StoredForm::decodeJSON<AgentRunPage>(
      R"({"runs":[],"cycles":[{"id":"c1"}],"next":" n1 ","nextCursor":"n2"})");
  EXPECT_THAT(emptyRuns.runs, IsEmpty());
  EXPECT_EQ(emptyRuns.next, " n1 ");

  // Null counts as absent here, so the reader falls back to "cycles".
  const auto nullRuns =
      StoredForm::decodeJSON<AgentRunPage>(R"({"runs":null,"cycles":[{"id":"c1"}],"next":null})");
  EXPECT_THAT(nullRuns.runs, ElementsAre(Field(&AgentRun::id, "c1")));
  EXPECT_EQ(nullRuns.next, std::nullopt);
  EXPECT_EQ(StoredForm::decodeJSON<AgentRunPage>("{}"), AgentRunPage{});

  for (const char* json : {R"({"runs":{}})", R"({"cycles":"c"})", R"({"next":3})", "[]"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<AgentRunPage>(json), DecodingError);
  }
}

TEST(AgentWake, ReadsItsRun) {
  const auto wake = StoredForm::decodeJSON<AgentWake>(
      R"({"delivery":"queued","holdReason":"asleep","cycle":{"cycleId":"c1","state":"placed"}})");
  EXPECT_EQ(wake.delivery, "queued");
  EXPECT_EQ(wake.run()->id, "c1");
  EXPECT_EQ(StoredForm::decodeJSON<AgentWake>(R"({"delivery":"now"})").run(), std::nullopt);
  // A bad id inside the cycle costs only the run; a mistyped delivery, below, fails the whole
  // decode.
  EXPECT_EQ(StoredForm::decodeJSON<AgentWake>(R"({"cycle":{"id":3}})").run(), std::nullopt);
  EXPECT_THROW((void)StoredForm::decodeJSON<AgentWake>(R"({"delivery":1})"), DecodingError);
}

}  // namespace
}  // namespace velto
