// Test support for the session holder: a loopback fake Core server, a keychain over an
// in-memory store, and a person's session of that server.
#ifndef VELTO_TESTS_CLIENT_ACCOUNT_SESSION_TOKENS_FIXTURE_H_
#define VELTO_TESTS_CLIENT_ACCOUNT_SESSION_TOKENS_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/account/kept_session.h"
#include "client/account/session_keychain.h"
#include "client/core/velto_http.h"
#include "tests/client/account/sign_in_test_support.h"
#include "tests/client/account/session_refresh_support.h"
#include "tests/support/fake_secret_store.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"

namespace velto::testing {

// Members are built in the order they are declared, and later ones use earlier ones: keychain
// takes store, and kept takes the origin of core. Nothing is saved here, so the keychain starts
// empty until a derived fixture or a test saves a session.
class SessionTokensTest : public ContractRecorderTest {
 protected:
  // The kept session with other tokens.
  [[nodiscard]] KeptSession keptWith(std::string access, std::string refresh) const {
    return withTokens(kept, std::move(access), std::move(refresh));
  }

  // Declared before http, so the server is still there when the client is destroyed.
  FakeCoreServer core;
  VeltoHTTP http{VeltoHTTP::Options{}};
  // Shared with the keychain, so that a test can make the store fail, or change an item in it,
  // underneath the keychain.
  std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
  std::shared_ptr<SessionKeychain> keychain = std::make_shared<SessionKeychain>(
      SecretItemName{std::string(SessionKeychain::hostService),
                     std::string(SessionKeychain::hostAccount), std::nullopt},
      store);
  // The origin is the running fake server's, so requests made for this session reach it.
  const KeptSession kept{.origin = core.origin(),
                         .accessToken = "access-1",
                         .refreshToken = "refresh-1",
                         .deviceID = std::string(sign_in_test::kDevice),
                         .installID = std::string(sign_in_test::kInstall),
                         .account = std::string(sign_in_test::kUser),
                         .agentID = std::nullopt,
                         .name = std::nullopt};
};

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_ACCOUNT_SESSION_TOKENS_FIXTURE_H_
