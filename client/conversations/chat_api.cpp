#include "client/conversations/chat_api.h"

#include "client/core/answer_reading.h"
#include "client/core/core_client.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/velto_api.h"

namespace velto {

bool ChatAPI::isConversationID(std::string_view text) {
  return !text.empty() && text.find(' ') == std::string_view::npos &&
         text::characterCount(text) <= maximumConversationID;
}

bool ChatAPI::isUUIDText(std::string_view text) { return isUUIDString(text); }

bool ChatAPI::archiveOptionsFit(bool archived, std::optional<std::string_view> operationID,
                                std::optional<std::string_view> expectedVersion) {
  if (operationID && expectedVersion) return false;
  if (operationID) {
    return archived && isUUIDString(*operationID) && text::lowercased(*operationID) == *operationID;
  }
  if (expectedVersion) {
    return !archived && reading::hasCharacters(*expectedVersion, 1, maximumExpectedVersion);
  }
  return true;
}

// The API root's getter of this area, defined here so that the root includes no area.
// The root keeps no account of its own: the token provider is what knows whose tokens these
// are (a session holder knows it from the sign-in or the kept session), so the area expects
// the account the provider names, learned without a call; a provider that names none gives
// an area with no expected account.
ChatAPI VeltoAPI::chat() const {
  return {tools, core, core.tokens ? core.tokens->account() : std::nullopt};
}

}  // namespace velto
