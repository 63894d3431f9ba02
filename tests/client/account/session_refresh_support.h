// Test support shared by the session holder's tests and the voice assistant's: the refresh
// route, the server's answer that renews a session, and a kept session with other tokens.
#ifndef VELTO_TESTS_CLIENT_ACCOUNT_SESSION_REFRESH_SUPPORT_H_
#define VELTO_TESTS_CLIENT_ACCOUNT_SESSION_REFRESH_SUPPORT_H_

#include <string>
#include <string_view>
#include <utility>

#include "tests/support/fake_core_server.h"

namespace velto::testing {

inline constexpr std::string_view kRefreshPath = "/auth/desktop/refresh";

// The answer of a refresh that renews to `access`/`refresh`.
inline Reply renewedTo(const std::string& access, const std::string& refresh) {
  return Reply::json(R"({"access_token":")" + access + R"(","refresh_token":")" + refresh +
                     R"(","expires_in":3600})");
}

// `session` with other tokens: any kept session record with accessToken and refreshToken.
template <typename Session>
[[nodiscard]] Session withTokens(Session session, std::string access, std::string refresh) {
  session.accessToken = std::move(access);
  session.refreshToken = std::move(refresh);
  return session;
}

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_ACCOUNT_SESSION_REFRESH_SUPPORT_H_
