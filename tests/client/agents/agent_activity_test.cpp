/*
 * Checks the decoding of a page of agent activity, which is all or nothing: one malformed event
 * fails the page. Values that are merely absent, null or not a real date are tolerated and show up
 * later as empty results from the accessors.
 */
#include "client/agents/agent_activity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/core/stored_form.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

TEST(ActivityPage, DecodesEventsAndPositions) {
  const auto page = StoredForm::decodeJSON<ActivityPage>(
      R"({"events":[{"id":"e1","at":"yesterday","agent":null,"cap":{"id":"c","label":"Inbox"},)"
      R"("key":{"id":"k","name":""},"what":"read","outcome":"ok"}],"cursor":"c9","latest":"l9"})");
  ASSERT_EQ(page.events.size(), 1u);
  const AgentActivity& event = page.events[0];
  EXPECT_EQ(event.agent, std::nullopt);
  // The time is kept as text and parsed on request, so "yesterday" decodes and only date() comes
  // back empty.
  EXPECT_EQ(event.date(), std::nullopt);
  EXPECT_EQ(event.cap->title(), "Inbox");
  // An empty name is still a name and is returned as it is; the id stands in only when label and
  // name are both absent, as with "p1" below.
  EXPECT_EQ(event.key->title(), "");
  EXPECT_EQ((AgentActivity::Party{"p1", std::nullopt, std::nullopt}).title(), "p1");
  EXPECT_EQ(page.cursor, "c9");
  EXPECT_EQ(page.latest, "l9");
  EXPECT_TRUE(StoredForm::decodeJSON<ActivityPage>(
                  R"({"events":[{"id":"e","at":"2026-03-01T00:00:00Z","what":"w","outcome":"o"}]})")
                  .events[0]
                  .date()
                  .has_value());

  const auto empty = StoredForm::decodeJSON<ActivityPage>(R"({"events":[],"cursor":"c"})");
  EXPECT_THAT(empty.events, IsEmpty());
  EXPECT_EQ(empty.cursor, "c");
}

TEST(ActivityPage, FailsAsAWholeOnABadEvent) {
  // In turn: no events, an event without a time, an agent given as plain text, a cap without an
  // id, and a cursor that is a number.
  for (const char* json :
       {R"({})", R"({"events":[{"id":"e","what":"w","outcome":"o"}]})",
        R"({"events":[{"id":"e","at":"t","what":"w","outcome":"o","agent":"scout"}]})",
        R"({"events":[{"id":"e","at":"t","what":"w","outcome":"o","cap":{"name":"x"}}]})",
        R"({"events":[],"cursor":5})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<ActivityPage>(json), DecodingError);
  }
}

}  // namespace
}  // namespace velto
