/*
 * Builds a message, brings its fields to one normal form and picks typed lists out of JSON arrays.
 * make moves its parts into a fresh message and ends in settle, which reports broken rules and
 * then lower-cases, merges and dedupes in place. The list views keep an empty list and an absent
 * one the same, and the static readers skip items of the wrong shape instead of failing. Receipt
 * info is built separately, from the intended recipients in a message's JSON and a given time.
 */
#include "client/conversations/thread_message.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

// The key of a reaction's actor: a person's own reaction and those of their agents differ.
bool reactionsAreBoundedAndExact(const std::vector<ThreadMessageReaction>& reactions) {
  // The count comes first, so an oversized list is refused without visiting its rows;
  // distinctActors then sees only valid rows.
  if (reactions.size() > ThreadMessageReaction::maximumReactions) return false;
  return std::all_of(reactions.begin(), reactions.end(),
                     [](const ThreadMessageReaction& reaction) { return reaction.valid(); }) &&
         ThreadMessageReaction::distinctActors(reactions);
}

// Whether a session key has three pieces when split at ":" at most twice, empty pieces
// dropped (a:b:c and a:b:c:d pass; a:b and a:b: do not).
bool hasThreeSessionPieces(std::string_view key) {
  std::size_t pieces = 0;
  std::size_t splits = 0;
  std::size_t start = 0;
  while (true) {
    // After two splits the rest is one piece, colons included: "a:b:c:d" gives "a", "b" and "c:d".
    // An empty piece still uses up a split, so "a::b:c" gives "a", "" and "b:c", which counts as
    // two and fails.
    const std::size_t colon = splits < 2 ? key.find(':', start) : std::string_view::npos;
    // A colon at the very end leaves `start` equal to the key's size, which substr accepts and
    // answers with an empty piece.
    const std::string_view piece = key.substr(start, colon == std::string_view::npos
                                                         ? std::string_view::npos
                                                         : colon - start);
    if (!piece.empty()) ++pieces;
    if (colon == std::string_view::npos) break;
    ++splits;
    start = colon + 1;
  }
  return pieces == 3;
}

bool groupDirectionIsComplete(const std::vector<std::string>& sessions,
                              const std::vector<std::string>& ids) {
  // Sessions and ids must match in number, so one item dropped from either list before this makes
  // the direction incomplete.
  if (sessions.empty() || sessions.size() > ThreadMessage::maximumGroupSessions ||
      ids.size() != sessions.size()) {
    return false;
  }
  // Both sets hold views into the caller's strings, so the lists must stay unmodified while the
  // sets live.
  std::set<std::string_view> seenIDs;
  for (const auto& id : ids) {
    if (id.empty() || !seenIDs.insert(id).second) return false;
  }
  std::set<std::string_view> seenSessions;
  for (const auto& session : sessions) {
    if (!seenSessions.insert(session).second) return false;
    if (session.starts_with('@') || !hasThreeSessionPieces(session)) return false;
  }
  return true;
}

}  // namespace

// A page's vector moves its messages when it grows: only without a copy when moving cannot
// throw.
static_assert(std::is_nothrow_move_constructible_v<ThreadMessage>);
static_assert(std::is_nothrow_move_assignable_v<ThreadMessage>);

ThreadMessage::~ThreadMessage() {
  // A page frees thousands of messages in a row, and each spans many cache lines that its
  // members' destructors visit last to first, one miss after another. Asked for together
  // first, the lines arrive at once.
  const char* const first = reinterpret_cast<const char*>(this);
  for (std::size_t offset = 0; offset < sizeof(ThreadMessage); offset += 64) {
    // A prefetch is only a hint: it changes no value, and the members are destroyed the same way
    // without it.
    __builtin_prefetch(first + offset);
  }
}

// Fields that Parts lacks, such as `runEntry` or `threadRootID`, keep their defaults and have to
// be assigned on the returned message.
ThreadMessage ThreadMessage::make(Parts parts) {
  ThreadMessage message;
  message.id = std::move(parts.id);
  message.role = parts.role;
  message.text = std::move(parts.text);
  message.at = parts.at;
  message.seq = parts.seq;
  message.authorID = std::move(parts.authorID);
  message.authorName = std::move(parts.authorName);
  message.authorGuest = parts.authorGuest;
  message.agent = std::move(parts.agent);
  message.machine = std::move(parts.machine);
  message.replyTo = std::move(parts.replyTo);
  message.photos = parts.photos;
  message.clientKey = std::move(parts.clientKey);
  message.revision = parts.revision;
  message.reactions = std::move(parts.reactions);
  message.reactionCursor = parts.reactionCursor;
  message.humanReceipts = std::move(parts.humanReceipts);
  message.intendedHumanRecipients = std::move(parts.intendedHumanRecipients);
  message.directedID = std::move(parts.directedID);
  message.directedGroup = parts.directedGroup;
  message.directedGroupComplete = parts.directedGroupComplete;
  message.directedIDs = std::move(parts.directedIDs);
  message.recipientSessions = std::move(parts.recipientSessions);
  message.receiptInfo = std::move(parts.receiptInfo);
  message.veltoRouting = std::move(parts.veltoRouting);
  message.communication = std::move(parts.communication);
  message.evidence = std::move(parts.evidence);
  message.images = std::move(parts.images);
  message.files = std::move(parts.files);
  message.audios = std::move(parts.audios);
  // Has to follow every assignment above, since settle reads and rewrites the message's own
  // fields.
  message.settle();
  return message;
}

// The rules are tested on the values as given, before anything is normalised, and a broken one
// does not stop the normalising.
void ThreadMessage::settle(const ThreadMessageSettleRequest& request) {
  const bool reactionsListed = request.reactionsListed;
  VELTO_PRE(!id.empty(), "a message has an id");
  VELTO_PRE(photos >= 0, "a count of photos");
  // The size is cast to signed because a negative `photos` compared with an unsigned size would
  // turn into a huge number and pass.
  VELTO_PRE(photos >= static_cast<std::int64_t>(images.size()),
            "no more photos shown than it carries");
  VELTO_PRE(!revision || *revision >= 1, "a known revision is positive");
  VELTO_PRE(reactionsListed || reactionsAreBoundedAndExact(reactions),
            "bounded unique exact reaction actors");
  VELTO_PRE(!reactionCursor || *reactionCursor >= 0, "known reaction sequence is nonnegative");
  VELTO_PRE(files.size() <= maximumFiles, "bounded file manifests");
  VELTO_PRE(audios.size() <= maximumAudios &&
                std::all_of(audios.begin(), audios.end(),
                            [](const ChatAttachment& a) { return a.durationMs.has_value(); }),
            "at most one voice memo");

  if (authorID) {
    // ASCII ids are lower-cased in place without building a second string; others need the Unicode
    // mapping, which returns a new one.
    if (text::isASCII(*authorID)) {
      text::lowercaseASCII(*authorID);
    } else {
      authorID = text::lowercased(*authorID);
    }
  }
  // Merging with no second list reuses the two-list rules to join repeated ids, lower-case them
  // and sort.
  if (humanReceipts) humanReceipts = ThreadHumanReceipt::merging(humanReceipts, std::nullopt);
  if (intendedHumanRecipients) {
    // The ordered set sorts and dedupes in one step, after lower-casing: "B", "a", "b" become "a",
    // "b". An empty list stays present and empty.
    std::set<std::string> recipients;
    for (const auto& id : *intendedHumanRecipients) recipients.insert(text::lowercased(id));
    intendedHumanRecipients->assign(recipients.begin(), recipients.end());
  }
  // Whether the group direction is complete is judged on the ids as given, before they are
  // deduplicated below.
  directedGroupComplete =
      directedGroupComplete && groupDirectionIsComplete(recipientSessions, directedIDs);
  // The order matters: ids "m1", "m1", "m2" with two sessions are incomplete by count, but once
  // reduced to "m1", "m2" they would match and pass.
  if (directedGroup) {
    std::vector<std::string> given = std::move(directedIDs);
    // A moved-from vector has no guaranteed content, so it is cleared before being refilled.
    directedIDs.clear();
    std::set<std::string_view> seen;
    for (const auto& id : given) {
      if (id.empty() || !seen.insert(id).second) continue;
      // Copied, not moved: `seen` holds views into the strings of `given`, and moving one out
      // would change what later ids are compared with.
      directedIDs.push_back(id);
    }
  } else {
    // Outside a group, ids passed in are discarded, so the list always agrees with `directedID`:
    // one entry or none.
    directedIDs.clear();
    if (directedID) directedIDs.push_back(*directedID);
  }
}

namespace {

// Returns a copy, so changing the result leaves the message as it was; changes go back through the
// matching setter.
template <typename T>
std::vector<T> listOrEmpty(const Boxed<std::vector<T>>& list) {
  return list ? *list : std::vector<T>{};
}

// Resetting on an empty list keeps the rule that these boxed lists are never empty, leaving
// absence as the single form of "nothing".
template <typename T>
void storeNonEmpty(Boxed<std::vector<T>>& field, std::vector<T> list) {
  if (list.empty()) {
    field.reset();
  } else {
    field = std::move(list);
  }
}

}  // namespace

std::vector<ThreadAccess> ThreadMessage::access() const { return listOrEmpty(accessLines); }
void ThreadMessage::setAccess(std::vector<ThreadAccess> lines) {
  storeNonEmpty(accessLines, std::move(lines));
}
std::vector<ThreadAskOwner> ThreadMessage::askOwner() const { return listOrEmpty(askOwnerOffers); }
void ThreadMessage::setAskOwner(std::vector<ThreadAskOwner> offers) {
  storeNonEmpty(askOwnerOffers, std::move(offers));
}
std::vector<std::string> ThreadMessage::sessionMentions() const {
  return listOrEmpty(sessionMentionIDs);
}
void ThreadMessage::setSessionMentions(std::vector<std::string> ids) {
  storeNonEmpty(sessionMentionIDs, std::move(ids));
}
std::vector<std::string> ThreadMessage::personMentions() const {
  return listOrEmpty(personMentionIDs);
}
void ThreadMessage::setPersonMentions(std::vector<std::string> ids) {
  storeNonEmpty(personMentionIDs, std::move(ids));
}

std::vector<std::string> ThreadMessage::blockTexts(std::span<const JSONValue> blocks) {
  std::vector<std::string> texts;
  for (const JSONValue& block : blocks) {
    if (!reading::isFilledObject(block)) continue;
    // Only a block that names another type in words is left out; a block without a type,
    // or with a type that is not a string, still gives its text.
    const auto type = block["type"].string();
    if (type && *type != "text") continue;
    if (const auto words = block["text"].string()) texts.emplace_back(*words);
  }
  return texts;
}

std::vector<std::string> ThreadMessage::directedMessageIDs(std::span<const JSONValue> items) {
  std::vector<std::string> ids;
  for (const JSONValue& item : items) {
    if (!reading::isFilledObject(item)) continue;
    // The fallback depends on whether text could be read, not on whether the member is present.
    // Repeats stay in, because groupDirectionIsComplete must see them to refuse them.
    auto id = JSONValue::readText(item["messageId"]);
    if (!id) id = JSONValue::readText(item["message_id"]);
    if (id) ids.push_back(std::move(*id));
  }
  return ids;
}

std::vector<std::string> ThreadMessage::recipientSessionTexts(std::span<const JSONValue> items) {
  std::vector<std::string> sessions;
  for (const JSONValue& item : items) {
    // Other kinds of value are dropped, not converted. In a group direction that leaves fewer
    // sessions than ids, which settle then treats as incomplete.
    if (const auto text = item.string()) sessions.emplace_back(*text);
  }
  return sessions;
}

std::vector<ChatAttachment> ThreadMessage::readAudioBlocks(std::span<const JSONValue> blocks) {
  std::vector<ChatAttachment> audios;
  for (const JSONValue& block : blocks) {
    // Does not stop at the first memo: a second one is kept too, and it is settle that reports
    // more than `maximumAudios`.
    if (auto audio = ChatAttachment::audio(block)) audios.push_back(std::move(*audio));
  }
  return audios;
}

std::optional<ThreadMessageReceiptInfo> ThreadMessageReceiptInfo::fromIntendedRecipients(
    JSONValueRef message) {
  // The clock is read only here; the overload below takes the time as an argument, so its result
  // depends on its inputs alone.
  return fromIntendedRecipients(message, std::chrono::system_clock::now());
}

std::optional<ThreadMessageReceiptInfo> ThreadMessageReceiptInfo::fromIntendedRecipients(
    JSONValueRef message, Date now) {
  const auto* object = message.object();
  if (!object || object->size() == 0) return std::nullopt;
  JSONValueRef list = message["intendedHumanRecipients"];
  // The second spelling is tried whenever the first is not an array, null included. An empty array
  // under the first spelling counts as found, so the result is none even if the second has
  // entries.
  if (list.array() == nullptr) list = message["intended_human_recipients"];
  if (list.array() == nullptr) return std::nullopt;
  std::vector<Recipient> recipients;
  for (const JSONValue& item : reading::items(list)) {
    const auto* fields = item.object();
    if (!fields || fields->size() == 0) continue;
    auto user = item["userId"].string();
    if (!user) user = item["user_id"].string();
    if (!user) continue;
    const auto name = item["name"].string();
    // The id is lower-cased but a missing name falls back to the id as received: "userId" "AB"
    // alone gives id "ab" and name "AB". Repeated users are not joined, and each recipient starts
    // with just the unconfirmed line.
    recipients.push_back(Recipient{text::lowercased(*user), std::string(name ? *name : *user),
                                   {std::string(unconfirmedLine)}});
  }
  // A list whose items were all skipped gives none, so receipt info made here names at least one
  // recipient.
  if (recipients.empty()) return std::nullopt;
  return ThreadMessageReceiptInfo{now, std::nullopt, std::move(recipients),
                                  std::string(humanCoverageNote)};
}

}  // namespace velto
