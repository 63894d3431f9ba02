// Test support for chat files: the client's folders pointed into a fresh temporary folder
// for the length of a test, and small readers of what lies on disk.
#ifndef VELTO_TESTS_CLIENT_CONVERSATIONS_CHAT_FILES_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_CONVERSATIONS_CHAT_FILES_TEST_SUPPORT_H_

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/core/app_group_container.h"
#include "tests/support/temp_folder.h"

namespace velto::testing {

// Points the application-support and caches folders into a temporary folder until it goes.
class ScopedFileRoot {
 public:
  ScopedFileRoot() { AppGroupContainer::setRootForTesting(temp_.path()); }
  ~ScopedFileRoot() { AppGroupContainer::setRootForTesting(std::nullopt); }
  ScopedFileRoot(const ScopedFileRoot&) = delete;
  ScopedFileRoot& operator=(const ScopedFileRoot&) = delete;

  [[nodiscard]] std::filesystem::path originals() const {
    return *AppGroupContainer::applicationSupport() / "Velto" / "ChatFiles";
  }
  [[nodiscard]] std::filesystem::path downloads() const {
    return *AppGroupContainer::caches() / "Velto" / "ChatFiles";
  }

 private:
  TempFolder temp_;
};

// The whole content of a file.
inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The permission bits of a path (0700, 0600).
inline unsigned permissions(const std::filesystem::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

// Every entry under `folder`, at any depth; empty when the folder is not there.
inline std::vector<std::filesystem::path> entriesUnder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> entries;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    entries.push_back(it->path());
  }
  return entries;
}

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_CONVERSATIONS_CHAT_FILES_TEST_SUPPORT_H_
