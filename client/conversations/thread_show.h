// One call of velto_conversation_show: a page of a conversation's history exactly as the
// show tool answers it, without the conversation sync, so it needs no expected account.
// ChatAPI::thread joins it with the sync for the newest page; the voice assistant's asking,
// which acts without an account, watches the newest page through it alone.
//
// Not for the page rules of ChatAPI::thread.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_SHOW_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_SHOW_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/conversations/thread_page.h"
#include "client/core/stored_form.h"
#include "client/core/tool_client.h"

namespace velto {

// The show tool's input; absent members are left out.
struct ThreadShowInput {
  std::string conversationId;
  std::optional<std::string> before{};
  std::optional<std::int64_t> limit{};
  std::optional<std::string> discussionId{};
};
VELTO_STORED_FIELDS(ThreadShowInput, conversationId, before, limit, discussionId)

// Calls velto_conversation_show with `input` (30 seconds) and returns the answer read as the
// page of `input.conversationId` (ThreadPage::readJSON, from the answer's body). Checks no
// argument; throws the tool client's failures unchanged, and VeltoError unreadable naming
// the tool for an answer that is not a page. Blocks.
[[nodiscard]] ThreadPage showThread(const ToolClient& tools, const ThreadShowInput& input);

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_SHOW_H_
