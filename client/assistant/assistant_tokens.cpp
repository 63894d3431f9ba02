/*
 * Supplies the voice assistant's fixed failures and ties its keychain item to the general session
 * holder. api() takes only the origin from the current session; the token holder it builds is
 * given the keychain itself, not a copy of the tokens.
 */
#include "client/assistant/assistant_tokens.h"

#include <utility>

#include "client/assistant/assistant.h"

namespace velto {
namespace {

// The assistant's session keychain, kept alive by the assistant's keychain it lives in.
std::shared_ptr<const SessionKeychain> sessionsOf(std::shared_ptr<AssistantKeychain> keychain) {
  // The address is taken before the move empties the pointer. The result shares ownership of the
  // whole keychain while pointing at the part inside it.
  const SessionKeychain* sessions = &keychain->sessions();
  return {std::move(keychain), sessions};
}

}  // namespace

const VeltoError& Assistant::turnOnFirstError() {
  // Built once on first use and never destroyed before exit, so callers may hold on to the
  // reference.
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

// Goes by the reason alone, so another unauthorized error does not count as the assistant being
// off.
bool Assistant::isOff(const VeltoError& error) { return error.reason == offReason; }

std::optional<VeltoAPI> Assistant::api(std::shared_ptr<AssistantKeychain> keychain,
                                       VeltoHTTP http) {
  if (!keychain) return std::nullopt;
  // As the token holder reads it: a session this process forgot gives none.
  const auto session = keychain->sessions().current().session;
  if (!session) return std::nullopt;
  auto server = VeltoServer::make(session->origin);
  if (!server) return std::nullopt;
  // The server and http are passed here without a move because the VeltoAPI below still needs
  // them.
  auto tokens = std::make_shared<AssistantTokens>(std::move(keychain), SignInAPI(*server, http));
  return VeltoAPI({.server = std::move(*server),
                   .tokens = std::move(tokens),
                   .http = std::move(http)});
}

const SessionTokens::Words& AssistantTokens::words() {
  static const Words words{.signedOut = Assistant::turnOnFirstError(),
                           .unreadable = Assistant::unreadable(),
                           .damaged = Assistant::unreadable(),
                           .notKept = std::string(notKept)};
  return words;
}

// words() is static, so it can be called while the base is still being constructed.
AssistantTokens::AssistantTokens(std::shared_ptr<AssistantKeychain> keychain, SignInAPI signIn)
    : SessionTokens(sessionsOf(std::move(keychain)), std::move(signIn), std::nullopt, words()) {}

}  // namespace velto
