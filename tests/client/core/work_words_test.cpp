/*
 * Checks how firstWord picks a word out of optional text: it passes over leading white space,
 * Unicode spaces included, and returns the run up to the next one. Absent, empty or blank text
 * gives nullopt, and the contract recorder must stay empty throughout.
 */
#include "client/core/work_words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

TEST(FirstWord, TakesTheFirstPieceBetweenWhiteSpace) {
  ScopedContractRecorder contracts;
  struct Case {
    const char* name;
    std::optional<std::string> text;
    std::optional<std::string> word;
  };
  // A word that breaks a rule gives nullopt instead of being shortened: 200 letters come back
  // whole, while 201 are refused, not cut to 200.
  const Case cases[] = {
      {"two words", "Ann Lee", "Ann"},
      {"a tab between", "Ann\tLee", "Ann"},
      {"leading line break", "\n  Ann", "Ann"},
      {"no-break and ideographic spaces", "\u00a0\u3000Ann\u2028Lee", "Ann"},
      {"one word", "Zo\u00eb", "Zo\u00eb"},
      {"only white space", " \t\n ", std::nullopt},
      {"empty", "", std::nullopt},
      {"an at sign", "ann@example.com", std::nullopt},
      {"200 characters", std::string(200, 'a'), std::string(200, 'a')},
      {"201 characters", std::string(201, 'a'), std::nullopt},
      {"none", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(firstWord(c.text), c.word);
  }
  // Characters, not bytes: 200 accented letters are 400 bytes and still a name.
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "\u00e9";
  EXPECT_EQ(firstWord(accented), accented);
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace velto
