/*
 * Sorts agents by their kind and wake texts and builds the one line shown under an agent's name.
 * ownLine tries answersOnlyFrom first, then worksWithItsTools; the two need different wake values,
 * so at most one can give a line. Place and system texts are trimmed before use, so a blank one
 * counts as missing.
 */
#include "client/conversations/agent_identity_presentation.h"

#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

std::string_view trimmedOrEmpty(std::optional<std::string_view> text) {
  return text ? text::trimmed(*text) : std::string_view();
}

} // namespace

bool AgentIdentityPresentation::isDeviceVelto(
    std::optional<std::string_view> kind,
    std::optional<std::string_view> wake) {
  // An empty optional never equals a text, so a missing kind or wake gives false. The match is
  // exact, with no trimming or case folding.
  return kind == "harness" && wake == "device_velto";
}

bool AgentIdentityPresentation::isSystemAgent(
    std::optional<std::string_view> kind,
    std::optional<std::string_view> wake) {
  return kind == "harness" && wake == "agent_system";
}

bool AgentIdentityPresentation::isConnection(
    std::optional<std::string_view> kind,
    std::optional<std::string_view> wake) {
  // Works by exclusion: an agent with no kind at all is a connection, and so is a "harness" with
  // any other wake.
  if (kind == "assistant" || kind == "standing")
    return false;
  return !isDeviceVelto(kind, wake) && !isSystemAgent(kind, wake);
}

std::optional<std::string> AgentIdentityPresentation::answersOnlyFrom(
    std::optional<std::string_view> kind, std::optional<std::string_view> wake,
    std::optional<std::string_view> computer, std::string_view name) {
  if (!isDeviceVelto(kind, wake))
    return std::nullopt;
  std::string_view place = trimmedOrEmpty(computer);
  constexpr std::string_view veltoOn = "Velto on ";
  // The name is consulted only when the computer is missing or blank. "Velto on Studio " gives
  // "Studio", while "Velto on " alone leaves no place and so no line.
  if (place.empty() && name.starts_with(veltoOn)) {
    place = text::trimmed(name.substr(veltoOn.size()));
  }
  if (place.empty())
    return std::nullopt;
  std::string line = "Answers only from " + std::string(place);
  VELTO_POST(line.starts_with("Answers only from "),
             "the line under a desktop Velto");
  return line;
}

std::optional<std::string> AgentIdentityPresentation::worksWithItsTools(
    const AgentSystemIdentity& agent) {
  // These views point into the agent's own strings, so they must not outlive it; the line is built
  // as a new string. The temporary that ownLine passes lives until the call has returned.
  const std::optional<std::string_view> kind = agent.kind;
  const std::optional<std::string_view> wake = agent.wake;
  const std::optional<std::string_view> system = agent.system;
  const std::optional<std::string_view> computer = agent.computer;
  const std::optional<std::string_view> host = agent.host;
  const std::string_view systemName = trimmedOrEmpty(system);
  if (!isSystemAgent(kind, wake) || systemName.empty())
    return std::nullopt;
  std::string_view place = trimmedOrEmpty(computer);
  if (place.empty())
    place = trimmedOrEmpty(host);
  if (place.empty())
    place = "its own computer";
  constexpr std::string_view tail = " \u00B7 works with the tools it has there";
  std::string line =
      std::string(systemName) + " on " + std::string(place) + std::string(tail);
  VELTO_POST(line.ends_with(tail), "the line under an agent system's agent");
  return line;
}

std::optional<std::string> AgentIdentityPresentation::ownLine(
    const AgentIdentity& agent) {
  if (auto line = answersOnlyFrom(agent.kind, agent.wake, agent.computer,
                                  agent.name))
    return line;
  return worksWithItsTools({.kind = agent.kind,
                            .wake = agent.wake,
                            .system = agent.system,
                            .computer = agent.computer,
                            .host = agent.host});
}

} // namespace velto
