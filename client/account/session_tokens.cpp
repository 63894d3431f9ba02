/*
 * Serves access tokens out of a keychain item and swaps them for new ones when the server refuses
 * them. Signing in and reopening both end in a holder that stores no tokens itself: accessToken
 * and renewAccessToken go through keptSession, which rereads the item. A refused token leads
 * through renewAccessToken to one background renew, whose Outcome each waiting caller turns back
 * into a token or an exception with take. lock_ covers the keychain read and the choice to join or
 * start, and is released before waiting.
 */
#include "client/account/session_tokens.h"

#include <chrono>
#include <exception>
#include <utility>

#include "contract/cancellation_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

SessionTokens::Outcome success(std::string token) {
  return {std::move(token), SessionTokens::Outcome::Failure::none, std::nullopt};
}

SessionTokens::Outcome failure(VeltoError error) {
  return {std::nullopt, SessionTokens::Outcome::Failure::velto, std::move(error)};
}

VeltoError notKept(const SessionTokens::Words& words) {
  return VeltoError(VeltoError::Code::unavailable, words.notKept);
}

}  // namespace

const SessionTokens::Words& SessionTokens::hostWords() {
  static const Words words{
      .signedOut = VeltoError(VeltoError::Code::unauthorized, "Your session ended. Sign in again.",
                              {.reason = "signed_out", .status = 401}),
      .unreadable = VeltoError(VeltoError::Code::unavailable,
                               "Velto can't read your sign-in on this device. Unlock your "
                               "keyring and try again, or sign in again."),
      .damaged = VeltoError(VeltoError::Code::unauthorized,
                            "Velto can't read the session it kept on this device. Sign in again."),
      .notKept = "Velto couldn't keep your session on this device."};
  return words;
}

// The words sit behind a shared pointer to const so that a renewal can hold them without copying
// the texts and use them after the holder is gone.
SessionTokens::SessionTokens(std::shared_ptr<const SessionKeychain> keychain, SignInAPI signIn,
                             std::optional<std::string> account, Words words)
    : keychain_(std::move(keychain)),
      signIn_(std::move(signIn)),
      account_(std::move(account)),
      words_(std::make_shared<const Words>(std::move(words))) {}

std::shared_ptr<SessionTokens> SessionTokens::signedIn(
    const SignInGrant& grant, const DeviceRegistration& device, SignInAPI signIn,
    std::shared_ptr<const SessionKeychain> keychain) {
  const auto session = KeptSession::of(grant, signIn.server, device);
  if (!session) throw UnexpectedFailure();
  if (!VELTO_PRE(keychain->fits(*session), "a whole session")) throw UnexpectedFailure();
  // Stored before the holder is made, because the holder finds its tokens only by reading the
  // keychain.
  if (!keychain->save(*session)) throw notKept(hostWords());
  return std::make_shared<SessionTokens>(std::move(keychain), std::move(signIn), session->account);
}

std::shared_ptr<SessionTokens> SessionTokens::reopen(
    VeltoHTTP http, std::shared_ptr<const SessionKeychain> keychain) {
  const SessionKeychain::Kept kept = keychain->current();
  switch (kept.kind) {
    case SessionKeychain::Kept::Kind::missing:
      return nullptr;
    case SessionKeychain::Kept::Kind::unreadable:
      throw hostWords().unreadable;
    case SessionKeychain::Kept::Kind::damaged:
      throw hostWords().damaged;
    case SessionKeychain::Kept::Kind::session:
      break;
  }
  auto server = VeltoServer::make(kept.session->origin);
  if (!server) throw hostWords().damaged;  // a whole session's origin is a server
  // Only the server and the account come from this read; the tokens are read again when a call
  // needs them.
  return std::make_shared<SessionTokens>(std::move(keychain),
                                         SignInAPI(std::move(*server), std::move(http)),
                                         kept.session->account);
}

// A missing item, which reopen answers with null, is a failure here, because the caller needs a
// token. Only kind session gets as far as the dereference.
KeptSession SessionTokens::keptSession() const {
  SessionKeychain::Kept kept = keychain_->current();
  switch (kept.kind) {
    case SessionKeychain::Kept::Kind::missing:
      throw words_->signedOut;
    case SessionKeychain::Kept::Kind::unreadable:
      throw words_->unreadable;
    case SessionKeychain::Kept::Kind::damaged:
      throw words_->damaged;
    case SessionKeychain::Kept::Kind::session:
      break;
  }
  return std::move(*kept.session);
}

// The keychain hands out whole sessions only, so the token is never empty.
std::string SessionTokens::accessToken() { return keptSession().accessToken; }

std::string SessionTokens::renewAccessToken(const std::string& refused) {
  if (!VELTO_PRE(!refused.empty(), "the token the server refused")) throw UnexpectedFailure();
  std::unique_lock guard(lock_);
  // Read under the lock: a renewal clears refreshing_ only after the keychain holds its
  // tokens, so a caller that finds none running sees them here.
  const KeptSession kept = keptSession();
  // If two callers were refused A and the first one's renewal has stored B, the second reads B
  // here and returns it without a request.
  if (kept.accessToken != refused) return kept.accessToken;
  // A renewal that has ended but is still here failed (its tokens, or the session's end,
  // would have been read above) and its caller was cancelled or has yet to clear it: this
  // refusal starts a new one.
  if (refreshing_ && refreshing_->waitFor(std::chrono::nanoseconds::zero())) refreshing_.reset();
  if (refreshing_) {
    // A copy of the task, because another caller may clear refreshing_ once the lock is released.
    const UnstructuredTask<Outcome> running = *refreshing_;
    guard.unlock();
    return take(running.valueUnlessCancelled());
  }
  // The renewal runs on its own thread with this caller's task-bound values; cancelling
  // this caller does not cancel it, since others may join it.
  const auto started = UnstructuredTask<Outcome>::start(
      [kept, signIn = signIn_, keychain = keychain_, words = words_] {
        // The task works on copies and never touches the holder, which may be destroyed while a
        // renewal that nobody waits for is still running.
        return renew(kept, signIn, *keychain, *words);
      });
  // Set under the same lock as the keychain read, so no second caller can start a renewal with the
  // same refresh token in between.
  refreshing_ = started;
  guard.unlock();
  const Outcome outcome = started.valueUnlessCancelled();
  guard.lock();
  // While the lock was free another caller may have cleared this task and started a newer one,
  // which must stay.
  if (refreshing_ == started) refreshing_.reset();
  guard.unlock();
  return take(outcome);
}

bool SessionTokens::renewing() const {
  const std::lock_guard guard(lock_);
  return refreshing_ && !refreshing_->waitFor(std::chrono::nanoseconds::zero());
}

std::string SessionTokens::take(Outcome outcome) {
  switch (outcome.failure) {
    case Outcome::Failure::none:
      return std::move(*outcome.token);
    case Outcome::Failure::velto:
      throw std::move(*outcome.error);
    case Outcome::Failure::cancelled:
      throw CancellationError();
    case Outcome::Failure::unexpected:
      break;
  }
  // An Outcome starts out as unexpected, so one that was never filled in ends here instead of
  // yielding a token.
  throw UnexpectedFailure();
}

SessionTokens::Outcome SessionTokens::renew(const KeptSession& kept, const SignInAPI& signIn,
                                            const SessionKeychain& keychain,
                                            const Words& words) {
  try {
    const RenewedGrant grant =
        signIn.refresh(kept.refreshToken, kept.deviceID, kept.installID, std::nullopt);
    // A copy in which only the two tokens change; kept stays as it was, since replace needs it to
    // recognise the stored session.
    KeptSession renewed = kept;
    renewed.accessToken = grant.accessToken;
    renewed.refreshToken = grant.refreshToken;
    const auto stored = keychain.replace(kept, renewed);
    if (!stored) return failure(notKept(words));
    return success(stored->accessToken);
  } catch (const VeltoError& error) {
    if (error.code != VeltoError::Code::unauthorized &&
        error.code != VeltoError::Code::notAllowed) {
      return failure(error);
    }
    // The refresh token was refused: forget the session unless another holder renewed it.
    const SessionKeychain::Kept now = keychain.read();
    // Three endings: the item is unchanged and gets forgotten; the same holder has a newer
    // session, whose token is used; or there is no session or another holder's, and the item is
    // left alone. The first and the last sign out.
    if (now.session && *now.session == kept) {
      keychain.forget(kept);
    } else if (now.session && now.session->sameHolder(kept)) {
      return success(now.session->accessToken);
    }
    return failure(words.signedOut);
  } catch (const CancellationError&) {
    return {std::nullopt, Outcome::Failure::cancelled, std::nullopt};
  } catch (const UnexpectedFailure&) {
    return {std::nullopt, Outcome::Failure::unexpected, std::nullopt};
  } catch (...) {
    VELTO_FAILED(std::current_exception());
    return {std::nullopt, Outcome::Failure::unexpected, std::nullopt};
  }
}

}  // namespace velto
