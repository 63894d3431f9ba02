/*
 * Checks how a time in text becomes a Date with millisecond precision, or nothing when the text
 * does not fit. One table pairs inputs with expected results, and a second test covers the longest
 * text that is still accepted. A failed read is an empty optional, so comparing optionals checks
 * both success and value.
 */
#include "client/agents/agent_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace velto {
namespace {

using namespace std::chrono_literals;

// Expected times are offsets from midnight UTC on one fixed day, so inputs with a zone offset must
// name the same instant: 12:15:30+02:00 equals 10h 15min 30s here.
Date at(std::chrono::milliseconds sinceMidnight) {
  return Date(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1}) + sinceMidnight;
}

TEST(AgentTime, ReadsWholeFractionalAndRepairedTimes) {
  const auto base = 10h + 15min + 30s;
  // Longer fractions are cut to three digits, not rounded, so .987654 gives 987 ms. Shorter ones
  // keep their place value, so .5 is 500 ms.
  const struct {
    const char* name;
    std::string text;
    std::optional<Date> expected;
  } cases[] = {
      {"whole", "2026-03-01T10:15:30Z", at(base)},
      {"offset without colon", "2026-03-01T12:15:30+0200", at(base)},
      {"offset with colon", "2026-03-01T12:15:30+02:00", at(base)},
      {"milliseconds", "2026-03-01T10:15:30.123Z", at(base + 123ms)},
      {"one digit", "2026-03-01T10:15:30.5Z", at(base + 500ms)},
      {"six digits cut", "2026-03-01T10:15:30.123456Z", at(base + 123ms)},
      {"seven digits cut", "2026-03-01T10:15:30.1234567Z", at(base + 123ms)},
      {"cut before an offset", "2026-03-01T12:15:30.987654+02:00", at(base + 987ms)},
      {"empty", "", std::nullopt},
      {"65 characters", "2026-03-01T10:15:30.1" + std::string(43, '0') + "Z", std::nullopt},
      {"no dot", "2026-03-01 10:15:30Z", std::nullopt},
      {"fraction runs to the end", "2026-03-01T10:15:30.123456", std::nullopt},
      {"nothing after the dot", "2026-03-01T10:15:30.", std::nullopt},
      {"no zone", "2026-03-01T10:15:30", std::nullopt},
      {"not trimmed", " 2026-03-01T10:15:30Z", std::nullopt},
      {"bare date", "2026-03-01", std::nullopt},
      {"impossible date", "2026-02-30T10:15:30Z", std::nullopt},
      {"fraction of other digits", "2026-03-01T10:15:30.\u0661\u0662\u0663\u0664Z", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AgentTime::date(c.text), c.expected);
  }
}

TEST(AgentTime, SixtyFourCharactersStillRead) {
  // 23 characters, 40 nines and the Z make exactly 64. Rounding .123999 would give 124 ms, so the
  // expected 123 also shows that digits are cut.
  const std::string text = "2026-03-01T10:15:30.123" + std::string(40, '9') + "Z";
  ASSERT_EQ(text.size(), 64u);
  EXPECT_EQ(AgentTime::date(text), at(10h + 15min + 30s + 123ms));
}

}  // namespace
}  // namespace velto
