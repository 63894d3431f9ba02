/*
 * Drives AppGroupDefaults against real files in a temporary folder: values go in through set() and
 * remove(), and the tests compare the getters, the exact bytes on disk, the permission bits and
 * the names left in the folder. Further tests cover files that cannot be read, leftovers of killed
 * writers, writes that fail and suite names that are refused. Broken preconditions throw
 * UnexpectedFailure, and a ScopedContractRecorder alive at that moment shows which rule was named.
 * The last test changes process-wide environment variables and puts them back.
 */
#include "client/core/defaults_store.h"

#include <gmock/gmock.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "client/core/clock.h"
#include "contract/unexpected_failure.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/temp_folder.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::Optional;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(AppGroupDefaults, KeepsValuesOfEveryKindInOneSortedFile) {
  TempFolder temp;
  const auto folder = temp.path() / "nested" / "defaults";  // made on the first change
  AppGroupDefaults defaults("group.app.velto", folder);

  EXPECT_EQ(defaults.get("missing"), std::nullopt);
  // The keys are set out of order (b, a, c) so that the byte comparison below proves the sorting.
  EXPECT_TRUE(defaults.set("b.text", JSONValue("o1")));
  EXPECT_TRUE(defaults.set("a.list", JSONValue(JSONValue::Array{1, true, nullptr})));
  EXPECT_TRUE(defaults.set("c.object", JSONValue(JSONValue::Object{{"k", 2.5}})));
  EXPECT_TRUE(defaults.set("b.text", JSONValue("o2")));  // replaces

  EXPECT_THAT(defaults.string("b.text"), Optional(std::string("o2")));
  EXPECT_EQ(defaults.string("a.list"), std::nullopt);  // not a string
  EXPECT_EQ(defaults.get("c.object"), JSONValue(JSONValue::Object{{"k", 2.5}}));
  EXPECT_EQ(defaults.file(), folder / "group.app.velto.json");
  EXPECT_EQ(readFile(defaults.file()),
            R"({"a.list":[1,true,null],"b.text":"o2","c.object":{"k":2.5}})");

  struct stat info {};
  ASSERT_EQ(::stat(defaults.file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Both levels are checked because the folder and its parent were missing; private permissions on
  // the innermost one alone would not pass.
  for (const auto& made : {temp.path() / "nested", folder}) {
    SCOPED_TRACE(made.string());
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "every folder made is private";
  }

  EXPECT_TRUE(defaults.remove("b.text"));
  EXPECT_TRUE(defaults.remove("b.text"));  // removing a missing key succeeds
  EXPECT_EQ(defaults.get("b.text"), std::nullopt);
  // Only the suite file and its lock file: no temporary file is left behind.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator yields names in no specified order, so they are sorted before being
  // compared as a sequence.
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ElementsAre("group.app.velto.json", "group.app.velto.json.lock"));
}

TEST(AppGroupDefaults, InstancesOnOneFolderShareSuitesButNotAcrossThem) {
  TempFolder temp;
  AppGroupDefaults first("group.app.velto", temp.path());
  AppGroupDefaults second("group.app.velto", temp.path());
  AppGroupDefaults other("group.other", temp.path());

  ASSERT_TRUE(first.set("k", JSONValue("from first")));
  EXPECT_THAT(second.string("k"), Optional(std::string("from first")));
  ASSERT_TRUE(second.set("j", JSONValue(1)));
  // Both instances were open before either wrote. The second must therefore merge its change into
  // what is on disk; writing out the state it started with would leave one key instead of two.
  EXPECT_EQ(first.all().size(), 2u);  // the second writer did not lose the first's key
  EXPECT_EQ(other.get("k"), std::nullopt);
}

TEST(AppGroupDefaults, UnreadableFileReadsEmptyAndIsMovedAsideOnTheNextChange) {
  TempFolder temp;
  AppGroupDefaults defaults("suite", temp.path());
  // The last two inputs are valid JSON but not objects, and they count as unreadable too. From the
  // second round on, the file moved aside in the round before already exists, so the move has to
  // replace it.
  for (const std::string& bytes : {std::string("not json"), std::string("[1,2]"), std::string("\"text\"")}) {
    SCOPED_TRACE(bytes);
    writeFile(defaults.file(), bytes);
    EXPECT_EQ(defaults.get("k"), std::nullopt);
    EXPECT_TRUE(defaults.all().empty());

    ASSERT_TRUE(defaults.set("k", JSONValue("v")));
    EXPECT_EQ(readFile(defaults.file()), R"({"k":"v"})");
    EXPECT_EQ(readFile(temp.path() / "suite.json.unreadable"), bytes);
  }
}

TEST(AppGroupDefaults, AStartRemovesTheSuitesOwnTemporaryFilesOnceAMinuteOld) {
  TempFolder temp;
  const auto clock = std::make_shared<ManualClock>();
  // Creates a file that looks half written and sets its modification time to `age` before the
  // manual clock's now. The store gets the same clock, so the one-minute limit is tested exactly,
  // without waiting.
  const auto aged = [&](const std::string& name, std::chrono::seconds age) {
    const auto path = temp.file(name, "{\"half\":");
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             (clock->now() - age).time_since_epoch())
                             .count();
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  // Just this file goes. With the limit at 60 seconds, an age of 60 is old enough and 59 is not;
  // the files after these two are old but fail on their name, and the folder stays although its
  // name has the right form.
  aged(".suite.json.Ab3xY9", std::chrono::seconds(60));    // killed writer, a minute ago
  aged(".suite.json.Zz0000", std::chrono::seconds(59));    // may still be written
  aged(".other.json.Ab3xY9", std::chrono::minutes(120));   // another suite's
  aged(".suite.json.Ab3xY", std::chrono::minutes(120));    // not a temporary name
  aged("suite.json.Ab3xY9", std::chrono::minutes(120));    // not hidden
  aged(".suite.json.unreadable", std::chrono::minutes(120));
  fs::create_directory(temp.path() / ".suite.json.Folder");

  // The cleanup happens in the constructor: no get() or set() is called before the folder is
  // listed.
  AppGroupDefaults defaults("suite", temp.path(), clock);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(temp.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ElementsAre(".other.json.Ab3xY9", ".suite.json.Ab3xY", ".suite.json.Folder",
                                 ".suite.json.Zz0000", ".suite.json.unreadable",
                                 "suite.json.Ab3xY9"));
}

TEST(AppGroupDefaults, FailedWritesSayFalseAndChangeNothing) {
  TempFolder temp;
  {
    // The folder's place is taken by a file.
    writeFile(temp.path() / "taken", "x");
    AppGroupDefaults defaults("suite", temp.path() / "taken");
    EXPECT_FALSE(defaults.set("k", JSONValue("v")));
    EXPECT_FALSE(defaults.remove("k"));
    EXPECT_EQ(readFile(temp.path() / "taken"), "x");
  }
  {
    // A number JSON cannot hold.
    AppGroupDefaults defaults("suite", temp.path());
    // A good value is stored first, so the two refused writes have something they could damage;
    // the file must still hold exactly this key.
    ASSERT_TRUE(defaults.set("k", JSONValue(1)));
    EXPECT_FALSE(defaults.set("k", JSONValue(std::nan(""))));
    // The check has to reach inside containers: here the infinity sits in an array, not at the top
    // level.
    EXPECT_FALSE(defaults.set("j", JSONValue(JSONValue::Array{HUGE_VAL})));
    EXPECT_EQ(readFile(defaults.file()), R"({"k":1})");
  }
}

TEST(AppGroupDefaults, RefusesSuiteNamesThatAreNotPlainFileNames) {
  TempFolder temp;
  // The 101 letters are one more than the 100 accepted below. The last name is built with an
  // explicit length, because a plain literal would end at its zero byte and become the valid name
  // "a".
  const std::vector<std::string> suites{"",  ".",   "..", ".hidden", "a/b", "../escape",
                                       "a b", std::string(101, 'a'), std::string("a\0b", 3)};
  for (const auto& suite : suites) {
    SCOPED_TRACE(suite);
    // A new recorder for each name keeps the violations apart, so exactly one is expected per
    // pass.
    ScopedContractRecorder contracts;
    EXPECT_THROW(AppGroupDefaults(suite, temp.path()), UnexpectedFailure);
    EXPECT_THAT(contracts.violations(),
                ElementsAre(IsViolation(ContractKind::precondition, "a suite is named like a file",
                                        "VeltoClient/defaults_store.cpp")));
  }
  EXPECT_TRUE(fs::is_empty(temp.path()));
  EXPECT_TRUE(AppGroupDefaults::isSuiteName(std::string(100, 'a')));
  EXPECT_TRUE(AppGroupDefaults::isSuiteName("group.app-velto_2"));
}

TEST(AppGroupDefaults, DefaultFolderFollowsXDGConfigHomeThenHome) {
  // Restores the two variables when the test ends.
  struct SavedEnv {
    // An empty optional means the variable was not set, which differs from set but empty. The
    // values are copied because a later setenv may invalidate the pointer getenv returned.
    std::optional<std::string> config, home;
    SavedEnv() {
      if (const char* v = std::getenv("XDG_CONFIG_HOME")) config = v;
      if (const char* v = std::getenv("HOME")) home = v;
    }
    ~SavedEnv() {
      // A variable that was not set before is removed again rather than set to an empty string, so
      // later tests in the process see the environment they would have seen without this one.
      config ? ::setenv("XDG_CONFIG_HOME", config->c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
      home ? ::setenv("HOME", home->c_str(), 1) : ::unsetenv("HOME");
    }
  } saved;

  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  ::setenv("HOME", "/home/ann", 1);
  EXPECT_EQ(AppGroupDefaults::defaultFolder(), fs::path("/cfg/velto/defaults"));
  ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // not absolute: ignored
  EXPECT_EQ(AppGroupDefaults::defaultFolder(), fs::path("/home/ann/.config/velto/defaults"));

  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("HOME");
  ScopedContractRecorder contracts;
  // With both variables gone there is nothing to build a path from, so the call breaks its
  // precondition instead of falling back to a relative folder.
  EXPECT_THROW(static_cast<void>(AppGroupDefaults::defaultFolder()), UnexpectedFailure);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a home folder for the defaults",
                                      "VeltoClient/defaults_store.cpp")));
}

}  // namespace
}  // namespace velto
