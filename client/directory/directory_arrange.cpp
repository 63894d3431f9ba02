/*
 * Places rows into sidebar sections by a stored layout and sorts them there. The layout is first
 * cut to the rows that may be drawn; then come the pinned section, one section for each group and
 * the built-in lists, with a pin winning over a group and a group over a list. Within a group or
 * list, rows are sorted by time, by folded title or by stored position. Nothing is kept between
 * calls, but the working maps hold views and pointers into the caller's rows, which must stay
 * unchanged until the call returns.
 */
#include "client/directory/directory_arrange.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <unordered_set>

#include "client/core/internal/utf8.h"
#include "client/core/text.h"
#include "client/directory/directory_layout.h"
#include "client/directory/directory_row_key.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kFile = "VeltoClient/DirectoryArrange";

// The 25 code points of the Unicode White_Space property.
bool isWhiteSpaceProperty(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Recent order: rows with a time lead, newest first; then key order.
bool recentBefore(const DirectoryArrangeRow& a, const DirectoryArrangeRow& b) {
  // Times 30, none and 10 come out as 30, 10, none. The key settles equal times, so rows with
  // distinct keys have one possible order and the unstable std::sort gives a repeatable result.
  if (a.at.has_value() != b.at.has_value()) return a.at.has_value();
  if (a.at && *a.at != *b.at) return *a.at > *b.at;
  return text::utf16Less(a.key, b.key);
}

}  // namespace

DirectoryArrangeRow::DirectoryArrangeRow(std::string key_, Kind kind_, std::string title_,
                                         std::optional<std::int64_t> at_, bool hidden_)
    : key(std::move(key_)), kind(kind_), title(std::move(title_)), at(at_), hidden(hidden_) {
  // The checks use the stored members, since the parameters were moved from in the initializer
  // list.
  const std::string_view word = rawValue(kind);
  // The size test comes first so that the index of the colon is in range, and it demands something
  // after the colon: a five-byte word needs a key of at least seven bytes. Length is settled by
  // bytes where possible: a key within maxKey bytes cannot hold more characters than that, one
  // over four times maxKey is refused, and characters are counted only in between.
  const bool shaped = key.size() > word.size() + 1 && key.starts_with(word) &&
                      key[word.size()] == ':' &&
                      (key.size() <= DirectoryRowKey::maxKey ||
                       (key.size() <= 4 * DirectoryRowKey::maxKey &&
                        text::characterCount(key) <= DirectoryRowKey::maxKey));
  check(ContractKind::precondition, shaped, "a row keyed by its kind", kFile, __LINE__);
}

// Floor rounds towards the past on both sides of the epoch: 1.9 ms gives 1, and 1.5 ms before the
// epoch gives -2, where truncation would give -1. An earlier date thus cannot get a larger number
// than a later one.
std::optional<std::int64_t> DirectoryArrangeRow::instant(std::optional<Date> date) {
  if (!date) return std::nullopt;
  // The clock's own range (nanoseconds in 64 bits) always fits in milliseconds.
  return std::chrono::floor<std::chrono::milliseconds>(date->time_since_epoch()).count();
}

bool DirectoryArrange::fits(const DirectorySectionKey& section, std::string_view key) {
  // Comes before the section is looked at, so even a group, which takes a key of any kind below,
  // is limited to placeable ones.
  if (!DirectoryRowKey::isPlaceable(key)) return false;
  using Case = DirectorySectionKey::Case;
  switch (section.kind()) {
    // Refused for every key, so a caller cannot use this test to decide whether a row may be
    // pinned.
    case Case::pinned: return false;
    case Case::spaces: return key.starts_with("space:");
    case Case::peopleAndAgents: return key.starts_with("person:") || key.starts_with("agent:");
    case Case::people: return key.starts_with("person:");
    case Case::agents: return key.starts_with("agent:");
    case Case::group: return true;
  }
  return false;
}

DirectorySectionKey DirectoryArrange::homeOf(DirectoryArrangeRow::Kind kind, bool agentsApart) {
  using Kind = DirectoryArrangeRow::Kind;
  switch (kind) {
    case Kind::space: return DirectorySectionKey::spaces();
    case Kind::person:
    case Kind::guest:
      // Guests share the people's list, and both move together when agents get a list of their
      // own.
      return agentsApart ? DirectorySectionKey::people() : DirectorySectionKey::peopleAndAgents();
    case Kind::agent:
      return agentsApart ? DirectorySectionKey::agents() : DirectorySectionKey::peopleAndAgents();
  }
  return DirectorySectionKey::spaces();
}

std::optional<DirectorySectionKey> DirectoryArrange::homeOfKey(std::string_view key,
                                                               bool agentsApart) {
  // Only the word before the first colon counts: "agent:a1" gives the agents list when agents are
  // apart and the shared list otherwise. A key with no colon, or with a word not named below, has
  // no home.
  const std::size_t colon = key.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view word = key.substr(0, colon);
  using Kind = DirectoryArrangeRow::Kind;
  if (word == "space") return homeOf(Kind::space, agentsApart);
  if (word == "person") return homeOf(Kind::person, agentsApart);
  if (word == "agent") return homeOf(Kind::agent, agentsApart);
  return std::nullopt;
}

// "@Élan " folds to "elan": the leading sign goes, letters are lowered, the accent is split off
// and dropped, and the end is trimmed.
std::string DirectoryArrange::sortKey(std::string_view title) {
  std::string lowered;
  lowered.reserve(title.size());
  bool first = true;
  for (std::size_t i = 0; i < title.size();) {
    const text::DecodedScalar d = text::decodeScalar(title, i);
    i += d.length;
    // Only a sign in the very first position is dropped, and only one: "@@x" keeps "@x", and " @x"
    // keeps its sign because the space came first.
    if (first && d.scalar == U'@') {
      first = false;
      continue;
    }
    first = false;
    if (d.scalar < 0x80) {
      char c = static_cast<char>(d.scalar);
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      lowered += c;
    } else {
      // Each non-ASCII character is lowered as a string of its own, so its neighbours cannot
      // influence the result.
      std::string one;
      utf8::append(one, d.scalar);
      lowered += text::lowercased(one);
    }
  }
  // Must come before marks are removed: a composed "é" is a single character and not a mark, so
  // without decomposition its accent would stay.
  const std::string decomposed = text::nfd(lowered);
  std::vector<char32_t> kept;
  kept.reserve(decomposed.size());
  for (std::size_t i = 0; i < decomposed.size();) {
    const text::DecodedScalar d = text::decodeScalar(decomposed, i);
    i += d.length;
    if (!text::isNonspacingMark(d.scalar)) kept.push_back(d.scalar);
  }
  // Trimming waits until the marks are gone, because a mark after a final space would otherwise
  // shield that space from being trimmed.
  std::size_t begin = 0;
  std::size_t end = kept.size();
  while (begin < end && isWhiteSpaceProperty(kept[begin])) ++begin;
  while (end > begin && isWhiteSpaceProperty(kept[end - 1])) --end;
  std::string out;
  out.reserve(decomposed.size());
  for (std::size_t i = begin; i < end; ++i) utf8::append(out, kept[i]);
  // A title made only of white space ends with begin equal to end, and is accepted without reading
  // either end character.
  const bool folded = std::none_of(kept.begin() + static_cast<std::ptrdiff_t>(begin),
                                   kept.begin() + static_cast<std::ptrdiff_t>(end),
                                   [](char32_t c) { return text::isNonspacingMark(c); }) &&
                      (begin == end || (!isWhiteSpaceProperty(kept[begin]) &&
                                        !isWhiteSpaceProperty(kept[end - 1])));
  check(ContractKind::postcondition, folded, "no mark, no White_Space at either end", kFile,
        __LINE__);
  return out;
}

DirectoryArrange::Ordered DirectoryArrange::ordered(const std::vector<DirectoryArrangeRow>& rows,
                                                    DirectorySort sort,
                                                    const std::vector<std::string>& positioned) {
  {
    std::unordered_set<std::string_view> keys;
    bool once = true;
    for (const DirectoryArrangeRow& row : rows) once = once && keys.insert(row.key).second;
    check(ContractKind::precondition, once, "each row once", kFile, __LINE__);
  }
  std::unordered_map<std::string_view, std::size_t> position;
  position.reserve(positioned.size());
  // A key stored twice keeps its first index: {a, b, a} gives a 0 and b 1.
  for (std::size_t i = 0; i < positioned.size(); ++i) position.try_emplace(positioned[i], i);

  // Sorting moves pointers, not rows, so the addresses stay valid as keys of `folded` while the
  // order changes.
  std::vector<const DirectoryArrangeRow*> order;
  order.reserve(rows.size());
  for (const DirectoryArrangeRow& row : rows) order.push_back(&row);

  // Filled only for the A to Z sort, once per row, so titles are not folded again at each
  // comparison. azBefore uses `at`, which throws for a row not entered here.
  std::unordered_map<const DirectoryArrangeRow*, std::string> folded;
  const auto recent = [](const DirectoryArrangeRow* a, const DirectoryArrangeRow* b) {
    return recentBefore(*a, *b);
  };
  const auto azBefore = [&folded](const DirectoryArrangeRow* a, const DirectoryArrangeRow* b) {
    const std::string& fa = folded.at(a);
    const std::string& fb = folded.at(b);
    // Titles such as "Élan" and "elan" fold alike and fall through to the key, which keeps their
    // order fixed.
    if (fa != fb) return text::utf16Less(fa, fb);
    return text::utf16Less(a->key, b->key);
  };
  const auto placeOf = [&position](const DirectoryArrangeRow* row) -> std::optional<std::size_t> {
    const auto found = position.find(row->key);
    if (found == position.end()) return std::nullopt;
    return found->second;
  };

  // Stays 0 for the two automatic sorts, even if some of their rows have a stored position.
  std::size_t unplaced = 0;
  switch (sort) {
    case DirectorySort::recent:
      std::sort(order.begin(), order.end(), recent);
      break;
    case DirectorySort::az:
      folded.reserve(order.size());
      for (const DirectoryArrangeRow* row : order) folded.emplace(row, sortKey(row->title));
      std::sort(order.begin(), order.end(), azBefore);
      break;
    case DirectorySort::manual: {
      // Rows a, b, c, d with positions {c, a} come out as b and d in recent order, then c, a, with
      // 2 unplaced. A stored key that has no row leaves a harmless gap, since only the relative
      // order of places matters.
      const auto split = std::stable_partition(
          order.begin(), order.end(), [&](const DirectoryArrangeRow* r) { return !placeOf(r); });
      unplaced = static_cast<std::size_t>(split - order.begin());
      std::sort(order.begin(), split, recent);
      // The partition put only rows with a place from `split` on, so both dereferences hold. Their
      // keys differ, so no two share a place.
      std::sort(split, order.end(), [&](const DirectoryArrangeRow* a, const DirectoryArrangeRow* b) {
        return *placeOf(a) < *placeOf(b);
      });
      break;
    }
  }

  Ordered result;
  result.unplaced = static_cast<std::int64_t>(unplaced);
  result.rows.reserve(order.size());
  for (const DirectoryArrangeRow* row : order) result.rows.push_back(row->key);

  std::unordered_set<std::string_view> seen;
  bool once = result.rows.size() == rows.size();
  for (const std::string& key : result.rows) once = once && seen.insert(key).second;
  check(ContractKind::postcondition, once, "each row once", kFile, __LINE__);

  bool inOrder = true;
  bool leading = true;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const bool hasPlace = placeOf(order[i]).has_value();
    // Rows before the boundary must lack a place and rows from it on must have one, which the two
    // sides of the comparison test at once.
    if (sort == DirectorySort::manual) leading = leading && (hasPlace == (i >= unplaced));
    if (i == 0) continue;
    const DirectoryArrangeRow* a = order[i - 1];
    const DirectoryArrangeRow* b = order[i];
    switch (sort) {
      // Neighbouring pairs are enough because the order is transitive. Asking that b does not come
      // before a lets equal rows pass.
      case DirectorySort::recent: inOrder = inOrder && !recentBefore(*b, *a); break;
      case DirectorySort::az:
        // Compares the folded titles alone, so the key order among equal titles is not covered by
        // this check.
        inOrder = inOrder && !text::utf16Less(folded.at(b), folded.at(a));
        break;
      case DirectorySort::manual:
        // The pair that straddles the boundary, where i equals `unplaced`, is left out: its two
        // rows belong to runs sorted by different rules.
        if (i < unplaced) {
          inOrder = inOrder && !recentBefore(*b, *a);
        } else if (i > unplaced) {
          inOrder = inOrder && *placeOf(a) < *placeOf(b);
        }
        break;
    }
  }
  check(ContractKind::postcondition, inOrder, "each sort in its order", kFile, __LINE__);
  if (sort != DirectorySort::manual) leading = unplaced == 0;
  check(ContractKind::postcondition, leading, "the unplaced rows lead, in Manual alone", kFile,
        __LINE__);
  return result;
}

DirectoryLayout DirectoryArrange::filteredTo(const std::vector<DirectoryArrangeRow>& rows,
                                             const DirectoryLayout& layout) {
  std::unordered_set<std::string_view> drawable;
  for (const DirectoryArrangeRow& row : rows) {
    if (!row.hidden) drawable.insert(row.key);
  }
  const auto isDrawable = [&drawable](std::string_view key) { return drawable.contains(key); };
  // Drops stored keys of hidden rows and also of rows that are no longer in `rows`.
  DirectoryLayout result = layout.keeping(isDrawable);
  // The count of groups must be unchanged, so a group that loses all its rows still gets a
  // section.
  bool onlyDrawn = result.groups.size() == layout.groups.size() &&
                   std::all_of(result.pinned.begin(), result.pinned.end(), isDrawable);
  for (const DirectoryGroup& group : result.groups) {
    onlyDrawn = onlyDrawn && std::all_of(group.rows.begin(), group.rows.end(), isDrawable);
  }
  check(ContractKind::postcondition, onlyDrawn, "only drawable rows, every group kept", kFile,
        __LINE__);
  return result;
}

std::vector<DirectorySection> DirectoryArrange::arranged(
    const std::vector<DirectoryArrangeRow>& rows, const DirectoryLayout& layout) {
  {
    std::unordered_set<std::string_view> keys;
    bool once = true;
    for (const DirectoryArrangeRow& row : rows) once = once && keys.insert(row.key).second;
    check(ContractKind::precondition, once, "each row once", kFile, __LINE__);
  }
  const DirectoryLayout filtered = filteredTo(rows, layout);
  {
    const DirectoryLayout again = filteredTo(rows, filtered);
    bool same = again.pinned == filtered.pinned && again.groups.size() == filtered.groups.size();
    // The loop condition tests `same` first, so groups are not indexed when the two counts differ.
    for (std::size_t i = 0; same && i < again.groups.size(); ++i) {
      same = again.groups[i].rows == filtered.groups[i].rows;
    }
    check(ContractKind::postcondition, same, "filtering twice is filtering once", kFile,
          __LINE__);
  }

  std::unordered_map<std::string_view, const DirectoryArrangeRow*> drawable;
  for (const DirectoryArrangeRow& row : rows) {
    // With a repeated key the first visible row wins, and the lists below compare addresses with
    // this entry to pass over the others.
    if (!row.hidden) drawable.try_emplace(row.key, &row);
  }
  const std::unordered_set<std::string_view> pinned(filtered.pinned.begin(),
                                                    filtered.pinned.end());
  std::unordered_set<std::string_view> grouped;
  for (const DirectoryGroup& group : filtered.groups) {
    for (const std::string& key : group.rows) {
      // A row both pinned and in a group belongs to the pinned section, so it is not recorded as
      // grouped.
      if (!pinned.contains(key)) grouped.insert(key);
    }
  }

  std::vector<DirectorySection> sections;
  // Pinned rows keep the order stored in the layout. They have no sort and do not go through
  // `ordered`.
  sections.emplace_back(DirectorySectionKey::pinned(), std::nullopt, std::nullopt,
                        filtered.pinned, 0, false);
  for (const DirectoryGroup& group : filtered.groups) {
    std::vector<DirectoryArrangeRow> members;
    for (const std::string& key : group.rows) {
      if (pinned.contains(key)) continue;
      if (const auto found = drawable.find(key); found != drawable.end()) {
        members.push_back(*found->second);
      }
    }
    // Only this group's members are passed, so `unplaced` counts within the group, not over the
    // whole sidebar.
    Ordered order = ordered(members, group.sort, group.positioned);
    sections.emplace_back(DirectorySectionKey::group(group.groupID), group.name, group.sort,
                          std::move(order.rows), order.unplaced, false);
  }

  const bool apart = filtered.agentsApart;
  std::vector<DirectorySectionKey> listKeys{DirectorySectionKey::spaces()};
  if (apart) {
    listKeys.push_back(DirectorySectionKey::people());
    listKeys.push_back(DirectorySectionKey::agents());
  } else {
    listKeys.push_back(DirectorySectionKey::peopleAndAgents());
  }
  // Velto leads whichever list holds the agents, so this choice has to follow the same flag as
  // `listKeys`.
  const DirectorySectionKey veltoList =
      apart ? DirectorySectionKey::agents() : DirectorySectionKey::peopleAndAgents();
  bool sortsStored = true;
  for (const DirectorySectionKey& list : listKeys) {
    // List states come from the layout as given, not the filtered one. Positions of rows that
    // cannot be drawn do no harm, since `ordered` looks places up by row. A list with no stored
    // state gets its default.
    const auto found = std::find_if(layout.lists.begin(), layout.lists.end(),
                                    [&](const DirectoryListState& s) { return s.list == list; });
    const DirectoryListState state =
        found != layout.lists.end() ? *found : DirectoryListState::defaultFor(list);
    std::vector<DirectoryArrangeRow> members;
    for (const DirectoryArrangeRow& row : rows) {
      // The lists take what is left over, so the pinned and grouped sets must be complete before
      // this loop.
      if (row.hidden || pinned.contains(row.key) || grouped.contains(row.key)) continue;
      // The lookup cannot throw: hidden rows were skipped just above, and the key of each other
      // row was entered in the map.
      if (drawable.at(row.key) != &row) continue;  // a repeated key shows once
      if (homeOf(row.kind, apart) == list) members.push_back(row);
    }
    Ordered order = ordered(members, state.sort, state.positioned);
    sections.emplace_back(list, std::nullopt, state.sort, std::move(order.rows), order.unplaced,
                          list == veltoList);
    sortsStored = sortsStored && sections.back().sort == state.sort;
  }

  // Every drawable row shows in exactly one section.
  std::unordered_set<std::string_view> shown;
  bool exact = true;
  for (const DirectorySection& section : sections) {
    for (const std::string& key : section.rows) {
      exact = exact && drawable.contains(key) && shown.insert(key).second;
    }
  }
  // No unknown key and no repeat were found so far, so equal sizes mean that no drawable row is
  // missing either.
  exact = exact && shown.size() == drawable.size();
  check(ContractKind::postcondition, exact,
        "every drawable row in exactly one section, and nothing else", kFile, __LINE__);

  // Sections run pinned, groups, lists. With two groups and agents apart there are 1 + 2 + 3 = 6,
  // so the lists start at index 3.
  const std::size_t firstList = sections.size() - listKeys.size();
  bool builtIns = sections.front().key == DirectorySectionKey::pinned();
  for (std::size_t i = 0; i < listKeys.size(); ++i) {
    builtIns = builtIns && sections[firstList + i].key == listKeys[i];
  }
  builtIns = builtIns && std::count_if(sections.begin(), sections.end(), [](const auto& s) {
                           return s.leadsWithVelto;
                         }) == 1;
  check(ContractKind::postcondition, builtIns,
        "the built-in sections in their order, Velto leading one", kFile, __LINE__);
  for (std::size_t i = 0; i < filtered.groups.size(); ++i) {
    // The offset of 1 steps over the pinned section, after which sections and groups run in the
    // same order.
    sortsStored = sortsStored && sections[1 + i].sort == filtered.groups[i].sort;
  }
  check(ContractKind::postcondition, sortsStored, "each sort its stored one", kFile, __LINE__);
  return sections;
}

}  // namespace velto
