#include "client/agents/computer_connection.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kName = 200;
constexpr std::size_t kUse = 80;
constexpr std::int64_t kKeyIDElements = 200;
constexpr std::size_t kKeyID = 64;
constexpr std::int64_t kComputers = 100;

bool eachOnce(const std::vector<std::string>& ids) {
  std::set<std::string_view> seen;
  return std::all_of(ids.begin(), ids.end(),
                     [&](const std::string& id) { return seen.insert(id).second; });
}

std::vector<std::string> keyIDsOf(JSONValueRef value) {
  std::vector<std::string> ids;
  std::set<std::string, std::less<>> seen;
  for (const JSONValue& element : JSONValue::readItems(value, kKeyIDElements)) {
    auto id = JSONValue::readText(element);
    if (!id || text::characterCount(*id) > kKeyID) continue;
    if (seen.insert(*id).second) ids.push_back(std::move(*id));
  }
  return ids;
}

}  // namespace

ComputerConnection::ComputerConnection(std::string device, std::string name, std::string line,
                                       ConnectionStatus status, std::string use,
                                       std::optional<std::string> path,
                                       std::vector<std::string> keyIDs)
    : device(std::move(device)),
      name(std::move(name)),
      line(std::move(line)),
      status(std::move(status)),
      use(std::move(use)),
      path(std::move(path)),
      keyIDs(std::move(keyIDs)) {
  VELTO_PRE(!this->device.empty() && !this->name.empty(), "a computer by its device and name");
  VELTO_PRE(eachOnce(this->keyIDs), "each key once");
}

std::optional<ComputerConnection> ComputerConnection::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto device = connection_reading::textOfAtMost(json["device"], kName);
  auto name = connection_reading::textOfAtMost(json["name"], kName);
  auto status = ConnectionStatus::read(json["status"]);
  if (!device || !name || !status) return std::nullopt;
  auto keyIDs = keyIDsOf(json["keyIds"]);
  auto use = connection_reading::textOfAtMost(json["use"], kUse);
  auto path = JSONValue::readText(json["path"]);
  if (path && !ConnectionFix::isSitePath(*path)) path.reset();
  return ComputerConnection(std::move(*device), std::move(*name),
                            connection_reading::lineOf(json["line"]), std::move(*status),
                            use.value_or(std::string(defaultUse)), std::move(path),
                            std::move(keyIDs));
}

std::optional<std::vector<ComputerConnection>> ComputerConnection::list(JSONValueRef json) {
  if (json.array() == nullptr) return std::nullopt;
  std::vector<ComputerConnection> computers;
  std::set<std::string, std::less<>> devices;
  for (const JSONValue& element : JSONValue::readItems(json, kComputers)) {
    auto computer = read(element);
    if (computer && devices.insert(computer->device).second) {
      computers.push_back(std::move(*computer));
    }
  }
  return computers;
}

}  // namespace velto
