/*
 * Checks how an address value of differing JSON kinds becomes one line of text.
 */
#include "client/conversations/draft_address_line.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(DraftAddressLine, ReadsEachKind) {
  struct Case {
    const char* name;
    const char* json;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"a string unchanged", R"(" ana@example.com ")", " ana@example.com "},
      {"texts of an array", R"(["a@x.com", 3, "b@x.com"])", "a@x.com, b@x.com"},
      {"an empty text in an array", R"(["", "b@x.com"])", ", b@x.com"},
      {"an empty array", "[]", ""},
      {"a number", "3", ""},
      {"null", "null", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(draftAddressLine(JSONValue::parse(c.json)), c.expected);
  }
  // An absent value stays absent, unlike JSON null, which gives "".
  EXPECT_EQ(draftAddressLine(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace velto
