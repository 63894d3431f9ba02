/*
 * Turns one JSON answer into a page, or throws at the first rule it breaks. The envelope is
 * checked first, then the scope, then how the cursors and lists fit the mode, and only then are
 * the elements read. Participants and upserts go through the same participant reader with the
 * page's asOf and clock, so both age alike. Later checks lean on earlier ones, so their order
 * matters.
 */
#include "client/collaboration/collaboration_page.h"

#include <set>
#include <string_view>
#include <utility>

#include "client/collaboration/internal/collaboration_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/clock.h"
#include "client/core/id_checks.h"
#include "client/core/velto_instant.h"

namespace velto {
namespace {

using collaboration_internal::hasBytes;
using collaboration_internal::unreadable;

constexpr std::string_view kSchema = "velto-collaboration/v1";
constexpr std::string_view kView = "collaboration view";

bool isCursor(std::string_view cursor) { return hasBytes(cursor, 1, CollaborationPage::longestCursor); }

std::optional<std::string> text(JSONValueRef value) {
  const auto sent = value.string();
  return sent ? std::optional<std::string>(*sent) : std::nullopt;
}

// A withdrawal returns before "participant" is looked at, so it needs only a context id. "bound"
// and "restart" both become an upsert, and callers cannot tell them from one. A missing kind reads
// as "" and is refused like an unknown word.
CollaborationChange change(const JSONValue& value, Date asOf, const Clock& clock) {
  const auto context = value["contextId"].string();
  const auto lowered = context ? lowercasedUUID(*context) : std::nullopt;
  if (value.object() == nullptr || value.object()->empty() || !lowered) {
    unreadable("collaboration change");
  }
  const std::string_view kind = value["kind"].string().value_or("");
  if (kind == "withdraw") return {CollaborationChange::Kind::withdraw, std::nullopt, *lowered};
  const JSONValueRef participant = value["participant"];
  if ((kind != "upsert" && kind != "bound" && kind != "restart") || !participant) {
    unreadable("collaboration change kind");
  }
  CollaborationParticipant read = CollaborationParticipant::read(*participant, asOf, clock);
  // Both ids are lower-cased by now, so a difference in letter case alone does not refuse the
  // change.
  if (read.id != *lowered) unreadable("collaboration change identity");
  return {CollaborationChange::Kind::upsert, std::move(read), *lowered};
}

}  // namespace

CollaborationPage CollaborationPage::read(const JSONValue& json, const CollaborationScope& scope) {
  return read(json, scope, *Clock::system());
}

CollaborationPage CollaborationPage::read(const JSONValue& json, const CollaborationScope& scope,
                                          const Clock& clock) {
  CollaborationPage page;
  if (json["schema"].string() != kSchema) unreadable(kView);
  const auto asOf = VeltoInstant::parse(json["asOf"].string());
  if (!asOf) unreadable(kView);
  const auto cursor = json["cursor"].string();
  if (!cursor || !isCursor(*cursor)) unreadable(kView);
  const auto mode = json["mode"].string();
  if (mode != "snapshot" && mode != "changes") unreadable(kView);
  // One element past the bound is enough to tell a page that holds too many.
  constexpr auto kLooked = static_cast<std::int64_t>(mostEntries) + 1;
  const auto participants = reading::items(json["participants"], kLooked);
  const auto changes = reading::items(json["changes"], kLooked);
  // The bound covers both lists together: 60 participants and 41 changes make 101 and are refused,
  // though each list alone would fit.
  if (json["participants"].array() == nullptr || json["changes"].array() == nullptr ||
      participants.size() + changes.size() > mostEntries) {
    unreadable(kView);
  }
  const JSONValueRef read = json["read"];
  const auto complete = read["complete"].boolValue();
  if (!complete) unreadable(kView);
  const auto returned = read["returned"].intValue();
  // This must follow the bound check: the lists are cut at 101 elements, so only within the bound
  // are their sizes the real totals.
  if (!returned || *returned < 0 ||
      static_cast<std::size_t>(*returned) != participants.size() + changes.size()) {
    unreadable(kView);
  }
  const JSONValueRef coverage = json["coverage"];
  if (coverage.object() == nullptr) unreadable(kView);

  page.scope = CollaborationScope::read(json["scope"]);
  if (page.scope != scope) unreadable("collaboration view scope");
  page.asOf = *asOf;
  page.cursor = std::string(*cursor);
  page.mode = std::string(*mode);
  page.complete = *complete;
  page.nextCursor = text(read["nextCursor"]);
  page.watchCursor = text(read["watchCursor"]);

  const bool snapshot = page.mode == "snapshot";
  // A complete page must have no nextCursor; an incomplete one must repeat its own cursor there. A
  // nextCursor that is missing or not a string became none, which never equals a cursor, so an
  // incomplete page without one is refused.
  const bool continues = page.complete ? !page.nextCursor : page.nextCursor == page.cursor;
  const bool kindsKept = snapshot ? changes.empty() : participants.empty();
  const bool watchKept = !page.watchCursor || (isCursor(*page.watchCursor) && snapshot && !page.complete);
  if (!continues || !kindsKept || !watchKept) unreadable("collaboration page continuation");

  page.participants.reserve(participants.size());
  for (const JSONValue& element : participants) {
    page.participants.push_back(CollaborationParticipant::read(element, page.asOf, clock));
  }
  page.changes.reserve(changes.size());
  for (const JSONValue& element : changes) page.changes.push_back(change(element, page.asOf, clock));
  // The set holds views into the ids stored in page.participants, so that vector must not change
  // while the set is in use. Changes are not checked for duplicates: one context may appear
  // several times, and the order is kept.
  std::set<std::string_view> ids;
  for (const CollaborationParticipant& participant : page.participants) {
    if (!ids.insert(participant.id).second) unreadable("duplicate collaboration snapshot context");
  }

  const JSONValueRef view = coverage["view"];
  page.olderContexts = view["olderContexts"].boolValue().value_or(false);
  page.olderWordless = view["olderWordlessContexts"].boolValue().value_or(false);
  const auto included = view["olderIncluded"].boolValue();
  page.olderIncluded = included.value_or(false);
  // A missing olderIncluded differs from a false one here: both leave the flag above false, but
  // only a false that was sent marks the page as narrowed.
  page.narrowed = view["describedOnly"].boolValue() == true || included == false;
  return page;
}

}  // namespace velto
