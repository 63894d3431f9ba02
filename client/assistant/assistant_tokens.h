// AssistantTokens: the token provider of the voice assistant's calls: the session holder
// (client/account/session_tokens.h) of the assistant's keychain item, speaking in the
// assistant's words. It hands out the access token of the kept session, and renews it once
// with the session's refresh token when the server refuses it, keeping the renewed tokens
// in the keychain before anyone gets them.
//
// Not the storage (assistant_keychain.h): token holders in other processes meet only
// through the keychain item's compare and replace.
#ifndef VELTO_CLIENT_ASSISTANT_ASSISTANT_TOKENS_H_
#define VELTO_CLIENT_ASSISTANT_ASSISTANT_TOKENS_H_

#include <memory>
#include <string_view>

#include "client/account/session_tokens.h"
#include "client/account/sign_in_api.h"
#include "client/assistant/assistant_keychain.h"

namespace velto {

// The token holder of one API root; see SessionTokens for its operations and thread
// safety. Its failures: Assistant::turnOnFirstError() when nothing is kept or the refresh
// token was refused, Assistant::unreadable() for an item that cannot be read (a store that
// fails, or an item that holds no whole session), and unavailable notKept for renewed
// tokens that could not be kept. Acts as no account.
class AssistantTokens final : public SessionTokens {
 public:
  // The failure of renewed tokens that could not be kept.
  static constexpr std::string_view notKept = "Velto couldn't keep Siri's session on this device.";

  // The holder of the session in `keychain` (not null), renewed through `signIn`.
  AssistantTokens(std::shared_ptr<AssistantKeychain> keychain, SignInAPI signIn);

  // The assistant's failures, as the holder throws them.
  [[nodiscard]] static const Words& words();
};

}  // namespace velto

#endif  // VELTO_CLIENT_ASSISTANT_ASSISTANT_TOKENS_H_
