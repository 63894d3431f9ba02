// DirectoryArrange's edits of stored orders and layouts: moving a key, freezing a shown
// order, landing a dragged row, the move token, and applying one layout change.
#include <algorithm>
#include <type_traits>
#include <unordered_set>

#include "client/core/text.h"
#include "client/directory/directory_arrange.h"
#include "client/directory/directory_layout.h"
#include "client/directory/directory_row_key.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kFile = "VeltoClient/DirectoryArrange";
// Fills the half of a move token for which the row has no stored version, so a token keeps both
// its halves: a row with neither version gives "-:-".
constexpr std::string_view kNoVersion = "-";

bool contains(const std::vector<std::string>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Takes out every occurrence of `key`, not just the first, so that putting it back once leaves it
// there exactly once.
std::vector<std::string> without(const std::vector<std::string>& keys, std::string_view key) {
  std::vector<std::string> rest;
  rest.reserve(keys.size());
  for (const std::string& k : keys) {
    if (k != key) rest.push_back(k);
  }
  return rest;
}

// The keys of `shown` after the first occurrence of `key`; none when it is not shown.
std::vector<std::string> after(const std::vector<std::string>& shown, std::string_view key) {
  const auto found = std::find(shown.begin(), shown.end(), key);
  if (found == shown.end()) return {};
  return {found + 1, shown.end()};
}

// The editable copy of a layout: its groups and its four built-in lists in order.
struct Working {
  std::vector<std::string> pinned;
  std::map<std::string, std::string> versions;
  std::vector<DirectoryGroup> groups;
  std::vector<DirectoryListState> lists;
  bool agentsApart = false;
  bool orgsApart = false;

  explicit Working(const DirectoryLayout& layout)
      : pinned(layout.pinned),
        versions(layout.versions),
        groups(layout.groups),
        agentsApart(layout.agentsApart),
        orgsApart(layout.orgsApart) {
    // Gives each built-in list a state, the default one where the layout stores none. `section`
    // relies on this when it dereferences the result of `list` without a null test, and a layout
    // built from this copy therefore holds a state for each of them.
    for (const DirectorySectionKey& key : DirectorySectionKey::lists()) {
      const auto found =
          std::find_if(layout.lists.begin(), layout.lists.end(),
                       [&](const DirectoryListState& s) { return s.list == key; });
      lists.push_back(found != layout.lists.end() ? *found : DirectoryListState::defaultFor(key));
    }
  }

  // The pointer reaches into `groups`, so it holds only while no group is added or removed. The
  // edits below change groups in place and keep to that.
  DirectoryGroup* group(const std::string& id) {
    const auto found = std::find_if(groups.begin(), groups.end(),
                                    [&](const DirectoryGroup& g) { return g.groupID == id; });
    return found == groups.end() ? nullptr : &*found;
  }

  DirectoryListState* list(const DirectorySectionKey& key) {
    const auto found = std::find_if(lists.begin(), lists.end(),
                                    [&](const DirectoryListState& s) { return s.list == key; });
    return found == lists.end() ? nullptr : &*found;
  }

  // The stored order and sort of a list or an existing group; null for the rest.
  struct Section {
    std::vector<std::string>* positioned = nullptr;
    DirectorySort* sort = nullptr;
  };
  // The pointers lead into this copy: what a caller writes through them is what `layout()` later
  // builds from. Test them for null first, since a group id the layout does not hold gives an
  // empty Section.
  Section section(const DirectorySectionKey& key) {
    if (key.isList()) {
      DirectoryListState* state = list(key);
      return {&state->positioned, &state->sort};
    }
    if (const std::optional<std::string> id = key.groupID()) {
      if (DirectoryGroup* g = group(*id)) return {&g->positioned, &g->sort};
    }
    return {};
  }

  bool inAnyGroup(std::string_view key) const {
    return std::any_of(groups.begin(), groups.end(),
                       [&](const DirectoryGroup& g) { return contains(g.rows, key); });
  }

  // Which keys may enter the stored order of `key`, as the copy stands now.
  DirectoryArrange::KeyTest membership(const DirectorySectionKey& key,
                                       const std::set<std::string>& held) const {
    if (key.isList()) {
      // A list keeps no table of its members: a held key belongs when it fits the list and is
      // neither pinned nor in a group. The test reads the copy as it stands at each call and keeps
      // references to it and to `held`, so it must not outlive either.
      return [this, key, &held](std::string_view k) {
        return held.contains(std::string(k)) && DirectoryArrange::fits(key, k) &&
               !contains(pinned, k) && !inAnyGroup(k);
      };
    }
    const std::optional<std::string> id = key.groupID();
    const auto found = std::find_if(groups.begin(), groups.end(), [&](const DirectoryGroup& g) {
      return id && g.groupID == *id;
    });
    if (found == groups.end()) return [](std::string_view) { return false; };
    std::vector<std::string> rows = found->rows;
    // Unlike the list test, this one carries its own copy of the group's rows. A row added to the
    // group afterwards would be refused, so add the row before asking for the test.
    return [rows = std::move(rows)](std::string_view k) { return contains(rows, k); };
  }

  DirectoryLayout layout() const {
    std::vector<DirectoryGroup> rebuilt;
    rebuilt.reserve(groups.size());
    // Groups and lists are built anew from their fields instead of being copied, so their
    // constructors run on the edited orders.
    for (const DirectoryGroup& g : groups) {
      rebuilt.emplace_back(g.groupID, g.name, g.rows, g.version, g.sort, g.positioned,
                           g.orderVersions);
    }
    std::vector<DirectoryListState> states;
    states.reserve(lists.size());
    for (const DirectoryListState& s : lists) {
      states.emplace_back(s.list, s.sort, s.positioned, s.orderVersions);
    }
    return DirectoryLayout(pinned, std::move(rebuilt), versions, std::move(states), agentsApart,
                           orgsApart);
  }
};

// The stored order of `key` in `layout`, as the result of a change holds it.
const std::vector<std::string>* orderOf(const DirectoryLayout& layout,
                                        const DirectorySectionKey& key) {
  // The pinned order is a field of its own, outside lists and groups, so it is answered before
  // either is searched.
  if (key == DirectorySectionKey::pinned()) return &layout.pinned;
  if (key.isList()) {
    for (const DirectoryListState& s : layout.lists) {
      if (s.list == key) return &s.positioned;
    }
    return nullptr;
  }
  for (const DirectoryGroup& g : layout.groups) {
    // This compares a string with an optional, so a key without a group id matches no group and
    // the search ends in null.
    if (g.groupID == key.groupID()) return &g.positioned;
  }
  return nullptr;
}

std::optional<DirectorySort> sortOf(const DirectoryLayout& layout,
                                    const DirectorySectionKey& key) {
  if (key.isList()) {
    for (const DirectoryListState& s : layout.lists) {
      if (s.list == key) return s.sort;
    }
    return std::nullopt;
  }
  for (const DirectoryGroup& g : layout.groups) {
    if (g.groupID == key.groupID()) return g.sort;
  }
  return std::nullopt;
}

// Gives a section a new sort. Going from another sort to manual with `shown` given also stores the
// drawn order, so the rows stay where the person sees them: shown [b, a] over an empty stored
// order stores [b, a], if both may be placed. Without `shown`, or when the sort was manual
// already, the stored order stays as it was, and leaving manual does not clear it.
DirectoryLayout applySort(const DirectoryLayout& layout, const DirectoryLayoutChange::Sort& edit,
                          const std::set<std::string>& held) {
  Working work(layout);
  Working::Section section = work.section(edit.section);
  // A section the copy cannot sort returns here, ahead of the postcondition, which would find no
  // sort to compare.
  if (section.sort == nullptr) return work.layout();
  if (edit.sort == DirectorySort::manual && *section.sort != DirectorySort::manual &&
      edit.shown) {
    *section.positioned = DirectoryArrange::frozen(*edit.shown, std::nullopt,
                                                   work.membership(edit.section, held));
  }
  *section.sort = edit.sort;
  DirectoryLayout result = work.layout();
  check(ContractKind::postcondition, sortOf(result, edit.section) == edit.sort,
        "the sort as asked", kFile, __LINE__);
  return result;
}

// Moves a row in three steps: out of the other sections, into the target, then checks on the
// rebuilt layout. The removal has to come first, because the membership test of a list refuses a
// row that is still pinned or in a group.
DirectoryLayout applyMove(const DirectoryLayout& layout, const DirectoryLayoutChange::Move& edit,
                          const std::set<std::string>& held) {
  Working work(layout);
  const std::string& row = edit.row;
  const bool toPinned = edit.to == DirectorySectionKey::pinned();
  const std::optional<std::string> target = edit.to.groupID();
  const std::vector<std::string> shown = edit.shown.value_or(std::vector<std::string>{});

  if (!toPinned && contains(work.pinned, row)) {
    std::erase(work.pinned, row);
    // The version belongs to the place the row is leaving. With it gone, `token` writes "-" for
    // the first half until the layout has a new version for the row.
    work.versions.erase(row);
  }
  for (DirectoryGroup& g : work.groups) {
    // A move within one group is only a change of order, so the row keeps its membership and its
    // versions there.
    if (target && g.groupID == *target) continue;
    if (!contains(g.rows, row)) continue;
    std::erase(g.rows, row);
    std::erase(g.positioned, row);
    g.orderVersions.erase(row);
    work.versions.erase(row);
  }

  std::optional<std::string> landing;
  bool changed = true;
  if (toPinned) {
    if (edit.before.kind() == DirectoryBefore::Case::before) {
      const std::string& x = *edit.before.key();
      // When `x` is not pinned itself, the keys drawn after it are tried in turn. With pinned [a,
      // b], shown [x, b] and row c dropped before x, the row lands before b: [a, c, b].
      work.pinned = DirectoryArrange::moved(work.pinned, row, x, after(shown, x));
    } else {
      // Pinned rows have no sort to fall back on, so `sorted` and `end` both put the row last.
      work.pinned = DirectoryArrange::moved(work.pinned, row, std::nullopt, {});
    }
    const auto at = std::find(work.pinned.begin(), work.pinned.end(), row);
    // Notes the neighbour the row really got, for the check below. A row that ends up last has
    // none, and that check is then skipped.
    if (at != work.pinned.end() && at + 1 != work.pinned.end()) landing = *(at + 1);
  } else {
    Working::Section section = work.section(edit.to);
    if (section.sort == nullptr) {
      changed = false;
    } else {
      if (target) {
        DirectoryGroup* g = work.group(*target);
        if (!contains(g->rows, row)) {
          g->rows.push_back(row);
          // `rows` says who is in the group and is kept in UTF-16 order whatever the drop
          // position; where the row is placed goes into `positioned`.
          std::sort(g->rows.begin(), g->rows.end(),
                    [](const std::string& a, const std::string& b) { return text::utf16Less(a, b); });
        }
        section = work.section(edit.to);
      }
      // `sorted` stops at membership: the section's sort and stored order are left alone.
      if (edit.before.kind() != DirectoryBefore::Case::sorted) {
        // Taken only now that the row has left its old places and joined the target group, because
        // the test answers from the state of the copy.
        const DirectoryArrange::KeyTest test = work.membership(edit.to, held);
        // A drop at a definite place turns the section manual. The drawn order is frozen first,
        // without the row, so that the others do not jump: with shown [a, b, c] and c dropped
        // before a, [a, b] is stored and the landing makes it [c, a, b].
        if (*section.sort != DirectorySort::manual) {
          *section.positioned = DirectoryArrange::frozen(shown, row, test);
          *section.sort = DirectorySort::manual;
        }
        DirectoryArrange::Landed land = DirectoryArrange::landed({.stored = *section.positioned,
                                                                  .key = row,
                                                                  .before = edit.before.key(),
                                                                  .shown = shown,
                                                                  .inSection = test});
        *section.positioned = std::move(land.order);
        landing = std::move(land.landing);
      }
    }
  }

  // The checks below read the rebuilt layout and not the working copy, so they also cover what the
  // constructors did with the edited values.
  DirectoryLayout result = work.layout();
  if (changed) {
    bool there = true;
    if (toPinned) {
      there = contains(result.pinned, row);
    } else if (edit.to.isList()) {
      // Being in a list means being in no other place: neither pinned nor in a group.
      there = !contains(result.pinned, row) && !result.groupOf(row);
    } else {
      for (const DirectoryGroup& g : result.groups) {
        if (g.groupID == *target) there = contains(g.rows, row);
      }
    }
    check(ContractKind::postcondition, there, "the row in the section named", kFile, __LINE__);
    if (landing) {
      const std::vector<std::string>* order = orderOf(result, edit.to);
      bool right = false;
      if (order != nullptr) {
        const auto at = std::find(order->begin(), order->end(), row);
        right = at != order->end() && at + 1 != order->end() && *(at + 1) == *landing;
      }
      check(ContractKind::postcondition, right, "right before where it lands", kFile, __LINE__);
    }
  }
  return result;
}

// Sets whether agents have a list of their own. Switching it on lets the two separate lists start
// from the joint one; switching it off changes the flag alone, and the separate lists keep their
// orders for the next time.
DirectoryLayout applySections(const DirectoryLayout& layout, bool agentsApart) {
  Working work(layout);
  work.agentsApart = agentsApart;
  if (agentsApart && !layout.agentsApart) {
    // Read from a fresh copy, so a layout that stores no joint list supplies the default state. It
    // is copied by value because the temporary Working is gone after this statement.
    const DirectoryListState source = *Working(layout).list(DirectorySectionKey::peopleAndAgents());
    for (const DirectorySectionKey& key :
         {DirectorySectionKey::people(), DirectorySectionKey::agents()}) {
      DirectoryListState* state = work.list(key);
      // A list with another sort or a stored order has been arranged already and keeps its
      // arrangement; only an untouched one inherits.
      if (state->sort != DirectorySort::recent || !state->positioned.empty()) continue;
      state->sort = source.sort;
      if (source.sort == DirectorySort::manual) {
        // Splits the joint order by fit and keeps the relative order. If p1 and p2 fit people and
        // a1 fits agents, [p1, a1, p2] becomes [p1, p2] and [a1].
        for (const std::string& k : source.positioned) {
          if (DirectoryArrange::fits(key, k)) state->positioned.push_back(k);
        }
      }
    }
  }
  DirectoryLayout result = work.layout();
  check(ContractKind::postcondition, result.agentsApart == agentsApart, "the setting as asked",
        kFile, __LINE__);
  return result;
}

// Changes the flag alone, which is why the check can demand that `placed()` equals that of the
// layout it started from.
DirectoryLayout applyOrgs(const DirectoryLayout& layout, bool apart) {
  Working work(layout);
  work.orgsApart = apart;
  DirectoryLayout result = work.layout();
  check(ContractKind::postcondition,
        result.orgsApart == apart && result.placed() == layout.placed(),
        "the setting as asked, every row where it was", kFile, __LINE__);
  return result;
}

}  // namespace

// Takes the key out, then inserts it before the first of `before` and `next` that is still in the
// order, or at the end when none is. For the order [a, b, c] and key c, `before` a gives [c, a,
// b]; `before` x with `next` [b] gives [a, c, b].
std::vector<std::string> DirectoryArrange::moved(const std::vector<std::string>& order,
                                                 std::string_view key,
                                                 const std::optional<std::string>& before,
                                                 const std::vector<std::string>& next) {
  std::vector<std::string> result = without(order, key);
  const std::unordered_set<std::string_view> distinct(result.begin(), result.end());
  // The number is taken before the insertion, which may move the strings the views point into; the
  // set must not be read after that. Comparing it with the final size also reveals a duplicate
  // among the other keys.
  const std::size_t restDistinct = distinct.size();

  std::optional<std::string> anchor;
  const auto consider = [&](const std::string& candidate) {
    if (!anchor && candidate != key && contains(result, candidate)) anchor = candidate;
  };
  if (before) consider(*before);
  for (const std::string& candidate : next) consider(candidate);

  auto at = anchor ? std::find(result.begin(), result.end(), *anchor) : result.end();
  // The insertion can invalidate older iterators, so `at` is replaced by the one returned, which
  // points at the key.
  at = result.insert(at, std::string(key));

  const bool landed = result.size() == restDistinct + 1 && *at == key &&
                      (!anchor || (at + 1 != result.end() && *(at + 1) == *anchor));
  check(ContractKind::postcondition, landed, "the key once, right before where it lands", kFile,
        __LINE__);
  return result;
}

// Makes a stored order from the drawn one: the first occurrence of each key, if it may be placed,
// and without the row being moved, which `landed` puts in afterwards. With b moving and the rest
// placeable, [a, b, a, c] gives [a, c].
std::vector<std::string> DirectoryArrange::frozen(const std::vector<std::string>& shown,
                                                  const std::optional<std::string>& moving,
                                                  const KeyTest& placeable) {
  std::vector<std::string> kept;
  std::unordered_set<std::string_view> seen;
  for (const std::string& key : shown) {
    if (!seen.insert(key).second) continue;
    if (moving && key == *moving) continue;
    if (placeable(key)) kept.push_back(key);
  }
  // Positions in shown rise along the result and the moving key is absent.
  bool inOrder = !moving || !contains(kept, *moving);
  // Each kept key's first position in `shown` must lie beyond that of the key before it, which
  // rules out both a swap and a repeat.
  std::size_t last = 0;
  for (std::size_t i = 0; inOrder && i < kept.size(); ++i) {
    const auto at = static_cast<std::size_t>(
        std::find(shown.begin(), shown.end(), kept[i]) - shown.begin());
    inOrder = i == 0 || at > last;
    last = at;
  }
  check(ContractKind::postcondition, inOrder, "in shown's order, without the moving row", kFile,
        __LINE__);
  return kept;
}

// Places a dragged row in a stored order that may cover only part of what is drawn. It picks an
// anchor, stores the drawn rows that the drop position depends on, and inserts the row before the
// anchor. With stored [c], shown [a, b, c] and d dropped before b, where all belong to the
// section, a and b are placed first and the order becomes [a, d, b, c].
DirectoryArrange::Landed DirectoryArrange::landed(const DirectoryDrop& drop) {
  const std::vector<std::string>& stored = drop.stored;
  const std::string_view key = drop.key;
  const std::optional<std::string>& before = drop.before;
  const std::vector<std::string>& shown = drop.shown;
  const KeyTest& inSection = drop.inSection;
  {
    std::unordered_set<std::string_view> seen;
    bool once = true;
    for (const std::string& k : stored) once = once && seen.insert(k).second;
    check(ContractKind::precondition, once, "each placed key once", kFile, __LINE__);
  }
  const std::vector<std::string> rest = without(stored, key);
  const std::unordered_set<std::string_view> inRest(rest.begin(), rest.end());

  std::optional<std::string> anchor;
  if (before) {
    // Candidates are the row dropped on, then those drawn below it. A candidate need only belong
    // to the section and may have no stored place yet, whereas `moved` accepts only keys already
    // in its order.
    std::vector<std::string> candidates{*before};
    const std::vector<std::string> later = after(shown, *before);
    candidates.insert(candidates.end(), later.begin(), later.end());
    for (const std::string& candidate : candidates) {
      if (candidate != key && inSection(candidate)) {
        anchor = candidate;
        break;
      }
    }
  }

  std::vector<std::string> placed;
  // An anchor with a stored place needs no help, and then no further row is given one.
  if (anchor && !inRest.contains(*anchor)) {
    std::unordered_set<std::string_view> seen;
    for (const std::string& k : shown) {
      // New places go ahead of the stored ones, so the gathering ends at the first drawn key that
      // has a place already.
      if (inRest.contains(k)) break;
      if (!seen.insert(k).second) continue;
      if (k != key && inSection(k)) placed.push_back(k);
    }
    // The loop can stop before it reaches the anchor. Without this line `moved` would not find the
    // anchor and would put the row at the end.
    if (!contains(placed, *anchor)) placed.push_back(*anchor);
  }

  std::vector<std::string> base = placed;
  base.insert(base.end(), rest.begin(), rest.end());
  // No fallback keys are passed: an anchor is certain to be in `base`, either among the stored
  // keys or among those just placed.
  Landed result{moved(base, key, anchor, {}), placed, anchor};

  const bool counted =
      result.order.size() == rest.size() + placed.size() + 1 &&
      std::none_of(placed.begin(), placed.end(),
                   [&](const std::string& k) { return inRest.contains(k); });
  check(ContractKind::postcondition, counted,
        "every placed key, the new ones and the moved row, each once", kFile, __LINE__);
  const auto at = std::find(result.order.begin(), result.order.end(), key);
  const bool right =
      at != result.order.end() &&
      (anchor ? (at + 1 != result.order.end() && *(at + 1) == *anchor) : at + 1 == result.order.end());
  check(ContractKind::postcondition, right, "the moved row right before where it lands", kFile,
        __LINE__);
  return result;
}

// Joins two versions of the row with a colon: its entry in the layout's `versions`, then its order
// version in the target section. Versions 7 and 3 give "7:3". A target that is neither a stored
// list nor an existing group leaves "-" in the second half.
std::string DirectoryArrange::token(const DirectoryLayout& layout, std::string_view rowKey,
                                    const DirectorySectionKey& target) {
  check(ContractKind::precondition, DirectoryRowKey::isPlaceable(rowKey), "a layout key", kFile,
        __LINE__);
  const std::string key(rowKey);
  const auto versionIn = [&key](const std::map<std::string, std::string>& map) {
    const auto found = map.find(key);
    return found == map.end() ? std::string(kNoVersion) : found->second;
  };
  std::string targetPart(kNoVersion);
  if (target.isList()) {
    const auto found = std::find_if(layout.lists.begin(), layout.lists.end(),
                                    [&](const DirectoryListState& s) { return s.list == target; });
    if (found != layout.lists.end()) targetPart = versionIn(found->orderVersions);
  } else if (const std::optional<std::string> id = target.groupID()) {
    const auto found = std::find_if(layout.groups.begin(), layout.groups.end(),
                                    [&](const DirectoryGroup& g) { return g.groupID == *id; });
    if (found != layout.groups.end()) targetPart = versionIn(found->orderVersions);
  }
  std::string token = versionIn(layout.versions) + ":" + targetPart;
  check(ContractKind::postcondition, DirectoryLayout::isToken(token), "the token's shape", kFile,
        __LINE__);
  return token;
}

// Returns a changed copy and leaves `layout` as it is. The last branch takes whatever alternative
// remains, which is Orgs, so a new kind of edit needs a branch of its own ahead of it.
DirectoryLayout DirectoryArrange::applying(const DirectoryLayout& layout,
                                           const DirectoryLayoutChange& change,
                                           const std::set<std::string>& held) {
  return std::visit(
      [&](const auto& edit) -> DirectoryLayout {
        using Edit = std::decay_t<decltype(edit)>;
        if constexpr (std::is_same_v<Edit, DirectoryLayoutChange::Sort>) {
          return applySort(layout, edit, held);
        } else if constexpr (std::is_same_v<Edit, DirectoryLayoutChange::Move>) {
          return applyMove(layout, edit, held);
        } else if constexpr (std::is_same_v<Edit, DirectoryLayoutChange::Sections>) {
          return applySections(layout, edit.agentsApart);
        } else {
          return applyOrgs(layout, edit.apart);
        }
      },
      change.edit);
}

DirectoryLayout DirectoryArrange::applying(const DirectoryLayout& layout,
                                           const DirectoryLayoutChange& change,
                                           const std::vector<DirectoryArrangeRow>& rows) {
  std::set<std::string> held;
  // A key that occurs in several rows counts once. The set lives until the call below returns, as
  // the membership tests that refer to it require.
  for (const DirectoryArrangeRow& row : rows) held.insert(row.key);
  return applying(layout, change, held);
}

}  // namespace velto
