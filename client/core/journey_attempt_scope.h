// Makes sure a journey context is bound while an operation runs, so every send the
// operation makes shares one request id and counts its attempts together.
//
// Not a journey attempt: nothing here times or records anything.
#ifndef VELTO_CLIENT_CORE_JOURNEY_ATTEMPT_SCOPE_H_
#define VELTO_CLIENT_CORE_JOURNEY_ATTEMPT_SCOPE_H_

#include <functional>
#include <type_traits>
#include <utility>

#include "client/core/journey_context.h"

namespace velto {

// The scope every road to the server runs its requests in. Never instantiated.
struct JourneyAttemptScope {
  JourneyAttemptScope() = delete;

  // Runs `body` in the journey context bound to the running task, unchanged (same request
  // id, counter and journey). Without one, binds a new context (a fresh lower-case UUID,
  // no journey) for the length of `body` only. Returns what `body` returns and throws what
  // it throws; a binding it made is gone afterwards either way.
  template <typename Body>
  static std::invoke_result_t<Body&> run(Body&& body) {
    if (JourneyContext::currentInPlace() != nullptr) return std::invoke(body);
    return JourneyContext::withCurrent(JourneyContext::fresh(), body);
  }
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_JOURNEY_ATTEMPT_SCOPE_H_
