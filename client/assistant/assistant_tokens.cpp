#include "client/assistant/assistant_tokens.h"

#include <utility>

#include "client/assistant/assistant.h"
#include "contract/cancellation_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

using Kind = AssistantKeychain::Kept::Kind;

// The kept session, or the failure that tells why there is none.
AssistantSession keptSession(const AssistantKeychain& keychain) {
  AssistantKeychain::Kept kept = keychain.read();
  switch (kept.kind) {
    case Kind::missing:
      throw Assistant::turnOnFirstError();
    case Kind::unreadable:
      throw Assistant::unreadable();
    case Kind::session:
      break;
  }
  return std::move(*kept.session);
}

}  // namespace

namespace {

AssistantTokens::Outcome success(std::string token) {
  return {std::move(token), AssistantTokens::Outcome::Failure::none, std::nullopt};
}

AssistantTokens::Outcome failure(VeltoError error) {
  return {std::nullopt, AssistantTokens::Outcome::Failure::velto, std::move(error)};
}

}  // namespace

const VeltoError& Assistant::turnOnFirstError() {
  static const VeltoError error(VeltoError::Code::unauthorized, std::string(turnOnFirst),
                                {.reason = std::string(offReason), .status = 401});
  return error;
}

const VeltoError& Assistant::unreadable() {
  static const VeltoError error(
      VeltoError::Code::unavailable,
      "Velto can't read Siri's sign-in on this Mac. Unlock it and try again. If that doesn't "
      "help, turn on Siri and Shortcuts again in Velto's settings.");
  return error;
}

bool Assistant::isOff(const VeltoError& error) { return error.reason == offReason; }

std::optional<VeltoAPI> Assistant::api(std::shared_ptr<AssistantKeychain> keychain,
                                       VeltoHTTP http) {
  if (!keychain) return std::nullopt;
  const auto session = keychain->load();
  if (!session) return std::nullopt;
  auto server = VeltoServer::make(session->origin);
  if (!server) return std::nullopt;
  auto tokens = std::make_shared<AssistantTokens>(std::move(keychain), SignInAPI(*server, http));
  return VeltoAPI(std::move(*server), std::move(tokens), std::move(http));
}

AssistantTokens::AssistantTokens(std::shared_ptr<AssistantKeychain> keychain, SignInAPI signIn)
    : keychain_(std::move(keychain)), signIn_(std::move(signIn)) {}

std::string AssistantTokens::accessToken() {
  const AssistantSession session = keptSession(*keychain_);
  if (!VELTO_POST(!session.accessToken.empty(), "a token to call with")) {
    throw UnexpectedFailure();
  }
  return session.accessToken;
}

std::string AssistantTokens::renewAccessToken(const std::string& refused) {
  if (!VELTO_PRE(!refused.empty(), "the token the server refused")) throw UnexpectedFailure();
  std::unique_lock guard(lock_);
  // Read under the lock: a renewal clears refreshing_ only after the keychain holds its
  // tokens, so a caller that finds none running sees them here.
  const AssistantSession kept = keptSession(*keychain_);
  if (kept.accessToken != refused) return kept.accessToken;
  if (refreshing_) {
    const UnstructuredTask<Outcome> running = *refreshing_;
    guard.unlock();
    return take(running.value());
  }
  // The renewal runs on its own thread with this caller's task-bound values; cancelling
  // this caller does not cancel it, since others may join it.
  const auto started = UnstructuredTask<Outcome>::start(
      [kept, signIn = signIn_, keychain = keychain_] { return renew(kept, signIn, *keychain); });
  refreshing_ = started;
  guard.unlock();
  const Outcome outcome = started.value();
  guard.lock();
  if (refreshing_ == started) refreshing_.reset();
  guard.unlock();
  return take(outcome);
}

bool AssistantTokens::renewing() const {
  const std::lock_guard guard(lock_);
  return refreshing_.has_value();
}

std::string AssistantTokens::take(Outcome outcome) {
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
  throw UnexpectedFailure();
}

AssistantTokens::Outcome AssistantTokens::renew(const AssistantSession& kept,
                                                const SignInAPI& signIn,
                                                const AssistantKeychain& keychain) {
  try {
    const RenewedGrant grant =
        signIn.refresh(kept.refreshToken, kept.deviceID, kept.installID, std::nullopt);
    AssistantSession renewed = kept;
    renewed.accessToken = grant.accessToken;
    renewed.refreshToken = grant.refreshToken;
    const auto stored = keychain.replace(kept, renewed);
    if (!stored) return failure(VeltoError(VeltoError::Code::unavailable, std::string(notKept)));
    return success(stored->accessToken);
  } catch (const VeltoError& error) {
    if (error.code != VeltoError::Code::unauthorized &&
        error.code != VeltoError::Code::notAllowed) {
      return failure(error);
    }
    // The refresh token was refused: forget the session unless another holder renewed it.
    const AssistantKeychain::Kept now = keychain.read();
    if (now.session && *now.session == kept) {
      (void)keychain.remove();
    } else if (now.session && now.session->sameAgent(kept)) {
      return success(now.session->accessToken);
    }
    return failure(Assistant::turnOnFirstError());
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
