// Reading a conversation page from the show answer, and applying a sync snapshot to it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <spdlog/logger.h>

#include "client/conversations/agents_working.h"
#include "client/conversations/internal/id_set.h"
#include "client/conversations/internal/json_lookup.h"
#include "client/conversations/thread_page.h"
#include "client/core/answer_reading.h"
#include "client/core/internal/logger.h"
#include "client/core/velto_error.h"

namespace velto {

using conversations_internal::firstPresent;
using conversations_internal::nonNegativeInt;

namespace {

// One read mark (camelCase keys) as a receipt; none for anything but a non-empty object with
// a "userId" of display text.
std::optional<ThreadReceipt> readMark(const JSONValue& item) {
  if (!reading::isFilledObject(item)) return std::nullopt;
  const auto user = JSONValue::readText(item["userId"]);
  if (!user) return std::nullopt;
  return ThreadReceipt::make(
      *user, JSONValue::readText(item["upTo"]), nonNegativeInt(item["upToSeq"]),
      JSONValue::readText(item["deliveredUpTo"]), nonNegativeInt(item["deliveredSeq"]));
}

// The receipts of a page's "read" member; `camelCasing` rewrites each mark's keys first.
std::vector<ThreadReceipt> readMarks(JSONValueRef value, bool camelCasing) {
  std::vector<ThreadReceipt> receipts;
  for (const JSONValue& item : reading::items(value, ThreadPage::maximumItemsRead)) {
    auto receipt = camelCasing ? readMark(item.camelCasingKeys()) : readMark(item);
    if (receipt) receipts.push_back(std::move(*receipt));
  }
  return receipts;
}

// Asks the processor to start loading the members of `value`, an object, into the cache.
void prefetchMembers(const JSONValue& value) {
  const JSONValue::Object* object = value.object();
  if (object == nullptr || object->empty()) return;
  const std::span<const JSONValue::Object::Member> members = object->members();
  const char* const first = reinterpret_cast<const char*>(members.data());
  const std::size_t bytes = members.size_bytes();
  constexpr std::size_t kLine = 64;
  constexpr std::size_t kMostBytes = 8 * kLine;
  for (std::size_t offset = 0; offset < std::min(bytes, kMostBytes); offset += kLine) {
    __builtin_prefetch(first + offset);
  }
}

// Whether `later` (further on in the answer) goes before `earlier`: only when both have a
// sequence number and the later one's is lower.
bool goesBefore(const ThreadMessage& later, const ThreadMessage& earlier) {
  return later.seq && earlier.seq && *later.seq < *earlier.seq;
}

// Whether no message would go before an earlier one: the sequence numbers there never go
// down. Fed the messages in answer order.
class SequenceWatch {
 public:
  void see(const ThreadMessage& message) {
    if (!message.seq) return;
    if (highest_ && *message.seq < *highest_) inOrder_ = false;
    highest_ = message.seq;
  }
  [[nodiscard]] bool inOrder() const { return inOrder_; }

 private:
  std::optional<std::int64_t> highest_;
  bool inOrder_ = true;
};

// Stable merge sort by goesBefore. The comparison is not a strict weak order when only some
// messages have a sequence number; this merge stays within the list and ends for any
// comparison, and keeps answer order wherever it does not decide. Messages already in order
// (SequenceWatch), the usual case, are left as they are.
void orderMessages(std::vector<ThreadMessage>& messages, const SequenceWatch& watch) {
  if (watch.inOrder()) return;

  const std::size_t count = messages.size();
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  std::vector<std::size_t> merged(count);
  for (std::size_t width = 1; width < count; width *= 2) {
    for (std::size_t low = 0; low < count; low += 2 * width) {
      const std::size_t middle = std::min(low + width, count);
      const std::size_t high = std::min(low + 2 * width, count);
      std::size_t left = low;
      std::size_t right = middle;
      std::size_t out = low;
      while (left < middle && right < high) {
        merged[out++] = goesBefore(messages[order[right]], messages[order[left]]) ? order[right++]
                                                                                 : order[left++];
      }
      while (left < middle) merged[out++] = order[left++];
      while (right < high) merged[out++] = order[right++];
    }
    order.swap(merged);
  }
  std::vector<ThreadMessage> sorted;
  sorted.reserve(count);
  for (const std::size_t index : order) sorted.push_back(std::move(messages[index]));
  messages = std::move(sorted);
}

}  // namespace

ThreadPage ThreadPage::read(JSONValueRef answer, std::string_view conversationID) {
  if (answer["messages"].array() == nullptr) throw VeltoError::unreadable(showTool);

  Parts parts;
  parts.conversationID = std::string(conversationID);
  parts.shared = reading::flag(answer["shared"]);

  const auto items = reading::items(answer["messages"], maximumItemsRead);
  // Reserved up front, so the ids seen stay where they are while messages are added.
  parts.messages.reserve(items.size());
  conversations_internal::IDSet seen(items.size());
  SequenceWatch watch;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const JSONValue& item = items[i];
    // The next message's members are fetched into the cache while this one is read: the
    // decoded page is larger than the cache, and its messages are read once each.
    if (i + 1 < items.size()) prefetchMembers(items[i + 1]);
    // Each message is read where the page keeps it, and dropped again when unreadable or a
    // repeat of an earlier id.
    ThreadMessage& message = parts.messages.emplace_back();
    const bool read = parts.shared ? ThreadMessage::readSharedInto(item, message)
                                   : ThreadMessage::readOwnInto(item, message);
    if (!read || !seen.insert(message.id)) {
      parts.messages.pop_back();
    } else {
      watch.see(message);
    }
  }
  orderMessages(parts.messages, watch);

  for (const JSONValue& item : reading::items(answer["turns"], maximumItemsRead)) {
    if (auto turn = ThreadTurn::read(item)) parts.turns.push_back(std::move(*turn));
  }

  parts.cursor = JSONValue::readText(answer["cursor"]);
  if (!parts.cursor) parts.cursor = JSONValue::readText(answer["eventCursor"]);
  if (answer["hasMore"].boolValue() != false) {
    parts.before = JSONValue::readText(answer["before"]);
    if (!parts.before) parts.before = JSONValue::readText(answer["nextBeforeMessageSeq"]);
  }

  parts.working = JSONValue::readText(answer["working"]["phase"]);
  parts.workingDetail = ThreadWorking::read(answer["working"]);
  parts.typing = !reading::items(answer["typing"], 1).empty();

  for (const JSONValue& item : reading::items(answer["activeEvents"], maximumItemsRead)) {
    if (auto change = ConversationChange::readData(item)) parts.active.push_back(std::move(*change));
  }

  if (const JSONValueRef work = answer["work"]; work.array() != nullptr) {
    for (const JSONValue& item : reading::items(work, maximumItemsRead)) {
      if (auto one = ConversationWork::read(item)) parts.work.push_back(std::move(*one));
    }
  } else if (auto one = ConversationWork::read(work)) {
    parts.work.push_back(std::move(*one));
  }

  parts.receipts = readMarks(answer["read"], false);

  parts.cardsRevision = reading::displayText(
      firstPresent(answer, "cardsRevision", "cards_revision"), maximumCardsRevision);

  const JSONValueRef agents = firstPresent(answer, "agentsWorking", "agents_working");
  parts.agentsWorking = readAgentsWorking(agents);
  const auto contract =
      firstPresent(answer, "responseAssociationContract", "response_association_contract")
          .string();
  parts.supportsResponseAssociation = contract && *contract == responseAssociationSchema;

  // Each id was kept once above.
  ThreadPage page = makeOfDistinctMessages(std::move(parts));
  page.agentApprovalLinks = readApprovalLinks(agents);
  return page;
}

void ThreadPage::readSnapshot(JSONValueRef snapshot, bool discussion,
                              std::optional<std::int64_t> cursor) {
  if (snapshot["messages"].array() == nullptr) throw VeltoError::unreadable(snapshotAnswer);
  const JSONValueRef sharedID = snapshot["shared_id"];
  const bool snapshotShared = sharedID && !sharedID.isNull();

  std::unordered_set<std::string> heldIDs;
  std::unordered_map<std::string, ThreadMessage> held;
  heldIDs.reserve(messages.size());
  held.reserve(messages.size());
  for (const auto& message : messages) {
    heldIDs.insert(message.id);
    held.emplace(message.id, message);
  }
  const SnapshotContext context{
      .shared = snapshotShared,
      .heldOnly = discussion,
      .heldIDs = &heldIDs,
      .reactionCursor = cursor,
      .held = &held,
  };
  std::vector<ThreadMessage> collected;
  for (const JSONValue& raw : reading::items(snapshot["messages"], maximumItemsRead)) {
    if (auto message = mergeSnapshotMessage(raw, context)) collected.push_back(std::move(*message));
  }

  std::vector<ThreadMessage> nextMessages;
  if (discussion) {
    std::unordered_map<std::string_view, const ThreadMessage*> byID;
    for (const auto& message : collected) byID.emplace(message.id, &message);
    nextMessages.reserve(messages.size());
    for (const auto& message : messages) {
      const auto found = byID.find(message.id);
      nextMessages.push_back(found == byID.end() ? message : *found->second);
    }
  } else {
    std::unordered_set<std::string_view> ids;
    for (const auto& message : collected) {
      if (ids.insert(message.id).second) continue;
      // The server listed one message twice: the snapshot is not canonical, and no page is
      // made of it.
      logger("conversations")->warn("sync snapshot repeats a message");
      throw VeltoError::unreadable(snapshotAnswer);
    }
    nextMessages = std::move(collected);
  }

  std::optional<std::string> nextBefore = before;
  if (!discussion) {
    nextBefore.reset();
    if (reading::flag(snapshot["has_older"])) {
      if (const auto older = snapshot["before"].intValue()) nextBefore = std::to_string(*older);
    }
  }

  messages = std::move(nextMessages);
  receipts = readMarks(snapshot["read"], true);
  before = std::move(nextBefore);
}

}  // namespace velto
