// Turning the voice assistant on and off from the host app: a new agent for this device,
// signed in with a one-time device code and kept in the keychain; its revocation.
#include <exception>
#include <string>
#include <utility>

#include "client/account/device_registration.h"
#include "client/account/sign_in_api.h"
#include "client/assistant/assistant.h"
#include "client/core/answer_reading.h"
#include "client/core/core_client.h"
#include "client/core/json_value.h"
#include "client/core/random_uuid.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "contract/cancellation_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kConnect = "velto_agent_connect";
constexpr std::string_view kRevoke = "velto_agent_revoke";
constexpr std::size_t kLongestCode = 512;
constexpr std::size_t kLongestAgentID = 200;

VeltoError unavailable(std::string_view message) {
  return VeltoError(VeltoError::Code::unavailable, std::string(message));
}

// Calls velto_agent_revoke; the answer is not read.
void sendRevoke(const VeltoAPI& app, std::string_view agent, std::string_view why) {
  const JSONValue input(JSONValue::Object{{"agent", JSONValue(agent)}, {"why", JSONValue(why)}});
  (void)app.tools.callData(Tool(std::string(kRevoke)), input, ToolClient::dataLimit, kTimeout);
}

}  // namespace

std::string Assistant::agentName(std::string_view deviceName) {
  std::string_view device = text::trimmed(deviceName);
  // A name that is empty after trimming still gives a readable result, "Siri on this device".
  if (device.empty()) device = "this device";
  // The prefix takes 8 of the 80 characters, so a device name of 100 characters keeps its first
  // 72. Cutting after joining is what keeps the whole name within the limit that a session checks.
  std::string name(text::prefixCharacters("Siri on " + std::string(device),
                                          AssistantSession::longestName));
  VELTO_POST(name.starts_with("Siri on ") &&
                 text::characterCount(name) <= AssistantSession::longestName,
             "Siri on <device>");
  return name;
}

// The order matters: the earlier session is forgotten first, then the server makes an agent, then
// its code is redeemed and the session saved. Once the agent's id is known, each failure goes
// through the catch below, which revokes the new agent before the error reaches the caller.
AssistantSession Assistant::turnOn(const VeltoAPI& app, std::string_view deviceName,
                                   AssistantPlatform platform, const AssistantKeychain& keychain) {
  // An unreadable item takes this path too: signedOut() finds no session to revoke in it but still
  // tries to remove it. Only a failed removal stops the turn-on, before a new agent is asked for;
  // a failed revocation does not.
  if (keychain.read().kind != AssistantKeychain::Kept::Kind::missing &&
      !signedOut(app, keychain)) {
    throw unavailable("This device couldn't forget Siri's earlier session.");
  }
  const std::string name = agentName(deviceName);
  const JSONValue answer = app.tools.call<JSONValue>(
      Tool(std::string(kConnect)), JSONValue(JSONValue::Object{{"name", JSONValue(name)}}),
      kTimeout);
  const auto code = reading::stringOfLength(answer["code"], 1, kLongestCode);
  const auto coreAgentID =
      reading::stringOfLength(answer["agent"]["coreAgentId"], 1, kLongestAgentID);
  if (!code || !coreAgentID) throw VeltoError::unreadable(kConnect);

  try {
    const std::string deviceID = randomUUID();
    const std::string installID = randomUUID();
    const DeviceRegistration registration(deviceID, installID, name,
                                          std::string(rawValue(platform)));
    const SignInGrant grant = SignInAPI(app.server, app.core.http).redeem(*code, registration);
    // A grant that names no agent is accepted. One that does is compared without regard to case,
    // so "AB12" and "ab12" are the same agent.
    if (grant.agentId && text::lowercased(*grant.agentId) != text::lowercased(*coreAgentID)) {
      throw VeltoError(VeltoError::Code::unreadable, "Velto signed Siri in as another agent.");
    }
    // The server's device id wins over the one generated here when it sends one. The agent id is
    // kept as the connect answer spelled it, not as the grant did.
    AssistantSession session = AssistantSession::make(
        app.server.origin(), grant.accessToken, grant.refreshToken,
        grant.deviceId.empty() ? deviceID : grant.deviceId, installID, *coreAgentID, name);
    if (!keychain.save(session)) {
      throw unavailable("Velto couldn't keep Siri's session on this device.");
    }
    // The item is already saved at this point, so a failed check has to remove it again; the throw
    // then reaches the catch below, which revokes the agent.
    if (!VELTO_POST(session.isWhole() && session.agentID == *coreAgentID,
                    "the session kept is the agent just made")) {
      (void)keychain.remove();
      throw UnexpectedFailure();
    }
    return session;
  } catch (...) {
    // revoke() is noexcept and handles its own failures, so the bare throw still passes on the
    // error that brought control here.
    revoke(*coreAgentID, app, unfinishedReason);
    throw;
  }
}

// Stricter than signedOut(): the item is removed only after the server revoked the agent or no
// longer knows it. After another failure the session stays kept, so turning off can be tried again
// with the same agent id.
void Assistant::turnOff(const VeltoAPI& app, const AssistantKeychain& keychain) {
  const AssistantKeychain::Kept kept = keychain.read();
  if (kept.kind == AssistantKeychain::Kept::Kind::missing) return;
  if (kept.kind == AssistantKeychain::Kept::Kind::unreadable) throw unreadable();
  try {
    sendRevoke(app, kept.session->agentID, turnedOffReason);
  } catch (const VeltoError& error) {
    // An agent the server cannot find needs no revoking, so the local item can still go.
    if (error.code != VeltoError::Code::notFound) throw;
  }
  if (!keychain.remove()) {
    throw unavailable("Siri's agent was revoked, but this device couldn't forget its session.");
  }
}

bool Assistant::signedOut(const std::optional<VeltoAPI>& app,
                          const AssistantKeychain& keychain) noexcept {
  const AssistantKeychain::Kept kept = keychain.read();
  // This must come before the removal, since the agent's id is known only from the kept item.
  // Without an app the removal alone is done, and the result tells only whether that worked, not
  // whether the server revoked.
  if (kept.session && app) revoke(kept.session->agentID, *app, signedOutReason);
  return keychain.remove();
}

void Assistant::revoke(std::string_view agent, const VeltoAPI& app,
                       std::string_view why) noexcept {
  // An empty id is reported and no call is made.
  if (!VELTO_PRE(!agent.empty(), "an agent to revoke")) return;
  try {
    sendRevoke(app, agent, why);
  } catch (const VeltoError&) {
  } catch (const CancellationError&) {
  } catch (...) {
    // Server errors and cancellation are dropped silently above; only an exception of another type
    // is reported here.
    VELTO_FAILED(std::current_exception());
  }
}

}  // namespace velto
