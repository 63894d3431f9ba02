// AssistantSession: the voice assistant's own sign-in (the server, its two tokens, the
// device registration it was made for and its agent), kept as one secret item shared by the
// host app and the widget; and the item's JSON form.
//
// Not the storage (assistant_keychain.h) and not the renewal (assistant_tokens.h). A
// session holds secrets: nothing here logs, prints or reports its fields.
#ifndef VELTO_CLIENT_ASSISTANT_ASSISTANT_SESSION_H_
#define VELTO_CLIENT_ASSISTANT_ASSISTANT_SESSION_H_

#include <cstddef>
#include <string>

#include "client/core/stored_form.h"

namespace velto {

// A value record, equal when all seven fields are equal. Its JSON form is one object with
// exactly these seven string members (all required when read, others ignored).
// Thread safety: a const value may be read from many threads. Copy cost: seven strings.
struct AssistantSession {
  // The longest agent name, in characters as a person sees them.
  static constexpr std::size_t longestName = 80;

  std::string origin{};        // the Core server's origin; forms a VeltoServer
  std::string accessToken{};   // the agent's bearer token; not empty
  std::string refreshToken{};  // the token that renews it; not empty
  std::string deviceID{};      // the device registration's id; not empty
  std::string installID{};     // the installation's id; not empty
  std::string agentID{};       // the Core id of the voice assistant's agent; not empty
  std::string name{};          // the agent's name, 1 to 80 characters

  // A session of the seven values, unchanged. Preconditions, reported only, in this order:
  // "a session is on a server", "a session has its tokens", "a session names its device
  // and its agent", "an agent's name of 1 to 80 characters".
  [[nodiscard]] static AssistantSession make(std::string origin, std::string accessToken,
                                             std::string refreshToken, std::string deviceID,
                                             std::string installID, std::string agentID,
                                             std::string name);

  // Whether all seven rules above hold; reports nothing.
  [[nodiscard]] bool isWhole() const;

  // Whether `other` is a session of the same server, agent, device and installation (exact
  // text equality), whatever its tokens and name.
  [[nodiscard]] bool sameAgent(const AssistantSession& other) const;

  friend bool operator==(const AssistantSession&, const AssistantSession&) = default;
};

VELTO_STORED_FIELDS(AssistantSession, origin, accessToken, refreshToken, deviceID, installID,
                    agentID, name)

}  // namespace velto

#endif  // VELTO_CLIENT_ASSISTANT_ASSISTANT_SESSION_H_
