/*
 * Looks up several keys in the order the caller gives them and takes the first value that can be
 * used. What counts as usable depends on the reader: trimmed text or a whole number for text,
 * anything but null for a plain value, and stricter forms for UUIDs and integers. When nothing
 * fits, the result is empty rather than an error.
 */
#include "client/core/key_readers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

struct TextCase {
  const char* name;
  const char* json;
  std::optional<std::string> text;
};

TEST(FirstText, TakesTheFirstUsableKey) {
  // 5.0 gives "5" without a fraction, while 2.5 is passed over for "b", whose outer spaces are cut
  // off. 9e15 is whole and exact as a double, yet too large to be read as text.
  const TextCase cases[] = {
      {"whole number", R"({"a":5.0})", "5"},
      {"negative whole number", R"({"a":-12})", "-12"},
      {"fraction passes on", R"({"a":2.5,"b":" x "})", "x"},
      {"blank passes on", R"({"a":"   ","b":"y"})", "y"},
      {"null passes on", R"({"a":null,"b":"y"})", "y"},
      {"boolean is never text", R"({"a":true})", std::nullopt},
      {"array is never text", R"({"a":["x"]})", std::nullopt},
      {"object is never text", R"({"a":{"b":"x"}})", std::nullopt},
      {"too large a number", R"({"a":9e15})", std::nullopt},
      {"second form alone", R"({"b":"z"})", "z"},
      {"empty object", "{}", std::nullopt},
      {"not an object", R"(["a"])", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const JSONValue value = JSONValue::parse(c.json);
    EXPECT_EQ(firstText(value, {"a", "b"}), c.text);
  }
  // A reference to no value at all is answered like an object without the keys.
  EXPECT_EQ(firstText(JSONValueRef(), {"a", "b"}), std::nullopt);
}

TEST(FirstValue, SkipsNullAndKeepsAnyOtherKind) {
  const JSONValue value = JSONValue::parse(R"({"a":null,"b":false})");
  const JSONValueRef found = firstValue(value, {"a", "b"});
  ASSERT_TRUE(found);
  // False is a value like any other here; a test for truth instead of null would lose it.
  EXPECT_EQ(found.boolValue(), false);

  EXPECT_FALSE(firstValue(JSONValue::parse(R"({"a":null})"), {"a", "b"}));
  EXPECT_FALSE(firstValue(JSONValue::parse("{}"), {"a", "b"}));
  EXPECT_FALSE(firstValue(JSONValue::parse("[1]"), {"a", "b"}));
  // The order of the keys in the call decides, not their order in the JSON: "a" wins although "b"
  // is written first, and its empty object counts as found.
  EXPECT_EQ(firstValue(JSONValue::parse(R"({"b":[1],"a":{}})"), {"a", "b"}).object()->size(), 0u);
}

TEST(FirstUUID, LowercasesAndSkipsTextThatIsNotAUUID) {
  const std::string upper = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
  const std::string lower = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
  const JSONValue both = JSONValue::parse(R"({"a":"not-a-uuid","b":" )" + upper + R"( "})");
  // "not-a-uuid" is passed over, and the spaces around the second text don't spoil it.
  EXPECT_EQ(firstUUID(both, {"a", "b"}), lower);
  EXPECT_EQ(firstUUID(JSONValue::parse(R"({"a":"{)" + lower + R"(}"})"), {"a", "b"}), std::nullopt);
  EXPECT_EQ(firstUUID(JSONValue::parse(R"({"a":42})"), {"a", "b"}), std::nullopt);
}

TEST(FirstInt, ReadsNumbersAndDecimalText) {
  EXPECT_EQ(firstInt(JSONValue::parse(R"({"a":"x","b":"+7"})"), {"a", "b"}), 7);
  EXPECT_EQ(firstInt(JSONValue::parse(R"({"a":3.0})"), {"a", "b"}), 3);
  // The result is empty: 3.5 is not cut to 3, and 4 is not taken from text with a leading space.
  EXPECT_EQ(firstInt(JSONValue::parse(R"({"a":3.5,"b":" 4"})"), {"a", "b"}), std::nullopt);
}

}  // namespace
}  // namespace velto
