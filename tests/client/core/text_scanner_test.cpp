#include "client/core/text_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace velto::text {
namespace {

bool isBuildByte(char byte) {
  return isASCIIDigit(byte) || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         byte == '.' || byte == '-';
}

// A release version: digits "." digits "." digits, then "+" and build bytes or nothing.
bool isVersion(std::string_view text) {
  Scanner scan(text);
  if (!(scan.asciiDigits(1) && scan.literal(".") && scan.asciiDigits(1) && scan.literal(".") &&
        scan.asciiDigits(1))) {
    return false;
  }
  if (scan.literal("+") && !scan.asciiRun(isBuildByte, 1)) return false;
  return scan.atEnd();
}

// A waiting item key: "card:" or "question:" and 1 to 300 scalars that are not white space.
bool isItemKey(std::string_view text) {
  Scanner scan(text);
  return scan.oneOf({"card", "question"}) && scan.literal(":") && scan.nonWhiteSpace(1, 300) &&
         scan.atEnd();
}

struct ShapeCase {
  std::string text;
  bool version;
  bool itemKey;
};

TEST(TextScannerTest, WholeTextShapes) {
  const ShapeCase cases[] = {
      {"1.2.3", true, false},
      {"10.0.25+build.7-rc", true, false},
      {"1.2.3+", false, false},
      {"1.2.3\n", false, false},
      {"1.2", false, false},
      {"1.2.3.4", false, false},
      {"1.2.\u0663", false, false},  // an Arabic-Indic digit is no digit here
      {"1.2.3+b\u00e9ta", false, false},
      {"card:abc", false, true},
      {"question:x", false, true},
      {"card:", false, false},
      {"card:a b", false, false},
      {"card:ab\n", false, false},
      {"card:a\u00a0b", false, false},  // a no-break space is white space
      {"cards:a", false, false},
      {"card:" + std::string(300, 'x'), false, true},
      {"card:" + std::string(301, 'x'), false, false},
      {"card:\U0001F600\u00e9", false, true},
      {"card:\xff", false, true},  // an ill-formed byte reads as U+FFFD, not white space
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(isVersion(c.text), c.version);
    EXPECT_EQ(isItemKey(c.text), c.itemKey);
  }
}

TEST(TextScannerTest, AFailedStepConsumesNothing) {
  Scanner scan("12ab");
  EXPECT_FALSE(scan.asciiDigits(3));
  EXPECT_FALSE(scan.literal("1a"));
  EXPECT_FALSE(scan.oneByteOf("ab"));
  EXPECT_EQ(scan.offset(), 0u);
  EXPECT_TRUE(scan.asciiDigits(1, 1));
  EXPECT_EQ(scan.lastRun(), "1");
  EXPECT_TRUE(scan.asciiDigits(1));
  EXPECT_EQ(scan.lastRun(), "2");
  std::string_view taken;
  EXPECT_TRUE(scan.oneOf({"b", "a"}, &taken));
  EXPECT_EQ(taken, "a");
  EXPECT_TRUE(scan.oneByteOf("xb"));
  EXPECT_TRUE(scan.atEnd());
  EXPECT_EQ(scan.rest(), "");
}

TEST(TextScannerTest, RunsAreGreedyAndStopAtTheirBound) {
  Scanner digits("12345");
  EXPECT_TRUE(digits.asciiDigits(2, 4));
  EXPECT_EQ(digits.lastRun(), "1234");
  EXPECT_EQ(digits.rest(), "5");

  Scanner words("\u00e9\u00e9\u00e9 x");
  EXPECT_TRUE(words.nonWhiteSpace(1, 2));  // counts scalars, not bytes
  EXPECT_EQ(words.lastRun(), "\u00e9\u00e9");
  EXPECT_TRUE(words.nonWhiteSpace(0));
  EXPECT_EQ(words.rest(), " x");
  EXPECT_FALSE(words.nonWhiteSpace(1));
}

TEST(TextScannerTest, NonNewlinesStopAtEveryLineBreak) {
  // "Velto on " and one or more scalars that are not newlines, to the end.
  const auto onAComputer = [](std::string_view text) {
    Scanner scan(text);
    return scan.literal("Velto on ") && scan.nonNewlines(1) && scan.atEnd();
  };
  EXPECT_TRUE(onAComputer("Velto on Ann's Mac"));
  EXPECT_TRUE(onAComputer("Velto on \t\u00a0\xff"));  // white space that is no newline
  EXPECT_FALSE(onAComputer("Velto on "));
  for (const char* lineBreak : {"\n", "\v", "\f", "\r", "\u0085", "\u2028", "\u2029"}) {
    SCOPED_TRACE(lineBreak);
    EXPECT_FALSE(onAComputer(std::string("Velto on a") + lineBreak + "b"));
    EXPECT_FALSE(onAComputer(std::string("Velto on a") + lineBreak));
  }

  Scanner bounded("ab\u00e9cd");
  EXPECT_TRUE(bounded.nonNewlines(0, 3));
  EXPECT_EQ(bounded.lastRun(), "ab\u00e9");
  EXPECT_EQ(bounded.rest(), "cd");
}

}  // namespace
}  // namespace velto::text
