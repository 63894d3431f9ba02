/*
 * Makes the records of versions waiting for the person and reads the list of them, keeping the
 * server's order and passing over elements that can't be identified.
 */
#include "client/caps/cap_change_waiting.h"

#include <set>
#include <utility>

#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

CapChangeWaiting::CapChangeWaiting(std::string versionID, std::string title,
                                   std::optional<std::string> request, bool byAgent)
    : versionID(std::move(versionID)),
      title(std::move(title)),
      request(std::move(request)),
      byAgent(byAgent) {
  // `this->` matters: the plain name is the parameter, whose text has already been moved into the
  // member.
  VELTO_PRE(!this->versionID.empty(), "a change is a version");
}

std::vector<CapChangeWaiting> CapChangeWaiting::list(JSONValueRef changes) {
  std::vector<CapChangeWaiting> out;
  std::set<std::string> seen;
  for (const JSONValue& item : reading::items(changes, maxRead)) {
    if (item.object() == nullptr) continue;
    auto id = JSONValue::readText(item["versionId"]);
    // The id is copied into `seen`, since the original is moved into the record just below.
    if (!id || !seen.insert(*id).second) continue;
    out.emplace_back(std::move(*id),
                     JSONValue::readText(item["title"]).value_or(std::string(untitled)),
                     JSONValue::readText(item["request"]), reading::flag(item["byAgent"]));
  }
  return out;
}

}  // namespace velto
