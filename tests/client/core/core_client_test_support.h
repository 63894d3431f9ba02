// Test helpers for the Core route client: a token provider that counts what it was asked,
// and a client pointed at a loopback fake Core server.
#ifndef VELTO_TESTS_CLIENT_CORE_CORE_CLIENT_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_CORE_CORE_CLIENT_TEST_SUPPORT_H_

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/core/access_token_provider.h"
#include "client/core/core_client.h"
#include "client/core/curl_transport.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "tests/support/fake_core_server.h"

namespace velto::testing {

// Hands out "t1"; each renewal hands out the next ("t2", "t3") and records the refused
// token. Thread-safe.
class CountingTokens final : public AccessTokenProvider {
 public:
  std::string accessToken() override {
    std::lock_guard lock(mutex_);
    return current_;
  }
  std::string renewAccessToken(const std::string& refused) override {
    std::lock_guard lock(mutex_);
    refused_.push_back(refused);
    current_ = "t" + std::to_string(refused_.size() + 1);
    return current_;
  }
  // The tokens renewals were asked for, in order.
  [[nodiscard]] std::vector<std::string> refused() const {
    std::lock_guard lock(mutex_);
    return refused_;
  }

 private:
  mutable std::mutex mutex_;
  std::string current_ = "t1";
  std::vector<std::string> refused_;
};

// A Core client for `server` (its CA trusted when it serves HTTPS).
inline CoreClient clientFor(const FakeCoreServer& server,
                            std::shared_ptr<AccessTokenProvider> tokens) {
  VeltoHTTP::Options options;
  if (server.https()) options.extraCAFile = FakeCoreServer::caFile();
  return CoreClient(VeltoServer::fromOrigin(server.origin()), std::move(tokens),
                    VeltoHTTP(options));
}

// The VeltoError that `body` throws; none when it returns or throws something else.
template <typename Body>
std::optional<VeltoError> veltoErrorFrom(Body&& body) {
  try {
    body();
  } catch (const VeltoError& error) {
    return error;
  } catch (...) {
    return std::nullopt;
  }
  return std::nullopt;
}

// Whether `body` throws exactly UnexpectedFailure.
template <typename Body>
bool throwsUnexpectedFailure(Body&& body) {
  try {
    body();
  } catch (const UnexpectedFailure&) {
    return true;
  } catch (...) {
    return false;
  }
  return false;
}

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_CORE_CORE_CLIENT_TEST_SUPPORT_H_
