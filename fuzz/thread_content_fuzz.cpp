// Arbitrary bytes, read as JSON, through the readers of the thread model's records around a
// message: turns' change events, human receipts and their merge, contacts and the chat
// answers, the assistant's working state, directed details, assistant routing, work
// deliveries and the work projection with its facts and words, the change feed's frames and
// entries, history chapters, private recipient details and a conversation's assistant
// settings. The readers must never crash, throw (but the unreadable failures of the readers
// of whole answers: contacts, frames, chapters, details, settings) or report a broken rule,
// and every record they read must survive its stored form unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/conversations/agents_working.h"
#include "client/conversations/card_document_handle.h"
#include "client/conversations/card_wake.h"
#include "client/conversations/change_feed_frame.h"
#include "client/conversations/contact_list.h"
#include "client/conversations/conversation_assistant.h"
#include "client/conversations/conversation_work.h"
#include "client/conversations/conversation_change.h"
#include "client/conversations/draft_address_line.h"
#include "client/conversations/private_recipient_details.h"
#include "client/conversations/thread_directed_detail.h"
#include "client/conversations/thread_history_page.h"
#include "client/conversations/thread_human_receipt.h"
#include "client/conversations/thread_velto_routing.h"
#include "client/conversations/thread_working.h"
#include "client/conversations/work_delivery.h"
#include "client/core/json_value.h"
#include "client/core/server_sent_event.h"
#include "client/core/stored_form.h"
#include "client/core/velto_error.h"
#include "contract/contract.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace velto;
using fuzz::require;

// Writes a value to its stored JSON and reads it back. The comparison is the type's own ==, so a
// field lost on the way is noticed only if that operator looks at it.
template <typename T>
void mustRoundTrip(const T& value) {
  require(StoredForm::decodeJSON<T>(StoredForm::encodeJSON(value)) == value);
}

// Offers one value to every single-record reader, whatever its shape. Getting none is a normal
// answer, so rules are checked only on records that come back. Calls cast to void have no expected
// result; they are made so that their code runs on odd records too.
void readOne(const JSONValue& value) {
  if (const auto change = ConversationChange::readData(value)) {
    require(!change->kind.empty());
    (void)change->cardsRevision();
  }
  if (const auto receipt = ThreadHumanReceipt::read(value)) mustRoundTrip(*receipt);
  try {
    (void)ContactList::read(value);
  } catch (const VeltoError&) {
  }
  require(readAgentsWorking(value).size() <= static_cast<std::size_t>(maximumAgentsWorking));
  // The bound is strict: with a limit of N, the last position that passes is N - 1.
  for (const auto& [position, link] : readApprovalLinks(value)) {
    require(position < maximumAgentsWorking && link.starts_with("https://"));
  }
  (void)CardWake::read(value);
  (void)cardDocumentHandle(value);
  (void)draftAddressLine(value);
  if (const auto working = ThreadWorking::read(value)) {
    // Both ends are allowed: 0 and 1000 pass, -1 and 1001 do not.
    require(working->alsoWaiting >= 0 && working->alsoWaiting <= 1000);
    (void)working->answerer();
    (void)working->elapsed(std::nullopt);
  }
  const ThreadDirectedDetail detail = ThreadDirectedDetail::read(value);
  // An end time without a hold breaks the rule; a hold without an end time is fine.
  require(!detail.heldUntil || detail.held);
  if (const auto routing = ThreadVeltoRouting::read(value)) {
    for (const auto& choice : routing->recipients) (void)choice.answerer();
    mustRoundTrip(*routing);
  }
  if (const auto delivery = WorkDelivery::read(value)) mustRoundTrip(*delivery);
  if (const auto work = ConversationWork::read(value)) {
    // Work that folds when done must be neither live nor stoppable. Work that does not fold passes
    // whatever its state.
    require(!work->foldsWhenDone() || (!work->isLive() && !work->canStop()));
    require(work->requestDetails.size() <= ConversationWork::maximumRequestDetails);
    (void)work->canMove();
    (void)work->deliveryWords();
    (void)work->deliveryIssueWords();
    (void)work->waitingWords();
    (void)work->lostWords();
    (void)work->watchersWords(true);
    if (work->updateDetail) (void)work->updateDetail->words("Studio");
  }
  if (const auto entry = ChangeFeedEntry::read(value)) {
    require(!entry->stream.empty() && !entry->kind.empty());
    // An entry that carries history must name its conversation; other entries may leave it out.
    require(!entry->history() || entry->conversationID());
    (void)entry->facts();
    (void)entry->directory();
    (void)entry->layout();
  }
  // Runs a reader that may refuse its whole answer. Only VeltoError counts as a refusal: an
  // exception of another type leaves this function uncaught and ends the run.
  const auto unreadable = [](auto read) {
    try {
      read();
    } catch (const VeltoError&) {
    }
  };
  // The checks sit inside the callback because they need the frame, which exists only if the read
  // did not throw.
  unreadable([&] {
    const ChangeFeedFrame frame = ChangeFeedFrame::read(value, "1");
    require(ChangeFeedFrame::isCursor(frame.cursor) &&
            frame.entries.size() <= ChangeFeedFrame::maximumEntries);
  });
  unreadable([&] {
    const ThreadHistoryPage page = ThreadHistoryPage::read(value);
    // Compactions may be listed only when the memory is marked as reported; reported with an empty
    // list is allowed.
    require(page.memory.reported || page.memory.compactions.empty());
  });
  unreadable([&] { (void)PrivateRecipientDetails::read(value, "m1"); });
  unreadable([&] { (void)ConversationAssistant::read(value); });
}

// Feeds the elements of an array one by one, then the value as a whole. For [a, b] the readers see
// a, b and then the array itself, so those that expect a list get one as well.
void readAll(const JSONValue& value) {
  // The span only borrows from the value, so nothing is copied and the value must outlive the
  // loop.
  std::span<const JSONValue> items(&value, 1);
  if (const auto* array = value.array()) items = *array;
  std::vector<ThreadHumanReceipt> receipts;
  for (const JSONValue& item : items) {
    readOne(item);
    if (auto receipt = ThreadHumanReceipt::read(item)) receipts.push_back(std::move(*receipt));
  }
  readOne(value);
  // Merging a list with itself must succeed and add nobody: three receipts give at most three.
  // With no receipts, the result must still be present and empty.
  const auto merged = ThreadHumanReceipt::merging(receipts, receipts);
  require(merged.has_value() && merged->size() <= receipts.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The handler is set on the first input only and stays for the rest of the process. Aborting
  // turns a broken rule into a crash that the fuzzer reports.
  static const bool installed = [] {
    Contract::onFailure([](const ContractViolation&) { std::abort(); });
    return true;
  }();
  (void)installed;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The raw text is used as event data before the JSON check below, so text that does not parse
  // still reaches this reader.
  for (const char* name : {"history", "cards", "message"}) {
    (void)ConversationChange::read(ServerSentEvent(std::nullopt, name, std::string(text)));
  }
  const auto value = JSONValue::tryParse(text);
  if (!value) return 0;
  readAll(*value);
  // The same value again with its keys rewritten, so one input tries the readers on both
  // spellings.
  readAll(value->snakeCasingKeys());
  return 0;
}
