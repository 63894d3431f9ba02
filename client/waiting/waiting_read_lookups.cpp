// The narrowing of a waiting read after an answer, and the small lookups on it.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/url_parts.h"
#include "client/waiting/waiting_read.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kUndo = "undo";
constexpr std::string_view kOrgItem = "org";
constexpr std::size_t kMaxOrg = 64;

// The ids `id` takes off a read: the items of the first fold named `id`, else `id` alone.
std::unordered_set<std::string> idsToRemove(const WaitingRead& read, std::string_view id) {
  for (const WaitingReadGroup& group : read.groups) {
    for (const WaitingReadFold& fold : group.folds) {
      // Folds are searched before the id is treated as an item, so an id that names both a fold
      // and an item removes the fold's items. The strings are copied, so the set does not depend
      // on the read.
      if (fold.id == id) return {fold.itemIDs.begin(), fold.itemIDs.end()};
    }
  }
  return {std::string(id)};
}

}  // namespace

std::int64_t WaitingRead::shown() const {
  std::int64_t total = 0;
  for (const WaitingReadGroup& group : groups) {
    // Items inside folds count one by one; a fold does not lower the total.
    total += static_cast<std::int64_t>(group.items.size());
  }
  return total;
}

WaitingRead WaitingRead::withoutItem(std::string_view id) const {
  VELTO_PRE(!id.empty(), "an item or fold id to remove");
  // An empty id is reported above and then removes no items.
  const std::unordered_set<std::string> removed =
      id.empty() ? std::unordered_set<std::string>{} : idsToRemove(*this, id);

  WaitingRead read;
  std::int64_t removedCounted = 0;
  for (const WaitingReadGroup& group : groups) {
    std::vector<WaitingReadItem> items;
    std::unordered_set<std::string> kept;
    for (const WaitingReadItem& item : group.items) {
      if (removed.contains(item.id)) {
        if (item.counted) ++removedCounted;
        continue;
      }
      // Collected anew for each group, so the folds below are narrowed against the items left in
      // their own group.
      kept.insert(item.id);
      items.push_back(item);
    }
    // A group left without items is dropped together with its folds.
    if (items.empty()) continue;
    std::vector<WaitingReadFold> folds;
    for (const WaitingReadFold& fold : group.folds) {
      if (fold.id == id) continue;
      // After removing b, a fold of [a, b, c] stays as [a, c], and a fold of [b] alone disappears.
      if (auto narrowed = fold.narrowed(kept)) folds.push_back(std::move(*narrowed));
    }
    read.groups.emplace_back(group.id, group.title, std::move(items), group.note,
                             std::move(folds));
  }

  // Only counted items lower the count, and it stops at zero: 5 less 2 gives 3, 1 less 2 gives 0.
  // An absent count stays absent.
  if (count) read.count = std::max<std::int64_t>(*count - removedCounted, 0);
  // The result starts from a default read, so each remaining field is copied by hand; a field
  // added to WaitingRead needs a line here or it is lost.
  read.answered = answered;
  read.gaps = gaps;
  read.unreadable = unreadable;
  read.askLess = askLess;
  read.truncated = truncated;
  read.cleared = cleared;

  bool absent = true;
  for (const WaitingReadGroup& group : read.groups) {
    for (const WaitingReadItem& item : group.items) absent = absent && !removed.contains(item.id);
  }
  VELTO_POST(absent, "removed items are absent");
  return read;
}

std::optional<WaitingReadAction> WaitingRead::undoOf(const WaitingReadItem& item) {
  // Only the presence of the time is tested, not whether it has passed.
  if (!item.heldUntil) return std::nullopt;
  for (const WaitingReadAction& action : item.actions) {
    if (action.id == kUndo && action.tool) return action;
  }
  return std::nullopt;
}

std::optional<std::string> WaitingRead::org(std::string_view opening) {
  const auto parts = URLParts::split(opening);
  // Only an opening without scheme and host is accepted: "/waiting?org=o1" can give "o1", while
  // the same path behind a host gives none.
  if (!parts || parts->scheme || parts->host) return std::nullopt;
  std::vector<std::string> values;
  if (parts->query) {
    for (URLQueryItem& item : queryItems(*parts->query)) {
      if (item.name == kOrgItem && item.value) values.push_back(std::move(*item.value));
    }
  }
  // Exactly one value is required, so "?org=a&org=a" gives none even though both agree. An org
  // item without a value was not collected and does not count.
  if (values.size() != 1) return std::nullopt;
  if (!reading::hasCharacters(values.front(), 1, kMaxOrg) ||
      containsSpaceOrControl(values.front())) {
    return std::nullopt;
  }
  return std::move(values.front());
}

}  // namespace velto
