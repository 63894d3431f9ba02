// Test support for the spaces operations: a SpacesAPI whose tool client talks to the loopback
// fake Core server, with the request bodies the server received.
#ifndef VELTO_TESTS_CLIENT_SPACES_SPACES_API_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_SPACES_SPACES_API_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "client/spaces/spaces_api.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"

namespace velto::testing {

// The route of `tool` on the server.
inline std::string spacesToolPath(std::string_view tool) {
  return "/agent/api/v1/" + std::string(tool);
}

// The failure of type E that `body` throws; none when it returns or throws something else.
template <typename E>
std::optional<E> spacesFailureOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const E& error) {
    return error;
  } catch (...) {
    return std::nullopt;
  }
  return std::nullopt;
}

// A SpacesAPI over plain HTTP to a fresh fake server, with a contract recorder installed.
class SpacesAPITest : public ::testing::Test {
 protected:
  // Answers every call of `tool` with `json`.
  void answer(std::string_view tool, std::string json) {
    core.on("POST", spacesToolPath(tool), Reply::json(std::move(json)));
  }
  // The body of the one request the server received, after checking it went to `tool`.
  [[nodiscard]] std::string onlyBody(std::string_view tool) const {
    EXPECT_EQ(core.requestCount(), 1u);
    if (core.requestCount() == 0) return {};
    const RecordedRequest request = core.lastRequest();
    EXPECT_EQ(request.path, spacesToolPath(tool));
    return request.body;
  }

  ScopedContractRecorder contracts;
  FakeCoreServer core;
  std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();
  VeltoHTTP http{VeltoHTTP::Options{}};
  SpacesAPI api{ToolClient(VeltoServer::fromOrigin(core.origin()), tokens, http)};
};

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_SPACES_SPACES_API_TEST_SUPPORT_H_
