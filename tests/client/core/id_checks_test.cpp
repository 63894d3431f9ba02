/*
 * Pins down which strings the identifier checks accept, from UUID text and trimmed names to space
 * ids, agent refs and ULIDs. Several tests walk a table of texts and expected verdicts, with a
 * trace naming the failing row, and the UUID checks also get a sweep over single-byte changes.
 * Texts holding a zero byte are built with an explicit length, since a plain literal would end at
 * that byte. The tests share only a constant UUID, so they can run in any order.
 */
#include "client/core/id_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "client/agents/agents_api.h"
#include "client/spaces/spaces_api.h"
#include "client/world/world_id.h"

namespace velto {
namespace {

constexpr std::string_view kUpperUUID = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";

TEST(IdChecks, UUIDStringForm) {
  // Many refused rows are exactly 36 bytes long, so a length check alone would pass them: the
  // shifted hyphen, the final g, the leading space, the zero byte. The \xc3\xa9 row puts one
  // two-byte character in place of two digits, which makes 36 bytes but 35 characters.
  const std::vector<std::pair<std::string, bool>> cases = {
      {std::string(kUpperUUID), true},
      {"3f2504e0-4f89-11d3-9a0c-0305e82c3301", true},
      {"3f2504e0-4F89-11d3-9a0c-0305E82C3301", true},
      {"3f2504e04f8911d39a0c0305e82c3301", false},
      {"{3f2504e0-4f89-11d3-9a0c-0305e82c3301}", false},
      {"3f2504e0-4f89-11d3-9a0c-0305e82c3301 ", false},
      {" 3f2504e0-4f89-11d3-9a0c-0305e82c330", false},
      {"3f2504e04-f89-11d3-9a0c-0305e82c3301", false},
      {"3f2504e0-4f89-11d3-9a0c-0305e82c330g", false},
      {"3f2504e0-4f89-11d3-9a0c-0305e82c33011", false},
      {"3f2504e0-4f89-11d3-9a0c-0305-82c3301", false},
      {"3f2504e0-4f89-11d3-9a0c-0305e82c33\xc3\xa9", false},
      {std::string("3f2504e0-4f89-11d3-9a0c-0305e82c330\0", 36), false},
      {"", false},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(isUUIDString(text), expected);
  }
}

// Every byte in every place: a hex digit passes only off the hyphen places, and a hyphen only
// on them; what passes lower-cases to the same id with that one letter lowered.
TEST(IdChecks, UUIDStringEveryByteInEveryPlace) {
  const std::string uuid = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
  for (std::size_t place = 0; place < uuid.size(); ++place) {
    // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at 8, 8 + 1 + 4 = 13, then 18 and 23.
    const bool hyphenPlace = place == 8 || place == 13 || place == 18 || place == 23;
    for (int byte = 0; byte < 256; ++byte) {
      // Values from 128 up turn negative where char is signed; the ranges below refuse them either
      // way.
      const char c = static_cast<char>(byte);
      const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      std::string text = uuid;
      text[place] = c;
      EXPECT_EQ(isUUIDString(text), hyphenPlace ? c == '-' : hex) << place << " " << byte;
      if (!isUUIDString(text)) continue;
      std::string lower = text;
      // The base text is already lower case, so only this place can need lowering: 'C' is 2 past
      // 'A', and 'a' plus 2 is 'c'.
      if (c >= 'A' && c <= 'F') lower[place] = static_cast<char>(c - 'A' + 'a');
      EXPECT_EQ(lowercasedUUID(text), lower) << place << " " << byte;
    }
  }
}

TEST(IdChecks, UUIDReadersKeepOrLowerTheCase) {
  EXPECT_EQ(uuidStringOrNil(kUpperUUID), std::string(kUpperUUID));
  EXPECT_EQ(lowercasedUUID(kUpperUUID), "3f2504e0-4f89-11d3-9a0c-0305e82c3301");
  // Refused text comes back as no value, not as an empty string, so a caller can tell failure
  // without looking at the text.
  EXPECT_EQ(uuidStringOrNil(""), std::nullopt);
  EXPECT_EQ(lowercasedUUID(""), std::nullopt);
  EXPECT_EQ(lowercasedUUID("not-a-uuid"), std::nullopt);
}

TEST(IdChecks, NonEmptyTrimmed) {
  EXPECT_EQ(nonEmptyTrimmed(" \n \t\r\n"), std::nullopt);
  EXPECT_EQ(nonEmptyTrimmed(""), std::nullopt);
  EXPECT_EQ(nonEmptyTrimmed("  x \n"), "x");
  // The two outer spaces take three bytes and two bytes in UTF-8, so trimming has to recognise
  // whole characters; the plain space inside stays.
  EXPECT_EQ(nonEmptyTrimmed("\u3000two words\u00A0"), "two words");
}

TEST(IdChecks, ByteClassTests) {
  // An empty text holds no offending byte, so the answer is false; a caller that needs a non-empty
  // id has to check that separately.
  EXPECT_FALSE(containsNonIDCharacter(""));
  EXPECT_FALSE(containsNonIDCharacter("Key_name-09"));
  for (const char* text : {"a.b", "caf\u00E9", "a b", "a/b", "a\nb"}) {
    EXPECT_TRUE(containsNonIDCharacter(text)) << text;
  }

  const std::string revision(64, 'a');
  std::string digest = "0123456789abcdef";
  while (digest.size() < 64) digest += digest;
  // Doubling goes 16, 32, 64, so nothing is cut here; a seed of another length could overshoot and
  // would be trimmed.
  digest.resize(64);
  EXPECT_FALSE(containsNonLowercaseHex(""));
  EXPECT_FALSE(containsNonLowercaseHex(revision));
  EXPECT_FALSE(containsNonLowercaseHex(digest));
  std::string capital = digest;
  // Place 10 of the digest is 'a', so only the case changes and the value of the digit stays.
  capital[10] = 'A';
  EXPECT_TRUE(containsNonLowercaseHex(capital));
  EXPECT_TRUE(containsNonLowercaseHex("abcg"));
}

TEST(IdChecks, ContainsSpaceOrControlTestsEachScalar) {
  // The emoji row guards against testing byte by byte: its UTF-8 form has bytes between 0x80 and
  // 0x9F, which as scalars would be control characters. The last three rows are invisible format
  // characters, refused along with spaces and controls.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", false},
      {"org_123", false},
      {"caf\u00E9\U0001F600", false},
      {"a b", true},
      {"a\tb", true},
      {"a\nb", true},
      {std::string("a\0b", 3), true},
      {"a\x7F", true},
      {"\u0085", true},
      {"a\u00A0b", true},
      {"a\u2028b", true},
      {"a\u2029b", true},
      {"a\u3000b", true},
      {"a\u200Bb", true},
      {"\u00ADsoft", true},
      {"\uFEFFbom", true},
  };
  for (const auto& [text, expected] : cases) {
    // PrintToString escapes control characters and the zero byte, which would be unreadable in the
    // trace.
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(containsSpaceOrControl(text), expected);
  }
}

TEST(IdChecks, SpaceIDsAndAgentRefsCountCharacters) {
  std::string decomposed;
  // Each round adds one visible character made of two scalars and three bytes. After 200 rounds
  // that is 600 bytes and 400 scalars but 200 characters, so it passes only if characters are
  // counted, and one more "x" makes 201.
  for (int i = 0; i < 200; ++i) decomposed += "e\u0301";
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", false},
      {std::string(200, 'a'), true},
      {std::string(201, 'a'), false},
      {"two words", false},
      {"tab\tinside", true},
      {"line\nbreak", true},
      {decomposed, true},
      {decomposed + "x", false},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text.substr(0, 20));
    EXPECT_EQ(SpacesAPI::isID(text), expected);
    EXPECT_EQ(AgentsAPI::isRef(text), expected);
  }
}

TEST(IdChecks, WorldIDULID) {
  constexpr std::string_view valid = "01ARZ3NDEKTSV4RRFFQ69G5FAV";
  // Fails the build if the check can no longer run in a constant expression.
  static_assert(WorldID::ulid(valid));
  // I, L, O and U are not in the ULID alphabet, and lower case is refused too. The row of Zs
  // passes, so the check is about length and alphabet, not about whether 26 letters of 5 bits, 130
  // in all, fit into 128.
  const std::vector<std::pair<std::string, bool>> cases = {
      {std::string(valid), true},
      {"ZZZZZZZZZZZZZZZZZZZZZZZZZZ", true},
      {std::string(valid.substr(0, 25)), false},
      {std::string(valid) + "0", false},
      {"01ARZ3NDEKTSV4RRFFQ69G5FAI", false},
      {"01ARZ3NDEKTSV4RRFFQ69G5FAL", false},
      {"01ARZ3NDEKTSV4RRFFQ69G5FAO", false},
      {"01ARZ3NDEKTSV4RRFFQ69G5FAU", false},
      {"01arz3ndektsv4rrffq69g5fav", false},
      {"01ARZ3NDEKTSV4RRFFQ69G5FA\u00C9", false},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(WorldID::ulid(text), expected);
  }
  // A slice of a longer text reads the same as the text alone.
  const std::string scope = "space:" + std::string(valid) + "/rest";
  // "space:" is 6 bytes long, so offset 6 starts at the id; offset 5 also gives 26 bytes, but the
  // first is the colon. No zero byte follows the slice, so the check must go by its length.
  EXPECT_TRUE(WorldID::ulid(std::string_view(scope).substr(6, 26)));
  EXPECT_FALSE(WorldID::ulid(std::string_view(scope).substr(5, 26)));
}

}  // namespace
}  // namespace velto
