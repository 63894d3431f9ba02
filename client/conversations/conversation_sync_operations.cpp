// The operations of ChatAPI on the conversation sync tool: changes, commands, the legacy
// send, drafts, receipts and edits.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "client/conversations/chat_api.h"
#include "client/conversations/chat_sync_draft_update_request.h"
#include "client/conversations/internal/conversation_sync_call.h"
#include "client/core/id_checks.h"
#include "client/core/optional_view.h"
#include "client/core/request_departure.h"
#include "client/core/stored_form.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kTool = "velto_conversation_sync";
constexpr std::string_view kDraftCodec = "velto-draft-yjs/v1";
// The words Core answers a command lookup with when it holds no command for the key.
constexpr std::string_view kMissingCommand[] = {"send_command_missing", "send command"};

// Takes the outcome of a VELTO_PRE check and turns a false one into a throw, so an operation with
// a broken precondition ends before it builds its input or calls the server.
void require(bool holds) {
  if (!holds) throw UnexpectedFailure();
}

// Leaves `expectedAccount` empty because callSync fills it in. The optional members stay none, and
// none is left out on the wire, so each operation sets only the members its action needs.
ConversationSyncInput inputFor(std::string_view conversationID, std::string_view action) {
  ConversationSyncInput input;
  input.conversationId = std::string(conversationID);
  input.action = std::string(action);
  return input;
}

// Compares the whole text exactly and case-sensitively. A longer message that merely contains one
// of the words does not match, and syncCommand then passes the error on. An absent text matches
// nothing.
bool namesMissingCommand(const std::optional<std::string>& text) {
  if (!text) return false;
  for (std::string_view word : kMissingCommand) {
    if (*text == word) return true;
  }
  return false;
}

}  // namespace

namespace conversations_internal {

// The one path to the sync tool for the operations here and for syncSend. It takes the input by
// value so that it can fill in the account, and it returns an answer that is known to be an
// object, so callers may look up members at once.
JSONValue callSync(const ChatAPI& api, ConversationSyncInput input) {
  // Checked before the tool is called: without an account nothing is sent, and the caller gets an
  // unauthorized error.
  if (!api.expectedAccount) {
    throw VeltoError(VeltoError::Code::unauthorized, std::string(kSyncNeedsAccount));
  }
  // Overwrites whatever the input held, so the account always comes from the ChatAPI making the
  // call and a caller of callSync cannot name a different one.
  input.expectedAccount = *api.expectedAccount;
  JSONValue answer = api.tools.call<JSONValue>(Tool(std::string(kTool)), input, kTimeout);
  // The authoritative sync answer is an object; anything else is Core's fault, not ours, so
  // it is refused as unreadable without a contract report.
  if (answer.object() == nullptr) throw VeltoError::unreadable("conversation sync response");
  return answer;
}

}  // namespace conversations_internal

using conversations_internal::callSync;

// The account is set on a copy and this object keeps its own, so one ChatAPI can serve as the base
// for several accounts. Calls on the copy name the new account through callSync.
ChatAPI ChatAPI::scoped(std::string_view account) const {
  (void)VELTO_PRE(!account.empty(), "the authenticated original account");
  ChatAPI copy = *this;
  copy.expectedAccount = std::string(account);
  return copy;
}

// The position travels as text in `cursor`. The input's own `after` member is an integer that
// syncDraft uses, so the two must not be swapped. Without a position the `cursor` key is left out.
JSONValue ChatAPI::syncChanges(std::string_view conversationID,
                               std::optional<std::string_view> after) const {
  require(VELTO_PRE(isConversationID(conversationID), "a conversation"));
  ConversationSyncInput input = inputFor(conversationID, "changes");
  if (after) input.cursor = std::string(*after);
  return callSync(*this, std::move(input));
}

// Looks up one command by the key it was sent with. None means the server said it holds no such
// command; every other failure is thrown, so a caller can tell "not there" from "could not find
// out".
std::optional<JSONValue> ChatAPI::syncCommand(std::string_view conversationID,
                                              std::string_view key) const {
  require(VELTO_PRE(isConversationID(conversationID) && !key.empty(), "an exact command"));
  ConversationSyncInput input = inputFor(conversationID, "command");
  input.clientMessageKey = std::string(key);
  try {
    return callSync(*this, std::move(input));
  } catch (const VeltoError& error) {
    // Core words a missing command in its message or, as a snake_case word, in the reason.
    if (error.status == 404 &&
        (namesMissingCommand(error.message) || namesMissingCommand(error.reason))) {
      return std::nullopt;
    }
    // A 404 worded in another way also ends up here. Returning none for it would claim the command
    // is missing when the server said something else.
    throw;
  }
}

JSONValue ChatAPI::syncStopCommand(std::string_view conversationID, std::string_view key) const {
  require(VELTO_PRE(isConversationID(conversationID) && !key.empty(),
                    "stop only the original send key"));
  ConversationSyncInput input = inputFor(conversationID, "command_stop");
  input.clientMessageKey = std::string(key);
  JSONValue answer = callSync(*this, std::move(input));
  // The answer must repeat the key that was asked for. One with no key, a key that is not text or
  // another key is refused, so a receipt for a different send is not taken for this one. The
  // request has already gone out by then, so this error does not mean that nothing was stopped.
  const auto named = answer["requested_client_message_key"].string();
  if (!named || *named != key) throw VeltoError::unreadable("send stop receipt");
  return answer;
}

JSONValue ChatAPI::syncLegacySend(std::string_view conversationID, const JSONValue& payload,
                                  RequestDeparture* departure) const {
  const auto key = payload["client_message_key"].string();
  require(VELTO_PRE(isConversationID(conversationID) && payload.object() != nullptr && key &&
                        !key->empty(),
                    "an original scoped legacy command"));
  // Rebuilds the payload without its null members, then renames the recipient. For example
  // {"client_message_key": "k1", "to": null, "recipient_session": "s1"} becomes
  // {"client_message_key": "k1", "to": "s1"}.
  JSONValue::Object normalised;
  for (const auto& [name, value] : *payload.object()) {
    if (!value.isNull()) normalised.insertOrAssign(name, value);
  }
  // Nulls are already gone, so a null "recipient_session" leaves an existing "to" as it was. When
  // both hold a value, the session replaces "to".
  if (JSONValue* session = normalised.find("recipient_session")) {
    // The value is moved out first because `session` points into `normalised`, and the erase on
    // the next line removes what it points to.
    JSONValue to = std::move(*session);
    normalised.erase("recipient_session");
    normalised.insertOrAssign("to", std::move(to));
  }
  ConversationSyncInput input = inputFor(conversationID, "send");
  input.payload = JSONValue(std::move(normalised));
  // The caller keeps the departure alive for the call: it is bound without a share in it.
  return RequestDeparture::withCurrent(
      std::shared_ptr<RequestDeparture>(std::shared_ptr<void>(), departure),
      [&] { return callSync(*this, std::move(input)); });
}

// The generation, position and discussion are members of the input itself, not of a payload. A
// position of 0 is still sent, since only none leaves the key out.
JSONValue ChatAPI::syncDraft(std::string_view conversationID,
                             std::optional<std::string_view> generation,
                             std::optional<std::int64_t> after,
                             std::optional<std::string_view> discussionID) const {
  require(VELTO_PRE(isConversationID(conversationID), "a conversation"));
  ConversationSyncInput input = inputFor(conversationID, "draft_get");
  if (generation) input.generation = std::string(*generation);
  input.after = after;
  if (discussionID) input.discussionId = std::string(*discussionID);
  return callSync(*this, std::move(input));
}

JSONValue ChatAPI::syncDraftBranches(std::string_view conversationID,
                                     std::optional<std::string_view> cursor,
                                     std::optional<std::string_view> discussionID) const {
  require(VELTO_PRE(isConversationID(conversationID),
                    "a conversation's authorized draft inventory"));
  ConversationSyncInput input = inputFor(conversationID, "draft_branches");
  if (cursor) input.cursor = std::string(*cursor);
  if (discussionID) input.discussionId = std::string(*discussionID);
  return callSync(*this, std::move(input));
}

JSONValue ChatAPI::syncDraftUpdate(const ChatSyncDraftUpdateRequest& request) const {
  // These views borrow from `request`, which has to stay unchanged until the call returns.
  const std::string_view conversationID = request.conversationID;
  const std::string_view generation = request.generation;
  const std::string_view updateID = request.updateID;
  const std::string_view update = request.update;
  const std::optional<std::string_view> discussionID = optionalView(request.discussionID);
  require(VELTO_PRE(isUUIDString(generation) && isUUIDString(updateID),
                    "stable draft generation and update identities"));
  ConversationSyncInput input = inputFor(conversationID, "draft_update");
  // Here the generation goes inside the payload, unlike syncDraft, which sets the input's
  // `generation` member. The update is passed on as given, labelled with the codec it is written
  // in.
  input.payload = JSONValue(JSONValue::Object{{"generation", JSONValue(generation)},
                                              {"update_id", JSONValue(updateID)},
                                              {"codec", JSONValue(kDraftCodec)},
                                              {"update", JSONValue(update)}});
  if (discussionID) input.discussionId = std::string(*discussionID);
  return callSync(*this, std::move(input));
}

// Checks the single id under its own message, then hands a list of one to the other overload,
// which builds and sends the receipt.
void ChatAPI::syncReceipt(std::string_view conversationID, std::string_view messageID,
                          bool read) const {
  require(VELTO_PRE(isConversationID(conversationID) && isUUIDString(messageID),
                    "the actual received/visible message"));
  syncReceipt(conversationID, std::vector<std::string>{std::string(messageID)}, read);
}

void ChatAPI::syncReceipt(std::string_view conversationID,
                          const std::vector<std::string>& messageIDs, bool read) const {
  // From 1 to maximumReceiptMessages ids are allowed. One id that is not a UUID, or one that
  // appears twice, refuses the whole list, and no receipt is sent for the others.
  bool exact = !messageIDs.empty() && messageIDs.size() <= maximumReceiptMessages;
  // Holds views into `messageIDs`, which does not change during the loop, so no id is copied.
  std::set<std::string_view> seen;
  for (const std::string& id : messageIDs) {
    if (!isUUIDString(id) || !seen.insert(id).second) exact = false;
  }
  require(VELTO_PRE(isConversationID(conversationID) && exact,
                    "only distinct actually received or visible exact messages"));
  ConversationSyncInput input = inputFor(conversationID, "receipt");
  // Both members follow from `read`: true gives kind "read" with visible true, false gives
  // "delivered" with visible false. The answer is dropped, but a failure in callSync still reaches
  // the caller.
  input.payload = JSONValue(JSONValue::Object{{"message_ids", StoredForm::encode(messageIDs)},
                                              {"kind", JSONValue(read ? "read" : "delivered")},
                                              {"visible", JSONValue(read)}});
  (void)callSync(*this, std::move(input));
}

JSONValue ChatAPI::syncEdit(std::string_view conversationID, std::string_view messageID,
                            std::int64_t revision, std::string_view text) const {
  require(VELTO_PRE(isConversationID(conversationID) && isUUIDString(messageID) && revision >= 1,
                    "an exact message and known revision"));
  ConversationSyncInput input = inputFor(conversationID, "edit");
  input.messageId = std::string(messageID);
  // The revision is written as a double, which is exact for whole numbers up to 2^53
  // (9007199254740992). The message is named in the input's `messageId`, beside the payload rather
  // than in it.
  input.payload =
      JSONValue(JSONValue::Object{{"expected_revision", JSONValue(static_cast<double>(revision))},
                                  {"text", JSONValue(text)}});
  return callSync(*this, std::move(input));
}

}  // namespace velto
