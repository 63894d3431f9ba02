// ChatAPI: the record of the chat area on the Core server (conversations, their
// pages, cards, files and event streams) for one account. It holds the tool
// client, the Core route client and the account the caller expects to act as;
// each operation is declared here as the area adds it and defined in the area's
// own sources.
//
// Not for the conversation records: they sit in their own headers in this
// folder.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_API_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_API_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/conversations/chat_agent_ref.h"
#include "client/conversations/chat_roster.h"
#include "client/conversations/waiting_question.h"
#include "client/core/core_client.h"
#include "client/core/tool_client.h"

namespace velto {

// Whether a message sent with a client message key has reached its
// conversation.
enum class ChatSendLookup { found, absent };

// The chat area of one account: made from its three values unchanged
// (`ChatAPI{tools, core, expectedAccount}`), or handed out by VeltoAPI::chat()
// with no expected account. A value, cheap to copy (copies share the token
// provider, the HTTP client and the org scope); safe to share between threads.
struct ChatAPI {
  // The tool client the chat operations call through.
  ToolClient tools;
  // The Core route client of the event streams, file transfers and history
  // reads.
  CoreClient core;
  // The Core account the caller expects to act as; none from VeltoAPI::chat().
  // The operations that need it (file upload, reactions, conversation sync)
  // refuse without it.
  std::optional<std::string> expectedAccount;

  // The longest conversation id, in characters.
  static constexpr std::size_t maximumConversationID = 210;
  // The longest expected version of a restore, in characters.
  static constexpr std::size_t maximumExpectedVersion = 80;

  // Whether `text` can name a conversation: not empty, at most 210 characters,
  // no space character (U+0020; other white space is not tested).
  [[nodiscard]] static bool isConversationID(std::string_view text);

  // Whether `text` is a UUID in its 36-character form, in any letter case
  // (isUUIDString). A pure test.
  [[nodiscard]] static bool isUUIDText(std::string_view text);

  // Whether the options of an archive change fit together: none at all; or an
  // operation id, only when archiving, that is a UUID in lower case; or an
  // expected version of 1 to 80 characters, only when restoring. Both together
  // never fit.
  [[nodiscard]] static bool
  archiveOptionsFit(bool archived, std::optional<std::string_view> operationID,
                    std::optional<std::string_view> expectedVersion);

  // Whether the message sent to `conversationID` (a UUID) with `key` (1 to 200
  // characters) has reached it: asks velto_turn_show (30 seconds); any answer
  // is found, a not_found failure is absent. Throws UnexpectedFailure for a
  // broken argument before anything is sent, and every other VeltoError
  // unchanged (the caller cannot tell from those whether the message landed).
  // Blocks; safe on any thread.
  [[nodiscard]] ChatSendLookup turnSent(std::string_view conversationID,
                                        std::string_view key) const;

  // The most waiting questions read from one answer.
  static constexpr std::size_t maximumWaitingQuestions = 100;

  // The questions waiting on the person, in one conversation (a UUID, sent in
  // lower case) or in all: velto_questions "list" (30 seconds); at most the
  // first 100 entries read, unreadable ones dropped, repeats of owner and id
  // dropped after the first. Throws UnexpectedFailure for a broken id before
  // anything is sent, the unreadable failure when the answer holds no
  // "questions" array, and the tool client's VeltoError. Blocks.
  [[nodiscard]] std::vector<WaitingQuestion>
  waitingQuestions(std::optional<std::string_view> conversationID) const;

  // Puts `question` away: velto_questions "dismiss" with its owner and id (30
  // seconds); the answer is not read. Throws UnexpectedFailure when the owner
  // or id is no UUID, before anything is sent, and the tool client's
  // VeltoError. Blocks.
  void dismissQuestion(const WaitingQuestion &question) const;

  // ---- The agents of a conversation (chat_agent_operations.cpp).

  // Who is in `conversationID` and which of the viewer's agents could come in:
  // velto_conversation_participants (30 seconds). Throws UnexpectedFailure for an
  // id isConversationID refuses, before anything is sent; VeltoError unreadable
  // naming the tool when "participants" is not an array; and the tool client's
  // VeltoError. Blocks.
  [[nodiscard]] ChatRoster participants(std::string_view conversationID) const;

  // Brings `agent` into `place`, or takes it out, never naming an owner:
  // velto_conversation_agent_add / velto_conversation_agent_remove (30 seconds).
  // Throws UnexpectedFailure for a reference that is not the Velto, one agent or
  // one session, or a place whose id does not name it, before anything is sent;
  // VeltoError unreadable naming the tool when "added"/"removed" is not a
  // boolean or "participants" is not an array; and the tool client's VeltoError.
  // Blocks.
  [[nodiscard]] ChatAgentChange addAgent(const ChatAgentRef &agent,
                                         const ChatAgentPlace &place) const;
  [[nodiscard]] ChatAgentChange removeAgent(const ChatAgentRef &agent,
                                            const ChatAgentPlace &place) const;
};

} // namespace velto

#endif // VELTO_CLIENT_CONVERSATIONS_CHAT_API_H_
