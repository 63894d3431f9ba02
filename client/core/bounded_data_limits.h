// BoundedDataLimits: what bounds one bounded read (boundedData): its cap, the redirects it
// follows and its deadline, built with designated initialisers:
// `boundedData(request, session, {.cap = bytes, .policy = RedirectPolicy::refuseAll()})`.
//
// Not the read itself (client/core/bounded_fetch.h), whose comment says what each member
// means.
#ifndef VELTO_CLIENT_CORE_BOUNDED_DATA_LIMITS_H_
#define VELTO_CLIENT_CORE_BOUNDED_DATA_LIMITS_H_

#include <chrono>
#include <cstdint>
#include <optional>

#include "client/core/redirect_policy.h"

namespace velto {

// The arguments of boundedData besides the request and the session, by name; `cap` and
// `policy` are required. A value; copies share the policy's closure.
struct BoundedDataLimits {
  std::int64_t cap;
  RedirectPolicy policy;
  std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_BOUNDED_DATA_LIMITS_H_
