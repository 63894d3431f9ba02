// The operations of MemoryAPI on the people and projects memory found: listing and reviewing
// them, adding a person, and the passages behind each.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/memory/internal/memory_arguments.h"
#include "client/memory/memory_api.h"
#include "client/projects/project_keys.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

using memory_internal::absentOrLength;
using memory_internal::isWords;
constexpr double kTimeout = memory_internal::toolTimeout;

// ---- The input of each operation; a member that is none is left out.

struct StateInput {
  // Shared by people() and projects(), so a change to this member alters what both list operations
  // send.
  std::optional<std::string> state;
};
VELTO_STORED_FIELDS(StateInput, state)

struct PersonReviewInput {
  std::string personId;
  PersonReview action;
};
VELTO_STORED_FIELDS(PersonReviewInput, personId, action)

struct AddPersonInput {
  // addPerson fills this with the literal "add", while reviewPerson gives the same tool a
  // PersonReview. No id goes with it, only the name and perhaps a contact.
  std::string action;
  std::string name;
  std::optional<std::string> contact;
};
VELTO_STORED_FIELDS(AddPersonInput, action, name, contact)

struct ProjectReviewInput {
  std::string projectId;
  ProjectReview action;
  // This and `into` have the same type and reviewProject fills the struct by position, so swapping
  // the two would still compile and send each value in the other's place.
  std::optional<std::string> name;
  std::optional<std::string> into;
  std::optional<std::vector<std::string>> people;
  std::optional<std::vector<std::string>> expectedHeads;
  std::optional<std::string> idempotencyKey;
};
VELTO_STORED_FIELDS(ProjectReviewInput, projectId, action, name, into, people, expectedHeads,
                    idempotencyKey)

struct ProjectInput {
  std::string projectId;
};
VELTO_STORED_FIELDS(ProjectInput, projectId)

struct PersonInput {
  std::string personId;
};
VELTO_STORED_FIELDS(PersonInput, personId)

// ---- Rules of the arguments and answer tests.

// An id of 1 to 200 characters.
bool isID(std::string_view id) { return text::hasCharacterCount(id, 1, 200); }

// No list passes, and so does an empty one, since all_of over nothing is true. The size is tested
// first: 51 names fail without a name being looked at, while 50 go on to the check of each name.
bool isPeopleList(const std::optional<std::vector<std::string>>& people) {
  return !people || (people->size() <= 50 &&
                     std::all_of(people->begin(), people->end(),
                                 [](const std::string& name) { return isWords(name, 200); }));
}

// An answer with no people passes. One empty id is enough to fail the whole read, which people()
// then reports as unreadable instead of dropping that person.
bool everyPersonHasID(const PeopleRead& read) {
  return std::all_of(read.people.begin(), read.people.end(),
                     [](const MemoryPerson& person) { return !person.id.empty(); });
}

// Without an id a listed project could not be passed on to reviewProject or projectEvidence, whose
// isID check needs at least one character.
bool everyProjectHasID(const ProjectsRead& read) {
  return std::all_of(read.projects.begin(), read.projects.end(),
                     [](const MemoryProject& project) { return !project.id.empty(); });
}

bool everyPassageHasHandle(const EvidencePage& page) {
  return std::all_of(page.passages.begin(), page.passages.end(),
                     [](const Passage& passage) { return !passage.handle.empty(); });
}

// The evidence `tool` answers for `input`, each passage with a handle.
template <typename Input>
EvidencePage evidence(const ToolClient& tools, const char* tool, const Input& input) {
  EvidencePage page = tools.call<EvidencePage>(tool, input, kTimeout);
  // All or nothing: in a page of ten passages with one empty handle, the nine others are not
  // returned either. A page without passages is accepted. The error carries the same `tool` as the
  // call, so it names the tool that answered.
  if (!everyPassageHasHandle(page)) throw VeltoError::unreadable(tool);
  return page;
}

}  // namespace

PeopleRead MemoryAPI::people(const std::optional<std::string>& state) const {
  VELTO_REQUIRE(absentOrLength(state, 40), "a state to keep");
  PeopleRead read = tools.call<PeopleRead>("velto_person_list", StateInput{state}, kTimeout);
  if (!everyPersonHasID(read)) throw VeltoError::unreadable("velto_person_list");
  return read;
}

PersonReviewed MemoryAPI::reviewPerson(const std::string& personID, PersonReview action) const {
  VELTO_REQUIRE(isID(personID), "a person is named by their id");
  // The answer is returned as decoded, without the `recorded` test that addPerson makes, so the
  // caller sees whatever it holds.
  return tools.call<PersonReviewed>("velto_person_review", PersonReviewInput{personID, action},
                                    kTimeout);
}

PersonReviewed MemoryAPI::addPerson(const std::string& name,
                                    const std::optional<std::string>& contact) const {
  VELTO_REQUIRE(isWords(name, 200), "a name of up to 200 characters");
  VELTO_REQUIRE(absentOrLength(contact, 254), "an email of up to 254 characters");
  PersonReviewed reviewed = tools.call<PersonReviewed>(
      "velto_person_review", AddPersonInput{"add", name, contact}, kTimeout);
  // An add counts only when the answer says it was recorded; otherwise the caller gets an error,
  // not a PersonReviewed that could be taken for success.
  if (reviewed.recorded != true) throw VeltoError::unreadable("velto_person_review");
  return reviewed;
}

ProjectsRead MemoryAPI::projects(const std::optional<std::string>& state) const {
  VELTO_REQUIRE(absentOrLength(state, 40), "a state to keep");
  ProjectsRead read = tools.call<ProjectsRead>("velto_project_list", StateInput{state}, kTimeout);
  if (!everyProjectHasID(read)) throw VeltoError::unreadable("velto_project_list");
  return read;
}

ProjectReviewed MemoryAPI::reviewProject(const MemoryReviewProjectRequest& request) const {
  // These names are references into the caller's request, so the strings and lists are not copied
  // until the input is built at the end.
  const auto& projectID = request.projectID;
  const auto& action = request.action;
  const auto& name = request.name;
  const auto& into = request.into;
  const auto& people = request.people;
  const auto& expectedHeads = request.expectedHeads;
  const auto& idempotencyKey = request.idempotencyKey;
  VELTO_REQUIRE(isID(projectID), "a project is named by its id");
  VELTO_REQUIRE(!name || isWords(*name, 200), "a name of up to 200 characters");
  // Only a rename fails for want of a name. Other actions may carry one, and the rule above then
  // holds for it too.
  VELTO_REQUIRE(name || action != ProjectReview::rename, "a rename says the new name");
  // Comparing the two truth values checks both directions: a merge without `into` gives false ==
  // true and fails, and a rename with `into` gives true == false and fails too.
  VELTO_REQUIRE(into.has_value() == (action == ProjectReview::merge),
                "a merge, and only a merge, names the project it goes into");
  // Ids are compared as exact strings, so merging "p1" into "p1" is refused here. The `!into` test
  // comes first because the others dereference it.
  VELTO_REQUIRE(!into || (isID(*into) && *into != projectID), "a merge goes into another project");
  // Presence is what counts, not length: an empty list given with the collaborators action meets
  // this rule and isPeopleList, whereas leaving the list out does not.
  VELTO_REQUIRE(people.has_value() == (action == ProjectReview::collaborators),
                "who works on it is said by the collaborators action alone");
  VELTO_REQUIRE(isPeopleList(people), "at most 50 people, each named in up to 200 characters");
  VELTO_REQUIRE(!expectedHeads || ProjectHeads::valid(*expectedHeads),
                "the heads the person saw, each a UUID, once");
  VELTO_REQUIRE(!idempotencyKey || isUUIDString(*idempotencyKey), "one key per choice, a UUID");
  return tools.call<ProjectReviewed>(
      "velto_project_review",
      ProjectReviewInput{projectID, action, name, into, people, expectedHeads, idempotencyKey},
      kTimeout);
}

EvidencePage MemoryAPI::projectEvidence(const std::string& projectID) const {
  VELTO_REQUIRE(isID(projectID), "a project is named by its id");
  // evidence() makes the call and tests the handles, so this operation and personEvidence differ
  // only in their id rule, tool and input struct.
  return evidence(tools, "velto_project_evidence", ProjectInput{projectID});
}

EvidencePage MemoryAPI::personEvidence(const std::string& personID) const {
  VELTO_REQUIRE(isID(personID), "a person is named by their id");
  return evidence(tools, "velto_person_evidence", PersonInput{personID});
}

}  // namespace velto
