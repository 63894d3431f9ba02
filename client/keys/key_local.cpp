/*
 * Reads the report of a computer's folder key out of loosely shaped JSON, giving none instead of
 * failing when a required part is absent or of the wrong type. KeyLocal::read hands each folder
 * element to KeyFolder::read, and both pass the nested "by" objects to KeyChanger::read. An
 * optional part that does not read leaves its own field empty without losing the value around it.
 */
#include "client/keys/key_local.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kChangerName = 200;
constexpr std::size_t kFolderPath = 1040;
constexpr std::size_t kDevice = 80;
constexpr std::size_t kDetail = 2000;

// The set holds views into the folders' own paths, so it serves only while the vector is
// unchanged; the scan stops at the first repeat.
bool eachPathOnce(const std::vector<KeyFolder>& folders) {
  std::set<std::string_view> seen;
  return std::all_of(folders.begin(), folders.end(),
                     [&](const KeyFolder& folder) { return seen.insert(folder.path).second; });
}

}  // namespace

std::optional<KeyChanger> KeyChanger::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto name = reading::cutTrimmedText(json["name"], kChangerName);
  if (!name) return std::nullopt;
  // A missing or non-string "kind" is an empty optional, unequal to "agent", so it reads as a
  // person.
  return KeyChanger{json["kind"].string() == std::optional<std::string_view>("agent"),
                    std::move(*name)};
}

std::optional<KeyFolder> KeyFolder::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  // An over-long path drops the folder and is not cut, since a shortened path would name a
  // different folder.
  auto path = reading::stringOfLength(json["path"], 1, kFolderPath);
  if (!path) return std::nullopt;
  KeyFolder folder;
  folder.path = std::move(*path);
  folder.foundBy = reading::string(json["foundBy"]);
  // A count of -3 is kept as 0, while a missing count stays absent.
  if (const auto sessions = json["sessions"].intValue()) folder.sessions = std::max<std::int64_t>(*sessions, 0);
  folder.lastReadAt = reading::time(json["lastReadAt"]);
  folder.state = reading::string(json["state"]);
  const JSONValueRef excluded = json["excluded"];
  if (excluded.object() != nullptr) {
    folder.excluded = true;
    folder.excludedBy = KeyChanger::read(excluded["by"]);
    folder.excludedAt = reading::time(excluded["at"]);
  }
  const JSONValueRef added = json["added"];
  if (added.object() != nullptr) {
    folder.addedBy = KeyChanger::read(added["by"]);
    folder.addedAt = reading::time(added["at"]);
  }
  return folder;
}

std::optional<KeyLocal> KeyLocal::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  const auto healthText = json["health"].string();
  const auto health = healthText ? fromRawValue<Health>(*healthText) : std::nullopt;
  if (!health) return std::nullopt;
  KeyLocal report;
  report.health = *health;
  report.source = reading::string(json["source"]);
  if (auto device = reading::stringOfLength(json["device"], 1, reading::kAnyLength)) {
    report.device = reading::cut(std::move(*device), kDevice);
  }
  if (const auto id = json["deviceId"].string()) report.deviceID = lowercasedUUID(*id);
  report.at = reading::time(json["at"]);
  report.lastReadAt = reading::time(json["lastReadAt"]);
  report.by = KeyChanger::read(json["by"]);
  if (auto detail = reading::sentText(json["detail"])) {
    report.detail = reading::cut(std::move(*detail), kDetail);
  }
  // The set owns copies of the paths because each folder is moved into the report right after its
  // path is inserted.
  std::set<std::string, std::less<>> paths;
  // The bound applies to elements before they are read: if 20 of the first 500 are unreadable or
  // repeated, 480 folders remain and no later element fills their places.
  for (const JSONValue& element : reading::items(json["folders"], maximumFolders)) {
    auto folder = KeyFolder::read(element);
    if (folder && paths.insert(folder->path).second) report.folders.push_back(std::move(*folder));
  }
  report.honours = json["honours"].boolValue() == std::optional<bool>(true);
  report.mine = json["mine"].boolValue() == std::optional<bool>(true);
  VELTO_POST(report.folders.size() <= static_cast<std::size_t>(maximumFolders) &&
                 eachPathOnce(report.folders),
             "each folder once");
  return report;
}

}  // namespace velto
