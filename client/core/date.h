// The client's one type for a point in time.
#ifndef VELTO_CLIENT_CORE_DATE_H_
#define VELTO_CLIENT_CORE_DATE_H_

#include <chrono>

namespace velto {

// An instant on the system clock's time line (nanosecond resolution on Linux).
using Date = std::chrono::system_clock::time_point;

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_DATE_H_
