/*
 * Reads one participant with the records it holds, and derives its states from what was kept. The
 * reader throws when identity, resources or required records break a rule, but leaves out many
 * optional fields it cannot use. It ends by storing two times: the page's asOf and the local
 * continuous clock's now. The age is built from both, and active and mayHaveStopped compare that
 * age with quietSeconds, so their answers can change without a new read.
 */
#include "client/collaboration/collaboration_participant.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "client/collaboration/internal/collaboration_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/clock.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/velto_instant.h"
#include "contract/check.h"

namespace velto {
namespace {

using collaboration_internal::bytesString;
using collaboration_internal::hasBytes;
using collaboration_internal::unreadable;

constexpr std::int64_t kMostResources = 256;
// Higher than kMostResources because it bounds the totals an answer reports, not the resources it
// lists: 256 listed of a knownTotal of 4096 leaves 3840 remaining.
constexpr std::int64_t kMostCounted = 4096;
constexpr std::size_t kMostScopes = 64;

// A string that is a UUID as sent, lower-cased.
std::optional<std::string> loweredUUID(JSONValueRef value) {
  const auto text = value.string();
  return text ? lowercasedUUID(*text) : std::nullopt;
}

// The seconds as the rule phrase writes them: 75.0 for 75, 0.5 for 0.5.
std::string secondsText(double seconds) {
  // Whole numbers get a forced ".0" only below 1e15; a larger one such as 1e300 would otherwise be
  // written out with hundreds of digits. Infinities and NaN take the general form below.
  if (std::isfinite(seconds) && std::trunc(seconds) == seconds && std::fabs(seconds) < 1e15) {
    return fmt::format("{:.1f}", seconds);
  }
  return fmt::format("{}", seconds);
}

// Only a string counts, so an "endedAt" that is null or missing means the execution has not ended.
bool endedExecution(const JSONValue& execution) { return execution["endedAt"].string().has_value(); }

}  // namespace

std::string CollaborationResource::id() const {
  std::string joined = repoID;
  // The separator keeps pairs apart that plain joining would merge, such as "a" with "bc" and "ab"
  // with "c". It is pushed as a character because appending the literal "\0" as a C string would
  // add nothing.
  joined.push_back('\0');
  joined += path;
  return joined;
}

CollaborationResource CollaborationResource::read(JSONValueRef value) {
  auto repo = bytesString(value["repoId"], 1, 2000);
  auto path = bytesString(value["path"], 1, 8000);
  if (!repo || !path) unreadable("collaboration resource");
  return {std::move(*repo), std::move(*path)};
}

CollaborationResourceRead CollaborationResourceRead::read(JSONValueRef value) {
  const auto complete = value["complete"].boolValue();
  const auto overflow = value["overflow"].boolValue();
  const auto known = value["knownTotal"].intValue();
  const auto remaining = value["remaining"].intValue();
  // The presence tests come first because the range tests dereference the optionals.
  if (!value || !complete || !overflow || !known || !remaining || *known < 0 ||
      *known > kMostCounted || *remaining < 0 || *remaining > kMostCounted || *remaining > *known) {
    unreadable("collaboration resource coverage");
  }
  CollaborationResourceRead read{*complete, *known, *remaining, *overflow, std::nullopt};
  if (const auto cursor = value["nextCursor"].string()) {
    // A cursor on a complete read contradicts itself and is refused. The reverse passes: an
    // incomplete read may come without a cursor.
    if (!hasBytes(*cursor, 1, 16000) || *complete) unreadable("collaboration resource continuation");
    read.nextCursor = std::string(*cursor);
  }
  return read;
}

std::optional<CollaborationBoardItem> CollaborationBoardItem::read(JSONValueRef value) {
  // Unlike the resource readers, this one answers none instead of throwing, so a board item that
  // does not read does not cost the whole participant.
  if (value.object() == nullptr) return std::nullopt;
  auto id = loweredUUID(value["id"]);
  auto space = loweredUUID(value["space"]);
  const auto number = value["number"].intValue();
  if (!id || !space || !number || *number < 0) return std::nullopt;
  CollaborationBoardItem item{std::move(*id), std::move(*space), *number, {}, false};
  // An absent, empty or overlong ref is replaced, not refused: number 12 gives "#12".
  if (auto ref = bytesString(value["ref"], 1, 40)) {
    item.ref = std::move(*ref);
  } else {
    item.ref = "#";
    item.ref += std::to_string(*number);
  }
  item.personal = reading::flag(value["personal"]);
  VELTO_POST(!item.ref.empty(), "an item's short name");
  return item;
}

CollaborationParticipant CollaborationParticipant::read(const JSONValue& value, Date asOf) {
  return read(value, asOf, *Clock::system());
}

CollaborationParticipant CollaborationParticipant::read(const JSONValue& value, Date asOf,
                                                        const Clock& clock) {
  auto id = loweredUUID(value["contextId"]);
  auto owner = loweredUUID(value["ownerId"]);
  auto agent = loweredUUID(value["agentId"]);
  const auto generation = value["generation"].intValue();
  auto name = bytesString(value["name"], 1, 800);
  auto nameSource = bytesString(value["nameSource"], 0, 200);
  // One element past each bound is enough to tell a list that is too long.
  const auto resources = reading::items(value["resources"], kMostResources + 1);
  const JSONValueRef execution = value["execution"];
  const JSONValueRef support = value["support"];
  // Everything dereferenced or moved from further down is proved present here, so these checks
  // must stay ahead of the assignments.
  if (value.object() == nullptr || !id || !owner || !agent || !generation || *generation < 1 ||
      !name || !nameSource || value["resources"].array() == nullptr ||
      resources.size() > static_cast<std::size_t>(kMostResources) ||
      execution.object() == nullptr || support.object() == nullptr) {
    unreadable("collaboration participant");
  }
  const auto statement = value["statement"].string();
  const auto ownerName = value["ownerName"].string();
  // An empty statement is accepted, and described() later treats it as no description; an empty
  // ownerName is refused.
  if ((statement && statement->size() > 16000) || (ownerName && !hasBytes(*ownerName, 1, 800))) {
    unreadable("collaboration published text");
  }

  CollaborationParticipant participant;
  participant.id = std::move(*id);
  participant.ownerID = std::move(*owner);
  participant.agentID = std::move(*agent);
  participant.generation = *generation;
  participant.name = std::move(*name);
  participant.nameSource = std::move(*nameSource);
  if (ownerName) participant.ownerName = std::string(*ownerName);
  participant.ownerPicture = PersonPicture::read(value["ownerPicture"]);
  if (!participant.ownerPicture) participant.ownerPicture = PersonPicture::read(value["owner"]["picture"]);
  if (statement) participant.statement = std::string(*statement);
  participant.statementAt = VeltoInstant::parse(value["statementAt"].string());
  participant.activityAt = VeltoInstant::parse(value["activityAt"].string());
  participant.progress = CollaborationProgress::read(value["progress"]);
  // A state word outside these three is dropped rather than refused, so the participant then reads
  // as if no state had been sent.
  if (const auto state = value["activityState"].string();
      state && (*state == "active" || *state == "may_have_stopped" || *state == "quiet")) {
    participant.activityState = std::string(*state);
  }
  if (const auto asked = value["askedAt"].string(); asked && asked->size() <= 200) {
    participant.askedAt = VeltoInstant::parse(*asked);
  }
  if (const auto kind = value["askKind"].string(); kind && (*kind == "status" || *kind == "description")) {
    participant.askKind = std::string(*kind);
  }
  participant.boardItem = CollaborationBoardItem::read(value["boardItem"]);
  // Stays optional so that "not sent" can be told from a plain false.
  participant.inSpace = value["inSpace"].boolValue();
  // Taken from the JSON itself, not from the run read next, so it is true for an object even if
  // that reader gives none.
  participant.veltoRun = value["run"].object() != nullptr;
  participant.run = CollaborationRun::read(value["run"]);

  participant.resources.reserve(resources.size());
  std::unordered_set<CollaborationResource> seen;
  for (const JSONValue& element : resources) {
    CollaborationResource resource = CollaborationResource::read(element);
    // The set takes a copy because the resource itself is moved into the list on the next line;
    // moving it first would leave an emptied value to compare.
    if (!seen.insert(resource).second) unreadable("duplicate collaboration resources");
    participant.resources.push_back(std::move(resource));
  }
  participant.resourceRead = CollaborationResourceRead::read(value["resourceRead"]);
  const auto listed = static_cast<std::int64_t>(participant.resources.size());
  const CollaborationResourceRead& read = participant.resourceRead;
  // The three numbers must agree: with knownTotal 300 and 256 listed, remaining has to be 44. A
  // complete read must also have nothing remaining and no overflow, so it lists exactly knownTotal
  // resources.
  if (read.knownTotal < listed || read.knownTotal - listed != read.remaining ||
      (read.complete && (read.remaining != 0 || read.overflow))) {
    unreadable("collaboration resource count");
  }

  participant.contactAvailability = value["contactAvailability"].string().value_or("unknown");
  participant.viewerOwnsContext = value["viewerOwnsContext"].boolValue() == true;
  // The device id is kept only for the viewer's own context; for another's it stays none even if
  // the answer carries a binding.
  if (participant.viewerOwnsContext) {
    if (const auto device = bytesString(value["privateBinding"]["deviceId"], 1, 200)) {
      participant.deviceID = text::lowercased(*device);
    }
  }
  // No array is demanded here, in contrast to "resources"; only a list that is too long is
  // refused.
  const auto scopes = reading::items(value["publicationScopes"], static_cast<std::int64_t>(kMostScopes) + 1);
  if (scopes.size() > kMostScopes) unreadable("collaboration publication scopes");
  participant.publicationScopes.assign(scopes.begin(), scopes.end());
  participant.execution = *execution;
  participant.support = *support;
  participant.asOf = asOf;
  // Age counts on from this local reading. The continuous clock is used because it only ever gets
  // compared with itself, so the device's wall clock plays no part.
  participant.receivedAt = clock.continuousNow();
  return participant;
}

std::optional<Date> CollaborationParticipant::observedAt() const {
  return VeltoInstant::parse(execution["observedAt"].string());
}

bool CollaborationParticipant::finished() const {
  // Either record is enough: an execution without an end still counts as finished once its
  // progress has ended.
  return endedExecution(execution) || (progress && progress->ended());
}

bool CollaborationParticipant::described() const {
  return statement && !text::trimmed(*statement).empty();
}

bool CollaborationParticipant::askable() const { return contactAvailability == "current"; }

std::optional<std::string> CollaborationParticipant::inputSupport() const {
  const auto input = support["input"].string();
  return input ? std::optional<std::string>(*input) : std::nullopt;
}

std::optional<double> CollaborationParticipant::activityAgeSeconds(const Clock& clock) const {
  std::optional<Date> base = activityAt;
  if (!base) base = observedAt();
  if (!base) base = statementAt;
  if (!base) return std::nullopt;
  // In seconds as doubles: two far-apart dates would overflow a difference in nanoseconds.
  const auto seconds = [](auto point) {
    return std::chrono::duration<double>(point.time_since_epoch()).count();
  };
  // Each difference stays within one clock: asOf minus the activity time, then now minus
  // receivedAt. Activity 60 s before asOf on a read received 5 s ago gives 65.
  const double sinceBase = seconds(asOf) - seconds(*base);
  const double sinceReceipt = std::max(0.0, seconds(clock.continuousNow()) - seconds(receivedAt));
  // The floor applies to the sum, not to sinceBase. Activity dated 10 s after asOf gives 0 at 4 s
  // after receipt, but 5 at 15 s; flooring sinceBase first would give 15.
  const double age = std::max(0.0, sinceBase + sinceReceipt);
  VELTO_POST(age >= 0, "an age is never negative");
  return age;
}

std::optional<double> CollaborationParticipant::activityAgeSeconds() const {
  return activityAgeSeconds(*Clock::system());
}

bool CollaborationParticipant::active(const Clock& clock) const {
  if (finished()) return false;
  const auto age = activityAgeSeconds(clock);
  // Without any known time there is no age, and the participant is not active. An age of exactly
  // 3600 s is no longer active either.
  return age && *age < quietSeconds;
}

bool CollaborationParticipant::active() const { return active(*Clock::system()); }

bool CollaborationParticipant::mayHaveStopped(const Clock& clock) const {
  if (finished()) return false;
  // The sent state is asked before the age, so it decides even for a fresh participant or one
  // without an age. "active" and "quiet" decide nothing here.
  if (activityState == "may_have_stopped") return true;
  const auto age = activityAgeSeconds(clock);
  if (!age || *age < quietSeconds) return false;
  // Long silence alone is not enough once progress exists: a state other than "working", or a
  // final one, explains the silence.
  return !progress || (progress->state == "working" && !progress->final);
}

bool CollaborationParticipant::mayHaveStopped() const { return mayHaveStopped(*Clock::system()); }

CollaborationParticipant CollaborationParticipant::asSeen(double secondsAgo) const {
  VELTO_PRE(std::isfinite(secondsAgo) && secondsAgo >= 0 && secondsAgo <= 60,
            "a moment ago, not " + secondsText(secondsAgo) + " s");
  CollaborationParticipant copy = *this;
  // Guards the conversion: casting NaN or an infinity to clock ticks has no defined result. The
  // clamp serves the same end, as a billion seconds is 1e18 ns, which still fits 64 bits.
  if (std::isfinite(secondsAgo)) {
    const double shift = std::clamp(secondsAgo, -1e9, 1e9);
    // A later receipt shortens the time counted since then: received 20 s ago and shifted by 5,
    // the copy is 5 s younger. Shifting past now takes off no more than those 20 s, because
    // activityAgeSeconds floors that part at zero.
    copy.receivedAt += std::chrono::duration_cast<ContinuousClock::duration>(
        std::chrono::duration<double>(shift));
  }
  VELTO_POST(copy.id == id && copy.asOf == asOf, "the same read");
  return copy;
}

}  // namespace velto

std::size_t std::hash<velto::CollaborationResource>::operator()(
    const velto::CollaborationResource& resource) const noexcept {
  // Backs the duplicate check in CollaborationParticipant::read, and must cover the same fields as
  // operator==. The shifts and the constant make the order of the fields count; a bare XOR would
  // give 0 whenever both texts are equal, and one hash for a swapped pair. Unsigned overflow
  // wraps, so the sum is well defined.
  const std::size_t repo = std::hash<std::string>{}(resource.repoID);
  return repo ^ (std::hash<std::string>{}(resource.path) + 0x9e3779b97f4a7c15u + (repo << 6) + (repo >> 2));
}
