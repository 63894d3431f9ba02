/*
 * Parses small JSON answers and compares what StartedConversation reads from each: an exact
 * lower-case "invited" status gives no id and true, even beside a conversationId, while a blank
 * conversationId falls through to capId, whose number 7 becomes "7".
 */
#include "client/conversations/started_conversation.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(StartedConversation, ReadsTheStartAnswer) {
  struct Case {
    const char* json;
    StartedConversation expected;
  };
  const Case cases[] = {
      {R"({"status":"invited","conversationId":"c-1"})", {std::nullopt, true}},
      {R"({"status":"Invited","conversationId":"c-1"})", {"c-1", false}},
      {R"({"capId":"cap-9"})", {"cap-9", false}},
      {R"({"conversationId":" ","capId":7})", {"7", false}},
      {R"({})", {std::nullopt, false}},
      {R"("invited")", {std::nullopt, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const JSONValue answer = JSONValue::parse(c.json);
    EXPECT_EQ(StartedConversation::read(answer), c.expected);
  }
}

}  // namespace
}  // namespace velto
