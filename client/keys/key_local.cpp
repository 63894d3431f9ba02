#include "client/keys/key_local.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "client/conversations/velto_time.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kChangerName = 200;
constexpr std::size_t kFolderPath = 1040;
constexpr std::size_t kDevice = 80;
constexpr std::size_t kDetail = 2000;

std::optional<std::string> stringOf(JSONValueRef value) {
  const auto text = value.string();
  if (!text) return std::nullopt;
  return std::string(*text);
}

std::optional<Date> timeOf(JSONValueRef value) {
  const auto text = value.string();
  if (!text) return std::nullopt;
  return VeltoTime::date(*text);
}

bool eachPathOnce(const std::vector<KeyFolder>& folders) {
  std::set<std::string_view> seen;
  return std::all_of(folders.begin(), folders.end(),
                     [&](const KeyFolder& folder) { return seen.insert(folder.path).second; });
}

}  // namespace

std::optional<KeyChanger> KeyChanger::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  const auto name = json["name"].string();
  if (!name) return std::nullopt;
  const std::string_view trimmed = text::trimmed(*name);
  if (trimmed.empty()) return std::nullopt;
  return KeyChanger{json["kind"].string() == std::optional<std::string_view>("agent"),
                    std::string(text::prefixCharacters(trimmed, kChangerName))};
}

std::optional<KeyFolder> KeyFolder::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  const auto path = json["path"].string();
  if (!path || path->empty() || text::characterCount(*path) > kFolderPath) return std::nullopt;
  KeyFolder folder;
  folder.path = std::string(*path);
  folder.foundBy = stringOf(json["foundBy"]);
  if (const auto sessions = json["sessions"].intValue()) folder.sessions = std::max<std::int64_t>(*sessions, 0);
  folder.lastReadAt = timeOf(json["lastReadAt"]);
  folder.state = stringOf(json["state"]);
  const JSONValueRef excluded = json["excluded"];
  if (excluded.object() != nullptr) {
    folder.excluded = true;
    folder.excludedBy = KeyChanger::read(excluded["by"]);
    folder.excludedAt = timeOf(excluded["at"]);
  }
  const JSONValueRef added = json["added"];
  if (added.object() != nullptr) {
    folder.addedBy = KeyChanger::read(added["by"]);
    folder.addedAt = timeOf(added["at"]);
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
  report.source = stringOf(json["source"]);
  if (const auto device = json["device"].string(); device && !device->empty()) {
    report.device = std::string(text::prefixCharacters(*device, kDevice));
  }
  if (const auto id = json["deviceId"].string()) report.deviceID = lowercasedUUID(*id);
  report.at = timeOf(json["at"]);
  report.lastReadAt = timeOf(json["lastReadAt"]);
  report.by = KeyChanger::read(json["by"]);
  if (const auto detail = json["detail"].string(); detail && !text::trimmed(*detail).empty()) {
    report.detail = std::string(text::prefixCharacters(*detail, kDetail));
  }
  std::set<std::string, std::less<>> paths;
  for (const JSONValue& element : JSONValue::readItems(json["folders"], maximumFolders)) {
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
