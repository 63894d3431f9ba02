// Reading a conversation page from the show answer, and applying a sync snapshot to it.
#include <algorithm>
#include <array>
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
#include "client/conversations/internal/message_text_reader.h"
#include "client/conversations/internal/thread_snapshot_context.h"
#include "client/conversations/thread_page.h"
#include "client/core/answer_body.h"
#include "client/core/answer_cursor.h"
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

// Keeps the first message of each id, in answer order, and orders the kept ones by sequence.
void settleMessages(std::vector<ThreadMessage>& messages) {
  std::vector<bool> kept(messages.size());
  {
    // The set holds views of the ids: nothing is moved while it is used.
    conversations_internal::IDSet seen(messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) kept[i] = seen.insert(messages[i].id);
  }
  std::size_t out = 0;
  SequenceWatch watch;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (!kept[i]) continue;
    if (out != i) messages[out] = std::move(messages[i]);
    watch.see(messages[out]);
    ++out;
  }
  messages.resize(out);
  orderMessages(messages, watch);
}

// The keys of a page answer read: "messages", "shared" and the members completed() reads.
constexpr std::array<std::string_view, 19> kPageKeys{
    "messages", "shared", "turns", "cursor", "eventCursor", "hasMore", "before",
    "nextBeforeMessageSeq", "working", "typing", "activeEvents", "work", "read",
    "cardsRevision", "cards_revision", "agentsWorking", "agents_working",
    "responseAssociationContract", "response_association_contract"};

// The messages of the array that is the cursor's current value, each readable one in answer
// order, by the shared or own reader.
void readMessagesText(AnswerCursor& in, bool shared, std::vector<ThreadMessage>& messages) {
  conversations_internal::MessageTextReader reader;
  std::size_t count = 0;
  in.enterArray();
  while (in.nextElement()) {
    // The elements past the bound are not read, only checked.
    if (count++ >= static_cast<std::size_t>(ThreadPage::maximumItemsRead) ||
        in.kind() != AnswerCursor::Kind::object) {
      // Neither reader reads anything but an object.
      in.skip();
      continue;
    }
    ThreadMessage& message = messages.emplace_back();
    const bool read = reader.read(in, shared, message);
    if (!read) messages.pop_back();
  }
}

}  // namespace

ThreadPage ThreadPage::read(JSONValueRef answer, std::string_view conversationID) {
  if (answer["messages"].array() == nullptr) throw VeltoError::unreadable(showTool);

  Parts parts;
  parts.conversationID = std::string(conversationID);
  parts.shared = reading::flag(answer["shared"]);

  const auto items = reading::items(answer["messages"], maximumItemsRead);
  parts.messages.reserve(items.size());
  for (const JSONValue& item : items) {
    // Each message is read where the page keeps it, and dropped again when unreadable.
    ThreadMessage& message = parts.messages.emplace_back();
    const bool read = parts.shared ? ThreadMessage::readSharedInto(item, message)
                                   : ThreadMessage::readOwnInto(item, message);
    if (!read) parts.messages.pop_back();
  }
  return completed(std::move(parts), answer);
}

ThreadPage ThreadPage::readJSON(std::string_view json, std::string_view conversationID) {
  if (auto page = readInOnePass(json, conversationID)) return std::move(*page);
  return read(JSONValue::parse(json), conversationID);
}

ThreadPage ThreadPage::readJSON(const AnswerBody& body, std::string_view conversationID) {
  if (auto page = readInOnePass(body, conversationID)) return std::move(*page);
  return read(JSONValue::parse(body), conversationID);
}

std::optional<ThreadPage> ThreadPage::readInOnePass(std::string_view json,
                                                    std::string_view conversationID) {
  return readTextInOnePass(json, conversationID);
}

std::optional<ThreadPage> ThreadPage::readInOnePass(const AnswerBody& body,
                                                    std::string_view conversationID) {
  return readTextInOnePass(body, conversationID);
}

template <typename Text>
std::optional<ThreadPage> ThreadPage::readTextInOnePass(const Text& text,
                                                        std::string_view conversationID) {
  const std::string_view json = text;
  Parts parts;
  JSONValue::Object rest;
  {
    AnswerCursor in(text);
    if (!in.opened()) return std::nullopt;
    try {
      constexpr std::size_t kMessages = 0;
      constexpr std::size_t kShared = 1;
      std::uint64_t seen = 0;
      std::size_t index = kPageKeys.size() - 1;
      // Room for the messages of a page of short ones: most pages hold fewer.
      parts.messages.reserve(std::min(json.size() / 256 + 1,
                                      static_cast<std::size_t>(maximumItemsRead)));
      in.enterObject();
      while (in.nextMember(kPageKeys.data(), kPageKeys.size(), index)) {
        const std::uint64_t bit = std::uint64_t{1} << index;
        // A repeated member: the last one counts, and the walk read the first already.
        if ((seen & bit) != 0) throw AnswerCursor::Unsure{};
        seen |= bit;
        if (index == kMessages) {
          if (in.kind() != AnswerCursor::Kind::array) throw AnswerCursor::Unsure{};
          readMessagesText(in, parts.shared, parts.messages);
          continue;
        }
        JSONValue value = conversations_internal::valueOfText(in.raw(), in.depth());
        if (index == kShared) {
          // Messages read before "shared" were read as the own page's.
          const bool shared = reading::flag(value);
          if ((seen & (std::uint64_t{1} << kMessages)) != 0 && shared != parts.shared) {
            throw AnswerCursor::Unsure{};
          }
          parts.shared = shared;
        }
        rest.insertOrAssign(kPageKeys[index], std::move(value));
      }
      in.finish();
      if ((seen & (std::uint64_t{1} << kMessages)) == 0) throw AnswerCursor::Unsure{};
    } catch (const AnswerCursor::Unsure&) {
      AnswerCursor::countUnsure();
      return std::nullopt;
    } catch (const DecodingError&) {
      AnswerCursor::countUnsure();
      return std::nullopt;
    }
  }
  // A page of a few long messages (photos, say) does not keep the room reserved above.
  if (parts.messages.capacity() / 2 > parts.messages.size()) parts.messages.shrink_to_fit();
  parts.conversationID = std::string(conversationID);
  return completed(std::move(parts), JSONValue(std::move(rest)));
}

ThreadPage ThreadPage::completed(Parts parts, JSONValueRef answer) {
  settleMessages(parts.messages);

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
  const conversations_internal::SnapshotContext context{
      .shared = snapshotShared,
      .heldOnly = discussion,
      .heldIDs = &heldIDs,
      .reactionCursor = cursor,
      .held = &held,
  };
  std::vector<ThreadMessage> collected;
  for (const JSONValue& raw : reading::items(snapshot["messages"], maximumItemsRead)) {
    if (auto message = conversations_internal::mergeSnapshotMessage(raw, context)) {
      collected.push_back(std::move(*message));
    }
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
