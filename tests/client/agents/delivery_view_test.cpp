/*
 * Checks how a report of waiting messages is read from JSON. A whole total of zero or more decides
 * whether there is a view at all; items, lines and refusals are then filtered entry by entry.
 */
#include "client/agents/delivery_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/json_value.h"

namespace velto {
namespace {

using ::testing::ElementsAre;

std::optional<DeliveryView> viewOf(const std::string& json) { return DeliveryView::read(JSONValue::parse(json)); }

TEST(DeliveryView, NeedsAWholeTotalOfZeroOrMore) {
  for (const char* json : {R"({})", R"({"total":-1})", R"({"total":"3"})", R"({"total":2.5})", "[]"}) {
    EXPECT_FALSE(viewOf(json)) << json;
  }
  const auto none = viewOf(R"({"total":0})");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->title, "0 messages are waiting");
  // A blank title counts as missing and is built from the total, with the plural even for 1.
  EXPECT_EQ(viewOf(R"({"total":1,"title":"  "})")->title, "1 messages are waiting");
  EXPECT_EQ(viewOf(R"({"total":1,"title":" One waits "})")->title, "One waits");
}

TEST(DeliveryView, ReadsItemsLinesAndRefusals) {
  const auto view = viewOf(R"({"total":3,"items":[
      {"messageId":"m1","words":" Hi ","open":-4,"canDrop":true},
      {"words":"no id","sessionKey":"k"},
      {"messageId":"m1","words":"again"},
      {"words":"no id","open":2},
      {"messageId":"m2"},
      {"words":")" + std::string(2001, 'w') + R"("}],
    "lines":["  ","",")" + std::string(4001, 'l') + R"(",3," ok "],
    "refusals":[{"reason":"quota","count":-2},{"count":3},{"reason":"spam","count":4}]})");
  ASSERT_TRUE(view);
  // The first m1 wins and its negative open becomes 0. An item needs words and either a message id
  // or a session key.
  EXPECT_THAT(view->items, ElementsAre(DeliveryItem{"m1", std::nullopt, 0, "Hi", true},
                                       DeliveryItem{std::nullopt, "k", 0, "no id", false}));
  // Lines aren't trimmed, so two spaces survive; empty, overlong and non-text ones go.
  EXPECT_THAT(view->lines, ElementsAre("  ", " ok "));
  // A refusal without a reason is dropped, while a negative count is raised to 0.
  EXPECT_THAT(view->refusals, ElementsAre(DeliveryView::Refusal{"quota", 0}, DeliveryView::Refusal{"spam", 4}));
}

}  // namespace
}  // namespace velto
