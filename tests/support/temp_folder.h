// A fresh folder under the system's temporary directory, removed with the object:
//
//   TempFolder temp;
//   AppGroupDefaults defaults("group.app.velto", temp.path());
//   const auto original = temp.file("a.bin", "abc");
#ifndef VELTO_TESTS_SUPPORT_TEMP_FOLDER_H_
#define VELTO_TESTS_SUPPORT_TEMP_FOLDER_H_

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace velto {

// Owns one temporary folder. Not copyable; throws std::runtime_error when the folder cannot
// be made.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velto-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // Writes `bytes` to the file `name` in the folder and answers its path.
  [[nodiscard]] std::filesystem::path file(const std::string& name,
                                           const std::string& bytes) const {
    const auto path = path_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace velto

#endif  // VELTO_TESTS_SUPPORT_TEMP_FOLDER_H_
