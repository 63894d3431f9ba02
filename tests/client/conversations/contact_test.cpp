/*
 * Checks how Contact::read turns loosely typed JSON into a Contact. Unusable optional parts are
 * dropped or get a default, while a missing id or name makes the whole contact unreadable.
 */
#include "client/conversations/contact.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

// Numbers become text for ids and names, so 7 reads as "7", and texts are trimmed. Of the
// organizations, 2.5, the empty text and the object are dropped. A space counts only as an object
// with a usable name, so the bare "Ops" is left out while {"name": 3} gives "3".
TEST(Contact, ReadsAContact) {
  const JSONValue json = JSONValue::parse(R"({
    "userId": 7, "name": " Ana Lee ", "via": "space", "hidden": true, "mayAddDirectly": false,
    "connected": "no", "organizations": [" Acme ", 42, 2.5, "", {"name": "x"}],
    "conversation": {"capId": "cap-1", "conversationId": 9},
    "spaces": [{"name": "Design"}, {}, "Ops", {"name": 3}, {"title": "x"}],
    "picture": {"key": "abcdefghijklmnopqrstuv", "url": "/api/v1/pictures/h1"}})");
  Contact expected;
  expected.id = "7";
  expected.name = "Ana Lee";
  expected.via = "space";
  expected.hidden = true;
  expected.mayAddDirectly = false;
  expected.connected = true;  // a text is not a boolean
  expected.organizations = {"Acme", "42"};
  expected.capID = "cap-1";
  expected.conversationID = "9";
  expected.spaces = {"Design", "3"};
  expected.picture = PersonPicture{"abcdefghijklmnopqrstuv", "/api/v1/pictures/h1"};
  EXPECT_EQ(Contact::read(json), expected);
}

// A userId of spaces counts as missing, and failure is an empty optional, not an exception.
TEST(Contact, NeedsItsIdAndName) {
  struct Case {
    const char* name;
    const char* json;
    bool reads;
  };
  const Case cases[] = {
      {"id and name", R"({"userId":"u","name":"Ana"})", true},
      {"no userId", R"({"name":"Ana"})", false},
      {"blank userId", R"({"userId":"  ","name":"Ana"})", false},
      {"no name", R"({"userId":"u"})", false},
      {"empty object", "{}", false},
      {"not an object", R"(["u"])", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Contact::read(JSONValue::parse(c.json)).has_value(), c.reads);
  }
  // With only the required fields, connected defaults to true and hidden to false, while
  // mayAddDirectly stays unset so that unknown differs from refused.
  const auto plain = Contact::read(JSONValue::parse(R"({"userId":"u","name":"Ana"})"));
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->connected);
  EXPECT_FALSE(plain->hidden);
  EXPECT_EQ(plain->mayAddDirectly, std::nullopt);
  EXPECT_EQ(plain->picture, std::nullopt);
}

}  // namespace
}  // namespace velto
