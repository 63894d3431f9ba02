// AgentIdentityPresentation: the tests and one-line descriptions by which
// agents present who they are (an advanced connection, the Velto on one
// computer, an outside agent system's agent). Shared by participants, bringable
// agents and the spaces area.
//
// Not for reading agents; their records do that. Pure, thread-safe, never
// throws.
#ifndef VELTO_CLIENT_CONVERSATIONS_AGENT_IDENTITY_PRESENTATION_H_
#define VELTO_CLIENT_CONVERSATIONS_AGENT_IDENTITY_PRESENTATION_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/conversations/agent_identity.h"
#include "client/conversations/agent_system_identity.h"

namespace velto {

// A namespace of functions; never made.
struct AgentIdentityPresentation {
  AgentIdentityPresentation() = delete;

  // Kind "harness" woken "device_velto".
  [[nodiscard]] static bool isDeviceVelto(std::optional<std::string_view> kind,
                                          std::optional<std::string_view> wake);
  // Kind "harness" woken "agent_system".
  [[nodiscard]] static bool isSystemAgent(std::optional<std::string_view> kind,
                                          std::optional<std::string_view> wake);
  // An advanced connection: anything but "assistant", "standing", a device
  // Velto and a system agent.
  [[nodiscard]] static bool isConnection(std::optional<std::string_view> kind,
                                         std::optional<std::string_view> wake);

  // "Answers only from <computer>" under a device Velto: the trimmed computer
  // name, else what follows "Velto on " in its name. None without a place.
  [[nodiscard]] static std::optional<std::string>
  answersOnlyFrom(std::optional<std::string_view> kind,
                  std::optional<std::string_view> wake,
                  std::optional<std::string_view> computer,
                  std::string_view name);

  // "<system> on <place> · works with the tools it has there" under a system
  // agent (its kind and wake) with a system name; the place is the computer,
  // else the host, else "its own computer".
  [[nodiscard]] static std::optional<std::string>
  worksWithItsTools(const AgentSystemIdentity& agent);

  // The line under an agent's name: answersOnlyFrom() of its kind, wake,
  // computer and name (required), else worksWithItsTools() of its kind, wake,
  // system, computer and host.
  [[nodiscard]] static std::optional<std::string>
  ownLine(const AgentIdentity& agent);
};

} // namespace velto

#endif // VELTO_CLIENT_CONVERSATIONS_AGENT_IDENTITY_PRESENTATION_H_
