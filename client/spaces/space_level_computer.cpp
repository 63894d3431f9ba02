// A computer an agent can work on, its folders, and their readers.
#include "client/spaces/space_level_computer.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

// The last non-empty component of `path`, or the whole path when it has none.
std::string lastComponent(std::string_view path) {
  // "/home/work/" first loses its final slash, and the text after the last remaining slash gives
  // "work".
  std::string_view rest = path;
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  // A path of slashes alone, such as "/", has no component left; returning it whole keeps a
  // folder's name from being empty.
  if (rest.empty()) return std::string(path);
  const auto slash = rest.find_last_of('/');
  return std::string(slash == std::string_view::npos ? rest : rest.substr(slash + 1));
}

}  // namespace

// Builds a folder from a path alone, with the path itself as the text to show. A relative path is
// reported, and the folder is made all the same.
SpaceKnownFolder SpaceKnownFolder::make(std::string path) {
  VELTO_PRE(path.starts_with('/'), "an absolute path");
  // The name and the shown text are taken before `path` is moved into the result.
  std::string name = lastComponent(path);
  std::string shown = path;
  return SpaceKnownFolder{std::move(name), std::move(path), std::move(shown)};
}

std::optional<SpaceKnownFolder> SpaceKnownFolder::read(JSONValueRef json) {
  auto path = reading::cutDisplayText(json["path"], 1000);
  if (!path || !path->starts_with('/')) return std::nullopt;
  auto name = reading::cutDisplayText(json["name"], 200);
  auto shown = reading::cutDisplayText(json["shown"], 1000);
  // The path is copied, not moved, because it also serves as the shown text when the answer has
  // none, and as the source of the name.
  SpaceKnownFolder folder{name ? std::move(*name) : lastComponent(*path),
                          *path, shown ? std::move(*shown) : *path};
  VELTO_POST(folder.path.starts_with('/') && !folder.name.empty(),
             "a named folder by its absolute path");
  return folder;
}

// Tells whether a run under `harness` can be sandboxed on this computer. No harness stands for the
// default one, and without a sandbox the list is not searched.
bool SpaceLevelComputer::sandboxRuns(const std::optional<std::string>& harness) const {
  if (!sandbox) return false;
  const std::string_view name = harness ? std::string_view(*harness) : defaultHarness;
  return std::find(sandboxHarnesses.begin(), sandboxHarnesses.end(), name) !=
         sandboxHarnesses.end();
}

// Only the id is required. A missing label, sandbox or folder list falls back to a default, so a
// sparse answer still gives a computer that can be shown.
std::optional<SpaceLevelComputer> SpaceLevelComputer::read(JSONValueRef json) {
  auto id = reading::cutDisplayText(json["id"], 200);
  if (!id) return std::nullopt;
  auto label = reading::cutDisplayText(json["label"], 120);
  const JSONValueRef sandbox = json["sandbox"];
  const bool canSandbox = reading::flag(sandbox["available"]);

  std::vector<std::string> harnesses;
  std::optional<std::string> why;
  // Either the harnesses or the reason is read, never both. A "why" sent along with an available
  // sandbox is ignored, which keeps the postcondition below.
  if (canSandbox) {
    harnesses = reading::displayTexts(sandbox["harnesses"], maxHarnesses);
    // A sandbox that names no harness is taken to run the default one, so sandboxRuns() without a
    // harness gives true for it.
    if (harnesses.empty()) harnesses.emplace_back(defaultHarness);
  } else {
    why = reading::cutDisplayText(sandbox["why"], 400);
  }

  // Folders are told apart by path, not by name: two entries for "/work" with different names
  // leave the first.
  auto folders = reading::records(json["folders"], maxFolders, &SpaceKnownFolder::read);
  space_reading::keepFirstOfEachID(
      folders, [](const SpaceKnownFolder& folder) -> const std::string& { return folder.path; });

  // Designated initializers have to follow the order in which the members are declared, so
  // reordering the struct means reordering this list.
  SpaceLevelComputer computer{.id = std::move(*id),
                              .label = label ? std::move(*label) : std::string(unnamed),
                              .online = reading::flag(json["online"]),
                              .sandbox = canSandbox,
                              .sandboxWhy = std::move(why),
                              .sandboxHarnesses = std::move(harnesses),
                              .folders = std::move(folders)};
  // A computer without a sandbox may also lack a reason, since the server need not give one; only
  // a sandbox together with a reason breaks the rule.
  VELTO_POST(!computer.label.empty() && !(computer.sandbox && computer.sandboxWhy),
             "a computer, named; it can sandbox a run, or says why not");
  return computer;
}

}  // namespace velto
