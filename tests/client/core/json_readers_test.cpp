/*
 * Runs one table of JSON values through both lenient readers, readText and readInt, so that their
 * answers can be compared side by side. The second test applies them to members looked up in a
 * parsed object, including ones that are absent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"

namespace velto {
namespace {

const double kInfinity = std::numeric_limits<double>::infinity();

// The last two fields are the expected answers of readText and readInt. None there means that the
// reader must give no value.
struct ReaderCase {
  const char* name;
  std::optional<JSONValue> value;  // none: the member is absent
  std::optional<std::string> text;
  std::optional<std::int64_t> integer;
};

TEST(JSONReaders, ReadTextAndReadIntAgreeWithTheirRules) {
  // The two readers treat white space differently: " 12" reads as the text "12", but as no
  // integer, because readInt does not trim. A sign is allowed and stays in the text, so "+12"
  // gives "+12" and 12. Digit strings reach the full 64-bit range, while JSON numbers stop short
  // of 9e15, below 2^53, where doubles still hold each whole number exactly. 4503599627370495.5 is
  // among the largest doubles with a fraction, so it catches a whole-number test that rounds.
  const std::vector<ReaderCase> cases = {
      // Strings: trimmed text; a number only when the text is exactly digits.
      {"words with space and newline around", " two words\n", "two words", std::nullopt},
      {"only white space", " \t\n\r\u00a0\u3000", std::nullopt, std::nullopt},
      {"empty string", "", std::nullopt, std::nullopt},
      {"format character is not white space", "\u200b", "\u200b", std::nullopt},
      {"plus twelve", "+12", "+12", 12},
      {"minus zero text", "-0", "-0", 0},
      {"leading zeros", "007", "007", 7},
      {"leading space", " 12", "12", std::nullopt},
      {"trailing space", "12 ", "12", std::nullopt},
      {"inner space", "1 2", "1 2", std::nullopt},
      {"lone plus", "+", "+", std::nullopt},
      {"lone minus", "-", "-", std::nullopt},
      {"two signs", "+-1", "+-1", std::nullopt},
      {"decimal point", "1.0", "1.0", std::nullopt},
      {"exponent", "1e3", "1e3", std::nullopt},
      {"hex prefix", "0x1F", "0x1F", std::nullopt},
      {"underscore", "1_000", "1_000", std::nullopt},
      {"arabic-indic digits", "\u0661\u0662", "\u0661\u0662", std::nullopt},
      {"overflow", "9223372036854775808", "9223372036854775808", std::nullopt},
      {"lowest", "-9223372036854775808", "-9223372036854775808",
       std::numeric_limits<std::int64_t>::min()},
      {"highest", "+9223372036854775807", "+9223372036854775807",
       std::numeric_limits<std::int64_t>::max()},
      // Numbers: whole and below 9e15 in magnitude.
      {"42.0", 42.0, "42", 42},
      {"-7", -7, "-7", -7},
      {"-0.0", -0.0, "0", 0},
      {"12.5", 12.5, std::nullopt, std::nullopt},
      {"3.5", 3.5, std::nullopt, std::nullopt},
      {"-0.5", -0.5, std::nullopt, std::nullopt},
      {"-12.25", -12.25, std::nullopt, std::nullopt},
      {"half past 2^52 - 1", 4503599627370495.5, std::nullopt, std::nullopt},
      {"9e15", 9e15, std::nullopt, std::nullopt},
      {"-9e15", -9e15, std::nullopt, std::nullopt},
      {"8999999999999999", 8999999999999999.0, "8999999999999999", 8999999999999999},
      {"1e20", 1e20, std::nullopt, std::nullopt},
      {"infinity", kInfinity, std::nullopt, std::nullopt},
      {"NaN", std::nan(""), std::nullopt, std::nullopt},
      // Other kinds and absence.
      {"true", true, std::nullopt, std::nullopt},
      {"array", JSONValue::Array{"a"}, std::nullopt, std::nullopt},
      {"object", JSONValue::Object{{"a", 1}}, std::nullopt, std::nullopt},
      {"null", nullptr, std::nullopt, std::nullopt},
      {"absent", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The optional is passed as it is, so the absent row checks that the readers accept a missing
    // member and answer none, as they do for null.
    EXPECT_EQ(JSONValue::readText(c.value), c.text);
    EXPECT_EQ(JSONValue::readInt(c.value), c.integer);
  }
}

TEST(JSONReaders, ReadMembersLookedUpByKey) {
  const JSONValue answer = JSONValue::parse(R"({"count":"12 ","id":77,"name":"  Ada "})");
  EXPECT_EQ(JSONValue::readText(answer["count"]), "12");
  // The member is "12 " with a trailing space: the text reader trims it, while the integer reader
  // refuses it.
  EXPECT_EQ(JSONValue::readInt(answer["count"]), std::nullopt);
  EXPECT_EQ(JSONValue::readText(answer["id"]), "77");
  EXPECT_EQ(JSONValue::readInt(answer["id"]), 77);
  EXPECT_EQ(JSONValue::readText(answer["name"]), "Ada");
  EXPECT_EQ(JSONValue::readText(answer["missing"]), std::nullopt);
  // Looking up a key in an absent member gives another absent member, so a chain needs no check at
  // each step.
  EXPECT_EQ(JSONValue::readInt(answer["missing"]["deeper"]), std::nullopt);
}

}  // namespace
}  // namespace velto
