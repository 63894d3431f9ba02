/*
 * Limits an authority's expiry by the one kept before it.
 */
#include "client/conversations/conversation_history_authority.h"

#include <algorithm>

namespace velto {

ConversationHistoryAuthority ConversationHistoryAuthority::retainingExpiry(
    const std::optional<ConversationHistoryAuthority>& kept) const {
  if (!kept || kept->incarnation != incarnation || !kept->expiresAt) return *this;
  ConversationHistoryAuthority result = *this;
  // Expiries of 50 here and 40 kept give 40; none here also gives 40.
  result.expiresAt = std::min(expiresAt.value_or(*kept->expiresAt), *kept->expiresAt);
  return result;
}

}  // namespace velto
