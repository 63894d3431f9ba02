/*
 * Checks the values read from server JSON that describe what a computer offers: sandbox limits,
 * known folders, the computer itself and the words for Full computer. The read functions tolerate
 * bad input, replacing or dropping the part that is wrong, or giving nothing when the value can't
 * be used without it. The make functions take values from the program instead, so a broken one is
 * recorded as a precondition violation and the value is still returned.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "client/spaces/space_full_computer.h"
#include "client/spaces/space_level_computer.h"
#include "client/spaces/space_sandbox_limits.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

// Compared word for word with the message make records, whichever of the four limits is out of
// range.
constexpr const char* kLimitsRule =
    "1 to 64 CPUs, 0.25 to 256 GB of memory, 1 to 1440 minutes, 0.0625 to 1024 GB of disk";

SpaceSandboxLimits limitsOf(const char* json) { return SpaceSandboxLimits::read(JSONValue::parse(json)); }

// Each limit is judged alone, so a bad one takes its default and the rest survive: cpus 0 becomes
// 2 while memory 8, minutes 30 and disk 0.0625 are kept. Fractions of a CPU or minute aren't
// rounded, and numbers in quotes aren't converted.
TEST(SpaceSandboxLimits, ReadsEachLimitOnItsOwnOverTheDefaults) {
  ScopedContractRecorder contracts;
  const SpaceSandboxLimits defaults{2, 4.0, 60, 10.0};
  EXPECT_EQ(SpaceSandboxLimits::defaults(), defaults);
  // Comparing addresses shows that defaults() refers to one shared object instead of building a
  // new one per call.
  EXPECT_EQ(&SpaceSandboxLimits::defaults(), &SpaceSandboxLimits::defaults());
  EXPECT_EQ(SpaceSandboxLimits::read(JSONValueRef()), defaults);
  const struct {
    const char* name;
    const char* json;
    SpaceSandboxLimits limits;
  } cases[] = {
      {"null", "null", defaults},
      {"a string", R"("big")", defaults},
      {"the bounds", R"({"cpus":64,"memoryGb":0.25,"minutes":1440,"diskGb":1024})", {64, 0.25, 1440, 1024}},
      {"each out of range", R"({"cpus":65,"memoryGb":256.5,"minutes":0,"diskGb":0.05})", defaults},
      {"one out of range", R"({"cpus":0,"memoryGb":8,"minutes":30,"diskGb":0.0625})", {2, 8, 30, 0.0625}},
      {"fractional cpus", R"({"cpus":8.5,"minutes":90.5})", defaults},
      {"numbers as strings", R"({"cpus":"8","memoryGb":"8","minutes":"30","diskGb":"20"})", defaults},
      {"a whole memory", R"({"memoryGb":16,"diskGb":20})", {2, 16, 60, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(limitsOf(c.json), c.limits);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(SpaceSandboxLimits, ValidAndMakeShareTheRanges) {
  // A NaN makes every ordered comparison false, so a check written as "below the minimum or above
  // the maximum" would let it through. These rows hold valid to refusing it.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    std::int64_t cpus;
    double memory;
    std::int64_t minutes;
    double disk;
    bool valid;
  } cases[] = {
      {"the lower bounds", 1, 0.25, 1, 0.0625, true},
      {"the upper bounds", 64, 256, 1440, 1024, true},
      {"no CPUs", 0, 4, 60, 10, false},
      {"2,048 GB of disk", 2, 4, 60, 2048, false},
      {"1,441 minutes", 2, 4, 1441, 10, false},
      {"too little memory", 2, 0.2, 60, 10, false},
      {"memory not a number", 2, nan, 60, 10, false},
      {"disk not a number", 2, 4, 60, nan, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so the expectations below see one case's violations and need no
    // count from before.
    ScopedContractRecorder contracts;
    EXPECT_EQ(SpaceSandboxLimits::valid(c.cpus, c.memory, c.minutes, c.disk), c.valid);
    const SpaceSandboxLimits made = SpaceSandboxLimits::make(c.cpus, c.memory, c.minutes, c.disk);
    // CPUs and minutes come back as given even when refused, not clamped. Memory and disk aren't
    // compared, as a NaN is unequal even to itself and would fail those rows.
    EXPECT_EQ(made.cpus, c.cpus);
    EXPECT_EQ(made.minutes, c.minutes);
    if (c.valid) {
      EXPECT_THAT(contracts.violations(), IsEmpty());
    } else {
      // One violation for the whole set of limits, naming all four ranges.
      EXPECT_THAT(contracts.violations(),
                  ElementsAre(IsViolation(ContractKind::precondition, kLimitsRule,
                                          "VeltoClient/space_sandbox_limits.cpp")));
    }
  }
}

TEST(SpaceKnownFolder, IsNamedAfterItsLastComponent) {
  ScopedContractRecorder contracts;
  // The fields are name, path and shown. A final slash is passed over in finding the name but
  // stays in the other two; a path of slashes alone has no component and is named by itself.
  EXPECT_EQ(SpaceKnownFolder::make("/Users/ann/code/"), (SpaceKnownFolder{"code", "/Users/ann/code/", "/Users/ann/code/"}));
  EXPECT_EQ(SpaceKnownFolder::make("/"), (SpaceKnownFolder{"/", "/", "/"}));
  EXPECT_EQ(SpaceKnownFolder::make("//"), (SpaceKnownFolder{"//", "//", "//"}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // A relative path is reported, yet a folder is still made and named from its last component.
  EXPECT_EQ(SpaceKnownFolder::make("code/site").name, "site");
  EXPECT_THAT(contracts.violations(), ElementsAre(IsViolation(ContractKind::precondition, "an absolute path",
                                                              "VeltoClient/space_level_computer.cpp")));

  const struct {
    const char* name;
    const char* json;
    // None where the path is relative, missing or not text. A blank name falls back to the path's
    // last component, and a missing "shown" to the trimmed path.
    std::optional<SpaceKnownFolder> folder;
  } cases[] = {
      {"a tilde path", R"({"path":"~/code"})", std::nullopt},
      {"a blank name", R"({"path":" /srv/app ","name":"  "})", SpaceKnownFolder{"app", "/srv/app", "/srv/app"}},
      {"all given", R"({"path":"/srv/app","name":"App","shown":"~/app"})", SpaceKnownFolder{"App", "/srv/app", "~/app"}},
      {"a path as a number", R"({"path":7})", std::nullopt},
      {"no path", R"({"name":"App"})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SpaceKnownFolder::read(JSONValue::parse(c.json)), c.folder);
  }
  const std::string longPath = "/" + std::string(1200, 'p');
  const auto cut = SpaceKnownFolder::read(JSONValue::parse(R"({"path":")" + longPath + R"("})"));
  ASSERT_TRUE(cut);
  // The path has 1,201 characters with its slash; the first 1,000 are kept, and the folder isn't
  // dropped for its length.
  EXPECT_EQ(cut->path, longPath.substr(0, 1000));
}

TEST(SpaceLevelComputer, ReadsItsSandboxAndFolders) {
  ScopedContractRecorder contracts;
  const auto ready = SpaceLevelComputer::read(JSONValue::parse(R"({"id":" c1 ","online":true,
    "sandbox":{"available":true,"why":"ignored"},
    "folders":[{"path":"/a","name":"First"},{"path":"/a","name":"Second"},{"path":"b"},{"path":"/b"}]})"));
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->id, "c1");
  EXPECT_EQ(ready->label, "A computer");
  EXPECT_TRUE(ready->online);
  EXPECT_TRUE(ready->sandbox);
  EXPECT_EQ(ready->sandboxWhy, std::nullopt);
  // No harnesses were listed, so an available sandbox is taken to run "claude" and nothing else.
  EXPECT_THAT(ready->sandboxHarnesses, ElementsAre("claude"));
  // Without a harness the question is just whether there is a sandbox; a named one must match the
  // list exactly, case included.
  EXPECT_TRUE(ready->sandboxRuns(std::nullopt));
  EXPECT_FALSE(ready->sandboxRuns("codex"));
  EXPECT_FALSE(ready->sandboxRuns("Claude"));
  // Four entries leave two: the second "/a" repeats a path already read, and "b" is relative.
  ASSERT_EQ(ready->folders.size(), 2u);
  EXPECT_EQ(ready->folders[0].name, "First");
  EXPECT_EQ(ready->folders[1].path, "/b");

  const auto unable = SpaceLevelComputer::read(JSONValue::parse(R"({"id":"c2","label":" Laptop ",
    "sandbox":{"available":false,"why":" No container runtime. ","harnesses":["claude"]}})"));
  ASSERT_TRUE(unable);
  EXPECT_EQ(unable->label, "Laptop");
  EXPECT_FALSE(unable->sandbox);
  // The reason is kept just when the sandbox is unavailable. The harnesses go the other way: the
  // list sent here is discarded, so sandboxRuns can't say yes for "claude".
  EXPECT_THAT(unable->sandboxWhy, Optional(std::string("No container runtime.")));
  EXPECT_THAT(unable->sandboxHarnesses, IsEmpty());
  EXPECT_FALSE(unable->sandboxRuns("claude"));

  const auto stringy = SpaceLevelComputer::read(JSONValue::parse(R"({"id":"c3","sandbox":{"available":"true"}})"));
  ASSERT_TRUE(stringy);
  // A quoted "true" isn't a boolean, and the sandbox counts as unavailable.
  EXPECT_FALSE(stringy->sandbox);

  const auto many = SpaceLevelComputer::read(JSONValue::parse(R"({"id":"c4","sandbox":{"available":true,
    "harnesses":["h1"," ","h3",4,"h5","h6","h7","h8","h9","h10","h11","h12"]}})"));
  ASSERT_TRUE(many);
  // The limit of 8 applies to the entries as sent, before blanks are dropped: the first 8 include
  // one blank, so 7 remain and "h9" doesn't move up. The number 4 is read as text.
  EXPECT_THAT(many->sandboxHarnesses, ElementsAre("h1", "h3", "4", "h5", "h6", "h7", "h8"));

  std::string fifty;
  for (int i = 0; i < 55; ++i) fifty += std::string(i ? "," : "") + R"({"path":"/f)" + std::to_string(i) + R"("})";
  const auto folders = SpaceLevelComputer::read(JSONValue::parse(R"({"id":"c5","folders":[)" + fifty + "]}"));
  ASSERT_TRUE(folders);
  // 55 distinct folders were sent, so the drop to 50 is the limit and not the removal of repeats.
  EXPECT_EQ(folders->folders.size(), 50u);

  EXPECT_EQ(SpaceLevelComputer::read(JSONValue::parse(R"({"id":"  "})")), std::nullopt);
  EXPECT_EQ(SpaceLevelComputer::read(JSONValue::parse(R"({"label":"No id"})")), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(SpaceFullComputer, KeepsOnlyAnHTTPSAddressOrAPathOnTheSite) {
  EXPECT_EQ(SpaceFullComputer::read(JSONValueRef()), std::nullopt);
  EXPECT_EQ(SpaceFullComputer::read(JSONValue::parse("null")), std::nullopt);
  EXPECT_EQ(SpaceFullComputer::read(JSONValue::parse(R"("Full")")), std::nullopt);
  // An empty object still gives a value with a default name, unlike null or a string, which give
  // none.
  EXPECT_THAT(SpaceFullComputer::read(JSONValue::parse("{}")),
              Optional(SpaceFullComputer{.name = "Full computer", .words = "", .warning = "", .url = std::nullopt}));

  const struct {
    // Raw JSON, quotes included, so that a row can also hold a bare number; the backslash and tab
    // are JSON escapes that become single characters once parsed.
    const char* url;
    std::optional<std::string> kept;
  } cases[] = {
      {R"(" /help/levels ")", "/help/levels"},
      {R"("https://velto.example/levels")", "https://velto.example/levels"},
      {R"("http://velto.example/levels")", std::nullopt},
      {R"("//evil.example/levels")", std::nullopt},
      {R"("/\\evil.example")", std::nullopt},
      {R"("/help\tlevels")", std::nullopt},
      {R"("HTTPS://velto.example")", std::nullopt},
      {R"("help/levels")", std::nullopt},
      {"12", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto level = SpaceFullComputer::read(JSONValue::parse(std::string(R"({"url":)") + c.url + "}"));
    // A refused address costs just the address; the rest of the value is still read.
    ASSERT_TRUE(level);
    EXPECT_EQ(level->url, c.kept);
  }
  const auto named = SpaceFullComputer::read(JSONValue::parse(
      R"({"levelName":")" + std::string(45, 'n') + R"(","words":" All of it. ","warning":"Careful."})"));
  ASSERT_TRUE(named);
  EXPECT_EQ(named->name, std::string(40, 'n'));
  EXPECT_EQ(named->words, "All of it.");
  EXPECT_EQ(named->warning, "Careful.");
}

}  // namespace
}  // namespace velto
