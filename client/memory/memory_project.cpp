#include "client/memory/memory_project.h"

#include <utility>

#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/memory/internal/memory_reading.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

using memory_internal::listBound;
using memory_internal::stringOf;

// The rule phrase of a project read whole.
constexpr const char* kProjectRead = "people named, and heads that are UUIDs";

// A JSON object with at least one member.
bool isFilledObject(JSONValueRef json) {
  const JSONValue::Object* object = json.object();
  return object != nullptr && object->size() > 0;
}

// A string that is not empty; none for anything else.
std::optional<std::string> nonEmptyString(JSONValueRef value) {
  auto text = stringOf(value);
  if (!text || text->empty()) return std::nullopt;
  return text;
}

// The non-empty string items among the first listBound of the list `value`.
std::vector<std::string> nonEmptyStrings(JSONValueRef value) {
  std::vector<std::string> out;
  for (const JSONValue& item : JSONValue::readItems(value, listBound)) {
    if (auto text = nonEmptyString(item)) out.push_back(std::move(*text));
  }
  return out;
}

// The display name of one "collaborators" item: an object's string "label", else its string
// "name"; a string item itself; none otherwise.
std::optional<std::string> collaboratorName(const JSONValue& item) {
  if (item.object() != nullptr) {
    if (auto label = stringOf(item["label"])) return label;
    return stringOf(item["name"]);
  }
  return stringOf(item);
}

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
  if (!isFilledObject(json)) return std::nullopt;
  auto given = stringOf(json["name"]);
  if (!given) given = stringOf(json["label"]);
  if (!given) return std::nullopt;
  const std::string_view name = text::trimmed(*given);
  if (name.empty()) return std::nullopt;
  Person person;
  person.name = std::string(name);
  if (const auto contact = json["contact"].string()) {
    if (!contact->empty()) person.contact = std::string(*contact);
  } else {
    person.contact = nonEmptyString(json["identityHint"]);
  }
  const JSONValueRef account = json["veltoAccount"];
  person.onVelto = account && !account.isNull();
  return person;
}

std::string MemoryProject::title() const {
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
  project.name = stringOf(value["name"]);
  project.currentName = stringOf(value["currentName"]);
  project.state = stringOf(value["state"]);

  for (const JSONValue& item : JSONValue::readItems(value["collaborators"], listBound)) {
    if (auto name = collaboratorName(item)) project.collaborators.push_back(std::move(*name));
    if (auto person = MemoryProject::Person::read(item)) {
      project.people.push_back(std::move(*person));
    }
  }
  if (const JSONValue::Array* evidence = value["evidence"].array()) {
    project.sources = static_cast<std::int64_t>(evidence->size());
  }
  project.added = value["added"].boolValue().value_or(false);
  if (auto description = stringOf(value["description"]);
      description && !text::trimmed(*description).empty()) {
    project.description = std::move(description);
  }
  project.repositories = nonEmptyStrings(value["repositories"]);
  project.folders = nonEmptyStrings(value["folders"]);
  for (const JSONValue& item : JSONValue::readItems(value["repositoriesShared"], listBound)) {
    if (!isFilledObject(item)) continue;
    auto repository = nonEmptyString(item["repository"]);
    auto ownedBy = nonEmptyString(item["ownedBy"]);
    if (repository && ownedBy) {
      project.shared.push_back({std::move(*repository), std::move(*ownedBy)});
    }
  }
  for (std::string& head : nonEmptyStrings(value["heads"])) {
    if (isUUIDString(head)) project.heads.push_back(std::move(head));
  }
  project.mergedInto = nonEmptyString(value["mergedInto"]);

  // The reading above keeps only named people and UUID heads, so no server data breaks
  // this; a failure would be a fault of the reader itself.
  if (!VELTO_POST(isReadWhole(project), kProjectRead)) throw UnexpectedFailure();
  return project;
}

ProjectsRead StoredCoding<ProjectsRead>::decode(const JSONValue& value, StoredPath& path) {
  return ProjectsRead{memory_internal::requiredItems<MemoryProject>(value, path, "projects")};
}

}  // namespace velto

std::size_t std::hash<velto::MemoryProject::Person>::operator()(
    const velto::MemoryProject::Person& person) const noexcept {
  std::size_t seed = std::hash<std::string>{}(person.name);
  const auto mix = [&seed](std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  mix(person.contact ? std::hash<std::string>{}(*person.contact) : 0x51ed27);
  mix(std::hash<bool>{}(person.onVelto));
  return seed;
}

std::size_t std::hash<velto::MemoryProject::SharedRepository>::operator()(
    const velto::MemoryProject::SharedRepository& shared) const noexcept {
  std::size_t seed = std::hash<std::string>{}(shared.repository);
  seed ^=
      std::hash<std::string>{}(shared.ownedBy) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed;
}
