// Dropped failure counts kept as marker files: adding, reading, compacting, carrying,
// forgetting.
#include "client/telemetry/dropped_failures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "client/telemetry/dropped_failures_testing.h"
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

TEST_F(DroppedFailuresTest, ACompactionKilledAfterAnyStepCountsEveryFileOnce) {
  // 64 files of 1; the next addition of 2 compacts them into one sum of 66. Step 1 writes
  // the pending sum, steps 2 to 65 remove one old file each, step 66 lets the sum count.
  constexpr int kFiles = 64;
  for (int step = 1; step <= kFiles + 2; ++step) {
    SCOPED_TRACE(step);
    std::filesystem::remove_all(folder);
    for (int i = 0; i < kFiles; ++i) touch("f" + std::to_string(i) + "_1.dropped");

    dropped_failures_testing::stopCompactionAfter(step);
    (void)DroppedFailures::add(2, folder);
    dropped_failures_testing::stopCompactionAfter(std::nullopt);
    // Killed here: what waits is the whole sum, never the old files and the sum together,
    // nor the old files that remain.
    EXPECT_EQ(DroppedFailures::waiting(folder).count, kFiles + 2);

    // The next start finishes the compaction.
    EXPECT_EQ(DroppedFailures::finishCompactions(folder), step <= kFiles + 1 ? 1u : 0u);
    EXPECT_EQ(DroppedFailures::waiting(folder).count, kFiles + 2);
    EXPECT_THAT(namesEnding(".dropped"), ElementsAre(EndsWith("_66.dropped")));
    EXPECT_THAT(namesEnding(".pending"), IsEmpty());
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(DroppedFailuresTest, WhatACompactionCutShortLeftIsForgottenOrCarriedWhole) {
  // Cut after the sum was written, after 9 of the 64 files were removed, and after all were.
  for (const int step : {1, 10, 65}) {
    for (const bool carrying : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "step " << step << (carrying ? ", carried" : ""));
      std::filesystem::remove_all(folder);
      for (int i = 0; i < 64; ++i) touch("f" + std::to_string(i) + "_1.dropped");
      dropped_failures_testing::stopCompactionAfter(step);
      (void)DroppedFailures::add(2, folder);
      dropped_failures_testing::stopCompactionAfter(std::nullopt);
      touch("late_3.dropped");  // added since, not named by the pending sum

      const auto read = DroppedFailures::waiting(folder);
      ASSERT_EQ(read.count, 64 + 2 + 3);
      if (carrying) {
        ASSERT_EQ(DroppedFailures::carry(folder, "r.json", "{}", read.files), 0);
        EXPECT_TRUE(std::filesystem::exists(folder / "r.json"));
      } else {
        DroppedFailures::forget(read.files);
      }
      EXPECT_EQ(DroppedFailures::finishCompactions(folder), 0u);
      EXPECT_EQ(DroppedFailures::settleCarries(folder), 0u);
      EXPECT_EQ(DroppedFailures::waiting(folder).count, 0);
      EXPECT_THAT(namesEnding(".dropped"), IsEmpty());
      EXPECT_THAT(namesEnding(".pending"), IsEmpty());
    }
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(DroppedFailuresTest, TheNextStartRemovesItsKilledWritesTemporaryFilesOnceAMinuteOld) {
  const auto aged = [&](const std::string& name, std::chrono::seconds age) {
    touch(name);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             (std::chrono::system_clock::now() - age).time_since_epoch())
                             .count();
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, (folder / name).c_str(), times, 0), 0);
  };
  const std::string uuid = "0b3f6d2e-54a1-4c9e-9f27-7d1e2a3b4c5d";
  const std::string count = uuid + "_3.dropped";
  aged("." + count + "." + uuid + ".tmp", std::chrono::minutes(2));         // a count
  aged("..p_5.pending." + uuid + ".tmp", std::chrono::minutes(2));          // a pending sum
  aged("..r.json.carrying." + uuid + ".tmp", std::chrono::minutes(2));      // a draft
  aged(".x_4.dropped." + uuid + ".tmp", std::chrono::seconds(20));          // still written
  aged(".1741064767250-x.json." + uuid + ".tmp", std::chrono::minutes(2));  // a report's
  aged(".notes.tmp", std::chrono::minutes(2));                              // not a temporary

  EXPECT_EQ(DroppedFailures::finishCompactions(folder), 0u);
  EXPECT_THAT(names(), ElementsAre(".1741064767250-x.json." + uuid + ".tmp", ".dropped.lock",
                                   ".notes.tmp", ".x_4.dropped." + uuid + ".tmp"));
}

TEST_F(DroppedFailuresTest, APendingSumIsFinishedBeforeTheNextCompaction) {
  for (int i = 0; i < 64; ++i) touch("f" + std::to_string(i) + "_1.dropped");
  dropped_failures_testing::stopCompactionAfter(10);  // the sum written, 9 files removed
  (void)DroppedFailures::add(1, folder);
  dropped_failures_testing::stopCompactionAfter(std::nullopt);
  // 55 old files are still there; 64 new ones make the next addition compact again.
  for (int i = 0; i < 64; ++i) touch("g" + std::to_string(i) + "_1.dropped");
  ASSERT_TRUE(DroppedFailures::add(1, folder));
  EXPECT_EQ(DroppedFailures::waiting(folder).count, 65 + 64 + 1);
  EXPECT_THAT(namesEnding(".dropped"), SizeIs(1));
}

TEST_F(DroppedFailuresTest, APendingFileThatNamesAnythingElseIsLeftAlone) {
  touch("a_1.dropped");
  touch("keep.json");
  const auto pendingWith = [&](const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
  };
  pendingWith(".p1_5.pending", "a_1.dropped\n../outside_1.dropped\n");
  pendingWith(".p2_5.pending", "keep.json\n");
  pendingWith(".p3_5.pending", "a_1.dropped");  // a name without its line end
  pendingWith(".p4_0.pending", "a_1.dropped\n");  // a sum that is no count
  EXPECT_EQ(DroppedFailures::finishCompactions(folder), 0u);
  EXPECT_THAT(names(), ElementsAre(".dropped.lock", ".p1_5.pending", ".p2_5.pending",
                                   ".p3_5.pending", ".p4_0.pending", "a_1.dropped",
                                   "keep.json"));
  EXPECT_EQ(DroppedFailures::finishCompactions(root / "missing"), 0u);
  EXPECT_FALSE(std::filesystem::exists(root / "missing"));
}

TEST_F(DroppedFailuresTest, ACarryKilledAfterAnyStepCarriesEveryCountOnce) {
  // Three count files summing 7 carried by "r.json". Step 1 writes the draft, steps 2 to 4
  // claim one count file each, step 5 renames the draft to "r.json", steps 6 to 8 remove one
  // claim each. Settling runs with the file still there, and after the host app delivered
  // and removed it.
  constexpr int kFiles = 3;
  for (int step = 1; step <= 2 * kFiles + 2; ++step) {
    for (const bool delivered : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "step " << step << (delivered ? ", delivered" : ""));
      std::filesystem::remove_all(folder);
      for (const char* name : {"a_1.dropped", "b_2.dropped", "c_4.dropped"}) touch(name);

      dropped_failures_testing::stopCarryAfter(step);
      EXPECT_EQ(DroppedFailures::carry(folder, "r.json", "{}",
                                       DroppedFailures::waiting(folder).files),
                0);
      dropped_failures_testing::stopCarryAfter(std::nullopt);
      // Killed here: the file and the counts never both count.
      const bool written = std::filesystem::exists(folder / "r.json");
      EXPECT_EQ(written, step >= kFiles + 2);
      EXPECT_LE(DroppedFailures::waiting(folder).count + (written ? 7 : 0), 7);
      if (delivered) std::filesystem::remove(folder / "r.json");

      // The next start settles what was left.
      (void)DroppedFailures::settleCarries(folder);
      EXPECT_EQ(DroppedFailures::waiting(folder).count, written ? 0 : 7);
      EXPECT_THAT(namesEnding(".claimed"), IsEmpty());
      EXPECT_THAT(namesEnding(".carrying"), IsEmpty());
      EXPECT_EQ(std::filesystem::exists(folder / "r.json"), written && !delivered);
    }
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(DroppedFailuresTest, ACarryThatFailsLeavesTheCountsWaitingAndNoFile) {
  touch("a_3.dropped");
  const std::vector<std::filesystem::path> carried = {folder / "a_3.dropped",
                                                      folder / "gone_4.dropped"};
  EXPECT_EQ(DroppedFailures::carry(folder, "r.json", "{}", carried), ENOENT);
  EXPECT_THAT(names(), ElementsAre("a_3.dropped"));
  EXPECT_EQ(DroppedFailures::carry(folder, ".hidden", "{}", {}), EINVAL);
  EXPECT_EQ(DroppedFailures::carry(folder, "../r.json", "{}", {}), EINVAL);
  EXPECT_THAT(names(), ElementsAre("a_3.dropped"));
}

TEST_F(DroppedFailuresTest, SettlingLeavesOtherHiddenNamesAlone) {
  touch(".r.json.0_3.claimed");  // no draft: carried, removed
  touch(".s.json.0_4.claimed");  // its draft is there: counts again
  touch(".s.json.carrying");
  for (const char* name : {".t.json.x_3.claimed", ".t.json.0_0.claimed", ".0_3.claimed",
                           ".t.json.0_3_4.claimed", "u.json.0_3.claimed", ".carrying"}) {
    touch(name);
  }
  EXPECT_EQ(DroppedFailures::settleCarries(folder), 2u);
  EXPECT_EQ(DroppedFailures::waiting(folder).count, 4);
  EXPECT_THAT(names(), ElementsAre(".0_3.claimed", ".carrying", ".dropped.lock",
                                   ".t.json.0_0.claimed", ".t.json.0_3_4.claimed",
                                   ".t.json.x_3.claimed", EndsWith("_4.dropped"),
                                   "u.json.0_3.claimed"));
  EXPECT_EQ(DroppedFailures::settleCarries(root / "missing"), 0u);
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
