/*
 * Reads the cloud panel's state from JSON and checks that bad or absent members turn into defaults
 * instead of failing the whole read. Fixed words, counts, money and the session list each have
 * their own fallback. The first test covers a full panel, the second the values that are turned
 * away.
 */
#include "client/agents/cloud_panel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/json_value.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

CloudPanel panelOf(const std::string& json) { return CloudPanel::read(JSONValue::parse(json)); }

TEST(CloudPanel, ReadsEveryFieldWithItsDefault) {
  // JSON null gives the same panel as one that was never filled in.
  EXPECT_EQ(panelOf("null"), CloudPanel{});
  const CloudPanel panel = panelOf(R"({"state":"signed_out","choice":"on","offered":true,"model":" gpt ",
      "providers":[" a ",3,"b"],"answering":"cloud","waitingReason":"x","machinesOnline":-1,"machines":2,
      "today":{"answered":5,"limit":9},"spentUsd":1.25,"spentDays":3,"readiness":{"reason":"r"},
      "nativeSession":"s","nativeSessions":[{"factKey":"f1","label":" One "},{"factKey":"f2"},{"label":"x"},{"factKey":"f1"}]})");
  EXPECT_EQ(panel.state, "signed_out");
  EXPECT_EQ(panel.choice, "on");
  EXPECT_TRUE(panel.offered);
  EXPECT_EQ(panel.model, "gpt");
  // The number between the two names is skipped, and the names are trimmed.
  EXPECT_THAT(panel.providers, ElementsAre("a", "b"));
  EXPECT_EQ(panel.answering, "cloud");
  // A negative count reads as 0.
  EXPECT_EQ(panel.machinesOnline, 0);
  EXPECT_EQ(panel.machines, 2);
  EXPECT_EQ(panel.answeredToday, 5);
  EXPECT_EQ(panel.limitToday, 9);
  EXPECT_EQ(panel.spentUSD, 1.25);
  EXPECT_EQ(panel.readinessReason, "r");
  // Of four entries two remain: the one without a factKey and the second "f1" are dropped, and
  // "f2" borrows its key as its label.
  ASSERT_TRUE(panel.nativeSessions);
  EXPECT_THAT(*panel.nativeSessions,
              ElementsAre(CloudPanel::Session{"f1", "One"}, CloudPanel::Session{"f2", "f2"}));
}

TEST(CloudPanel, WordsOutsideTheirSetsTakeTheDefault) {
  // State, choice and answering must match exactly. Unlike the model name they are not trimmed, so
  // " on" falls back to "off", and "Cloud" falls back to "waiting".
  struct Case {
    const char* json;
    const char* state;
    const char* choice;
    const char* answering;
  } const cases[] = {
      {R"({"state":"ON","choice":"maybe"})", "off", "default", "waiting"},
      {R"({"state":" on","choice":"off","answering":"machine"})", "off", "off", "machine"},
      {R"({"state":"on","answering":"Cloud"})", "on", "default", "waiting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const CloudPanel panel = panelOf(c.json);
    EXPECT_EQ(panel.state, c.state);
    EXPECT_EQ(panel.choice, c.choice);
    EXPECT_EQ(panel.answering, c.answering);
  }
  EXPECT_FALSE(panelOf(R"({"spentUsd":-1})").spentUSD);
  EXPECT_FALSE(panelOf(R"({"spentUsd":"2"})").spentUSD);
  // A value that is not a list leaves the sessions unset, while an empty list is kept as a list
  // with nothing in it.
  EXPECT_FALSE(panelOf(R"({"nativeSessions":{}})").nativeSessions);
  EXPECT_THAT(panelOf(R"({"nativeSessions":[]})").nativeSessions.value(), IsEmpty());
}

}  // namespace
}  // namespace velto
