/*
 * Checks that CardWake::read reports a wake as owed for one exact delivery value, and keeps the
 * hold reason just in that case.
 */
#include "client/conversations/card_wake.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(CardWake, OwedOnlyUntilResume) {
  struct Case {
    const char* json;
    CardWake expected;
  };
  // Outer spaces are trimmed but case counts, and JSON that is no object reads as not owed.
  const Case cases[] = {
      {R"({"delivery":" owed_until_resume ","holdReason":" paused "})", {true, "paused"}},
      {R"({"delivery":"owed_until_resume"})", {true, std::nullopt}},
      {R"({"delivery":"delivered","holdReason":"paused"})", {false, std::nullopt}},
      {R"({"delivery":"Owed_until_resume"})", {false, std::nullopt}},
      {"[]", {false, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(CardWake::read(JSONValue::parse(c.json)), c.expected);
  }
}

}  // namespace
}  // namespace velto
