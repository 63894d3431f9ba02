/*
 * Checks the Unicode text functions: counting, cutting, trimming, classifying, normalizing, case
 * mapping, decoding, validating and ordering UTF-8. Most tests are tables whose rows run through
 * one loop, with a trace naming the row that failed. Ill-formed bytes appear throughout, because
 * the functions take them as input and treat each ill-formed piece as U+FFFD instead of failing.
 * Where a function has a fast path, it is compared with a slower independent answer, such as ICU's
 * character data or the scalar decoder, over a wide range of inputs.
 */
#include "client/core/text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <unicode/uchar.h>

namespace velto {
namespace {

// One text with its length in three units: characters as a reader sees them (grapheme clusters),
// Unicode scalars, and UTF-16 code units, where a scalar above U+FFFF takes two.
struct LengthCase {
  const char* name;
  std::string text;
  std::size_t characters;
  std::size_t scalars;
  std::size_t utf16;
};

// Equal bytes are compared by words that overlap at the end: a difference in any one place,
// at every size around the word sizes, is seen, and so is a difference in size alone.
TEST(Text, SameBytesSeesADifferenceInEveryPlace) {
  for (std::size_t size = 0; size <= 40; ++size) {
    const std::string a(size, 'k');
    EXPECT_TRUE(text::sameBytes(a, std::string(size, 'k'))) << size;
    EXPECT_FALSE(text::sameBytes(a, std::string(size + 1, 'k'))) << size;
    for (std::size_t at = 0; at < size; ++at) {
      std::string b = a;
      // 'k' and 'K' differ in a single bit, the smallest difference a comparison by words could
      // miss.
      b[at] = 'K';
      EXPECT_FALSE(text::sameBytes(a, b)) << size << " " << at;
    }
  }
  // Being usable in a static_assert, sameBytes must also work during constant evaluation.
  static_assert(text::sameBytes("alpha", "alpha") && !text::sameBytes("alpha", "alphb"));
}

TEST(Text, LengthsAgreeWithUnicodeClusterRules) {
  // The family has four people and three joiners: 7 scalars, and 4 * 2 + 3 = 11 UTF-16 units, yet
  // one character. Regional indicators pair up from the left, so three of them give one flag and
  // one left over. For ill-formed input, a cut-off but so far valid sequence such as F0 9F 98
  // counts once, while E0 80 80 counts three times, because 80 can't follow E0 and each byte then
  // stands alone.
  const std::vector<LengthCase> cases = {
      {"empty", "", 0, 0, 0},
      {"ascii", "hello", 5, 5, 5},
      {"crlf is one character", "a\r\nb", 3, 4, 4},
      {"lf cr is two", "\n\r", 2, 2, 2},
      {"e with combining acute", "e\u0301", 1, 2, 2},
      {"ascii then combining mark", "abc\u0301", 3, 4, 4},
      {"crlf then combining mark", "a\r\n\u0301", 3, 4, 4},
      {"family zwj sequence", "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", 1,
       7, 11},
      {"one flag", "\U0001F1EF\U0001F1F5", 1, 2, 4},
      {"two flags", "\U0001F1EF\U0001F1F5\U0001F1FA\U0001F1F8", 2, 4, 8},
      {"three regional indicators", "\U0001F1EF\U0001F1F5\U0001F1FA", 2, 3, 6},
      {"hangul jamo l v t", "\u1100\u1161\u11A8", 1, 3, 3},
      {"emoji with skin tone", "\U0001F44D\U0001F3FD", 1, 2, 4},
      {"devanagari conjunct joins across virama", "\u0915\u094D\u0937\u093F", 1, 4, 4},
      {"prepend joins following ascii", "\u0600" "1", 1, 2, 2},
      {"mixed scripts", "Hi \u4F60\u597D e\u0301!", 8, 9, 9},
      {"lone lead byte", "\xC3", 1, 1, 1},
      {"truncated four-byte sequence", "\xF0\x9F\x98", 1, 1, 1},
      {"overlong three-byte", "\xE0\x80\x80", 3, 3, 3},
      {"encoded surrogate", "\xED\xA0\x80", 3, 3, 3},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 4, 4, 4},
      {"ill-formed between ascii", "a\xFF" "b", 3, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text::characterCount(c.text), c.characters);
    EXPECT_EQ(text::scalarCount(c.text), c.scalars);
    EXPECT_EQ(text::utf16Count(c.text), c.utf16);
  }
}

TEST(Text, PrefixesEndOnClusterAndScalarBoundaries) {
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  // The same count is applied in both units. For "a\r\nb" and 2, the character prefix is "a\r\n",
  // as CR LF is one character, while the scalar prefix stops between the two at "a\r".
  struct Case {
    const char* name;
    std::string text;
    std::size_t count;
    std::string characters;
    std::string scalars;
  };
  const std::vector<Case> cases = {
      {"zero", "abc", 0, "", ""},
      {"more than the text", "ab", 5, "ab", "ab"},
      {"combining mark stays with its base", "e\u0301x", 1, "e\u0301", "e"},
      {"mark after an ascii run", "abc\u0301d", 3, "abc\u0301", "abc"},
      {"crlf kept whole", "a\r\nb", 2, "a\r\n", "a\r"},
      {"crlf before non-ascii", "a\r\n\u00E9", 2, "a\r\n", "a\r"},
      {"zwj family is one", family + "a", 1, family, "\U0001F468"},
      {"flags", "\U0001F1EF\U0001F1F5\U0001F1FA\U0001F1F8", 1, "\U0001F1EF\U0001F1F5",
       "\U0001F1EF"},
      {"ill-formed byte is one scalar", "\xC3x", 1, "\xC3", "\xC3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A count larger than the text gives the whole text, and zero gives an empty prefix.
    // Ill-formed bytes are kept as they are in the result, not replaced.
    EXPECT_EQ(text::prefixCharacters(c.text, c.count), c.characters);
    EXPECT_EQ(text::prefixScalars(c.text, c.count), c.scalars);
  }
}

TEST(Text, CharacterCountBoundsIncludeBothEnds) {
  // Adding one to this value wraps to zero, so a check that counted up to max + 1 would wrongly
  // reject the "abc" row.
  constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();
  struct Case {
    std::string text;
    std::size_t min;
    std::size_t max;
    bool holds;
  };
  const std::vector<Case> cases = {
      {"", 0, 0, true},         {"ab", 2, 2, true},
      {"abc", 1, 2, false},     {"a", 2, 3, false},
      {"e\u0301e\u0301", 2, 2, true},  // two characters of four scalars
      {"abc", 1, unbounded, true},       // no upper bound at all
      {"", 1, unbounded, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.min) + "-" + std::to_string(c.max));
    EXPECT_EQ(text::hasCharacterCount(c.text, c.min, c.max), c.holds);
  }
}

TEST(Text, TrimmedRemovesUnicodeWhiteSpaceOnly) {
  // U+200B and U+FEFF look blank but don't have the White_Space property, so they stay and also
  // stop the trimming. The bytes E3 80 are the start of U+3000 without its last byte; they must
  // not be taken for that space, and an ill-formed tail such as C2 stays too.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\u00A0\u2028 hello world\u3000\t", "hello world"},
      {"\u200Bx\uFEFF", "\u200Bx\uFEFF"},
      {" \u200B ", "\u200B"},
      {"\u0085a\u2029", "a"},
      {"  \n\t\r ", ""},
      {"", ""},
      {"\u3000", ""},
      {"a \xC2", "a \xC2"},
      {"\xE3\x80 a", "\xE3\x80 a"},
      {" inner  space ", "inner  space"},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(text::trimmed(input), expected);
  }
}

TEST(Text, TrimmedWhereUsesTheGivenTest) {
  // The no-break space is a space separator and goes; the tab is a control character, so trimming
  // stops there. At the other end the last tab stops it at once.
  EXPECT_EQ(text::trimmedWhere("\u00A0\tx\n\t", &text::isSpaceSeparator), "\tx\n\t");
  EXPECT_EQ(text::trimmedWhere("\n\u3000x\u3000\n", &text::isNewline), "\u3000x\u3000");
}

TEST(Text, AllWhereIsWhetherTrimmingLeavesNothing) {
  struct Case {
    const char* text;
    // A plain function pointer, so the predicates can be swapped per row; the same pointer is
    // handed to both functions.
    bool (*test)(char32_t);
    bool expected;
  };
  const Case cases[] = {
      {"", &text::isWhiteSpace, true},
      {" \t\n", &text::isWhiteSpace, true},
      {"\u00A0 \u2003", &text::isWhiteSpace, true},
      {"\u00A0x", &text::isWhiteSpace, false},
      {" \t\n", &text::isSpaceSeparator, false},
      {"x ", &text::isWhiteSpace, false},
      // An ill-formed byte is U+FFFD, which is not white space.
      {" \xC2", &text::isWhiteSpace, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text::allWhere(c.text, c.test), c.expected);
    // Ties the two functions together: allWhere is true exactly when trimming with the same test
    // leaves nothing. Empty text passes for any test, as it has no scalar that could fail.
    EXPECT_EQ(text::trimmedWhere(c.text, c.test).empty(), c.expected);
  }
}

TEST(Text, WhiteSpaceIsExactlyTheUnicodeSet) {
  std::vector<char32_t> found;
  // The loop goes up in order, so the found scalars can be compared as a sequence, and one extra
  // or one absent entry fails. Surrogate values are visited too and must not be reported.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (text::isWhiteSpace(c)) found.push_back(c);
  }
  EXPECT_THAT(found, testing::ElementsAre(0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0,
                                          0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
                                          0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
                                          0x2028, 0x2029, 0x202F, 0x205F, 0x3000));
}

TEST(Text, ScalarCategories) {
  struct Case {
    char32_t scalar;
    bool whiteSpace, newline, control, spaceSeparator, format;
  };
  // The categories overlap in ways that are easy to mix up. Tab is white space and a control, but
  // no newline. U+2028 and U+2029 are newlines, but neither controls nor space separators. U+180E
  // and U+200B are format characters and not white space. The last row lies past the end of
  // Unicode, where every test has to answer false.
  const std::vector<Case> cases = {
      {U'a', false, false, false, false, false},
      {0x20, true, false, false, true, false},
      {0x09, true, false, true, false, false},
      {0x0A, true, true, true, false, false},
      {0x0D, true, true, true, false, false},
      {0x00, false, false, true, false, false},
      {0x7F, false, false, true, false, false},
      {0x85, true, true, true, false, false},
      {0x9F, false, false, true, false, false},
      {0xA0, true, false, false, true, false},
      {0xAD, false, false, false, false, true},
      {0x180E, false, false, false, false, true},
      {0x200B, false, false, false, false, true},
      {0x2028, true, true, false, false, false},
      {0x2029, true, true, false, false, false},
      {0x3000, true, false, false, true, false},
      {0xFEFF, false, false, false, false, true},
      {0x110000, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c.scalar));
    EXPECT_EQ(text::isWhiteSpace(c.scalar), c.whiteSpace);
    EXPECT_EQ(text::isNewline(c.scalar), c.newline);
    EXPECT_EQ(text::isControl(c.scalar), c.control);
    EXPECT_EQ(text::isSpaceSeparator(c.scalar), c.spaceSeparator);
    EXPECT_EQ(text::isFormat(c.scalar), c.format);
  }
}

// isFormat answers some scalars without asking ICU: it must agree with ICU on every one.
TEST(Text, FormatAgreesWithTheCharacterDatabaseEverywhere) {
  for (char32_t scalar = 0; scalar <= 0x10FFFF; ++scalar) {
    const bool format = u_charType(static_cast<UChar32>(scalar)) == U_FORMAT_CHAR;
    if (text::isFormat(scalar) != format) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(scalar);
      // Stops at the first disagreement, since a wrong range could otherwise report up to about a
      // million failures.
      break;
    }
  }
}

TEST(Text, NumericTypeCoversDigitsOfEveryScript) {
  // Numeric type is wider than decimal digits: it takes in the fraction one half (U+00BD) and the
  // Roman numeral eight (U+2167) as well as Arabic-Indic and fullwidth digits.
  for (char32_t c : {U'0', U'9', char32_t{0x0663}, char32_t{0xFF10}, char32_t{0x00BD},
                     char32_t{0x2167}}) {
    EXPECT_TRUE(text::hasNumericType(c)) << static_cast<unsigned>(c);
  }
  // '/' sits directly before '0' in ASCII, so it catches a range that begins one too low.
  for (char32_t c : {U'a', U'.', U'/', char32_t{0x00E9}}) {
    EXPECT_FALSE(text::hasNumericType(c)) << static_cast<unsigned>(c);
  }
}

TEST(Text, LettersMarksAndNumbersByGeneralCategory) {
  struct Case {
    char32_t scalar;
    bool letter;
    bool mark;
    bool number;
  };
  // No row has more than one true flag, as a scalar has a single general category. The hyphen,
  // underscore, space, full stop and emoji belong to none of the three groups.
  const Case cases[] = {
      {U'a', true, false, false},      {U'Z', true, false, false},
      {U'\u00E9', true, false, false},  {U'\u4E2D', true, false, false},  // é, 中
      {U'\u0301', false, true, false},  // combining acute accent
      {U'7', false, false, true},      {U'\u0663', false, false, true},  // Arabic-Indic three
      {U'\u2167', false, false, true},  {U'\u00BD', false, false, true},  // Roman eight, ½
      {U'-', false, false, false},     {U'_', false, false, false},
      {U' ', false, false, false},     {U'.', false, false, false},
      {U'\U0001F600', false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.scalar));
    EXPECT_EQ(text::isLetter(c.scalar), c.letter);
    EXPECT_EQ(text::isMark(c.scalar), c.mark);
    EXPECT_EQ(text::isNumber(c.scalar), c.number);
  }
}

TEST(Text, CanonicalEquivalence) {
  // Some pairs differ by composition, such as e with an accent, and others are single scalars that
  // canonically stand for another one: U+212A for "K", U+212B for U+00C5, U+037E for ";". Equality
  // therefore can't be decided by looking for combining marks alone.
  const std::vector<std::pair<std::string, std::string>> equivalent = {
      {"e\u0301", "\u00E9"},
      {"\u212B", "\u00C5"},
      {"\u1100\u1161\u11A8", "\uAC01"},
      {"caf\u00E9", "cafe\u0301"},
      {"\u212A", "K"},
      {"\u037E", ";"},
  };
  for (const auto& [a, b] : equivalent) {
    SCOPED_TRACE(a);
    EXPECT_TRUE(text::canonicallyEqual(a, b));
    // Equal texts must hash alike, or a hash table keyed by canonical equality would fail to find
    // an entry stored in its other spelling.
    EXPECT_EQ(text::canonicalHash(a), text::canonicalHash(b));
    EXPECT_EQ(text::nfc(a), text::nfc(b));
  }
  EXPECT_EQ(text::nfc("e\u0301"), "\u00E9");
  EXPECT_FALSE(text::canonicallyEqual("e", "\u00E9"));
  EXPECT_FALSE(text::canonicallyEqual("abc", "abd"));
  // Compatibility forms are not canonical ones.
  EXPECT_FALSE(text::canonicallyEqual("\uFB01", "fi"));
  // Ill-formed bytes come out as U+FFFD, so nfc() always changes such text.
  EXPECT_EQ(text::nfc("a\xC3"), "a\uFFFD");
}

// isNFC agrees with nfc() leaving the text as it is, past its shortcuts (ASCII, scalars below
// U+0300) too.
TEST(Text, IsNFCAgreesWithNFC) {
  // A combining mark doesn't by itself make text unnormalized: U+0301 alone and U+00E9 U+0301 have
  // nothing to compose with and are NFC. By contrast, "e" with U+0327 and U+0301 isn't, as the "e"
  // and the cedilla compose to U+0229.
  const std::vector<std::string> texts = {
      "",         "plain",       "caf\u00E9",   "cafe\u0301", "\u02FF\u00FF", "\u00E9\u0301",
      "\u0301",   "\u212B",      "\uAC01",      "\u1100\u1161", "\U0001F600",    "\u037E",
      "a\xC3",    "\xC0\x80",    "\xED\xA0\x80", "e\u0327\u0301",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(text::isNFC(text), text::isValidUTF8(text) && text::nfc(text) == text);
  }
}

TEST(Text, FullCaseMapping) {
  // Mapping can change the length: sharp s becomes "SS" and the fi ligature becomes "FI", so a
  // result can't be written over its input scalar by scalar.
  const std::vector<std::pair<std::string, std::string>> upper = {
      {"Hello, World!", "HELLO, WORLD!"},
      {"stra\u00DFe", "STRASSE"},
      {"\uFB01", "FI"},
      {"\u00E9t\u00E9", "\u00C9T\u00C9"},
      {"x\xFF", "X\uFFFD"},
  };
  for (const auto& [input, expected] : upper) {
    SCOPED_TRACE(input);
    EXPECT_EQ(text::uppercased(input), expected);
  }
  // Lowering can add a scalar, as U+0130 becomes "i" and a combining dot, and can depend on
  // position: the second capital sigma ends the word and becomes the final form U+03C2, while the
  // first becomes U+03C3.
  const std::vector<std::pair<std::string, std::string>> lower = {
      {"Hello, World!", "hello, world!"},
      {"\u0130", "i\u0307"},
      {"\u03A3\u0391\u03A3", "\u03C3\u03B1\u03C2"},
      {"\u00C9T\u00C9", "\u00E9t\u00E9"},
  };
  for (const auto& [input, expected] : lower) {
    SCOPED_TRACE(input);
    EXPECT_EQ(text::lowercased(input), expected);
  }
  // Every ASCII byte: only "A"-"Z" change, whether lowered in place or by copy.
  std::string ascii;
  std::string asciiLowered;
  // Starts at 0, so the text holds a NUL byte in front, and neither function may stop there.
  for (int c = 0; c < 0x80; ++c) {
    ascii.push_back(static_cast<char>(c));
    asciiLowered.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  }
  // The copying form has to be checked first, because the next call changes the input itself.
  EXPECT_EQ(text::lowercased(ascii), asciiLowered);
  text::lowercaseASCII(ascii);
  EXPECT_EQ(ascii, asciiLowered);
}

TEST(Text, ScalarsIterateWithOffsets) {
  // C3 would begin a two-byte sequence, but the byte after it is another C3, so it is ill-formed
  // alone and takes one byte. The accented letter then starts at 2 and, being two bytes long, puts
  // the emoji at 4.
  const std::string input = "a\xC3\u00E9\U0001F600";
  std::vector<char32_t> scalars;
  std::vector<std::size_t> offsets;
  const text::Scalars range(input);
  for (auto it = range.begin(); it != range.end(); ++it) {
    scalars.push_back(*it);
    offsets.push_back(it.offset());
  }
  EXPECT_THAT(scalars, testing::ElementsAre(U'a', 0xFFFD, 0xE9, 0x1F600));
  EXPECT_THAT(offsets, testing::ElementsAre(0, 1, 2, 4));
}

TEST(Text, ValidUTF8) {
  // A real U+FFFD in the text is valid, so validity can't be judged just by seeing that scalar
  // after decoding. C0 AF is an overlong form, ED A0 80 an encoded surrogate, and F4 90 80 80 lies
  // above U+10FFFF.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {"plain", true},
      {"\u00E9\u4F60\U0001F600", true},
      {"\uFFFD", true},
      {"\xC3", false},
      {"\xC0\xAF", false},
      {"\xE0\x80\x80", false},
      {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false},
      {"\xEF\xBF", false},
      {"abc\x80", false},
  };
  for (const auto& [input, valid] : cases) {
    SCOPED_TRACE(testing::PrintToString(input));
    EXPECT_EQ(text::isValidUTF8(input), valid);
    // In valid text, as many scalars as bytes means that each scalar takes one byte, which is
    // ASCII. The validity term is needed because a lone C3 also has one scalar and one byte.
    EXPECT_EQ(text::isASCII(input), valid && text::scalarCount(input) == input.size());
  }
}

// Whether `text` is well-formed, by the scalar decoder: no ill-formed subsequence, which it
// reads as U+FFFD, where the text does not hold U+FFFD's own bytes.
bool wellFormedByScalars(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    const text::DecodedScalar decoded = text::decodeScalar(text, offset);
    // substr shortens itself near the end of the text, so comparing three bytes there doesn't read
    // past it.
    if (decoded.scalar == 0xFFFD && text.substr(offset, 3) != "\xEF\xBF\xBD") return false;
    offset += decoded.length;
  }
  return true;
}

// Every sequence of two bytes, and those of three and four bytes around each boundary of
// Unicode's table, checked alone and after 61 ASCII bytes (so the check runs past the first
// 64 bytes it reads at once), as the scalar decoder judges them.
TEST(Text, ValidUTF8AgreesWithTheScalarDecoder) {
  std::vector<std::string> sequences;
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      // The braces build the string from a list of characters, so zero bytes are kept as content
      // and don't end it.
      sequences.push_back({static_cast<char>(first), static_cast<char>(second)});
    }
  }
  // These values sit on both sides of the limits: 80 to BF for any trailing byte, and the narrower
  // second-byte limits that change at 90 and A0 after leads such as E0, ED, F0 and F4.
  const std::vector<int> trails = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
  for (int lead = 0xC0; lead < 0x100; ++lead) {
    for (const int second : trails) {
      for (const int third : trails) {
        sequences.push_back({static_cast<char>(lead), static_cast<char>(second),
                             static_cast<char>(third)});
        for (const int fourth : {0x7F, 0x80, 0xBF, 0xC0}) {
          sequences.push_back({static_cast<char>(lead), static_cast<char>(second),
                               static_cast<char>(third), static_cast<char>(fourth)});
        }
      }
    }
  }
  // With 61 bytes in front, a three-byte sequence ends exactly at byte 64, and a four-byte one has
  // its last byte beyond it, so a sequence split by the block edge is covered.
  const std::string ascii(61, 'a');
  for (const std::string& sequence : sequences) {
    // The third form puts ASCII behind the sequence, so a cut-off sequence is met in the middle of
    // a text as well as at its end.
    for (const std::string& input : {sequence, ascii + sequence, ascii + sequence + ascii}) {
      const bool expected = wellFormedByScalars(input);
      if (text::isValidUTF8(input) != expected) {
        ADD_FAILURE() << testing::PrintToString(input) << " should be "
                      << (expected ? "well-formed" : "ill-formed");
        return;
      }
    }
  }
}

TEST(Text, CountsAgreeAcrossThreads) {
  const std::string input = "\U0001F468\u200D\U0001F469 e\u0301 \U0001F1EF\U0001F1F5";
  std::vector<std::future<std::size_t>> counts;
  for (int i = 0; i < 4; ++i) {
    // launch::async forces real threads; the default policy could run the body lazily inside
    // get(), one after another. The text is only read, so sharing it by reference needs no lock.
    counts.push_back(std::async(std::launch::async, [&input] {
      std::size_t total = 0;
      for (int k = 0; k < 200; ++k) total += text::characterCount(input);
      return total;
    }));
  }
  // The text has five characters: the joined pair, a space, the accented "e", a space and the
  // flag. Each thread adds that up 200 times, giving 1000.
  for (auto& count : counts) EXPECT_EQ(count.get(), 200u * 5u);
}

TEST(Text, UTF16OrderAndDecomposition) {
  EXPECT_TRUE(text::utf16Less("", "a"));
  EXPECT_FALSE(text::utf16Less("a", "a"));
  EXPECT_TRUE(text::utf16Less("ab", "abc"));
  // UTF-16 order differs from byte order here. U+1F600 starts with the surrogate D83D, below E000,
  // although its UTF-8 lead byte F0 is above EE. Likewise U+10000 starts with D800, which places
  // it below U+FFFF but above U+D7FF.
  EXPECT_TRUE(text::utf16Less("\xF0\x9F\x98\x80", "\uE000"));
  EXPECT_FALSE(text::utf16Less("\uFFFF", "\xF0\x90\x80\x80"));
  EXPECT_TRUE(text::utf16Less("\uD7FF", "\xF0\x90\x80\x80"));
  // Both share the lead surrogate D800, so the trailing ones, DC00 and DC01, decide.
  EXPECT_TRUE(text::utf16Less("\xF0\x90\x80\x80", "\xF0\x90\x80\x81"));
  EXPECT_EQ(text::nfd("\u00e9"), "e\u0301");
  EXPECT_EQ(text::nfd("abc"), "abc");
  // Only nonspacing marks count, which is narrower than isMark's group of all combining marks.
  EXPECT_TRUE(text::isNonspacingMark(U'\u0301'));
  EXPECT_FALSE(text::isNonspacingMark(U'\u20dd'));  // enclosing
  EXPECT_FALSE(text::isNonspacingMark(U'\u0903'));  // spacing
}

}  // namespace
}  // namespace velto
