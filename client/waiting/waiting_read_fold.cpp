#include "client/waiting/waiting_read_fold.h"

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

}  // namespace

std::vector<WaitingReadFold> WaitingReadFold::read(JSONValueRef json,
                                                   const std::vector<WaitingReadItem>& items) {
  std::vector<WaitingReadFold> folds;
  if (json.array() == nullptr) return folds;
  // The ids no fold has taken yet; a fold takes an id out as it names it.
  std::unordered_set<std::string_view> claimable;
  claimable.reserve(items.size());
  for (const WaitingReadItem& item : items) claimable.insert(item.id);

  for (const JSONValue& element : JSONValue::readItems(json, maxFolds)) {
    if (element.object() == nullptr) continue;
    auto id = reading::trimmedText(element["id"], kMaxFoldText);
    auto title = reading::trimmedText(element["title"], kMaxFoldText);
    if (!id || !title) continue;
    WaitingReadFold fold;
    for (const JSONValue& itemID : JSONValue::readItems(element["itemIds"], maxItemIDs)) {
      const auto text = itemID.string();
      if (!text) continue;
      const auto found = claimable.find(*text);
      if (found == claimable.end()) continue;
      fold.itemIDs.emplace_back(*text);
      claimable.erase(found);
    }
    if (fold.itemIDs.empty()) continue;
    fold.id = std::move(*id);
    fold.title = std::move(*title);
    fold.kind = reading::trimmedText(element["kind"], kMaxKind).value_or("");
    fold.who = WaitingReadWho::read(element["who"]);
    fold.oldestAt = reading::time(element["oldestAt"]);
    for (const JSONValue& value : JSONValue::readItems(element["actions"], maxActions)) {
      if (auto action = WaitingReadAction::read(value)) fold.actions.push_back(std::move(*action));
    }
    fold.review = reading::flag(element["review"]);
    VELTO_POST(!fold.id.empty() && !fold.title.empty(), "a fold by its id, with words");
    VELTO_POST(!fold.itemIDs.empty() && holdsEachOnce(fold.itemIDs),
               "a fold holds items, each once");
    folds.push_back(std::move(fold));
  }
  return folds;
}

}  // namespace velto
