/*
 * Checks a batch of durable history and applies it to a stored page. read() settles the envelope
 * (version, cursor, mode and list sizes) and keeps the whole JSON, leaving single messages and
 * events to applying(). That method fills a working page, afresh from a snapshot or from a copy of
 * the stored page changed event by event, then cuts it to the window and builds the result. A
 * failure on the way throws the working page away, so the stored one stays valid.
 */
#include "client/conversations/conversation_history_batch.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/conversations/internal/json_lookup.h"
#include "client/conversations/thread_human_receipt.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

using conversations_internal::firstPresent;

constexpr std::string_view kAccessEnded = "Access to this conversation ended.";

[[noreturn]] void refuse(std::string_view name) { throw VeltoError::unreadable(name); }

// A decimal position: text of digits with at most one leading sign, within 64 bits.
std::optional<std::int64_t> decimal(std::string_view text) {
  const JSONValue value(text);
  return JSONValue::readInt(value);
}

// The message named by an event's data: its "message_id", or when that key is missing its
// "id", as text that is a UUID.
std::optional<std::string> namedMessage(JSONValueRef data) {
  if (!reading::isFilledObject(data)) return std::nullopt;
  const auto id = firstPresent(data, "message_id", "id").string();
  if (!id || !isUUIDString(*id)) return std::nullopt;
  return std::string(*id);
}

// The page being changed by one batch: its messages, before and receipts.
struct WorkingPage {
  std::vector<ThreadMessage> messages;
  std::optional<std::string> before;
  std::vector<ThreadReceipt> receipts;
  bool supportsResponseAssociation = false;
};

// The page a snapshot batch replaces the stored one with: a new page of the copy filled by
// the page's snapshot reader, every message at the batch's position. The reader's failure
// passes through.
WorkingPage snapshotPage(JSONValueRef snapshot, std::string_view conversationID, bool shared,
                         std::int64_t cursor) {
  ThreadPage fresh = ThreadPage::make(ThreadPage::Parts{.conversationID = std::string(conversationID),
                                                        .shared = shared,
                                                        .receipts = std::vector<ThreadReceipt>{}});
  fresh.readSnapshot(snapshot, false, cursor);
  return WorkingPage{std::move(fresh.messages), std::move(fresh.before), std::move(fresh.receipts),
                     fresh.supportsResponseAssociation};
}

// Applies one event to the working page. An event that cannot be carried out throws, and an
// unknown kind does too, since skipping it would move the cursor past a change that was not made.
// Receipts are treated more mildly: one that cannot be read, or whose message is not on the page,
// is passed over.
void applyEvent(WorkingPage& page, std::string_view kind, std::int64_t seq, JSONValueRef data,
                bool shared) {
  if (kind == "message.upsert") {
    // The message readers get camelCase keys, while the deletion and receipt branches read the
    // data with its keys as sent.
    const JSONValue camel = data->camelCasingKeys();
    auto message = shared ? ThreadMessage::readShared(camel) : ThreadMessage::readOwn(camel);
    if (!message) refuse("history message");
    message->reactionCursor = seq;
    // Replacing in place keeps one message per id; the final position of an appended one is
    // settled by the sort in applying().
    auto same = std::find_if(page.messages.begin(), page.messages.end(),
                             [&](const ThreadMessage& m) { return m.id == message->id; });
    if (same != page.messages.end()) {
      *same = std::move(*message);
    } else {
      page.messages.push_back(std::move(*message));
    }
  } else if (kind == "message.deleted" || kind == "message.scope_removed") {
    // A message the viewer lost access to goes the same way as a deleted one.
    const auto id = namedMessage(data);
    if (!id) refuse("history deletion");
    // An id that is not on the page is no failure, as the message may lie outside the stored
    // window.
    std::erase_if(page.messages, [&](const ThreadMessage& m) { return m.id == *id; });
  } else if (kind == "receipts.changed") {
    const auto id = data["message_id"].string();
    if (!reading::isFilledObject(data) || !id) return;
    auto receipt = ThreadHumanReceipt::read(data);
    if (!receipt) return;
    auto message = std::find_if(page.messages.begin(), page.messages.end(),
                                [&](const ThreadMessage& m) { return m.id == *id; });
    if (message == page.messages.end()) return;
    message->humanReceipts = ThreadHumanReceipt::merging(
        std::vector<ThreadHumanReceipt>{std::move(*receipt)}, message->humanReceipts);
  } else if (kind == "routing.changed" || kind == "routing.corrected") {
    // Nothing on the page changes, but the fact must still name a message to be accepted.
    if (!namedMessage(data)) refuse("history routing fact");
  } else if (kind == "read.changed" || kind == "read_state.changed" ||
             kind == "receipt_policy.changed" || kind == "access.changed") {
    // Known facts that change nothing on the page.
  } else if (kind == "history.window_invalidated") {
    // Fails the whole batch, so the stored page is not carried on to the new cursor.
    refuse("history window invalidated");
  } else {
    refuse("unsupported durable history event");
  }
}

}  // namespace

ConversationHistoryBatch ConversationHistoryBatch::read(const JSONValue& json) {
  if (json["schema_version"].intValue() != 1) refuse(unreadableBatch);
  if (json["projection"].string() != "history-v1") refuse(unreadableBatch);

  std::optional<std::int64_t> cursor;
  // A cursor sent as text is judged as text alone: if it is not a decimal, the batch is refused
  // without trying the whole-number form.
  if (const auto text = json["cursor"].string()) {
    cursor = decimal(*text);
  } else if (const auto whole = json["cursor"].intValue()) {
    cursor = whole;
  }
  if (!cursor || *cursor < 0) refuse(unreadableBatch);

  const auto more = json["has_more"].boolValue();
  if (!more) refuse(unreadableBatch);
  // A list past its bound is refused whole; one element past it is enough to tell.
  const auto events = reading::items(json["events"], maximumEvents + 1);
  // A missing "events" list is refused in each mode, snapshots included, instead of counting as
  // empty.
  if (json["events"].array() == nullptr || events.size() > maximumEvents) {
    refuse(unreadableBatch);
  }
  const auto mode = json["mode"].string();
  if (!mode || (*mode != "snapshot" && *mode != "changes" && *mode != "unchanged")) {
    refuse(unreadableBatch);
  }
  if (*mode == "unchanged" && (!events.empty() || *more)) refuse(unreadableBatch);
  const JSONValueRef snapshot = json["snapshot"];
  // Only the list and its length are checked here; the identities of its messages wait for
  // applying().
  if (*mode == "snapshot") {
    if (snapshot["messages"].array() == nullptr ||
        reading::items(snapshot["messages"], maximumSnapshotMessages + 1).size() >
            maximumSnapshotMessages) {
      refuse(unreadableBatch);
    }
  }

  ConversationHistoryBatch batch;
  // When the top-level "current" gives no boolean, the comparison with false still holds, so only
  // an explicit false ends access. The snapshot's flag likewise defaults to true.
  batch.current = json["current"].boolValue() != false && reading::flag(snapshot["current"], true);
  batch.value = json;
  batch.cursor = *cursor;
  batch.more = *more;
  batch.snapshot = *mode == "snapshot";
  return batch;
}

ThreadPage ConversationHistoryBatch::applying(const std::optional<ThreadPage>& stored,
                                              std::string_view conversationID, bool shared,
                                              std::int64_t limit, bool preserveExpanded) const {
  // The lower bound also protects the cut further down: a limit of 0 would empty the list before
  // its front is read.
  if (!VELTO_PRE(limit >= 1 && limit <= maximumLimit, "a bounded reading window")) {
    throw UnexpectedFailure();
  }
  if (!VELTO_PRE(isUUIDString(conversationID), "a canonical viewer conversation")) {
    throw UnexpectedFailure();
  }
  // Tested before any content, so ended access is reported as such even when the batch could not
  // have been applied.
  if (!current) throw VeltoError(VeltoError::Code::notFound, std::string(kAccessEnded));

  WorkingPage page;
  if (snapshot) {
    const auto messages = reading::items(value["snapshot"]["messages"], maximumSnapshotMessages);
    std::set<std::string_view> ids;
    for (const JSONValue& item : messages) {
      const auto id = item["id"].string();
      if (!reading::isFilledObject(item) || !id || !isUUIDString(*id) || !ids.insert(*id).second) {
        refuse("history snapshot identities");
      }
    }
    page = snapshotPage(value["snapshot"], conversationID, shared, cursor);
    // The ids were all distinct, so a different count means the reader did not turn each item into
    // a message of its own. Refusing keeps such a loss from passing unnoticed.
    if (page.messages.size() != messages.size()) refuse("history snapshot presentation");
  } else {
    // An "unchanged" batch needs a stored page too, because the result is built from it.
    if (!stored) refuse("history without a stored baseline");
    page.messages = stored->messages;
    page.before = stored->before;
    page.receipts = stored->receipts;
    page.supportsResponseAssociation = stored->supportsResponseAssociation;
    // Without a readable stored cursor the baseline is -1, below any accepted position, so no
    // event is skipped.
    const std::int64_t baseline =
        stored->cursor ? decimal(*stored->cursor).value_or(-1) : -1;

    // Starting at -1 admits position 0 as the first event. After that positions must rise strictly
    // and stay within the batch's cursor: with cursor 12, events 10 and 12 pass, while 10 and 10,
    // or 10 and 13, are refused.
    std::int64_t previous = -1;
    for (const JSONValue& event : reading::items(value["events"], maximumEvents)) {
      const auto kind = event["kind"].string();
      const auto seq = event["seq"].intValue();
      const JSONValueRef data = event["data"];
      if (!reading::isFilledObject(event) || !kind || !seq || *seq <= previous || *seq > cursor ||
          !data) {
        refuse("history event");
      }
      // Skipped events have still passed the checks above and still advance `previous`. With
      // baseline 10 and events 9, 10 and 11, only 11 is applied.
      if (*seq > baseline) applyEvent(page, *kind, *seq, data, shared);
      previous = *seq;
    }
    // Upserts were appended at the end, so order is restored here. A message without a position
    // counts as 0, and equal positions keep the order they had.
    std::stable_sort(page.messages.begin(), page.messages.end(),
                     [](const ThreadMessage& a, const ThreadMessage& b) {
                       return a.seq.value_or(0) < b.seq.value_or(0);
                     });
  }

  if (!preserveExpanded && page.messages.size() > static_cast<std::size_t>(limit)) {
    // Cuts from the front, so the end of the list survives: 120 messages with a limit of 50 lose
    // the first 70.
    page.messages.erase(page.messages.begin(), page.messages.end() - limit);
    // The old `before` described the uncut page, so it is taken anew from the first message kept;
    // if that one has no position, the page has no `before`.
    const auto& first = page.messages.front().seq;
    page.before = first ? std::optional<std::string>(std::to_string(*first)) : std::nullopt;
  }

  ThreadPage result = ThreadPage::make(ThreadPage::Parts{
      .conversationID = std::string(conversationID),
      .shared = shared,
      .messages = std::move(page.messages),
      .cursor = std::to_string(cursor),
      .before = std::move(page.before),
      .receipts = std::move(page.receipts),
      .supportsResponseAssociation = page.supportsResponseAssociation,
  });
  // Tested on the finished page, not on the inputs, so it also covers what make() did with them.
  if (!VELTO_POST((preserveExpanded || result.messages.size() <= static_cast<std::size_t>(limit)) &&
                      result.cursor == std::to_string(cursor),
                  "history and cursor describe the same bounded window")) {
    throw UnexpectedFailure();
  }
  return result;
}

}  // namespace velto
