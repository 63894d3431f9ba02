// CollaborationParticipant: one work context that collaborates in a scope (an agent of a
// person working in a space, a cap or the person's fleet) with its statement, resources,
// execution and support records, latest progress, board item and run; the small records it
// holds (CollaborationResource, CollaborationResourceRead, CollaborationBoardItem); their
// strict readers; and the derived states that tell whether it is finished, active or may
// have stopped.
//
// Not for pages of participants (collaboration_page.h) nor for progress and runs
// (collaboration_progress.h, collaboration_run.h). Byte counts are of the UTF-8 encoding.
#ifndef VELTO_CLIENT_COLLABORATION_COLLABORATION_PARTICIPANT_H_
#define VELTO_CLIENT_COLLABORATION_COLLABORATION_PARTICIPANT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/collaboration/collaboration_progress.h"
#include "client/collaboration/collaboration_run.h"
#include "client/core/continuous_clock.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/people/person_picture.h"

namespace velto {

class Clock;

// One repository path a context works on; compared and hashed over both fields.
struct CollaborationResource {
  std::string repoID;  // "repoId", 1 to 2000 bytes
  std::string path;    // "path", 1 to 8000 bytes

  // The repository id, one NUL character and the path.
  [[nodiscard]] std::string id() const;

  // The resource in `value`. Throws VeltoError unreadable "collaboration resource" when
  // "repoId" or "path" is not a string within its bound.
  [[nodiscard]] static CollaborationResource read(JSONValueRef value);

  friend bool operator==(const CollaborationResource&, const CollaborationResource&) = default;
};

// How much of a context's resource list was read. Compared field by field.
struct CollaborationResourceRead {
  bool complete = true;                   // the list is whole
  std::int64_t knownTotal = 0;            // 0 to 4096
  std::int64_t remaining = 0;             // 0 to 4096, not above knownTotal
  bool overflow = false;                  // more resources than can be listed
  std::optional<std::string> nextCursor;  // 1 to 16000 bytes, only when not complete

  // The read in `value`. Throws VeltoError unreadable "collaboration resource coverage" when
  // the value is missing, "complete" or "overflow" is not a boolean, or "knownTotal" or
  // "remaining" is not a whole number in its range; "collaboration resource continuation"
  // when a string "nextCursor" is empty, over 16000 bytes or comes on a complete read. A
  // cursor of another kind counts as none.
  [[nodiscard]] static CollaborationResourceRead read(JSONValueRef value);

  friend bool operator==(const CollaborationResourceRead&, const CollaborationResourceRead&) = default;
};

// The item of a space's board that a context works on. Compared field by field.
struct CollaborationBoardItem {
  std::string id;            // "id", a UUID lower-cased
  std::string space;         // "space", a UUID lower-cased
  std::int64_t number = 0;   // "number", at least 0
  std::string ref;           // "ref" of 1 to 40 bytes, else "#" and the number
  bool personal = false;     // "personal"

  // The item in `value`, or none unless it is an object with UUID "id" and "space" and a
  // whole "number" of at least 0. Postcondition "an item's short name" (ref not empty).
  [[nodiscard]] static std::optional<CollaborationBoardItem> read(JSONValueRef value);

  friend bool operator==(const CollaborationBoardItem&, const CollaborationBoardItem&) = default;
};

// One collaborating work context, identified by `id`. A plain value; its only tie to time
// is `receivedAt` on the continuous clock, so the age and the states built on it move while
// the value is held. The derived states take the clock to read (the system's by default).
struct CollaborationParticipant {
  std::string id;                                 // "contextId", lower-cased
  std::string ownerID;                            // "ownerId", lower-cased
  std::string agentID;                            // "agentId", lower-cased
  std::int64_t generation = 1;                    // "generation", at least 1
  std::string name;                               // "name", 1 to 800 bytes
  std::string nameSource;                         // "nameSource", at most 200 bytes
  std::optional<std::string> ownerName;           // "ownerName", 1 to 800 bytes
  std::optional<PersonPicture> ownerPicture;      // "ownerPicture", else "owner"."picture"
  std::optional<std::string> statement;           // "statement", at most 16000 bytes
  std::optional<Date> statementAt;                // "statementAt"
  std::vector<CollaborationResource> resources;   // "resources", at most 256, ids unique
  CollaborationResourceRead resourceRead;         // "resourceRead"
  JSONValue execution;                            // "execution", an object kept whole
  JSONValue support;                              // "support", an object kept whole
  std::string contactAvailability;                // "contactAvailability", else "unknown"
  std::optional<std::string> deviceID;            // "privateBinding"."deviceId", owner only
  bool viewerOwnsContext = false;                 // "viewerOwnsContext"
  std::vector<JSONValue> publicationScopes;       // "publicationScopes", at most 64
  Date asOf;                                      // the asOf of the page it came in
  ContinuousClock::time_point receivedAt;         // the continuous clock's now when read
  std::optional<Date> activityAt;                 // "activityAt"
  std::optional<CollaborationProgress> progress;  // "progress"
  std::optional<std::string> activityState;       // "active", "may_have_stopped" or "quiet"
  std::optional<Date> askedAt;                    // "askedAt", at most 200 bytes
  std::optional<std::string> askKind;             // "status" or "description"
  std::optional<CollaborationBoardItem> boardItem;  // "boardItem"
  std::optional<bool> inSpace;                    // "inSpace"
  bool veltoRun = false;                          // "run" is an object
  std::optional<CollaborationRun> run;            // "run"

  // An age from which a context that says nothing may have stopped, in seconds.
  static constexpr double quietSeconds = 3600;

  // The participant in `value` of a page read at `asOf`, received now on `clock`'s
  // continuous clock. Throws VeltoError unreadable: "collaboration participant" (not an
  // object; ids not UUIDs; generation below 1; name not 1 to 800 bytes; nameSource not a
  // string of at most 200 bytes; resources not an array of at most 256; execution or support
  // not an object), "collaboration published text" (a string statement over 16000 bytes, a
  // string ownerName not 1 to 800 bytes), the resource readers' failures, "duplicate
  // collaboration resources", "collaboration resource count" (knownTotal - resources !=
  // remaining, or a complete read with remaining or overflow) and "collaboration publication
  // scopes" (more than 64). Optional fields that do not read are left out.
  [[nodiscard]] static CollaborationParticipant read(const JSONValue& value, Date asOf,
                                                     const Clock& clock);
  // The same, received now on the system clock (Clock::system()).
  [[nodiscard]] static CollaborationParticipant read(const JSONValue& value, Date asOf);

  // The execution's "observedAt" (VeltoInstant), or none.
  [[nodiscard]] std::optional<Date> observedAt() const;
  // Whether the execution has a string "endedAt" or the progress is "done" or "failed".
  [[nodiscard]] bool finished() const;
  // Whether the statement, trimmed, is not empty.
  [[nodiscard]] bool described() const;
  // Whether contactAvailability is "current".
  [[nodiscard]] bool askable() const;
  // The support's "input" when a string, as sent.
  [[nodiscard]] std::optional<std::string> inputSupport() const;
  // Seconds since the latest sign of activity (activityAt, else observedAt, else
  // statementAt; none without any): asOf minus that time, plus the time since receivedAt on
  // the continuous clock (never below zero); never negative.
  // The states below without a clock read the system clock (Clock::system()).
  [[nodiscard]] std::optional<double> activityAgeSeconds(const Clock& clock) const;
  [[nodiscard]] std::optional<double> activityAgeSeconds() const;
  // Not finished, and aged below quietSeconds.
  [[nodiscard]] bool active(const Clock& clock) const;
  [[nodiscard]] bool active() const;
  // Not finished, and either the server says "may_have_stopped" or the age is at least
  // quietSeconds with no progress, or with progress "working" that is not final.
  [[nodiscard]] bool mayHaveStopped(const Clock& clock) const;
  [[nodiscard]] bool mayHaveStopped() const;

  // A copy as it was `secondsAgo` seconds ago: receivedAt moved that much later. Precondition
  // "a moment ago, not <seconds> s" (finite, 0 to 60), reported only; a finite value out of
  // range still shifts (bounded to a billion seconds), a value that is not finite shifts
  // nothing. Postcondition "the same read" (same id and asOf).
  [[nodiscard]] CollaborationParticipant asSeen(double secondsAgo) const;
};

}  // namespace velto

template <>
struct std::hash<velto::CollaborationResource> {
  std::size_t operator()(const velto::CollaborationResource& resource) const noexcept;
};

#endif  // VELTO_CLIENT_COLLABORATION_COLLABORATION_PARTICIPANT_H_
