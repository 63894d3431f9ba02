// The rows of the people areas: every operation of PicturesAPI and SameDomainAPI that calls
// the server, with valid arguments, and the lists, picture routes and links of what came back
// checked against their bounds, the site-path rule and the link rule.
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/people/pictures_api.h"
#include "client/people/same_domain_api.h"
#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {
namespace {

// Both the person row and the write row send this handle, so the two calls name the same person.
constexpr const char* kHandle = "ana_lopez";

// A picture's route is fetched from the server signed in to.
void checkPicture(const std::optional<PersonPicture>& picture) {
  // An absent picture passes; a present one has its path tested by staysOnSite, which aborts the
  // run when isSitePath refuses it.
  if (picture) staysOnSite(picture->path);
}

void checkPeople(const std::vector<SameDomainPerson>& people) {
  // The people are held to their own maximum rather than to the default list bound, and before the
  // loop, so a list that is too long stops the run before its pictures are looked at.
  keepsBound(people, SameDomainPerson::maximumPeople);
  for (const SameDomainPerson& person : people) checkPicture(person.picture);
}

}  // namespace

// Operation::run is a plain function pointer, so the lambdas here can capture nothing: what a row
// needs is a namespace constant or is made inside its body. Rows that drop their result with
// (void) test only how the call ends.
std::vector<Operation> peopleOperations() {
  return {
      {"PicturesAPI::mine",
       [](const VeltoAPI& api) { checkPicture(api.pictures().mine().picture); }},
      {"PicturesAPI::handles",
       [](const VeltoAPI& api) {
         // One id is in lower case and the other in upper case, so both spellings of a UUID go
         // through the call.
         const std::vector<std::string> ids{"8b0e5c8e-2f4a-4c7e-9d1a-3b5f6a7c8d9e",
                                            "3F1C2A9E-7B4D-4E6F-8A1B-2C3D4E5F6A7B"};
         const auto pictures = api.pictures().handles(
             PicturePlace::make(PicturePlace::Kind::space, "01HZX3K5V9Q8W7E6R5T4Y3M2N1"), ids);
         // No more pictures may come back than ids were asked after: with the two ids above the
         // bound is 2, and a third entry aborts.
         keepsBound(pictures, static_cast<std::int64_t>(ids.size()));
         for (const auto& [id, picture] : pictures) checkPicture(picture);
       }},
      {"PicturesAPI::upload",
       [](const VeltoAPI& api) { checkPicture(api.pictures().upload("\xFF\xD8\xFF\xE0jpeg")); }},
      {"PicturesAPI::remove", [](const VeltoAPI& api) { api.pictures().remove(); }},
      {"PicturesAPI::googleStart",
       [](const VeltoAPI& api) { opensOnly(api.pictures().googleStart(), links::https); }},
      {"PicturesAPI::dismissCard", [](const VeltoAPI& api) { api.pictures().dismissCard(); }},

      {"SameDomainAPI::section",
       [](const VeltoAPI& api) {
         const auto section = api.sameDomain().section();
         // The row accepts an answer without a section, and then has nothing to check.
         if (!section) return;
         // get_if gives null for the variant's other alternatives, so people are checked only when
         // the section holds a Listed.
         if (const auto* listed = std::get_if<SameDomainSection::Listed>(&section->value)) {
           checkPeople(listed->people);
         }
       }},
      {"SameDomainAPI::everyone",
       [](const VeltoAPI& api) {
         const auto list = api.sameDomain().everyone(2);
         if (!list) return;
         // As in the section row, an absent list or an alternative other than Listed ends the row
         // without a check.
         if (const auto* listed = std::get_if<SameDomainList::Listed>(&list->value)) {
           checkPeople(listed->people);
         }
       }},
      {"SameDomainAPI::person",
       [](const VeltoAPI& api) { (void)api.sameDomain().person(kHandle); }},
      {"SameDomainAPI::standing", [](const VeltoAPI& api) { (void)api.sameDomain().standing(); }},
      {"SameDomainAPI::write",
       [](const VeltoAPI& api) {
         (void)api.sameDomain().write(kHandle, "Hello Ana",
                                      "app:8b0e5c8e-2f4a-4c7e-9d1a-3b5f6a7c8d9e");
       }},
      {"SameDomainAPI::setFindable",
       [](const VeltoAPI& api) { (void)api.sameDomain().setFindable(true); }},
      {"SameDomainAPI::confirmEmail",
       [](const VeltoAPI& api) { (void)api.sameDomain().confirmEmail(); }},
  };
}

}  // namespace velto::fuzz
