// The session holder under many callers at once; also run under ThreadSanitizer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "client/account/session_tokens.h"
#include "tests/client/account/session_tokens_fixture.h"

namespace velto {
namespace {

using ::testing::Each;
using ::testing::Eq;
using testing::kRefreshPath;
using testing::renewedTo;

class SessionTokensConcurrencyTest : public testing::SessionTokensTest {
 protected:
  void SetUp() override { ASSERT_TRUE(keychain->save(kept)); }

  // What each of `count` callers refused with `refused` at once got: the token, or the
  // message of its failure.
  std::vector<std::string> renewAtOnce(int count, const std::string& refused) {
    std::vector<std::string> got(static_cast<std::size_t>(count));
    std::vector<std::thread> callers;
    for (int i = 0; i < count; ++i) {
      callers.emplace_back([&, i] {
        try {
          got[static_cast<std::size_t>(i)] = tokens.renewAccessToken(refused);
        } catch (const VeltoError& error) {
          got[static_cast<std::size_t>(i)] = error.message;
        }
      });
    }
    for (auto& caller : callers) caller.join();
    return got;
  }

  SessionTokens tokens{keychain, SignInAPI(VeltoServer::fromOrigin(core.origin()), http),
                       kept.account};
};

TEST_F(SessionTokensConcurrencyTest, CallersRefusedAtOnceShareOneRefresh) {
  core.on("POST", std::string(kRefreshPath),
          renewedTo("access-2", "refresh-2").delayed(std::chrono::milliseconds(200)));
  EXPECT_THAT(renewAtOnce(8, "access-1"), Each(Eq("access-2")));
  EXPECT_EQ(core.requestCount(), 1u);
  EXPECT_FALSE(tokens.renewing());
  EXPECT_EQ(keychain->load(), keptWith("access-2", "refresh-2"));
}

TEST_F(SessionTokensConcurrencyTest, EveryWaitingCallerHearsTheRefusedRefresh) {
  core.on("POST", std::string(kRefreshPath),
          Reply::json("{}", 401).delayed(std::chrono::milliseconds(200)));
  EXPECT_THAT(renewAtOnce(4, "access-1"),
              Each(Eq(SessionTokens::hostWords().signedOut.message)));
  EXPECT_EQ(core.requestCount(), 1u);
  EXPECT_EQ(keychain->read(), SessionKeychain::Kept::missing());
  EXPECT_FALSE(tokens.renewing());
}

}  // namespace
}  // namespace velto
