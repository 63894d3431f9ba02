// ConversationRow: one row of the person's list of conversations (own chats with the
// assistant, shared conversations and conversations of a space) with its unread and
// waiting counts and, for an entry that holds several chats, the history of its chats;
// its rules, its stored form, its reader of server JSON and marking it read or unread.
//
// Not for fetching rows: the chat operations (ChatAPI::entry) call the server.
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_ROW_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_ROW_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// What kind of conversation a row is. Read from text with fromRawValue (exact,
// case-sensitive); stored as its raw value.
enum class ConversationKind { own, shared, space };

template <>
struct RawValues<ConversationKind> {
  static constexpr std::array values{RawCase{ConversationKind::own, "own"},
                                     RawCase{ConversationKind::shared, "shared"},
                                     RawCase{ConversationKind::space, "space"}};
};

// One row, identified by `id`; compared field by field. Stored with the field names as keys
// (`kind` as its raw value, `history` as rows of the same form, optional fields left out
// when none); decoding requires every other field, ignores unknown keys and checks none of
// the rules. A plain value, safe to share between threads when not modified.
struct ConversationRow {
  std::string id;                        // the conversation; not empty
  ConversationKind kind = ConversationKind::own;
  std::string title;                     // the title shown; not empty
  std::int64_t unread = 0;               // unread messages; not negative
  bool markedUnread = false;             // the person marked it unread
  std::int64_t waiting = 0;              // what the server counts as waiting; not negative
  std::optional<Date> updatedAt;         // last change
  std::optional<std::string> preview;    // the preview line
  bool ended = false;                    // the conversation has ended
  bool isDefault = false;                // the person's default conversation
  std::optional<std::string> agentID;    // the agent it is with
  std::optional<std::string> agentSlug;  // that agent's slug
  std::optional<std::string> spaceID;    // the space of a space conversation
  std::optional<Date> createdAt;         // when it was made
  std::vector<ConversationRow> history;  // an entry's chats, the one in use among them
  std::optional<std::string> sharedID;   // the shared conversation's id; 1 to 210 characters

  // The longest shared conversation id, in characters.
  static constexpr std::size_t maximumSharedID = 210;
  // The most earlier chats read from one row's "history".
  static constexpr std::int64_t maximumHistory = 500;
  // The titles of a row that names none: a shared row, and any other without an agent.
  static constexpr std::string_view sharedTitle = "Shared conversation";
  static constexpr std::string_view plainTitle = "Conversation";

  // A row read leniently from server JSON (camelCase keys; texts through
  // JSONValue::readText, counts through readInt, times only from strings through
  // VeltoTime::date); none only when neither "id" nor "conversationId" gives text. The
  // title falls back to "metadata"."title", then "@" and the agent slug (one leading "@"
  // of "agentSlug" dropped), then "Shared conversation" for a shared row, else
  // "Conversation". A negative or unreadable count is 0. "history" (its first 500 items,
  // read by this reader, the first row of each id kept) is taken only when it holds this
  // row's id and at least two rows, else it is empty. A shared id over 210 characters is
  // dropped. Never throws.
  [[nodiscard]] static std::optional<ConversationRow> read(JSONValueRef json);

  // A row of the sixteen values, in this order. Each broken rule is reported, in order: "a
  // conversation has an id and a title", "a shared conversation is named by its id",
  // "counts are not negative", "an entry's history holds the chat in use" (an empty
  // history, or one holding this row's id), "each earlier chat once"; the row is still
  // made from the values given.
  [[nodiscard]] static ConversationRow make(
      std::string id, ConversationKind kind, std::string title, std::int64_t unread,
      std::int64_t waiting, std::optional<Date> updatedAt, std::optional<std::string> preview,
      bool ended, bool markedUnread, bool isDefault, std::optional<std::string> agentID,
      std::optional<std::string> agentSlug, std::optional<std::string> spaceID,
      std::optional<Date> createdAt, std::vector<ConversationRow> history,
      std::optional<std::string> sharedID);

  // Whether the row shows as unread: unread messages, or marked unread.
  [[nodiscard]] bool showsUnread() const { return unread > 0 || markedUnread; }

  // This row with the given unread count and mark (the old ones where none is given).
  // Precondition "a count is not negative" on `unread`; the row's rules are checked again;
  // postcondition "the same row". A broken rule is reported and the row still made.
  [[nodiscard]] ConversationRow updating(std::optional<std::int64_t> unread,
                                         std::optional<bool> markedUnread) const;

  friend bool operator==(const ConversationRow&, const ConversationRow&) = default;
};

VELTO_STORED_FIELDS(ConversationRow, id, kind, title, unread, markedUnread, waiting, updatedAt,
                    preview, ended, isDefault, agentID, agentSlug, spaceID, createdAt, history,
                    sharedID)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_ROW_H_
