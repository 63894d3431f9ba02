// Dropped failure counts kept as marker files: adding, reading, compacting, forgetting.
#include "client/telemetry/dropped_failures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/client/telemetry/failure_folder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::SizeIs;

using DroppedFailuresTest = FailureFolderTest;

TEST_F(DroppedFailuresTest, AddWritesOneEmptyFileInAPrivateFolder) {
  EXPECT_TRUE(DroppedFailures::add(0, folder));
  EXPECT_FALSE(std::filesystem::exists(folder));

  ASSERT_TRUE(DroppedFailures::add(5, folder));
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  const auto files = namesEnding(".dropped");
  ASSERT_THAT(files, ElementsAre(EndsWith("_5.dropped")));
  EXPECT_EQ(files[0].size(), 36 + std::string("_5.dropped").size());
  EXPECT_EQ(std::filesystem::file_size(folder / files[0]), 0u);
  EXPECT_EQ(DroppedFailures::waiting(folder).count, 5);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(DroppedFailuresTest, RefusesANegativeCountOrAFolderNotOnThisDevice) {
  EXPECT_FALSE(DroppedFailures::add(-1, folder));
  EXPECT_FALSE(DroppedFailures::add(1, "relative"));
  EXPECT_EQ(DroppedFailures::waiting("relative").count, 0);
  EXPECT_THAT(contracts.violations(), SizeIs(3));
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(DroppedFailuresTest, OnlyValidVisibleCountFilesCount) {
  for (const char* name : {"a_0.dropped", "a_x.dropped", "a_1000000001.dropped", ".h_7.dropped",
                           "a_3.json", "b_-2.dropped", "a_2.dropped", "x_y_4.dropped"}) {
    touch(name);
  }
  const auto read = DroppedFailures::waiting(folder);
  EXPECT_EQ(read.count, 6);
  EXPECT_THAT(read.files, SizeIs(2));
  DroppedFailures::forget(read.files);
  EXPECT_THAT(names(), ElementsAre(".h_7.dropped", "a_0.dropped", "a_1000000001.dropped",
                                   "a_3.json", "a_x.dropped", "b_-2.dropped"));
  EXPECT_EQ(DroppedFailures::waiting(root / "missing").count, 0);
}

TEST_F(DroppedFailuresTest, CompactsFromSixtyFourFiles) {
  for (int i = 0; i < 63; ++i) ASSERT_TRUE(DroppedFailures::add(1, folder));
  ASSERT_TRUE(DroppedFailures::add(1, folder));  // 63 counted before: no compaction yet
  EXPECT_THAT(namesEnding(".dropped"), SizeIs(64));
  ASSERT_TRUE(DroppedFailures::add(2, folder));
  const auto files = namesEnding(".dropped");
  ASSERT_THAT(files, ElementsAre(EndsWith("_66.dropped")));
  EXPECT_EQ(DroppedFailures::waiting(folder).count, 66);
}

TEST_F(DroppedFailuresTest, ReadsAtMostAThousandFilesAndCapsTheTotal) {
  for (int i = 0; i < 1200; ++i) touch("f" + std::to_string(i) + "_1.dropped");
  const auto read = DroppedFailures::waiting(folder);
  EXPECT_EQ(read.count, 1000);
  EXPECT_THAT(read.files, SizeIs(1000));

  std::filesystem::remove_all(folder);
  touch("a_1000000000.dropped");
  touch("b_999.dropped");
  EXPECT_EQ(DroppedFailures::waiting(folder).count, 1'000'000'000);
  // An addition past the cap is capped, not wrapped.
  EXPECT_TRUE(DroppedFailures::add(5'000'000'000, folder));
  EXPECT_EQ(DroppedFailures::waiting(folder).count, 1'000'000'000);
}

TEST_F(DroppedFailuresTest, AFolderThatCannotBeMadeIsNotRecorded) {
  touch("file");
  EXPECT_FALSE(DroppedFailures::add(3, folder / "file" / "inside"));
}

}  // namespace
}  // namespace velto
