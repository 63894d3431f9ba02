/*
 * Builds the rows of a conversation list from JSON and holds them to a set of rules.
 * ConversationRow::read tries the possible keys for each value in a fixed order and passes the
 * results to make, which fills a row and runs checkRules on it. Earlier chats in a row's history
 * go through read as well, so they get the same fallbacks and checks. updating returns a changed
 * copy that is checked again, and the row it is called on stays as it was.
 */
#include "client/conversations/conversation_row.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

void checkRules(const ConversationRow& row) {
  VELTO_PRE(!row.id.empty() && !row.title.empty(), "a conversation has an id and a title");
  // The length is counted in characters, not bytes, against the same maximum that read passes when
  // it takes the id from JSON.
  VELTO_PRE(!row.sharedID || (!row.sharedID->empty() && text::characterCount(*row.sharedID) <=
                                                            ConversationRow::maximumSharedID),
            "a shared conversation is named by its id");
  VELTO_PRE(row.unread >= 0 && row.waiting >= 0, "counts are not negative");
  VELTO_PRE(row.history.empty() ||
                std::any_of(row.history.begin(), row.history.end(),
                            [&](const ConversationRow& chat) { return chat.id == row.id; }),
            "an entry's history holds the chat in use");
  // The set holds views of the ids inside the row, which is not changed here and outlives the set.
  std::set<std::string_view> seen;
  const bool once = std::all_of(row.history.begin(), row.history.end(),
                                [&](const ConversationRow& chat) {
                                  return seen.insert(chat.id).second;
                                });
  VELTO_PRE(once, "each earlier chat once");
}

}  // namespace

std::optional<ConversationRow> ConversationRow::read(JSONValueRef json) {
  auto id = JSONValue::readText(json["id"]);
  if (!id) id = JSONValue::readText(json["conversationId"]);
  if (!id) return std::nullopt;

  // A missing or unknown kind stays own; "box" is read as another word for a space.
  ConversationKind kind = ConversationKind::own;
  if (const auto word = json["kind"].string()) {
    if (*word == "shared") {
      kind = ConversationKind::shared;
    } else if (*word == "space" || *word == "box") {
      kind = ConversationKind::space;
    }
  }

  std::optional<std::string> agentSlug = JSONValue::readText(json["agentSlug"]);
  // One leading '@' is taken off: "@ada" becomes "ada", and "@" alone leaves no slug. The title
  // below puts the sign back, so it must work from the stripped form.
  if (agentSlug && agentSlug->starts_with('@')) {
    agentSlug->erase(0, 1);
    if (agentSlug->empty()) agentSlug.reset();
  }

  std::optional<std::string> title = JSONValue::readText(json["title"]);
  if (!title) title = JSONValue::readText(json["metadata"]["title"]);
  if (!title && agentSlug) title = "@" + *agentSlug;
  if (!title) {
    // Only a shared conversation has its own default title; own and space rows both get the plain
    // one.
    title = std::string(kind == ConversationKind::shared ? sharedTitle : plainTitle);
  }

  std::vector<ConversationRow> history;
  if (json["history"].array() != nullptr) {
    for (const JSONValue& item : reading::items(json["history"], maximumHistory)) {
      auto chat = read(item);
      if (!chat) continue;
      const bool seen = std::any_of(history.begin(), history.end(),
                                    [&](const ConversationRow& row) { return row.id == chat->id; });
      // Of two entries with the same id the first is kept, which upholds the rule in checkRules
      // that each chat appears once.
      if (!seen) history.push_back(std::move(*chat));
    }
    const bool holdsThisChat = std::any_of(
        history.begin(), history.end(), [&](const ConversationRow& row) { return row.id == *id; });
    // A history without this chat would break the rule in checkRules, and one holding only this
    // chat adds nothing. For id "a", the lists "b, c" and "a" are dropped, while "a, b" is kept.
    if (!holdsThisChat || history.size() < 2) history.clear();
  }

  std::optional<Date> updatedAt;
  // The first candidate that reads as a time wins, not the latest one, so the order of this list
  // is the order of preference.
  for (const JSONValueRef candidate : {json["updatedAt"], json["lastActiveAt"],
                                       json["preview"]["at"], json["startedAt"]}) {
    updatedAt = reading::time(candidate);
    if (updatedAt) break;
  }

  // "preview" may be a text itself or an object with the text under "line"; the last message is
  // used only when neither gives one.
  std::optional<std::string> preview = JSONValue::readText(json["preview"]);
  if (!preview) preview = JSONValue::readText(json["preview"]["line"]);
  if (!preview) preview = JSONValue::readText(json["lastMessage"]);

  // The camelCase key decides whenever it is present, even as null.
  auto sharedID = reading::displayText(
      conversations_internal::firstPresent(json, "sharedId", "shared_id"), maximumSharedID);

  // The arguments go by position, and neighbours share a type: unread before waiting, then "left"
  // (kept as ended), "markedUnread" and "isDefault". Swapping two of them would still compile. The
  // id is moved away here, so its use in the history test has to stay above.
  return make(std::move(*id), kind, std::move(*title), reading::countOrDigits(json["unread"]),
              reading::countOrDigits(json["waiting"]), updatedAt, std::move(preview),
              reading::flag(json["left"]), reading::flag(json["markedUnread"]),
              reading::flag(json["isDefault"]), JSONValue::readText(json["agentId"]),
              std::move(agentSlug), JSONValue::readText(json["spaceId"]),
              reading::time(json["createdAt"]), std::move(history), std::move(sharedID));
}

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
  // Runs once all fields are set, because the history rule compares the entries with the row's own
  // id.
  checkRules(row);
  return row;
}

// An argument left out keeps the present value: updating(0, std::nullopt) clears the count but
// leaves a row that was marked unread still marked.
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
