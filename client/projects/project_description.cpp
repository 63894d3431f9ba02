/*
 * Holds a partial change to a project and writes just the given parts into a tool's input.
 * Construction reports a broken rule but still keeps the values, and encoding checks nothing. A
 * caller that must stay within the bounds therefore asks withinBounds() before encoding, also
 * after assigning to the public fields.
 */
#include "client/projects/project_description.h"

#include <set>
#include <string_view>
#include <utility>

#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

// At most `most` texts, each 1 to `longest` UTF-16 code units, no two equal.
bool fitsList(const std::optional<std::vector<std::string>>& list, std::size_t most,
              std::size_t longest) {
  // A list that is not given fits, and so does an empty one, which is still sent as an empty
  // array.
  if (!list) return true;
  if (list->size() > most) return false;
  // The views point into the list's own strings, which outlive the set. Texts are compared
  // exactly, so "a" and "A" are two entries.
  std::set<std::string_view> seen;
  for (const std::string& item : *list) {
    if (item.empty() || text::utf16Count(item) > longest) return false;
    if (!seen.insert(item).second) return false;
  }
  return true;
}

JSONValue texts(const std::vector<std::string>& list) {
  JSONValue::Array items;
  for (const std::string& item : list) items.push_back(JSONValue(item));
  return JSONValue(std::move(items));
}

}  // namespace

ProjectDescription::ProjectDescription(std::optional<std::optional<std::string>> description,
                                       std::optional<std::vector<std::string>> repositories,
                                       std::optional<std::vector<std::string>> folders)
    : description(std::move(description)),
      repositories(std::move(repositories)),
      folders(std::move(folders)) {
  (void)VELTO_PRE(saysSomething(), "a describe says something");
  (void)VELTO_PRE(descriptionFits(), "a description of up to 1,000 characters, or none");
  (void)VELTO_PRE(repositoriesFit(), "at most 10 repositories, each once");
  (void)VELTO_PRE(foldersFit(), "at most 20 folders, each once, of up to 500 characters");
}

bool ProjectDescription::saysSomething() const {
  return description.has_value() || repositories.has_value() || folders.has_value();
}

bool ProjectDescription::descriptionFits() const {
  // Not given and cleared both fit, but a given empty text does not: clearing takes an inner none.
  // A character outside the basic plane counts as two units, so 500 such characters just fit.
  if (!description || !*description) return true;
  const std::string& text = **description;
  return !text.empty() && text::utf16Count(text) <= longestDescription;
}

bool ProjectDescription::repositoriesFit() const {
  return fitsList(repositories, mostRepositories, longestRepository);
}

bool ProjectDescription::foldersFit() const {
  return fitsList(folders, mostFolders, longestFolder);
}

bool ProjectDescription::withinBounds() const {
  return saysSomething() && descriptionFits() && repositoriesFit() && foldersFit();
}

void ProjectDescription::encode(JSONValue::Object& input) const {
  // The outer optional decides whether the member is written, the inner one whether it holds text
  // or null.
  if (description) {
    input.insertOrAssign("description", *description ? JSONValue(**description) : JSONValue());
  }
  if (repositories) input.insertOrAssign("repositories", texts(*repositories));
  if (folders) input.insertOrAssign("folders", texts(*folders));
}

}  // namespace velto
