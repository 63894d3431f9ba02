// A temporary folder for tests of the failure-report files, with helpers that lay out and
// list count files. Removed after each test.
#ifndef VELTO_TESTS_CLIENT_TELEMETRY_FAILURE_FOLDER_FIXTURE_H_
#define VELTO_TESTS_CLIENT_TELEMETRY_FAILURE_FOLDER_FIXTURE_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {

class FailureFolderTest : public ContractRecorderTest {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "failures-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    folder = root / "reports";
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  // Creates an empty file `name` in `folder`.
  void touch(const std::string& name) const {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name).flush();
  }

  // The names in `where` (default: the folder), sorted; hidden ones included.
  [[nodiscard]] std::vector<std::string> names(std::filesystem::path where = {}) const {
    if (where.empty()) where = folder;
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(where, error)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  // The names in the folder ending in `suffix`.
  [[nodiscard]] std::vector<std::string> namesEnding(const std::string& suffix) const {
    auto all = names();
    std::erase_if(all, [&](const std::string& n) { return !n.ends_with(suffix); });
    return all;
  }

  std::filesystem::path root;
  std::filesystem::path folder;
};

}  // namespace velto

#endif  // VELTO_TESTS_CLIENT_TELEMETRY_FAILURE_FOLDER_FIXTURE_H_
