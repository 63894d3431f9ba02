// velto-engine-usage run for real against processes this test makes, plus the tick
// conversion it relies on.
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/tools/child_process.h"
#include "tools/engine-usage/engine_usage.h"

namespace velto::testing {
namespace {

using ::testing::MatchesRegex;

// Replaces whatever argv the options carried with the program followed by the arguments, so a case
// sets only the other options. Options come in by value, so the caller's copy stays as it was. The
// last parameter lets a case run a copy of the tool from another place.
ChildResult runTool(std::vector<std::string> args, ChildOptions options = {},
                    const std::string& program = VELTO_ENGINE_USAGE_PATH) {
  options.argv = {program};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  return runToEnd(options);
}

// The line's numbers by key; "start_abstime" is read from inside its quotes.
std::map<std::string, std::uint64_t> numbers(const std::string& line) {
  std::map<std::string, std::uint64_t> result;
  std::size_t at = 0;
  // Each match is a key's closing quote followed by its colon, and the search backwards from there
  // finds the quote that opens the key. In "pid":42 the key is the text between the two quotes,
  // and the digits start two characters after the match.
  while ((at = line.find("\":", at)) != std::string::npos) {
    const std::size_t keyStart = line.rfind('"', at - 1) + 1;
    std::size_t digits = at + 2;
    if (line[digits] == '"') ++digits;
    const std::size_t end = line.find_first_not_of("0123456789", digits);
    // A value that does not begin with digits leaves end equal to digits and gets no entry. That
    // is how the schema string is passed over.
    if (end > digits) result[line.substr(keyStart, at - keyStart)] = std::stoull(line.substr(digits, end - digits));
    at += 2;
  }
  return result;
}

// Field 22 of /proc/<pid>/stat, counted after the command name.
std::uint64_t startTicksOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::stringstream text;
  text << file.rdbuf();
  // The command name may itself hold spaces and parentheses, as BusyChild's does, so the search is
  // for the last closing one. For "7 (a) b (c) S 1 ..." the text left after skipping ") " starts
  // at S, which is field 3. The loop then reads twenty words and leaves field 22 in value.
  std::istringstream rest(text.str().substr(text.str().rfind(')') + 2));
  std::string value;
  for (int field = 3; field <= 22; ++field) rest >> value;
  return std::stoull(value);
}

// A process id is a 32-bit signed number with at most ten digits, so the subtraction cannot go
// below zero. 42 becomes 0000000042.
std::string zeroPadded(pid_t pid) {
  std::string text = std::to_string(pid);
  return std::string(10 - text.size(), '0') + text;
}

TEST(EngineUsageTool, BadCommandLinesExit64Silently) {
  // The number cases sit at the limits: 2147483648 is one above the largest 32-bit signed id,
  // while 2147483647 is taken as an id in the failure test below and answered with status 3. An
  // empty argument is a separate case from no argument at all.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"42", "43"},
      {""},
      {"12345678901"},
      {"00000000042"},  // 11 digits, though the value is small
      {"2147483648"},
      {"9999999999"},
      {"0"},
      {"0000000000"},
      {"+42"},
      {"-42"},
      {" 42"},
      {"42 "},
      {"4 2"},
      {"0x2a"},
      {"42\n"},
  };
  for (const auto& args : cases) {
    std::string shown;
    // The brackets make empty arguments and stray blanks visible in a failure message.
    for (const auto& arg : args) shown += "[" + arg + "]";
    SCOPED_TRACE(shown);
    const ChildResult result = runTool(args);
    EXPECT_EQ(result.status, 64);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.error, "");
  }
}

TEST(EngineUsageTool, PrintsOneExactLineForALiveProcess) {
  const pid_t self = ::getpid();
  // Ten digits with leading zeros name the same process.
  for (const std::string& arg : {std::to_string(self), zeroPadded(self)}) {
    SCOPED_TRACE(arg);
    const ChildResult result = runTool({arg});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, "");
    // MatchesRegex must match the whole output, so a second line or a missing line feed fails too.
    // The pattern holds the plain id, so the padded argument must be printed without its zeros.
    EXPECT_THAT(result.output,
                MatchesRegex("\\{\"schema\":\"velto-engine-usage/v1\",\"pid\":" +
                             std::to_string(self) +
                             ",\"start_abstime\":\"[0-9]+\",\"user_us\":[0-9]+,"
                             "\"system_us\":[0-9]+,\"children_user_us\":[0-9]+,"
                             "\"children_system_us\":[0-9]+,\"phys_footprint\":[0-9]+,"
                             "\"resident_size\":[0-9]+,"
                             "\"lifetime_max_phys_footprint\":[0-9]+,"
                             "\"disk_read_bytes\":[0-9]+,\"disk_written_bytes\":[0-9]+\\}\n"));
  }
}

// A child that names itself awkwardly, reaps a grandchild that burned processor time,
// touches memory it then frees, and keeps some; it waits to be killed.
class BusyChild {
 public:
  static constexpr std::uint64_t kBurnMicroseconds = 400000;
  static constexpr std::size_t kPeakBytes = 64u << 20;
  static constexpr std::size_t kKeptBytes = 16u << 20;

  // Returns only after the child has written its ready byte, which it does after reaping the
  // grandchild and touching its memory. A test can therefore measure at once, without sleeping.
  BusyChild() {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::prctl(PR_SET_NAME, "a) b (c", 0, 0, 0);
      // The burn happens in a process of its own, and the kernel adds its time to the child's
      // totals for children only when the child waits for it. The loop watches processor time
      // rather than the wall clock, so a loaded machine cannot shorten the burn.
      const pid_t grandchild = ::fork();
      if (grandchild == 0) {
        timespec used{};
        do {
          ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
        } while (static_cast<std::uint64_t>(used.tv_sec) * 1000000u +
                     static_cast<std::uint64_t>(used.tv_nsec) / 1000u <
                 kBurnMicroseconds);
        ::_exit(0);
      }
      ::waitpid(grandchild, nullptr, 0);
      // The 64 MiB are given back before the 16 MiB are taken, so the peak stays well above what
      // is resident when the tool looks.
      touch(kPeakBytes, true);
      touch(kKeptBytes, false);
      (void)!::write(ready[1], "r", 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its own write end by now, so a child that died early gives end of file
    // here instead of a hang. The test then sees pid() as -1 and stops.
    if (::read(ready[0], &byte, 1) != 1) pid_ = -1;
    ::close(ready[0]);
  }
  ~BusyChild() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }

 private:
  static void touch(std::size_t bytes, bool release) {
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) ::_exit(1);
    // An anonymous mapping takes no physical memory until its pages are written, so one byte in
    // every 4096 is enough to make all of it resident. The volatile access keeps the compiler from
    // dropping these stores.
    for (std::size_t at = 0; at < bytes; at += 4096) static_cast<volatile char*>(memory)[at] = 1;
    if (release) ::munmap(memory, bytes);
  }
  pid_t pid_ = -1;
};

TEST(EngineUsageTool, ReportsTimesOfReapedChildrenAndPeakMemory) {
  BusyChild child;
  ASSERT_GT(child.pid(), 0);
  const ChildResult result = runTool({std::to_string(child.pid())});
  ASSERT_EQ(result.status, 0) << result.error;
  // Indexing the map gives zero for a missing key, so a field the tool left out fails the equality
  // and lower-bound checks below.
  auto usage = numbers(result.output);

  EXPECT_EQ(usage["pid"], static_cast<std::uint64_t>(child.pid()));
  // The value is compared with the raw kernel field, so the tool must print clock ticks here
  // without converting them.
  EXPECT_EQ(usage["start_abstime"], startTicksOf(child.pid())) << result.output;
  const std::uint64_t children = usage["children_user_us"] + usage["children_system_us"];
  // Clock ticks are coarse: allow a fifth of the burn for rounding and accounting.
  EXPECT_GE(children, BusyChild::kBurnMicroseconds * 4 / 5) << result.output;
  // The child's own time must stay under 200000 microseconds, which shows that the grandchild's
  // 400000 were not counted as the child's.
  EXPECT_LT(usage["user_us"] + usage["system_us"], BusyChild::kBurnMicroseconds / 2)
      << result.output;
  EXPECT_GE(usage["resident_size"], BusyChild::kKeptBytes) << result.output;
  EXPECT_GE(usage["phys_footprint"], BusyChild::kKeptBytes) << result.output;
  // Peak and resident size should lie about 48 MiB apart, 64 less the 16 kept. Asking for 32
  // leaves room for other memory.
  EXPECT_GE(usage["lifetime_max_phys_footprint"],
            usage["resident_size"] + BusyChild::kPeakBytes / 2)
      << result.output;
}

TEST(EngineUsageTool, FailuresExitWithTheirStatusSilently) {
  // Once reaped, this id no longer names a process, not even a zombie.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  TempFolder folder;

  struct Case {
    const char* name;
    std::string arg;
    ChildOptions options;
    int status;
    std::string program = VELTO_ENGINE_USAGE_PATH;
  };
  // Another user may not reach the build folder (a clone under root's home is 0700), so
  // that user runs a copy of the tool from a folder everyone can enter.
  ChildOptions asNobody;
  TempFolder reachable;
  std::string reachableTool = VELTO_ENGINE_USAGE_PATH;
  // Root could read process 1, so only a test run as root has to switch user for the permission
  // case. Otherwise the options stay plain and the tool runs from where it was built.
  if (::getuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    asNobody.runAsUser = nobody->pw_uid;
    reachableTool = reachable.path() + "/velto-engine-usage";
    namespace fs = std::filesystem;
    ASSERT_TRUE(fs::copy_file(VELTO_ENGINE_USAGE_PATH, reachableTool));
    fs::permissions(reachable.path(), fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
    fs::permissions(reachableTool, fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
  }
  ChildOptions noOutput;
  noOutput.closeOutput = true;
  ChildOptions fullOutput;
  // Every write to /dev/full fails for lack of space.
  fullOutput.outputPath = "/dev/full";
  ChildOptions readerGone;
  readerGone.outputReaderGone = true;
  // Status 3 is for a process that does not exist, and 2 for one that may not be read or a line
  // that could not be written. Linux never hands out ids as high as 2147483647.
  const Case cases[] = {
      {"no such process", std::to_string(gone), {}, 3},
      {"largest id, no such process", "2147483647", {}, 3},
      {"no permission for another user's process", "1", asNobody, 2, reachableTool},
      {"standard output closed", std::to_string(::getpid()), noOutput, 2},
      {"standard output full", std::to_string(::getpid()), fullOutput, 2},
      // Not killed by SIGPIPE: the failed write is the status.
      {"standard output a pipe whose reader left", std::to_string(::getpid()), readerGone, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildResult result = runTool({c.arg}, c.options, c.program);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.error, "");
  }
}

TEST(TicksToMicroseconds, ScalesWithoutOverflowAndDropsRemainders) {
  struct Case {
    std::uint64_t ticks;
    TimeBase base;
    std::uint64_t microseconds;
  };
  // The base is a fraction of nanoseconds per tick. With {1000000000, 100} a tick lasts 10 ms, so
  // 12345 ticks are 123450000 microseconds. In the last case the product would be 2.5e19, above
  // the 64-bit limit of about 1.8e19, though the result itself fits.
  const Case cases[] = {
      {2500, {1, 1}, 2},
      {999, {1, 1}, 0},
      {0, {1000000000, 100}, 0},
      {12345, {1000000000, 100}, 123450000},
      {1, {1000000000, 3}, 333333},
      // ticks times the numerator would not fit in 64 bits
      {200000000000000000u, {125, 3}, 8333333333333333u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    EXPECT_EQ(ticksToMicroseconds(c.ticks, c.base), c.microseconds);
  }
}

}  // namespace
}  // namespace velto::testing
