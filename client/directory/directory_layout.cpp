/*
 * Turns a directory answer into a checked sidebar arrangement and derives edited copies of it.
 * Reading is lenient: the readers drop malformed or repeated entries first, so that the
 * constructors, which report broken rules through check, are handed input in the form they expect.
 * DirectoryLayout::read passes one set of taken row keys through the pinned rows and then through
 * the groups in turn, which is how a row ends up in one place at most. The edits leave their
 * source untouched and build the result through the same constructors, so an edited layout is
 * checked again.
 */
#include "client/directory/directory_layout.h"

#include <algorithm>
#include <unordered_set>

#include "client/core/answer_reading.h"
#include "client/directory/directory_arrange.h"
#include "client/directory/directory_fields.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kFile = "VeltoClient/DirectoryLayout";
constexpr std::size_t kMaxGroupID = 40;
constexpr std::size_t kMaxName = 40;
constexpr std::size_t kMaxVersions = 1000;
constexpr std::size_t kMaxOrderVersions = 2000;
constexpr std::string_view kUntitled = "A conversation";

bool placeable(std::string_view key) { return DirectoryRowKey::isPlaceable(key); }

// The first occurrence of a key fixes its position and later repeats are dropped, so the keys a,
// b, a give a, b. The DirectoryGroup constructor requires such a list without repeats.
std::vector<std::string> readPositioned(JSONValueRef value) {
  std::vector<std::string> keys;
  std::unordered_set<std::string> kept;
  for (const JSONValue& element : reading::items(value, DirectoryArrange::maxOrder)) {
    std::optional<std::string> key = directory_fields::rowKey(element);
    // The set receives a copy of the key, so moving the string into the result afterwards leaves
    // the set intact.
    if (key && kept.insert(*key).second) keys.push_back(std::move(*key));
  }
  return keys;
}

// Entries whose key is a placeable row key and whose value is a version string, at most
// `max` of them, in the order the object's members are walked.
std::map<std::string, std::string> readVersionMap(JSONValueRef value, std::size_t max) {
  std::map<std::string, std::string> out;
  for (const auto& entry : reading::members(value)) {
    // The limit counts accepted entries, so members skipped for a bad key or version do not use it
    // up.
    if (out.size() >= max) break;
    const std::string_view key = entry.key();
    const JSONValue& member = entry.value();
    if (!placeable(key)) continue;
    const std::optional<std::string_view> version = member.string();
    if (!version || !DirectoryLayout::isVersion(*version)) continue;
    // Should a key come up twice, emplace leaves the first version in place.
    out.emplace(std::string(key), std::string(*version));
  }
  return out;
}

// The set holds views into `keys`, which outlives it, so no string is copied. Without
// `needPlaceable` the function tests for repeats alone, as the layout does for the wire names of
// its lists.
bool eachOnce(const std::vector<std::string>& keys, bool needPlaceable) {
  std::unordered_set<std::string_view> seen;
  for (const std::string& key : keys) {
    if (!seen.insert(key).second) return false;
    if (needPlaceable && !placeable(key)) return false;
  }
  return true;
}

// The map already rules out repeated keys, so the form of keys and values is what remains to test.
// An empty map passes.
bool versionsByKey(const std::map<std::string, std::string>& map) {
  return std::all_of(map.begin(), map.end(), [](const auto& entry) {
    return placeable(entry.first) && DirectoryLayout::isVersion(entry.second);
  });
}

// Looser than isVersion: leading zeros and a twentieth digit are allowed here, so "0012" is a
// token part without being a version. A lone "-" passes, an empty part does not.
bool isTokenPart(std::string_view part) {
  if (part == "-") return true;
  if (part.empty() || part.size() > 20) return false;
  return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// ---------------------------------------------------------------------------------------
// DirectoryGroup

DirectoryGroup::DirectoryGroup(std::string groupID_, std::string name_,
                               std::vector<std::string> rows_,
                               std::optional<std::string> version_, DirectorySort sort_,
                               std::vector<std::string> positioned_,
                               std::map<std::string, std::string> orderVersions_)
    : groupID(std::move(groupID_)),
      name(std::move(name_)),
      rows(std::move(rows_)),
      version(std::move(version_)),
      sort(sort_),
      positioned(std::move(positioned_)),
      orderVersions(std::move(orderVersions_)) {
  // The checks read the members because the parameters have been moved from by now. They do not
  // ask that positioned keys or order versions belong to `rows`; holding is the place that cuts
  // them to the rows.
  check(ContractKind::precondition, reading::hasCharacters(groupID, 1, kMaxGroupID),
        "a group, by its id", kFile, __LINE__);
  check(ContractKind::precondition, reading::hasCharacters(name, 1, kMaxName),
        "a name of 1 to 40 characters", kFile, __LINE__);
  check(ContractKind::precondition, eachOnce(rows, true), "each row once, by its key", kFile,
        __LINE__);
  // A group without a version is valid; a version that is present must have the strict form.
  check(ContractKind::precondition, !version || DirectoryLayout::isVersion(*version),
        "a version, in its digits", kFile, __LINE__);
  check(ContractKind::precondition, eachOnce(positioned, true),
        "each placed key once, a row key", kFile, __LINE__);
  check(ContractKind::precondition, versionsByKey(orderVersions),
        "order versions by row key, in their digits", kFile, __LINE__);
}

DirectoryGroup DirectoryGroup::holding(std::vector<std::string> newRows) const {
  // This set copies the keys, so it stays usable after `newRows` is moved into the new group
  // below. Rows a, b, c with positioned c, a, held to c and d, keep just c as positioned; d joins
  // the rows with no position or version.
  const std::unordered_set<std::string> among(newRows.begin(), newRows.end());
  std::vector<std::string> keptPositioned;
  for (const std::string& key : positioned) {
    if (among.contains(key)) keptPositioned.push_back(key);
  }
  std::map<std::string, std::string> keptVersions;
  for (const auto& [key, value] : orderVersions) {
    if (among.contains(key)) keptVersions.emplace(key, value);
  }
  DirectoryGroup group(groupID, name, std::move(newRows), version, sort,
                       std::move(keptPositioned), std::move(keptVersions));
  // The test runs on the finished group, not on the two cut collections, which are moved from by
  // then.
  const bool inRows =
      std::all_of(group.positioned.begin(), group.positioned.end(),
                  [&](const std::string& k) { return among.contains(k); }) &&
      std::all_of(group.orderVersions.begin(), group.orderVersions.end(),
                  [&](const auto& e) { return among.contains(e.first); });
  check(ContractKind::postcondition, inRows, "each placed key one of its rows", kFile,
        __LINE__);
  return group;
}

DirectoryGroup DirectoryGroup::named(std::string newName) const {
  // Tested before the name is moved into the constructor, which applies the same rule to its own
  // copy.
  check(ContractKind::precondition, reading::hasCharacters(newName, 1, kMaxName),
        "a name of 1 to 40 characters", kFile, __LINE__);
  return DirectoryGroup(groupID, std::move(newName), rows, version, sort, positioned,
                        orderVersions);
}

// Id and name are settled before a key enters `taken`, so a group refused for either claims no
// rows and leaves them free for a later group.
std::optional<DirectoryGroup> DirectoryGroup::read(JSONValueRef value,
                                                   std::set<std::string>& taken) {
  std::optional<std::string> id = reading::displayText(value["groupId"], kMaxGroupID);
  if (!id) return std::nullopt;
  std::optional<std::string> name = reading::cutDisplayText(value["name"], kMaxName);
  if (!name) return std::nullopt;

  std::vector<std::string> rows;
  if (value["rows"].array() != nullptr) {
    for (const JSONValue& element : reading::items(value["rows"])) {
      std::optional<std::string> key = directory_fields::rowKey(element);
      // A key claimed earlier, by the pinned rows, another group or this one, is skipped without
      // refusing the group. If a is pinned and the answer lists a, b, b here, the group gets b
      // once.
      if (key && taken.insert(*key).second) rows.push_back(std::move(*key));
    }
  }
  std::optional<std::string> version = JSONValue::readText(value["version"]);
  // A malformed version counts as absent; the group itself is kept.
  if (version && !DirectoryLayout::isVersion(*version)) version.reset();
  DirectorySort sort = DirectorySort::recent;
  // The words are matched exactly, and an unknown or missing one leaves the sort at recent.
  if (const std::optional<std::string_view> word = value["sort"].string()) {
    if (*word == "az") sort = DirectorySort::az;
    if (*word == "manual") sort = DirectorySort::manual;
  }
  return DirectoryGroup(std::move(*id), std::move(*name), std::move(rows), std::move(version), sort,
                        readPositioned(value["positioned"]),
                        readVersionMap(value["orderVersions"], kMaxOrderVersions));
}

// ---------------------------------------------------------------------------------------
// DirectoryLayout

DirectoryLayout::DirectoryLayout() : DirectoryLayout({}, {}, {}, {}, false, false) {}

// `lists_` is the one collection not moved straight into its member: the body rebuilds it in the
// built-in order. The other collections are stored as given, even when a check reports them.
DirectoryLayout::DirectoryLayout(std::vector<std::string> pinned_,
                                 std::vector<DirectoryGroup> groups_,
                                 std::map<std::string, std::string> versions_,
                                 std::vector<DirectoryListState> lists_, bool agentsApart_,
                                 bool orgsApart_)
    : pinned(std::move(pinned_)),
      groups(std::move(groups_)),
      versions(std::move(versions_)),
      agentsApart(agentsApart_),
      orgsApart(orgsApart_) {
  check(ContractKind::precondition, std::all_of(pinned.begin(), pinned.end(), placeable),
        "pinned rows, by their keys", kFile, __LINE__);
  {
    // The views point into the members, which do not change while the set lives. After the first
    // repeat `once` stays false and short-circuits the later inserts.
    std::unordered_set<std::string_view> ids;
    bool once = true;
    for (const DirectoryGroup& group : groups) once = once && ids.insert(group.groupID).second;
    check(ContractKind::precondition, once, "each group once", kFile, __LINE__);
  }
  {
    // One set spans the pinned rows and the rows of the groups, so a key repeated within a group,
    // shared by two groups or both pinned and grouped breaks the rule.
    std::unordered_set<std::string_view> rows;
    bool once = true;
    for (const std::string& key : pinned) once = once && rows.insert(key).second;
    for (const DirectoryGroup& group : groups) {
      for (const std::string& key : group.rows) once = once && rows.insert(key).second;
    }
    check(ContractKind::precondition, once, "each row placed once", kFile, __LINE__);
  }
  check(ContractKind::precondition, versions.size() <= kMaxVersions && versionsByKey(versions),
        "versions by row key, in their digits", kFile, __LINE__);
  {
    // Lists are compared by wire name. Those names are not row keys, so the placeable test is
    // switched off.
    std::vector<std::string> keys;
    for (const DirectoryListState& state : lists_) keys.push_back(state.list.wire());
    check(ContractKind::precondition, eachOnce(keys, false), "each list once", kFile,
          __LINE__);
  }
  // Walking the built-in lists rather than the given ones makes the given order irrelevant and
  // fills gaps with defaults. If just the second list is given, the result is default, given,
  // default, default. For a list given twice, the first one is taken.
  for (const DirectorySectionKey& key : DirectorySectionKey::lists()) {
    const auto found = std::find_if(lists_.begin(), lists_.end(),
                                    [&](const DirectoryListState& s) { return s.list == key; });
    lists.push_back(found != lists_.end() ? *found : DirectoryListState::defaultFor(key));
  }
  bool inOrder = lists.size() == DirectorySectionKey::lists().size();
  for (std::size_t i = 0; inOrder && i < lists.size(); ++i) {
    inOrder = lists[i].list == DirectorySectionKey::lists()[i];
  }
  check(ContractKind::postcondition, inOrder, "every list, in its order", kFile, __LINE__);
}

DirectoryLayout DirectoryLayout::read(JSONValueRef value) {
  // Shared by the pinned rows and the groups. Pinned rows are read first, so a key that appears in
  // both places stays pinned and is left out of the group; swapping the two steps would reverse
  // that.
  std::set<std::string> taken;
  std::vector<std::string> pinned;
  if (value["pinned"].array() != nullptr) {
    for (const JSONValue& element : reading::items(value["pinned"])) {
      std::optional<std::string> key = directory_fields::rowKey(element);
      if (key && taken.insert(*key).second) pinned.push_back(std::move(*key));
    }
  }

  std::vector<DirectoryGroup> groups;
  if (value["groups"].array() != nullptr) {
    std::set<std::string> seen;
    for (const JSONValue& element : reading::items(value["groups"])) {
      const auto* object = element.object();
      if (object == nullptr || object->empty()) continue;
      // The id is read ahead of DirectoryGroup::read so that a repeated group is skipped before
      // its rows enter `taken`. An id counts as seen even when its group is then refused for lack
      // of a name, so a later element with the same id is skipped too.
      const std::optional<std::string> id = reading::displayText(element["groupId"], kMaxGroupID);
      if (!id || !seen.insert(*id).second) continue;
      if (std::optional<DirectoryGroup> group = DirectoryGroup::read(element, taken)) {
        groups.push_back(std::move(*group));
      }
    }
  }

  // Bounded by the same limit that the constructor checks.
  std::map<std::string, std::string> versions = readVersionMap(value["versions"], kMaxVersions);

  std::vector<DirectoryListState> lists;
  if (value["lists"].array() != nullptr) {
    for (const JSONValue& element : reading::items(value["lists"])) {
      const auto* object = element.object();
      if (object == nullptr || object->empty()) continue;
      const std::optional<std::string_view> wire = element["list"].string();
      if (!wire) continue;
      const std::optional<DirectorySectionKey> key = DirectorySectionKey::fromWire(*wire);
      // A known wire name that is not a built-in list is skipped, since the constructor looks up
      // built-in lists alone.
      if (!key || !key->isList()) continue;
      // The first usable element for a list wins; later ones are ignored whole, with their sort
      // and versions.
      if (std::any_of(lists.begin(), lists.end(),
                      [&](const DirectoryListState& s) { return s.list == *key; })) {
        continue;
      }
      std::vector<std::string> positioned = readPositioned(element["positioned"]);
      // Keys that do not fit this list are removed, and the remaining ones keep their relative
      // order.
      std::erase_if(positioned,
                    [&](const std::string& k) { return !DirectoryArrange::fits(*key, k); });
      DirectorySort sort = DirectorySort::recent;
      if (const std::optional<std::string_view> word = element["sort"].string()) {
        sort = fromRawValue<DirectorySort>(*word).value_or(DirectorySort::recent);
      }
      lists.emplace_back(*key, sort, std::move(positioned),
                         readVersionMap(element["orderVersions"], kMaxOrderVersions));
    }
  }
  // `lists` may be short, empty or out of order here; the constructor completes and orders it.
  return DirectoryLayout(std::move(pinned), std::move(groups), std::move(versions),
                         std::move(lists), reading::flag(value["agentsApart"]),
                         reading::flag(value["orgsApart"]));
}

// Refusing leading zeros gives each number one spelling, so versions can be compared as plain
// strings: "0" and "10" pass, "00" and "010" do not. Nineteen digits can exceed a signed 64-bit
// integer, so keep versions as text.
bool DirectoryLayout::isVersion(std::string_view text) {
  if (text.empty() || text.size() > 19) return false;
  if (text.size() > 1 && text.front() == '0') return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool DirectoryLayout::isToken(std::string_view text) {
  // 41 is two parts of 20 characters and the colon.
  if (text.size() > 41) return false;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  // The split is at the first colon, so a second one lands in the right part and fails the digit
  // test. "12:7" and "-:-" pass; "12:" and "1:2:3" do not.
  return isTokenPart(text.substr(0, colon)) && isTokenPart(text.substr(colon + 1));
}

std::optional<std::string> DirectoryLayout::placePart(std::string_view token) {
  if (!isToken(token)) return std::nullopt;
  // isToken has already found a colon, so find cannot fail here. "12:7" gives "12" and "-:7" gives
  // none.
  const std::string_view part = token.substr(0, token.find(':'));
  // Only a version is a place: "-" names none, and a part with a leading zero ("007") is
  // digits but no version.
  std::optional<std::string> place;
  if (isVersion(part)) place = std::string(part);
  check(ContractKind::postcondition, !place || isVersion(*place), "a version, or none", kFile,
        __LINE__);
  return place;
}

std::set<std::string> DirectoryLayout::placed() const {
  // The set gives the keys in sorted order, so the drawn order of pinned rows and groups is lost.
  std::set<std::string> keys(pinned.begin(), pinned.end());
  for (const DirectoryGroup& group : groups) keys.insert(group.rows.begin(), group.rows.end());
  return keys;
}

// Returns a copy, so changing the result leaves the layout as it was. Pinned rows are not
// searched: a pinned key outside the groups gives none.
std::optional<DirectoryGroup> DirectoryLayout::groupOf(std::string_view key) const {
  for (const DirectoryGroup& group : groups) {
    if (std::find(group.rows.begin(), group.rows.end(), key) != group.rows.end()) {
      check(ContractKind::postcondition, true, "the row's group", kFile, __LINE__);
      return group;
    }
  }
  return std::nullopt;
}

// Versions and lists are carried over whole, including entries for rows that are no longer placed.
// The constructor checks the new rows, so moving a row means taking it out of its old place as
// well as adding it to the new one.
DirectoryLayout DirectoryLayout::with(std::vector<std::string> newPinned,
                                      std::vector<DirectoryGroup> newGroups) const {
  return DirectoryLayout(std::move(newPinned), std::move(newGroups), versions, lists,
                         agentsApart, orgsApart);
}

DirectoryLayout DirectoryLayout::keeping(
    const std::function<bool(std::string_view)>& test) const {
  std::vector<std::string> keptPinned;
  for (const std::string& key : pinned) {
    if (test(key)) keptPinned.push_back(key);
  }
  std::vector<DirectoryGroup> keptGroups;
  keptGroups.reserve(groups.size());
  for (const DirectoryGroup& group : groups) {
    DirectoryGroup cut = group;
    // Just the rows are cut. Unlike holding, this leaves `positioned` and `orderVersions`
    // untouched, so they may name keys that failed `test`. A group left without rows stays in the
    // layout.
    std::erase_if(cut.rows, [&](const std::string& key) { return !test(key); });
    keptGroups.push_back(std::move(cut));
  }
  DirectoryLayout result(std::move(keptPinned), std::move(keptGroups), versions, lists,
                         agentsApart, orgsApart);
  // Groups are compared by id at the same index, so the test covers their order as well as their
  // number.
  bool same = result.groups.size() == groups.size() && result.versions == versions &&
              result.lists == lists;
  for (std::size_t i = 0; same && i < groups.size(); ++i) {
    same = result.groups[i].groupID == groups[i].groupID;
  }
  check(ContractKind::postcondition, same, "the same groups, versions and lists", kFile,
        __LINE__);
  return result;
}

// ---------------------------------------------------------------------------------------
// DirectoryPlaceable

DirectoryPlaceable::DirectoryPlaceable(std::string rowKey_, DirectoryRowKey::Kind kind_,
                                       std::string title_,
                                       std::optional<std::string> conversationID_, bool muted_,
                                       bool hidden_, bool unread_, bool pinned_,
                                       std::optional<std::string> groupID_,
                                       std::optional<Date> at_,
                                       std::optional<DirectorySectionKey> home_)
    : rowKey(std::move(rowKey_)),
      kind(kind_),
      title(std::move(title_)),
      conversationID(std::move(conversationID_)),
      muted(muted_),
      hidden(hidden_),
      unread(unread_),
      pinned(pinned_),
      groupID(std::move(groupID_)),
      at(at_),
      home(std::move(home_)) {
  // The kind is stored beside the key although the key implies it, so the two must agree. A key
  // with no kind fails as well.
  check(ContractKind::precondition,
        placeable(rowKey) && DirectoryRowKey::kind(rowKey) == kind, "a row by its key", kFile,
        __LINE__);
  check(ContractKind::precondition, !title.empty(), "a title", kFile, __LINE__);
  // The reader meets this rule by ignoring the group id of a pinned row.
  check(ContractKind::precondition, !(pinned && groupID), "pinned or in a group, not both",
        kFile, __LINE__);
  check(ContractKind::precondition, !home || home->isList(), "a built-in list", kFile,
        __LINE__);
}

std::optional<DirectoryPlaceable> DirectoryPlaceable::read(JSONValueRef value) {
  const auto* object = value.object();
  if (object == nullptr || object->empty()) return std::nullopt;
  std::optional<std::string> key = directory_fields::rowKey(value["rowKey"]);
  if (!key) return std::nullopt;
  const std::optional<DirectoryRowKey::Kind> kind = DirectoryRowKey::kind(*key);
  if (!kind) return std::nullopt;

  // Read ahead of the group id because it decides whether that id is looked at.
  const bool pinned = reading::flag(value["pinned"]);
  // A title that cannot be read gets the fallback text, so the row is still shown as placeable
  // instead of being refused.
  std::string title = JSONValue::readText(value["title"]).value_or(std::string(kUntitled));
  std::optional<std::string> conversation =
      directory_fields::conversationID(value["conversationId"]);
  std::optional<std::string> group;
  if (!pinned) group = reading::displayText(value["groupId"], kMaxGroupID);
  const std::optional<Date> at = reading::time(value["at"]);
  std::optional<DirectorySectionKey> home;
  if (const std::optional<std::string_view> wire = value["home"].string()) {
    home = DirectorySectionKey::fromWire(*wire);
    // An unknown home, or one that is not a built-in list, becomes none and the row is kept.
    if (home && !home->isList()) home.reset();
  }
  return DirectoryPlaceable(std::move(*key), *kind, std::move(title), std::move(conversation),
                            reading::flag(value["muted"]), reading::flag(value["hidden"]),
                            reading::flag(value["unread"]), pinned, std::move(group), at,
                            std::move(home));
}

}  // namespace velto
