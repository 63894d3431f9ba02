// The client's one type for a point in time.
#ifndef VELTO_CLIENT_CORE_DATE_H_
#define VELTO_CLIENT_CORE_DATE_H_

#include <chrono>

namespace velto {

// An instant on the system clock's time line (nanosecond resolution on Linux).
using Date = std::chrono::system_clock::time_point;

// A time before every time the client meets: 1678-01-01T00:00:00Z, the first new year that
// `Date` can hold. Stands for "no time given" where a record needs a date all the same.
inline constexpr Date distantPast{std::chrono::seconds(-9'214'560'000)};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_DATE_H_
