// CollaborationPage: one page of the work contexts that collaborate in a scope, as every
// list read of collaboration returns it (a snapshot of participants, or a page of changes),
// with its cursors and view flags; CollaborationChange; and the strict reader of a
// velto_collaboration_list answer.
//
// Not for the list operations (collaboration_api.h). The reader refuses a whole answer that
// breaks a rule; nothing is repaired or partly kept.
#ifndef VELTO_CLIENT_COLLABORATION_COLLABORATION_PAGE_H_
#define VELTO_CLIENT_COLLABORATION_COLLABORATION_PAGE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "client/collaboration/collaboration_participant.h"
#include "client/collaboration/collaboration_scope.h"
#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

class Clock;

// One change of a page of changes: an upsert carries the participant, a withdrawal the
// lower-cased context id.
struct CollaborationChange {
  enum class Kind { upsert, withdraw };

  Kind kind = Kind::upsert;
  std::optional<CollaborationParticipant> participant;  // an upsert's
  std::string contextID;                                // the context, lower-cased
};

// A page of collaboration. A plain value.
struct CollaborationPage {
  CollaborationScope scope;                        // always the scope asked for
  Date asOf;                                       // "asOf"
  std::string cursor;                              // "cursor", 1 to 524288 bytes
  std::string mode;                                // "snapshot" or "changes"
  std::vector<CollaborationParticipant> participants;  // a snapshot's, in answer order
  std::vector<CollaborationChange> changes;        // a changes page's, in answer order
  bool complete = true;                            // "read"."complete"
  std::optional<std::string> nextCursor;           // exactly when not complete; == cursor
  std::optional<std::string> watchCursor;          // only on an incomplete snapshot
  bool olderContexts = false;                      // "coverage"."view"."olderContexts"
  bool olderWordless = false;                      // ..."olderWordlessContexts"
  bool olderIncluded = false;                      // ..."olderIncluded"
  bool narrowed = false;                           // describedOnly, or olderIncluded false

  // The most participants and changes a page holds together.
  static constexpr std::size_t mostEntries = 100;
  // The longest cursor, in bytes.
  static constexpr std::size_t longestCursor = 524'288;

  // The page of one velto_collaboration_list answer asked for `scope`; its participants
  // carry the page's asOf and are received now on `clock`. Throws VeltoError unreadable:
  // "collaboration view" (schema, asOf, cursor, mode, lists and their bound, read, returned
  // count, coverage), the scope reader's "collaboration scope", "collaboration view scope"
  // (another scope than asked), "collaboration page continuation" (cursor rules),
  // "collaboration change", "collaboration change kind", "collaboration change identity",
  // the participant reader's failures and "duplicate collaboration snapshot context".
  [[nodiscard]] static CollaborationPage read(const JSONValue& json, const CollaborationScope& scope,
                                              const Clock& clock);
  // The same, received now on the system clock (Clock::system()).
  [[nodiscard]] static CollaborationPage read(const JSONValue& json, const CollaborationScope& scope);
};

}  // namespace velto

#endif  // VELTO_CLIENT_COLLABORATION_COLLABORATION_PAGE_H_
