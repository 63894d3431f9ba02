// ChatAPI: the record of the chat area on the Core server (conversations, their
// pages, cards, files and event streams) for one account. It holds the tool
// client, the Core route client and the account the caller expects to act as;
// each operation is declared here as the area adds it and defined in the area's
// own sources.
//
// Not for the conversation records: they sit in their own headers in this
// folder. This header includes those of the records its operations return, so a
// result is a complete type, except for the cards (card.h, card_page.h), the
// directory (client/directory/directory.h) and the event streams
// (conversation_event_stream.h, client/core/event_stream.h), which it only names:
// their headers would bring every includer the task layer's threads and locks
// (the streams') and the card and directory records; a file that uses one
// includes its header.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_API_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_API_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/conversations/card_wake.h"
#include "client/conversations/chat_agent_group.h"
#include "client/conversations/chat_act_request.h"
#include "client/conversations/chat_answer_request.h"
#include "client/conversations/chat_attachment.h"
#include "client/conversations/chat_cards_request.h"
#include "client/conversations/chat_move_request.h"
#include "client/conversations/chat_recipient.h"
#include "client/conversations/chat_request_control.h"
#include "client/conversations/chat_roster.h"
#include "client/conversations/chat_search_hit.h"
#include "client/conversations/chat_search_request.h"
#include "client/conversations/chat_send_request.h"
#include "client/conversations/chat_set_recipients_request.h"
#include "client/conversations/chat_suggested_destination_request.h"
#include "client/conversations/chat_sync_draft_update_request.h"
#include "client/conversations/chat_thread_request.h"
#include "client/conversations/chat_context_chip.h"
#include "client/conversations/chat_mention.h"
#include "client/conversations/contact_list.h"
#include "client/conversations/conversation_assistant.h"
#include "client/conversations/conversation_history_binding.h"
#include "client/conversations/conversation_history_head.h"
#include "client/conversations/conversation_history_read.h"
#include "client/conversations/conversation_history_selection.h"
#include "client/conversations/conversation_open_access.h"
#include "client/conversations/conversation_row.h"
#include "client/conversations/conversation_work.h"
#include "client/conversations/default_conversation.h"
#include "client/conversations/draft_preview.h"
#include "client/conversations/private_recipient_details.h"
#include "client/conversations/send_receipt.h"
#include "client/conversations/started_conversation.h"
#include "client/conversations/thread_activity_page.h"
#include "client/conversations/thread_directed_receipt.h"
#include "client/conversations/thread_history_page.h"
#include "client/conversations/thread_page.h"
#include "client/conversations/waiting_question.h"
#include "client/conversations/work_retry.h"
#include "client/core/date.h"
#include "client/core/event_stream_fwd.h"
#include "client/core/held.h"
#include "client/core/json_value.h"
#include "client/core/tool_client.h"
#include "client/directory/archive_answer.h"
#include "client/directory/directory_layout_answer.h"

namespace velto {

enum class CardAction;
enum class CardState;
enum class DirectorySort;
enum class NotUsefulReason;

class ConversationEventStream;
class CoreClient;
class Directory;
class DirectoryBefore;
class DirectoryExpected;
class DirectorySectionKey;
class RequestDeparture;

struct Card;
struct CardPage;
struct ChatAgentPlace;
struct ChatAgentRef;
struct ChatStoredFile;
struct ConversationAssistantChange;
struct ConversationMedia;
struct DirectoryGroupChange;
struct VeltoGrantReview;
struct VeltoRecipientPage;

// Whether a message sent with a client message key has reached its
// conversation.
enum class ChatSendLookup { found, absent };

// The chat area of one account: made from its three values unchanged
// (`ChatAPI{tools, core, expectedAccount}`), or handed out by VeltoAPI::chat()
// expecting the account its token provider names (AccessTokenProvider::account()). A value, cheap to copy (copies share the token
// provider, the HTTP client and the org scope); safe to share between threads.
struct ChatAPI {
  // The tool client the chat operations call through.
  ToolClient tools;
  // The Core route client of the event streams, file transfers and history
  // reads (client/core/core_client.h), read through -> and *. Held, so that this
  // header needs no more of it than its name.
  Held<CoreClient> core;
  // The Core account the caller expects to act as; from VeltoAPI::chat(), the
  // token provider's account (none when it names none). The operations that
  // need it (file upload, reactions, conversation sync) refuse without it.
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

  // The person's default conversation: velto_conversation_default with no input (30
  // seconds), decoded as a whole. Throws the unreadable VeltoError naming the tool when the
  // answer does not decode or names no conversation (an empty "conversationId"), and the
  // tool client's VeltoError. Blocks; safe on any thread.
  [[nodiscard]] DefaultConversation defaultConversation() const;

  // Whether the message sent to `conversationID` (a UUID) with `key` (1 to 200
  // characters) has reached it: asks velto_turn_show (30 seconds); any answer
  // is found, a not_found failure is absent. Throws UnexpectedFailure for a
  // broken argument before anything is sent, and every other VeltoError
  // unchanged (the caller cannot tell from those whether the message landed).
  // Blocks; safe on any thread.
  [[nodiscard]] ChatSendLookup turnSent(std::string_view conversationID,
                                        std::string_view key) const;

  // The live events of the conversation `conversationID`, from Core's route
  // "/api/conversations/<id in lower case>/events": resumed after the event id `after`
  // (sent as Last-Event-ID), or without it caught up with catchup=latest. A token the
  // server refuses is renewed once; the stream never reconnects by itself. `onOpen` runs
  // at most once, on any thread, when the stream opens. The whole life of the stream is
  // one attempt at the "chat.live" journey (see ConversationEventStream). Returns at once
  // and never throws: an id that is no UUID is reported ("a conversation's id is a UUID")
  // and sent as given; failures arrive through the stream. Defined in chat_events.cpp.
  [[nodiscard]] ConversationEventStream events(std::string_view conversationID,
                                               std::optional<std::string> after = std::nullopt,
                                               std::function<void()> onOpen = nullptr) const;

  // The signed-in person's Core user id in lower case: velto_status (30 seconds); none
  // when the answer's person has no "coreId" or an empty one. Throws the unreadable
  // failure naming velto_status when the answer has no "person" object (or a "coreId"
  // that is not text), the unreadable failure naming "canonical account identity" for a
  // "coreId" that is no UUID, and the tool client's VeltoError. Blocks.
  [[nodiscard]] std::optional<std::string> coreUserID() const;

  // The row of the conversation `conversationID`: velto_conversation_entry (30 seconds),
  // its "conversation" read by ConversationRow::read. Throws UnexpectedFailure for an id
  // isConversationID refuses, before anything is sent; the unreadable failure naming the
  // tool when the answer holds no readable row; the tool client's VeltoError. Defined in
  // chat_rows.cpp. Blocks.
  [[nodiscard]] ConversationRow entry(std::string_view conversationID) const;

  // Sets (true) or clears (false) the person's own unread mark on the conversation:
  // velto_conversation_read with "markedUnread" always sent (30 seconds); the answer is
  // not read. Throws as entry does, less the unreadable failure. Blocks.
  void setMarkedUnread(std::string_view conversationID, bool marked) const;

  // Makes a new conversation named by the client key `key` (1 to 200 characters) with an
  // optional `title` (at most 200 characters; empty allowed), sent unchanged:
  // velto_conversation_create (30 seconds). Returns the new id: the text of
  // "conversationId", else "conversation"."id", else "session"."id". Throws
  // UnexpectedFailure for a broken argument before anything is sent, the unreadable
  // failure naming the tool when no id is given, and the tool client's VeltoError. Blocks.
  [[nodiscard]] std::string newConversation(std::optional<std::string_view> title,
                                            std::string_view key) const;

  // The most items read from each list of a directed-receipts answer.
  static constexpr std::int64_t maximumDirectedMessages = 5'000;

  // The receipts of the messages directed from the private conversation `conversationID`
  // (a UUID in any case, sent in lower case), by message id: velto_message_receipts (30
  // seconds). Each of the first 5,000 "messages" has its keys rewritten to snake_case
  // (JSONValue::snakeCasingKeys) and becomes a receipt when it is a non-empty object with
  // a readable "id": "state" and "read_at" as text, read acknowledged when "read_ack" is
  // present and not null, the detail read by ThreadDirectedDetail::read; a later receipt of
  // an id replaces an earlier one. Throws UnexpectedFailure for an id that is no UUID,
  // before anything is sent; the unreadable failure naming "directed message receipts"
  // when the answer is for another conversation, lacks the "messages" or "receipts"
  // array, or when "receipts" names (by "messageId") a message it did not send readably
  // (also reported as "every receipt the tool names is read"); the tool client's
  // VeltoError. Defined in chat_directed_receipts.cpp. Blocks.
  [[nodiscard]] std::map<std::string, ThreadDirectedReceipt> directedReceipts(
      std::string_view conversationID) const;

  // Sends one message of the person into `conversationID` under the client message key
  // `key` (1 to 200 characters, sent unchanged; a repeat after a failure uses the same key):
  // `text` (sent untrimmed, left out when empty), up to five `attachments` (photos, at
  // most one voice memo, stored originals), a recipient `to`, an explicit group of
  // `recipientSessions` (1 to 20 exact session keys, words alone), `replyTo`, up to twenty
  // `mentions` and twenty `context` chips (sent in their wire form) and Core's
  // `continuation` object. Each stored original is uploaded first (uploadFile), one at a
  // time in attachment order, and its manifest goes under "files"; the other attachments
  // go under "attachments". The tool is velto_message_send_group for a group, else
  // velto_message_send_files when an original was uploaded, else velto_message_send (30
  // seconds). The send is one attempt at the "voice.send" journey (with a voice memo) or
  // "chat.send", so the uploads and the send share its request id. Throws
  // UnexpectedFailure for a broken argument before anything is uploaded or sent; the first
  // upload's failure, before any tool is called; for a group the server does not know
  // (unknown_tool), unknown_tool "This Velto server needs an update before it can send a
  // selected group. Your selection is kept." with the reason "group_send_not_supported"
  // and the refused status; every other failure unchanged. Defined in chat_send.cpp.
  // Blocks.
  [[nodiscard]] SendReceipt send(const ChatSendRequest& request) const;

  // Asks the server to stop routing the message `messageID` (the owner's recorded delivery
  // id, 1 to 200 characters) under the retry key `key` (1 to 200 characters, sent as
  // "idempotencyKey"): velto_message_handle with "action" "stop" (30 seconds). Returns the
  // answer unread. Throws UnexpectedFailure for a broken argument before anything is sent,
  // and the tool client's VeltoError. Blocks.
  [[nodiscard]] JSONValue stopRouting(std::string_view messageID, std::string_view key) const;

  // The most hits of one search page.
  static constexpr std::int64_t maximumSearchHits = 50;

  // One page of hits for `words` (not blank once trimmed; at most 200 characters, sent
  // untrimmed) across the person's conversations, or within `conversationID`
  // (isConversationID) and further within `discussionID` (only with a conversation):
  // velto_conversation_search (30 seconds) with the ids, `cursor` and `limit` (1 to 50)
  // sent unchanged when given. Of "results", the first `limit` items (50 without one) are
  // read by ChatSearchHit::read and the unreadable ones dropped; "next" is read as text
  // and "total" as a whole number. Throws UnexpectedFailure for a broken argument before
  // anything is sent, the unreadable failure naming the tool when "results" is not an
  // array, and the tool client's VeltoError. Defined in chat_search.cpp. Blocks.
  [[nodiscard]] ChatSearchPage search(const ChatSearchRequest& request) const;

  // The largest page of a thread.
  static constexpr std::int64_t maximumThreadPage = 200;

  // One page of the conversation's history, newest first. With `before` (the cursor a
  // page gave), the next older page: velto_conversation_show read by ThreadPage::read.
  // Without it, the newest page: the show page and the conversation sync (syncChanges,
  // which needs the expected account) are asked for at once, and the sync's "snapshot",
  // when the answer has that member, is applied with its top-level "cursor" (a whole
  // number of at least 0) by ThreadPage::readSnapshot, scoped to `discussionID` when one
  // is given. `limit` (1 to 200) and `discussionID` are sent unchanged when given. Both
  // requests have ended when it returns or throws. Throws UnexpectedFailure for a broken
  // argument before anything is sent, or for a page holding a message id twice ("every
  // message once"); the unreadable failure naming "conversation snapshot cursor"; the
  // failures of the show call, the sync and the page readers (the show's first). Defined
  // in chat_thread_pages.cpp. Blocks.
  [[nodiscard]] ThreadPage thread(const ChatThreadRequest& request) const;

  // The facts of the conversation (or of one discussion in it) with a page of one
  // message: velto_conversation_show with "limit" 1 and never "before", read by
  // ThreadPage::read. Throws UnexpectedFailure for an id isConversationID refuses ("a
  // scoped conversation"), before anything is sent; the reader's and the tool client's
  // failures. Blocks.
  [[nodiscard]] ThreadPage threadFacts(std::string_view conversationID,
                                       std::optional<std::string_view> discussionID = std::nullopt) const;

  // The steps of turn `turnID` older than `before` (a page's cursor): velto_turn_show with
  // the conversation, the turn and "activityBefore"; the answer's "activity" items read as
  // a page whose cursor is the answer's "activityBefore" (none: the oldest page). Throws
  // UnexpectedFailure ("a conversation and its turn, by their ids"; "a cursor an earlier
  // page gave": 1 to 500 characters) before anything is sent, and the unreadable failure
  // naming the tool when "activity" is no array or the cursor comes back unchanged. Defined
  // in chat_turn_activity.cpp. Blocks.
  [[nodiscard]] ThreadActivityPage turnActivity(std::string_view conversationID,
                                                std::string_view turnID,
                                                std::string_view before) const;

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

  // ---- The conversation sync tool (conversation_sync_operations.cpp).
  //
  // Each operation checks its arguments (UnexpectedFailure, reported, before
  // anything is sent), needs an expected account (else VeltoError unauthorized
  // "Connect an account before synchronizing this conversation.", nothing
  // sent), calls velto_conversation_sync once (30 seconds) and needs a JSON
  // object back (else VeltoError unreadable "conversation sync response").
  // Failures of the tool client pass through unchanged. Answers are handed back
  // unread. Blocking; safe on any thread.

  // The most message ids of one receipt.
  static constexpr std::size_t maximumReceiptMessages = 500;

  // A copy acting for `account` (reports "the authenticated original account"
  // for an empty one and makes the copy all the same).
  [[nodiscard]] ChatAPI scoped(std::string_view account) const;

  // "changes": the conversation's changes after `after` (sent as "cursor").
  [[nodiscard]] JSONValue
  syncChanges(std::string_view conversationID,
              std::optional<std::string_view> after) const;
  // "command": the command the send with `key` started; none when Core answers
  // 404 naming the command missing ("send_command_missing" or "send command",
  // in the message or the reason).
  [[nodiscard]] std::optional<JSONValue>
  syncCommand(std::string_view conversationID, std::string_view key) const;
  // "command_stop": stops the send with `key`; the receipt must name that key
  // exactly in "requested_client_message_key", else VeltoError unreadable
  // "send stop receipt".
  [[nodiscard]] JSONValue syncStopCommand(std::string_view conversationID,
                                          std::string_view key) const;
  // "send" of a prepared payload object with a non-empty "client_message_key":
  // null members dropped, "recipient_session" moved to "to". `departure` is
  // bound to the task for the call (null hides an outer one); the caller keeps
  // it alive until the call returns.
  [[nodiscard]] JSONValue
  syncLegacySend(std::string_view conversationID, const JSONValue &payload,
                 RequestDeparture* departure) const;
  // "draft_get".
  [[nodiscard]] JSONValue
  syncDraft(std::string_view conversationID,
            std::optional<std::string_view> generation,
            std::optional<std::int64_t> after,
            std::optional<std::string_view> discussionID) const;
  // "draft_branches".
  [[nodiscard]] JSONValue
  syncDraftBranches(std::string_view conversationID,
                    std::optional<std::string_view> cursor,
                    std::optional<std::string_view> discussionID) const;
  // "draft_update" of `update` (passed through) under codec
  // "velto-draft-yjs/v1", in `discussionID` when given; the generation and
  // update id are UUIDs, the conversation id is not tested. All but
  // `discussionID` are required.
  [[nodiscard]] JSONValue syncDraftUpdate(const ChatSyncDraftUpdateRequest& request) const;
  // "receipt" of one message (a UUID): read when `read`, else delivered.
  void syncReceipt(std::string_view conversationID, std::string_view messageID,
                   bool read) const;
  // "receipt" of 1 to 500 distinct (exact text) message UUIDs, in order.
  void syncReceipt(std::string_view conversationID,
                   const std::vector<std::string> &messageIDs, bool read) const;
  // "edit" of a message (a UUID) last seen at `revision` (1 or more).
  [[nodiscard]] JSONValue syncEdit(std::string_view conversationID,
                                   std::string_view messageID,
                                   std::int64_t revision,
                                   std::string_view text) const;

  // What the composer hands to syncSend, in its order. Members not named in
  // syncSend's rules go to Core unchanged.
  struct SyncSend {
    std::string key{};   // the client's stable key of the send; not empty
    std::string text{};  // may be empty
    // A decimal integer travels as the number "reply_to_turn_id", anything
    // else as the text "reply_to".
    std::optional<std::string> replyTo{};
    // Given: the action is "send_answer" and this travels as "answer_to".
    std::optional<JSONValue> answerTo{};
    std::vector<ChatMention> mentions{};
    // The shared draft: sent only when generation, version and update are all
    // given; the seen time only with them.
    std::optional<std::string> generation{};
    std::optional<std::string> version{};
    std::optional<std::string> update{};
    std::optional<std::string> draftSeenAt{};
    std::optional<std::string> to{};
    std::optional<std::vector<std::string>> recipientSessions{};
    // At most 5, at most one voice memo; each must hold its bytes.
    std::vector<ChatAttachment> attachments{};
    // Prepared content blocks (uploaded file manifests), after the attachments.
    std::vector<JSONValue> files{};
    std::vector<ChatContextChip> context{};
    std::optional<JSONValue> continuation{};
    bool supportsResponseAssociation = false;
    // Only with a history binding of a space.
    std::optional<ChatAgentGroup> group{};
    std::optional<ConversationHistoryBinding> historyBinding{};
    // Bound as the task's departure marker while the send runs; null hides an
    // outer one. The caller's, kept alive until the send returns (a pointer, so
    // that this header needs no <memory>).
    RequestDeparture* departure = nullptr;
  };

  // Sends the composed message `send` to `conversationID` with the action
  // "send" ("send_answer" with answerTo) inside the journey "chat.send"
  // ("voice.send" with a voice memo), and returns Core's answer object unread.
  // Throws UnexpectedFailure, reported, for a broken rule (the conversation and
  // key, mentions, chips, attachments without bytes, more than 5 attachments or
  // 2 memos, a seen time without a generation, a group without a space
  // binding); VeltoError invalid_input for an attachment that is only a stored
  // file (upload it and send its manifest among `files`); both before anything
  // is sent or a journey starts. Then fails as the other sync operations do.
  [[nodiscard]] JSONValue syncSend(std::string_view conversationID,
                                   const SyncSend &send) const;

  // ---- The open window (conversation_media_operations.cpp).

  // The bytes of `media` in the window opened at `target`: GET
  // "/api/v1/conversations/<target>/open/media/<message>/<block>" with the
  // media's query and "expectedAccount", read up to 16 MiB for an image and
  // 8 MiB for a voice memo. Throws UnexpectedFailure for a target
  // ConversationOpen::supportsTarget refuses, VeltoError unauthorized "Connect
  // the original account." without an expected account and unreadable
  // "conversation media reference" for an invalid reference (nothing sent in
  // these three cases); the bounded download's failures unchanged; unreadable
  // "conversation media" for an empty answer. Blocks.
  [[nodiscard]] std::string
  conversationMedia(std::string_view target, const ConversationMedia &media,
                    std::optional<std::string_view> discussionID,
                    ConversationOpenAccess access) const;

  // ---- History reads (conversation_history_operations.cpp).

  // What one history read asks for, besides its target.
  struct HistoryRead {
    // The discussion; none, empty or "main" in any case reads Main.
    std::optional<std::string> discussionID{};
    ConversationOpenAccess access = ConversationOpenAccess::live;
    ConversationHistorySelection selection = ConversationHistorySelection::latest();
    std::int64_t limit = 0;         // the window, 1 to 100 messages; must be set
    bool background = false;        // the person did not start the read
    bool ownWindowFacts = false;    // ask for the viewer's own facts (facts reads)
    // Messages (UUIDs, at most 100) whose work details are wanted: facts reads of
    // the live copy only, with the copy's binding.
    std::vector<std::string> workMessages{};
    std::optional<ConversationHistoryBinding> binding{};
    std::int64_t maximumBytes = 0;  // the most bytes of the answer; must be set
    // The stored head of this copy and its space, for latest reads.
    std::optional<ConversationHistoryHead> snapshotHead{};
    std::optional<std::string> snapshotSpace{};
  };

  // Reads part of the history of `target` ("default", a conversation UUID or a
  // 26-character id, sent unchanged) from GET
  // "/api/v1/conversations/<target>/history", the answer bounded at
  // `request.maximumBytes` (15 seconds, no redirect), and checks it describes
  // exactly what was asked for. Throws UnexpectedFailure, reported, for a broken
  // argument rule; VeltoError unauthorized "Connect the original account."
  // without an expected account; unreadable "work message scope" for work
  // messages without a binding of this target and discussion (nothing sent in
  // these cases); the Core client's failures; unreadable naming the route for a
  // body that is not JSON; and the reader's failures (ConversationHistoryRead).
  // Blocks.
  [[nodiscard]] ConversationHistoryRead
  readHistory(std::string_view target, const HistoryRead &request) const;

  // Asks, from the conversation `conversationID` (1 to 200 characters, sent
  // unchanged), for access to what the person describes in `what` (1 to 4,000
  // characters once trimmed, sent trimmed): velto_cap_request (30 seconds).
  // Returns the request's id. Throws UnexpectedFailure for a broken argument
  // before anything is sent, the unreadable failure naming the tool when the
  // answer has no "requestId" text, and the tool client's VeltoError. Defined
  // in chat_access_request.cpp. Blocks.
  [[nodiscard]] std::string requestAccess(std::string_view conversationID,
                                          std::string_view what) const;

  // ---- Cards (chat_card_operations.cpp). Each sends one tool call with a 30-second
  // timeout and throws UnexpectedFailure, sending nothing, when an argument breaks its
  // rule; failures of the call are the tool client's VeltoError, unchanged. Card ids are
  // sent exactly as given. All block; safe on any thread.

  // One page of cards: velto_card_list with the conversation, the state, the cursor, the
  // limit, the settled-since time (UTC, whole seconds) and needsInput only when true.
  // Rules: a conversation id that isConversationID accepts, a limit of 1 to 100, a
  // settled-since time not after now. A card the page lists twice is kept once, where it
  // first stands.
  [[nodiscard]] CardPage cards(const ChatCardsRequest& request) const;

  // The card `cardID`: velto_card_show, its "card" read with a "held" beside it folded in.
  // Throws the unreadable VeltoError naming velto_card_show when the answer holds no
  // readable card with exactly that id.
  [[nodiscard]] Card card(std::string_view cardID) const;

  // Answers a card with an option (1 to 40 characters) and/or words (sent untrimmed; an
  // option or words that are not blank), the review stamp of an approved scope, and "hold"
  // only when true: velto_card_answer. Returns the answer unread.
  [[nodiscard]] JSONValue answer(const ChatAnswerRequest& request) const;

  // Acts on a card: velto_card_act with the action, until and version unchanged, "draft"
  // {"body"} whenever a body is given, and "hold" only when true. Rules, in order: a card
  // id; a send names its version; a snooze an until of 1 to 40 characters; an edit a body
  // that is not empty; only a send or discard is held. Returns the answer unread.
  [[nodiscard]] JSONValue act(const ChatActRequest& request) const;

  // Says a card was not useful, for `reason` and with `words` (at most 500 characters once
  // trimmed; sent trimmed, left out when blank): velto_card_act "not_useful".
  [[nodiscard]] JSONValue notUseful(std::string_view cardID, NotUsefulReason reason,
                                    std::optional<std::string_view> words = std::nullopt) const;

  // Says a filed row ("filed:" and its id) should have been shown: velto_card_act
  // "should_have_shown". Returns the answer unread.
  [[nodiscard]] JSONValue shouldHaveShown(std::string_view filedID) const;

  // Wakes a card: velto_card_act "wake", read as a CardWake (never unreadable).
  [[nodiscard]] CardWake wake(std::string_view cardID) const;

  // The draft a card carries: velto_card_show, its top-level "draft" read by
  // DraftPreview::read; none without one (a missing card is no failure here).
  [[nodiscard]] std::optional<DraftPreview> draftPreview(std::string_view cardID) const;
  // Sets the person's own reaction on a message to `emoji`, or removes it when none:
  // velto_message_react with the conversation, the message, the expected account and the
  // emoji (null to remove). The answer must acknowledge this message (ids compared in lower
  // case), this emoji (or null) and the person (`personID`) acting without an agent; else
  // the unreadable failure naming "signed person reaction acknowledgement". Once it does,
  // the reaction stands: a "reactions" list this client cannot read is logged, not thrown.
  // Throws UnexpectedFailure for an id that fails isConversationID or an emoji of 0 or
  // more than 16 scalars, and unauthorized "Connect the original account before
  // reacting." without an expected account, before anything is sent. Defined in
  // message_reactions.cpp. Blocks.
  void react(std::string_view conversationID, std::string_view messageID,
             std::string_view personID, std::optional<std::string_view> emoji) const;

  // One page of the possible recipients of the shared request `messageID` (a UUID) in
  // `conversationID`: velto_conversation_sync "recipient_page" with the expected account,
  // the message, the discussion and the cursor (`after`, the next of an earlier page) when
  // given. Throws UnexpectedFailure ("an exact shared source") for a bad conversation or
  // message id and unauthorized "Connect an account before synchronizing this
  // conversation." without an expected account, before anything is sent; the unreadable
  // failure naming "conversation sync response" for an answer that is no object, "recipient
  // choice" for one of the wrong shape (schema, ids, revisions, sizes) and "recipient list"
  // for unreadable choices, bad or repeated selected ids or a next cursor that is not the
  // last choice's id. Defined in chat_recipient_choice.cpp. Blocks.
  [[nodiscard]] VeltoRecipientPage recipientPage(std::string_view conversationID,
                                                 std::string_view messageID,
                                                 std::optional<std::string_view> discussion,
                                                 std::optional<std::string_view> after) const;

  // Sends the author's choice of `recipients` for the message `messageID` of
  // `conversationID` (in `discussion` when given; the rest are required), made on `page`:
  // velto_conversation_sync "set_recipients" with a "velto-recipients/v1" payload of the
  // page's revisions and the ids in code-point order; the receipt must name the same
  // message, discussion, conversation and revisions, the revision moved by one and the ids
  // as sent, else the unreadable failure naming "recipient receipt". Throws
  // UnexpectedFailure ("a versioned author choice") when the page may not be corrected or
  // more than 20 ids are chosen, and the unauthorized failure of recipientPage without an
  // expected account, before anything is sent. A refused choice (a revision moved on) is
  // the tool's conflict, unchanged.
  void setRecipients(const ChatSetRecipientsRequest& request) const;

  // ---- Request control, defined in chat_request_control.cpp. A request is named by the
  // UUID of the message that made it (any case, sent unchanged); `place` fills exactly one
  // of conversationId and spaceId. A place id that fails isConversationID ("a conversation
  // is named by its id") or SpacesAPI::isID ("a space is named by its id") is reported and
  // sent. Each makes one tool call (30 seconds) and blocks; a broken precondition throws
  // UnexpectedFailure before anything is sent, and an answer without its boolean (or
  // array) is the unreadable failure naming the tool.

  // Stops a request: velto_conversation_request_stop, with `ownerID` (a UUID) when it runs
  // on someone else's Velto. Returns "stopped" and the trimmed "delegated" text.
  // Preconditions "a request is named by its message's UUID" and "someone else's Velto, by
  // its owner's id".
  [[nodiscard]] ChatRequestStop stopRequest(std::string_view messageID,
                                            const ChatAgentPlace& place,
                                            std::optional<std::string_view> ownerID) const;

  // Asks the owner of another Velto to allow a request: velto_conversation_request_allow.
  // True when the owner was asked now ("asked"), or, when not, whether the request is
  // already authorized ("authorized" true; anything else is false). Precondition "a request
  // and the Velto's owner, by id".
  [[nodiscard]] bool askOwner(std::string_view messageID, const ChatAgentPlace& place,
                              std::string_view ownerID) const;

  // Retries a request, on the same computer when `sameComputer` (destination "same"):
  // velto_conversation_request_retry. Returns "retried". Precondition "a request is named
  // by its message's UUID".
  [[nodiscard]] bool retryRequest(std::string_view messageID, const ChatAgentPlace& place,
                                  bool sameComputer) const;

  // Tells the assistant which earlier work a request belongs to (`task`, a message UUID),
  // or that it is fresh work (none): velto_conversation_request_task. Returns "chosen".
  // Precondition "a request and the work chosen, by id".
  [[nodiscard]] bool chooseRequestTask(std::string_view messageID, const ChatAgentPlace& place,
                                       std::optional<std::string_view> task) const;

  // Stops every request of a place: velto_conversation_request_stop_all. Returns the
  // string items of "stopped" (which must be an array) and of "delegated" (empty when not
  // an array), as sent and in order.
  [[nodiscard]] ChatRequestsCleared stopAllRequests(const ChatAgentPlace& place) const;

  // ---- Chat files, defined in chat_files.cpp. Each blocks on the calling thread and
  // throws UnexpectedFailure ("one selected conversation") before anything is sent when
  // the conversation id fails isConversationID. Tool calls take 30 seconds at most; their
  // VeltoError and those of the transfers pass unchanged.

  // Announces `selection` to the server (velto_file_prepare with the expected account, the
  // conversation, "chat:file:" and the id as client file key, and the record's generation,
  // name, media type, size and digest) and, unless the answer's "ready" is true, streams the
  // local original with PUT to the answer's "uploadPath". Returns the answer's "file"
  // manifest. Throws unauthorized "Sign in to the original account before uploading."
  // without an expected account, unauthorized "This saved file belongs to another account
  // or server." when the custody of this server and account is not the record's, the
  // unreadable failure naming velto_file_prepare for an answer without "file", with
  // another digest or with an "uploadPath" that is no plain file route, and invalid_input
  // ChatStoredFile::originalMissing when the original has no folder on this device.
  [[nodiscard]] JSONValue uploadFile(std::string_view conversationID,
                                     const ChatStoredFile& selection) const;

  // The bytes of the file a manifest names (its "attachment_id" a UUID, "sha256" a string,
  // "size_bytes" 0 to 26,214,400), fetched from the "downloadPath" of velto_file_status and
  // accepted only when their length and SHA-256 match the manifest. Throws the unreadable
  // failure naming "file manifest" (before any call) or velto_file_status (an answer whose
  // "file" is not the manifest, or whose path is no plain file route); unreadable "The file
  // response exceeded its limit." past 25 MiB; unreadable "The original did not match its
  // retained digest. Retry the download." for other bytes.
  [[nodiscard]] std::string fileBytes(std::string_view conversationID, const JSONValue& file) const;

  // Streams the file a manifest names (as fileBytes, and a "name" string) into a new folder
  // "velto-file-<uuid>" (mode 0700) under the caches folder, as one file of mode 0600 named
  // by the manifest's name with "/", "\" and control characters made "_" (the attachment
  // id instead for a name that is then empty, ".", ".." or over 255 bytes), and returns its
  // path. The bytes are checked while they arrive and the file appears only once they
  // matched. On any failure or cancellation (CancellationError) the new folder is removed;
  // unavailable ChatStoredFile::notKept when the device cannot write it. The path is text
  // (a std::filesystem::path is made from it), so that this header needs no <filesystem>.
  [[nodiscard]] std::string downloadFile(std::string_view conversationID,
                                         const JSONValue& file) const;

  // The name a downloaded file is written under: `name` with "/", "\" and every control
  // or format character (NUL included) replaced by "_"; `attachmentID` when the result is
  // empty, ".", ".." or longer than 255 bytes.
  [[nodiscard]] static std::string safeDownloadName(std::string_view name,
                                                    std::string_view attachmentID);

  // Whether a server-named transfer route is plain: under "/api/conversations/", ending
  // "/bytes", each segment between them non-empty and, percent-decoded, neither "." nor
  // ".." nor holding "/", "\" or a control character; no "?", "#", "\", space or control
  // character as written.
  [[nodiscard]] static bool isFileRoute(std::string_view path);

  // The sidebar directory: velto_directory (30 seconds) with `tag` (1 to 40
  // characters) when given, as an attempt of the journey "chat.list". Throws
  // UnexpectedFailure for a broken tag before anything is sent, VeltoError
  // unreadable for an answer that is no directory, and the tool client's
  // VeltoError. Defined in client/directory/directory_read.cpp; include
  // client/directory/directory.h to call it. Blocks.
  [[nodiscard]] Directory directory(const std::optional<std::string> &tag) const;

  // ---- The sidebar's writes (client/directory/sidebar_writes.cpp). Each is one
  // tool call (30 seconds) that blocks; each throws UnexpectedFailure for a broken
  // rule before anything is sent, and the tool client's VeltoError.

  // Marks 1 to 100 rows read ("velto", a placeable key or a guest key of 7 to 80
  // characters): velto_directory_read with the keys once each, in scalar order.
  // Returns the count the server marked (0 when it gives none readable).
  [[nodiscard]] std::int64_t markRead(const std::vector<std::string> &rows) const;
  // Marks every row read; returns the count the server marked.
  [[nodiscard]] std::int64_t markAllRead() const;
  // Mutes or unmutes "velto" or a placeable row. Throws VeltoError unreadable
  // unless the server answers the mute asked for.
  void mute(std::string_view row, bool muted) const;

  // Moves a placeable row into `to`, landing `before`; `shown` (at most 2,000 keys,
  // each once) is the target as drawn, needed for a spot outside Pinned;
  // `expectedVersion` is a move token (DirectoryArrange::token); `operationID` a
  // UUID in lower case; `row`, `to`, `before` and `operationID` are required.
  // Throws VeltoError unreadable unless the answer names the section (and the pin
  // or the group) asked for.
  [[nodiscard]] DirectoryLayoutAnswer move(const ChatMoveRequest& request) const;
  // Gives a list or a group (never Pinned) the order `sort`. Throws VeltoError
  // unreadable unless the answer names that order.
  [[nodiscard]] DirectoryLayoutAnswer
  sort(const DirectorySectionKey &section, DirectorySort sort,
       const std::optional<std::vector<std::string>> &shown,
       std::string_view operationID) const;
  // Shows agents apart from people, or together. Throws VeltoError unreadable
  // unless the answer's "agents" is the word sent.
  [[nodiscard]] DirectoryLayoutAnswer
  sectionsAgentsApart(bool agentsApart, std::string_view operationID) const;
  // Shows orgs apart, or together. Throws VeltoError unreadable unless the answer's
  // "orgs" is the word sent or its arrangement holds the setting asked for.
  [[nodiscard]] DirectoryLayoutAnswer
  sectionsOrgsApart(bool orgsApart, std::string_view operationID) const;
  // Creates, renames, moves or deletes one of the person's groups:
  // velto_directory_group. Every rule (a lowercase operation id, group ids of 1 to
  // 40 characters, a trimmed name of 1 to 40, at most 500 rows each once, each a
  // placeable key) stops the write before it is sent. A create always expects any
  // and must be answered with a group id, else VeltoError unreadable.
  [[nodiscard]] DirectoryLayoutAnswer
  group(const DirectoryGroupChange &change, std::string_view operationID,
        const DirectoryExpected &expected) const;

  // Sends 1 to ChatTimings::maxBeacons timing beacons (chat_timings.h), in order, as
  // {"beacons": [...]} to the owner route "/api/v1/perf" with POST; the answer is not read.
  // Never fails its caller: a list outside 1 to 16 is reported ("1 to 16 beacons") and not
  // sent; a VeltoError, a cancellation or a body that cannot be written loses the beacons
  // silently; any other error is reported as unexpected. Nothing is kept or retried.
  // Defined in client/telemetry/chat_timings.cpp. Blocks.
  void sendTimings(const std::vector<JSONValue> &beacons) const;

  // ---- Conversation management (chat_management_operations.cpp). Each checks its rule
  // and throws UnexpectedFailure, reported, before anything is sent; calls its tool for 30
  // seconds; passes the tool client's VeltoError on. Ids are sent unchanged. Block.

  // Stops the assistant turn `turnID` of `conversationID` (velto_turn_stop) with the control
  // key stopKey(turnID, operationID) and "expectedOperationId" when given; returns the
  // answer unread. Rule "a conversation and its turn, by their ids".
  [[nodiscard]] JSONValue stop(std::string_view conversationID, std::string_view turnID,
                               std::optional<std::string_view> operationID) const;
  // The control key of a stop: "app-stop:", the turn id, ":" and the operation id (or
  // "none"). A key of up to 200 characters is kept whole; a longer one keeps its first 135
  // characters, ":" and the SHA-256 of the whole key in lower-case hex, so that two stops
  // of one long turn never share a key.
  [[nodiscard]] static std::string stopKey(std::string_view turnID,
                                           std::optional<std::string_view> operationID);
  // Marks `conversationID` read up to `messageID` (velto_conversation_read "upTo"); the
  // unread count of the answer, 0 when missing, unreadable or negative. Rule "a
  // conversation and one of its messages, by their ids".
  [[nodiscard]] std::int64_t markRead(std::string_view conversationID,
                                      std::string_view messageID) const;
  // markRead up to "latest". Rule "a conversation, by its id".
  [[nodiscard]] std::int64_t markReadLatest(std::string_view conversationID) const;
  // Marks `messageID` delivered ("deliveredUpTo"); the answer's boolean "delivered", else
  // false. Rule "a conversation and its received message".
  [[nodiscard]] bool markDelivered(std::string_view conversationID,
                                   std::string_view messageID) const;
  // Starts a conversation with the person of `email` (sent trimmed; rule "an email": 3 to
  // 254 characters once trimmed) with `text` untrimmed when given; "withVelto" false only
  // when the assistant is not to join (velto_conversation_start). The answer as
  // StartedConversation::read reads it.
  [[nodiscard]] StartedConversation start(std::string_view email,
                                          std::optional<std::string_view> text,
                                          bool withVelto) const;
  // The person's contacts (velto_contacts): "query" when given (rule "a short query": 1 to
  // 120 characters), "hidden" and "discover" only when true. ContactList::read's failures
  // pass on.
  [[nodiscard]] ContactList contacts(std::optional<std::string_view> query, bool hidden,
                                     bool discover) const;
  // Hides or shows the contact `userID` (velto_contact_hide; rule "someone, by their user
  // id": 1 to 200 characters); the answer's "contact"."hidden" when a boolean, else `hidden`.
  [[nodiscard]] bool hide(std::string_view userID, bool hidden) const;
  // The conversation with the person `userID` (velto_conversation_with; rules "someone, by
  // their user id" and "words, when there are any": `text` none or not empty), read like
  // start(); throws unreadable naming the tool for an answer without a conversation id.
  [[nodiscard]] StartedConversation conversation(std::string_view userID,
                                                 std::optional<std::string_view> text,
                                                 bool withVelto) const;
  // Archives or restores the directory row `rowKey` (velto_conversation_archive; rules "a
  // row, by its archive key" and "the options that go with the change", archiveOptionsFit).
  // ArchiveAnswer::read checks the answer against `archived`.
  [[nodiscard]] ArchiveAnswer archiveRow(std::string_view rowKey, bool archived,
                                         std::optional<std::string_view> operationID,
                                         std::optional<std::string_view> expectedVersion) const;
  // archiveRow for the space `spaceID` (rule "a space, by its id": 1 to 40 characters).
  [[nodiscard]] ArchiveAnswer archiveSpaceID(std::string_view spaceID, bool archived,
                                             std::optional<std::string_view> operationID,
                                             std::optional<std::string_view> expectedVersion) const;
  // The agent sessions a message can be addressed to: the session directory's first page of
  // 40 (view "history" with a query, an empty one too, "observed" without; rule "a short
  // query": at most 200 characters), each session's recipient in page order, and the page's
  // memory note. Throws UnexpectedFailure, reported ("each recipient once"), when two
  // recipients share a value.
  [[nodiscard]] ChatRecipientList recipients(std::optional<std::string_view> query) const;
  // Whether `text` is the operation id of an archiving change: `archiving`, a UUID, and in
  // lower case.
  [[nodiscard]] static bool isLowercaseUUID(std::string_view text, bool archiving);
  // The rule phrase "a space, by its id".
  [[nodiscard]] static std::string_view spaceByIDText();

  // ---- Private recipient details (private_recipient_details.cpp).

  // The recorded target of the private delivery of `messageID` (velto_verify, 30 seconds;
  // rule "a recorded private delivery id": 1 to 200 characters), read by
  // PrivateRecipientDetails::read. Blocks.
  [[nodiscard]] PrivateRecipientDetails privateRecipientDetails(std::string_view messageID) const;

  // ---- History chapters (chat_history_chapters.cpp).

  // A page of the chapters of `conversationID` (velto_conversation_history, 30 seconds:
  // "before" and "limit" only when given). Rules "a conversation is named by its id",
  // "before is a positive message number" and "a page of 1 to 50 chapters". Throws the
  // reader's failures, and unreadable naming the tool for more chapters than the limit (50
  // without one). Blocks.
  [[nodiscard]] ThreadHistoryPage history(std::string_view conversationID,
                                          std::optional<std::int64_t> before,
                                          std::optional<std::int64_t> limit) const;
  // Marks `conversationID` unread (velto_conversation_read "markedUnread" true, 30
  // seconds); the answer is not read. Rule "a conversation is named by its id". Blocks.
  void markUnread(std::string_view conversationID) const;

  // ---- Heads and locating a space message (conversation_heads_operations.cpp).

  // A message found in a space's conversation and the discussion it lies in.
  struct LocatedMessage {
    std::string message;              // the message id, as sent
    std::optional<std::string> root;  // the discussion, lower-cased; none for Main
    friend bool operator==(const LocatedMessage&, const LocatedMessage&) = default;
  };

  // The heads of 1 to 64 distinct viewer copies (UUIDs; rule "a bounded unique set of
  // viewer copies") from GET "/api/v1/conversations/freshness" ("ids" joined by ",",
  // "expectedAccount"), in the answer's order. Throws VeltoError unauthorized "Connect the
  // original account." without an expected account; unreadable "conversation history head
  // scope" for another scope or account, a continuation, or a head not asked for; the
  // inventory reader's and the Core client's failures. Blocks.
  [[nodiscard]] std::vector<ConversationHistoryHead> historyHeads(
      const std::vector<std::string>& conversationIDs) const;
  // Finds in the space `space` the anchor `at` (neighboringHuman none), or the person's
  // next (true) or previous (false) message around it, in `discussion` when given, with a
  // one-message history read (2 MiB at most) checked by the history reader. Rule "a Space,
  // exact anchor and selected root". Throws unauthorized "Connect the original account."
  // without an expected account; unreadable "human message waypoint", "human message
  // waypoint destination" or "human message waypoint window"; the reader's and the Core
  // client's failures. Blocks.
  [[nodiscard]] LocatedMessage locateSpaceMessage(std::string_view space,
                                                  std::optional<std::string_view> discussion,
                                                  std::string_view at,
                                                  std::optional<bool> neighboringHuman) const;

  // ---- The change feed (chat_change_feed.cpp).

  // The change feed of all the person's conversations: the event stream of
  // "/api/v1/conversations/freshness/events" ("changes" 1, "expectedAccount"), resumed
  // after `after` (Last-Event-ID) when given, with no token renewal on a 401. Each event's
  // data is read with ChangeFeedFrame::read. Rules "the account coordinator is signed in"
  // and "a resume point Core gave, safe as a header": when broken, the stream fails at its
  // first next() with UnexpectedFailure and nothing is sent. Returns at once.
  [[nodiscard]] EventStream<ServerSentEvent> historyEvents(
      std::optional<std::string> after = std::nullopt) const;

  // ---- Delegated work (chat_work_operations.cpp). Each takes the id of the work's
  // execution conversation, sent unchanged; rules are checked first (UnexpectedFailure,
  // reported, nothing sent); one tool call of 30 seconds; the tool client's VeltoError
  // passes on. Block.

  // The projection of the work (velto_work_show). Rule "work is its execution conversation
  // UUID". Throws unreadable naming the tool unless "work" reads and is this work.
  [[nodiscard]] ConversationWork work(std::string_view conversationID) const;
  // Stops the work (velto_work_stop) with the request key `key` (rule "a stable Stop
  // request key": 1 to 200 characters); the answer unread.
  [[nodiscard]] JSONValue stopWork(std::string_view conversationID, std::string_view key) const;
  // Moves the work to the computer `deviceID` (velto_work_move; rules "work and the
  // computer to run it on are UUIDs", "a stable move request key"); the answer unread.
  [[nodiscard]] JSONValue moveWork(std::string_view conversationID, std::string_view deviceID,
                                   std::string_view key) const;
  // Retries the work from the cut-off turn `turnID` (velto_work_retry; rule "a cut-off
  // turn": above 0), "wait" sent only when true. Throws unreadable naming the tool unless
  // WorkRetry::read reads the answer.
  [[nodiscard]] WorkRetry retryWork(std::string_view conversationID, std::int64_t turnID,
                                    bool wait) const;
  // Retries the delivery `deliveryID` of the work's saved report (velto_work_delivery_retry;
  // rule "one saved report of owned work": both UUIDs); the answer unread.
  [[nodiscard]] JSONValue retryWorkDelivery(std::string_view conversationID,
                                            std::string_view deliveryID) const;

  // ---- The assistant of a conversation (conversation_assistant.cpp).

  // The assistant's settings in `conversationID` (velto_conversation_settings, 30 seconds).
  // Rule "a conversation is named by its id". Throws ConversationAssistant::read's failure
  // and the tool client's. Blocks.
  [[nodiscard]] ConversationAssistant assistantHere(const std::string& conversationID) const;
  // Changes them with `change` and returns the settings read back. Rules "a conversation
  // is named by its id" and "a change changes something, and Take it on carries words".
  // Throws VeltoError conflict "Automatic answers were not saved as you chose. Try again."
  // when automatic replies were asked for and came back otherwise. Blocks.
  [[nodiscard]] ConversationAssistant setAssistantHere(
      const std::string& conversationID, const ConversationAssistantChange& change) const;

  // ---- Before sending (chat_destination_operations.cpp).

  // Where a draft may belong instead of where it is.
  struct SuggestedDestination {
    std::optional<std::string> id;  // the discussion, as sent; none for the main one
    std::string title;
    bool clearReplyRequired = false;
    friend bool operator==(const SuggestedDestination&, const SuggestedDestination&) = default;
  };

  // Asks whether the draft of `text` at `revision` in `space` (and `discussion`, none for
  // the main one) belongs elsewhere (velto_thread_suggest_destination, 30 seconds; "replyTo"
  // `parent` when given; `space`, `revision` and `text` are required). Rule "a bounded
  // revision of this draft" (revision not empty, text 1 to 2000 characters). None without a
  // suggestion. Throws unreadable "draft suggestion scope" when the answer does not echo the
  // space, discussion and revision, and "draft suggestion destination" for a suggestion that
  // is unusable or where the draft already is (discussions compared as UUIDs in any letter
  // case). Blocks.
  [[nodiscard]] std::optional<SuggestedDestination> suggestedDestination(
      const ChatSuggestedDestinationRequest& request) const;
  // The agents a message with `mentions` would reach (velto_message_recipients, 30 seconds,
  // "group" "agents"). Rule "known shared destination and mentions" (a conversation id, at
  // most 20 valid mentions). Throws VeltoError not_found "No agents are available in this
  // Space." when no agent is named; unreadable "Space group preview" without a lead or with
  // more than 1000 ids; "Space group identities" unless the ids (lower-cased) and the lead
  // make a valid group. Blocks.
  [[nodiscard]] ChatAgentGroup previewAgents(std::string_view conversationID,
                                             std::optional<std::string_view> space,
                                             std::optional<std::string_view> discussion,
                                             const std::vector<ChatMention>& mentions) const;
};

} // namespace velto

#endif // VELTO_CLIENT_CONVERSATIONS_CHAT_API_H_
