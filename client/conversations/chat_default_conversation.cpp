// ChatAPI's operation that finds the person's default conversation.
#include <spdlog/logger.h>

#include <string>

#include "client/conversations/chat_api.h"
#include "client/conversations/default_conversation.h"
#include "client/core/internal/logger.h"
#include "client/core/no_input.h"
#include "client/core/stored_form.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;

}  // namespace

DefaultConversation ChatAPI::defaultConversation() const {
  const Tool tool{std::string(DefaultConversation::tool)};
  auto answer = tools.call<DefaultConversation>(tool, NoInput{}, kTimeout);
  if (answer.conversationId.empty()) {
    // A default conversation is named: an answer without one is the server's fault, not a
    // broken rule of this client.
    logger("conversations")->warn("default conversation answer names no conversation");
    throw VeltoError::unreadable(DefaultConversation::tool);
  }
  return answer;
}

}  // namespace velto
