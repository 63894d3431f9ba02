/*
 * Checks the scroll trace from the texts of its events and the layout of one line to the buffered
 * path into the log. Calls stamp a record and put it in a buffer, and the first record in an empty
 * buffer starts a drain, which waits 150 ms and then writes the batch to the log that HeroPerf has
 * open. HeroScrollTraceTest catches the drains instead of starting a worker, so a test decides
 * when they run. Scroll tracing and the log are separate switches, and the tests go through their
 * combinations.
 */
#include "client/telemetry/hero_scroll_trace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/telemetry/hero_perf.h"
#include "client/telemetry/hero_perf_testing.h"
#include "tests/client/telemetry/hero_perf_fixture.h"

namespace velto::testing {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using std::chrono::milliseconds;
using Event = HeroScrollTrace::Event;
using Source = HeroScrollTrace::Source;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr const char* kFile = "VeltoClient/hero_scroll_trace.cpp";

// The loops cover the whole of both enums, so a new value without a readable text fails here. The
// text can differ from the enumerator: Event::viewport is "viewport-change", and "viewport" reads
// back as nothing. Case matters too.
TEST(HeroScrollTraceWords, EventsAndSourcesReadBackFromTheirTexts) {
  for (const Event event : allCases<Event>()) {
    EXPECT_EQ(fromRawValue<Event>(rawValue(event)), event) << rawValue(event);
  }
  for (const Source source : allCases<Source>()) {
    EXPECT_EQ(fromRawValue<Source>(rawValue(source)), source) << rawValue(source);
  }
  EXPECT_EQ(rawValue(Event::viewport), "viewport-change");
  EXPECT_EQ(rawValue(Event::overflow), "trace-overflow");
  EXPECT_EQ(rawValue(Source::savedConvergence), "saved-convergence");
  EXPECT_EQ(fromRawValue<Event>("viewport"), std::nullopt);
  EXPECT_EQ(fromRawValue<Source>("Wheel"), std::nullopt);
}

// The line is filled from numbers, then flags, then the trace's own keys, and a later one replaces
// an earlier one: same goes from 1 to true, and msg from 7 to "hero scroll". The infinite number
// is left out, and the keys come out sorted.
TEST(HeroScrollTraceLine, FlagsReplaceNumbersAndTheTraceKeysReplaceBoth) {
  HeroScrollTrace::Record record{
      .event = Event::rowBind,
      .time = 1500.25,
      .gesture = 3,
      .source = Source::tableReload,
      .numbers = {{"rows", 12}, {"bad", kInfinity}, {"same", 1}, {"msg", 7}},
      .flags = {{"same", true}, {"cold", false}, {"event", true}},
  };
  EXPECT_EQ(HeroScrollTrace::scrollLine(record),
            R"({"cold":false,"event":"row-bind","gesture":3,"msg":"hero scroll","rows":12,)"
            R"("same":true,"source":"table-reload","t_ms":1500.25})");

  // Without a gesture or a source, numbers under those names are removed as well, so a caller
  // can't pass off its own value as the trace's.
  record.gesture.reset();
  record.source.reset();
  record.numbers = {{"gesture", 9}, {"source", 1}};
  record.flags.clear();
  EXPECT_EQ(HeroScrollTrace::scrollLine(record),
            R"({"event":"row-bind","msg":"hero scroll","t_ms":1500.25})");
}

class HeroScrollTraceTest : public HeroPerfTest {
 protected:
  void SetUp() override {
    HeroPerfTest::SetUp();
    hero_scroll_trace_testing::reset();
    // Holding the drains back keeps the buffer still until runDrains(), which makes the counts and
    // times exact.
    hero_scroll_trace_testing::setDrainStarter(
        [this](std::function<void()> drain) { drains.push_back(std::move(drain)); });
  }
  void TearDown() override {
    // The starter captures this fixture, so it has to go before the fixture does.
    hero_scroll_trace_testing::reset();
    HeroPerfTest::TearDown();
  }

  // Turns scroll tracing on, and the performance log on (opened) when `log`.
  std::filesystem::path switchOn(bool scroll, bool log) {
    if (scroll) environment.set("VELTO_SCROLL_TRACE", "1");
    if (!log) return {};
    const auto path = useLog();
    HeroPerf::start();
    return path;
  }

  // Runs the drains started so far on this thread.
  void runDrains() {
    // The list is moved out first, so a drain started while these run goes into the emptied list
    // and doesn't disturb the loop.
    auto started = std::move(drains);
    drains.clear();
    for (auto& drain : started) drain();
  }

  std::vector<std::function<void()>> drains;
};

// One frame is kept once but gives two lines, the sample before the scroll line. Both carry
// 3600000, the time of the call, although the drain first sleeps 150 ms on the manual clock.
TEST_F(HeroScrollTraceTest, AFrameWritesItsSampleLineThenItsScrollLine) {
  const auto path = switchOn(true, true);
  const auto gesture = HeroScrollTrace::gesture();
  HeroScrollTrace::frame(16.5, gesture, {.kind = "scroll", .hz = 120}, 8.25);
  ASSERT_EQ(drains.size(), 1u);
  runDrains();

  EXPECT_THAT(
      samples(path),
      ElementsAre(
          R"({"msg":"hero perf","journey":"scroll-frame","ms":16.5,"t_ms":3600000,)"
          R"("platform":"macos","kind":"scroll","coldWarm":"warm","hz":120,"cadence_ms":8.25})",
          R"({"cadence_ms":8.25,"duration_ms":16.5,"event":"frame","gesture":1,"hz":120,)"
          R"("msg":"hero scroll","t_ms":3600000})"));
  EXPECT_EQ(clock->sleeps(), std::vector<std::chrono::nanoseconds>{milliseconds(150)});
  EXPECT_THAT(signposts.recorder->events(), IsEmpty());  // frames emit no signpost
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Gesture ids count from 1 and don't depend on a log. Of the three calls, gesture-begin alone
// emits a signpost, and with no log to write to no drain is started.
TEST_F(HeroScrollTraceTest, WithoutALogIdsAndSignpostsComeButNothingIsKept) {
  switchOn(true, false);
  EXPECT_EQ(HeroScrollTrace::gesture(), 1);
  EXPECT_EQ(HeroScrollTrace::gesture(), 2);
  HeroScrollTrace::record({.event = Event::gestureBegin, .gesture = 2, .source = Source::wheel});
  HeroScrollTrace::record({.event = Event::wheel, .gesture = 2, .source = Source::wheel});
  HeroScrollTrace::frame(8, 2, {}, std::nullopt);
  EXPECT_THAT(drains, IsEmpty());
  EXPECT_THAT(signposts.recorder->events(),
              ElementsAre(perfSignpost(SignpostKind::event, "ScrollEvent",
                                       "gesture-begin gesture=2")));
}

// begin() answers nothing while scroll tracing is off, and end() accepts that, so callers need no
// check of their own.
TEST_F(HeroScrollTraceTest, WithScrollTracingOffOnlyFramesAreKeptAsSamples) {
  const auto path = switchOn(false, true);
  EXPECT_EQ(HeroScrollTrace::gesture(), std::nullopt);
  EXPECT_EQ(HeroScrollTrace::alias("room:a"), std::nullopt);
  const auto interval = HeroScrollTrace::begin(Event::tableLayout);
  EXPECT_EQ(interval, std::nullopt);
  HeroScrollTrace::end(interval, 1, Source::reveal);
  HeroScrollTrace::record({.event = Event::settled, .gesture = 1, .room = "room-1"});
  EXPECT_THAT(drains, IsEmpty());

  HeroScrollTrace::frame(20, std::nullopt, {}, std::nullopt);
  runDrains();
  EXPECT_THAT(samples(path),
              ElementsAre(R"({"msg":"hero perf","journey":"scroll-frame","ms":20.0,)"
                          R"("t_ms":3600000,"platform":"macos","kind":"own","coldWarm":"warm",)"
                          R"("hz":0})"));
  EXPECT_THAT(signposts.recorder->events(), IsEmpty());
}

// The buffer holds 2048 records, so 2050 calls drop 2. The overflow line comes last and is stamped
// 3600150, after the drain's 150 ms wait, while the kept records have the time of their calls.
TEST_F(HeroScrollTraceTest, AFullBufferCountsWhatItDropsInOneOverflowLine) {
  const auto path = switchOn(true, true);
  for (int i = 0; i < 2050; ++i) HeroScrollTrace::record({.event = Event::rowSize, .gesture = 1});
  ASSERT_EQ(drains.size(), 1u);  // one drain for the whole burst
  runDrains();

  const auto written = samples(path);
  ASSERT_THAT(written, SizeIs(2049));
  EXPECT_EQ(written[2047], R"({"event":"row-size","gesture":1,"msg":"hero scroll","t_ms":3600000})");
  EXPECT_EQ(written[2048],
            R"({"dropped":2,"event":"trace-overflow","msg":"hero scroll","t_ms":3600150})");
  EXPECT_THAT(contracts.violations(), IsEmpty());

  HeroScrollTrace::record({.event = Event::rowSize, .gesture = 1});  // the buffer is empty again
  // runDrains() emptied the list, so this one entry is a new drain.
  EXPECT_EQ(drains.size(), 1u);
}

// The sample has no field for a count, so the 2 dropped frames are written as an ms of 2.0.
TEST_F(HeroScrollTraceTest, WithScrollTracingOffTheOverflowIsASample) {
  const auto path = switchOn(false, true);
  for (int i = 0; i < 2050; ++i) HeroScrollTrace::frame(4, std::nullopt, {}, std::nullopt);
  runDrains();
  const auto written = samples(path);
  ASSERT_THAT(written, SizeIs(2049));
  EXPECT_EQ(written[2048],
            R"({"msg":"hero perf","journey":"scroll-frame-buffer-overflow","ms":2.0,)"
            R"("t_ms":3600150,"platform":"macos","kind":"own","coldWarm":"warm","hz":0})");
}

// Aliases are numbered in the order rooms are first seen, so room-a is 1 and room-b is 2, and
// room-a keeps 1 when it returns. A caller's room_alias of 99 is replaced when the record has a
// room and removed when it has none.
TEST_F(HeroScrollTraceTest, ARoomKeepsItsAliasAndCallersCannotSetOne) {
  const auto path = switchOn(true, true);
  HeroScrollTrace::record({.event = Event::update,
                           .source = Source::live,
                           .room = "room-a",
                           .numbers = {{"room_alias", 99}, {"rows", 3}, {"bad", kInfinity}}});
  HeroScrollTrace::record({.event = Event::update, .source = Source::live, .room = "room-b"});
  HeroScrollTrace::record({.event = Event::update, .source = Source::live, .room = "room-a"});
  HeroScrollTrace::record(
      {.event = Event::update, .source = Source::live, .numbers = {{"room_alias", 99}}});
  // Records look their room up under the prefix "room:", so this call finds the alias already
  // given to room-b.
  EXPECT_EQ(HeroScrollTrace::alias("room:room-b"), 2);
  EXPECT_EQ(HeroScrollTrace::alias(std::nullopt), std::nullopt);
  runDrains();

  const std::string head = R"({"event":"transcript-update","msg":"hero scroll",)";
  const std::string tail = R"("source":"live","t_ms":3600000})";
  EXPECT_THAT(samples(path), ElementsAre(head + R"("room_alias":1,"rows":3,)" + tail,
                                         head + R"("room_alias":2,)" + tail,
                                         head + R"("room_alias":1,)" + tail, head + tail));
}

// An interval is not marked as used up: the second end() keeps another record with the same 30 ms,
// and only its signpost says that the interval had already ended. Ending an empty interval keeps
// nothing.
TEST_F(HeroScrollTraceTest, EndingAnIntervalTwiceKeepsTwoRecords) {
  const auto path = switchOn(true, true);
  HeroScrollTrace::end(std::nullopt, 1, std::nullopt);
  const auto interval = HeroScrollTrace::begin(Event::imageDecode);
  ASSERT_TRUE(interval.has_value());
  clock->advance(milliseconds(30));
  HeroScrollTrace::end(interval, 4, Source::measureAhead);
  HeroScrollTrace::end(interval, 4, std::nullopt);
  runDrains();

  EXPECT_THAT(
      samples(path),
      ElementsAre(R"({"began_ms":3600000,"duration_ms":30,"event":"image-decode","gesture":4,)"
                  R"("msg":"hero scroll","source":"measure-ahead","t_ms":3600030})",
                  R"({"began_ms":3600000,"duration_ms":30,"event":"image-decode","gesture":4,)"
                  R"("msg":"hero scroll","t_ms":3600030})"));
  EXPECT_THAT(
      signposts.recorder->events(),
      ElementsAre(perfSignpost(SignpostKind::intervalBegin, "ScrollWork", "image-decode"),
                  perfSignpost(SignpostKind::intervalEnd, "ScrollWork", ""),
                  perfSignpost(SignpostKind::event, "ScrollEvent", "image-decode gesture=4"),
                  perfSignpost(SignpostKind::intervalEnd, "ScrollWork",
                               "[Error] Interval already ended"),
                  perfSignpost(SignpostKind::event, "ScrollEvent", "image-decode gesture=4")));
}

// A configured log is enough for records to be kept, but the drain does not open the file, so the
// batch is lost without a report.
TEST_F(HeroScrollTraceTest, BatchesAreDroppedWhenTheLogWasNeverOpened) {
  useLog();  // configured, but HeroPerf never started
  environment.set("VELTO_SCROLL_TRACE", "1");
  HeroScrollTrace::record({.event = Event::restore, .source = Source::snapshot});
  runDrains();
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "perf.jsonl"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The negative duration and the zero cadence are each reported, yet the frame still goes into the
// buffer, as the started drain shows.
TEST_F(HeroScrollTraceTest, BrokenFramesAreReportedAndKept) {
  const auto path = switchOn(true, true);
  HeroScrollTrace::frame(-1, std::nullopt, {}, 0.0);
  EXPECT_THAT(
      contracts.violations(),
      ElementsAre(IsViolation(ContractKind::precondition, "a finite frame interval", kFile),
                  IsViolation(ContractKind::precondition,
                              "a positive target cadence when observed", kFile)));
  EXPECT_EQ(drains.size(), 1u);
}

TEST_F(HeroScrollTraceTest, TheWorkerDrainsUntilTheBufferIsEmpty) {
  // A null starter brings back the trace's own worker, so waitForDrains() has to come before the
  // log is read.
  hero_scroll_trace_testing::setDrainStarter(nullptr);
  const auto path = switchOn(true, true);
  HeroScrollTrace::record(
      {.event = Event::historyMerge, .gesture = 1, .source = Source::server, .numbers = {{"rows", 40}}});
  hero_scroll_trace_testing::waitForDrains();
  EXPECT_THAT(samples(path),
              ElementsAre(AllOf(HasSubstr(R"("event":"history-merge")"),
                                HasSubstr(R"("rows":40)"))));
}

}  // namespace
}  // namespace velto::testing
