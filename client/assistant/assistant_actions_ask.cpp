// Asking Velto: one request sent into the default conversation, then the newest page
// watched for its reply until the wait runs out.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "client/assistant/assistant_actions.h"
#include "client/conversations/chat_api.h"
#include "client/conversations/default_conversation.h"
#include "client/conversations/send_receipt.h"
#include "client/conversations/thread_page.h"
#include "client/conversations/thread_show.h"
#include "client/core/random_uuid.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {
namespace {

// The pause before each read, so a wait of 60 seconds makes at most about 30 reads.
constexpr std::chrono::seconds kBetweenReads{2};
constexpr std::int64_t kNewestMessages = 20;

// Whether a read failed only for now: the server or the network is away.
bool passes(const VeltoError& error) {
  return error.code == VeltoError::Code::unavailable || error.code == VeltoError::Code::offline;
}

}  // namespace

AssistantAnswer AssistantActions::ask(std::string_view request,
                                      std::chrono::nanoseconds wait) const {
  const std::string_view text = text::trimmed(request);
  if (!text::hasCharacterCount(text, 1, longestRequest)) {
    throw VeltoError::invalidInput(std::string(sayWhatToAsk));
  }
  // Tested after the text, so a blank request with a wait out of range is answered with
  // sayWhatToAsk.
  VELTO_REQUIRE(wait >= std::chrono::nanoseconds::zero() && wait <= longestWait,
                "a wait of at most a minute");

  const ChatAPI chat = api.chat();
  const std::string conversation = chat.defaultConversation().conversationId;
  if (!isPlainID(conversation)) throw VeltoError::unreadable(DefaultConversation::tool);

  // The same key goes into the send and into reply(), which is how the answer to this asking is
  // told from other turns on the page.
  const std::string key = randomUUID();
  const SendReceipt receipt = chat.send(
      {.conversationID = conversation, .key = key, .text = std::string(text)});
  // The view points into `receipt`, which must therefore outlive the loop below.
  const std::optional<std::string_view> turnID =
      receipt.turnID ? std::optional<std::string_view>(*receipt.turnID) : std::nullopt;
  const ThreadShowInput newest{conversation, std::nullopt, kNewestMessages, std::nullopt};

  // The wait is counted from here, after the default conversation is read and the message sent, so
  // a call can last longer than `wait`.
  const ContinuousClock::time_point deadline = clock->continuousNow() + wait;
  // The deadline is tested before the sleep, not before the read: a wait of 3 seconds reads at
  // about 2 and 4 seconds. With a wait of 0 the loop is never entered.
  while (clock->continuousNow() < deadline) {
    clock->sleepFor(kBetweenReads);
    std::optional<ThreadPage> page;
    try {
      page = showThread(chat.tools, newest);
    } catch (const VeltoError& error) {
      // Back to the deadline test and the sleep, so a server that stays away until the end gives
      // `working`, not an error, and is not asked without a pause.
      if (passes(error)) continue;
      throw;
    }
    // The qualified name is needed because the new variable `reply` hides the static method within
    // its own initializer.
    if (std::optional<std::string> reply = AssistantActions::reply(*page, key, turnID)) {
      return AssistantAnswer::answered(shortened(*reply, spoken));
    }
  }
  return AssistantAnswer::working();
}

}  // namespace velto
