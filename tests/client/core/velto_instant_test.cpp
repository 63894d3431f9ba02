#include "client/core/velto_instant.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace velto {
namespace {

using namespace std::chrono;

Date utc(year_month_day day, hours h = {}, minutes m = {}, seconds s = {}) {
  return time_point_cast<Date::duration>(sys_days{day} + h + m + s);
}

TEST(VeltoInstant, ReadsInternetDateTimesWithoutTheirFraction) {
  const Date base = utc(2024y / 5 / 1, 10h, 20min, 30s);
  struct Case {
    const char* text;
    std::optional<Date> expected;
  };
  const std::vector<Case> cases = {
      {"2024-05-01T10:20:30Z", base},
      {"2024-05-01T10:20:30.123456Z", base},
      {"2024-05-01T10:20:30.999999Z", base},
      {"2024-05-01T12:20:30+02:00", base},
      {"2024-05-01T07:50:30.5-02:30", base},
      {"2024-05-01t10:20:30z", base},
      {"2024-05-01T10:20:30.\u0661\u0662Z", base},
      {"2024-05-01", utc(2024y / 5 / 1)},
      {"2024-02-29", utc(2024y / 2 / 29)},
      {"2024-05-01T10:20:30", std::nullopt},
      {"2024-05-01T10:20:30.Z", std::nullopt},
      {"2024-05-01T10:20:30+0200", std::nullopt},
      {"2024-05-01T24:00:00Z", std::nullopt},
      {"2024-02-30T10:20:30Z", std::nullopt},
      {"2023-02-29", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-05-0", std::nullopt},
      {"2024-05-01 ", std::nullopt},
      {"not a date at all", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VeltoInstant::parse(c.text), c.expected);
  }
  EXPECT_EQ(VeltoInstant::parse(std::nullopt), std::nullopt);
}

TEST(VeltoInstant, LengthIsBoundedInCharacters) {
  // 21 fixed characters around the fraction: 43 digits make 64 characters, 44 make 65.
  const std::string longest = "2024-05-01T10:20:30." + std::string(43, '1') + "Z";
  ASSERT_EQ(longest.size(), 64u);
  EXPECT_EQ(VeltoInstant::parse(longest), utc(2024y / 5 / 1, 10h, 20min, 30s));
  EXPECT_EQ(VeltoInstant::parse(longest.substr(0, 20) + "1" + longest.substr(20)), std::nullopt);
}

TEST(VeltoInstant, OnlyFractionsAfterAFullTimeAreRemoved) {
  // A full stop elsewhere stays and spoils the text.
  EXPECT_EQ(VeltoInstant::parse("2024-05-01T10:20.5:30Z"), std::nullopt);
  EXPECT_EQ(VeltoInstant::parse("2024.05.01"), std::nullopt);
}

}  // namespace
}  // namespace velto
