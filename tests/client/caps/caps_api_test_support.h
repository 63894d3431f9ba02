// Test support for the cap operations: a CapsAPI whose tool client talks to the loopback fake
// Core server, with the request bodies the server received, and a helper that catches the
// failure an operation throws.
#ifndef VELTO_TESTS_CLIENT_CAPS_CAPS_API_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_CAPS_CAPS_API_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/caps/caps_api.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"

namespace velto::testing {

// The route of `tool` on the server.
inline std::string toolPath(std::string_view tool) { return "/agent/api/v1/" + std::string(tool); }

// The failure of type E that `body` throws; none when it returns or throws something else.
template <typename E>
std::optional<E> failureOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const E& error) {
    return error;
  } catch (...) {
    return std::nullopt;
  }
  return std::nullopt;
}

// `piece` n times.
inline std::string repeated(std::string_view piece, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// The violations `contracts` recorded after the first `before` of them.
inline std::vector<ContractViolation> violationsSince(const ScopedContractRecorder& contracts,
                                                      std::size_t before) {
  const auto all = contracts.violations();
  return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
}

// A CapsAPI over plain HTTP to a fresh fake server, with a contract recorder installed.
class CapsAPITest : public ::testing::Test {
 protected:
  // Answers every call of `tool` with `json`.
  void answer(std::string_view tool, std::string json) {
    core.on("POST", toolPath(tool), Reply::json(std::move(json)));
  }
  // The body of the latest request, after checking it went to `tool`.
  [[nodiscard]] std::string lastBody(std::string_view tool) const {
    const RecordedRequest request = core.lastRequest();
    EXPECT_EQ(request.path, toolPath(tool));
    return request.body;
  }

  ScopedContractRecorder contracts;
  FakeCoreServer core;
  std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();
  VeltoHTTP http{VeltoHTTP::Options{}};
  CapsAPI api{ToolClient(VeltoServer::fromOrigin(core.origin()), tokens, http)};
};

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_CAPS_CAPS_API_TEST_SUPPORT_H_
