/*
 * Turns the snapshot of a history read into a ConversationOpen, or refuses it whole when it does
 * not fit what was asked. ConversationOpen::read checks the shape first, then the scope, then the
 * access, and only then has pageObject reshape the snapshot for ThreadPage::read and compares the
 * page with the window it came from. Title, unread state, questions and the viewer's own facts are
 * filled in last, and their absence does not refuse the window. discussionKey and supportsTarget
 * also serve the media route, so a change to either reaches beyond this reader. Nothing is kept
 * between calls.
 */
#include "client/conversations/conversation_open.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/optional_view.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"

namespace velto {
namespace {

constexpr std::size_t kCrockfordLength = 26;

bool isCrockford(char c) {
  if (c >= '0' && c <= '9') return true;
  // Lower case is folded by hand for ASCII letters only, so 'i' is refused just as 'I' is, and a
  // byte outside ASCII fails the range test below.
  const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  if (upper < 'A' || upper > 'Z') return false;
  return upper != 'I' && upper != 'L' && upper != 'O' && upper != 'U';
}

[[noreturn]] void refuse(std::string_view name) { throw VeltoError::unreadable(name); }

// Whether a window flag agrees with its cursor: true exactly when the cursor is there and
// not empty.
bool agrees(bool flag, const std::optional<std::string>& cursor) {
  // An absent and an empty cursor count the same: false agrees with either, true with neither.
  return flag == (cursor && !cursor->empty());
}

}  // namespace

ConversationOpen ConversationOpen::read(const JSONValue& snapshot,
                                        const ConversationOpenContext& context) {
  const std::int64_t journalCursor = context.journalCursor;
  const std::string_view target = context.target;
  const std::optional<std::string_view> discussionID = optionalView(context.discussionID);
  const std::int64_t limit = context.limit;
  const ConversationOpenAccess access = context.access;
  if (journalCursor < 0) refuse(unreadableOpen);
  if (snapshot["schema_version"].intValue() != 1) refuse(unreadableOpen);
  const auto conversation = snapshot["conversation_id"].string();
  if (!conversation || !isUUIDString(*conversation)) refuse(unreadableOpen);
  // Only a missing flag is refused here. A false one passes, since a retained read accepts it; the
  // live case is judged further down.
  const auto current = snapshot["current"].boolValue();
  if (!current) refuse(unreadableOpen);
  const JSONValueRef window = snapshot["window"];
  // A window past the limit is refused whole; one element past it is enough to tell.
  const auto messages = reading::items(
      window["messages"], limit < 0 ? 0 : std::min(limit, reading::kListBound) + 1);
  // An empty "messages" array is accepted but a missing one is not, hence the separate array test.
  // The sign of the limit must be tested before the cast, which would turn -1 into a huge unsigned
  // number.
  if (!window || window["messages"].array() == nullptr || limit < 0 ||
      messages.size() > static_cast<std::size_t>(limit)) {
    refuse(unreadableOpen);
  }
  const auto hasOlder = window["has_older"].boolValue();
  const auto hasNewer = window["has_newer"].boolValue();
  if (!hasOlder || !hasNewer) refuse(unreadableOpen);

  ConversationOpen open;
  open.conversationID = std::string(*conversation);
  open.sharedID = reading::string(snapshot["shared_id"]);
  open.spaceID = reading::string(snapshot["space_id"]);
  open.discussionID = reading::string(snapshot["discussion_id"]);
  const auto before = reading::string(window["before"]);
  open.after = reading::string(window["after"]);

  if (open.sharedID && !isUUIDString(*open.sharedID)) refuse(unreadableScope);
  // "default" names no id to compare with. Any other target must equal the conversation, shared or
  // space id, ignoring case; one match is enough.
  if (target != "default") {
    const std::string wanted = text::lowercased(target);
    bool named = wanted == text::lowercased(open.conversationID);
    for (const auto* id : {&open.sharedID, &open.spaceID}) {
      named = named || (*id && wanted == text::lowercased(**id));
    }
    if (!named) refuse(unreadableScope);
  }
  // Both sides go through discussionKey, so a snapshot that says "Main" fits a read that named no
  // discussion.
  if (discussionKey(open.discussionID) != discussionKey(discussionID)) refuse(unreadableScope);
  if (!agrees(*hasOlder, before) || !agrees(*hasNewer, open.after)) refuse(unreadableScope);
  // Stands after the scope checks, so that "ended" is only said of the conversation that was asked
  // for; a snapshot of another one has already failed as unreadable.
  if (access == ConversationOpenAccess::live && !*current) {
    throw VeltoError(VeltoError::Code::notFound, "Access to this conversation ended.");
  }

  open.page = ThreadPage::read(pageObject(snapshot), open.conversationID);
  // The page reader's result is held against the window: three window messages that give a page of
  // two are refused, so that a gap does not go unnoticed.
  bool exact = open.page.messages.size() == messages.size();
  for (const ThreadMessage& message : open.page.messages) exact = exact && isUUIDString(message.id);
  if (!exact) refuse(unreadableMessages);
  for (ThreadMessage& message : open.page.messages) message.reactionCursor = journalCursor;

  open.current = *current;
  open.title = reading::string(snapshot["title"]);
  open.journalCursor = journalCursor;
  open.includesSharedWork = snapshot["work_projection"].string() == "message-window-v1" &&
                            snapshot["work"].array() != nullptr;
  open.readReceiptsEnabled = snapshot["read_receipts_enabled"].boolValue();
  open.unread = isUnread(snapshot);
  open.waitingQuestions = readQuestions(snapshot);
  if (snapshot["own_window_facts"]["messages"].object() != nullptr) {
    open.ownWindowFacts = ThreadMessageOwnFacts::byMessage(snapshot["own_window_facts"]["messages"]);
  }
  return open;
}

bool ConversationOpen::supportsTarget(std::string_view text) {
  if (text == "default" || isUUIDString(text)) return true;
  // The length is counted in bytes and tested before the loop, so an empty text cannot pass as a
  // text without bad characters.
  if (text.size() != kCrockfordLength) return false;
  for (const char c : text) {
    if (!isCrockford(c)) return false;
  }
  return true;
}

std::optional<std::string> ConversationOpen::discussionKey(
    std::optional<std::string_view> discussion) {
  if (!discussion || discussion->empty()) return std::nullopt;
  std::string key = text::lowercased(*discussion);
  if (key == "main") return std::nullopt;
  return key;
}

JSONValue ConversationOpen::pageObject(const JSONValue& snapshot) {
  const JSONValueRef window = snapshot["window"];
  const JSONValueRef presentation = snapshot["presentation"];
  // The edits below are made on a copy, so the snapshot stays as it was for the readers that run
  // after this one. What the window says replaces what the presentation said under the same key.
  JSONValue object = presentation.object() != nullptr ? *presentation.copy() : snapshot;
  JSONValue::Object& members = *object.object();

  members.insertOrAssign("messages", window["messages"] ? *window["messages"].copy() : JSONValue());
  const bool shared = snapshot["shared_id"].string() || snapshot["space_id"].string();
  members.insertOrAssign("shared", JSONValue(shared));
  members.insertOrAssign("has_more", window["has_older"] ? *window["has_older"].copy() : JSONValue());
  if (const auto before = window["before"].string()) {
    members.insertOrAssign("before", JSONValue(*before));
  } else {
    // Without this a "before" already in the copied object would survive and give the page a
    // cursor that the window does not have.
    members.erase("before");
  }
  members.erase("cursor");
  if (const JSONValueRef cursor = snapshot["event_cursor"]) {
    members.insertOrAssign("event_cursor", *cursor.copy());
  }
  // Otherwise the object keeps its own "event_cursor", when it has one.

  std::optional<JSONValue> read = snapshot["read"].copy();
  // The presentation's marks are a fallback only for a missing top-level "read". If the snapshot
  // has a "read" that is, say, a string, no marks are built and the object's own "read" stays as
  // it is.
  if (!read) read = object["read"].copy();
  if (read && read->array() != nullptr) {
    std::vector<JSONValue> marks;
    for (const JSONValue& item : reading::items(*read, ThreadPage::maximumItemsRead)) {
      if (item.object() == nullptr) continue;
      JSONValue mark = item;
      JSONValue::Object& fields = *mark.object();
      // "up_to_seq" wins when both are there; a mark with only "logical_read_seq" 12 comes out
      // with "up_to_seq" 12 as well.
      if (const JSONValueRef upTo = item["up_to_seq"]) {
        fields.insertOrAssign("up_to_seq", *upTo.copy());
      } else if (const JSONValueRef logical = item["logical_read_seq"]) {
        fields.insertOrAssign("up_to_seq", *logical.copy());
      } else {
        fields.erase("up_to_seq");
      }
      marks.push_back(std::move(mark));
    }
    members.insertOrAssign("read", StoredForm::encode(marks));
  }
  // Must come last: the inserts and erases above use snake_case names and would miss keys that
  // were already camel-cased.
  return std::move(object).camelCasingKeys();
}

bool ConversationOpen::isUnread(const JSONValue& snapshot) {
  const JSONValueRef state = snapshot["read_state"];
  // A mark set by hand wins over the positions. Without it, read up to 7 with a watermark of 9 is
  // unread, 9 and 9 is read, and a missing read state with a watermark of 3 is unread, as 0 is
  // below 3.
  if (reading::flag(state["marked_unread"])) return true;
  // Both are whole numbers as sent, negative ones included; 0 when absent or not one.
  return state["up_to_seq"].intValue().value_or(0) <
         snapshot["message_watermark"].intValue().value_or(0);
}

std::optional<std::vector<WaitingQuestion>> ConversationOpen::readQuestions(
    const JSONValue& snapshot) {
  JSONValueRef questions = snapshot["questions"];
  // The presentation is asked only when the top-level key is missing; a top-level value of another
  // type gives none.
  if (!questions) {
    const JSONValueRef presentation = snapshot["presentation"];
    questions = presentation.object() != nullptr ? presentation["questions"] : JSONValueRef();
  }
  if (questions.array() == nullptr) return std::nullopt;
  std::vector<WaitingQuestion> result;
  std::set<std::string> seen;
  for (const JSONValue& item : reading::items(questions, maximumQuestions)) {
    auto question = WaitingQuestion::read(item);
    // Two owners may use the same question id, so the owner is part of the key. An array with no
    // readable question still gives an empty list, not none.
    if (!question || !seen.insert(question->ownerID + "/" + question->id).second) continue;
    result.push_back(std::move(*question));
  }
  return result;
}

}  // namespace velto
