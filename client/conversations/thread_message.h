// ThreadMessage: one message of a conversation as the client holds it, for the person's own
// conversation with the assistant and for shared conversations alike: its words, author,
// media, receipts, reactions, routing, evidence and the owner-directed part; its
// designated initializer with its rules, its list views, its stored form and its two
// readers of the server's JSON.
//
// Not for pages of messages (thread_page.h) or for merging snapshots of one message.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_MESSAGE_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_MESSAGE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/agents/thread_run_entry.h"
#include "client/agents/thread_run_summary.h"
#include "client/conversations/chat_attachment.h"
#include "client/conversations/chat_group_status.h"
#include "client/conversations/conversation_media.h"
#include "client/conversations/thread_access.h"
#include "client/conversations/thread_ask_owner.h"
#include "client/conversations/thread_communication.h"
#include "client/conversations/thread_human_receipt.h"
#include "client/conversations/thread_image.h"
#include "client/conversations/thread_message_evidence.h"
#include "client/conversations/thread_message_reaction.h"
#include "client/conversations/thread_message_settle_request.h"
#include "client/conversations/thread_message_receipt_info.h"
#include "client/conversations/thread_operational_alert.h"
#include "client/conversations/thread_replier.h"
#include "client/conversations/thread_reply_preview.h"
#include "client/conversations/thread_velto_routing.h"
#include "client/conversations/thread_voice_transcript.h"
#include "client/core/boxed.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

namespace conversations_internal {
class MessageTextReader;
}  // namespace conversations_internal

// One message, identified by `id` in lists; compared field by field. Build it with make(),
// which applies the rules below; assigning a field afterwards bypasses them. The fields
// marked "fixed" are by custom set only by make() or by decoding. A plain value, safe to
// share between threads when not modified.
struct ThreadMessage {
  // Who wrote it: the person (own conversation), the assistant or anyone else in the
  // person's own conversation, or anyone in a shared conversation.
  enum class Role { person, assistant, shared };

  // Made, copied and moved field by field. The default constructor is written out so that a
  // message made in place (a page's emplace_back) sets only its members, without first
  // zero-filling the whole record; the destructor is out of line only to free a page of
  // messages faster (thread_message.cpp).
  ThreadMessage() noexcept {}  // NOLINT: not = default, see above
  ThreadMessage(const ThreadMessage&) = default;
  ThreadMessage(ThreadMessage&&) = default;
  ThreadMessage& operator=(const ThreadMessage&) = default;
  ThreadMessage& operator=(ThreadMessage&&) = default;
  ~ThreadMessage();

  // Parts most messages lack are Boxed, the large ones and the rare texts and lists alike: a
  // page holds thousands of messages, and an absent part then costs a pointer, not its size.
  Boxed<ThreadOperationalAlert> operationalAlert;  // an alert an assistant message carries
  Boxed<ThreadRunEntry> runEntry;          // the agent run the message reports
  Boxed<ThreadRunSummary> runSummary;      // the summary of a finished run
  Boxed<std::string> saidBy;                       // who said a message not the person's own
  Boxed<std::string> staffDelivery;                // the delivery line under the person's message
  Boxed<std::string> staffDeliveryState;
  Boxed<std::string> staffDeliveryDisposition;
  Boxed<std::string> staffDeliveryHandling;
  Boxed<std::string> staffCard;                    // the card the delivery names, a UUID
  Boxed<std::string> staffPausePage;               // the in-app page the pause control opens
  Boxed<std::vector<ThreadAccess>> accessLines;       // never an empty list
  Boxed<std::vector<ThreadAskOwner>> askOwnerOffers;  // never an empty list
  Boxed<std::vector<std::string>> sessionMentionIDs;  // never an empty list
  Boxed<std::vector<std::string>> personMentionIDs;   // never an empty list
  std::string id;                                  // fixed; not empty
  Role role = Role::shared;                        // fixed
  std::string text;                                // fixed; may be empty
  std::optional<Date> at;                          // fixed
  std::optional<std::int64_t> seq;                 // fixed
  std::optional<std::string> authorID;             // fixed; lower-cased by make()
  std::optional<std::string> authorName;           // fixed
  bool authorGuest = false;                        // fixed
  std::optional<std::string> agent;                // fixed; name or "@" handle
  Boxed<std::string> agentID;
  Boxed<std::string> machine;                      // fixed
  Boxed<std::string> replyTo;                      // fixed; the message this one answers
  Boxed<ThreadReplyPreview> replyPreview;
  Boxed<std::string> threadRootID;
  Boxed<ChatGroupStatus> groupStatus;
  std::optional<std::int64_t> threadReplyCount;
  std::optional<std::int64_t> threadUnread;
  std::optional<Date> threadLastReplyAt;
  Boxed<std::vector<ThreadReplier>> threadRepliers;
  std::int64_t photos = 0;                         // fixed; at least images.size()
  std::vector<ThreadImage> images;                 // fixed
  std::vector<JSONValue> files;                    // fixed; retained-file manifests, at most 5
  std::vector<ChatAttachment> audios;              // fixed; at most one voice memo
  Boxed<std::vector<ConversationMedia>> historicalMedia;
  Boxed<ThreadVoiceTranscript> voiceTranscript;
  std::optional<std::string> clientKey;            // fixed
  Boxed<std::vector<std::string>> intendedHumanRecipients;  // fixed; lower, unique, sorted
  std::optional<std::int64_t> revision;            // fixed; 1 or more
  Boxed<std::vector<ThreadHumanReceipt>> humanReceipts;
  std::vector<ThreadMessageReaction> reactions;
  std::optional<std::int64_t> reactionCursor;      // 0 or more
  Boxed<std::string> directedID;                   // fixed
  bool directedGroup = false;                      // fixed
  bool directedGroupComplete = false;              // fixed
  std::vector<std::string> directedIDs;            // fixed
  std::vector<std::string> recipientSessions;      // fixed
  Boxed<ThreadMessageReceiptInfo> receiptInfo;  // fixed
  Boxed<ThreadVeltoRouting> veltoRouting;  // fixed
  Boxed<ThreadCommunication> communication;  // fixed
  ThreadMessageEvidence evidence;                  // fixed

  // The arguments of make(), in its order, with their defaults.
  struct Parts {
    std::string id;
    Role role = Role::shared;
    std::string text;
    std::optional<Date> at;
    std::optional<std::int64_t> seq;
    std::optional<std::string> authorID;
    std::optional<std::string> authorName;
    std::optional<std::string> agent;
    std::optional<std::string> machine;
    std::optional<std::string> replyTo;
    std::int64_t photos = 0;
    std::optional<std::string> clientKey;
    std::optional<std::string> directedID;
    bool directedGroup = false;
    bool directedGroupComplete = false;
    std::vector<std::string> directedIDs;
    std::vector<std::string> recipientSessions;
    Boxed<ThreadMessageReceiptInfo> receiptInfo;
    Boxed<ThreadCommunication> communication;
    Boxed<ThreadVeltoRouting> veltoRouting;
    ThreadMessageEvidence evidence;
    std::vector<ThreadImage> images;
    std::optional<std::vector<std::string>> intendedHumanRecipients;
    std::optional<std::int64_t> revision;
    std::optional<std::vector<ThreadHumanReceipt>> humanReceipts;
    std::vector<ChatAttachment> audios;
    std::vector<JSONValue> files;
    bool authorGuest = false;
    std::vector<ThreadMessageReaction> reactions;
    std::optional<std::int64_t> reactionCursor;
  };

  // Most file manifests and voice memos a message carries.
  static constexpr std::size_t maximumFiles = 5;
  static constexpr std::size_t maximumAudios = 1;
  // Most recipient sessions of a complete group direction.
  static constexpr std::size_t maximumGroupSessions = 20;

  // The message of `parts`. Fields make() does not take start as none. Rules, each reported
  // when broken (the message is still built from the values given): "a message has an id",
  // "a count of photos", "no more photos shown than it carries", "a known revision is
  // positive", "bounded unique exact reaction actors", "known reaction sequence is
  // nonnegative", "bounded file manifests", "at most one voice memo". It lower-cases
  // `authorID`; merges `humanReceipts` to one entry per person; lower-cases, dedupes and
  // sorts `intendedHumanRecipients`; keeps `directedGroupComplete` only for a sound group
  // direction (1 to 20 distinct sessions of three ":" pieces, none starting with "@", and as
  // many distinct non-empty ids); for a group keeps the non-empty ids once each in order,
  // otherwise holds just `directedID`.
  [[nodiscard]] static ThreadMessage make(Parts parts);

  // List views: the list, or empty when none; setting an empty list stores none.
  [[nodiscard]] std::vector<ThreadAccess> access() const;
  void setAccess(std::vector<ThreadAccess> lines);
  [[nodiscard]] std::vector<ThreadAskOwner> askOwner() const;
  void setAskOwner(std::vector<ThreadAskOwner> offers);
  [[nodiscard]] std::vector<std::string> sessionMentions() const;
  void setSessionMentions(std::vector<std::string> ids);
  [[nodiscard]] std::vector<std::string> personMentions() const;
  void setPersonMentions(std::vector<std::string> ids);

  // Takes the reactions and reaction cursor of `other`, a later snapshot of this message,
  // when its cursor is larger (an absent cursor counts as -1); on a tie or an older cursor
  // nothing changes. Precondition "reaction ordering compares the same canonical message"
  // (the same id): reported, and nothing changes. Defined in message_reactions.cpp.
  void retainNewerReactions(const ThreadMessage& other);

  // One message of a shared conversation (role shared). None when the value has no "id"
  // text or its reactions do not read. Never throws.
  [[nodiscard]] static std::optional<ThreadMessage> readShared(JSONValueRef value);
  // One message of the person's own conversation (role person or assistant). None also
  // when "role" is not exactly "user" or "assistant". Never throws.
  [[nodiscard]] static std::optional<ThreadMessage> readOwn(JSONValueRef value);

  // The "text" strings (untrimmed, empty ones too) of the non-empty object blocks, in
  // order; a block whose "type" is a string other than "text" is left out, and so is one
  // whose "text" is not a string.
  [[nodiscard]] static std::vector<std::string> blockTexts(std::span<const JSONValue> blocks);
  // For each non-empty object item, its "messageId" as display text, else its "message_id"
  // (also when "messageId" gives none); items with neither are left out. Repeats are kept.
  [[nodiscard]] static std::vector<std::string> directedMessageIDs(
      std::span<const JSONValue> items);
  // The items that are JSON strings, as they are, in order.
  [[nodiscard]] static std::vector<std::string> recipientSessionTexts(
      std::span<const JSONValue> items);
  // The content blocks that read as voice memos, in order.
  [[nodiscard]] static std::vector<ChatAttachment> readAudioBlocks(
      std::span<const JSONValue> blocks);

  friend bool operator==(const ThreadMessage&, const ThreadMessage&) = default;

 private:
  friend struct ThreadPage;
  friend class conversations_internal::MessageTextReader;

  // The rules of make(), applied to this message's own fields as given: each reported when
  // broken, then the fields make() normalises are normalised in place. The readers set the
  // fields themselves and then call this, with `reactionsListed`: their reactions come from
  // ThreadMessageReaction::list, which gives only a bounded list of valid rows with distinct
  // actors, so the reaction rule holds and is not tested row by row a second time.
  void settle(const ThreadMessageSettleRequest& request = {});
  // readShared() and readOwn() into `out`, a message fresh from the default constructor, so
  // that a page reads its messages where they are kept; false, leaving `out` partly set, for
  // a message the reader drops.
  [[nodiscard]] static bool readSharedInto(JSONValueRef value, ThreadMessage& out);
  [[nodiscard]] static bool readOwnInto(JSONValueRef value, ThreadMessage& out);
};

template <>
struct RawValues<ThreadMessage::Role> {
  static constexpr std::array values{RawCase{ThreadMessage::Role::person, "person"},
                                     RawCase{ThreadMessage::Role::assistant, "assistant"},
                                     RawCase{ThreadMessage::Role::shared, "shared"}};
};

VELTO_STORED_FIELDS(ThreadMessage, operationalAlert, runEntry, runSummary, saidBy, staffDelivery,
                    staffDeliveryState, staffDeliveryDisposition, staffDeliveryHandling, staffCard,
                    staffPausePage, accessLines, askOwnerOffers, sessionMentionIDs,
                    personMentionIDs, id, role, text, at, seq, authorID, authorName, authorGuest,
                    agent, agentID, machine, replyTo, replyPreview, threadRootID, groupStatus,
                    threadReplyCount, threadUnread, threadLastReplyAt, threadRepliers, photos,
                    images, files, audios, historicalMedia, voiceTranscript, clientKey,
                    intendedHumanRecipients, revision, humanReceipts, reactions, reactionCursor,
                    directedID, directedGroup, directedGroupComplete, directedIDs,
                    recipientSessions, receiptInfo, veltoRouting, communication, evidence)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_MESSAGE_H_
