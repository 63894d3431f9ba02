/*
 * Turns the JSON answer about waiting things into one plain value, checking the outer shape first
 * and then reading each list element by element. Groups come first, because their items share one
 * set of seen ids and one tally of dropped elements, and the fallback for the count needs both
 * results. Answered and cleared entries follow, each list with its own id set and without touching
 * that tally. A closing check recounts the distinct item ids before the value is handed out.
 * Malformed elements are skipped, while a wrong outer shape or a failed closing check throws.
 */
#include "client/waiting/waiting_read.h"

#include <string_view>
#include <unordered_set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

// Bounds a group's id and its title alike.
constexpr std::size_t kMaxGroupText = 80;
constexpr std::size_t kMaxNote = 400;
constexpr std::size_t kMaxEntryID = 400;
constexpr std::size_t kMaxEntryTitle = 2000;
// Shared by the answer given, the words of a cleared entry and each gap note, so a change here
// moves all three.
constexpr std::size_t kMaxShortText = 400;
constexpr std::size_t kMaxWho = 200;

// Whether every id of every fold names one of `items` and no id occurs twice across folds.
bool foldsHoldItems(const std::vector<WaitingReadItem>& items,
                    const std::vector<WaitingReadFold>& folds) {
  // The views point into the strings of `items`, which stay unchanged for the length of the call.
  std::unordered_set<std::string_view> ids;
  ids.reserve(items.size());
  for (const WaitingReadItem& item : items) ids.insert(item.id);
  std::unordered_set<std::string_view> folded;
  for (const WaitingReadFold& fold : folds) {
    for (const std::string& id : fold.itemIDs) {
      // The insert also fails when a single fold lists an id twice, so a fold of "a", "a" gives
      // false just as two folds sharing "a" do.
      if (!ids.contains(id) || !folded.insert(id).second) return false;
    }
  }
  return true;
}

// The group of one element of "groups"; its readable items that are not in `seen` are kept
// and added to it. Adds to `unreadable` the elements read that were not kept, and the kept
// items of a group without a title, which is then none.
std::optional<WaitingReadGroup> readGroup(const JSONValue& element,
                                          std::unordered_set<std::string>& seen,
                                          std::int64_t& unreadable) {
  const auto elements = reading::items(element["items"], WaitingRead::maxGroupItems);
  std::vector<WaitingReadItem> items;
  for (const JSONValue& value : elements) {
    auto item = WaitingReadItem::read(value);
    // The null test has to come before the insert, which reads the id. The set stores its own
    // copy, so moving the item afterwards leaves the set intact.
    if (!item || !seen.insert(item->id).second) continue;
    items.push_back(std::move(*item));
  }
  // With 5 elements of which one is malformed and one repeats an id, 3 items are kept and 2 are
  // added. If the title then turns out missing, the 3 kept ones are added too, making 5.
  unreadable += static_cast<std::int64_t>(elements.size() - items.size());
  auto title = reading::trimmedText(element["title"], kMaxGroupText);
  if (!title) {
    unreadable += static_cast<std::int64_t>(items.size());
    return std::nullopt;
  }
  // Copies the title as the fallback id, which must happen before the title is moved into the
  // group below.
  std::string id = reading::trimmedText(element["id"], kMaxGroupText).value_or(*title);
  // Folds are read against the items that survived, not against the raw elements, and before
  // `items` is moved away.
  auto folds = WaitingReadFold::read(element["folds"], items);
  return WaitingReadGroup(std::move(id), std::move(*title), std::move(items),
                          reading::trimmedText(element["note"], kMaxNote), std::move(folds));
}

std::optional<WaitingReadAnswered> readAnswered(const JSONValue& element) {
  if (element.object() == nullptr) return std::nullopt;
  auto id = reading::trimmedText(element["id"], kMaxEntryID);
  auto title = reading::trimmedText(element["title"], kMaxEntryTitle);
  // Only the id and title are required; any other part that cannot be read is left empty and the
  // entry stays. The undo action may open a page, since no tool is asked for here.
  if (!id || !title) return std::nullopt;
  return WaitingReadAnswered{std::move(*id),
                             std::move(*title),
                             reading::trimmedText(element["answer"], kMaxShortText),
                             reading::time(element["at"]),
                             reading::sitePath(element["href"]),
                             WaitingReadAction::read(element["undo"])};
}

// The count: Core's whole number (reading::whole) of 0 to maxCount; none for null, and
// `fallback` for a missing member and every other value.
std::optional<std::int64_t> countOf(JSONValueRef value, std::int64_t fallback) {
  // Null has to be told apart before the number is read, or it would end in the fallback like any
  // other value. With a fallback of 9, null gives none, 100000 gives 100000 and 100001 gives 9.
  if (value.isNull()) return std::nullopt;
  const auto number = reading::whole(value);
  if (number && *number <= WaitingRead::maxCount) return number;
  return fallback;
}

}  // namespace

WaitingReadGroup::WaitingReadGroup(std::string id, std::string title,
                                   std::vector<WaitingReadItem> items,
                                   std::optional<std::string> note,
                                   std::vector<WaitingReadFold> folds)
    : id(std::move(id)),
      title(std::move(title)),
      items(std::move(items)),
      note(std::move(note)),
      folds(std::move(folds)) {
  // `this->` is needed: the parameters have the same names as the members and were already moved
  // from.
  VELTO_PRE(foldsHoldItems(this->items, this->folds),
            "a fold holds the group's items, each in one fold");
}

std::optional<WaitingReadCleared> WaitingReadCleared::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = reading::trimmedText(json["id"], kMaxEntryID);
  auto title = reading::trimmedText(json["title"], kMaxEntryTitle);
  auto words = reading::trimmedText(json["words"], kMaxShortText);
  if (!id || !title || !words) return std::nullopt;
  WaitingReadCleared entry;
  entry.id = std::move(*id);
  entry.title = std::move(*title);
  entry.words = std::move(*words);
  for (const JSONValue& value : reading::items(json["actions"], maxActions)) {
    auto action = WaitingReadAction::read(value);
    // An action that only opens a page is passed over. For a page action followed by two tool
    // actions, the first of the two tools is kept.
    if (action && action->tool) {
      entry.bringBack = std::move(action);
      break;
    }
  }
  entry.who = reading::trimmedText(json["who"], kMaxWho);
  entry.href = reading::sitePath(json["href"]);
  return entry;
}

WaitingRead WaitingRead::of(JSONValueRef answer) {
  // An empty "groups" array passes and gives a read without groups; only a missing or differently
  // typed one throws.
  if (answer.object() == nullptr || answer["groups"].array() == nullptr) {
    throw VeltoError::unreadable(answerName);
  }
  WaitingRead read;
  // Lives across all groups, so an id found in two of them stays in the earlier one and is counted
  // as unreadable in the later.
  std::unordered_set<std::string> seen;
  for (const JSONValue& element : reading::items(answer["groups"], maxGroups)) {
    if (auto group = readGroup(element, seen, read.unreadable)) {
      read.groups.push_back(std::move(*group));
    }
  }

  std::unordered_set<std::string> answeredIDs;
  for (const JSONValue& element : reading::items(answer["answeredToday"], maxAnswered)) {
    auto entry = readAnswered(element);
    // Entries dropped here, malformed or repeated, are not added to `unreadable`, which covers
    // waiting items only.
    if (entry && answeredIDs.insert(entry->id).second) read.answered.push_back(std::move(*entry));
  }

  const std::int64_t shown = read.shown();
  // Must follow the group loop, which completes both numbers of the fallback: 7 items shown and 2
  // unreadable give 9.
  read.count = countOf(answer["count"], shown + read.unreadable);

  // Separate from the answered ids, so the same id may appear once in each of the two lists.
  std::unordered_set<std::string> clearedIDs;
  for (const JSONValue& element :
       reading::items(answer["cleared"]["items"], maxCleared)) {
    auto entry = WaitingReadCleared::read(element);
    if (entry && clearedIDs.insert(entry->id).second) read.cleared.push_back(std::move(*entry));
  }

  read.gaps = JSONValue::readStrings(answer["gaps"], maxGaps, kMaxShortText);
  // Without a usable path the member keeps its default page.
  if (auto askLess = reading::sitePath(answer["paths"]["askLess"])) {
    read.askLess = std::move(*askLess);
  }
  read.truncated = reading::flag(answer["truncated"]);

  // The views refer to strings inside `read.groups`, so the groups must not change while this set
  // is in use.
  std::unordered_set<std::string_view> distinct;
  for (const WaitingReadGroup& group : read.groups) {
    for (const WaitingReadItem& item : group.items) distinct.insert(item.id);
  }
  // `shown` counts every item, repeats included, so it equals the number of distinct ids only when
  // nothing repeats. Here the outcome of the checks is acted on, and a failure of either one stops
  // the read from being returned.
  if (!VELTO_POST(static_cast<std::int64_t>(distinct.size()) == shown,
                  "each waiting item once") ||
      !VELTO_POST(read.unreadable >= 0 && (!read.count || *read.count >= 0),
                  "counts are not negative")) {
    throw UnexpectedFailure();
  }
  return read;
}

std::optional<WaitingReadAction> WaitingRead::action(JSONValueRef json) {
  return WaitingReadAction::read(json);
}

std::optional<std::string> WaitingRead::path(JSONValueRef json) {
  return reading::sitePath(json);
}

}  // namespace velto
