#include "client/directory/directory_section.h"

#include <regex>
#include <set>
#include <unordered_set>

#include "client/core/text.h"
#include "client/directory/directory_arrange.h"
#include "client/directory/directory_row_key.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kFile = "VeltoClient/DirectoryArrange";
constexpr std::string_view kGroupPrefix = "group:";
constexpr std::size_t kMaxGroupID = 40;
constexpr std::size_t kMaxName = 40;
constexpr std::size_t kMaxVersion = 19;

bool isASCIIAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Whether `text` is a version: "0" or digits without a leading zero, at most 19 of them.
bool isVersion(std::string_view text) {
  if (text.empty() || text.size() > kMaxVersion) return false;
  if (text.size() > 1 && text.front() == '0') return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

const std::array<DirectorySectionKey, 4>& DirectorySectionKey::lists() {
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
    bool ok = !id.empty() && id.size() <= kMaxGroupID;
    for (const char c : id) ok = ok && isASCIIAlnum(c);
    if (ok) key = group(std::string(id));
  }
  if (key) {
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
  check(ContractKind::precondition, list.isList(), "a built-in list", kFile, __LINE__);
  std::unordered_set<std::string_view> seen;
  bool placed = true;
  for (const std::string& key : positioned) {
    placed = placed && DirectoryRowKey::isPlaceable(key) && seen.insert(key).second;
  }
  check(ContractKind::precondition, placed, "each placed key once, a row key", kFile, __LINE__);
  bool versions = true;
  for (const auto& [key, version] : orderVersions) {
    versions = versions && DirectoryRowKey::isPlaceable(key) && isVersion(version);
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
  if (const auto* items = value["rows"].array()) {
    std::unordered_set<std::string_view> kept;
    const std::size_t count = std::min(items->size(), DirectoryArrange::maxOrder);
    for (std::size_t i = 0; i < count; ++i) {
      const std::optional<std::string_view> row = (*items)[i].string();
      if (!row || row->size() > 4 * DirectoryRowKey::maxKey ||
          text::characterCount(*row) > DirectoryRowKey::maxKey) {
        continue;
      }
      if (!DirectoryRowKey::isPlaceable(*row) && !DirectoryRowKey::isArchivable(*row)) continue;
      if (!kept.insert(*row).second) continue;
      rows.emplace_back(*row);
    }
  }

  std::optional<std::string> name;
  if (std::optional<std::string> text = JSONValue::readText(value["name"])) {
    std::string cut(text::prefixCharacters(*text, kMaxName));
    if (!cut.empty()) name = std::move(cut);
  }

  std::optional<DirectorySort> sort;
  if (const std::optional<std::string_view> word = value["sort"].string()) {
    sort = fromRawValue<DirectorySort>(*word).value_or(DirectorySort::recent);
  }

  std::int64_t unplaced = JSONValue::readInt(value["unplaced"]).value_or(0);
  if (unplaced < 0) unplaced = 0;
  if (static_cast<std::uint64_t>(unplaced) > rows.size()) {
    unplaced = static_cast<std::int64_t>(rows.size());
  }
  const bool velto = value["velto"].boolValue().value_or(false);
  return DirectorySection(std::move(*key), std::move(name), sort, std::move(rows), unplaced,
                          velto);
}

}  // namespace velto
