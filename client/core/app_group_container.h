// Where the client keeps its files on this device: the app-group container shared by the
// host app and its extensions, the application-support folder and the caches folder. On
// Linux these are XDG folders under one root that tests can point elsewhere.
//
// Not a file writer: nothing here creates a folder; each owner creates its own folders
// (mode 0700) on its first write.
#ifndef VELTO_CLIENT_CORE_APP_GROUP_CONTAINER_H_
#define VELTO_CLIENT_CORE_APP_GROUP_CONTAINER_H_

#include <cstddef>
#include <filesystem>
#include <optional>

namespace velto {

// The client's folders. Never instantiated. Every member is safe from any thread.
//
// Without a test root: application support is $XDG_DATA_HOME (when set to an absolute
// path) or $HOME/.local/share; caches are $XDG_CACHE_HOME or $HOME/.cache; the app-group
// container is the folder "velto-app-group" in application support. With a test root R:
// R/"Application Support", R/"Caches", R/"Group" and R/"Documents".
struct AppGroupContainer {
  AppGroupContainer() = delete;

  // The user's application-support folder, or none when the environment names none (no
  // absolute XDG_DATA_HOME and no absolute HOME).
  [[nodiscard]] static std::optional<std::filesystem::path> applicationSupport();

  // The user's caches folder, or none when the environment names none.
  [[nodiscard]] static std::optional<std::filesystem::path> caches();

  // The user's documents folder: XDG_DOCUMENTS_DIR from the user's user-dirs file
  // ($XDG_CONFIG_HOME or $HOME/.config, then "user-dirs.dirs"), else $HOME/Documents; none
  // when the environment names no home. Only a value of the form "$HOME/..." or an
  // absolute path in double quotes is taken from the file. The file is read through
  // private_files::readFollowingLinks (a link is followed: the user's settings are often
  // links); anything else, or a file of more than maximumUserDirsBytes, names nothing.
  [[nodiscard]] static std::optional<std::filesystem::path> documents();
  // The longest user-dirs file read.
  static constexpr std::size_t maximumUserDirsBytes = 65'536;

  // The app-group container shared by the host app and its extensions, or none when there
  // is no application-support folder.
  [[nodiscard]] static std::optional<std::filesystem::path> container();

  // Points every folder above into `root` (an absolute path), or back to the XDG folders
  // with none. For tests only.
  static void setRootForTesting(std::optional<std::filesystem::path> root);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_APP_GROUP_CONTAINER_H_
