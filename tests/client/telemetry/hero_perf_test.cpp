/*
 * Checks the performance trace from its pure parts (tokens, switches, the JSON line) up to the
 * clock, the log file and the signposts. Tests on HeroPerfTest use a manual clock whose uptime
 * begins at 3600 s, so t_ms starts at 3600000 and the process is 10000 ms old. Switches are read
 * from the environment at call time, so a test can turn tracing on halfway with useLog(). A mark
 * or an interval opens the log itself if start() has not run, and the facts line written then is
 * skipped by samples(). Starting a second time needs a reset.
 */
#include "client/telemetry/hero_perf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "client/telemetry/hero_perf_testing.h"
#include "tests/client/telemetry/hero_perf_fixture.h"

namespace velto::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Length is counted in characters as a reader sees them, not bytes or code points: 63 letters plus
// e and U+0301 are 65 code points but 64 characters, so they pass. Letters and digits of other
// scripts count. The lone byte C3 shows that ill-formed UTF-8 is refused, not repaired.
TEST(HeroPerfToken, IsOneToSixtyFourLettersDigitsDashesOrUnderscores) {
  struct Case {
    const char* name;
    std::string text;
    bool token;
  };
  const Case cases[] = {
      {"word", "conversation-open_2", true},
      {"other scripts", "Größe-日本-٣", true},
      {"a combined character counts once", std::string(63, 'a') + "e\u0301", true},
      {"64 characters", std::string(64, 'a'), true},
      {"65 characters", std::string(65, 'a'), false},
      {"empty", "", false},
      {"space", "a b", false},
      {"quote", "a\"b", false},
      {"line feed", "a\nb", false},
      {"dot", "a.b", false},
      {"emoji", "\xF0\x9F\x98\x80", false},
      {"ill-formed UTF-8", "a\xC3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HeroPerf::isToken(c.text), c.token);
  }
}

// VELTO_PERF has to be exactly 1, so "true" and " 1" leave tracing off. A non-empty log path is
// enough by itself, even beside a VELTO_PERF of 0, but an empty path counts as not set.
TEST(HeroPerfSwitches, TracingIsOnForALogPathOrPerfExactlyOne) {
  struct Case {
    const char* name;
    const char* perf;
    const char* log;
    bool enabled;
  };
  const Case cases[] = {
      {"nothing set", nullptr, nullptr, false},
      {"perf 1", "1", nullptr, true},
      {"perf true", "true", nullptr, false},
      {"perf 1 with spaces", " 1", nullptr, false},
      {"a log path", nullptr, "/tmp/p.jsonl", true},
      {"an empty log path", nullptr, "", false},
      {"perf 0 with a log path", "0", "/tmp/p.jsonl", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scope for each row restores the environment before the next one. A null value unsets
    // the variable, so an inherited setting can't decide a row.
    ScopedEnvironment environment;
    environment.set("VELTO_PERF", c.perf);
    environment.set("VELTO_PERF_LOG", c.log);
    EXPECT_EQ(HeroPerf::enabled(), c.enabled);
  }
  ScopedEnvironment environment;
  environment.set("VELTO_PERF_QUIESCE", "1");
  EXPECT_TRUE(HeroPerf::quiesced());
  environment.set("VELTO_PERF_QUIESCE", "yes");
  EXPECT_FALSE(HeroPerf::quiesced());
}

// The match is on the exact text, so Launch-Shell falls to the shared name HeroPerfJourney. A
// fixed name can differ from its journey: launch-shell becomes LaunchToShell.
TEST(HeroPerfSignpostName, FixedNamesForKnownJourneysElseOneName) {
  EXPECT_EQ(HeroPerf::signpostName("conversation-open-first-paint"), "ConversationOpenFirstPaint");
  EXPECT_EQ(HeroPerf::signpostName("conversation-open-saved-paint"), "ConversationOpenSavedPaint");
  EXPECT_EQ(HeroPerf::signpostName("conversation-open-convergence-jump"),
            "ConversationOpenConvergenceJump");
  EXPECT_EQ(HeroPerf::signpostName("history-store-save"), "HistoryStoreSave");
  EXPECT_EQ(HeroPerf::signpostName("history-store-load-page"), "HistoryStoreLoadPage");
  EXPECT_EQ(HeroPerf::signpostName("conversation-open-page-landed"), "ConversationOpenPageLanded");
  EXPECT_EQ(HeroPerf::signpostName("launch-shell"), "LaunchToShell");
  EXPECT_EQ(HeroPerf::signpostName("Launch-Shell"), "HeroPerfJourney");
}

// Building facts and lines needs no clock, log or environment, so the contract recorder is enough
// here.
class HeroPerfSampleLine : public ContractRecorderTest {};

TEST_F(HeroPerfSampleLine, HasItsKeysInOrderWithUnknownFactsLeftOut) {
  struct Case {
    const char* name;
    std::string journey;
    HeroPerf::Facts facts;
    double ms;
    double tMs;
    std::optional<double> cadence;
    std::optional<std::string> mark;
    std::string line;
  };
  const HeroPerf::Facts all{.kind = "scroll", .coldWarm = "cold", .cache = "warm",
                            .auth = "signed-in", .fixture = "long_room", .hz = 120};
  // ms is rounded to one decimal (12.345 gives 12.3, 0.04 gives 0.0, 0.05 gives 0.1), while t_ms
  // and cadence_ms keep their digits. cache, auth and fixture are left out while unknown, but
  // kind, coldWarm and hz are written even at their defaults.
  const Case cases[] = {
      {"default facts", "history-store-save", {}, 12.345, 3600000, std::nullopt, std::nullopt,
       R"({"msg":"hero perf","journey":"history-store-save","ms":12.3,"t_ms":3600000,)"
       R"("platform":"macos","kind":"own","coldWarm":"warm","hz":0})"},
      {"every fact, a cadence and a mark", "scroll-frame", all, 0.04, 1234.5678, 8.333, "boot",
       R"({"msg":"hero perf","journey":"scroll-frame","ms":0.0,"t_ms":1234.5678,)"
       R"("platform":"macos","kind":"scroll","coldWarm":"cold","cache":"warm",)"
       R"("auth":"signed-in","fixture":"long_room","hz":120,"cadence_ms":8.333,"mark":"boot"})"},
      {"only cache known", "j", {.cache = "warm"}, 0.05, 0.1, std::nullopt, std::nullopt,
       R"({"msg":"hero perf","journey":"j","ms":0.1,"t_ms":0.1,"platform":"macos",)"
       R"("kind":"own","coldWarm":"warm","cache":"warm","hz":0})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HeroPerf::writeSample({.journey = c.journey,
                                     .facts = c.facts,
                                     .ms = c.ms,
                                     .tMs = c.tMs,
                                     .cadence = c.cadence,
                                     .mark = c.mark}),
              c.line);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Escaping keeps the quote, the backslash and the newlines inside one JSON line. Infinity and NaN
// have no JSON form and become null, while the negative cadence is still written as -1.
TEST_F(HeroPerfSampleLine, BrokenTokensAndNumbersAreReportedAndTheLineStaysOneValidLine) {
  const std::string line = HeroPerf::writeSample({.journey = "a\"b\nc",
                                                  .facts = HeroPerf::Facts{.kind = "x\\y"},
                                                  .ms = kInfinity,
                                                  .tMs = kNaN,
                                                  .cadence = -1.0,
                                                  .mark = "m\n"});
  EXPECT_EQ(line,
            R"({"msg":"hero perf","journey":"a\"b\nc","ms":null,"t_ms":null,"platform":"macos",)"
            R"("kind":"x\\y","coldWarm":"warm","hz":0,"cadence_ms":-1,"mark":"m\n"})");
  // ms and t_ms share one check, so two bad values make one report, and the cadence makes the
  // second. The broken texts add none here.
  EXPECT_THAT(
      contracts.violations(),
      ElementsAre(IsViolation(ContractKind::precondition, "elapsed and monotonic milliseconds",
                              "VeltoClient/hero_perf.cpp"),
                  IsViolation(ContractKind::precondition, "positive target cadence when observed",
                              "VeltoClient/hero_perf.cpp")));
}

// 480 is the highest refresh rate accepted without a report. The comparison also shows that
// default facts are own, warm and three unknowns.
TEST_F(HeroPerfSampleLine, FactsWithARefreshRateOf481OrBrokenTokensAreReportedButKept) {
  const auto facts = HeroPerf::Facts::make("own", "warm", "unknown", "unknown", "unknown", 480);
  EXPECT_EQ(facts, HeroPerf::Facts{.hz = 480});
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // make() reports bad input but returns it unchanged, so the line still carries 481 and the
  // broken token. The tokens are reported before the rate, and writing the line adds no third
  // report.
  const auto high = HeroPerf::Facts::make("own", "warm", "unknown", "un known", "unknown", 481);
  EXPECT_EQ(high.hz, 481);
  EXPECT_EQ(high.auth, "un known");
  EXPECT_THAT(HeroPerf::writeSample({.journey = "j", .facts = high, .ms = 1, .tMs = 2}),
              R"({"msg":"hero perf","journey":"j","ms":1.0,"t_ms":2,"platform":"macos",)"
              R"("kind":"own","coldWarm":"warm","auth":"un known","hz":481})");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "segment facts are tokens",
                                      "VeltoClient/hero_perf.cpp"),
                          IsViolation(ContractKind::precondition, "a refresh rate",
                                      "VeltoClient/hero_perf.cpp")));
}

// The process start lies 10 s before now, which gives 10000 at start() and 12500 after 2500 ms
// more. The second start() must not read the start again, or the time would fall back to 10000.
TEST_F(HeroPerfTest, TheClockReadsZeroUntilStartedThenCountsFromTheProcessStart) {
  EXPECT_EQ(HeroPerf::msSinceProcessStart(), 0);
  HeroPerf::start();
  EXPECT_EQ(HeroPerf::msSinceProcessStart(), 10000);
  clock->advance(milliseconds(2500));
  EXPECT_EQ(HeroPerf::msSinceProcessStart(), 12500);
  HeroPerf::start();  // once per process
  EXPECT_EQ(HeroPerf::msSinceProcessStart(), 12500);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// An age of up to 3600 s is subtracted from now; a larger, negative or unknown one makes the start
// now. At 3600 s of uptime, an age of 3600 gives 0, while 3601 and -1 both give 3600.
TEST_F(HeroPerfTest, TheProcessStartIsNowWhenItsAgeIsOutOfRangeOrUnknown) {
  const double uptimeNow = 3600;  // the manual clock's uptime, in seconds
  struct Case {
    const char* name;
    std::optional<double> ageSeconds;
    double start;
  };
  const Case cases[] = {
      {"unknown", std::nullopt, uptimeNow},
      {"3600 s old", 3600, 0},
      {"3601 s old", 3601, uptimeNow},
      {"started in the future", -1, uptimeNow},
      {"just started", 0, uptimeNow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reader holds c by reference, so it must not be called after its own turn of the loop;
    // each turn installs a new one.
    hero_perf_testing::setProcessStartReader([&]() -> std::optional<double> {
      if (!c.ageSeconds) return std::nullopt;
      return 3600 - *c.ageSeconds;
    });
    EXPECT_EQ(HeroPerf::processStartUptime(), c.start);
  }
}

TEST_F(HeroPerfTest, TheAgeCountsSleepButTheStartIsPlacedOnTheUptimeClock) {
  clock->sleepSystem(seconds(20));  // the process is 30 s old, 20 s of them asleep
  // The fixture's reader takes 10 s off the continuous clock when it is called, so the age is 10
  // s. That age is subtracted from the uptime clock, which the sleep leaves at 3600.
  EXPECT_EQ(HeroPerf::processStartUptime(), 3600 - 10);
}

TEST(HeroPerfProcessTable, ThisProcessStartedShortlyBeforeNow) {
  // Removes any clock or reader set by an earlier test, so the real process start is read.
  hero_perf_testing::reset();
  const double start = HeroPerf::processStartUptime();
  const double now = std::chrono::duration<double>(
                         Clock::system()->uptimeNow().time_since_epoch()).count();
  EXPECT_LE(start, now);
  EXPECT_GT(start, now - 3600);
}

TEST_F(HeroPerfTest, StartOpensTheLogAfterItsContentWithAFactsLine) {
  const auto path = useLog();
  { std::ofstream(path) << "{\"earlier\":1}\n"; }
  // The bundle info goes in before start(), because the facts line is written then and joins both
  // values as 1.4.0-812.
  HeroPerf::setBundleInfo({{"CFBundleShortVersionString", "1.4.0"}, {"CFBundleVersion", "812"}});
  HeroPerf::start();
  EXPECT_EQ(HeroPerf::logPath(), path);
  const auto kept = lines(path);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0], "{\"earlier\":1}");
  EXPECT_THAT(kept[1], MatchesRegex(R"(\{"msg":"hero perf facts","platform":"macos",)"
                                    R"("os":"[0-9]+\.[0-9]+\.[0-9]+","appBuild":"1\.4\.0-812"\})"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(HeroPerfTest, ANewLogIsPrivateAndItsBuildIsUnknownWithoutBundleInfo) {
  const auto path = useLog();
  // The short version is missing and the build is a number instead of a text, so the facts line
  // says unknown rather than giving half a version.
  HeroPerf::setBundleInfo({{"CFBundleVersion", 812}});
  HeroPerf::start();
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_THAT(lines(path), ElementsAre(::testing::EndsWith(R"("appBuild":"unknown"})")));
}

// Opening the log through the link would append to elsewhere.txt, so start() passes over it and
// uses perf.jsonl in the documents folder. That folder is created before start().
TEST_F(HeroPerfTest, ALinkAtTheLogPathIsRefusedAndTheDocumentsFolderUsed) {
  const auto target = temp.file("elsewhere.txt", "keep\n");
  const auto path = useLog("perf.jsonl");
  std::filesystem::create_symlink(target, path);
  std::filesystem::create_directories(temp.path() / "user" / "Documents");

  HeroPerf::start();
  HeroPerf::sample("history-store-save", 5);

  const auto documents = temp.path() / "user" / "Documents" / "perf.jsonl";
  EXPECT_EQ(HeroPerf::logPath(), documents);
  EXPECT_THAT(lines(target), ElementsAre("keep"));
  EXPECT_EQ(samples(documents).size(), 1u);
}

// The folder named missing is not created, so the log can't be opened there, and the first start()
// has no documents folder to fall back to either.
TEST_F(HeroPerfTest, AnUnwritableFolderFallsBackToDocumentsAndWithoutEitherThereIsNoLog) {
  environment.set("VELTO_PERF_LOG", (temp.path() / "missing" / "perf.jsonl").c_str());
  HeroPerf::start();
  EXPECT_EQ(HeroPerf::logPath(), std::nullopt);  // no documents folder either
  HeroPerf::sample("j", 1);                       // dropped silently

  // start() takes effect once per process, so the second attempt needs a reset first.
  // VELTO_PERF_LOG still points into the missing folder.
  hero_perf_testing::reset();
  hero_perf_testing::setClock(clock);
  std::filesystem::create_directories(temp.path() / "user" / "Documents");
  HeroPerf::start();
  EXPECT_EQ(HeroPerf::logPath(), temp.path() / "user" / "Documents" / "perf.jsonl");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// mark() starts the trace itself and writes the process age, 10000 ms, as its ms. After 250 ms
// sampleSinceStart() gives 10250, while t_ms follows the uptime clock to 3600250. 42.25 becomes
// 42.2 because an exact tie rounds to the even digit.
TEST_F(HeroPerfTest, SamplesAndMarksWriteLinesOfTheirOwnClock) {
  const auto path = useLog();
  HeroPerf::mark("shell");
  clock->advance(milliseconds(250));
  HeroPerf::sample("history-store-load-page", 42.25, {.cache = "warm"});
  HeroPerf::sampleSinceStart("first-row");

  EXPECT_THAT(
      samples(path),
      ElementsAre(
          R"({"msg":"hero perf","journey":"launch-mark","ms":10000.0,"t_ms":3600000,)"
          R"("platform":"macos","kind":"own","coldWarm":"warm","hz":0,"mark":"shell"})",
          R"({"msg":"hero perf","journey":"history-store-load-page","ms":42.2,"t_ms":3600250,)"
          R"("platform":"macos","kind":"own","coldWarm":"warm","cache":"warm","hz":0})",
          R"({"msg":"hero perf","journey":"first-row","ms":10250.0,"t_ms":3600250,)"
          R"("platform":"macos","kind":"own","coldWarm":"warm","hz":0})"));
  EXPECT_THAT(signposts.recorder->events(),
              ElementsAre(perfSignpost(SignpostKind::event, "LaunchMark", "shell")));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The fixture has cleared the switches, so these calls do nothing. begin() still answers an
// object, which lets callers end it without asking whether tracing is on.
TEST_F(HeroPerfTest, WithTracingOffNothingStartsOrIsWritten) {
  HeroPerf::mark("shell");
  HeroPerf::sample("j", 1);
  HeroPerf::sampleSinceStart("j");
  HeroPerf::begin("j")->end();
  EXPECT_EQ(HeroPerf::msSinceProcessStart(), 0);
  EXPECT_THAT(signposts.recorder->events(), IsEmpty());
}

TEST_F(HeroPerfTest, PerfOneWithoutALogEmitsSignpostsAndWritesNothing) {
  environment.set("VELTO_PERF", "1");
  HeroPerf::mark("shell");
  EXPECT_EQ(HeroPerf::logPath(), std::nullopt);
  EXPECT_EQ(HeroPerf::msSinceProcessStart(), 10000);
  EXPECT_THAT(signposts.recorder->events(),
              ElementsAre(perfSignpost(SignpostKind::event, "LaunchMark", "shell")));
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

// once() and sampleSinceStartOnce() share one set of keys, so first-paint is already taken when
// the sample asks for it.
TEST_F(HeroPerfTest, OnceKeysAreUsedUpWhetherTracingIsOnOrOff) {
  EXPECT_TRUE(HeroPerf::once("first-paint"));
  EXPECT_FALSE(HeroPerf::once("first-paint"));
  EXPECT_FALSE(HeroPerf::sampleSinceStartOnce("first-paint-j", "first-paint"));
  EXPECT_TRUE(HeroPerf::sampleSinceStartOnce("j", "off-key"));  // off: used up, not written

  // Turning tracing on does not give back off-key, which was spent while it was off. Of the three
  // calls below, the first with on-key writes the one sample.
  const auto path = useLog();
  EXPECT_FALSE(HeroPerf::sampleSinceStartOnce("j", "off-key"));
  EXPECT_TRUE(HeroPerf::sampleSinceStartOnce("j", "on-key"));
  EXPECT_FALSE(HeroPerf::sampleSinceStartOnce("j", "on-key"));
  EXPECT_EQ(samples(path).size(), 1u);
}

// The first end() settles the interval, so the second end() and the cancel() add neither a line
// nor a signpost. t_ms is the time of the end, 3600120.
TEST_F(HeroPerfTest, AnIntervalEndsOnceWithItsSignpostAndOneSample) {
  const auto path = useLog();
  const auto interval = HeroPerf::begin("conversation-open-first-paint", {.kind = "open"});
  clock->advance(milliseconds(120));
  interval->end();
  interval->end();
  interval->cancel();

  EXPECT_THAT(samples(path),
              ElementsAre(R"({"msg":"hero perf","journey":"conversation-open-first-paint",)"
                          R"("ms":120.0,"t_ms":3600120,"platform":"macos","kind":"open",)"
                          R"("coldWarm":"warm","hz":0})"));
  EXPECT_THAT(signposts.recorder->events(),
              ElementsAre(perfSignpost(SignpostKind::intervalBegin, "ConversationOpenFirstPaint",
                                       ""),
                          perfSignpost(SignpostKind::intervalEnd, "ConversationOpenFirstPaint",
                                       "outcome=done")));
  // Both signposts need the same id, because the id pairs an end with its begin when intervals of
  // one name overlap.
  const auto ids = signposts.recorder->ids();
  EXPECT_EQ(ids[0], ids[1]);
}

// An interval begun while tracing is off has no state, and it stays that way after the log is
// switched on, so its late end() writes nothing.
TEST_F(HeroPerfTest, ACancelledIntervalWritesNothingAndOneBegunWhileOffStaysSilent) {
  const auto off = HeroPerf::begin("j");
  EXPECT_EQ(off->state, nullptr);
  EXPECT_EQ(off->beganAt, 0);

  const auto path = useLog();
  const auto interval = HeroPerf::begin("launch-shell");
  // cancel() closes the signpost as cancelled, so it is not left open, but writes no sample. The
  // end() after it has no effect.
  interval->cancel();
  interval->end();
  off->end();

  EXPECT_THAT(samples(path), IsEmpty());
  EXPECT_THAT(signposts.recorder->events(),
              ElementsAre(perfSignpost(SignpostKind::intervalBegin, "LaunchToShell", ""),
                          perfSignpost(SignpostKind::intervalEnd, "LaunchToShell",
                                       "outcome=cancelled")));
}

TEST_F(HeroPerfTest, ALineWithANewlineIsReportedAndWrittenAsGiven) {
  const auto path = useLog();
  HeroPerf::start();
  // The text is reported but neither escaped nor cut, so this one call puts two lines in the log.
  HeroPerf::writeLine("a\nb");
  EXPECT_THAT(samples(path), ElementsAre("a", "b"));
  EXPECT_THAT(contracts.violations(), ElementsAre(IsViolation(ContractKind::precondition,
                                                              "one line",
                                                              "VeltoClient/hero_perf.cpp")));
}

TEST_F(HeroPerfTest, ScrollDataIsAppendedUntilAWriteFails) {
  const auto path = useLog();
  // With no log open, scroll data is dropped without a report and is not kept for later.
  HeroPerf::writeScrollData("dropped before the log opens\n");
  HeroPerf::start();
  HeroPerf::writeScrollData("{\"a\":1}\n{\"b\":2}\n");
  EXPECT_THAT(samples(path), ElementsAre("{\"a\":1}", "{\"b\":2}"));

  hero_perf_testing::reset();
  // /dev/full can be opened but fails writes for lack of space, so start() gets a log and the
  // first scroll write fails. Two scroll writes give one ScrollTraceWriteFailed event, and the
  // failed sample line gives none.
  environment.set("VELTO_PERF_LOG", "/dev/full");
  HeroPerf::start();
  HeroPerf::writeScrollData("x\n");
  HeroPerf::writeScrollData("y\n");
  HeroPerf::writeLine("sample lines are still tried");
  EXPECT_THAT(signposts.recorder->events(),
              ElementsAre(perfSignpost(SignpostKind::event, "ScrollTraceWriteFailed", "")));
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // Scroll data is written as given, so without a closing newline the next write would join its
  // last line. The check still runs after a write has failed.
  HeroPerf::writeScrollData("no newline");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "complete scroll trace lines",
                                      "VeltoClient/hero_perf.cpp")));
}

}  // namespace
}  // namespace velto::testing
