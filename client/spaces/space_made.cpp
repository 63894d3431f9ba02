// A space just made, and the note read from its security report.
#include "client/spaces/space_made.h"

#include <utility>
#include <vector>

#include "client/core/answer_reading.h"
#include "client/spaces/space_reading.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"

namespace velto {
namespace {

// The lines of the "notApplied" list of `report`.
std::vector<std::string> notAppliedLines(JSONValueRef report) {
  std::vector<std::string> lines;
  for (const JSONValue& entry :
       reading::items(report["notApplied"], space_reading::listBound)) {
    if (!entry.object()) continue;
    const auto label = JSONValue::readText(entry["label"]);
    const auto message = JSONValue::readText(entry["message"]);
    if (label) {
      lines.push_back(*label + ": " + (message ? *message : std::string(SpaceMade::itDidNotHappen)));
    } else if (message) {
      lines.push_back(*message);
    }
  }
  return lines;
}

// The lines of the "noAccount" list of `report`.
std::vector<std::string> noAccountLines(JSONValueRef report) {
  std::vector<std::string> lines;
  for (const JSONValue& entry :
       reading::items(report["noAccount"], space_reading::listBound)) {
    if (!entry.object()) continue;
    const auto label = JSONValue::readText(entry["label"]);
    const auto words = JSONValue::readText(entry["words"]);
    if (label && words) {
      lines.push_back(*label + ". " + *words);
    } else if (label) {
      lines.push_back(*label);
    } else if (words) {
      lines.push_back(*words);
    }
  }
  return lines;
}

std::optional<std::string> noteOf(JSONValueRef security) {
  // Members of anything but an object read as absent, so a report of another kind gives no
  // lines.
  std::vector<std::string> lines = notAppliedLines(security);
  const bool someDidNotHappen = !lines.empty() || (security["applied"].boolValue() == false &&
                                                   reading::flag(security["alreadyMade"]));
  if (someDidNotHappen) lines.insert(lines.begin(), std::string(SpaceMade::someDidNotHappen));
  for (auto& line : noAccountLines(security)) lines.push_back(std::move(line));
  if (lines.empty()) return std::nullopt;
  std::string note;
  for (const auto& line : lines) {
    if (!note.empty()) note += ' ';
    note += line;
  }
  return note;
}

}  // namespace

SpaceMade SpaceMade::make(std::string id, JSONValueRef security, std::optional<RowOrg> org) {
  VELTO_PRE(SpacesAPI::isID(id), "a space, by its id");
  return SpaceMade{std::move(id), noteOf(security), std::move(org)};
}

}  // namespace velto
