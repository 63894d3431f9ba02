/*
 * Turns a keys listing into checked values. The list reader hands each array element to the
 * single-computer reader, which gathers the fields and passes them to the constructor, where two
 * preconditions are checked. Nameless computers and repeated key ids are therefore dropped before
 * construction. Device, name and status can refuse a computer; its other fields fall back to a
 * default, an empty value or none.
 */
#include "client/agents/computer_connection.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kName = 200;
constexpr std::size_t kLine = 300;
constexpr std::size_t kUse = 80;
constexpr std::size_t kSitePath = 500;
constexpr std::int64_t kKeyIDElements = 200;
constexpr std::size_t kKeyID = 64;
constexpr std::int64_t kComputers = 100;

// An insert of an id already in the set reports false, which ends the check at the first repeat.
// The set holds views into `ids`, so no text is copied. An empty list passes.
bool eachOnce(const std::vector<std::string>& ids) {
  std::set<std::string_view> seen;
  return std::all_of(ids.begin(), ids.end(),
                     [&](const std::string& id) { return seen.insert(id).second; });
}

// The display texts of the first 200 elements of at most 64 characters, each once.
std::vector<std::string> keyIDsOf(JSONValueRef value) {
  auto ids = reading::records(value, kKeyIDElements, [](const JSONValue& element) {
    return reading::displayText(element, kKeyID);
  });
  // Repeats are compared as text after reading, because a number and a string can give the same
  // id: 7, "7" and "a" leave "7" and "a".
  agents_internal::keepEachOnce(ids, [](const std::string& id) -> std::string_view { return id; });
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
  auto device = reading::displayText(json["device"], kName);
  auto name = reading::displayText(json["name"], kName);
  auto status = ConnectionStatus::read(json["status"]);
  if (!device || !name || !status) return std::nullopt;
  auto keyIDs = keyIDsOf(json["keyIds"]);
  auto use = reading::displayText(json["use"], kUse);
  // An overlong line is cut to fit, but an overlong use gives way to the default.
  return ComputerConnection(std::move(*device), std::move(*name),
                            reading::cutDisplayText(json["line"], kLine).value_or(""),
                            std::move(*status), use.value_or(std::string(defaultUse)),
                            agents_internal::trimmedSitePath(json["path"], kSitePath),
                            std::move(keyIDs));
}

std::optional<std::vector<ComputerConnection>> ComputerConnection::list(JSONValueRef json) {
  if (json.array() == nullptr) return std::nullopt;
  auto computers = reading::records(json, kComputers, &ComputerConnection::read);
  // Repeats go after the bound of 100 has been applied, so 100 readable elements with 3 repeats
  // leave 97 computers and the 101st element is not drawn in.
  agents_internal::keepEachOnce(
      computers,
      [](const ComputerConnection& computer) -> std::string_view { return computer.device; });
  return computers;
}

}  // namespace velto
