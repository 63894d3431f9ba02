// Assistant: the voice assistant's life cycle. The API root it calls the server with (over
// the token holder of assistant_tokens.h), the failures that tell the person to turn it on
// again, and turning it on and off from the host app (defined in assistant_switch.cpp).
//
// Not the actions Siri and Shortcuts run (assistant_actions.h) and not the storage of the
// session (assistant_keychain.h).
#ifndef VELTO_CLIENT_ASSISTANT_ASSISTANT_H_
#define VELTO_CLIENT_ASSISTANT_ASSISTANT_H_

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/assistant/assistant_keychain.h"
#include "client/assistant/assistant_session.h"
#include "client/core/velto_api.h"
#include "client/core/velto_error.h"
#include "client/core/velto_http.h"
#include "contract/raw_value.h"

namespace velto {

// The platform a voice assistant signs in from; raw values "siri-ios" and "siri-macos".
enum class AssistantPlatform { ios, macos };

template <>
struct RawValues<AssistantPlatform> {
  static constexpr std::array values{RawCase{AssistantPlatform::ios, "siri-ios"},
                                     RawCase{AssistantPlatform::macos, "siri-macos"}};
};

// Static operations only. Every operation may run on any thread; none keeps state.
struct Assistant {
  Assistant() = delete;

  // The words of the failure that asks the person to turn the voice assistant on.
  static constexpr std::string_view turnOnFirst =
      "Turn on Siri and Shortcuts in Velto's settings first.";
  // The reason word of that failure.
  static constexpr std::string_view offReason = "assistant_off";

  // No session kept (or none this program may use): code unauthorized, turnOnFirst, reason
  // "assistant_off", status 401.
  [[nodiscard]] static const VeltoError& turnOnFirstError();
  // A kept session that cannot be read: code unavailable, "Velto can't read Siri's sign-in
  // on this Mac. Unlock it and try again. If that doesn't help, turn on Siri and Shortcuts
  // again in Velto's settings.".
  [[nodiscard]] static const VeltoError& unreadable();

  // Whether `error` is the turned-off failure: its reason is exactly "assistant_off" (code
  // and message are not looked at).
  [[nodiscard]] static bool isOff(const VeltoError& error);

  // The API root of the session kept in `keychain`, over `http`: none when the keychain
  // holds no whole session (or only one this process forgot: SessionKeychain::forget) or
  // its origin is no server. Its token holder (AssistantTokens) reads the token afresh for
  // every request; no org and no org scope.
  [[nodiscard]] static std::optional<VeltoAPI> api(std::shared_ptr<AssistantKeychain> keychain,
                                                   VeltoHTTP http);

  // ---- Turning the voice assistant on and off (the host app's operations)

  // Reasons recorded with a revocation.
  static constexpr std::string_view turnedOffReason =
      "Siri and Shortcuts turned off on this device";
  static constexpr std::string_view signedOutReason = "The Velto app signed out on this device";
  static constexpr std::string_view unfinishedReason = "Siri couldn't finish signing in";

  // The name of the voice assistant's agent on a device: "Siri on " and the device's name
  // trimmed ("this device" when nothing is left), cut to 80 characters. Postcondition "Siri
  // on <device>".
  [[nodiscard]] static std::string agentName(std::string_view deviceName);

  // Turns the voice assistant on with the person's own API `app`: forgets an earlier
  // session (signedOut), asks velto_agent_connect for a new agent, signs it in with its
  // one-time code as a new device registration of `platform`, keeps the session in
  // `keychain` and returns it. After the agent is made, every failure revokes it first.
  // Throws the failures of the calls unchanged; unavailable "This device couldn't forget
  // Siri's earlier session." / "Velto couldn't keep Siri's session on this device.";
  // unreadable for a connect answer without a code and agent, or "Velto signed Siri in as
  // another agent."; `UnexpectedFailure` when the session kept is not the agent made.
  [[nodiscard]] static AssistantSession turnOn(const VeltoAPI& app, std::string_view deviceName,
                                               AssistantPlatform platform,
                                               const AssistantKeychain& keychain);

  // Turns the voice assistant off: revokes the kept session's agent and forgets the
  // session. Nothing kept: returns at once. Throws Assistant::unreadable() for an item that
  // cannot be read (nothing revoked or deleted), a revocation failure other than not_found
  // unchanged (the item stays), and unavailable "Siri's agent was revoked, but this device
  // couldn't forget its session." when the item cannot be deleted.
  static void turnOff(const VeltoAPI& app, const AssistantKeychain& keychain);

  // The host app signed out: revokes the kept session's agent when `app` is given (as well
  // as it can) and deletes the item whatever it held. Returns whether the item is gone.
  // Never throws (a cancellation of the revocation is dropped too).
  [[nodiscard]] static bool signedOut(const std::optional<VeltoAPI>& app,
                                      const AssistantKeychain& keychain) noexcept;

  // Revokes `agent` through velto_agent_revoke with `why`, as well as it can: an empty
  // agent breaks "an agent to revoke" (reported; nothing sent); a VeltoError or a
  // cancellation is dropped, any other failure reported as unexpected and dropped.
  static void revoke(std::string_view agent, const VeltoAPI& app, std::string_view why) noexcept;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ASSISTANT_ASSISTANT_H_
