/*
 * Builds the record of a signed-in session from a grant and compares or checks such records. `of`
 * only makes sure that grant and registration name one device; it copies tokens and ids as they
 * come, so its result can still fail isWhole.
 */
#include "client/account/kept_session.h"

#include "client/account/device_registration.h"
#include "client/account/sign_in_grant.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/velto_server.h"
#include "contract/check.h"

namespace velto {
namespace {

// Whether two device ids name one device: UUIDs by value, other texts exactly.
bool sameDevice(std::string_view one, std::string_view other) {
  // Letter case doesn't matter when both texts are UUIDs. If only one is, the exact comparison
  // decides.
  const auto a = lowercasedUUID(one);
  const auto b = lowercasedUUID(other);
  return a && b ? *a == *b : one == other;
}

bool named(const std::optional<std::string>& id) { return id && !id->empty(); }

}  // namespace

std::optional<KeptSession> KeptSession::of(const SignInGrant& grant, const VeltoServer& server,
                                           const DeviceRegistration& device) {
  if (!VELTO_PRE(sameDevice(grant.deviceId, device.deviceID), "a grant for this device")) {
    return std::nullopt;
  }
  // The device id is taken from the registration, not the grant: sameHolder compares exact text,
  // so another spelling of one UUID would look like another device.
  return KeptSession{.origin = server.origin(),
          .accessToken = grant.accessToken,
          .refreshToken = grant.refreshToken,
          .deviceID = device.deviceID,
          .installID = device.installID,
          .account = grant.userId,
          .agentID = grant.agentId,
          .name = std::nullopt};
}

bool KeptSession::isWhole() const {
  // An empty account fails even beside a named agent: account "" with agentID "a1" is not whole.
  const bool owned = (named(account) || named(agentID)) && (!account || !account->empty()) &&
                     (!agentID || !agentID->empty());
  return VeltoServer::make(origin).has_value() && !accessToken.empty() &&
         !refreshToken.empty() && !deviceID.empty() && !installID.empty() && owned &&
         (!name || reading::hasCharacters(*name, 1, longestName));
}

bool KeptSession::sameHolder(const KeptSession& other) const {
  return origin == other.origin && deviceID == other.deviceID &&
         installID == other.installID && account == other.account && agentID == other.agentID;
}

}  // namespace velto
