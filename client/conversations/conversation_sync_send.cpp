// ChatAPI::syncSend: sending a composed message through the conversation sync tool.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "client/conversations/chat_api.h"
#include "client/conversations/internal/conversation_sync_call.h"
#include "client/core/request_departure.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "client/telemetry/journey_reporter.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

constexpr std::string_view kDraftCodec = "velto-draft-yjs/v1";
constexpr std::string_view kResponseAssociation = "velto-response-association/v1";
constexpr std::size_t kMaximumAttachments = 5;
constexpr std::size_t kMaximumProjectID = 200;
constexpr std::size_t kMaximumChipPart = 100;
// Compared with the size in bytes, whereas the limits above are compared with counts from
// `characters`.
constexpr std::size_t kDigestLength = 64;

// The words of an attachment that holds only a stored file: its content block would carry
// no bytes, so the file must be uploaded and sent by its manifest among the files.
constexpr std::string_view kFileNotUploaded =
    "This file has to be uploaded before it can be sent. Upload it and try again.";

// An absent text counts as 0 and so passes any upper limit. Where a text must be present,
// isSendableChip tests for that separately.
std::size_t characters(const std::optional<std::string>& text) {
  return text ? text::characterCount(*text) : 0;
}

// Accepts exactly 64 hexadecimal digits in either case. With 63 digits, or 64 bytes of which one
// is "g", it is false. The explicit ranges keep the answer independent of the locale.
bool isASCIIDigest(const std::string& digest) {
  if (digest.size() != kDigestLength) return false;
  for (const char c : digest) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

// The presence of `projectId` decides which of two shapes the chip must have, and a field of the
// other shape makes it unsendable. A project chip that also has an `artifactId` is therefore
// refused rather than sent as one or the other.
bool isSendableChip(const ChatContextChip& chip) {
  if (chip.projectId) {
    return !chip.projectId->empty() && characters(chip.projectId) <= kMaximumProjectID &&
           characters(chip.viewVersionId) <= kMaximumChipPart && !chip.artifactId &&
           !chip.artifactVersionId && !chip.manifestRevision && !chip.manifestHash;
  }
  // Without a project all four artifact fields are required and a view version is not allowed. The
  // revision starts at 1, so a chip with revision 0 is refused.
  return !chip.viewVersionId && chip.artifactId && !chip.artifactId->empty() &&
         characters(chip.artifactId) <= kMaximumChipPart && chip.artifactVersionId &&
         !chip.artifactVersionId->empty() &&
         characters(chip.artifactVersionId) <= kMaximumChipPart && chip.manifestRevision &&
         *chip.manifestRevision >= 1 && chip.manifestHash && isASCIIDigest(*chip.manifestHash);
}

// Expects a chip that passed isSendableChip and picks the shape by the same test on `projectId`.
JSONValue sourceReference(const ChatContextChip& chip) {
  if (chip.projectId) {
    JSONValue::Object object{{"kind", JSONValue("project")},
                             {"proposal_key", JSONValue(*chip.projectId)}};
    if (chip.viewVersionId) object.insertOrAssign("view_version_id", JSONValue(*chip.viewVersionId));
    return JSONValue(std::move(object));
  }
  // The fallbacks are not reached for a chip that passed isSendableChip, since that check requires
  // all four values.
  return JSONValue(JSONValue::Object{
      {"artifact_id", JSONValue(chip.artifactId.value_or(""))},
      {"artifact_version_id", JSONValue(chip.artifactVersionId.value_or(""))},
      {"manifest_revision", JSONValue(chip.manifestRevision.value_or(0))},
      {"manifest_hash", JSONValue(chip.manifestHash.value_or(""))}});
}

void require(bool holds) {
  if (!holds) throw UnexpectedFailure();
}

}  // namespace

// Checks the message, builds the payload and then makes one call. Each check, including those made
// while the payload is built, comes before that call, so a refused message is not sent in part.
JSONValue ChatAPI::syncSend(std::string_view conversationID, const SyncSend& send) const {
  require(VELTO_PRE(isConversationID(conversationID) && !send.key.empty(),
                    "a scoped stable command"));
  // An empty list passes. After the first invalid mention the && skips the remaining checks.
  bool mentionsValid = true;
  for (const ChatMention& mention : send.mentions) mentionsValid = mentionsValid && mention.isValid();
  require(VELTO_PRE(mentionsValid, "each mention with exactly its kind's fields"));
  bool chipsSendable = true;
  for (const ChatContextChip& chip : send.context) chipsSendable = chipsSendable && isSendableChip(chip);
  require(VELTO_PRE(chipsSendable, "each chip a project, or an original named exactly"));
  bool bytesHeld = true;
  std::size_t memos = 0;
  for (const ChatAttachment& attachment : send.attachments) {
    // An attachment with a stored file but no bytes passes here on purpose: it is refused further
    // down with a message the person can act on, instead of an UnexpectedFailure.
    bytesHeld = bytesHeld && (attachment.file || !attachment.data.empty());
    if (attachment.durationMs) ++memos;
  }
  require(VELTO_PRE(bytesHeld, "each attachment with its original bytes"));
  // Counts only `attachments`; the entries of `files` are not part of the limit of 5. At most one
  // attachment may have a duration.
  require(VELTO_PRE(send.attachments.size() <= kMaximumAttachments && memos <= 1,
                    "bounded original media"));
  require(VELTO_PRE(!send.draftSeenAt || (send.generation && !send.draftSeenAt->empty()),
                    "a seen time only with the draft generation it bounds"));

  JSONValue::Object payload{{"client_message_key", JSONValue(send.key)},
                            {"text", JSONValue(send.text)}};
  if (send.group) {
    // A group needs a history binding that names a space; a binding without one is refused even if
    // the group itself is valid.
    require(VELTO_PRE(send.group->valid() && send.historyBinding && send.historyBinding->spaceID,
                      "a group bound to a verified Space"));
    payload.insertOrAssign("group", send.group->wire());
  }
  // A stored file's content block would carry no bytes: Core would get an empty original
  // while the send reports success. Such a file goes up first and travels by its manifest.
  for (const ChatAttachment& attachment : send.attachments) {
    // An attachment without bytes that gets this far has a stored file, because the check above
    // refused those with neither.
    if (attachment.data.empty()) throw VeltoError::invalidInput(std::string(kFileNotUploaded));
  }

  if (send.historyBinding) {
    payload.insertOrAssign("historyBinding", send.historyBinding->wire());
    // Goes into the payload under "discussionId"; the input's own `discussionId` member, which the
    // draft operations use, stays none.
    if (send.historyBinding->discussionID) {
      payload.insertOrAssign("discussionId", JSONValue(*send.historyBinding->discussionID));
    }
  }
  if (send.supportsResponseAssociation) {
    payload.insertOrAssign("response_association", JSONValue(kResponseAssociation));
  }
  // `answerTo` has two effects that belong together: it adds this member and it turns the action
  // below into "send_answer".
  if (send.answerTo) payload.insertOrAssign("answer_to", *send.answerTo);
  if (send.replyTo) {
    // A reply target that readInt accepts is sent as a turn number, any other as "reply_to".
    // Exactly one of the two keys is written.
    const JSONValue reply(*send.replyTo);
    if (const auto turn = JSONValue::readInt(reply)) {
      payload.insertOrAssign("reply_to_turn_id", JSONValue(*turn));
    } else {
      payload.insertOrAssign("reply_to", reply);
    }
  }
  if (!send.mentions.empty()) {
    payload.insertOrAssign("mentions", StoredForm::encode(send.mentions));
  }
  // The draft members go together or not at all: if generation, version or update is missing, none
  // of them is sent, and neither is the seen time.
  if (send.generation && send.version && send.update) {
    payload.insertOrAssign("draft_generation", JSONValue(*send.generation));
    payload.insertOrAssign("draft_version", JSONValue(*send.version));
    payload.insertOrAssign("draft_update", JSONValue(*send.update));
    payload.insertOrAssign("codec", JSONValue(kDraftCodec));
    if (send.draftSeenAt) payload.insertOrAssign("draft_seen_at", JSONValue(*send.draftSeenAt));
  }
  if (send.to) payload.insertOrAssign("to", JSONValue(*send.to));
  // Tests presence, not emptiness: a list that is present but empty is still sent, while empty
  // `mentions` are left out.
  if (send.recipientSessions) {
    payload.insertOrAssign("recipient_sessions", StoredForm::encode(*send.recipientSessions));
  }
  // Attachments and files share one list, attachments first and each group in its given order.
  if (!send.attachments.empty() || !send.files.empty()) {
    std::vector<JSONValue> blocks;
    for (const ChatAttachment& attachment : send.attachments) blocks.push_back(attachment.contentBlock());
    for (const JSONValue& file : send.files) blocks.push_back(file);
    payload.insertOrAssign("content_blocks", StoredForm::encode(blocks));
  }
  if (!send.context.empty()) {
    std::vector<JSONValue> references;
    for (const ChatContextChip& chip : send.context) references.push_back(sourceReference(chip));
    payload.insertOrAssign("source_references", StoredForm::encode(references));
  }
  if (send.continuation) payload.insertOrAssign("continuation", *send.continuation);

  // One attachment with a duration is enough to record the whole send as the voice journey.
  bool voice = false;
  for (const ChatAttachment& attachment : send.attachments) voice = voice || attachment.durationMs;
  ConversationSyncInput input;
  input.conversationId = std::string(conversationID);
  input.action = send.answerTo ? "send_answer" : "send";
  // Empties `payload`, so every member has to be added before this line.
  input.payload = JSONValue(std::move(payload));
  // The caller keeps the departure alive for the send: it is bound without a share in it.
  const std::shared_ptr<RequestDeparture> departure(std::shared_ptr<void>(), send.departure);
  // The departure is bound outside the journey, so it is current for the whole recorded send. The
  // inner block moves `input` away and must therefore run only once; a second run would send an
  // emptied input.
  return RequestDeparture::withCurrent(departure, [&] {
    return JourneyReporter::record(voice ? Journey::voiceSend : Journey::chatSend, [&] {
      return conversations_internal::callSync(*this, std::move(input));
    });
  });
}

}  // namespace velto
