// Test support for the operations of KeysAPI: a KeysAPI whose tool client talks to the
// loopback fake Core server over plain HTTP, with a contract recorder installed, and helpers
// to script answers and read what the server received.
#ifndef VELTO_TESTS_CLIENT_KEYS_KEYS_API_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_KEYS_KEYS_API_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "client/keys/keys_api.h"
#include "tests/client/account/account_api_test_support.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"

namespace velto::testing {

class KeysAPITest : public ::testing::Test {
 protected:
  // Answers every call of `tool` with `json`.
  void answer(std::string_view tool, std::string json) {
    core.on("POST", toolPath(tool), Reply::json(std::move(json)));
  }
  // Answers every POST to `path` with `json`.
  void answerRoute(std::string path, std::string json) {
    core.on("POST", std::move(path), Reply::json(std::move(json)));
  }
  // The one request the server received.
  [[nodiscard]] RecordedRequest onlyRequest() const {
    EXPECT_EQ(core.requestCount(), 1u);
    return core.lastRequest();
  }

  ScopedContractRecorder contracts;
  FakeCoreServer core;
  std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();
  VeltoHTTP http{VeltoHTTP::Options{}};
  KeysAPI api{ToolClient(VeltoServer::fromOrigin(core.origin()), tokens, http)};
};

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_KEYS_KEYS_API_TEST_SUPPORT_H_
