// SessionTokens: the token holder of a signed-in session. It hands every call the kept
// access token, renews it once for all callers when the server refuses it, and keeps the
// session in this device's secret store (the desktop's Secret Service, else a private 0600
// file) so that the next start reopens it without signing in.
//
// After a sign-in (any SignInAPI route that answers a SignInGrant):
//
//   const SignInAPI signIn(server, http);
//   const SignInGrant grant = signIn.exchange(code, verifier, device);
//   auto tokens = SessionTokens::signedIn(grant, device, signIn);  // keeps the session
//   const VeltoAPI api({.server = tokens->server(), .tokens = tokens, .http = http});
//   api.chat() ...                                                 // acts as grant.userId
//
// At the next start:
//
//   auto tokens = SessionTokens::reopen(http);  // null: nothing kept, sign in first
//   if (tokens) {
//     const VeltoAPI api({.server = tokens->server(), .tokens = tokens, .http = http}); ...
//   }
//
// What it throws (the Words below; a host's are hostWords()): signedIn() the unavailable
// failure notKept when the session cannot be kept; reopen() the unreadable failure when the
// store cannot be read (a locked keyring: ask the person to unlock it rather than to sign
// in again) and the damaged failure when the item holds no whole session (sign in again).
// Through the API's calls: signedOut (code unauthorized, so VeltoError::endsSession()) when
// nothing is kept any longer or the server refused the refresh token, and the kept session
// is then forgotten (SessionKeychain::forget: when the store will not delete it, this
// process never hands it out again): sign in again; unreadable; damaged; notKept for
// renewed tokens that could not be kept; any other failure of the refresh unchanged, with
// the session kept for the next try.
//
// Several holders, in one process or in many, may share one item: each reads it afresh on
// every call, and a renewal writes only over the session it started from.
#ifndef VELTO_CLIENT_ACCOUNT_SESSION_TOKENS_H_
#define VELTO_CLIENT_ACCOUNT_SESSION_TOKENS_H_

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "client/account/device_registration.h"
#include "client/account/kept_session.h"
#include "client/account/session_keychain.h"
#include "client/account/sign_in_api.h"
#include "client/core/access_token_provider.h"
#include "client/core/velto_error.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "client/people/unstructured_task.h"

namespace velto {

// The token holder of one session.
// Thread safety: every operation may run on many threads at once. At most one renewal runs
// per holder: callers that bring the same refused token while it runs wait for it and get
// its outcome; a caller whose task is cancelled stops waiting, and the renewal goes on for
// the others. Not copyable; shared by the API root's clients.
class SessionTokens : public AccessTokenProvider {
 public:
  // The failures a holder throws, so that each owner speaks in its own words.
  struct Words {
    // Nothing kept, or the refresh token refused (code unauthorized).
    VeltoError signedOut;
    // A store that cannot be read.
    VeltoError unreadable;
    // A kept item that holds no whole session.
    VeltoError damaged;
    // The message of the unavailable failure of renewed tokens that could not be kept.
    std::string notKept;
  };

  // A host's words: unauthorized "Your session ended. Sign in again." (reason
  // "signed_out", status 401); unavailable "Velto can't read your sign-in on this device.
  // Unlock your keyring and try again, or sign in again."; unauthorized "Velto can't read
  // the session it kept on this device. Sign in again."; "Velto couldn't keep your session
  // on this device.".
  [[nodiscard]] static const Words& hostWords();

  // The holder of the session kept in `keychain`, renewed through `signIn` (which must be
  // on the session's server), acting as `account` (what account() answers; none for an
  // agent's session). Reads nothing.
  SessionTokens(std::shared_ptr<const SessionKeychain> keychain, SignInAPI signIn,
                std::optional<std::string> account, Words words = hostWords());

  // After a sign-in: keeps the session of `grant` and `device` on signIn's server in
  // `keychain` (replacing whatever it held) and returns its holder in a host's words,
  // acting as the grant's user id. Throws UnexpectedFailure (reported, nothing kept) for a
  // grant of another device ("a grant for this device") or one that makes no whole session
  // ("a whole session"), and unavailable hostWords().notKept when the store refuses it.
  [[nodiscard]] static std::shared_ptr<SessionTokens> signedIn(
      const SignInGrant& grant, const DeviceRegistration& device, SignInAPI signIn,
      std::shared_ptr<const SessionKeychain> keychain = std::make_shared<SessionKeychain>());

  // At start: the holder of the session kept in `keychain`, on its server, sending through
  // `http`, in a host's words and acting as the session's account; null when nothing is
  // kept (or only a session this process forgot). Throws hostWords().unreadable when the
  // store cannot be read and hostWords().damaged for an item that holds no whole session
  // (see SessionKeychain::read).
  [[nodiscard]] static std::shared_ptr<SessionTokens> reopen(
      VeltoHTTP http,
      std::shared_ptr<const SessionKeychain> keychain = std::make_shared<SessionKeychain>());

  // The server the session is on, to make the API root with.
  [[nodiscard]] const VeltoServer& server() const& noexcept { return signIn_.server; }
  const VeltoServer& server() const&& = delete;  // would dangle

  // The account given at construction. Never blocks, never throws.
  [[nodiscard]] std::optional<std::string> account() const override { return account_; }

  // The kept session's access token, read from the keychain on every call. Throws
  // words.signedOut when nothing is kept (SessionKeychain::current), words.unreadable when
  // the store cannot be read and words.damaged for an item that holds no whole session.
  [[nodiscard]] std::string accessToken() override;

  // The token to resend with after the server refused `refused`: the kept token when it is
  // another one already (no request); else the outcome of the running renewal, or of a new
  // one. An empty `refused` breaks "the token the server refused" (`UnexpectedFailure`,
  // nothing read). A refresh the server refuses (unauthorized, not_allowed) forgets the kept
  // session when it is still the one renewed and throws words.signedOut; a session of the
  // same holder stored meanwhile gives its token. Renewed tokens that cannot be kept throw
  // unavailable words.notKept. Other failures of the refresh pass unchanged and the session
  // stays. Waiting for the renewal is a cancellation point (`CancellationError`); the
  // renewal is not cancelled with the caller.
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
  [[nodiscard]] KeptSession keptSession() const;
  [[nodiscard]] static Outcome renew(const KeptSession& kept, const SignInAPI& signIn,
                                     const SessionKeychain& keychain, const Words& words);
  [[nodiscard]] static std::string take(Outcome outcome);

  std::shared_ptr<const SessionKeychain> keychain_;
  SignInAPI signIn_;
  std::optional<std::string> account_;
  std::shared_ptr<const Words> words_;
  // Guards refreshing_, and the keychain read that decides whether to join or start.
  mutable std::mutex lock_;
  std::optional<UnstructuredTask<Outcome>> refreshing_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_SESSION_TOKENS_H_
