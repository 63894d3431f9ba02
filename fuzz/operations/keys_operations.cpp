// The rows of the keys area: keys, services and their ways, and servers of the Model
// Context Protocol. The area keeps addresses as sent and hands the host only what its
// accessors let through, so the rows check those.
#include "client/keys/keys_api.h"
#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {

namespace {

// The key that the key, uses, remove, refresh and update rows act on.
constexpr const char* kKey = "key-1";

// Shared by the two rows that add a key. It goes through openURL() because that accessor's result,
// not the address as received, is what must satisfy the https rule.
void checkAdded(const KeyAdded& added) { opensOnly(added.openURL(), links::https); }

}  // namespace

// Three rows carry the name KeysAPI::connect, one for each overload they call: a service with an
// entry, a ServerForm, and a plain address with a title. Marks are matched by row name, so a mark
// on that name would apply to all three.
std::vector<Operation> keysOperations() {
  return {
      {"KeysAPI::list",
       [](const VeltoAPI& api) {
         const KeysListing listing = api.keys().list();
         keepsBound(listing.keys, 1000);
         // A missing list of computers is skipped, while an empty one still goes through the bound
         // check and then has nothing to walk.
         if (listing.computers) {
           keepsBound(*listing.computers);
           for (const ComputerConnection& computer : *listing.computers) {
             keepsBound(computer.keyIDs);
             // The path has a check of its own, staysOnSite, where the addresses in the other rows
             // go through opensOnly.
             staysOnSite(computer.path);
           }
         }
       }},
      {"KeysAPI::key",
       [](const VeltoAPI& api) {
         const KeyDetail detail = api.keys().key(kKey);
         // The three lists are optional independently of one another, so an absent one must not
         // stop the checks of the next.
         if (detail.notes) keepsBound(*detail.notes);
         if (detail.makers) keepsBound(*detail.makers);
         if (detail.observations) keepsBound(*detail.observations);
       }},
      {"KeysAPI::add", [](const VeltoAPI& api) { checkAdded(api.keys().add(KeyService::google, std::nullopt, {"calendar"})); }},
      {"KeysAPI::addGoogleFirstRead",
       [](const VeltoAPI& api) {
         checkAdded(api.keys().addGoogleFirstRead("Velto reads your mail to learn what matters.", true, true));
       }},
      {"KeysAPI::uses", [](const VeltoAPI& api) { keepsBound(api.keys().uses(kKey)); }},
      {"KeysAPI::remove", [](const VeltoAPI& api) { static_cast<void>(api.keys().remove(kKey, false)); }},
      {"KeysAPI::refresh",
       [](const VeltoAPI& api) { opensOnly(api.keys().refresh(kKey, KeyRefresh::check).openURL(), links::https); }},
      {"KeysAPI::update",
       [](const VeltoAPI& api) {
         // Enabled is the one field set here, so the row exercises a change that touches nothing
         // else.
         KeyChange change;
         change.enabled = true;
         opensOnly(api.keys().update(kKey, change).openURL(), links::https);
       }},
      {"KeysAPI::ask", [](const VeltoAPI& api) { static_cast<void>(api.keys().ask("calendar", std::string("Anything today?"))); }},
      {"KeysAPI::services",
       [](const VeltoAPI& api) {
         const ServiceCatalog catalog = api.keys().services(std::string("mail"), std::string("work"));
         keepsBound(catalog.services);
         keepsBound(catalog.categories);
       }},
      {"KeysAPI::service",
       [](const VeltoAPI& api) {
         const ServiceDetail detail = api.keys().service("gmail");
         keepsBound(detail.ways);
         keepsBound(detail.held);
         for (const ServiceWayDetail& way : detail.ways) {
           // The page is worked out by the service for a given way, so it is checked once per way,
           // including ways that have no guide.
           opensOnly(detail.page(way), links::https);
           if (way.guide) {
             opensOnly(way.guide->tokenURL(), links::https);
             opensOnly(way.guide->alsoURL(), links::https);
             opensOnly(way.guide->docsURL(), links::https);
           }
         }
       }},
      {"KeysAPI::connect",
       [](const VeltoAPI& api) {
         // The ServiceEntry is spelled out, and together with the three arguments it selects the
         // overload for a service.
         const ServiceConnected connected = api.keys().connect("gmail", "token", ServiceEntry({.token = "token-1"}));
         opensOnly(connected.signInURL(), links::https);
       }},
      {"KeysAPI::addOfficial",
       [](const VeltoAPI& api) { opensOnly(api.keys().addOfficial("github").signInURL(), links::https); }},
      {"KeysAPI::removeService", [](const VeltoAPI& api) { static_cast<void>(api.keys().removeService("org-tracker")); }},
      {"KeysAPI::connect",
       [](const VeltoAPI& api) {
         // Naming ServerForm selects the overload that answers with signInURL(); the later row
         // that passes a bare address gets a result with openURL() instead.
         opensOnly(api.keys().connect(ServerForm({.url = "https://mcp.example.com/sse",
                                                  .title = "Tracker"})).signInURL(), links::https);
       }},
      {"KeysAPI::addWebhook",
       [](const VeltoAPI& api) {
         static_cast<void>(api.keys().addWebhook("Deploys", "https://hooks.example.com/deploy", "From the CI"));
       }},
      {"KeysAPI::connect",
       [](const VeltoAPI& api) {
         opensOnly(api.keys().connect("https://mcp.example.com/sse", std::string("Tracker")).openURL(), links::https);
       }},
      {"KeysAPI::findServers",
       [](const VeltoAPI& api) {
         // Only the official part is asked for, yet both lists are checked, so an answer that also
         // fills the registry part is still held to the bound.
         const FoundServers found = api.keys().findServers("github", FindPart::official);
         keepsBound(found.official);
         keepsBound(found.registry);
       }},
  };
}

}  // namespace velto::fuzz
