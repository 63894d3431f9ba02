// Test helpers for the owner routes and the API root: a libcurl transport that notes the
// time-out of every request (the server cannot see it), defaults kept in memory for org
// scopes, and a matcher of the exact VeltoError.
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

// Defaults kept in memory. Thread-safe.
class MemoryDefaults final : public DefaultsStore {
 public:
  std::optional<JSONValue> get(std::string_view key) const override {
    const std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }
  bool set(std::string_view key, const JSONValue& value) override {
    const std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), value);
    return true;
  }
  bool remove(std::string_view key) override {
    const std::lock_guard lock(mutex_);
    if (const auto found = values_.find(key); found != values_.end()) values_.erase(found);
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, JSONValue, std::less<>> values_;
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

// A VeltoError with exactly this code and message.
MATCHER_P2(IsVeltoError, code, message, "a VeltoError " + std::string(rawValue(code))) {
  *result_listener << arg;
  return arg.code == code && arg.message == message;
}

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_CORE_API_ROOT_TEST_SUPPORT_H_
