// Test helpers for the owner routes and the API root: a libcurl transport that notes the
// time-out of every request (the server cannot see it).
#ifndef VELTO_TESTS_CLIENT_CORE_API_ROOT_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_CORE_API_ROOT_TEST_SUPPORT_H_

#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/active_org.h"
#include "client/core/curl_transport.h"
#include "client/core/defaults_store.h"
#include "client/core/http_transport.h"
#include "client/core/velto_error.h"
#include "client/core/velto_server.h"
#include "tests/support/memory_defaults.h"
#include "tests/support/velto_error_matcher.h"

namespace velto::testing {

// Carries requests over real sockets with libcurl and notes each one's time-out.
// Thread-safe.
class RecordingTransport final : public HTTPTransport {
 public:
  HTTPTransferResult perform(const HTTPExchange& exchange) override {
    {
      const std::lock_guard lock(mutex_);
      timeouts_.push_back(exchange.request->timeout);
    }
    return inner_.perform(exchange);
  }

  // The time-out of each request carried, in order.
  [[nodiscard]] std::vector<double> timeouts() const {
    const std::lock_guard lock(mutex_);
    return timeouts_;
  }

 private:
  CurlTransport inner_;
  mutable std::mutex mutex_;
  std::vector<double> timeouts_;
};

// An org scope of `origin` with the person ann bound and `choice` chosen.
inline std::shared_ptr<ActiveOrg> scopeChoosing(const std::string& origin,
                                                const std::string& choice) {
  auto scope = std::make_shared<ActiveOrg>(VeltoServer::fromOrigin(origin),
                                           std::make_shared<MemoryDefaults>());
  static_cast<void>(scope->bind("ann", {choice}));
  scope->choose(choice);
  return scope;
}

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_CORE_API_ROOT_TEST_SUPPORT_H_
