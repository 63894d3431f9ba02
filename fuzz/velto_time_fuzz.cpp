// VeltoTime's readers on arbitrary bytes: nothing crashes; a strict-shape text reads as
// whole milliseconds, and what the styles write they read back.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/core/velto_time.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velto::VeltoTime;
  using velto::fuzz::require;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto viaDate = VeltoTime::date(input);
  const auto viaIso = VeltoTime::iso(input);
  (void)viaIso;
  const bool strict = VeltoTime::strictShape(input);
  if (strict) {
    // The strict shape alone does not promise a date: iso may still answer none, and then there is
    // nothing to check.
    if (const auto date = VeltoTime::iso(input)) {
      // A zero remainder means nothing finer than a millisecond was read, which is what lets the
      // written text give back exactly the same instant.
      require(date->time_since_epoch() % std::chrono::milliseconds(1) ==
              std::chrono::system_clock::duration::zero());
      const auto written = VeltoTime::fractionalStyle.format(*date);
      require(VeltoTime::fractionalStyle.parse(written) == date);
    }
  }
  if (viaDate) {
    const std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(*viaDate)};
    if (ymd.year() >= std::chrono::year{1} && ymd.year() <= std::chrono::year{9999}) {
      const auto whole = VeltoTime::wholeStyle.format(*viaDate);
      // The whole style drops the fraction, so the expected value is floored. Flooring goes to the
      // earlier second, also before 1970: -0.5 s becomes -1 s.
      require(VeltoTime::wholeStyle.parse(whole) ==
              std::chrono::floor<std::chrono::seconds>(*viaDate));
    }
  }
  // The input's length is not checked first, so these offsets also fall past the end of short or
  // empty inputs.
  for (std::size_t at = 0; at < 4; ++at) (void)VeltoTime::digitValue(input, at, 3);
  return 0;
}
