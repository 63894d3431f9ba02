// The rows of the collaboration area: pages of what agents are doing, resources, settings,
// participation, repositories, privacy, requests, logs, questions and suggestions.
#include "client/collaboration/collaboration_api.h"
#include "client/core/json_value.h"
#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {

namespace {

// Used both as the id of the space in scope() and as the context id in the log, resources, privacy
// and personAsk rows.
constexpr const char* kUUID = "5f0c6e2a-8d4b-4c1e-9a7f-3b2d1e0c9a8b";
constexpr const char* kOwner = "0d9e8f7a-6b5c-4d3e-8f2a-1b0c9d8e7f6a";
// A space's 26-character id.
constexpr const char* kSpace = "01HZX3K4M5N6P7Q8R9S0T1V2W3";

// Built anew for each call; the rows that don't need a space, such as firstPage, name their own
// scope.
CollaborationScope scope() { return CollaborationScope::space(kUUID); }

void checkPage(const CollaborationPage& page) {
  // Participants and changes share one limit: 30 of the first and 20 of the second count as 50.
  // That is why the sum is passed here and not either list.
  keepsBound(page.participants.size() + page.changes.size(), CollaborationPage::mostEntries);
  for (const CollaborationParticipant& participant : page.participants) {
    keepsBound(participant.resources, 256);
    keepsBound(participant.publicationScopes, 64);
  }
}

// Serves the operations that may return no page, which leaves nothing to check. The dereferenced
// page picks the other overload, so this does not call itself.
void checkPage(const std::optional<CollaborationPage>& page) {
  if (page) checkPage(*page);
}

}  // namespace

// Where a row passes a number to keepsBound, that number is the most entries the result may hold,
// so it must change together with the operation's own limit.
std::vector<Operation> collaborationOperations() {
  return {
      {"CollaborationAPI::read",
       [](const VeltoAPI& api) {
         // The row asks for 50 entries, but checkPage measures the page against
         // CollaborationPage::mostEntries, not against this limit.
         checkPage(api.collaboration().read(
             {.scope = scope(), .waitMS = 0, .described = true, .older = false, .limit = 50}));
       }},
      {"CollaborationAPI::firstPage",
       [](const VeltoAPI& api) { checkPage(api.collaboration().firstPage(CollaborationScope::fleet())); }},
      {"CollaborationAPI::firstRead", [](const VeltoAPI& api) { checkPage(api.collaboration().firstRead(scope())); }},
      {"CollaborationAPI::morePage",
       [](const VeltoAPI& api) { checkPage(api.collaboration().morePage(scope(), std::string("cursor-1"))); }},
      {"CollaborationAPI::followPage",
       [](const VeltoAPI& api) { checkPage(api.collaboration().followPage(scope(), std::string("cursor-1"), 0, true)); }},
      {"CollaborationAPI::resources",
       [](const VeltoAPI& api) { keepsBound(api.collaboration().resources(scope(), kUUID, "cursor-1").resources, 256); }},
      {"CollaborationAPI::settings", [](const VeltoAPI& api) { keepsBound(api.collaboration().settings().routes, 256); }},
      {"CollaborationAPI::patchSettings",
       [](const VeltoAPI& api) {
         // The patched settings come back in full, so their routes get the same bound of 256 as in
         // the settings row.
         keepsBound(api.collaboration().patchSettings(kOwner, 2, {{"share_activity", JSONValue(true)}}).routes, 256);
       }},
      {"CollaborationAPI::participation",
       [](const VeltoAPI& api) { static_cast<void>(api.collaboration().participation(kSpace, true)); }},
      {"CollaborationAPI::repositories",
       [](const VeltoAPI& api) { keepsBound(api.collaboration().repositories(kSpace, "list", std::nullopt), 200); }},
      {"CollaborationAPI::privacy", [](const VeltoAPI& api) { api.collaboration().privacy(kUUID, true, std::nullopt); }},
      {"CollaborationAPI::request",
       [](const VeltoAPI& api) { static_cast<void>(api.collaboration().request("msg-0123456789abcdef0123456789abcdef")); }},
      {"CollaborationAPI::log",
       [](const VeltoAPI& api) {
         // The limit of 40 in the request and the bound of 40 below belong together; change one
         // and the other must follow.
         keepsBound(api.collaboration()
                        .log({.scope = scope(), .contextID = kUUID, .ownerID = kOwner, .everything = true, .limit = 40})
                        .entries,
                    40);
       }},
      {"CollaborationAPI::personAsk",
       [](const VeltoAPI& api) {
         static_cast<void>(api.collaboration().personAsk(scope(), kUUID, "Are the tests green?", "ask:0001"));
       }},
      {"CollaborationAPI::suggestions",
       [](const VeltoAPI& api) {
         // One result feeds both checks, since attached and suggested are bounded separately.
         const CollaborationSuggestions suggestions = api.collaboration().suggestions(kSpace);
         keepsBound(suggestions.attached);
         keepsBound(suggestions.suggested);
       }},
  };
}

}  // namespace velto::fuzz
