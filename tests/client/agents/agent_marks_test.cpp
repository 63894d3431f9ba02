/*
 * Runs tables of inputs through the three functions that derive an agent's marks: initials from
 * its name, a number from 0 to 5 from its id, and a checked emoji from its face text. Each
 * function is called on its own with no shared state, and each row carries a name that
 * SCOPED_TRACE prints when it fails.
 */
#include "client/agents/agent_marks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

TEST(AgentMarks, InitialsOfFirstAndLastWord) {
  ScopedContractRecorder contracts;
  // The rows work on whole characters, not code points. The upper case of a sharp s is "SS", of
  // which one letter stays; an E keeps its combining accent; and U+0387 separates words because
  // Unicode treats it as equivalent to the middle dot.
  const struct {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"empty", "", "?"},
      {"spaces only", "   ", "?"},
      {"separators only", "@._-\u00B7 \n", "?"},
      {"one word", "ada", "A"},
      {"two words", "ada lovelace", "AL"},
      {"middle ignored", "ada king lovelace", "AL"},
      {"mixed separators", "mary-jane_doe", "MD"},
      {"at and dot", "ada@home.org", "AO"},
      {"spaces around", "  x  ", "X"},
      {"sharp s", "\u00DFtraße", "S"},
      {"digit stays", "7 seas", "7S"},
      {"combining accent kept", "e\u0301mile zola", "E\u0301Z"},
      {"ano teleia separates", "ada\u0387lovelace", "AL"},
      {"emoji stays", "\U0001F600 bot", "\U0001F600B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AgentMarks::initials(c.input), c.expected);
  }
  // Even names that are empty or hold nothing but separators must give "?" without breaking a
  // contract.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(AgentMarks, GroundSumsHexDigitsModuloSix) {
  // Worked sums: "abc" is 10+11+12 = 33, and 33 mod 6 = 3; the uuid is 15+1 = 16, which gives 4.
  // An accented a is not a hex digit, or its row would give 10 mod 6 = 4.
  const struct {
    const char* name;
    std::optional<std::string> id;
    std::int64_t expected;
  } cases[] = {
      {"missing", std::nullopt, 0},
      {"empty", "", 0},
      {"abc", "abc", 3},
      {"upper case", "ABC", 3},
      {"f", "f", 3},
      {"10", "10", 1},
      {"no hex", "zz", 0},
      {"fullwidth f", "\uFF46", 0},
      {"a with accent", "a\u0301", 0},
      {"uuid", "0f000000-0000-0000-0000-000000000001", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string_view> id =
        c.id ? std::optional<std::string_view>(*c.id) : std::nullopt;
    EXPECT_EQ(AgentMarks::ground(id), c.expected);
  }
}

TEST(AgentMarks, EmojiAcceptsExactlyOneEmojiCharacter) {
  const std::string family =
      "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";  // 7 scalars
  // Sixteen variation selectors after one emoji still form a single character, so this text is
  // refused for its 17 scalars, not for holding two characters.
  std::string seventeen = "\U0001F600";
  for (int i = 0; i < 16; ++i) seventeen += "\uFE0F";
  const struct {
    const char* name;
    std::optional<std::string> face;
    std::optional<std::string> expected;
  } cases[] = {
      {"missing", std::nullopt, std::nullopt},
      {"trimmed", " \U0001F600\n ", "\U0001F600"},
      {"two emoji", "\U0001F600\U0001F600", std::nullopt},
      {"letter", "a", std::nullopt},
      {"copyright alone", "\u00A9", std::nullopt},
      {"copyright as emoji", "\u00A9\uFE0F", "\u00A9\uFE0F"},
      {"keycap", "1\u20E3", "1\u20E3"},
      {"keycap with selector", "1\uFE0F\u20E3", "1\uFE0F\u20E3"},
      {"one regional indicator", "\U0001F1EF", "\U0001F1EF"},
      {"flag", "\U0001F1EF\U0001F1F5", "\U0001F1EF\U0001F1F5"},
      {"family of seven scalars", family, family},
      {"seventeen scalars", seventeen, std::nullopt},
      {"blank", "  ", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string_view> face =
        c.face ? std::optional<std::string_view>(*c.face) : std::nullopt;
    EXPECT_EQ(AgentMarks::emoji(face), c.expected);
  }
}

}  // namespace
}  // namespace velto
