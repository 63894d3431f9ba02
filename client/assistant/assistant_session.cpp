/*
 * Builds and checks the record of one sign-in. make() reports a broken rule but still returns the
 * value as given, while isWhole() asks the same questions silently and leaves the decision to its
 * caller. Both go through the same two helpers, so the rules for origin and name cannot drift
 * apart.
 */
#include "client/assistant/assistant_session.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/velto_server.h"
#include "contract/check.h"

namespace velto {
namespace {

bool onServer(const std::string& origin) { return VeltoServer::make(origin).has_value(); }

bool namedWell(const std::string& name) {
  return reading::hasCharacters(name, 1, AssistantSession::longestName);
}

}  // namespace

AssistantSession AssistantSession::make(std::string origin, std::string accessToken,
                                        std::string refreshToken, std::string deviceID,
                                        std::string installID, std::string agentID,
                                        std::string name) {
  AssistantSession session{std::move(origin), std::move(accessToken), std::move(refreshToken),
                           std::move(deviceID), std::move(installID), std::move(agentID),
                           std::move(name)};
  // The parameters have already been moved from, so this check and those after it must read the
  // session's own fields.
  VELTO_PRE(onServer(session.origin), "a session is on a server");
  VELTO_PRE(!session.accessToken.empty() && !session.refreshToken.empty(),
            "a session has its tokens");
  VELTO_PRE(!session.deviceID.empty() && !session.installID.empty() && !session.agentID.empty(),
            "a session names its device and its agent");
  VELTO_PRE(namedWell(session.name), "an agent's name of 1 to 80 characters");
  return session;
}

bool AssistantSession::isWhole() const {
  return onServer(origin) && !accessToken.empty() && !refreshToken.empty() &&
         !deviceID.empty() && !installID.empty() && !agentID.empty() && namedWell(name);
}

// Tokens and name are left out, so a session still matches after its tokens were renewed.
bool AssistantSession::sameAgent(const AssistantSession& other) const {
  return origin == other.origin && agentID == other.agentID && deviceID == other.deviceID &&
         installID == other.installID;
}

}  // namespace velto
