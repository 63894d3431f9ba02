/*
 * Works out where the app's folders lie, from the environment or beneath a root set for tests.
 * Each of the four folder calls asks for the test root first and turns to the environment only
 * without one. The paths are worked out anew on each call and none is created here; a call gives
 * none when no usable variable is set. The test root is the only shared state, and a mutex guards
 * it.
 */
#include "client/core/app_group_container.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "client/core/private_files.h"

namespace velto {
namespace {

struct RootSlot {
  std::mutex lock;
  std::optional<std::filesystem::path> root;
};

// The slot is never deleted, so it can still be used while other statics are destroyed at exit.
RootSlot& rootSlot() {
  static auto* slot = new RootSlot;
  return *slot;
}

// Returns a copy, so the lock is released before the caller builds a path from it.
std::optional<std::filesystem::path> testRoot() {
  auto& slot = rootSlot();
  std::lock_guard guard(slot.lock);
  return slot.root;
}

// An environment variable that names an absolute path; XDG says relative ones are ignored.
std::optional<std::filesystem::path> absoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::filesystem::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

// $<variable>, else $HOME/<fallback>.
std::optional<std::filesystem::path> xdgFolder(const char* variable, std::string_view fallback) {
  // A relative or empty value counts as unset: XDG_CACHE_HOME=tmp with HOME=/home/a gives
  // /home/a/.cache.
  if (auto path = absoluteFromEnvironment(variable)) return path;
  if (auto home = absoluteFromEnvironment("HOME")) return *home / fallback;
  return std::nullopt;
}

// The documents folder named by the line XDG_DOCUMENTS_DIR="..." of the user-dirs file:
// "$HOME/..." under the home folder or an absolute path; none for any other form.
std::optional<std::filesystem::path> userDirsDocuments(const std::filesystem::path& home) {
  const auto config = xdgFolder("XDG_CONFIG_HOME", ".config");
  if (!config) return std::nullopt;
  const auto file = private_files::readFollowingLinks(*config / "user-dirs.dirs",
                                                     AppGroupContainer::maximumUserDirsBytes);
  constexpr std::string_view key = "XDG_DOCUMENTS_DIR=\"";
  constexpr std::string_view homePrefix = "$HOME";
  // The last line in a known form wins; a later one in another form leaves the earlier result.
  std::optional<std::filesystem::path> found;
  for (std::string_view lines = file.bytes; !lines.empty();) {
    const auto end = lines.find('\n');
    std::string_view rest = lines.substr(0, end);
    // On a last line without a newline, end + 1 would wrap to 0 and the loop would never finish.
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    if (!rest.starts_with(key)) continue;
    rest.remove_prefix(key.size());
    const auto close = rest.find('"');
    if (close == std::string_view::npos) continue;
    rest = rest.substr(0, close);
    // With the bare prefix taken here, a text that starts with it below is longer, so the index
    // after the prefix is in range.
    if (rest == homePrefix) {
      found = home;
    } else if (rest.starts_with(homePrefix) && rest[homePrefix.size()] == '/') {
      // The slash is dropped with the prefix, because joining an absolute path would replace the
      // home folder: "$HOME/Docs" appends "Docs".
      found = home / std::filesystem::path(rest.substr(homePrefix.size() + 1));
    } else if (rest.starts_with('/')) {
      found = std::filesystem::path(rest);
    }
  }
  return found;
}

}  // namespace

std::optional<std::filesystem::path> AppGroupContainer::documents() {
  if (auto root = testRoot()) return *root / "Documents";
  const auto home = absoluteFromEnvironment("HOME");
  if (!home) return std::nullopt;
  if (auto named = userDirsDocuments(*home)) return named;
  return *home / "Documents";
}

std::optional<std::filesystem::path> AppGroupContainer::applicationSupport() {
  if (auto root = testRoot()) return *root / "Application Support";
  return xdgFolder("XDG_DATA_HOME", ".local/share");
}

std::optional<std::filesystem::path> AppGroupContainer::caches() {
  if (auto root = testRoot()) return *root / "Caches";
  return xdgFolder("XDG_CACHE_HOME", ".cache");
}

std::optional<std::filesystem::path> AppGroupContainer::container() {
  if (auto root = testRoot()) return *root / "Group";
  // This call takes the slot's lock again, which is not recursive; testRoot has already released
  // it.
  if (auto support = applicationSupport()) return *support / "velto-app-group";
  return std::nullopt;
}

// Applies to the whole process from the next call on; std::nullopt goes back to the environment.
void AppGroupContainer::setRootForTesting(std::optional<std::filesystem::path> root) {
  auto& slot = rootSlot();
  std::lock_guard guard(slot.lock);
  slot.root = std::move(root);
}

}  // namespace velto
