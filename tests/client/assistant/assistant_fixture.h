// Test support for the voice assistant: a loopback fake Core server, a keychain over an
// in-memory store holding a session of that server, and the session's API root.
#ifndef VELTO_TESTS_CLIENT_ASSISTANT_ASSISTANT_FIXTURE_H_
#define VELTO_TESTS_CLIENT_ASSISTANT_ASSISTANT_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/assistant/assistant.h"
#include "client/assistant/assistant_keychain.h"
#include "client/core/velto_http.h"
#include "tests/client/account/session_refresh_support.h"
#include "tests/support/fake_secret_store.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"

namespace velto::testing {

class AssistantTest : public ContractRecorderTest {
 protected:
  // The kept session with other tokens.
  [[nodiscard]] AssistantSession keptWith(std::string access, std::string refresh) const {
    return withTokens(kept, std::move(access), std::move(refresh));
  }

  FakeCoreServer core;
  VeltoHTTP http{VeltoHTTP::Options{}};
  std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
  std::shared_ptr<AssistantKeychain> keychain =
      std::make_shared<AssistantKeychain>(std::nullopt, store);
  const AssistantSession kept{core.origin(),
                              "access-1",
                              "refresh-1",
                              "6f1c2a8e-3b7d-4c55-9e21-0d4b8f7a6c13",
                              "a2d9e4b1-58c3-4f7a-b6e0-91c2d3f4a5b6",
                              "agent-1",
                              "Siri on Ada's Mac"};
};

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_ASSISTANT_ASSISTANT_FIXTURE_H_
