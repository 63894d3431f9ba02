/*
 * Turns section names and section objects into checked values, and keys back into names.
 * DirectorySection::read resolves the name through DirectorySectionKey::fromWire, filters and caps
 * the remaining fields, then calls the constructor, whose checks test what the reader has just
 * arranged. The constructors report a broken rule through check and repair nothing, so code that
 * builds these values directly must keep the rules itself.
 */
#include "client/directory/directory_section.h"

#include <regex>
#include <set>
#include <unordered_set>

#include "client/core/answer_reading.h"
#include "client/directory/directory_arrange.h"
#include "client/directory/directory_layout.h"
#include "client/directory/directory_row_key.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kFile = "VeltoClient/DirectoryArrange";
constexpr std::string_view kGroupPrefix = "group:";
constexpr std::size_t kMaxGroupID = 40;
constexpr std::size_t kMaxName = 40;

// Plain range tests do not depend on the locale, and a negative char, such as a byte of a UTF-8
// sequence, simply fails them.
bool isASCIIAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

const std::array<DirectorySectionKey, 4>& DirectorySectionKey::lists() {
  // Built on the first call and kept until the program ends, so callers may hold the returned
  // reference.
  static const std::array<DirectorySectionKey, 4> keys{spaces(), peopleAndAgents(), people(),
                                                       agents()};
  return keys;
}

std::optional<DirectorySectionKey> DirectorySectionKey::fromWire(std::string_view wire) {
  std::optional<DirectorySectionKey> key;
  if (wire == "pinned") {
    key = pinned();
  } else if (wire == "spaces") {
    key = spaces();
  } else if (wire == "people_and_agents") {
    key = peopleAndAgents();
  } else if (wire == "people") {
    key = people();
  } else if (wire == "agents") {
    key = agents();
  } else if (wire.starts_with(kGroupPrefix)) {
    // Every accepted character is one ASCII byte, so bytes count characters here.
    const std::string_view id = wire.substr(kGroupPrefix.size());
    // "group:" alone leaves an empty id and is refused, "group:a1" gives the id a1, and
    // "group:a-1" fails at the hyphen.
    bool ok = !id.empty() && id.size() <= kMaxGroupID;
    for (const char c : id) ok = ok && isASCIIAlnum(c);
    if (ok) key = group(std::string(id));
  }
  if (key) {
    // The names are spelled out both here and in wire(); this catches a name changed in one place
    // but not in the other.
    check(ContractKind::postcondition, key->wire() == wire, "the key names itself", kFile,
          __LINE__);
  }
  return key;
}

std::string DirectorySectionKey::wire() const {
  switch (case_) {
    case Case::group: return std::string(kGroupPrefix) + id_;
    case Case::pinned: return "pinned";
    case Case::spaces: return "spaces";
    case Case::peopleAndAgents: return "people_and_agents";
    case Case::people: return "people";
    case Case::agents: return "agents";
  }
  return {};
}

bool DirectorySectionKey::isList() const {
  return case_ == Case::spaces || case_ == Case::peopleAndAgents || case_ == Case::people ||
         case_ == Case::agents;
}

std::optional<std::string> DirectorySectionKey::groupID() const {
  if (case_ == Case::group) return id_;
  return std::nullopt;
}

DirectoryListState::DirectoryListState(DirectorySectionKey list_, DirectorySort sort_,
                                       std::vector<std::string> positioned_,
                                       std::map<std::string, std::string> orderVersions_)
    : list(std::move(list_)),
      sort(sort_),
      positioned(std::move(positioned_)),
      orderVersions(std::move(orderVersions_)) {
  // The checks read the members, since the parameters with a trailing underscore have been moved
  // from by now.
  check(ContractKind::precondition, list.isList(), "a built-in list", kFile, __LINE__);
  // The set holds views into positioned, which must not change while the loop runs. After the
  // first bad or repeated key the short circuit skips the tests for the rest.
  std::unordered_set<std::string_view> seen;
  bool placed = true;
  for (const std::string& key : positioned) {
    placed = placed && DirectoryRowKey::isPlaceable(key) && seen.insert(key).second;
  }
  check(ContractKind::precondition, placed, "each placed key once, a row key", kFile, __LINE__);
  bool versions = true;
  // A version may belong to a key that is not in positioned; only the form of key and version is
  // tested.
  for (const auto& [key, version] : orderVersions) {
    versions = versions && DirectoryRowKey::isPlaceable(key) && DirectoryLayout::isVersion(version);
  }
  check(ContractKind::precondition, versions, "versions by row key, in their digits", kFile,
        __LINE__);
}

DirectoryListState DirectoryListState::defaultFor(DirectorySectionKey list) {
  return DirectoryListState(std::move(list), DirectorySort::recent, {}, {});
}

DirectorySection::DirectorySection(DirectorySectionKey key_, std::optional<std::string> name_,
                                   std::optional<DirectorySort> sort_,
                                   std::vector<std::string> rows_, std::int64_t unplaced_,
                                   bool leadsWithVelto_)
    : key(std::move(key_)),
      name(std::move(name_)),
      sort(sort_),
      rows(std::move(rows_)),
      unplaced(unplaced_),
      leadsWithVelto(leadsWithVelto_) {
  std::unordered_set<std::string_view> seen;
  bool once = true;
  for (const std::string& row : rows) once = once && seen.insert(row).second;
  check(ContractKind::precondition, once, "each row once", kFile, __LINE__);
  // With three rows, 0 to 3 pass. The sign is tested before the cast to unsigned.
  check(ContractKind::precondition,
        unplaced >= 0 && static_cast<std::uint64_t>(unplaced) <= rows.size(),
        "unplaced rows among its rows", kFile, __LINE__);
}

std::optional<DirectorySection> DirectorySection::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  const std::optional<std::string> wire = JSONValue::readText(value["section"]);
  if (!wire) return std::nullopt;
  std::optional<DirectorySectionKey> key = DirectorySectionKey::fromWire(*wire);
  if (!key) return std::nullopt;

  std::vector<std::string> rows;
  // A missing rows array gives a section without rows, not a refusal.
  if (value["rows"].array() != nullptr) {
    // The set owns copies because rows can move its strings as it grows, and a view of a short
    // string would then dangle.
    std::unordered_set<std::string> kept;
    for (const JSONValue& element : reading::items(value["rows"], DirectoryArrange::maxOrder)) {
      std::optional<std::string> row =
          reading::stringOfLength(element, 1, DirectoryRowKey::maxKey);
      if (!row) continue;
      // Archivable keys are accepted here too, unlike in DirectoryListState::positioned, which
      // takes placeable keys only.
      if (!DirectoryRowKey::isPlaceable(*row) && !DirectoryRowKey::isArchivable(*row)) continue;
      // The first of several equal rows keeps its place. The copy must enter the set before the
      // string is moved into rows.
      if (!kept.insert(*row).second) continue;
      rows.push_back(std::move(*row));
    }
  }

  std::optional<std::string> name = reading::cutDisplayText(value["name"], kMaxName);

  std::optional<DirectorySort> sort;
  // A missing sort stays none, while an unknown word becomes recent.
  if (const std::optional<std::string_view> word = value["sort"].string()) {
    sort = fromRawValue<DirectorySort>(*word).value_or(DirectorySort::recent);
  }

  std::int64_t unplaced = reading::countOrDigits(value["unplaced"]);
  // Capped after filtering, because dropped rows lower the limit: if ten rows arrive, seven are
  // kept and unplaced says 9, it becomes 7.
  if (static_cast<std::uint64_t>(unplaced) > rows.size()) {
    unplaced = static_cast<std::int64_t>(rows.size());
  }
  const bool velto = reading::flag(value["velto"]);
  return DirectorySection(std::move(*key), std::move(name), sort, std::move(rows), unplaced,
                          velto);
}

}  // namespace velto
