/*
 * Tests how the reporter's queue is pruned, written to journey-queue.json and read back. Most
 * tests put text or an encoded queue in the folder and then load it. Loading gives the stored
 * queue, an empty queue when there is nothing readable, or none when the folder must not be used.
 * Loading also prunes old records and clears stale temporary files, both against the reporter's
 * clock, so the dates in the samples have to fit the manual clock of the fixture. The last test
 * kills a writing process to show that a save replaces the file as a whole.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "client/core/log.h"
#include "client/telemetry/journey_reporter.h"
#include "tests/client/telemetry/journey_reporter_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using namespace std::chrono_literals;

using Queue = JourneyReporter::Queue;
using Outcome = JourneyReporter::Outcome;
using Count = JourneyReporter::Count;

constexpr const char* kRequestID = "6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e";

// The time and the id are the parameters because the pruning tests choose records by age and
// recognise the survivors by id. The optional members are left absent.
Outcome outcomeAt(std::string at, std::string id = kRequestID) {
  return Outcome{"chat.open", "timeout", std::nullopt, std::nullopt, std::nullopt,
                 std::move(id),  1,         0,            std::move(at), "wifi",
                 std::nullopt};
}

// A queue with every kind of member, optional values both present and absent.
Queue sampleQueue() {
  // The tests of unreadable files search the encoded text for values set here: dropped 7, ok 2,
  // attempt 3 and network wifi. If one of them changes, the search there finds nothing and the
  // replacement throws.
  Queue queue;
  queue.outcomes.push_back(outcomeAt("2025-03-04T05:06:07Z"));
  queue.outcomes.push_back(Outcome{"signin", "http", 404, "not_found", "keychain", kRequestID, 3,
                                   1234, "2025-03-04T05:06:07Z", "cellular", true});
  queue.counts.push_back(Count{"chat.open", "2025-03-04T05:00:00Z", 2, 1});
  // This null belongs to the failure's own JSON and has to survive the round trip. It stands last
  // in its array, so the search for "null," in the encoded text does not match it.
  queue.failures.push_back(JSONValue::parse(R"({"kind":"report","n":[1,2,null]})"));
  queue.recent.push_back(JourneyAttemptRecord{"chat.open", "ok", std::nullopt, kRequestID,
                                              "2025-03-04T05:06:07Z", 12});
  queue.recent.push_back(JourneyAttemptRecord{"signin", "http", 404, kRequestID,
                                              "2025-03-04T05:06:07Z", 1234});
  queue.dropped = 7;
  return queue;
}

class JourneyQueueFileTest : public JourneyReporterTest {
 protected:
  // Writes the bytes as given, without saveQueue, so that a test can store text the reporter would
  // not produce. The folder is created here because the fixture's set-up only names it.
  void write(const std::string& text) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "journey-queue.json", std::ios::binary) << text;
  }
};

TEST(JourneyReporter, HourStampsAreUTCAndSortAsText) {
  // The 999 ms show that a stamp cuts off the fraction: the result stays at second 07 and is not
  // rounded up to 08.
  const Date moment = kJourneyTestStart + 999ms;
  EXPECT_EQ(JourneyReporter::hourStamp({.moment = moment}), "2025-03-04T05:06:07Z");
  EXPECT_EQ(JourneyReporter::hourStamp({.moment = moment, .floored = true}),
            "2025-03-04T05:00:00Z");
  EXPECT_EQ(JourneyReporter::hourStamp({.moment = Date{}, .floored = true}),
            "1970-01-01T00:00:00Z");
  // Ten hours later the hour is 15. Text order matches time order only because every field has a
  // fixed width: an unpadded 5 would sort after 15.
  EXPECT_LT(JourneyReporter::hourStamp({.moment = moment}),
            JourneyReporter::hourStamp({.moment = moment + 10h}));
}

TEST_F(JourneyQueueFileTest, TheFileRoundTripsAndLeavesAbsentMembersOut) {
  const Queue queue = sampleQueue();
  ASSERT_TRUE(JourneyReporter::saveQueue(queue, folder));
  EXPECT_EQ(JourneyReporter::loadQueue(folder), queue);

  std::ifstream in(folder / "journey-queue.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Pins the order of the keys as well as their values. The members this outcome lacks, such as
  // status, would otherwise show up between these keys.
  EXPECT_TRUE(text.starts_with(
      R"({"outcomes":[{"journey":"chat.open","outcome":"timeout","attempt":1,"ms":0,)"
      R"("at":"2025-03-04T05:06:07Z","network":"wifi","request_id":")"))
      << text.substr(0, 200);
  EXPECT_EQ(text.find("null,"), std::string::npos) << "absent is left out, never null";
  EXPECT_NE(text.find(R"({"journey":"chat.open","hour":"2025-03-04T05:00:00Z","ok":2,"failed":1})"),
            std::string::npos);
  EXPECT_NE(text.find(R"("recent":[{"journey":"chat.open","outcome":"ok","at":)"),
            std::string::npos);
  EXPECT_TRUE(text.ends_with(R"(,"dropped":7})"));
}

TEST_F(JourneyQueueFileTest, TheSaveMakesItsFoldersPrivate) {
  ASSERT_TRUE(JourneyReporter::saveQueue(sampleQueue(), folder));
  // Both levels that the save creates are checked, since a private inner folder alone would leave
  // Velto open to other users. The mask 0777 removes the file type bits from the mode.
  for (const auto& made : {root / "Velto", folder}) {
    SCOPED_TRACE(made.string());
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
  EXPECT_THAT(std::vector(std::filesystem::directory_iterator(folder), {}), SizeIs(1))
      << "no temporary file is left behind";
}

TEST_F(JourneyQueueFileTest, AFileThatDoesNotReadIsSetAsideAndLoadsAsAnEmptyQueue) {
  const std::string valid = JourneyReporter::encodeQueue(sampleQueue());
  // Changes the first match only. If the text is not found, replace throws std::out_of_range, so a
  // case cannot silently test the valid file.
  const auto replaced = [&](std::string from, std::string to) {
    std::string text = valid;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string name;
    std::string text;
  };
  // The cases run from broken JSON through valid JSON with the wrong shape, a missing member or a
  // wrong type. The last adds spaces, which JSON allows at the end, up to 4194305 bytes, so only
  // its size makes it unreadable.
  const Case cases[] = {
      {"truncated", valid.substr(0, valid.size() / 2)},
      {"not JSON", "journey"},
      {"an array", "[]"},
      {"without dropped", replaced(R"(,"dropped":7)", "")},
      {"an ok count given as text", replaced(R"("ok":2)", R"("ok":"2")")},
      {"a required member null", replaced(R"("network":"wifi")", R"("network":null)")},
      {"a fractional attempt", replaced(R"("attempt":3)", R"("attempt":3.5)")},
      {"one byte over 4 MiB", valid + std::string(4194305 - valid.size(), ' ')},
  };
  const auto file = folder / "journey-queue.json";
  const auto aside = folder / "journey-queue.json.unreadable";
  const auto bytesOf = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // The same name is used for the set-aside file each time, so every case replaces the one kept by
  // the case before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.text);
    EXPECT_EQ(JourneyReporter::loadQueue(folder), Queue{});
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(bytesOf(aside), c.text) << "the records are kept beside the queue";
  }
  // The next save starts a new file and leaves the one set aside.
  ASSERT_TRUE(JourneyReporter::saveQueue(sampleQueue(), folder));
  EXPECT_EQ(bytesOf(aside), cases[std::size(cases) - 1].text);

  // Nothing to keep: an empty file, no file, or a folder of that name stay where they are.
  std::filesystem::remove(aside);
  // An empty file holds no records, so it also gives an empty queue but is not moved aside.
  write("");
  EXPECT_EQ(JourneyReporter::loadQueue(folder), Queue{}) << "zero bytes";
  std::filesystem::remove(file);
  EXPECT_EQ(JourneyReporter::loadQueue(folder), Queue{}) << "missing";
  std::filesystem::create_directory(file);
  EXPECT_EQ(JourneyReporter::loadQueue(folder), Queue{}) << "a folder of that name";
  EXPECT_TRUE(std::filesystem::is_directory(file));
  EXPECT_FALSE(std::filesystem::exists(aside));
  // A damaged file is an expected input and not a broken contract.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(JourneyQueueFileTest, AFileThatCannotBeSetAsideLeavesTheFolderUnused) {
  write("not JSON");
  // A folder where the file would go: the rename fails, so the file must stay unsaved over.
  std::filesystem::create_directories(folder / "journey-queue.json.unreadable" / "inside");
  log_testing::captureLog();
  // None differs from an empty queue here: an empty queue would let the next save overwrite
  // records that could not be moved away.
  EXPECT_EQ(JourneyReporter::loadQueue(folder), std::nullopt);
  // Renaming a file onto a directory fails with EISDIR, and that code ends up in the log.
  EXPECT_THAT(log_testing::capturedLog(),
              ElementsAre("error [morvetta.velto.journey-reporter] journey queue not set aside: " +
                          std::to_string(EISDIR)));
  log_testing::stopCapturing();
  std::ifstream in(folder / "journey-queue.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not JSON");
}

TEST_F(JourneyQueueFileTest, LoadingRemovesKilledSavesTemporaryFilesOnceAMinuteOld) {
  std::filesystem::create_directories(folder);
  // Creates a file whose age is measured from the manual clock. The time set by the file system
  // would be the real present, which has no fixed relation to the clock the loader uses.
  const auto aged = [&](const std::string& name, std::chrono::seconds age) {
    const auto path = folder / name;
    std::ofstream(path) << "{\"outcomes\":[";
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             (clock->now() - age).time_since_epoch())
                             .count();
    // The first entry is the access time and the second the modification time.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  // Only a suffix of six characters after the queue file's name marks a temporary file, and it
  // goes once it is a full 60 seconds old. At 59 seconds it stays. The suffixes "unreadable" and
  // "abc" have other lengths, and the last name belongs to another file, so their age does not
  // matter.
  aged("journey-queue.json.a1B2c3", 60s);
  aged("journey-queue.json.Zz9Yy8", 59s);        // a save may still be under way
  aged("journey-queue.json.unreadable", 600min);  // kept records, not a temporary file
  aged("journey-queue.json.abc", 600min);
  aged("other.json.a1B2c3", 600min);

  EXPECT_EQ(JourneyReporter::loadQueue(folder), Queue{});
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no fixed order. After sorting, capitals come before small letters, so
  // Zz9Yy8 precedes abc.
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ElementsAre("journey-queue.json.Zz9Yy8", "journey-queue.json.abc",
                                 "journey-queue.json.unreadable", "other.json.a1B2c3"));
}

TEST_F(JourneyQueueFileTest, AFileOfExactlyFourMiBIsRead) {
  Queue queue;
  queue.failures.push_back(JSONValue(std::string()));
  // Measures the encoding with an empty string first. Each x adds exactly one byte because it
  // needs no escape, so a string of 4194304 minus that size fills the file to the limit.
  const auto bare = JourneyReporter::encodeQueue(queue).size();
  queue.failures[0] = JSONValue(std::string(4194304 - bare, 'x'));
  write(JourneyReporter::encodeQueue(queue));
  ASSERT_EQ(std::filesystem::file_size(folder / "journey-queue.json"), 4194304u);
  EXPECT_EQ(JourneyReporter::loadQueue(folder), queue);
}

TEST_F(JourneyQueueFileTest, OptionalMembersMayBeNullOrMissingOnReading) {
  // Covers three liberties at once: members in another order than the encoder's, optional members
  // given as null, and optional members left out. A null in a required member makes the whole file
  // unreadable instead.
  write(R"({"dropped":0,"recent":[{"journey":"chat.open","outcome":"ok","at":"x","ms":1,)"
        R"("request_id":"r","status":null}],"failures":[],"counts":[],"outcomes":[)"
        R"({"request_id":"r","network":"none","at":"2025-03-04T05:06:07Z","ms":2,"attempt":1,)"
        R"("outcome":"dns","journey":"signin","status":null,"cached":null}]})");
  const auto loaded = JourneyReporter::loadQueue(folder);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_THAT(loaded->outcomes,
              ElementsAre(Outcome{"signin", "dns", std::nullopt, std::nullopt, std::nullopt, "r",
                                  1, 2, "2025-03-04T05:06:07Z", "none", std::nullopt}));
  EXPECT_THAT(loaded->recent, SizeIs(1));
}

TEST_F(JourneyQueueFileTest, AFolderThatIsNoPathOnThisDeviceGivesNone) {
  // A relative path is a caller's mistake, so it is reported and gives none, unlike a missing
  // file, which gives an empty queue.
  EXPECT_EQ(JourneyReporter::loadQueue("relative/folder"), std::nullopt);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a folder on this device",
                                      "VeltoClient/journey_queue_file.cpp")));
}

TEST(JourneyReporter, PruningKeepsSevenDaysAndFiveHundredOutcomes) {
  const Date now = kJourneyTestStart;  // the cutoff is 2025-02-25T05:06:07Z
  Queue queue;
  queue.dropped = 4;
  // The cutoff itself is kept and one second before it is dropped, which raises dropped from 4 to
  // 5.
  queue.outcomes = {outcomeAt("2025-02-25T05:06:06Z", "older"),
                    outcomeAt("2025-02-25T05:06:07Z", "at the cutoff"),
                    outcomeAt("2025-03-04T05:06:07Z", "now")};
  // Counts are stamped with the start of their hour, so they are compared with the cutoff's hour,
  // 05:00:00. The 05:00 count stays although it lies before 05:06:07, and the 04:00 one goes.
  queue.counts = {Count{"chat.open", "2025-02-25T04:00:00Z", 1, 0},
                  Count{"chat.open", "2025-02-25T05:00:00Z", 1, 0}};
  queue.recent.resize(3);
  queue.failures.resize(2);
  EXPECT_TRUE(JourneyReporter::prune(queue, now));
  std::vector<std::string> kept;
  for (const auto& o : queue.outcomes) kept.push_back(o.requestID);
  EXPECT_THAT(kept, ElementsAre("at the cutoff", "now"));
  EXPECT_THAT(queue.counts, ElementsAre(Count{"chat.open", "2025-02-25T05:00:00Z", 1, 0}));
  EXPECT_EQ(queue.dropped, 5) << "a dropped count is not counted";
  EXPECT_THAT(queue.recent, SizeIs(3));
  EXPECT_THAT(queue.failures, SizeIs(2));

  Queue many;
  // All 520 have the same time, so position in the queue decides: the first 20, ids 0 to 19, are
  // dropped and "20" becomes the front.
  for (int i = 0; i < 520; ++i) many.outcomes.push_back(outcomeAt("2025-03-04T05:00:00Z", std::to_string(i)));
  EXPECT_TRUE(JourneyReporter::prune(many, now));
  ASSERT_THAT(many.outcomes, SizeIs(500));
  EXPECT_EQ(many.outcomes.front().requestID, "20");
  EXPECT_EQ(many.dropped, 20);
}

TEST_F(JourneyQueueFileTest, LoadingPrunesAgainstTheClock) {
  Queue queue;
  for (int i = 0; i < 520; ++i) queue.outcomes.push_back(outcomeAt("2025-03-04T05:00:00Z"));
  write(JourneyReporter::encodeQueue(queue));
  const auto loaded = JourneyReporter::loadQueue(folder);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_THAT(loaded->outcomes, SizeIs(500));
  EXPECT_EQ(loaded->dropped, 20);

  // Eight days on, the cutoff is 2025-03-05T05:06:07Z, later than each stored outcome.
  clock->advance(std::chrono::hours(24 * 8));
  EXPECT_THAT(JourneyReporter::loadQueue(folder)->outcomes, IsEmpty());
}

TEST_F(JourneyQueueFileTest, AFailedSaveLogsItsCodeAndKeepsTheOldFile) {
  EXPECT_FALSE(JourneyReporter::saveQueue(sampleQueue(), std::nullopt));
  EXPECT_FALSE(std::filesystem::exists(root / "Velto")) << "no folder, nothing written";

  std::filesystem::create_directories(root);
  // A plain file stands where a parent folder is needed, so creating the folder below it fails
  // with ENOTDIR.
  std::ofstream(root / "file") << "x";
  log_testing::captureLog();
  EXPECT_FALSE(JourneyReporter::saveQueue(sampleQueue(), root / "file" / "below"));
  EXPECT_THAT(log_testing::capturedLog(),
              ElementsAre("error [morvetta.velto.journey-reporter] journey queue not kept: " +
                          std::to_string(ENOTDIR)));
  log_testing::stopCapturing();
}

TEST_F(JourneyQueueFileTest, AWriterKilledMidWriteNeverLeavesATornFile) {
  // Large enough that a write takes a while; every version the child writes is valid.
  Queue queue = sampleQueue();
  queue.failures.push_back(JSONValue(std::string(512 * 1024, 'f')));
  ASSERT_TRUE(JourneyReporter::saveQueue(queue, folder));

  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    // The child reports over this pipe once its first save is complete, so the kill lands while it
    // is saving again and again.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child stays in the endless loop until it is killed. On an error it leaves through _exit,
    // which skips the exit handlers and buffered output it inherited from the test process.
    if (child == 0) {
      ::close(ready[0]);
      Queue mine = queue;
      for (std::int64_t n = 0;; ++n) {
        // Each version differs in dropped alone. The parent cannot know which version it will
        // find, so it compares the other members and not the whole queue.
        mine.dropped = n;
        if (!JourneyReporter::saveQueue(mine, folder)) ::_exit(3);
        if (n == 0 && ::write(ready[1], "r", 1) != 1) ::_exit(4);
      }
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its own write end, so if the child dies early this returns 0 and the
    // test fails instead of waiting forever.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    // Waits 5, 12, 19 and 26 ms, so the kill falls at a different point of a write in each round.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that ended by itself with 3 or 4 was not signalled, which separates a failed save
    // from the intended kill.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own: " << status;

    const auto loaded = JourneyReporter::loadQueue(folder);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->outcomes, queue.outcomes) << "the file is one whole version";
    EXPECT_EQ(loaded->failures, queue.failures);
  }
}

}  // namespace
}  // namespace velto
