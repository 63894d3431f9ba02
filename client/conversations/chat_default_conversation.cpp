// ChatAPI's operation that finds the person's default conversation.
#include <spdlog/logger.h>

#include "client/conversations/chat_api.h"
#include "client/core/log.h"
#include "client/core/no_input.h"
#include "client/core/stored_form.h"
#include "client/core/velto_error.h"

namespace velto {
namespace {

constexpr const char* kTool = "velto_conversation_default";
constexpr double kTimeout = 30;

}  // namespace

DefaultConversation ChatAPI::defaultConversation() const {
  auto answer = tools.call<DefaultConversation>(kTool, NoInput{}, kTimeout);
  if (answer.conversationId.empty()) {
    // A default conversation is named: an answer without one is the server's fault, not a
    // broken rule of this client.
    logger("conversations")->warn("default conversation answer names no conversation");
    throw VeltoError::unreadable(kTool);
  }
  return answer;
}

}  // namespace velto
