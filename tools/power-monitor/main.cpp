// velto-power-monitor: reports the power source and sleep notices as JSON lines on standard
// output and, while the caller keeps sending {"keep_awake":true} at least every 44 seconds,
// holds a logind idle inhibitor so the machine does not idle-sleep on mains power.
//
// Exit 0 at a normal end (end of input, a bad control line, a signal); 2 when standard input
// or output cannot be made non-blocking or logind cannot be reached; 3 when releasing a lock
// failed; 74 when standard output could not be written or closed; 64 for any argument but
// --help.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "tools/common/standard_output.h"
#include "tools/power-monitor/control_input.h"
#include "tools/power-monitor/logind.h"
#include "tools/power-monitor/power_source.h"

namespace velto {
namespace {

constexpr const char* kKeepAwakeWhy = "Velto is available while plugged in";
constexpr const char* kSleepDelayWhy = "Velto reports the coming sleep";
constexpr std::uint64_t kTurnMicroseconds = 250000;
constexpr long kKeepAwakeWindowSeconds = 44;
constexpr unsigned kSleepAnswerDelayMicroseconds = 1000000;
constexpr int kExitBadCommandLine = 64;

constexpr const char* kProgram = "velto-power-monitor";
constexpr std::string_view kUsageText =
    "usage: velto-power-monitor\n"
    "Reports the power source and sleep notices as JSON lines on standard output, and keeps\n"
    "the machine from idle sleep on mains power while standard input sends\n"
    "{\"keep_awake\":true} at least every 44 seconds. End of input ends it.\n";

volatile std::sig_atomic_t stopping = 0;

// The monitor's state; one per process, used on the main thread only.
struct Monitor {
  StandardOutput* output = nullptr;
  sd_bus* bus = nullptr;
  sd_bus_slot* sleepWatch = nullptr;
  int sleepDelayLock = -1;  // held while awake: lets the monitor answer a coming sleep
  bool cleanupFailed = false;
  bool keepAwake = false;
  bool nativeAwake = false;  // true from the will-sleep notice until waking
  int assertionLock = -1;    // the idle inhibitor, -1 when none is held
  ControlInput control;
  timespec lastControl{};
  const char* observedPower = "unknown";
};

void onStopSignal(int) { stopping = 1; }

// Writes one event line; false when it could not be written whole.
bool printEvent(const Monitor& monitor, const char* event, const char* source, const char* power,
                bool assertionActive, bool awake) {
  char line[192];
  const int length = std::snprintf(
      line, sizeof line,
      "{\"event\":\"%s\",\"source\":\"%s\",\"power\":\"%s\",\"assertion_active\":%s,"
      "\"awake\":%s}\n",
      event, source, power, assertionActive ? "true" : "false", awake ? "true" : "false");
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof line) return false;
  monitor.output->write({line, static_cast<std::size_t>(length)});
  return monitor.output->ok();
}

bool addNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

void releaseAssertion(Monitor& monitor) {
  if (monitor.assertionLock < 0) return;
  if (!releaseInhibitor(monitor.assertionLock)) monitor.cleanupFailed = true;
  monitor.assertionLock = -1;
}

void onSleepNotice(bool sleeping, void* context) {
  Monitor& monitor = *static_cast<Monitor*>(context);
  if (sleeping) {
    monitor.nativeAwake = true;
    releaseAssertion(monitor);
    if (!printEvent(monitor, "suspend", "iokit", monitor.observedPower, false, false)) stopping = 1;
    ::usleep(kSleepAnswerDelayMicroseconds);
    // Releasing the delay lock is the answer that lets the sleep go on.
    if (monitor.sleepDelayLock >= 0) {
      if (!releaseInhibitor(monitor.sleepDelayLock)) stopping = 1;
      monitor.sleepDelayLock = -1;
    }
    return;
  }
  monitor.nativeAwake = false;
  // Ready to answer the next sleep before telling the caller about this wake; a refusal
  // is tried again on the next turns.
  if (monitor.sleepDelayLock < 0) {
    monitor.sleepDelayLock = takeInhibitor(monitor.bus, "sleep", kSleepDelayWhy, "delay");
  }
  if (!printEvent(monitor, "resume", "iokit", monitor.observedPower, false, true)) stopping = 1;
}

// Reads what standard input has and applies every complete control line.
void readControl(Monitor& monitor) {
  ControlInput& input = monitor.control;
  const ssize_t n = ::read(STDIN_FILENO, input.buffer + input.used,
                           ControlInput::kCapacity - input.used);
  if (n == 0) {
    stopping = 1;
    return;
  }
  if (n < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) stopping = 1;
    return;
  }
  input.used += static_cast<std::size_t>(n);
  input.buffer[input.used] = '\0';
  for (;;) {
    const ControlLine line = takeControlLine(input);
    if (line == ControlLine::none) return;
    if (line == ControlLine::invalid) {
      stopping = 1;
      return;
    }
    monitor.keepAwake = line == ControlLine::keepAwakeTrue;
    if (::clock_gettime(CLOCK_MONOTONIC, &monitor.lastControl) != 0) monitor.keepAwake = false;
  }
}

bool assertionWanted(const Monitor& monitor, const char* power) {
  if (!monitor.keepAwake || monitor.nativeAwake || std::strcmp(power, "ac") != 0) return false;
  timespec now{};
  if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
  if (monitor.lastControl.tv_sec < 1) return false;
  const long elapsed = static_cast<long>(now.tv_sec - monitor.lastControl.tv_sec);
  return elapsed >= 0 && elapsed <= kKeepAwakeWindowSeconds;
}

// Sets up the bus, the sleep notices and the sleep delay lock. On failure undoes what was
// made and returns false.
bool start(Monitor& monitor) {
  monitor.bus = openSystemBus();
  if (monitor.bus == nullptr) return false;
  monitor.sleepWatch = watchSleepNotices(monitor.bus, onSleepNotice, &monitor);
  if (monitor.sleepWatch != nullptr) {
    monitor.sleepDelayLock = takeInhibitor(monitor.bus, "sleep", kSleepDelayWhy, "delay");
    if (monitor.sleepDelayLock >= 0) return true;
    monitor.sleepWatch = sd_bus_slot_unref(monitor.sleepWatch);
  }
  monitor.bus = sd_bus_flush_close_unref(monitor.bus);
  return false;
}

// One turn: control input, power source, the assertion, the "online" line, and a quarter
// second of bus traffic. Returns false when the bus connection was lost.
bool turn(Monitor& monitor, const char*& lastPower, bool& lastActive) {
  readControl(monitor);
  const char* power = readPowerWord();
  monitor.observedPower = power;

  // The delay lock may have been refused right after waking.
  if (!monitor.nativeAwake && monitor.sleepDelayLock < 0) {
    monitor.sleepDelayLock = takeInhibitor(monitor.bus, "sleep", kSleepDelayWhy, "delay");
  }

  const bool wanted = assertionWanted(monitor, power);
  if (wanted && monitor.assertionLock < 0) {
    monitor.assertionLock = takeInhibitor(monitor.bus, "idle", kKeepAwakeWhy, "block");
  } else if (!wanted) {
    releaseAssertion(monitor);
  }
  const bool active = monitor.assertionLock >= 0;

  if (lastPower == nullptr || std::strcmp(lastPower, power) != 0 || lastActive != active) {
    if (!printEvent(monitor, "online", "iokit", power, active, !monitor.nativeAwake)) stopping = 1;
  }
  lastPower = power;
  lastActive = active;

  return runBusFor(monitor.bus, kTurnMicroseconds, stopping);
}

void finish(Monitor& monitor) {
  releaseAssertion(monitor);
  monitor.sleepWatch = sd_bus_slot_unref(monitor.sleepWatch);
  if (monitor.sleepDelayLock >= 0 && !releaseInhibitor(monitor.sleepDelayLock)) {
    monitor.cleanupFailed = true;
  }
  monitor.sleepDelayLock = -1;
  monitor.bus = sd_bus_flush_close_unref(monitor.bus);
}

}  // namespace
}  // namespace velto

int main(int argc, char** argv) {
  using namespace velto;
  StandardOutput output;
  if (argc > 1) {
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
      output.write(kUsageText);
      return output.finish(kProgram, 0);
    }
    std::fputs(kUsageText.data(), stderr);
    return kExitBadCommandLine;
  }

  struct sigaction stop {};
  stop.sa_handler = onStopSignal;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTERM, &stop, nullptr);
  ::sigaction(SIGINT, &stop, nullptr);
  // SIGPIPE is ignored since `output` was made: a caller that stops reading makes the next
  // write fail, which ends the monitor through its normal cleanup instead of killing it.

  if (!addNonBlocking(STDIN_FILENO) || !addNonBlocking(STDOUT_FILENO)) return 2;

  static Monitor monitor;
  monitor.output = &output;
  int status = 0;
  if (!start(monitor)) {
    status = 2;
  } else {
    const char* lastPower = nullptr;
    bool lastActive = false;
    while (stopping == 0) {
      if (!turn(monitor, lastPower, lastActive)) {
        status = 2;  // logind's notices can no longer arrive
        break;
      }
    }
    finish(monitor);
  }

  if (status == 2 && !monitor.cleanupFailed) {
    (void)printEvent(monitor, "monitoring-unavailable", "daemon", "unknown", false,
                     !monitor.nativeAwake);
  }
  // A lost output line is told on standard error even when a lock could not be released;
  // that failure then sets the status.
  status = output.finish(kProgram, status);
  if (monitor.cleanupFailed) {
    std::fputs("Native power observer cleanup failed\n", stderr);
    return 3;
  }
  return status;
}
