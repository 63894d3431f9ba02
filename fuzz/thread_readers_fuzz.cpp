// Arbitrary bytes, read as JSON, through the thread readers: content blocks, message parts,
// message facts (group status, repliers, reply previews, access lines, ask-owner offers,
// mentions, who said it, the message answered), communication state and receipt details.
// The readers must never crash, throw or report a broken rule (they only build records from
// values that meet the rules), and every record they read must survive its stored form
// unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "client/conversations/chat_attachment.h"
#include "client/conversations/chat_group_status.h"
#include "client/conversations/conversation_media.h"
#include "client/conversations/message_facts.h"
#include "client/conversations/retained_files.h"
#include "client/conversations/send_receipt.h"
#include "client/conversations/started_conversation.h"
#include "client/conversations/thread_access.h"
#include "client/conversations/thread_ask_owner.h"
#include "client/conversations/thread_communication.h"
#include "client/conversations/thread_image.h"
#include "client/conversations/thread_message_receipt_info.h"
#include "client/conversations/thread_replier.h"
#include "client/conversations/thread_reply_preview.h"
#include "client/conversations/thread_voice_transcript.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "contract/contract.h"

namespace {

using namespace velto;

// Aborts unless a value equals what comes back from its stored JSON. The type needs both a stored
// form and a comparison.
template <typename T>
void mustRoundTrip(const T& value) {
  if (StoredForm::decodeJSON<T>(StoredForm::encodeJSON(value)) != value) std::abort();
}

// Runs the readers at three levels: those that take a list of blocks, those that take one block,
// and at the end the list readers on the value itself, where an array's elements stand directly as
// the entries.
void readAll(const JSONValue& value) {
  // A value that is not an array is treated as a list of one, so a lone object still reaches the
  // block readers. The span borrows from the value and copies nothing.
  std::span<const JSONValue> blocks(&value, 1);
  if (const auto* items = value.array()) blocks = *items;

  if (const auto transcript = ThreadVoiceTranscript::make(blocks)) {
    (void)transcript->line();
    mustRoundTrip(*transcript);
  }
  // This first step yields JSON values, not records. Each goes through ThreadImage::read, which
  // may still answer none.
  for (const JSONValue& image : ThreadImage::readBlocks(blocks)) {
    if (const auto read = ThreadImage::read(image)) mustRoundTrip(*read);
  }
  (void)readRetainedFiles(blocks);
  if (const auto media = ConversationMedia::readBlocks(blocks, "3f2504e0-4f89-41d3-9a0c-0305e82c3301")) {
    for (const auto& one : *media) mustRoundTrip(one);
  }
  for (const JSONValue& block : blocks) {
    if (const auto memo = ChatAttachment::audio(block)) {
      // A memo without bytes must be refused by the reader, not returned empty.
      if (memo->bytes().empty()) std::abort();
      mustRoundTrip(*memo);
    }
    if (const auto contribution = ChatGroupStatus::Contribution::read(block)) {
      mustRoundTrip(*contribution);
    }
    if (const auto offer = ThreadAskOwner::read(block)) mustRoundTrip(*offer);
    if (const auto line = ThreadAccess::read(block)) mustRoundTrip(*line);
    if (const auto communication = ThreadCommunication::read(block)) {
      (void)communication->replyNote();
      mustRoundTrip(*communication);
    }
    if (const auto receipts = ThreadMessageReceiptInfo::read(block)) {
      (void)receipts->preview();
      mustRoundTrip(*receipts);
    }
    (void)SendReceipt::make("key", block);
    (void)StartedConversation::read(block);
    if (const auto status = ChatGroupStatus::read(block)) mustRoundTrip(*status);
    // Nothing has checked that the block is an object, so the key lookups from here on also run on
    // numbers, strings and arrays, and the readers must cope with whatever the lookup gives.
    if (const auto repliers = ThreadReplier::readList(block["repliers"])) {
      // A list of exactly maximumRepliers passes; one more aborts.
      if (repliers->size() > ThreadReplier::maximumRepliers) std::abort();
      for (const auto& replier : *repliers) mustRoundTrip(replier);
    }
    if (const auto preview = ThreadReplyPreview::read(block)) {
      (void)preview->label();
      mustRoundTrip(*preview);
    }
    // These two lists are not optional: when nothing can be read they are simply empty and the
    // loop does not run.
    for (const auto& line : ThreadAccess::readList(block["access"])) mustRoundTrip(line);
    for (const auto& offer : ThreadAskOwner::readList(block["askOwner"])) mustRoundTrip(offer);
    (void)readSessionMentions(block["mentions"]);
    (void)readPersonMentions(block["mentions"]);
    // No name at all is a valid answer, but a name that is present must not be empty.
    if (const auto said = readSaidBy(block, block["author"]); said && said->empty()) std::abort();
    (void)readReplyTarget(block, "user");
    (void)readReplyTarget(block, "assistant");
  }
  (void)ThreadAccess::readList(value);
  (void)ThreadAskOwner::readList(value);
  (void)ThreadReplier::readList(value);
  (void)readSessionMentions(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Set once, on the first input, and kept for all later ones. Without it a broken rule would not
  // be sure to stop the run here.
  static const bool installed = [] {
    Contract::onFailure([](const ContractViolation&) { std::abort(); });
    return true;
  }();
  (void)installed;
  const auto value =
      JSONValue::tryParse(std::string_view(reinterpret_cast<const char*>(data), size));
  // Bytes that are not JSON are an ordinary input, not a finding, so the run ends quietly.
  if (!value) return 0;
  readAll(*value);
  // A second pass over the same value with its keys in snake case.
  readAll(value->snakeCasingKeys());
  return 0;
}
