// The rows of the access area: the access page and its settings, and the authority mirror.
#include "client/access/authority_api.h"
#include "client/access/velto_access_api.h"
#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {

namespace {

// The person that the setLevel, setTreatment, setPersonCap and askSame rows act on, so a change
// here moves those four together.
constexpr const char* kPerson = "person-1";

// Takes its limits from VeltoGrant itself, so a new maximum there reaches this check without an
// edit here. The view row runs it over both its waiting and its grants list.
void checkGrant(const VeltoGrant& grant) {
  keepsBound(grant.resources, VeltoGrant::maximumResources);
  keepsBound(grant.sources, VeltoGrant::maximumSources);
  keepsBound(grant.desiredOperations, VeltoGrant::maximumOperations);
  // The same maximum serves twice, for the grant's own desired operations and again inside a
  // source. It holds per source, so the operations of a whole grant may add up to more than it.
  for (const auto& source : grant.sources) keepsBound(source.operations, VeltoGrant::maximumOperations);
}

// No limit is passed, so keepsBound applies its own. The lists are bounded as wholes; their
// entries are not opened, unlike the grants of the view itself.
void checkPerson(const AccessPerson& person) {
  keepsBound(person.grants);
  keepsBound(person.customCaps);
  keepsBound(person.youGive);
  keepsBound(person.givesYou);
}

}  // namespace

std::vector<Operation> accessOperations() {
  return {
      {"VeltoAccessAPI::view",
       [](const VeltoAPI& api) {
         const AccessView view = api.access().view();
         keepsBound(view.people, 200);
         keepsBound(view.spaces, 200);
         keepsBound(view.waiting, 200);
         keepsBound(view.grants, 200);
         // Caps get a higher limit than the 200 of the four lists above.
         keepsBound(view.caps, 500);
         for (const auto& person : view.people) checkPerson(person);
         for (const auto& grant : view.waiting) checkGrant(grant);
         for (const auto& grant : view.grants) checkGrant(grant);
       }},
      {"VeltoAccessAPI::rules", [](const VeltoAPI& api) { keepsBound(api.access().rules(), 200); }},
      {"VeltoAccessAPI::setRule",
       [](const VeltoAPI& api) { api.access().setRule("01HZX3K4M5N6P7Q8R9S0T1V2W3", AccessRuleChange::pause); }},
      {"VeltoAccessAPI::setLevel",
       [](const VeltoAPI& api) { api.access().setLevel(kPerson, AccessLevel::trusted, true); }},
      {"VeltoAccessAPI::setTreatment",
       [](const VeltoAPI& api) {
         api.access().setTreatment(kPerson, PersonTreatment::ChoiceID::full,
                                   PersonTreatment::FullAccessEnds::week);
       }},
      {"VeltoAccessAPI::setPersonCap",
       [](const VeltoAPI& api) { api.access().setPersonCap(kPerson, "calendar", true); }},
      {"VeltoAccessAPI::askSame",
       [](const VeltoAPI& api) {
         const AskSameAnswer answer = api.access().askSame(kPerson, std::string("space-1"));
         // An answer without said ends the row with no check. Otherwise the size is handed over as
         // a number instead of a list, against 500 * 4 = 2000.
         if (answer.said) keepsBound(answer.said->size(), 500 * 4);
       }},
      {"VeltoAccessAPI::sharingPreferences",
       [](const VeltoAPI& api) { static_cast<void>(api.access().sharingPreferences()); }},
      {"VeltoAccessAPI::setSharingPreferences",
       [](const VeltoAPI& api) { api.access().setSharingPreferences("Share my calendar with family."); }},
      {"VeltoAccessAPI::setSpace", [](const VeltoAPI& api) { api.access().setSpace("space-1", true); }},
      {"VeltoAccessAPI::decide",
       [](const VeltoAPI& api) { api.access().decide("grant-1", VeltoGrantChoice::once, std::nullopt); }},
      {"AuthorityAPI::mirror",
       [](const VeltoAPI& api) { static_cast<void>(api.authority().mirror(std::nullopt, false)); }},
  };
}

}  // namespace velto::fuzz
