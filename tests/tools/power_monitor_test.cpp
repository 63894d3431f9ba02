// velto-power-monitor run for real against a private system bus whose logind is
// python-dbusmock's template, with a fake power-supply tree.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/tools/child_process.h"
#include "tests/tools/logind_mock.h"

namespace velto::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// The line feed belongs to the constant, because a control line counts only once its line feed has
// arrived.
const std::string kTrue = "{\"keep_awake\":true}\n";
const std::string kFalse = "{\"keep_awake\":false}\n";
// A delay lock only holds sleep back for a limited time, so that the monitor can report it first.
// The idle lock below blocks until it is released. Tests compare all four strings exactly.
const Inhibitor kSleepDelay{"sleep", "Velto", "Velto reports the coming sleep", "delay"};
const Inhibitor kKeepAwake{"idle", "Velto", "Velto is available while plugged in", "block"};
const std::string kUnavailable =
    "{\"event\":\"monitoring-unavailable\",\"source\":\"daemon\",\"power\":\"unknown\","
    "\"assertion_active\":false,\"awake\":true}";

// GoogleTest builds a new fixture for each test, so every test has its own bus and supply tree.
// Cases within one test share the bus, so a lock left behind by one monitor would show up in the
// next case.
class PowerMonitor : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running against a bus that is not there.
  void SetUp() override { ASSERT_TRUE(bus_.ready()) << "the test bus must run here"; }

  ChildOptions options(const std::string& initialInput = "") const {
    ChildOptions run;
    run.argv = {VELTO_POWER_MONITOR_PATH};
    run.setEnv = {{"DBUS_SYSTEM_BUS_ADDRESS", bus_.address()},
                  {"VELTO_POWER_SUPPLY_ROOT", supplies_.root()}};
    run.initialInput = initialInput;
    return run;
  }
  // The initial input is in the pipe before the monitor runs, so its first turn can already act on
  // it and the first line shows the result.
  std::unique_ptr<ChildProcess> start(const std::string& initialInput = "") const {
    return std::make_unique<ChildProcess>(options(initialInput));
  }

  LogindBus bus_;
  PowerSupplies supplies_;
};

TEST_F(PowerMonitor, FirstTurnReportsThePowerSourceAndEndOfInputEndsCleanly) {
  struct Case {
    const char* name;
    bool mains;
    bool mainsOnline;
    const char* batteryStatus;  // null: no battery
    const char* word;
  };
  // Mains online gives "ac" and a discharging battery with mains offline gives "battery". A
  // battery that is full says nothing about the source when no mains supply is listed, so that
  // stays "unknown".
  const Case cases[] = {
      {"no supplies", false, false, nullptr, "unknown"},
      {"mains online", true, true, "Charging", "ac"},
      {"battery discharging", true, false, "Discharging", "battery"},
      {"battery not discharging, no mains", false, false, "Full", "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PowerSupplies supplies;
    if (c.mains) supplies.setMains("AC", c.mainsOnline);
    if (c.batteryStatus != nullptr) supplies.setBattery("BAT0", c.batteryStatus);
    ChildOptions run = options();
    // Each case has a tree of its own, so files from an earlier case cannot change its answer.
    run.setEnv["VELTO_POWER_SUPPLY_ROOT"] = supplies.root();
    ChildProcess monitor(run);

    EXPECT_EQ(monitor.readLine(), onlineLine(c.word, false));
    // Asked straight after the first line, so the monitor must hold its delay lock before it
    // prints.
    EXPECT_THAT(bus_.inhibitors(), ElementsAre(kSleepDelay));
    monitor.closeInput();
    EXPECT_THAT(monitor.readRemainingLines(), IsEmpty());
    EXPECT_EQ(monitor.wait(), 0);
    EXPECT_EQ(monitor.errorText(), "");
    EXPECT_THAT(bus_.inhibitors(), IsEmpty());
  }
}

TEST_F(PowerMonitor, KeepAwakeHoldsTheIdleInhibitorUntilTheEnd) {
  supplies_.setMains("AC", true);
  struct Case {
    const char* name;
    int signal;  // 0: end of input
  };
  // A monitor killed by the signal would make wait() return -1, so the expected 0 shows that
  // SIGTERM and SIGINT go through the same orderly end as closed input.
  for (const Case& c : {Case{"end of input", 0}, Case{"terminate", SIGTERM},
                        Case{"interrupt", SIGINT}}) {
    SCOPED_TRACE(c.name);
    auto monitor = start(kTrue);
    EXPECT_EQ(monitor->readLine(), onlineLine("ac", true));
    EXPECT_THAT(bus_.inhibitors(), ElementsAre(kSleepDelay, kKeepAwake));
    if (c.signal == 0) {
      monitor->closeInput();
    } else {
      monitor->signal(c.signal);
    }
    EXPECT_THAT(monitor->readRemainingLines(), IsEmpty());
    EXPECT_EQ(monitor->wait(), 0);
    EXPECT_EQ(monitor->errorText(), "");
    EXPECT_THAT(bus_.inhibitors(), IsEmpty());
  }
}

TEST_F(PowerMonitor, ControlLinesAreExactAndTheLastOneCounts) {
  supplies_.setMains("AC", true);
  struct Case {
    const char* name;
    std::string input;
    bool closeInput;  // false: the monitor must end on its own
    bool held;        // what the only "online" line shows
  };
  // Where the input stays open, the unacceptable line itself must end the monitor, still with
  // status 0. In the last case the true before the bad line is kept and the false after it is
  // ignored, so the lock shows as held.
  const Case cases[] = {
      {"false then true in one read", kFalse + kTrue, true, true},
      {"true then false in one read", kTrue + kFalse, true, false},
      {"carriage return before the line feed", "{\"keep_awake\":true}\r\n", false, false},
      {"leading blank", " " + kTrue, false, false},
      {"empty line", "\n", false, false},
      {"other key order or spacing", "{\"keep_awake\": true}\n", false, false},
      {"1024 bytes without a line feed", std::string(1024, 'x'), false, false},
      {"lines after a bad line are not read", kTrue + "bogus\n" + kFalse, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto monitor = start(c.input);
    // Bytes already in a pipe are still delivered after its writer closes, so the control lines
    // are read before the end of input.
    if (c.closeInput) monitor->closeInput();
    EXPECT_THAT(monitor->readRemainingLines(), ElementsAre(onlineLine("ac", c.held)));
    EXPECT_EQ(monitor->wait(), 0);
    EXPECT_THAT(bus_.inhibitors(), IsEmpty());
  }
}

TEST_F(PowerMonitor, SplitControlLineCountsOnceItsLineFeedArrives) {
  supplies_.setMains("AC", true);
  auto monitor = start("{\"keep_aw");
  // Waiting for this line shows that the monitor has finished a turn with only half a control
  // line. Without the wait, both halves could arrive in one read and the split would go untested.
  EXPECT_EQ(monitor->readLine(), onlineLine("ac", false));
  ASSERT_TRUE(monitor->write("ake\":true}\n"));
  EXPECT_EQ(monitor->readLine(), onlineLine("ac", true));
  monitor->closeInput();
  EXPECT_EQ(monitor->wait(), 0);
}

TEST_F(PowerMonitor, OnBatteryNoAssertionUntilMainsReturns) {
  // The request to stay awake is sent once, at the start. The later lines show that the monitor
  // remembers it and takes or drops the idle lock as the power source changes.
  supplies_.setMains("AC", false);
  supplies_.setBattery("BAT0", "Discharging");
  auto monitor = start(kTrue);
  EXPECT_EQ(monitor->readLine(), onlineLine("battery", false));
  EXPECT_THAT(bus_.inhibitors(), ElementsAre(kSleepDelay));

  // Mains goes first on the way back. A turn between the two writes then sees mains online beside
  // a discharging battery, which still counts as mains power. The other order could show a passing
  // "unknown" and an extra line.
  supplies_.setMains("AC", true);
  supplies_.setBattery("BAT0", "Charging");
  EXPECT_EQ(monitor->readLine(), onlineLine("ac", true));
  EXPECT_THAT(bus_.inhibitors(), ElementsAre(kSleepDelay, kKeepAwake));

  // The battery changes first: a turn that reads between the two writes still sees mains
  // power, never a discharging-less "unknown".
  supplies_.setBattery("BAT0", "Discharging");
  supplies_.setMains("AC", false);
  EXPECT_EQ(monitor->readLine(), onlineLine("battery", false));
  EXPECT_THAT(bus_.inhibitors(), ElementsAre(kSleepDelay));
  monitor->closeInput();
  EXPECT_EQ(monitor->wait(), 0);
}

TEST_F(PowerMonitor, SleepReleasesTheAssertionAndAnswersWithTheDelayLock) {
  supplies_.setMains("AC", true);
  auto monitor = start(kTrue);
  // The monitor must hold both locks before the sleep signal, or the release checked below would
  // prove nothing.
  ASSERT_EQ(monitor->readLine(), onlineLine("ac", true));

  bus_.emitPrepareForSleep(true);
  EXPECT_EQ(monitor->readLine(), suspendLine("ac"));
  // The answer (releasing the delay lock) comes a second after the line.
  EXPECT_THAT(bus_.inhibitors(), ElementsAre(kSleepDelay));
  // The line with awake false marks the end of the delay: by then the delay lock is gone too, and
  // nothing holds sleep back.
  EXPECT_EQ(monitor->readLine(), onlineLine("ac", false, false));
  EXPECT_THAT(bus_.inhibitors(), IsEmpty());

  bus_.emitPrepareForSleep(false);
  EXPECT_EQ(monitor->readLine(), resumeLine("ac"));
  // The delay lock is back before the line; the next turn may already hold the idle lock.
  EXPECT_THAT(bus_.inhibitors(), Contains(kSleepDelay));
  // No new control line was sent, so the idle lock comes back from the request made before the
  // sleep.
  EXPECT_EQ(monitor->readLine(), onlineLine("ac", true));
  EXPECT_THAT(bus_.inhibitors(), ElementsAre(kSleepDelay, kKeepAwake));

  monitor->closeInput();
  EXPECT_THAT(monitor->readRemainingLines(), IsEmpty());
  EXPECT_EQ(monitor->wait(), 0);
  EXPECT_THAT(bus_.inhibitors(), IsEmpty());
}

// libfaketime holds the monitor's clocks still and then moves them on, so the window
// passes without a wait and its bounds are exact.
TEST_F(PowerMonitor, KeepAwakeWindowEndsAfter44WholeSeconds) {
  supplies_.setMains("AC", true);
  struct Case {
    const char* later;  // the clock after the control line was read at 00:00:10
    bool held;
  };
  // The control line is read at second 10. At 54, 44 seconds have passed and the lock is still
  // held; at 55 it is 45, and the lock must be gone.
  for (const Case& c : {Case{"2020-01-01 00:00:54", true}, Case{"2020-01-01 00:00:55", false}}) {
    SCOPED_TRACE(c.later);
    TempFolder clock;
    clock.writeFile("offset", "2020-01-01 00:00:10\n");
    ChildOptions run = options(kTrue);
    // Setting the variable replaces its old value, so the options already in force are read here
    // and kept in front of the added one.
    const char* asan = std::getenv("ASAN_OPTIONS");
    run.setEnv["LD_PRELOAD"] = VELTO_LIBFAKETIME;
    // An absolute time in this file stops the clock at that moment. With caching off the file is
    // read again on each clock call, so rewriting it moves the clock of a monitor that is already
    // running.
    run.setEnv["FAKETIME_TIMESTAMP_FILE"] = clock.path() + "/offset";
    run.setEnv["FAKETIME_NO_CACHE"] = "1";
    // libfaketime is preloaded ahead of the sanitizer runtime of a sanitized build.
    run.setEnv["ASAN_OPTIONS"] =
        std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
    ChildProcess monitor(run);
    // This line proves that the request was read while the clock stood at second 10. Moving the
    // clock earlier would shift the start of the window.
    ASSERT_EQ(monitor.readLine(), onlineLine("ac", true));

    clock.writeFile("offset", std::string(c.later) + "\n");
    // While the lock is held nothing is printed, so that case is proved by the empty list of
    // remaining lines after the input closes.
    if (!c.held) {
      EXPECT_EQ(monitor.readLine(), onlineLine("ac", false));
      EXPECT_THAT(bus_.inhibitors(), ElementsAre(kSleepDelay));
    }
    monitor.closeInput();
    EXPECT_THAT(monitor.readRemainingLines(), IsEmpty());
    EXPECT_EQ(monitor.wait(), 0);
  }
}

TEST_F(PowerMonitor, MonitoringUnavailableWithoutBusOrLogind) {
  TempFolder nowhere;
  // A second bus that runs but has no login manager on it, so connecting works and only the call
  // to logind can fail.
  LogindBus bare(false);
  ASSERT_TRUE(bare.ready());
  struct Case {
    const char* name;
    std::string address;
  };
  // The first address names a socket in an empty folder, so the connection itself fails.
  for (const Case& c : {Case{"no system bus", "unix:path=" + nowhere.path() + "/none"},
                        Case{"bus without logind", bare.address()}}) {
    SCOPED_TRACE(c.name);
    ChildOptions run = options(kTrue);
    run.setEnv["DBUS_SYSTEM_BUS_ADDRESS"] = c.address;
    ChildProcess monitor(run);
    // The input pipe is still open and asks to stay awake, yet the monitor must print this one
    // line and end on its own with status 2.
    EXPECT_THAT(monitor.readRemainingLines(), ElementsAre(kUnavailable));
    EXPECT_EQ(monitor.wait(), 2);
    EXPECT_EQ(monitor.errorText(), "");
  }
}

TEST_F(PowerMonitor, StandardInputThatCannotBeMadeNonBlockingExitsTwoSilently) {
  ChildOptions run = options();
  // With descriptor 0 not open, changing its flags fails. The monitor must then stop before it
  // prints a line.
  run.input = ChildInput::closed;
  ChildProcess monitor(run);
  EXPECT_THAT(monitor.readRemainingLines(), IsEmpty());
  EXPECT_EQ(monitor.wait(), 2);
  EXPECT_EQ(monitor.errorText(), "");
  EXPECT_THAT(bus_.inhibitors(), IsEmpty());
}

// A line that cannot be written ends the monitor after its turn, through the normal
// cleanup, and the exit tells why.
TEST_F(PowerMonitor, StandardOutputThatCannotBeWrittenExits74) {
  supplies_.setMains("AC", true);
  struct Case {
    const char* name;
    bool closeOutput;
    const char* outputPath;
    const char* reason;
  };
  // The reasons are the system's own texts for the two write errors, a descriptor that is not open
  // and a device with no room.
  for (const Case& c : {Case{"closed", true, "", "Bad file descriptor"},
                        Case{"full", false, "/dev/full", "No space left on device"}}) {
    SCOPED_TRACE(c.name);
    ChildOptions run = options(kTrue);
    run.closeOutput = c.closeOutput;
    run.outputPath = c.outputPath;
    ChildProcess monitor(run);
    // The input is never closed here, so the failed write alone must bring the monitor to its end.
    EXPECT_EQ(monitor.wait(), 74);
    EXPECT_EQ(monitor.errorText(),
              std::string("velto-power-monitor: cannot write standard output: ") + c.reason + "\n");
    EXPECT_THAT(bus_.inhibitors(), IsEmpty());
  }
}

// A caller that stopped reading is a failed write, not SIGPIPE: the usage and the event
// lines end in 74 and one line on standard error, the locks released.
TEST_F(PowerMonitor, APipeWhoseReaderLeftExits74) {
  supplies_.setMains("AC", true);
  for (const bool help : {true, false}) {
    SCOPED_TRACE(help ? "--help" : "events");
    ChildOptions run = options(kTrue);
    if (help) run.argv.push_back("--help");
    // The child starts with the default SIGPIPE action, which would kill it on this write and make
    // wait() return -1. Status 74 therefore shows that the monitor itself turns the signal into a
    // write error.
    run.outputReaderGone = true;
    ChildProcess monitor(run);
    EXPECT_EQ(monitor.wait(), 74);
    EXPECT_EQ(monitor.errorText(),
              "velto-power-monitor: cannot write standard output: Broken pipe\n");
    EXPECT_THAT(bus_.inhibitors(), IsEmpty());
  }
}

TEST_F(PowerMonitor, OnlyHelpIsTakenOnTheCommandLine) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    bool usageOnOutput;  // else on standard error
  };
  // Help is accepted only as the sole argument. An empty argument still counts as one and is
  // refused.
  const Case cases[] = {
      {{"--help"}, 0, true},
      {{"--bogus"}, 64, false},
      {{"stray"}, 64, false},
      {{"--help", "stray"}, 64, false},
      {{""}, 64, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ChildOptions run = options();
    run.argv.insert(run.argv.end(), c.arguments.begin(), c.arguments.end());
    const ChildResult result = runToEnd(run);
    EXPECT_EQ(result.status, c.status);
    // The usage text goes to standard output when it was asked for and to standard error when it
    // answers a mistake; the other stream must stay empty.
    const std::string& usage = c.usageOnOutput ? result.output : result.error;
    EXPECT_THAT(usage, StartsWith("usage: velto-power-monitor\n"));
    EXPECT_EQ(c.usageOnOutput ? result.error : result.output, "");
    // The monitor never started: no lines, no locks.
    EXPECT_THAT(usage, Not(HasSubstr("\"event\"")));
  }
  EXPECT_THAT(bus_.inhibitors(), IsEmpty());

  // A usage text that cannot be written turns the status of a correct --help from 0 into 74.
  ChildOptions help = options();
  help.argv.push_back("--help");
  help.outputPath = "/dev/full";
  const ChildResult full = runToEnd(help);
  EXPECT_EQ(full.status, 74);
  EXPECT_EQ(full.error,
            "velto-power-monitor: cannot write standard output: No space left on device\n");
}

// What stands in a supply's folder is opened without waiting: a FIFO, with no writer,
// reads as no information at once instead of holding the first turn.
TEST_F(PowerMonitor, AFileThatIsNotRegularReadsAsPowerUnknown) {
  struct Case {
    const char* name;
    bool mains;            // else a discharging battery
    const char* fifo;      // the file replaced by a FIFO
  };
  const Case cases[] = {
      {"the type of a supply", true, "AC/type"},
      {"mains online", true, "AC/online"},
      {"battery status", false, "BAT0/status"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PowerSupplies supplies;
    if (c.mains) {
      supplies.setMains("AC", true);
    } else {
      supplies.setBattery("BAT0", "Discharging");
    }
    const std::string fifo = supplies.root() + "/" + c.fifo;
    // The regular file has to go first, because mkfifo fails when the name exists.
    ASSERT_EQ(::unlink(fifo.c_str()), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ChildOptions run = options();
    run.setEnv["VELTO_POWER_SUPPLY_ROOT"] = supplies.root();
    ChildProcess monitor(run);
    // A plain open of a FIFO for reading waits for a writer, and none ever comes here. The bound
    // turns such a hang into a failed comparison after five seconds.
    EXPECT_EQ(monitor.readLine(std::chrono::seconds(5)), onlineLine("unknown", false));
    monitor.closeInput();
    EXPECT_EQ(monitor.wait(std::chrono::seconds(5)), 0);
  }
}

}  // namespace
}  // namespace velto::testing
