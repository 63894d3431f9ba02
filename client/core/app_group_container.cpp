#include "client/core/app_group_container.h"

#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

namespace velto {
namespace {

struct RootSlot {
  std::mutex lock;
  std::optional<std::filesystem::path> root;
};

RootSlot& rootSlot() {
  static auto* slot = new RootSlot;
  return *slot;
}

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
  if (auto path = absoluteFromEnvironment(variable)) return path;
  if (auto home = absoluteFromEnvironment("HOME")) return *home / fallback;
  return std::nullopt;
}

}  // namespace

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
  if (auto support = applicationSupport()) return *support / "velto-app-group";
  return std::nullopt;
}

void AppGroupContainer::setRootForTesting(std::optional<std::filesystem::path> root) {
  auto& slot = rootSlot();
  std::lock_guard guard(slot.lock);
  slot.root = std::move(root);
}

}  // namespace velto
