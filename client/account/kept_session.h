// KeptSession: a signed-in session as this device keeps it between runs (the server, its two
// tokens, the device registration they were issued to, and whose they are: a person's
// account, or an agent and its name), and the JSON form it is kept in.
//
// Not the storage (session_keychain.h) and not the renewal (session_tokens.h). A session
// holds secrets: nothing here logs, prints or reports its fields.
#ifndef VELTO_CLIENT_ACCOUNT_KEPT_SESSION_H_
#define VELTO_CLIENT_ACCOUNT_KEPT_SESSION_H_

#include <cstddef>
#include <optional>
#include <string>

#include "client/core/stored_form.h"

namespace velto {

struct DeviceRegistration;
struct SignInGrant;
class VeltoServer;

// A value record, equal when all fields are equal. Its JSON form is one object with these
// members (the five texts required when read, the optional ones left out when none, others
// ignored), so the voice assistant's item reads as a session of its agent.
// Thread safety: a const value may be read from many threads. Copy cost: a few strings.
struct KeptSession {
  // The longest agent name, in characters as a person sees them.
  static constexpr std::size_t longestName = 80;

  std::string origin{};                   // the Core server's origin; forms a VeltoServer
  std::string accessToken{};              // the bearer token; not empty
  std::string refreshToken{};             // the token that renews it; not empty
  std::string deviceID{};                 // the device registration's id; not empty
  std::string installID{};                // the installation's id; not empty
  std::optional<std::string> account{};   // the Core account a person's session acts as
  std::optional<std::string> agentID{};   // the Core id of the agent an agent's session is
  std::optional<std::string> name{};      // the agent's name, 1 to 80 characters

  // The session a sign-in opened: the grant's tokens, `device`'s ids, the grant's user id
  // as the account and its agent id when it names one; no name. None for a grant of
  // another device (its device id is not the registration's, UUIDs compared by value),
  // reported as the broken precondition "a grant for this device".
  [[nodiscard]] static std::optional<KeptSession> of(const SignInGrant& grant, const VeltoServer& server,
                                      const DeviceRegistration& device);

  // Whether the origin forms a VeltoServer, both tokens and both ids are not empty, an
  // account or an agent is named (not empty when given), and a name, when given, has 1 to
  // 80 characters. Reports nothing.
  [[nodiscard]] bool isWhole() const;

  // Whether `other` is a session of the same server, device, installation, account and
  // agent (exact text equality), whatever its tokens and name.
  [[nodiscard]] bool sameHolder(const KeptSession& other) const;

  friend bool operator==(const KeptSession&, const KeptSession&) = default;
};

VELTO_STORED_FIELDS(KeptSession, origin, accessToken, refreshToken, deviceID, installID,
                    account, agentID, name)

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_KEPT_SESSION_H_
