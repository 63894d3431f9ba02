// ProjectDescription: what a describe changes about a project (its description, its
// repositories, its folders), with Core's bounds and the members it adds to the tool input.
//
// Not the describe itself: MemoryAPI::describeProject sends it.
#ifndef VELTO_CLIENT_PROJECTS_PROJECT_DESCRIPTION_H_
#define VELTO_CLIENT_PROJECTS_PROJECT_DESCRIPTION_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// What a describe changes. A value; two are equal when all three fields are (not given and
// cleared differ). Lengths are counted in UTF-16 code units; texts are never trimmed.
struct ProjectDescription {
  static constexpr std::size_t longestDescription = 1000;
  static constexpr std::size_t mostRepositories = 10;
  static constexpr std::size_t longestRepository = 200;
  static constexpr std::size_t mostFolders = 20;
  static constexpr std::size_t longestFolder = 500;

  // The description: none when not given; a none inside when cleared (sent as null); else
  // the text.
  std::optional<std::optional<std::string>> description;
  // When given, the project's repositories.
  std::optional<std::vector<std::string>> repositories;
  // When given, the project's folders.
  std::optional<std::vector<std::string>> folders;

  // Stores the three values unchanged. States, each reported when broken and in this order:
  // "a describe says something", "a description of up to 1,000 characters, or none", "at
  // most 10 repositories, each once", "at most 20 folders, each once, of up to 500
  // characters". Never fails.
  //
  //   ProjectDescription(std::optional<std::string>(), std::nullopt, std::nullopt)  // cleared
  ProjectDescription(std::optional<std::optional<std::string>> description,
                     std::optional<std::vector<std::string>> repositories,
                     std::optional<std::vector<std::string>> folders);

  // Whether all four rules of the constructor hold.
  [[nodiscard]] bool withinBounds() const;

  // Writes "description" (null when cleared), "repositories" and "folders" into `input`,
  // each only when given.
  void encode(JSONValue::Object& input) const;

  friend bool operator==(const ProjectDescription&, const ProjectDescription&) = default;

  // The four rules, one by one.
  [[nodiscard]] bool saysSomething() const;
  [[nodiscard]] bool descriptionFits() const;
  [[nodiscard]] bool repositoriesFit() const;
  [[nodiscard]] bool foldersFit() const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_PROJECTS_PROJECT_DESCRIPTION_H_
