/*
 * Checks that the library's version text has exactly two dots, separating three parts.
 */
#include "client/core/library_info.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velto {
namespace {

TEST(LibraryInfo, VersionIsThreeNumbers) {
  const auto version = libraryVersion();
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
}

}  // namespace
}  // namespace velto
