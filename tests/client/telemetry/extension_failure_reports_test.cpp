// Extension failure reports: writing, folding per place, the bounds on files and records,
// the dropped counts they carry, cutting texts and installing the writer.
#include "client/telemetry/extension_failure_reports.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "client/core/app_group_container.h"
#include "client/core/json_value.h"
#include "client/telemetry/dropped_failures.h"
#include "client/telemetry/dropped_failures_testing.h"
#include "contract/contract.h"
#include "tests/client/telemetry/failure_folder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::SizeIs;
using namespace std::chrono_literals;

// 2025-03-04T05:06:07.250Z.
const Date kStart = Date(std::chrono::milliseconds(1741064767250));

// Record starts are kept as decimal seconds: equal to the microsecond.
bool sameMoment(Date a, Date b) { return std::chrono::abs(a - b) < std::chrono::microseconds(1); }

// Drives the writer under test with made-up violations and moments, in a temporary folder that
// starts out missing. A test calls keep with a moment it picks, then looks at what reached the
// disk: reports as parsed JSON, place records through placeFile, and dropped counts through
// DroppedFailures. No test here waits for time to pass. An hour is an addition to kStart, and an
// old file is one whose modification time was set back.
class ExtensionFailureReportsTest : public FailureFolderTest {
 protected:
  // The app info is set through a static call and outlives a test, and one test below replaces it
  // with empty values. Setting it again here keeps the version texts that reports are compared
  // with independent of test order.
  void SetUp() override {
    FailureFolderTest::SetUp();
    ExtensionFailureReports::setAppInfo({"2.3.0", "77"});
  }

  // The line number is the part that varies, so two violations with different lines are two
  // places, and two with the same line and surface are one.
  static ContractViolation violation(std::uint32_t line = 12) {
    return ContractViolation(ContractKind::precondition, "a rule", "VeltoClient/widget.cpp", line);
  }

  // Passes `at` as the writer's current time, so one test can span more than an hour. The folder
  // need not exist beforehand. With equal surface and line, a second call within the hour folds
  // into the first instead of writing a report.
  bool keep(Date at, ContractCounts counts = {}, std::string_view surface = "widgets",
            std::uint32_t line = 12) {
    return ExtensionFailureReports::keepAt({.violation = violation(line),
                                            .counts = counts,
                                            .surface = std::string(surface),
                                            .folder = folder,
                                            .now = at});
  }

  // File names begin with the report's time in milliseconds and namesEnding returns them sorted,
  // so reports from different moments come back oldest first. Two from the same moment are ordered
  // by the random part of their names, so don't index into those.
  [[nodiscard]] std::vector<JSONValue> reports() const {
    std::vector<JSONValue> found;
    for (const auto& name : namesEnding(".json")) {
      std::ifstream in(folder / name);
      found.push_back(JSONValue::parse(
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())));
    }
    return found;
  }

  // Rebuilds the text the writer hashes, for example "widgets precondition
  // VeltoClient/widget.cpp:12". It must stay in step with the writer: with a different text,
  // checks that a record is absent would pass for the wrong reason. The tests that read a record
  // back through this path guard against that.
  [[nodiscard]] std::filesystem::path placeFile(std::string_view surface = "widgets",
                                                std::uint32_t line = 12) const {
    return folder / "Places" /
           ExtensionFailureReports::placeKey(std::string(surface) +
                                             " precondition VeltoClient/widget.cpp:" +
                                             std::to_string(line));
  }

  // Replaces whatever the file held, which lets a test overwrite a record the writer made.
  static void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
};

// The JSON's "surface" is "mac" whatever surface was handed in; the extension's own name shows up
// in the message. The file name keeps the milliseconds (…250) while "at" stops at whole seconds.
TEST_F(ExtensionFailureReportsTest, FirstViolationWritesAReportAndStartsAPlaceRecord) {
  ASSERT_TRUE(keep(kStart));
  EXPECT_THAT(namesEnding(".json"), ElementsAre(MatchesRegex("1741064767250-[0-9a-f-]{36}\\.json")));
  const auto all = reports();
  ASSERT_THAT(all, SizeIs(1));
  const auto& report = *all[0].object();
  EXPECT_EQ(report.find("surface")->string(), "mac");
  EXPECT_EQ(report.find("kind")->string(), "precondition");
  EXPECT_EQ(report.find("message")->string(),
            "In the widgets: precondition failed at VeltoClient/widget.cpp:12");
  EXPECT_EQ(report.find("place")->string(), "VeltoClient/widget.cpp:12");
  EXPECT_EQ(report.find("at")->string(), "2025-03-04T05:06:07Z");
  EXPECT_EQ(report.find("appVersion")->string(), "2.3.0");
  EXPECT_EQ(report.find("build")->string(), "77");
  EXPECT_EQ(*report.find("wentOn"), JSONValue(true));
  EXPECT_EQ(*report.find("format"), JSONValue(2));
  // With nothing folded or dropped the two counts are left out, not written as 0.
  EXPECT_FALSE(report.contains("repeats"));
  EXPECT_FALSE(report.contains("dropped"));
  EXPECT_FALSE(report.find("stack")->string()->empty());
  EXPECT_EQ(std::string(*report.find("reportId")->string()).size(), 36u);

  const auto record = ExtensionFailureReports::readPlace(placeFile());
  ASSERT_TRUE(record);
  EXPECT_TRUE(sameMoment(record->start, kStart));
  EXPECT_EQ(record->repeats, 0);
}

TEST_F(ExtensionFailureReportsTest, TheStackNamesFilesWithoutTheirFolders) {
  ASSERT_TRUE(keep(kStart));
  const auto all = reports();
  ASSERT_THAT(all, SizeIs(1));
  const std::string stack(*all[0].object()->find("stack")->string());
  // The frames in this program name it by its file name alone; no frame names a folder.
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename();
  EXPECT_THAT(stack, ::testing::HasSubstr(program + "("));
  // Searching for any slash covers frames from system libraries too, not just those of this
  // program.
  EXPECT_EQ(stack.find('/'), std::string::npos) << stack;
}

// One place over 70 minutes: a report at 0, folded violations at 10 and 20, and a second report at
// 70, which is past the hour.
TEST_F(ExtensionFailureReportsTest, RepeatsFoldForAnHourThenTravelInTheNextReport) {
  ASSERT_TRUE(keep(kStart));
  ASSERT_TRUE(keep(kStart + 10min));
  EXPECT_THAT(reports(), SizeIs(1));
  EXPECT_EQ(ExtensionFailureReports::readPlace(placeFile())->repeats, 1);
  // A repeat leaves the start alone, so the hour runs from the report and not from the latest
  // repeat. If it moved, the violation at 70 minutes would be 50 minutes after the last one and
  // would fold again.
  EXPECT_TRUE(sameMoment(ExtensionFailureReports::readPlace(placeFile())->start, kStart));

  // Counts handed in while folding: repeats join the record, dropped the dropped counts.
  ASSERT_TRUE(keep(kStart + 20min, ContractCounts(2, 3)));
  // One repeat from minute 10, one for the violation at minute 20, and the 2 handed in with it
  // make 4.
  EXPECT_EQ(ExtensionFailureReports::readPlace(placeFile())->repeats, 4);
  EXPECT_EQ(DroppedFailures::waiting(folder).count, 3);

  ASSERT_TRUE(keep(kStart + 70min));
  const auto all = reports();
  ASSERT_THAT(all, SizeIs(2));
  const auto& later = *all[1].object();
  // The violation that causes this report is the report itself, so it is not among the 4 repeats.
  // The record then starts afresh at minute 70 with 0.
  EXPECT_EQ(*later.find("repeats"), JSONValue(4));
  EXPECT_EQ(*later.find("dropped"), JSONValue(3));
  EXPECT_EQ(DroppedFailures::waiting(folder).count, 0);
  EXPECT_EQ(ExtensionFailureReports::readPlace(placeFile())->repeats, 0);
  EXPECT_TRUE(
      sameMoment(ExtensionFailureReports::readPlace(placeFile())->start, kStart + 70min));
}

// Same violation, same moment: if the surface were not in the key, the second call would fold into
// the first and leave one report.
TEST_F(ExtensionFailureReportsTest, TheSurfaceIsPartOfThePlace) {
  ASSERT_TRUE(keep(kStart, {}, "widgets"));
  ASSERT_TRUE(keep(kStart, {}, "notification extension"));
  EXPECT_THAT(reports(), SizeIs(2));
  EXPECT_NE(placeFile("widgets"), placeFile("notification extension"));
  EXPECT_THAT(names(folder / "Places"), SizeIs(2));
}

// The waiting files are empty, so the bound goes by file name and not by content.
TEST_F(ExtensionFailureReportsTest, WithTwentyReportsWaitingViolationsAreOnlyCounted) {
  for (int i = 0; i < 20; ++i) touch("r" + std::to_string(i) + ".json");
  ASSERT_TRUE(keep(kStart, ContractCounts(2, 3)));
  EXPECT_THAT(namesEnding(".json"), SizeIs(20));
  // The violation itself counts as 1, plus the 2 repeats and 3 dropped handed in with it: 6.
  EXPECT_EQ(DroppedFailures::waiting(folder).count, 6);
  // No report was written, so no record may start. A record would make later violations of this
  // place fold for an hour behind a report that does not exist.
  EXPECT_FALSE(std::filesystem::exists(placeFile()));
}

TEST_F(ExtensionFailureReportsTest, AReportCarriesAndClearsTheWaitingDroppedCounts) {
  ASSERT_TRUE(DroppedFailures::add(3, folder));
  ASSERT_TRUE(DroppedFailures::add(4, folder));
  ASSERT_TRUE(keep(kStart, ContractCounts(0, 1)));
  // 3 and 4 from the waiting files plus the 1 handed in with this violation.
  EXPECT_EQ(*reports()[0].object()->find("dropped"), JSONValue(8));
  EXPECT_THAT(namesEnding(".dropped"), IsEmpty());
}

// The stop leaves 45 of the 64 old files beside a pending sum that already includes them. The
// report must say 65: counting the old files alone would give 45, and counting both would give
// 110.
TEST_F(ExtensionFailureReportsTest, AReportFinishesACompactionCutShortBeforeCarryingCounts) {
  for (int i = 0; i < 64; ++i) touch("f" + std::to_string(i) + "_1.dropped");
  dropped_failures_testing::stopCompactionAfter(20);  // the sum of 65 pending, 19 removed
  (void)DroppedFailures::add(1, folder);
  dropped_failures_testing::stopCompactionAfter(std::nullopt);
  ASSERT_TRUE(keep(kStart));
  EXPECT_EQ(*reports()[0].object()->find("dropped"), JSONValue(65));
  EXPECT_THAT(namesEnding(".dropped"), IsEmpty());
  EXPECT_THAT(namesEnding(".pending"), IsEmpty());
}

TEST_F(ExtensionFailureReportsTest, AReportKilledAfterAnyStepCarriesEachDroppedCountOnce) {
  // Counts of 3 and 4 wait; a report carries them in six steps (draft, two claims, the
  // report's rename, two claim removals). Killed after each, with the report delivered and
  // removed by the host app or still waiting, the next report carries what the first did not.
  for (int step = 1; step <= 6; ++step) {
    for (const bool delivered : {false, true}) {
      SCOPED_TRACE(testing::Message() << "step " << step << (delivered ? ", delivered" : ""));
      std::filesystem::remove_all(folder);
      ASSERT_TRUE(DroppedFailures::add(3, folder));
      ASSERT_TRUE(DroppedFailures::add(4, folder));

      dropped_failures_testing::stopCarryAfter(step);
      (void)keep(kStart, {}, "widgets", 12);
      dropped_failures_testing::stopCarryAfter(std::nullopt);
      // Sums over the reports now in the folder; one without "dropped" adds 0. A draft's name does
      // not end in ".json", so an unfinished carry is not counted.
      const auto droppedInReports = [&] {
        std::int64_t sum = 0;
        for (const auto& report : reports()) sum += report["dropped"].intValue().value_or(0);
        return sum;
      };
      const std::int64_t first = droppedInReports();
      // Step 4 is the rename that makes the report visible. Before it the report carries nothing;
      // from it on, the full 7, even while claims are still to be removed.
      EXPECT_EQ(first, step >= 4 ? 7 : 0);
      if (delivered) {
        for (const auto& name : namesEnding(".json")) std::filesystem::remove(folder / name);
      }

      ASSERT_TRUE(keep(kStart, {}, "widgets", 13));
      // A delivered report has left the folder, so its share is added by hand; a waiting one is
      // still in droppedInReports. Stopped at step 2 and delivered, that is 0 + 7; at step 5, 7 +
      // 0; at step 5 and still waiting, both reports are summed from the folder and give 7.
      EXPECT_EQ((delivered ? first : 0) + droppedInReports(), 7);
      EXPECT_EQ(DroppedFailures::waiting(folder).count, 0);
      EXPECT_THAT(namesEnding(".claimed"), IsEmpty());
      EXPECT_THAT(namesEnding(".carrying"), IsEmpty());
    }
  }
}

TEST_F(ExtensionFailureReportsTest, ReadsPlaceRecords) {
  struct Case {
    const char* name;
    std::string text;
    // Empty means the text must not be read as a record at all; `repeats` is then not compared.
    std::optional<double> start;
    std::int64_t repeats;
  };
  // The two numbers fail differently. A start that cannot be used discards the record, while
  // missing or unreadable repeats become 0 and keep the start. Repeats above 1,000,000,000 are
  // lowered to that cap.
  const std::vector<Case> cases = {
      {"start with fraction only", "1741064767.5", 1741064767.5, 0},
      {"start and repeats", "1741064767.25 12", 1741064767.25, 12},
      {"extra spaces", "  100.0   3 ", 100.0, 3},
      {"repeats unreadable", "100 many", 100.0, 0},
      {"repeats capped", "100 5000000000", 100.0, 1'000'000'000},
      {"a word", "soon 3", std::nullopt, 0},
      {"negative", "-5 3", std::nullopt, 0},
      {"infinite", "inf 3", std::nullopt, 0},
      {"later than a date holds", "17410640017410640 4", std::nullopt, 0},
      {"a start in 2255", "9000000000 1", 9000000000.0, 1},
      {"empty", "", std::nullopt, 0},
      {"not UTF-8", "\xff\xfe 1", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeText(folder / "record", c.text);
    const auto read = ExtensionFailureReports::readPlace(folder / "record");
    ASSERT_EQ(read.has_value(), c.start.has_value());
    if (!read) continue;
    // The start passes through a double, whose steps near 1.7 billion seconds are about a quarter
    // of a microsecond, so an exact comparison would be too strict.
    EXPECT_NEAR(std::chrono::duration<double>(read->start.time_since_epoch()).count(), *c.start,
                1e-6);
    EXPECT_EQ(read->repeats, c.repeats);
  }
  EXPECT_FALSE(ExtensionFailureReports::readPlace(folder / "missing"));
}

TEST_F(ExtensionFailureReportsTest, KeepsAtMostFiftyPlaceRecords) {
  // 50 fresh records of other places: the new place's report is written, no record made.
  for (std::uint32_t line = 100; line < 150; ++line) {
    ASSERT_TRUE(keep(kStart, {}, "widgets", line));
    // Without this, the twentieth waiting report would stop the loop from making records: from
    // then on violations are just counted.
    for (const auto& name : namesEnding(".json")) std::filesystem::remove(folder / name);
  }
  ASSERT_THAT(names(folder / "Places"), SizeIs(50));
  ASSERT_TRUE(keep(kStart + 1min));
  EXPECT_THAT(reports(), SizeIs(1));
  EXPECT_FALSE(std::filesystem::exists(placeFile()));
  EXPECT_THAT(names(folder / "Places"), SizeIs(50));

  // Two of them stale, one with repeats 4: those go, their repeats count as dropped, and
  // the new place gets its record.
  writeText(placeFile("widgets", 100), "1000.5 4");
  // Unreadable, so it holds no start to judge its age by and no repeats to save. It is cleared out
  // with the stale one.
  writeText(placeFile("widgets", 101), "not a record");
  std::filesystem::remove(folder / namesEnding(".json")[0]);
  ASSERT_TRUE(keep(kStart + 2min, {}, "widgets", 7));
  // 50 less the 2 removed plus the new one. The other 48 are about two minutes old and stay.
  EXPECT_THAT(names(folder / "Places"), SizeIs(49));
  EXPECT_TRUE(std::filesystem::exists(placeFile("widgets", 7)));
  // The 4 repeats still wait after this call, so the report just written did not carry them; they
  // are left for a later one.
  EXPECT_EQ(DroppedFailures::waiting(folder).count, 4);
}

// The bound counts UTF-16 units, though the text is UTF-8. An emoji needs 2 units: after 1999
// letters it would reach 2001 and is dropped whole, after 1998 it ends exactly at 2000 and stays.
// A letter and its combining accent also go together, so "ab" is kept although the bare "e" would
// fit as the third unit.
TEST(ExtensionFailureReportsCut, CutsWholeCharactersWithinUTF16Units) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  struct Case {
    const char* name;
    std::string text;
    std::size_t bound;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"fits", "abc", 3, "abc"},
      {"ascii", "abcdef", 4, "abcd"},
      {"inside an emoji", std::string(1999, 'a') + emoji + "b", 2000, std::string(1999, 'a')},
      {"emoji fits", std::string(1998, 'a') + emoji + "b", 2000, std::string(1998, 'a') + emoji},
      {"combining mark stays whole", "ab" "e\xCC\x81", 3, "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExtensionFailureReports::cut(c.text, c.bound), c.expected);
  }
  ScopedContractRecorder contracts;
  // A bound of 0 breaks the function's contract; the violation is recorded and the text comes back
  // uncut.
  EXPECT_EQ(ExtensionFailureReports::cut("abc", 0), "abc");
  EXPECT_THAT(contracts.violations(), SizeIs(1));
}

TEST(ExtensionFailureReportsPlaceKey, IsTheSHA256InLowerCaseHex) {
  EXPECT_EQ(ExtensionFailureReports::placeKey("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  std::array<unsigned char, 32> digest{};
  // A byte below 0x10 shows that the leading zero is kept, which gives each byte exactly two
  // digits and the key a fixed length. The 0xff at the far end shows lower case and that the last
  // byte is reached.
  digest[0] = 0x0a;
  digest[31] = 0xff;
  const auto pairs = hexPairs(digest);
  ASSERT_THAT(pairs, SizeIs(32));
  EXPECT_EQ(pairs.front(), "0a");
  EXPECT_EQ(pairs.back(), "ff");
}

// The two fields fall back differently: a missing version is written as "unknown", a missing build
// is left out.
TEST_F(ExtensionFailureReportsTest, VersionTextsFallBackWhenTheAppGivesNone) {
  ExtensionFailureReports::setAppInfo({std::nullopt, std::nullopt});
  ASSERT_TRUE(keep(kStart));
  const auto all = reports();
  const auto& report = *all[0].object();
  EXPECT_EQ(report.find("appVersion")->string(), "unknown");
  EXPECT_FALSE(report.contains("build"));
}

TEST_F(ExtensionFailureReportsTest, InstallsOnlyANamedExtensionWithAFolder) {
  AppGroupContainer::setRootForTesting(root);
  EXPECT_FALSE(ExtensionFailureReports::install(""));
  // Both refused names are contract violations, so a caller must check the length before
  // installing.
  EXPECT_FALSE(ExtensionFailureReports::install(std::string(41, 'w')));
  EXPECT_THAT(contracts.violations(), SizeIs(2));
  EXPECT_EQ(ExtensionFailureReports::folder(),
            root / "Group" / "Library" / "Application Support" / "Extension failure reports");
  EXPECT_TRUE(ExtensionFailureReports::install("widgets"));
  // The installed writer belongs to the whole process. It is replaced with an empty one so that
  // violations in later tests are not written to a folder that TearDown has removed. The
  // container's root is reset for the same reason.
  Contract::reportWhileRunning({});
  AppGroupContainer::setRootForTesting(std::nullopt);
}

TEST_F(ExtensionFailureReportsTest, InstallingTidiesWhatAKilledWriterLeft) {
  AppGroupContainer::setRootForTesting(root);
  const auto reportsFolder = *ExtensionFailureReports::folder();
  const auto places = reportsFolder / "Places";
  std::filesystem::create_directories(places);
  // Sets the file's modification time back, since leftovers are judged by age. The "{" stands for
  // a write that was cut off.
  const auto aged = [](const std::filesystem::path& file, std::chrono::seconds age) {
    std::ofstream(file) << "{";
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             (std::chrono::system_clock::now() - age).time_since_epoch())
                             .count();
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  };
  const std::string uuid = "0b3f6d2e-54a1-4c9e-9f27-7d1e2a3b4c5d";
  aged(reportsFolder / (".1741064767250-x.json." + uuid + ".tmp"), 2min);
  aged(reportsFolder / (".1741064767250-y.json." + uuid + ".tmp"), 30s);  // still written
  aged(places / (".abc." + uuid + ".tmp"), 2min);
  aged(reportsFolder / ".notes.tmp", 600min);  // not a writer's temporary name
  for (int i = 0; i < 64; ++i) aged(reportsFolder / ("f" + std::to_string(i) + "_1.dropped"), 0min);
  // From here the inherited helpers, names() among them, look at the folder that install will
  // tidy.
  folder = reportsFolder;
  // Stops with the sum of 65 pending and one of the 64 old files removed.
  dropped_failures_testing::stopCompactionAfter(2);
  (void)DroppedFailures::add(1, folder);
  dropped_failures_testing::stopCompactionAfter(std::nullopt);
  // A report killed after claiming the count of 2: its draft and the claim are left.
  aged(reportsFolder / "c_2.dropped", 0min);
  // Stops before the rename, so "r.json" never appears and installing has to give the claimed 2
  // back as a waiting count.
  dropped_failures_testing::stopCarryAfter(2);
  ASSERT_EQ(DroppedFailures::carry(folder, "r.json", "{}", {folder / "c_2.dropped"}), 0);
  dropped_failures_testing::stopCarryAfter(std::nullopt);

  ASSERT_TRUE(ExtensionFailureReports::install("widgets"));
  Contract::reportWhileRunning({});
  AppGroupContainer::setRootForTesting(std::nullopt);
  // Unordered because the two count files get newly generated names, so where they sort differs
  // from run to run. The 65 is the finished compaction and the 2 the returned claim.
  EXPECT_THAT(names(), ::testing::UnorderedElementsAre(
                           ".1741064767250-y.json." + uuid + ".tmp", ".dropped.lock",
                           ".notes.tmp", "Places", ::testing::EndsWith("_65.dropped"),
                           ::testing::EndsWith("_2.dropped")));
  EXPECT_THAT(names(places), IsEmpty());
}

// "x" is an ordinary file, so no folder or report can be made at that path. The caller must learn
// that nothing was kept.
TEST_F(ExtensionFailureReportsTest, AFolderThatCannotBeUsedIsNotKept) {
  touch("x");
  EXPECT_FALSE(ExtensionFailureReports::keepAt(
      {.violation = violation(), .surface = "widgets", .folder = folder / "x", .now = kStart}));
}

}  // namespace
}  // namespace velto
