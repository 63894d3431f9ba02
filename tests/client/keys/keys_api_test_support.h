// Test support for the operations of KeysAPI: a KeysAPI whose tool client talks to the
// loopback fake Core server over plain HTTP, with a contract recorder installed.
#ifndef VELTO_TESTS_CLIENT_KEYS_KEYS_API_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_KEYS_KEYS_API_TEST_SUPPORT_H_

#include <string>
#include <utility>

#include "client/keys/keys_api.h"
#include "tests/support/tool_api_fixture.h"

namespace velto::testing {

class KeysAPITest : public ToolAPITest<KeysAPI> {
 protected:
  // Answers every POST to `path` with `json`.
  void answerRoute(std::string path, std::string json) {
    core.on("POST", std::move(path), Reply::json(std::move(json)));
  }
};

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_KEYS_KEYS_API_TEST_SUPPORT_H_
