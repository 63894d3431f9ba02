// The folder sources of the person's computers: listing them, making a copy the home of a
// source, and undoing a move of the home or a merge.
#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "client/agents/agents_api.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/json_value.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/memory/local_source.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;
// The most sources and gaps read from a list, and the longest gap.
constexpr std::int64_t kMostSources = 200;
constexpr std::int64_t kMostGaps = 10;
constexpr std::int64_t kLongestGap = 500;

constexpr std::string_view kNoSuchComputer = "You have no such computer.";
constexpr std::string_view kNoSuchCopy = "Velto couldn't name that copy.";
constexpr std::string_view kNoSuchMove = "Velto couldn't name that move.";
constexpr std::string_view kNoSuchMerge = "Velto couldn't name that merge.";

// Throws invalid_input with `message` unless every id is a UUID in any letter case.
void requireUUIDs(std::initializer_list<std::string_view> ids, std::string_view message) {
  for (const std::string_view id : ids) {
    if (!isUUIDString(id)) throw VeltoError::invalidInput(std::string(message));
  }
}

void requireKey(const std::string& key) {
  VELTO_REQUIRE(text::hasCharacterCount(key, 8, 200), "an idempotency key of 8 to 200 characters");
}

// The input of one call: each member a text.
JSONValue input(std::initializer_list<std::pair<std::string_view, std::string>> members) {
  JSONValue::Object object;
  for (const auto& [key, value] : members) object.insertOrAssign(key, JSONValue(value));
  return JSONValue(std::move(object));
}

// Calls velto_source_home_move with `body` and reads its answer, which must be about the
// source `sourceID` (lower-cased).
SourceHomeMove moveHome(const ToolClient& tools, const JSONValue& body, const std::string& sourceID) {
  constexpr const char* tool = "velto_source_home_move";
  const JSONValue answer = tools.call<JSONValue>(tool, body, kTimeout);
  auto moved = SourceHomeMove::read(answer);
  if (!moved || moved->source.id != text::lowercased(sourceID)) {
    throw VeltoError::unreadable(tool);
  }
  return std::move(*moved);
}

}  // namespace

LocalSourcesRead AgentsAPI::sources(const std::optional<std::string>& deviceID) const {
  constexpr const char* tool = "velto_source_list";
  if (deviceID) requireUUIDs({*deviceID}, kNoSuchComputer);
  const JSONValue body = deviceID ? input({{"deviceId", text::lowercased(*deviceID)}})
                                  : JSONValue(JSONValue::Object{});
  const JSONValue answer = tools.call<JSONValue>(tool, body, kTimeout);
  if (answer["sources"].array() == nullptr) throw VeltoError::unreadable(tool);

  LocalSourcesRead read;
  std::set<std::string> ids;
  for (LocalSource& source : reading::records(answer["sources"], kMostSources, &LocalSource::read)) {
    if (ids.insert(source.id).second) read.sources.push_back(std::move(source));
  }
  const bool onComputer =
      !deviceID || std::all_of(read.sources.begin(), read.sources.end(),
                               [&](const LocalSource& source) { return source.isOn(*deviceID); });
  // A folder of another computer is the server's fault: the answer is unreadable, and the
  // rule, which then holds, is stated as the operation's postcondition.
  if (!onComputer) throw VeltoError::unreadable(tool);
  read.gaps = JSONValue::readStrings(answer["gaps"], kMostGaps, kLongestGap);
  return read;
}

SourceHomeMove AgentsAPI::makeHome(const std::string& sourceID,
                                   const std::string& connectorInstanceID,
                                   const std::string& key) const {
  requireUUIDs({sourceID, connectorInstanceID}, kNoSuchCopy);
  requireKey(key);
  return moveHome(tools,
                  input({{"sourceId", text::lowercased(sourceID)},
                         {"connectorInstanceId", text::lowercased(connectorInstanceID)},
                         {"idempotencyKey", key}}),
                  sourceID);
}

SourceHomeMove AgentsAPI::undoHomeMove(const std::string& sourceID, const std::string& moveID,
                                       const std::string& key) const {
  requireUUIDs({sourceID, moveID}, kNoSuchMove);
  requireKey(key);
  return moveHome(tools,
                  input({{"sourceId", text::lowercased(sourceID)},
                         {"undoes", text::lowercased(moveID)},
                         {"idempotencyKey", key}}),
                  sourceID);
}

SourceMergeUndo AgentsAPI::undoMerge(const std::string& mergeID, const std::string& key) const {
  constexpr const char* tool = "velto_source_merge_undo";
  requireUUIDs({mergeID}, kNoSuchMerge);
  requireKey(key);
  const JSONValue answer = tools.call<JSONValue>(
      tool, input({{"mergeId", text::lowercased(mergeID)}, {"idempotencyKey", key}}), kTimeout);
  auto undone = SourceMergeUndo::read(answer);
  if (!undone) throw VeltoError::unreadable(tool);
  return std::move(*undone);
}

}  // namespace velto
