// The rows of the waiting areas: every operation of StreamAPI, WaitingAPI and SyncAPI that
// calls the server, with valid arguments (a follow that asks the server to hold nothing), and
// the lists and site paths of what came back checked against their bounds and the site-path
// rule.
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/core/held_allow.h"
#include "client/waiting/stream_api.h"
#include "client/waiting/sync_api.h"
#include "client/waiting/waiting_api.h"
#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {
namespace {

// Sixty-four hexadecimal digits, the same sixteen four times over. The decide row hands it over as
// its last argument.
constexpr const char* kHash = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Brings a size constant of whatever integer type its class declares to the signed 64-bit type
// used for bounds. The cast checks nothing, so it suits only values that fit, which small class
// constants do.
template <typename Size>
constexpr std::int64_t bound(Size size) {
  return static_cast<std::int64_t>(size);
}

// Builds the one filter that the page and follow rows share. Each call makes a fresh value, so no
// row can change what another sends.
StreamFilter filter() {
  return StreamFilter({.capId = "cap-1", .spaceId = "01HZX3K5V9Q8W7E6R5T4Y3M2N1"});
}

// A party may be absent, and a present one may have no picture. Both cases pass, since there is
// then no path to check.
void checkParty(const std::optional<StreamParty>& party) {
  if (party && party->picture) staysOnSite(party->picture->path);
}

// Serves a single event from the event row as well as each event of a page, so a check added here
// covers the page, follow and event rows together.
void checkEvent(const StreamEvent& event) {
  if (event.handles) keepsBound(*event.handles, bound(StreamEvent::maxHandles));
  // The list holds pointers so that the six optionals are neither copied nor moved. A party field
  // added to StreamEvent must be named here too, or its picture path goes unchecked.
  for (const auto* party :
       {&event.person, &event.agent, &event.cap, &event.key, &event.space, &event.forPerson}) {
    checkParty(*party);
  }
}

void checkPage(const StreamPage& page) {
  keepsBound(page.events, bound(StreamPage::maxEvents));
  for (const StreamEvent& event : page.events) checkEvent(event);
}

// Used for the actions of items and folds and for the undo and bringBack actions. The link may be
// absent: the action built in the answer row has none.
void checkAction(const WaitingReadAction& action) {
  staysOnSite(action.open);
  if (action.choice) keepsBound(action.choice->options, bound(WaitingReadChoice::maxOptions));
}

void checkItem(const WaitingReadItem& item) {
  staysOnSite(item.href);
  keepsBound(item.actions, bound(WaitingReadItem::maxActions));
  for (const WaitingReadAction& action : item.actions) checkAction(action);
  if (item.card) keepsBound(item.card->lines, bound(WaitingReadCard::maxLines));
}

// Walks the whole read from the outside in, checking the size of each list before its elements.
void checkWaiting(const WaitingRead& read) {
  keepsBound(read.groups, bound(WaitingRead::maxGroups));
  for (const WaitingReadGroup& group : read.groups) {
    // The bound holds for one group at a time: two groups may each hold maxGroupItems items, twice
    // that number in total.
    keepsBound(group.items, bound(WaitingRead::maxGroupItems));
    for (const WaitingReadItem& item : group.items) checkItem(item);
    keepsBound(group.folds, bound(WaitingReadFold::maxFolds));
    for (const WaitingReadFold& fold : group.folds) {
      keepsBound(fold.itemIDs, bound(WaitingReadFold::maxItemIDs));
      keepsBound(fold.actions, bound(WaitingReadFold::maxActions));
      for (const WaitingReadAction& action : fold.actions) checkAction(action);
    }
  }
  keepsBound(read.answered, bound(WaitingRead::maxAnswered));
  for (const WaitingReadAnswered& answered : read.answered) {
    staysOnSite(answered.href);
    if (answered.undo) checkAction(*answered.undo);
  }
  keepsBound(read.gaps, bound(WaitingRead::maxGaps));
  staysOnSite(read.askLess);
  keepsBound(read.cleared, bound(WaitingRead::maxCleared));
  for (const WaitingReadCleared& cleared : read.cleared) {
    staysOnSite(cleared.href);
    if (cleared.bringBack) checkAction(*cleared.bringBack);
  }
}

// Checks one list of entries against the page bound. The approvalHistory row calls it once for
// each list, so the two lengths are not added together.
void checkHistory(const std::vector<ApprovalHistoryEntry>& entries) {
  keepsBound(entries, bound(ApprovalHistoryPage::maxEntries));
  for (const ApprovalHistoryEntry& entry : entries) {
    if (entry.review) staysOnSite(entry.review->href);
  }
}

}  // namespace

// The lambdas capture nothing and run only when a row is called. The fuzz target picks a row by
// its position modulo the row count, so adding, removing or moving a row can make the same input
// bytes reach another operation.
std::vector<Operation> waitingOperations() {
  return {
      {"StreamAPI::page",
       [](const VeltoAPI& api) { checkPage(api.stream().page(filter(), "cursor-9", 50)); }},
      // No wait: the in-memory answer comes at once, and the call stays short.
      {"StreamAPI::follow",
       [](const VeltoAPI& api) { checkPage(api.stream().follow("cursor-9", filter(), 0, 50)); }},
      {"StreamAPI::event",
       [](const VeltoAPI& api) { checkEvent(api.stream().event("ev-1").event); }},
      {"StreamAPI::decide",
       [](const VeltoAPI& api) {
         (void)api.stream().decide("ap-1", ApprovalKind::use, ApprovalDecision::allow, true, kHash);
       }},
      {"StreamAPI::use",
       [](const VeltoAPI& api) {
         if (const auto review = api.stream().use("req-1")) {
           keepsBound(review->fields, bound(UseReview::maxFields));
         }
       }},
      {"StreamAPI::limits",
       [](const VeltoAPI& api) {
         // Both the limits and their operations list may be absent, so each is tested before it is
         // read.
         const auto limits = api.stream().limits("cap-1");
         if (limits && limits->operations) {
           keepsBound(*limits->operations, bound(StreamCapLimits::maxOperations));
         }
       }},

      {"WaitingAPI::read", [](const VeltoAPI& api) { checkWaiting(api.waiting().read()); }},
      {"WaitingAPI::answer",
       [](const VeltoAPI& api) {
         // An action with a tool and neither a link nor a choice, marked holdable so that the
         // answer may come back as a held one.
         const WaitingReadAction action{
             .id = "allow",
             .label = "Allow",
             .open = std::nullopt,
             .tool = WaitingReadTool{"velto_card_act", {{"cardId", JSONValue("c-1")}}},
             .holdable = true,
             .choice = std::nullopt};
         const auto held = api.waiting().answer(action, std::nullopt,
                                                std::chrono::system_clock::now(), "Etc/UTC");
         // Nothing held means no undo input to count.
         if (held) keepsBound(held->undoInput, 20);
       }},
      {"WaitingAPI::bringBack", [](const VeltoAPI& api) { api.waiting().bringBack("card:c-1"); }},
      {"WaitingAPI::undo",
       [](const VeltoAPI& api) {
         // Built by hand because each input runs one row, so this row cannot count on a held value
         // from the answer row. The tool and card match that row's, with the undo member added.
         const HeldAllow held{std::chrono::system_clock::now(),
                              "velto_card_act",
                              {{"cardId", JSONValue("c-1")}, {"undo", JSONValue(true)}}};
         api.waiting().undo(held);
       }},
      {"WaitingAPI::approvalHistory",
       [](const VeltoAPI& api) {
         const ApprovalHistoryPage page =
             api.waiting().approvalHistory(ApprovalHistoryRequest({.query = "github",
                                                                   .before = "c1"}));
         checkHistory(page.entries);
         if (page.access) checkHistory(*page.access);
       }},

      {"SyncAPI::pull",
       [](const VeltoAPI& api) {
         const SyncAnswer answer =
             api.sync().pull({"person", "memory_map"}, "client-01", "cookie-1",
                             "8b0e5c8e-2f4a-4c7e-9d1a-3b5f6a7c8d9e", {"personal"}, "Europe/Berlin");
         // The bound follows the size of the model list, so a model added there raises it without
         // a change here.
         keepsBound(answer.reset, bound(SyncAnswer::models.size()));
         // No bound is given, so keepsBound applies its default.
         keepsBound(answer.changes);
       }},
  };
}

}  // namespace velto::fuzz
