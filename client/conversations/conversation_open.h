// ConversationOpen: an opened window of a conversation's messages, read from the snapshot a
// history read answers with: the page, the cursors on either side, read state, the
// questions that wait on the viewer and facts only the viewer may see; and
// ConversationOpenAccess, whether the current copy or a retained one is read. Also the test
// of which texts name a history target and the key of a discussion.
//
// Not for the history read itself (ChatAPI::readHistory) nor for merging the viewer's facts
// into the page.
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_OPEN_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_OPEN_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/conversations/conversation_open_access.h"
#include "client/conversations/conversation_open_context.h"
#include "client/conversations/thread_message_own_facts.h"
#include "client/conversations/thread_page.h"
#include "client/conversations/waiting_question.h"
#include "client/core/json_value.h"

namespace velto {

// One opened window. A plain value, safe to share between threads when not modified.
struct ConversationOpen {
  std::string conversationID;                // as sent: a UUID in any case
  std::optional<std::string> sharedID;       // as sent, a UUID
  std::optional<std::string> spaceID;        // as sent
  std::optional<std::string> discussionID;   // as sent, not normalised
  bool current = false;                      // still current for the viewer
  std::optional<std::string> title;          // as sent, untrimmed
  std::int64_t journalCursor = 0;            // the journal position of the read, 0 or more
  bool includesSharedWork = false;           // "work_projection" "message-window-v1" with work
  ThreadPage page;                           // the window as a page
  std::optional<std::string> after;          // the cursor of newer messages, as sent
  std::optional<bool> readReceiptsEnabled;
  std::optional<std::vector<WaitingQuestion>> waitingQuestions;
  std::optional<std::map<std::string, ThreadMessageOwnFacts>> ownWindowFacts;  // lower-case ids
  bool unread = false;

  // The most questions read from one window.
  static constexpr std::size_t maximumQuestions = 100;

  // The names of the unreadable failures of read().
  static constexpr std::string_view unreadableOpen = "conversation open";
  static constexpr std::string_view unreadableScope = "conversation window scope";
  static constexpr std::string_view unreadableMessages = "conversation window messages";

  // The window in `snapshot`, read at the context's `journalCursor` for the read that asked
  // for `target`, `discussionID` (already a key: lower case, none for the main one), at most
  // `limit` messages and `access`. Throws VeltoError unreadable "conversation open" for a negative
  // cursor or a snapshot without its schema 1, UUID conversation id, current flag, window of
  // at most `limit` messages or older/newer flags; "conversation window scope" for a shared
  // id that is no UUID, a window of another target or discussion, or a flag that disagrees
  // with its cursor; not_found "Access to this conversation ended." for a live read of a
  // copy no longer current; the page reader's failure; and "conversation window messages"
  // when the page does not hold every window message by a UUID id. Every message of the
  // page takes `journalCursor` as its reaction cursor.
  [[nodiscard]] static ConversationOpen read(const JSONValue& snapshot,
                                             const ConversationOpenContext& context);

  // Whether `text` can name a history target: exactly "default", a UUID in any case, or 26
  // characters of digits and Crockford base-32 letters in either case (no I, L, O, U).
  [[nodiscard]] static bool supportsTarget(std::string_view text);

  // The key of a discussion: none for no text, the empty text and "main" in any case;
  // otherwise the text in lower case.
  [[nodiscard]] static std::optional<std::string> discussionKey(
      std::optional<std::string_view> discussion);

  // The page object the page reader reads from `snapshot`: its "presentation" object (else
  // the snapshot itself) with the window's messages, "shared" from the snapshot's ids,
  // "has_more" from "has_older", the window's "before", no "cursor", the snapshot's
  // "event_cursor" and "read" (the read marks among its first ThreadPage::maximumItemsRead
  // elements, each with "up_to_seq", else its "logical_read_seq"), every key then
  // camel-cased. `snapshot` has a "window" object.
  [[nodiscard]] static JSONValue pageObject(const JSONValue& snapshot);

  // Whether a window is unread: "read_state"."marked_unread" true, or its "up_to_seq"
  // below "message_watermark" (each 0 when absent or not a whole number).
  [[nodiscard]] static bool isUnread(const JSONValue& snapshot);

  // The questions of a window: the first 100 elements of the top-level "questions", else the
  // presentation's; unreadable ones and repeats of owner and id dropped. None when neither
  // is an array.
  [[nodiscard]] static std::optional<std::vector<WaitingQuestion>> readQuestions(
      const JSONValue& snapshot);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_OPEN_H_
