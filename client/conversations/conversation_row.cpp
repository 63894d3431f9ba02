#include "client/conversations/conversation_row.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

void checkRules(const ConversationRow& row) {
  VELTO_PRE(!row.id.empty() && !row.title.empty(), "a conversation has an id and a title");
  VELTO_PRE(!row.sharedID || (!row.sharedID->empty() && text::characterCount(*row.sharedID) <=
                                                            ConversationRow::maximumSharedID),
            "a shared conversation is named by its id");
  VELTO_PRE(row.unread >= 0 && row.waiting >= 0, "counts are not negative");
  VELTO_PRE(row.history.empty() ||
                std::any_of(row.history.begin(), row.history.end(),
                            [&](const ConversationRow& chat) { return chat.id == row.id; }),
            "an entry's history holds the chat in use");
  std::set<std::string_view> seen;
  const bool once = std::all_of(row.history.begin(), row.history.end(),
                                [&](const ConversationRow& chat) {
                                  return seen.insert(chat.id).second;
                                });
  VELTO_PRE(once, "each earlier chat once");
}

}  // namespace

ConversationRow ConversationRow::make(
    std::string id, ConversationKind kind, std::string title, std::int64_t unread,
    std::int64_t waiting, std::optional<Date> updatedAt, std::optional<std::string> preview,
    bool ended, bool markedUnread, bool isDefault, std::optional<std::string> agentID,
    std::optional<std::string> agentSlug, std::optional<std::string> spaceID,
    std::optional<Date> createdAt, std::vector<ConversationRow> history,
    std::optional<std::string> sharedID) {
  ConversationRow row;
  row.id = std::move(id);
  row.kind = kind;
  row.title = std::move(title);
  row.unread = unread;
  row.markedUnread = markedUnread;
  row.waiting = waiting;
  row.updatedAt = updatedAt;
  row.preview = std::move(preview);
  row.ended = ended;
  row.isDefault = isDefault;
  row.agentID = std::move(agentID);
  row.agentSlug = std::move(agentSlug);
  row.spaceID = std::move(spaceID);
  row.createdAt = createdAt;
  row.history = std::move(history);
  row.sharedID = std::move(sharedID);
  checkRules(row);
  return row;
}

ConversationRow ConversationRow::updating(std::optional<std::int64_t> unread,
                                          std::optional<bool> markedUnread) const {
  VELTO_PRE(!unread || *unread >= 0, "a count is not negative");
  ConversationRow row = *this;
  row.unread = unread.value_or(this->unread);
  row.markedUnread = markedUnread.value_or(this->markedUnread);
  checkRules(row);
  VELTO_POST(row.unread == unread.value_or(this->unread), "the same row");
  return row;
}

}  // namespace velto
