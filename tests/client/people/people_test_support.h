// Test support for the people area: a tool client that talks to the loopback fake Core
// server over plain HTTP with a contract recorder installed, Core ids for tables, and a
// helper that catches the failure an operation throws.
#ifndef VELTO_TESTS_CLIENT_PEOPLE_PEOPLE_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_PEOPLE_PEOPLE_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/core/curl_transport.h"
#include "client/core/tool_client.h"
#include "client/core/tool_client_options.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"

namespace velto::testing {

// The n-th Core id of a test, lower case: "00000000-0000-4000-8000-00000000000n".
inline std::string coreID(int n) {
  char text[37];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return text;
}

// A valid picture key (22 characters of base64url) and route for tables.
inline constexpr const char* kPictureKey = "AbCdEfGhIjKlMnOpQr-_09";
inline constexpr const char* kOtherPictureKey = "ZyXwVuTsRqPoNmLkJi_-87";

// The failure of type E that `body` throws; none when it returns or throws something else.
template <typename E>
std::optional<E> thrownBy(const std::function<void()>& body) {
  try {
    body();
  } catch (const E& error) {
    return error;
  } catch (...) {
    return std::nullopt;
  }
  return std::nullopt;
}

// The violations `contracts` recorded after its first `before` ones.
inline std::vector<ContractViolation> violationsAfter(const ScopedContractRecorder& contracts,
                                                      std::size_t before) {
  auto all = contracts.violations();
  all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())));
  return all;
}

// A fresh fake server and a tool client on it, with a contract recorder installed.
class PeopleServerTest : public ::testing::Test {
 protected:
  // The one request the server received.
  [[nodiscard]] RecordedRequest onlyRequest() const {
    EXPECT_EQ(core.requestCount(), 1u);
    return core.lastRequest();
  }

  ScopedContractRecorder contracts;
  FakeCoreServer core;
  std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();
  VeltoHTTP http{VeltoHTTP::Options{}};
  ToolClient tools = ToolClient({.server = VeltoServer::fromOrigin(core.origin()),
                                 .tokens = tokens,
                                 .http = http});
};

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_PEOPLE_PEOPLE_TEST_SUPPORT_H_
