/*
 * Reads the waiting total and the waiting rows out of JSON, and checks the values built from them.
 * Each reader first refuses input that lacks an essential field, then replaces or caps the weaker
 * fields, and last calls its constructor, so the values it passes on already fit the tested
 * ranges. A row's reader calls the item's reader, and a failed item does not fail the row. The
 * constructors only report broken rules through check; the limits they share with the readers are
 * the constants below, so a changed limit reaches both.
 */
#include "client/directory/directory_waiting.h"

#include <algorithm>

#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kFile = "VeltoClient/DirectoryWaiting";
constexpr std::size_t kMaxActions = 8;
constexpr std::size_t kMaxItemID = 400;
constexpr std::size_t kMaxCardRef = 200;
constexpr std::size_t kMaxItemKind = 80;
constexpr std::size_t kMaxSource = 40;
constexpr std::size_t kMaxWho = 200;
constexpr std::size_t kMaxKey = 260;
constexpr std::int64_t kMaxOlderDays = 365;
constexpr std::string_view kDefaultItemKind = "card";
constexpr std::string_view kCoreSource = "core";
constexpr std::string_view kEdgeSource = "edge";
constexpr std::string_view kDefaultRowKind = "velto";

// Absent text passes, but text that is present needs at least one character, so an empty string is
// not a way to say none.
bool wordOrNone(const std::optional<std::string>& text, std::size_t max) {
  return !text || reading::hasCharacters(*text, 1, max);
}

}  // namespace

DirectoryWaitingTotal::DirectoryWaitingTotal(bool known_, std::int64_t count_,
                                             std::int64_t older_, std::int64_t olderDays_,
                                             bool truncated_)
    : known(known_), count(count_), older(older_), olderDays(olderDays_), truncated(truncated_) {
  // A total of zero is valid, unlike the count of a single row. The upper limit maxCount is not
  // tested here; read applies it.
  check(ContractKind::precondition, count >= 0 && older >= 0 && older <= count,
        "counts, no more older than wait", kFile, __LINE__);
  check(ContractKind::precondition, olderDays >= 1 && olderDays <= kMaxOlderDays,
        "a number of days", kFile, __LINE__);
}

// An empty object is accepted here, unlike in the other two readers: it gives a count of 0 that is
// not known, over 14 days.
std::optional<DirectoryWaitingTotal> DirectoryWaitingTotal::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  const std::optional<std::int64_t> read = value["count"].intValue();
  const bool valid = read && *read >= 0 && *read <= maxCount;
  // An unusable count becomes 0 before older is capped by it, so a count of 2,000,000 with an
  // older of 5 ends as 0 and 0.
  const std::int64_t count = valid ? *read : 0;
  std::int64_t olderDays = value["olderDays"].intValue().value_or(defaultOlderDays);
  // Out of range falls back to the default and not to the nearest limit: 400 days becomes 14, not
  // 365.
  if (olderDays < 1 || olderDays > kMaxOlderDays) olderDays = defaultOlderDays;
  // A missing flag compares unequal to true, so the total is known only when the answer says so
  // and the count is usable. A usable count is kept even when it is not known.
  const bool known = value["known"].boolValue() == true && valid;
  const std::int64_t older = std::min(reading::countOrDigits(value["older"]), count);
  return DirectoryWaitingTotal(known, count, older, olderDays, reading::flag(value["truncated"]));
}

DirectoryWaitingItem::DirectoryWaitingItem(std::string id_, std::string kind_,
                                           std::string source_,
                                           std::optional<std::string> cardID_,
                                           std::optional<std::string> edgeRef_,
                                           std::optional<std::vector<WaitingReadAction>> actions_,
                                           std::optional<Date> heldUntil_,
                                           std::optional<std::string> waitingID_,
                                           std::optional<std::string> who_)
    : id(std::move(id_)),
      kind(std::move(kind_)),
      source(std::move(source_)),
      cardID(std::move(cardID_)),
      edgeRef(std::move(edgeRef_)),
      actions(std::move(actions_)),
      heldUntil(heldUntil_),
      waitingID(std::move(waitingID_)),
      who(std::move(who_)) {
  // The checks see the members, after the moves above. Length limits on id, kind and source are
  // applied by read alone.
  check(ContractKind::precondition, !id.empty() && !kind.empty() && !source.empty(),
        "an item by its id, kind and source", kFile, __LINE__);
  // Both references may be present; only the lack of both breaks the rule.
  check(ContractKind::precondition, cardID || edgeRef, "a card in Core or a record of edge's",
        kFile, __LINE__);
  check(ContractKind::precondition, !actions || actions->size() <= kMaxActions, "a few answers",
        kFile, __LINE__);
  check(ContractKind::precondition, wordOrNone(waitingID, kMaxItemID) && wordOrNone(who, kMaxWho),
        "ids and names are words", kFile, __LINE__);
}

std::optional<DirectoryWaitingItem> DirectoryWaitingItem::read(JSONValueRef value) {
  const auto* object = value.object();
  if (object == nullptr || object->empty()) return std::nullopt;
  std::optional<std::string> id = reading::displayText(value["id"], kMaxItemID);
  if (!id) return std::nullopt;
  std::optional<std::string> cardID = reading::displayText(value["cardId"], kMaxCardRef);
  std::optional<std::string> edgeRef = reading::displayText(value["edgeRef"], kMaxCardRef);
  if (!cardID && !edgeRef) return std::nullopt;
  // None and an empty list stay distinct: without an actions array this is none, while an empty
  // array, or one whose elements all fail to read, gives an empty list.
  std::optional<std::vector<WaitingReadAction>> actions;
  if (value["actions"].array() != nullptr) {
    actions.emplace();
    for (const JSONValue& element : reading::items(value["actions"], kMaxActions)) {
      // An element that cannot be read is dropped alone, and the others keep their order.
      if (std::optional<WaitingReadAction> action = WaitingReadAction::read(element)) {
        actions->push_back(std::move(*action));
      }
    }
  }
  std::string kind =
      reading::displayText(value["kind"], kMaxItemKind).value_or(std::string(kDefaultItemKind));
  // Without a stated source the card reference decides: a cardId gives "core", even beside an
  // edgeRef, and an edgeRef alone gives "edge".
  std::string source = reading::displayText(value["source"], kMaxSource)
                           .value_or(std::string(cardID ? kCoreSource : kEdgeSource));
  DirectoryWaitingItem item(std::move(*id), std::move(kind), std::move(source), std::move(cardID),
                            std::move(edgeRef), std::move(actions),
                            reading::time(value["heldUntil"]),
                            reading::displayText(value["waitingId"], kMaxItemID),
                            reading::displayText(value["who"], kMaxWho));
  // The board is not a constructor argument, so no check covers it, yet it counts in operator==:
  // items that differ only in their board are unequal.
  item.board = CardBoard::make(value["board"]);
  return item;
}

DirectoryWaiting::DirectoryWaiting(std::string key_, std::string kind_, std::string place_,
                                   std::optional<std::string> ask_, std::optional<Date> at_,
                                   std::int64_t count_, std::optional<std::string> conversationID_,
                                   std::optional<std::string> spaceID_,
                                   std::optional<std::string> discussionID_,
                                   std::optional<std::string> messageID_,
                                   std::optional<Date> oldestAt_, std::int64_t older_,
                                   std::optional<Date> dueAt_,
                                   std::optional<DirectoryWaitingItem> item_)
    : key(std::move(key_)),
      kind(std::move(kind_)),
      place(std::move(place_)),
      ask(std::move(ask_)),
      at(at_),
      count(count_),
      conversationID(std::move(conversationID_)),
      spaceID(std::move(spaceID_)),
      discussionID(std::move(discussionID_)),
      messageID(std::move(messageID_)),
      oldestAt(oldestAt_),
      older(older_),
      dueAt(dueAt_),
      item(std::move(item_)) {
  check(ContractKind::precondition, !key.empty() && !place.empty() && !kind.empty(),
        "a place, by its key and words", kFile, __LINE__);
  // A place where nothing waits has no row, so zero is refused here and in read.
  check(ContractKind::precondition, count > 0, "something waits", kFile, __LINE__);
  check(ContractKind::precondition, conversationID || spaceID, "somewhere to open", kFile,
        __LINE__);
  check(ContractKind::precondition, older >= 0 && older <= count, "no more older than wait",
        kFile, __LINE__);
}

// The refusals below match the constructor's rules on count and on somewhere to open, so such
// input yields none before a check could report it.
std::optional<DirectoryWaiting> DirectoryWaiting::read(JSONValueRef value) {
  const auto* object = value.object();
  if (object == nullptr || object->empty()) return std::nullopt;
  std::optional<std::string> key = reading::displayText(value["key"], kMaxKey);
  if (!key) return std::nullopt;
  std::optional<std::string> place = JSONValue::readText(value["where"]);
  if (!place) return std::nullopt;
  // Only the lower bound is applied; the total's limit of 1,000,000 has no counterpart for a row.
  const std::optional<std::int64_t> count = JSONValue::readInt(value["count"]);
  if (!count || *count < 1) return std::nullopt;
  std::optional<std::string> conversation = JSONValue::readText(value["conversationId"]);
  std::optional<std::string> space = JSONValue::readText(value["spaceId"]);
  if (!conversation && !space) return std::nullopt;
  std::string kind = JSONValue::readText(value["kind"]).value_or(std::string(kDefaultRowKind));
  // Too large an older is lowered, not refused: a count of 3 with an older of 5 gives 3. This
  // needs the count already known to be at least 1.
  const std::int64_t older = std::min(reading::countOrDigits(value["older"]), *count);
  // C++ leaves the order of evaluating these arguments open. That is harmless because each moved
  // local appears in one argument only, and older was worked out beforehand.
  return DirectoryWaiting(
      std::move(*key), std::move(kind), std::move(*place), JSONValue::readText(value["ask"]),
      reading::time(value["at"]), *count, std::move(conversation), std::move(space),
      JSONValue::readText(value["discussionId"]), JSONValue::readText(value["messageId"]),
      reading::time(value["oldestAt"]), older, reading::time(value["dueAt"]),
      DirectoryWaitingItem::read(value["item"]));
}

}  // namespace velto
