/*
 * Turns a group's folds JSON into rows that each stand for several items, and derives smaller
 * folds and card ids from those rows. read() shares one set of free ids among all folds, so when
 * two folds name the same id the earlier one gets it. narrowed() copies an existing fold with
 * fewer ids, and both ways of making a fold end in the same check. cardIDs() only filters the ids
 * a fold already holds.
 */
#include "client/waiting/waiting_read_fold.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kMaxFoldText = 400;
constexpr std::size_t kMaxKind = 80;

bool holdsEachOnce(const std::vector<std::string>& ids) {
  std::unordered_set<std::string_view> seen;
  for (const std::string& id : ids) {
    if (!seen.insert(id).second) return false;
  }
  return true;
}

// The checks a fold is made under, whenever it is read or narrowed; reported only.
void checkFold(const WaitingReadFold& fold) {
  VELTO_POST(!fold.id.empty() && !fold.title.empty(), "a fold by its id, with words");
  VELTO_POST(!fold.itemIDs.empty() && holdsEachOnce(fold.itemIDs),
             "a fold holds items, each once");
}

constexpr std::string_view kCardPrefix = "card:";
constexpr std::size_t kMaxCardID = 64;

}  // namespace

std::vector<WaitingReadFold> WaitingReadFold::read(JSONValueRef json,
                                                   const std::vector<WaitingReadItem>& items) {
  std::vector<WaitingReadFold> folds;
  if (json.array() == nullptr) return folds;
  // The ids no fold has taken yet; a fold takes an id out as it names it.
  std::unordered_set<std::string_view> claimable;
  // The set holds views into the id strings of `items`, which must stay alive and unchanged for
  // the whole call.
  claimable.reserve(items.size());
  for (const WaitingReadItem& item : items) claimable.insert(item.id);

  for (const JSONValue& element : reading::items(json, maxFolds)) {
    if (element.object() == nullptr) continue;
    auto id = reading::trimmedText(element["id"], kMaxFoldText);
    auto title = reading::trimmedText(element["title"], kMaxFoldText);
    // Skipping here, before any id is taken, leaves the ids this element names free for later
    // folds.
    if (!id || !title) continue;
    WaitingReadFold fold;
    for (const JSONValue& itemID : reading::items(element["itemIds"], maxItemIDs)) {
      const auto text = itemID.string();
      if (!text) continue;
      const auto found = claimable.find(*text);
      if (found == claimable.end()) continue;
      fold.itemIDs.emplace_back(*text);
      // With items a and b, folds naming [a, b] and then [b] give one fold: the second finds b
      // gone, ends up empty and is skipped. The same step drops an id repeated within one fold.
      claimable.erase(found);
    }
    if (fold.itemIDs.empty()) continue;
    fold.id = std::move(*id);
    fold.title = std::move(*title);
    fold.kind = reading::trimmedText(element["kind"], kMaxKind).value_or("");
    fold.who = WaitingReadWho::read(element["who"]);
    fold.oldestAt = reading::time(element["oldestAt"]);
    for (const JSONValue& value : reading::items(element["actions"], maxActions)) {
      if (auto action = WaitingReadAction::read(value)) fold.actions.push_back(std::move(*action));
    }
    fold.review = reading::flag(element["review"]);
    checkFold(fold);
    folds.push_back(std::move(fold));
  }
  return folds;
}

std::optional<WaitingReadFold> WaitingReadFold::narrowed(
    const std::unordered_set<std::string>& keep) const {
  std::vector<std::string> kept;
  for (const std::string& itemID : itemIDs) {
    if (keep.contains(itemID)) kept.push_back(itemID);
  }
  // A fold must hold at least one item, so an empty result is no fold at all.
  if (kept.empty()) return std::nullopt;
  // Copying the whole fold first carries every other field over, including ones added later.
  WaitingReadFold fold = *this;
  fold.itemIDs = std::move(kept);
  checkFold(fold);
  VELTO_POST(std::all_of(fold.itemIDs.begin(), fold.itemIDs.end(),
                         [&](const std::string& itemID) { return keep.contains(itemID); }),
             "narrowed fold holds only kept items");
  return fold;
}

std::vector<std::string> WaitingReadFold::cardIDs() const {
  std::vector<std::string> cards;
  for (const std::string& itemID : itemIDs) {
    if (!itemID.starts_with(kCardPrefix)) continue;
    // For example "card:7f" gives "7f", while a bare "card:" leaves nothing and is dropped.
    const std::string_view card = std::string_view(itemID).substr(kCardPrefix.size());
    if (reading::hasCharacters(card, 1, kMaxCardID)) cards.emplace_back(card);
  }
  // Holds because itemIDs has no repeats, and cutting the same prefix off different ids leaves
  // them different.
  VELTO_POST(holdsEachOnce(cards), "each card once");
  return cards;
}

}  // namespace velto
