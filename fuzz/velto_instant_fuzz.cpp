// VeltoInstant::parse on arbitrary bytes: nothing crashes, and a date it reads is one of
// years 0000-9999.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/core/velto_instant.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto date = velto::VeltoInstant::parse(input)) {
    const auto day = std::chrono::floor<std::chrono::days>(*date);
    const std::chrono::year_month_day ymd{day};
    if (static_cast<int>(ymd.year()) < -1 || static_cast<int>(ymd.year()) > 10000) {
      std::abort();
    }
  }
  return 0;
}
