/*
 * Turns JSON values into text and compares the result with exact expected strings, since the
 * writer has one fixed form for each value. The number, string and whole-document tests also parse
 * the written text again, so the writer and the parser are held to each other. Values that JSON
 * can't express are expected to throw rather than give some text.
 */
#include "client/core/json_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace velto {
namespace {

TEST(JSONWriter, WritesWholeNumbersAsIntegersAndOthersShortest) {
  struct Case {
    double number;
    const char* expected;
  };
  // 9007199254740993 is 2^53 + 1, which no double holds, so the literal is already
  // 9007199254740992 before the writer sees it. Being whole doesn't rule out an exponent: 1e20 is
  // written as 1e+20, while 2^63 is written out in digits.
  const std::vector<Case> cases = {
      {3.0, "3"},
      {-7.0, "-7"},
      {0.0, "0"},
      {-0.0, "-0"},
      {100000.0, "100000"},
      {1e20, "1e+20"},
      {9007199254740993.0, "9007199254740992"},
      {-9223372036854775808.0, "-9223372036854775808"},
      {9223372036854775808.0, "9223372036854775808"},
      {1e300, "1e+300"},
      {0.1, "0.1"},
      {2.5, "2.5"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e-7, "1e-07"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::string text = JSONWriter::write(c.number);
    EXPECT_EQ(text, c.expected);
    // The text reads back as the same double, sign of zero included.
    const auto back = JSONValue::parse(text).number();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.number);
    // 0.0 == -0.0 is true, so the comparison above would miss a lost sign.
    EXPECT_EQ(std::signbit(*back), std::signbit(c.number));
  }
}

TEST(JSONWriter, RefusesNumbersThatAreNotFinite) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  // The last two cases hide the number inside an array and two objects deep, so a check of the
  // outermost value alone would not be enough.
  const std::vector<JSONValue> cases = {
      nan, inf, -inf, JSONValue::Array{1, nan}, JSONValue::Object{{"a", JSONValue::Object{{"b", inf}}}}};
  for (const auto& value : cases) {
    EXPECT_THROW((void)JSONWriter::write(value), EncodingError);
    EXPECT_THROW((void)value.encoded(), EncodingError);
  }
}

TEST(JSONWriter, EscapesOnlyWhatJSONRequires) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // The length 3 keeps the leading zero byte, at which a C string would end. The literal after
  // \xff is split because a hex escape would otherwise take in the "b". The bytes ED A0 80 would
  // encode U+D800, and each of the three becomes its own U+FFFD.
  const std::vector<Case> cases = {
      {"slash stays", "a/b", R"("a/b")"},
      {"quote and backslash", "say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"other controls", std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"delete stays", "\x7f", "\"\x7f\""},
      {"non-ASCII as UTF-8", "\u00e9\u2028\U0001F600", "\"\u00e9\u2028\U0001F600\""},
      {"ill-formed bytes become U+FFFD", "a\xff" "b\xc3", "\"a\uFFFDb\uFFFD\""},
      {"surrogate bytes become U+FFFD", "\xed\xa0\x80", "\"\uFFFD\uFFFD\uFFFD\""},
      {"replacement character stays", "\uFFFD", "\"\uFFFD\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = JSONWriter::write(JSONValue(c.text));
    EXPECT_EQ(text, c.expected);
    EXPECT_TRUE(JSONValue::tryParse(text).has_value());
  }
}

TEST(JSONWriter, SortsKeysByBytesAtEveryDepth) {
  JSONValue::Object inner;
  inner.insertOrAssign("\u00e9", 1);
  inner.insertOrAssign("b", 2);
  inner.insertOrAssign("B", 3);
  inner.insertOrAssign("aa", 4);
  inner.insertOrAssign("a", 5);
  const JSONValue value = JSONValue::Object{{"z", JSONValue::Array{inner}}, {"_", nullptr}};
  EXPECT_EQ(JSONWriter::write(value),
            "{\"_\":null,\"z\":[{\"B\":3,\"a\":5,\"aa\":4,\"b\":2,\"\u00e9\":1}]}");
}

TEST(JSONWriter, OutputReadsBackEqualAndIsDeterministic) {
  const std::string text =
      R"({"b":[true,false,null,-0,1.5,"x\n"],"a":{"y":{},"x":[]},"c":"\u00e9/"})";
  const JSONValue value = JSONValue::parse(text);
  const std::string written = JSONWriter::write(value);
  EXPECT_EQ(written,
            "{\"a\":{\"x\":[],\"y\":{}},\"b\":[true,false,null,-0,1.5,\"x\\n\"],\"c\":\"\u00e9/\"}");
  EXPECT_EQ(JSONValue::parse(written), value);
  EXPECT_EQ(JSONWriter::write(JSONValue::parse(written)), written);

  std::string out = "prefix:";
  // Appending keeps what the string already holds.
  JSONWriter::append(out, JSONValue::Array{});
  EXPECT_EQ(out, "prefix:[]");
}

}  // namespace
}  // namespace velto
