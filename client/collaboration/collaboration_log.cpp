/*
 * Builds a log from a parsed JSON answer in two steps. CollaborationLog::read settles the schema
 * and the entry list before it builds anything, then passes each element with its array position
 * to CollaborationLogEntry::read and moves the results that hold a value into the log. The
 * continuation and the progress are taken only after that.
 */
#include "client/collaboration/collaboration_log.h"

#include <algorithm>
#include <utility>

#include "client/collaboration/internal/collaboration_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/velto_instant.h"

namespace velto {

std::optional<CollaborationLogEntry> CollaborationLogEntry::read(const JSONValue& value,
                                                                 std::size_t index) {
  const auto atText = value["at"].string();
  const auto at = VeltoInstant::parse(atText);
  const auto kind = value["kind"].string();
  const JSONValueRef entry = value["entry"];
  if (value.object() == nullptr || !at || !kind || !entry ||
      std::find(kinds.begin(), kinds.end(), *kind) == kinds.end()) {
    return std::nullopt;
  }
  // The position keeps entries of one kind and time apart: two "plan" lines with the same "at" at
  // positions 3 and 4 end in "|3" and "|4". Skipped elements count too, so these numbers can have
  // gaps.
  std::string id = std::string(*kind) + "|" + std::string(*atText) + "|" + std::to_string(index);
  return CollaborationLogEntry{*at, std::string(*kind), *entry, std::move(id)};
}

CollaborationLog CollaborationLog::read(const JSONValue& json) {
  // One element past the bound is enough to tell a page that holds too many.
  const auto entries = reading::items(json["entries"], 101);
  if (json["schema"].string() != "velto-collaboration-log/v1" || json["entries"].array() == nullptr ||
      entries.size() > 100) {
    collaboration_internal::unreadable("collaboration activity");
  }
  CollaborationLog log;
  for (std::size_t index = 0; index < entries.size(); ++index) {
    if (auto entry = CollaborationLogEntry::read(entries[index], index)) {
      log.entries.push_back(std::move(*entry));
    }
  }
  const JSONValueRef read = json["read"];
  log.nextCursor = reading::stringOfLength(read["nextCursor"], 1, 512);
  log.remaining = reading::count(read["remaining"]);
  log.progress = CollaborationProgress::read(json["progress"]);
  return log;
}

}  // namespace velto
