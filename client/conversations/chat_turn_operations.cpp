// The operations of ChatAPI on the turns the person sent.
#include <string>
#include <string_view>

#include "client/conversations/chat_api.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;

// The input turnSent hands to the tool. VELTO_STORED_FIELDS below names the fields again, so a
// renamed field must change in both places.
struct TurnShowInput {
  std::string conversationId;
  std::string clientMessageKey;
};
VELTO_STORED_FIELDS(TurnShowInput, conversationId, clientMessageKey)

} // namespace

// Finds out whether a turn with this client key exists by asking the tool to show it. The answer's
// content is dropped: a call that returns means found.
ChatSendLookup ChatAPI::turnSent(std::string_view conversationID,
                                 std::string_view key) const {
  if (!VELTO_PRE(isUUIDString(conversationID),
                 "one of the person's own conversations")) {
    throw UnexpectedFailure();
  }
  if (!VELTO_PRE(reading::hasCharacters(key, 1, 200), "a client message key")) {
    throw UnexpectedFailure();
  }
  try {
    (void)tools.call<JSONValue>(
        "velto_turn_show",
        TurnShowInput{std::string(conversationID), std::string(key)}, kTimeout);
  } catch (const VeltoError &error) {
    // Only notFound means absent. Every other failure is rethrown, so that a failed lookup is
    // never taken for a turn that was not sent.
    if (error.code == VeltoError::Code::notFound)
      return ChatSendLookup::absent;
    throw;
  }
  return ChatSendLookup::found;
}

} // namespace velto
