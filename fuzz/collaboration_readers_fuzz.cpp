// Arbitrary bytes, read as JSON, through the readers of collaboration and agent sessions:
// scopes, pages of every scope, participants, resources, progress and runs, logs, request
// receipts, suggestions and settings; the session directory, session messages and the
// latest output. A strict reader may refuse only with VeltoError unreadable; a lenient one
// answers none; none may crash, throw anything else or report a broken rule, and what a
// reader keeps must meet the rules its record states.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "client/collaboration/collaboration_log.h"
#include "client/collaboration/collaboration_page.h"
#include "client/collaboration/collaboration_request_receipt.h"
#include "client/collaboration/collaboration_settings.h"
#include "client/collaboration/collaboration_suggestions.h"
#include "client/collaboration/session_directory.h"
#include "client/collaboration/session_messages.h"
#include "client/core/clock.h"
#include "client/core/json_value.h"
#include "client/core/velto_error.h"
#include "contract/contract.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace velto;
using fuzz::require;

// Runs a strict reader: it either reads or throws the unreadable failure.
template <typename Read>
void strictly(Read&& read) {
  try {
    // An exception of another type is not caught here, so it leaves the fuzz target and ends the
    // run as a crash.
    read();
  } catch (const VeltoError& error) {
    require(error.code == VeltoError::Code::unreadable);
  }
}

// Used both for a participant read alone and for those found inside pages, so the two paths are
// held to the same rules.
void checkParticipant(const CollaborationParticipant& participant, const Clock& clock) {
  require(participant.generation >= 1 && !participant.name.empty() && participant.name.size() <= 800);
  require(participant.resources.size() <= 256 && participant.publicationScopes.size() <= 64);
  std::set<std::string> ids;
  // insert().second is false for an id already in the set, so a repeated resource fails.
  for (const auto& resource : participant.resources) require(ids.insert(resource.id()).second);
  // A participant may have no age; only a negative one fails.
  if (const auto age = participant.activityAgeSeconds(clock)) require(*age >= 0);
  // Finished rules out both other states at the same clock. The check does not say that an
  // unfinished participant must be in either of them.
  require(!(participant.finished() && (participant.active(clock) || participant.mayHaveStopped(clock))));
  if (participant.boardItem) require(!participant.boardItem->ref.empty());
  (void)participant.asSeen(30);
}

void checkPage(const CollaborationPage& page, const CollaborationScope& scope, const Clock& clock) {
  // Participants and changes share one limit, so it is their sum that must fit, not each list
  // alone.
  require(page.scope == scope && page.participants.size() + page.changes.size() <= CollaborationPage::mostEntries);
  // Exactly one of the two holds: a complete page has no cursor and an incomplete page must have
  // one. Complete with a cursor compares true with true and fails.
  require(page.complete != page.nextCursor.has_value());
  for (const auto& participant : page.participants) checkParticipant(participant, clock);
  for (const auto& change : page.changes) {
    // A change may come without a participant; one that has it gets the full participant check.
    if (change.participant) checkParticipant(*change.participant, clock);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Comes before the first reader so that a rule broken by any call below is noticed.
  fuzz::stopOnBrokenRules();
  // A view over the fuzzer's buffer, not a copy, so it is good only for this call.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)isInAppRoute(bytes);
  const auto value = JSONValue::tryParse(bytes);
  if (!value) return 0;
  // One clock serves both the reading and the checks, and nothing here advances it, so ages and
  // states are judged at the moment they were read.
  const ManualClock clock;

  // The result of valid() is dropped: a scope that reads but is not valid is accepted here, and
  // only a wrong exception fails.
  strictly([&] { (void)CollaborationScope::read(*value).valid(); });
  // The same value is read once for each kind of scope, as the reader is told which scope to
  // expect.
  for (const CollaborationScope& scope :
       {CollaborationScope::fleet(), CollaborationScope::space("7c9e6679-7425-40de-944b-e07fc1f90ae7"),
        CollaborationScope::cap("01ARZ3NDEKTSV4RRFFQ69G5FAV")}) {
    // The checks run inside the wrapper too, so an unreadable VeltoError thrown by one of them
    // would also be accepted.
    strictly([&] { checkPage(CollaborationPage::read(*value, scope, clock), scope, clock); });
  }
  strictly([&] { checkParticipant(CollaborationParticipant::read(*value, clock.now(), clock), clock); });
  strictly([&] { (void)CollaborationResourceRead::read(*value); });
  // This reader is lenient and stands outside strictly(), so even a VeltoError from it ends the
  // run.
  if (const auto progress = CollaborationProgress::read(*value)) {
    require(progress->seq >= 1 && progress->plan.size() <= 50);
    // Together the bounds give 0 <= done <= total, so a negative total fails as well: done 3 of
    // total 2 fails, 2 of 2 passes.
    if (progress->step) require(progress->step->done >= 0 && progress->step->done <= progress->step->total);
  }
  if (const auto run = CollaborationRun::read(*value)) {
    // No machine is fine, but an empty name must have been turned into none.
    require(!run->machine || !run->machine->empty());
  }
  strictly([&] { require(CollaborationLog::read(*value).entries.size() <= 100); });
  strictly([&] { (void)CollaborationRequestReceipt::read(*value, "msg-0123456789abcdef0123456789abcdef"); });
  strictly([&] {
    const auto suggestions = CollaborationSuggestions::read(*value);
    std::set<std::string> ids;
    // Suggestions are keyed by repository, so a second one with the same repoID fails.
    for (const auto& suggestion : suggestions.suggested) require(ids.insert(suggestion.repoID).second);
  });
  strictly([&] {
    const auto settings = CollaborationSettings::read(*value);
    require(settings.revision >= 1 && settings.routes.size() <= 256);
    // A kept route must name its own serving rather than inherit it, and must have a label to
    // show.
    for (const auto& route : settings.routes) require(!route.serving.inherit && !route.label().empty());
  });

  strictly([&] {
    const auto page = SessionDirectoryPage::read(*value, 40);
    // matched may exceed the rows returned, as with 40 rows of 100 matches, but never fall below
    // them. The cast keeps the comparison signed, so a negative count fails instead of wrapping to
    // a large one.
    require(page.sessions.size() <= 40 && page.matched >= static_cast<std::int64_t>(page.sessions.size()));
    for (const auto& session : page.sessions) {
      require(!session.factKey.empty());
      (void)session.waitingWords();
      (void)session.roleWords();
      // A session may have no recipient; one that exists must carry the session's own factKey.
      if (const auto recipient = session.recipient()) require(recipient->value == session.factKey);
    }
  });
  strictly([&] {
    const auto page = SessionMessagePage::read(*value);
    require(page.messages.size() <= 50);
    std::set<std::string> ids;
    for (const auto& message : page.messages) {
      require(!message.id.empty() && ids.insert(message.id).second);
      // A view marked elsewhere must not hold a receipt; other views may have one or not.
      if (message.view && message.view->elsewhere) require(!message.view->receipt);
    }
  });
  strictly([&] { require(!SessionLatestOutput::read(*value).state.empty()); });
  return 0;
}
