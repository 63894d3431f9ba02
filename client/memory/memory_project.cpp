/*
 * Reads projects from a server answer, picks their titles, tells whether an id is fit for a page,
 * and hashes their people and shared repositories. The list decoder requires "projects" and has
 * each item read by the project decoder, which insists only on the id and filters the rest field
 * by field. Before returning, that decoder checks its own result, so the promises about names and
 * heads hold for each project it gives out.
 */
#include "client/memory/memory_project.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/memory/internal/memory_reading.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

using memory_internal::listBound;

// The rule phrase of a project read whole.
constexpr const char* kProjectRead = "people named, and heads that are UUIDs";

// The non-empty string items among the first listBound of the list `value`, as sent.
std::vector<std::string> nonEmptyStrings(JSONValueRef value) {
  return reading::records(value, listBound, [](const JSONValue& item) {
    return reading::stringOfLength(item, 1, reading::kAnyLength);
  });
}

// The display name of one "collaborators" item: an object's string "label", else its string
// "name"; a string item itself; none otherwise.
std::optional<std::string> collaboratorName(const JSONValue& item) {
  // The label is preferred here, while Person::read prefers the name. For {"label": "Ann L",
  // "name": "Ann"} the display name is "Ann L" and the person is "Ann". An empty label is still a
  // string, so it wins too.
  if (item.object() != nullptr) {
    if (auto label = reading::string(item["label"])) return label;
    return reading::string(item["name"]);
  }
  return reading::string(item);
}

// Restates as a test what decode has already filtered, so a new filter rule there needs its
// counterpart here and in the rule phrase.
bool isReadWhole(const MemoryProject& project) {
  for (const MemoryProject::Person& person : project.people) {
    if (person.name.empty()) return false;
  }
  for (const std::string& head : project.heads) {
    if (!isUUIDString(head)) return false;
  }
  return true;
}

}  // namespace

std::optional<MemoryProject::Person> MemoryProject::Person::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto given = reading::string(json["name"]);
  // Only a "name" that is not a string leads to the label: {"name": " ", "label": "Bo"} gives no
  // person, because the blank name was already taken.
  if (!given) given = reading::string(json["label"]);
  if (!given) return std::nullopt;
  // This is a view into `given`, which must stay alive and unchanged until the name is copied into
  // the person.
  const std::string_view name = text::trimmed(*given);
  if (name.empty()) return std::nullopt;
  Person person;
  person.name = std::string(name);
  // Any string "contact" settles the matter, even an empty one: {"contact": "", "identityHint":
  // "x"} leaves the contact unset.
  if (const auto contact = json["contact"].string()) {
    if (!contact->empty()) person.contact = std::string(*contact);
  } else {
    person.contact = reading::stringOfLength(json["identityHint"], 1, reading::kAnyLength);
  }
  const JSONValueRef account = json["veltoAccount"];
  person.onVelto = account && !account.isNull();
  return person;
}

std::string MemoryProject::title() const {
  // Both choices are members of the same type, so the reference binds to one of them without a
  // copy. With a currentName of " ", the name "Atlas" and the id "p1", the title is "p1".
  const std::optional<std::string>& chosen = currentName ? currentName : name;
  if (chosen) {
    const std::string_view trimmed = text::trimmed(*chosen);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return id;
}

bool MemoryProject::hasPage() const {
  return !id.empty() && id.size() <= 100 && !containsNonIDCharacter(id);
}

MemoryProject StoredCoding<MemoryProject>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  MemoryProject project;
  project.id = keys.required<std::string>("id");
  project.name = reading::string(value["name"]);
  project.currentName = reading::string(value["currentName"]);
  project.state = reading::string(value["state"]);

  // One pass fills two lists that can differ in length: the string "Ann" adds only a display name,
  // while {"name": "Ann"} adds to both. An index into one list therefore must not be used for the
  // other.
  for (const JSONValue& item : reading::items(value["collaborators"], listBound)) {
    if (auto name = collaboratorName(item)) project.collaborators.push_back(std::move(*name));
    if (auto person = MemoryProject::Person::read(item)) {
      project.people.push_back(std::move(*person));
    }
  }
  // The evidence items are counted and not kept, and unlike the other lists here this one is read
  // without passing listBound.
  if (value["evidence"].array() != nullptr) {
    project.sources = static_cast<std::int64_t>(reading::items(value["evidence"]).size());
  }
  project.added = value["added"].boolValue().value_or(false);
  project.description = reading::sentText(value["description"]);
  project.repositories = nonEmptyStrings(value["repositories"]);
  project.folders = nonEmptyStrings(value["folders"]);
  for (const JSONValue& item : reading::items(value["repositoriesShared"], listBound)) {
    if (!reading::isFilledObject(item)) continue;
    auto repository = reading::stringOfLength(item["repository"], 1, reading::kAnyLength);
    auto ownedBy = reading::stringOfLength(item["ownedBy"], 1, reading::kAnyLength);
    // Half an entry is dropped, since both fields promise never to be empty.
    if (repository && ownedBy) {
      // The values are matched to the fields by position. Both are strings, so swapping the fields
      // in the struct would still compile and would exchange repository and owner.
      project.shared.push_back({std::move(*repository), std::move(*ownedBy)});
    }
  }
  // The loop owns the temporary vector until it ends, so its strings can be moved out. The list
  // bound applies before the UUID test, so unfit items use up places.
  for (std::string& head : nonEmptyStrings(value["heads"])) {
    if (isUUIDString(head)) project.heads.push_back(std::move(head));
  }
  project.mergedInto = reading::stringOfLength(value["mergedInto"], 1, reading::kAnyLength);

  // The reading above keeps only named people and UUID heads, so no server data breaks
  // this; a failure would be a fault of the reader itself.
  if (!VELTO_POST(isReadWhole(project), kProjectRead)) throw UnexpectedFailure();
  return project;
}

ProjectsRead StoredCoding<ProjectsRead>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  return ProjectsRead{keys.list<MemoryProject>("projects", listBound)};
}

}  // namespace velto

std::size_t std::hash<velto::MemoryProject::Person>::operator()(
    const velto::MemoryProject::Person& person) const noexcept {
  // Covers the same three fields as operator==; a field added to the comparison should be mixed in
  // here as well, and a field dropped from it must be dropped here, or equal people could hash
  // differently.
  std::size_t seed = std::hash<std::string>{}(person.name);
  const auto mix = [&seed](std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  // A missing contact mixes in a fixed number, so that case is also defined and equal people
  // without a contact hash alike.
  mix(person.contact ? std::hash<std::string>{}(*person.contact) : 0x51ed27);
  mix(std::hash<bool>{}(person.onVelto));
  return seed;
}

std::size_t std::hash<velto::MemoryProject::SharedRepository>::operator()(
    const velto::MemoryProject::SharedRepository& shared) const noexcept {
  std::size_t seed = std::hash<std::string>{}(shared.repository);
  // The shifted seed makes the order of the fields count. A plain exclusive or of the two hashes
  // would give the pairs ("a", "b") and ("b", "a") the same result.
  seed ^=
      std::hash<std::string>{}(shared.ownedBy) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed;
}
