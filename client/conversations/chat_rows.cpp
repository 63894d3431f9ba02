// The operations of ChatAPI on conversation rows: fetching one, the person's own unread
// mark, and making a new conversation.
#include <optional>
#include <string>
#include <string_view>

#include "client/conversations/chat_api.h"
#include "client/conversations/conversation_row.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kEntryTool = "velto_conversation_entry";
constexpr std::string_view kReadTool = "velto_conversation_read";
constexpr std::string_view kCreateTool = "velto_conversation_create";
constexpr std::size_t kLongestKey = 200;
constexpr std::size_t kLongestTitle = 200;

// Input of entry, which names the conversation and nothing else.
struct EntryInput {
  std::string conversationId;
};
// The fields are listed apart from the struct, so a change to one has to be made in the other; the
// same holds for the two inputs below.
VELTO_STORED_FIELDS(EntryInput, conversationId)

struct MarkedUnreadInput {
  std::string conversationId;
  bool markedUnread = false;
};
VELTO_STORED_FIELDS(MarkedUnreadInput, conversationId, markedUnread)

struct CreateInput {
  std::string clientConversationKey;
  std::optional<std::string> title;
};
VELTO_STORED_FIELDS(CreateInput, clientConversationKey, title)

void requireConversation(std::string_view conversationID) {
  // Shared by entry and setMarkedUnread, which both call it before they build their input.
  VELTO_REQUIRE(ChatAPI::isConversationID(conversationID), "a conversation is named by its id");
}

}  // namespace

// Fetches one conversation and reads its row from the answer's "conversation" member. A row that
// cannot be read becomes the unreadable failure naming the tool, so the caller never gets a
// partial row.
ConversationRow ChatAPI::entry(std::string_view conversationID) const {
  requireConversation(conversationID);
  const JSONValue answer = tools.call<JSONValue>(
      Tool(std::string(kEntryTool)), EntryInput{std::string(conversationID)}, kTimeout);
  auto row = ConversationRow::read(answer["conversation"]);
  if (!row) throw VeltoError::unreadable(kEntryTool);
  return std::move(*row);
}

// Both sets and clears the mark, depending on `marked`. The answer's content is discarded, so a
// normal return means only that the call did not throw.
void ChatAPI::setMarkedUnread(std::string_view conversationID, bool marked) const {
  requireConversation(conversationID);
  (void)tools.call<JSONValue>(Tool(std::string(kReadTool)),
                              MarkedUnreadInput{std::string(conversationID), marked}, kTimeout);
}

std::string ChatAPI::newConversation(std::optional<std::string_view> title,
                                     std::string_view key) const {
  // The key is required and runs from 1 to 200 characters, whereas the title may be left out and
  // has only an upper limit.
  VELTO_REQUIRE(text::hasCharacterCount(key, 1, kLongestKey), "a client conversation key");
  VELTO_REQUIRE(!title || text::characterCount(*title) <= kLongestTitle,
                "a title of at most 200 characters");
  CreateInput input{std::string(key), std::nullopt};
  // An absent title stays nullopt, while an empty one passes the check above and is sent as an
  // empty string.
  if (title) input.title = std::string(*title);
  const JSONValue answer = tools.call<JSONValue>(Tool(std::string(kCreateTool)), input, kTimeout);
  // The id is looked for in three places, and the first that yields text wins: "conversationId",
  // then the id inside "conversation", then the one inside "session". The call fails only when all
  // three are without one.
  auto id = JSONValue::readText(answer["conversationId"]);
  if (!id) id = JSONValue::readText(answer["conversation"]["id"]);
  if (!id) id = JSONValue::readText(answer["session"]["id"]);
  if (!id) throw VeltoError::unreadable(kCreateTool);
  VELTO_ENSURE(!id->empty(), "the new conversation's id");
  // Moves the text out of the optional, which is not used again.
  return std::move(*id);
}

}  // namespace velto
