// CollaborationLog: the activity log of one work context, as velto_collaboration_log
// answers it: its entries (each kept whole), the continuation and the context's progress.
//
// Not for the operation that asks for it (CollaborationAPI::log). Entries that do not read
// are skipped; a bad schema or entry list refuses the whole log.
#ifndef VELTO_CLIENT_COLLABORATION_COLLABORATION_LOG_H_
#define VELTO_CLIENT_COLLABORATION_COLLABORATION_LOG_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/collaboration/collaboration_progress.h"
#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// One line of a context's log, identified by `id`.
struct CollaborationLogEntry {
  Date at;            // "at"
  std::string kind;   // "kind", one of `kinds`
  JSONValue entry;    // "entry", kept whole (null too)
  std::string id;     // kind, the "at" text as sent and the position, joined by "|"

  // The kinds of log lines.
  static constexpr std::array<std::string_view, 7> kinds{
      "progress", "session_end", "plan", "statement", "ask", "started", "ended"};

  // The entry in `value` at position `index` of "entries": an object with "at" a Core
  // timestamp (VeltoInstant), "kind" one of `kinds` and an "entry" member; else none.
  [[nodiscard]] static std::optional<CollaborationLogEntry> read(const JSONValue& value,
                                                                 std::size_t index);
};

// A context's log. A plain value.
struct CollaborationLog {
  std::vector<CollaborationLogEntry> entries;     // the readable ones, in answer order
  std::optional<std::string> nextCursor;          // "read"."nextCursor", 1 to 512 characters
  std::int64_t remaining = 0;                     // "read"."remaining", 0 unless whole and >= 0
  std::optional<CollaborationProgress> progress;  // "progress"

  // The log of one answer. Throws VeltoError unreadable "collaboration activity" unless
  // "schema" is "velto-collaboration-log/v1" and "entries" an array of at most 100.
  [[nodiscard]] static CollaborationLog read(const JSONValue& json);
};

}  // namespace velto

#endif  // VELTO_CLIENT_COLLABORATION_COLLABORATION_LOG_H_
