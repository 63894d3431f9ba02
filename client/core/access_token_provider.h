// AccessTokenProvider: where the tool client gets the bearer token it calls with, and a new
// one when the server refused it.
//
// Not a token store and not sign-in: the library's session holder (SessionTokens in
// client/account/session_tokens.h) is one provider, and a host may bring its own, which
// decides how tokens are refreshed and shared.
#ifndef VELTO_CLIENT_CORE_ACCESS_TOKEN_PROVIDER_H_
#define VELTO_CLIENT_CORE_ACCESS_TOKEN_PROVIDER_H_

#include <optional>
#include <string>

namespace velto {

// The source of access tokens for one signed-in person.
//
// A tool call asks accessToken() once, and renewAccessToken() at most once and only after a
// 401, with exactly the token the refused request carried. The text each returns is sent
// unchanged after "Bearer "; whatever either throws ends the call unchanged.
//
// Thread safety: implementations are shared by every copy of a client and called from many
// tasks at once; they must allow that (joining concurrent renewals is their business).
class AccessTokenProvider {
 public:
  virtual ~AccessTokenProvider() = default;

  // The access token to call with now. May block and throw (a `VeltoError`, a
  // `CancellationError`).
  [[nodiscard]] virtual std::string accessToken() = 0;

  // A token to use instead of `refused`, which the server answered 401. May hand back a
  // token another caller renewed meanwhile. May block and throw.
  [[nodiscard]] virtual std::string renewAccessToken(const std::string& refused) = 0;

  // The Core account these tokens act as, when the provider knows it without a call (the
  // API root's chat area expects it); none by default. Must not block or throw.
  [[nodiscard]] virtual std::optional<std::string> account() const { return std::nullopt; }
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_ACCESS_TOKEN_PROVIDER_H_
