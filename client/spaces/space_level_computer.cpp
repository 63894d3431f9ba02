// A computer an agent can work on, its folders, and their readers.
#include "client/spaces/space_level_computer.h"

#include <algorithm>
#include <utility>

#include "client/core/text.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

using space_reading::cutText;

namespace {

// The last non-empty component of `path`, or the whole path when it has none.
std::string lastComponent(std::string_view path) {
  std::string_view rest = path;
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (rest.empty()) return std::string(path);
  const auto slash = rest.find_last_of('/');
  return std::string(slash == std::string_view::npos ? rest : rest.substr(slash + 1));
}

}  // namespace

SpaceKnownFolder SpaceKnownFolder::make(std::string path) {
  VELTO_PRE(path.starts_with('/'), "an absolute path");
  std::string name = lastComponent(path);
  std::string shown = path;
  return SpaceKnownFolder{std::move(name), std::move(path), std::move(shown)};
}

std::optional<SpaceKnownFolder> SpaceKnownFolder::read(JSONValueRef json) {
  auto path = cutText(json["path"], 1000);
  if (!path || !path->starts_with('/')) return std::nullopt;
  auto name = cutText(json["name"], 200);
  auto shown = cutText(json["shown"], 1000);
  SpaceKnownFolder folder{name ? std::move(*name) : lastComponent(*path),
                          *path, shown ? std::move(*shown) : *path};
  VELTO_POST(folder.path.starts_with('/') && !folder.name.empty(),
             "a named folder by its absolute path");
  return folder;
}

bool SpaceLevelComputer::sandboxRuns(const std::optional<std::string>& harness) const {
  if (!sandbox) return false;
  const std::string_view name = harness ? std::string_view(*harness) : defaultHarness;
  return std::find(sandboxHarnesses.begin(), sandboxHarnesses.end(), name) !=
         sandboxHarnesses.end();
}

std::optional<SpaceLevelComputer> SpaceLevelComputer::read(JSONValueRef json) {
  auto id = cutText(json["id"], 200);
  if (!id) return std::nullopt;
  auto label = cutText(json["label"], 120);
  const JSONValueRef sandbox = json["sandbox"];
  const bool canSandbox = sandbox["available"].boolValue() == true;

  std::vector<std::string> harnesses;
  std::optional<std::string> why;
  if (canSandbox) {
    for (const JSONValue& element : JSONValue::readItems(sandbox["harnesses"], maxHarnesses)) {
      if (auto harness = JSONValue::readText(element)) harnesses.push_back(std::move(*harness));
    }
    if (harnesses.empty()) harnesses.emplace_back(defaultHarness);
  } else {
    why = cutText(sandbox["why"], 400);
  }

  std::vector<SpaceKnownFolder> folders;
  for (const JSONValue& element : JSONValue::readItems(json["folders"], maxFolders)) {
    if (auto folder = SpaceKnownFolder::read(element)) folders.push_back(std::move(*folder));
  }
  space_reading::keepFirstOfEachID(
      folders, [](const SpaceKnownFolder& folder) -> const std::string& { return folder.path; });

  SpaceLevelComputer computer{.id = std::move(*id),
                              .label = label ? std::move(*label) : std::string(unnamed),
                              .online = space_reading::flag(json["online"]),
                              .sandbox = canSandbox,
                              .sandboxWhy = std::move(why),
                              .sandboxHarnesses = std::move(harnesses),
                              .folders = std::move(folders)};
  VELTO_POST(!computer.label.empty() && !(computer.sandbox && computer.sandboxWhy),
             "a computer, named; it can sandbox a run, or says why not");
  return computer;
}

}  // namespace velto
