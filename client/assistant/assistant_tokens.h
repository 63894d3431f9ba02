// AssistantTokens: the token provider of the voice assistant's calls. Hands out the access
// token of the kept session, and renews it once with the session's refresh token when the
// server refuses it, keeping the renewed tokens in the keychain before anyone gets them.
//
// Not the storage (assistant_keychain.h): token holders in other processes meet only
// through the keychain item's compare and replace.
#ifndef VELTO_CLIENT_ASSISTANT_ASSISTANT_TOKENS_H_
#define VELTO_CLIENT_ASSISTANT_ASSISTANT_TOKENS_H_

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "client/account/sign_in_api.h"
#include "client/assistant/assistant_keychain.h"
#include "client/core/access_token_provider.h"
#include "client/core/velto_error.h"
#include "client/people/unstructured_task.h"

namespace velto {

// The token holder of one API root.
// Thread safety: every operation may run on many threads at once. At most one renewal runs
// per holder: callers that bring the same refused token while it runs wait for it and get
// its outcome. Not copyable; shared by the API root's clients.
class AssistantTokens final : public AccessTokenProvider {
 public:
  // The failure of renewed tokens that could not be kept.
  static constexpr std::string_view notKept = "Velto couldn't keep Siri's session on this device.";

  AssistantTokens(std::shared_ptr<AssistantKeychain> keychain, SignInAPI signIn);

  // The kept session's access token, read from the keychain on every call. Throws
  // Assistant::turnOnFirstError() when nothing is kept and Assistant::unreadable() when the
  // item cannot be read.
  [[nodiscard]] std::string accessToken() override;

  // The token to resend with after the server refused `refused`: the kept token when it is
  // another one already (no request); else the outcome of the running renewal, or of a new
  // one. An empty `refused` breaks "the token the server refused" (`UnexpectedFailure`,
  // nothing read). A refresh the server refuses (unauthorized, not_allowed) deletes the kept
  // session when it is still the one renewed and throws Assistant::turnOnFirstError(); a
  // session of the same agent stored meanwhile gives its token. Renewed tokens that cannot
  // be kept throw unavailable notKept. Other failures of the refresh pass unchanged and the
  // session stays.
  [[nodiscard]] std::string renewAccessToken(const std::string& refused) override;

  // Whether a renewal is under way. For tests.
  [[nodiscard]] bool renewing() const;

  // What a renewal produced: the token, or the failure to throw. Failures are kept as
  // values, so every waiter throws a copy of its own rather than one shared object.
  struct Outcome {
    enum class Failure { none, velto, cancelled, unexpected };

    std::optional<std::string> token{};
    Failure failure = Failure::unexpected;
    std::optional<VeltoError> error{};
  };

 private:
  [[nodiscard]] static Outcome renew(const AssistantSession& kept, const SignInAPI& signIn,
                                     const AssistantKeychain& keychain);
  [[nodiscard]] static std::string take(Outcome outcome);

  std::shared_ptr<AssistantKeychain> keychain_;
  SignInAPI signIn_;
  // Guards refreshing_, and the keychain read that decides whether to join or start.
  mutable std::mutex lock_;
  std::optional<UnstructuredTask<Outcome>> refreshing_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ASSISTANT_ASSISTANT_TOKENS_H_
