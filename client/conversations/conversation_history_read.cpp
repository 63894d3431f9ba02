/*
 * Checks a parsed history answer against the context of its request and builds the read only when
 * everything agrees. The scope checks run first because later steps use the values they extract:
 * the lowercased conversation id, the authorization time, the cursor and the mode. Next come the
 * copy's identity, the authority's times, the name the target goes by and the selection. The mode
 * then decides whether the content is read as a window or as a batch. A refusal leaves by
 * exception, so no partly filled read reaches the caller.
 */
#include "client/conversations/conversation_history_read.h"

#include <chrono>
#include <utility>

#include "client/conversations/conversation_open_context.h"
#include "client/core/answer_reading.h"
#include "client/core/clock.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"

namespace velto {
namespace {

[[noreturn]] void refuse(std::string_view name) { throw VeltoError::unreadable(name); }

bool lowercaseEqual(std::string_view a, std::string_view b) {
  return text::lowercased(a) == text::lowercased(b);
}

}  // namespace

std::optional<std::int64_t> ConversationHistoryRead::position(JSONValueRef value) {
  const auto whole = JSONValue::readInt(value);
  // Both ends are inclusive: 0 and 9007199254740991 pass, while -1 and 9007199254740992 give none.
  // Up to this bound a double holds each whole number exactly.
  if (!whole || *whole < 0 || *whole > maximumPosition) return std::nullopt;
  return whole;
}

ConversationHistoryRead ConversationHistoryRead::read(
    const JSONValue& answer, const ConversationHistoryReadContext& context) {
  const std::string_view account = context.account;
  const std::string_view target = context.target;
  const std::optional<std::string>& discussionKey = context.discussionKey;
  const std::int64_t limit = context.limit;
  const ConversationOpenAccess access = context.access;
  const ConversationHistorySelection& selection = context.selection;
  const std::int64_t receivedBytes = context.receivedBytes;
  const Clock& clock = context.clock ? *context.clock : *Clock::system();
  // 1-14: the scope of the answer.
  if (answer["schema_version"].intValue() != 1) refuse(unreadableScope);
  if (answer["projection"].string() != "history-v1") refuse(unreadableScope);
  if (answer["rows"].string() != "thread") refuse(unreadableScope);
  const auto requested = answer["requested_target"].string();
  if (!requested || !lowercaseEqual(*requested, target)) refuse(unreadableScope);
  // Either key may name the account. One match is enough, and the other key may be missing or hold
  // a different id.
  bool forAccount = false;
  for (const char* key : {"account_id", "viewer_id"}) {
    const auto id = answer[key].string();
    forAccount = forAccount || (id && lowercaseEqual(*id, account));
  }
  if (!forAccount) refuse(unreadableScope);
  const auto conversation = answer["conversation_id"].string();
  // Lowercased once here, so the alias, replay and window checks below can compare against it
  // directly.
  std::optional<std::string> c = conversation ? lowercasedUUID(*conversation) : std::nullopt;
  if (!c) refuse(unreadableScope);
  // Both sides must name the same discussion or both must name none. Only the answer's id is
  // lowercased, since the key already is. A discussion_id that is not a string counts as absent.
  if (const auto discussion = answer["discussion_id"].string()) {
    if (!discussionKey || text::lowercased(*discussion) != *discussionKey) refuse(unreadableScope);
  } else if (discussionKey) {
    refuse(unreadableScope);
  }
  if (answer["access"].string() != rawValue(access)) refuse(unreadableScope);
  const auto current = answer["current"].boolValue();
  // The flag must mirror the access asked for: true for live, false for any other.
  if (!current || *current != (access == ConversationOpenAccess::live)) refuse(unreadableScope);
  const auto incarnation = answer["incarnation"].string();
  if (!incarnation || incarnation->empty() || incarnation->size() > maximumIncarnation) {
    refuse(unreadableScope);
  }
  const auto authorizedAt = reading::time(answer["authorized_at"]);
  if (!authorizedAt) refuse(unreadableScope);
  const auto cursor = position(answer["cursor"]);
  if (!cursor) refuse(unreadableScope);
  const auto historyCursor = position(answer["history_cursor"]);
  if (!historyCursor) refuse(unreadableScope);
  const auto mode = answer["mode"].string();
  if (!mode) refuse(unreadableScope);

  // 15-16: the identity of the copy.
  std::optional<std::string> s;
  // Only text is examined: a null or non-string shared_id means no shared conversation, whereas
  // the head reader refuses a non-string one.
  if (const auto shared = answer["shared_id"].string()) {
    s = lowercasedUUID(*shared);
    if (!s) refuse(unreadableIdentity);
  }
  std::optional<std::string> space;
  // The space keeps its letter case, because it is compared exactly with the replay's authority
  // and with the window below.
  if (const auto text = answer["space_id"].string()) {
    if (!ConversationOpen::supportsTarget(*text)) refuse(unreadableIdentity);
    space = std::string(*text);
  }

  // 17-19: the authority's times.
  const auto departureAt = reading::time(answer["departure_at"]);
  const auto expiresAt = reading::time(answer["expires_at"]);
  const JSONValueRef expiry = answer["expires_at"];
  // An absent or null expiry means none. Any other value must read as a time strictly after
  // authorized_at, so an authority that expires the moment it was authorized is refused.
  if (expiry && !expiry.isNull() && (!expiresAt || *expiresAt <= *authorizedAt)) {
    refuse(unreadableExpiry);
  }
  // Retained access needs a departure time and any other access must have none. A departure_at
  // that does not read as a time counts as none, so it fails a retained read.
  if ((access == ConversationOpenAccess::retained) != departureAt.has_value()) {
    refuse(unreadableDeparture);
  }

  // 20: the authority accepted now.
  ConversationHistoryAuthority authority;
  authority.incarnation = std::string(*incarnation);
  authority.spaceID = space;
  authority.authorizedAt = *authorizedAt;
  authority.departureAt = departureAt;
  authority.expiresAt = expiresAt;
  authority.acceptedWall = clock.now();
  authority.acceptedUptime =
      std::chrono::duration<double>(clock.continuousNow().time_since_epoch()).count();

  // 21: which name of the copy the target is.
  const std::string wanted = text::lowercased(target);
  std::string windowTarget(target);
  const bool named = wanted == *c || (s && wanted == *s) || (space && wanted == text::lowercased(*space));
  // The target may be the conversation, shared or space id in any letter case, or exactly
  // "default"; the window is then read under the target as given. Any other name must be 26
  // characters long and come with a shared id, and its window is read under the conversation id
  // instead.
  if (!named && target != "default") {
    if (target.size() != 26 || !s) refuse(unreadableAlias);
    windowTarget = *c;
  }

  // 22: the replay position, or the window the selection asked for.
  if (const auto* changes = std::get_if<ConversationHistorySelection::Changes>(&selection.value)) {
    // A replay continues only on the same copy, incarnation and space. With `after` at 40, a batch
    // whose cursor is 39 is refused and one at 40 passes. A snapshot skips the cursor test, since
    // it carries a whole window instead of changes that follow `after`.
    const bool resumes = wanted == *c && (*mode == "snapshot" || *cursor >= changes->after) &&
                         authority.incarnation == changes->authority.incarnation &&
                         authority.spaceID == changes->authority.spaceID;
    if (!resumes) refuse(unreadableResume);
  } else {
    const bool facts = std::holds_alternative<ConversationHistorySelection::Facts>(selection.value);
    // This pins the mode for the other selections, so the batch branch below can be reached only
    // by a Changes selection.
    if (*mode != (facts ? "facts" : "snapshot")) refuse(unreadableWindow);
  }

  ConversationHistoryRead read;
  // 23: the content.
  if (*mode == "snapshot" || *mode == "facts") {
    const JSONValueRef snapshot = answer["snapshot"];
    if (!snapshot) refuse(unreadableSnapshot);
    ConversationOpen window = ConversationOpen::read(*snapshot, {.journalCursor = *cursor,
                                                                 .target = windowTarget,
                                                                 .discussionID = discussionKey,
                                                                 .limit = limit,
                                                                 .access = access});
    // Lowercased to match `s`; when neither side has a shared id, the two empty optionals compare
    // equal.
    const auto windowShared =
        window.sharedID ? std::optional<std::string>(text::lowercased(*window.sharedID))
                        : std::nullopt;
    // The window has to describe the same copy as the answer around it, and facts must arrive
    // without messages. Otherwise the read would pair one copy's authority with another's content.
    if (text::lowercased(window.conversationID) != *c || windowShared != s ||
        window.spaceID != space || (*mode == "facts" && !window.page.messages.empty())) {
      refuse(unreadableSnapshot);
    }
    read.content = std::move(window);
  } else {
    // A batch is read from the whole answer, not from a nested "snapshot" object.
    read.content = ConversationHistoryBatch::read(answer);
  }

  // 24.
  read.conversationID = std::move(*c);
  // The locals are moved out only here, after the last check that compares against them.
  read.sharedID = std::move(s);
  read.authority = std::move(authority);
  // This `target` is a journal position, unlike the context's `target`, which names the copy.
  read.target = *historyCursor;
  read.cursor = *cursor;
  read.receivedBytes = receivedBytes;
  read.pending = reading::flag(answer["pending"]);
  if (const auto reason = answer["reset_reason"].string()) read.resetReason = std::string(*reason);
  return read;
}

}  // namespace velto
