/*
 * Measures how long steps of the app take and appends each result as one JSON line to the log
 * named in the environment, with matching signposts for a profiler. A measuring call checks that
 * measuring is on, then runs `start`, which once per process fixes the launch time and opens the
 * log; `writeSample` then builds the line and `writeLine` appends it. Shared state sits in one
 * structure behind a mutex that is not recursive, so functions copy what they need and release it
 * before calling others that lock.
 */
#include "client/telemetry/hero_perf.h"

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "client/core/app_group_container.h"
#include "client/core/json_writer.h"
#include "client/core/private_files.h"
#include "client/core/text.h"
#include "client/telemetry/hero_perf_testing.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::size_t kTokenLimit = 64;
// A computed process age above this is not believed; `processStartUptime` then uses the present
// moment.
constexpr double kMostAgeSeconds = 3600;
constexpr std::string_view kLaunchMarkJourney = "launch-mark";
constexpr std::string_view kUnknown = "unknown";
constexpr std::string_view kQuiesceArgument = "-VeltoPerfQuiesce";

struct SignpostNameRow {
  std::string_view journey;
  std::string_view name;
};

// A journey missing from this table is still measured, but its intervals share the common signpost
// name below.
constexpr std::array kSignpostNames{
    SignpostNameRow{"conversation-open-first-paint", "ConversationOpenFirstPaint"},
    SignpostNameRow{"conversation-open-saved-paint", "ConversationOpenSavedPaint"},
    SignpostNameRow{"conversation-open-convergence-jump", "ConversationOpenConvergenceJump"},
    SignpostNameRow{"history-store-save", "HistoryStoreSave"},
    SignpostNameRow{"history-store-load-page", "HistoryStoreLoadPage"},
    SignpostNameRow{"conversation-open-page-landed", "ConversationOpenPageLanded"},
    SignpostNameRow{"launch-shell", "LaunchToShell"},
};
constexpr std::string_view kOtherJourneySignpost = "HeroPerfJourney";

// The process-wide state. Everything but the reader functions is guarded by `lock`.
struct LockState {
  std::mutex lock;
  bool started = false;
  // Seconds on the uptime clock; 0 while `start` has not set it, which `msSinceProcessStart`
  // answers with 0.
  double processStart = 0;
  // Stays open once opened; -1 means there is no log and lines are dropped.
  int handle = -1;
  std::optional<std::filesystem::path> logPath;
  std::set<std::string, std::less<>> onceKeys;
  // Set by the first failed scroll write and left set, which ends scroll tracing but not the
  // sample lines.
  bool scrollWriteFailed = false;
  BundleInfo bundle;
  std::shared_ptr<const Clock> clock = Clock::system();
  // When set, used in place of the reading from /proc.
  std::function<std::optional<double>()> processStartReader;
};

// Made on first use and not freed, so measurements taken while the process exits still find the
// mutex and the log.
LockState& perfState() {
  static auto* made = new LockState;
  return *made;
}

// The view points into the environment itself, so it holds only while the variable is unchanged. A
// variable set to nothing gives an empty view, not none, which is why callers also test for empty.
std::optional<std::string_view> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

double seconds(std::chrono::nanoseconds duration) {
  return std::chrono::duration<double>(duration).count();
}

double uptimeSeconds(const Clock& clock) {
  return seconds(clock.uptimeNow().time_since_epoch());
}

// The start of this process in seconds since boot, from its entry in /proc: the 22nd field
// of /proc/self/stat, in clock ticks. The command name (2nd field) may hold spaces and
// parentheses, so the fields are counted after its last ")".
std::optional<double> procStartSinceBoot() {
  // One line of 52 numbers and a command name of at most 64 bytes.
  constexpr std::size_t kMostStatBytes = 4096;
  const auto read = private_files::readFollowingLinks("/proc/self/stat", kMostStatBytes);
  const std::string& stat = read.bytes;
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::string_view rest = std::string_view(stat).substr(close + 1);
  constexpr int kFieldsAfterName = 20;  // fields 3 to 22
  std::string_view field;
  for (int i = 0; i < kFieldsAfterName; ++i) {
    const auto begin = rest.find_first_not_of(' ');
    if (begin == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(begin);
    // The last field has no space after it; `find` then gives npos, and the minimum turns that
    // into the end of the text.
    const auto end = std::min(rest.find(' '), rest.size());
    field = rest.substr(0, end);
    rest.remove_prefix(end);
  }
  unsigned long long ticks = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), ticks);
  const long perSecond = ::sysconf(_SC_CLK_TCK);
  // The whole field has to be digits, and the tick rate has to be positive before it is used as a
  // divisor.
  if (error != std::errc() || end != field.data() + field.size() || perSecond <= 0) {
    return std::nullopt;
  }
  // For example, 12345 ticks at 100 per second give 123.45 seconds.
  return static_cast<double>(ticks) / static_cast<double>(perSecond);
}

// The operating system's version as major.minor.patch: the leading numbers of the kernel
// release ("6.1.0-18-amd64" gives "6.1.0"), a missing one as 0.
std::string osVersion() {
  struct utsname name {};
  std::string_view release;
  if (::uname(&name) == 0) release = name.release;
  std::string version;
  for (int part = 0; part < 3; ++part) {
    unsigned long number = 0;
    const auto [end, error] =
        std::from_chars(release.data(), release.data() + release.size(), number);
    if (error != std::errc()) number = 0;
    release.remove_prefix(static_cast<std::size_t>(end - release.data()));
    // Only a dot directly after a number leads to another part; other text ends the parsing.
    // "6.1-rc1" gives 6, then 1, then an empty rest that counts as 0: "6.1.0".
    if (release.starts_with('.')) {
      release.remove_prefix(1);
    } else {
      release = {};
    }
    if (part > 0) version += '.';
    version += std::to_string(number);
  }
  return version;
}

// Joins version and build with a dash: "2.3" and "145" give "2.3-145". If one is missing or empty,
// the other stands alone; without both the result is "unknown".
std::string appBuild(const BundleInfo& bundle) {
  std::string joined;
  for (const std::string_view key : {"CFBundleShortVersionString", "CFBundleVersion"}) {
    const auto found = bundle.find(key);
    if (found == bundle.end()) continue;
    const auto text = found->second.string();
    if (!text || text->empty()) continue;
    if (!joined.empty()) joined += '-';
    joined += *text;
  }
  return joined.empty() ? std::string(kUnknown) : joined;
}

// Appends `number` as the shortest text that reads back, or null when it has no JSON form.
void appendNumber(std::string& out, double number) {
  if (!std::isfinite(number)) {
    out += "null";
    return;
  }
  JSONWriter::appendNumber(out, number);
}

// Writes the comma first, so the object must already have a member. Both kinds of line therefore
// open with "msg".
void appendKey(std::string& out, std::string_view key) {
  out += ',';
  JSONWriter::appendString(out, key);
  out += ':';
}

void appendTextMember(std::string& out, std::string_view key, std::string_view value) {
  appendKey(out, key);
  JSONWriter::appendString(out, value);
}

// Holds what stays the same for the whole run, so it is written once when the log is opened
// instead of with each sample.
std::string factsLine(const BundleInfo& bundle) {
  std::string line = "{\"msg\":\"hero perf facts\"";
  appendTextMember(line, "platform", ClientIdentity::currentPlatform);
  appendTextMember(line, "os", osVersion());
  appendTextMember(line, "appBuild", appBuild(bundle));
  line += '}';
  return line;
}

// Opens the log for appending; a missing file is created with mode 0600 in the same call,
// and a symbolic link at the path is refused rather than followed. -1 when it cannot.
int openForAppending(const std::filesystem::path& path) {
  int handle = -1;
  do {
    // opened here: the log, appended to.
    handle = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (handle < 0 && errno == EINTR);
  return handle;
}

void openLog() {
  const auto named = environment("VELTO_PERF_LOG");
  if (!named || named->empty()) return;
  std::vector<std::filesystem::path> candidates{std::filesystem::path(*named)};
  if (const auto documents = AppGroupContainer::documents()) {
    // A second chance when the named path cannot be opened: the same file name in the documents
    // folder, so "/tmp/perf.log" becomes "perf.log" there.
    candidates.push_back(*documents / std::filesystem::path(*named).filename());
  }
  auto& s = perfState();
  for (const auto& candidate : candidates) {
    const int handle = openForAppending(candidate);
    if (handle < 0) continue;
    BundleInfo bundle;
    {
      std::lock_guard guard(s.lock);
      s.handle = handle;
      s.logPath = candidate;
      // Copied out because `writeLine` below takes the same mutex and would deadlock if it were
      // still held.
      bundle = s.bundle;
    }
    HeroPerf::writeLine(factsLine(bundle));
    VELTO_POST(HeroPerf::logPath() == candidate, "the opened log is the sample log");
    return;
  }
}

// The returned pointer shares ownership, so a clock in use stays alive if another one is set
// meanwhile.
std::shared_ptr<const Clock> clockNow() {
  auto& s = perfState();
  std::lock_guard guard(s.lock);
  return s.clock;
}

double uptimeMsNow() { return uptimeSeconds(*clockNow()) * 1000; }

// Refuses NaN and infinity as well as negative times.
bool isElapsed(double ms) { return std::isfinite(ms) && ms >= 0; }

// Writes one sample line of this process's own measurement, taken now.
void writeOwnSample(std::string_view journey, const HeroPerf::Facts& facts, double ms,
                    std::optional<std::string_view> mark) {
  // `tMs` is the uptime at the moment of writing, so it marks the end of the measured span, not
  // its start.
  HeroPerf::writeLine(
      HeroPerf::writeSample({.journey = std::string(journey),
                             .facts = facts,
                             .ms = ms,
                             .tMs = uptimeMsNow(),
                             .mark = mark ? std::optional<std::string>(*mark) : std::nullopt}));
}

}  // namespace

std::shared_ptr<const Clock> heroPerfClock() { return clockNow(); }

HeroPerfFacts HeroPerfFacts::make(std::string kind, std::string coldWarm, std::string cache,
                                  std::string auth, std::string fixture, std::int64_t hz) {
  const auto isToken = HeroPerf::isToken;
  // The checks come before the moves below, which leave the argument strings without their text.
  VELTO_PRE(isToken(kind) && isToken(coldWarm) && isToken(cache) && isToken(auth) &&
                isToken(fixture),
            "segment facts are tokens");
  VELTO_PRE(hz >= 0 && hz <= 480, "a refresh rate");
  return HeroPerfFacts{.kind = std::move(kind),
                       .coldWarm = std::move(coldWarm),
                       .cache = std::move(cache),
                       .auth = std::move(auth),
                       .fixture = std::move(fixture),
                       .hz = hz};
}

// The length counts characters while the loop looks at single scalars. Marks are accepted so that
// an accented letter written as a base letter plus a combining mark passes; spaces, dots and
// slashes do not.
bool HeroPerf::isToken(std::string_view text) {
  if (!text::hasCharacterCount(text, 1, kTokenLimit)) return false;
  for (const char32_t scalar : text::Scalars(text)) {
    if (scalar == U'-' || scalar == U'_') continue;
    if (!text::isLetter(scalar) && !text::isMark(scalar) && !text::isNumber(scalar)) {
      return false;
    }
  }
  return true;
}

// A named log turns measuring on, and so does VELTO_PERF with exactly "1". The latter alone opens
// no file: signposts are emitted and the lines are dropped.
bool HeroPerf::enabled() {
  const auto log = environment("VELTO_PERF_LOG");
  if (log && !log->empty()) return true;
  return environment("VELTO_PERF") == std::optional<std::string_view>("1");
}

bool HeroPerf::quiesced() {
  if (environment("VELTO_PERF_QUIESCE") == std::optional<std::string_view>("1")) return true;
  // Above the arguments and environment any process can be started with.
  constexpr std::size_t kMostCommandLineBytes = 4 * 1024 * 1024;
  const auto read = private_files::readFollowingLinks("/proc/self/cmdline", kMostCommandLineBytes);
  std::string_view rest = read.bytes;
  while (!rest.empty()) {
    const auto end = rest.find('\0');
    // Arguments are separated by NUL bytes and must match as a whole. When no NUL follows, `end`
    // is npos and the rest of the text is compared as the last argument.
    if (rest.substr(0, end) == kQuiesceArgument) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

std::optional<std::filesystem::path> HeroPerf::logPath() {
  auto& s = perfState();
  std::lock_guard guard(s.lock);
  return s.logPath;
}

double HeroPerf::processStartUptime() {
  std::shared_ptr<const Clock> clock;
  std::function<std::optional<double>()> reader;
  {
    // Clock and reader are copied so that the reader runs without the lock held; a replaced reader
    // is free to call back into this state.
    auto& s = perfState();
    std::lock_guard guard(s.lock);
    clock = s.clock;
    reader = s.processStartReader;
  }
  const std::optional<double> startSinceBoot = reader ? reader() : procStartSinceBoot();
  const double uptimeNow = uptimeSeconds(*clock);
  if (startSinceBoot) {
    // The age comes from the clock that counts while the system sleeps, as the process
    // table does; the start is placed on the uptime clock, which does not.
    const double age = seconds(clock->continuousNow().time_since_epoch()) - *startSinceBoot;
    // Suppose the process started 100 s after boot, the continuous clock shows 103 and the uptime
    // clock 63 after 40 s of sleep: the age is 3 and the start is 60. A negative age or one above
    // an hour falls through to the current uptime, so the launch time counts from now.
    if (age >= 0 && age <= kMostAgeSeconds) {
      const double start = uptimeNow - age;
      VELTO_POST(start <= uptimeNow, "the process started before now");
      return start;
    }
  }
  return uptimeNow;
}

void HeroPerf::start() {
  auto& s = perfState();
  {
    std::lock_guard guard(s.lock);
    // The flag is tested and set under one lock, so of several callers only one goes on to do the
    // work.
    if (s.started) return;
    s.started = true;
  }
  // Computed with the lock released, because `processStartUptime` takes it too.
  const double start = processStartUptime();
  {
    std::lock_guard guard(s.lock);
    s.processStart = start;
  }
  openLog();
  VELTO_POST(msSinceProcessStart() >= 0, "the launch clock runs forward");
}

double HeroPerf::msSinceProcessStart() {
  double start = 0;
  std::shared_ptr<const Clock> clock;
  {
    auto& s = perfState();
    std::lock_guard guard(s.lock);
    start = s.processStart;
    clock = s.clock;
  }
  // Before `start` has run there is no launch time to count from, so the answer is 0.
  if (!(start > 0)) return 0;
  const double ms = std::max((uptimeSeconds(*clock) - start) * 1000, 0.0);
  VELTO_POST(ms >= 0, "not before the process");
  return ms;
}

// Notes that a launch stage was reached. The stages share one journey name and are told apart by
// the "mark" member.
void HeroPerf::mark(std::string_view stage) {
  VELTO_PRE(isToken(stage), "a stage name is a token");
  if (!enabled()) return;
  start();
  signposts.event(launchMarkSignpost, stage);
  const double ms = msSinceProcessStart();
  VELTO_INVARIANT(isElapsed(ms), "an elapsed time");
  writeOwnSample(kLaunchMarkJourney, Facts{}, ms, stage);
}

// Takes a duration the caller has measured; the clock is read here only for the time stamp of the
// line.
void HeroPerf::sample(std::string_view journey, double ms, const Facts& facts) {
  VELTO_PRE(isToken(journey), "a journey id is a token");
  VELTO_PRE(isElapsed(ms), "an elapsed time");
  if (!enabled()) return;
  start();
  VELTO_INVARIANT(isElapsed(ms), "an elapsed time");
  writeOwnSample(journey, facts, ms, std::nullopt);
  VELTO_POST(ms >= 0, "an elapsed time");
}

void HeroPerf::sampleSinceStart(std::string_view journey, const Facts& facts) {
  VELTO_PRE(isToken(journey), "a journey id is a token");
  if (!enabled()) return;
  start();
  const double ms = msSinceProcessStart();
  VELTO_INVARIANT(isElapsed(ms), "an elapsed time");
  writeOwnSample(journey, facts, ms, std::nullopt);
}

bool HeroPerf::sampleSinceStartOnce(std::string_view journey, std::string_view key,
                                    const Facts& facts) {
  VELTO_PRE(isToken(journey) && isToken(key), "a journey id and key are tokens");
  // The key is claimed before anything checks whether measuring is on, so a call made while it is
  // off uses the key up as well.
  const bool isNew = once(key);
  if (isNew) sampleSinceStart(journey, facts);
  return isNew;
}

bool HeroPerf::once(std::string_view key) {
  VELTO_PRE(isToken(key), "a once key is a token");
  auto& s = perfState();
  std::lock_guard guard(s.lock);
  // Insertion and test are one step under the lock, so two threads cannot both get true. Keys are
  // shared by all journeys: the same key used under a second journey gives false.
  return s.onceKeys.emplace(key).second;
}

std::shared_ptr<HeroPerf::Interval> HeroPerf::begin(std::string_view journey,
                                                     const Facts& facts) {
  VELTO_PRE(isToken(journey), "a journey id is a token");
  // With measuring off, the caller still gets an object; its null signpost state makes `end` and
  // `cancel` do nothing, so callers need no check of their own.
  if (!enabled()) return std::make_shared<Interval>(std::string(journey), facts, nullptr, 0);
  start();
  auto signpost = signposts.beginInterval(signpostName(journey), "");
  // The clock is read after the signpost has begun, so the cost of emitting it is not part of the
  // measured time.
  return std::make_shared<Interval>(std::string(journey), facts, std::move(signpost),
                                    uptimeSeconds(*clockNow()));
}

// Decides which call finishes the interval: the first of `end` and `cancel` gets true, later ones
// false. The lock is released on return, as `end` goes on to functions that take it.
bool HeroPerf::Interval::takeEnd() {
  auto& s = perfState();
  std::lock_guard guard(s.lock);
  if (ended_) return false;
  ended_ = true;
  return true;
}

void HeroPerf::Interval::end() {
  if (!takeEnd() || state == nullptr) return;
  // Read before the signpost is closed, so closing it does not lengthen the result. Beginning at
  // 12.5 s and ending at 12.75 s gives 250 ms.
  const double ms = (uptimeSeconds(*clockNow()) - beganAt) * 1000;
  signposts.endInterval(*state, "outcome=done");
  VELTO_INVARIANT(isElapsed(ms), "an elapsed time");
  writeOwnSample(journey, facts, ms, std::nullopt);
  VELTO_POST(ms >= 0, "an elapsed time");
}

// Closes the signpost but writes no sample, so an abandoned journey does not distort the timings
// in the log.
void HeroPerf::Interval::cancel() {
  if (!takeEnd() || state == nullptr) return;
  signposts.endInterval(*state, "outcome=cancelled");
}

std::string HeroPerf::writeSample(const HeroPerfSample& sample) {
  const std::string_view journey = sample.journey;
  const Facts& facts = sample.facts;
  const double ms = sample.ms;
  const double tMs = sample.tMs;
  const std::optional<double> cadence = sample.cadence;
  const std::optional<std::string_view> mark = sample.mark;
  VELTO_PRE(isElapsed(ms) && isElapsed(tMs), "elapsed and monotonic milliseconds");
  VELTO_PRE(!cadence || (std::isfinite(*cadence) && *cadence > 0),
            "positive target cadence when observed");
  std::string line = "{\"msg\":\"hero perf\"";
  appendTextMember(line, "journey", journey);
  appendKey(line, "ms");
  // One decimal is kept, so 12.34 is written as 12.3. A value that is not finite becomes null,
  // because JSON has no form for it and the line must stay readable.
  if (std::isfinite(ms)) {
    line += fmt::format("{:.1f}", ms);
  } else {
    line += "null";
  }
  appendKey(line, "t_ms");
  appendNumber(line, tMs);
  appendTextMember(line, "platform", ClientIdentity::currentPlatform);
  appendTextMember(line, "kind", facts.kind);
  appendTextMember(line, "coldWarm", facts.coldWarm);
  // These three members are left out when unknown, whereas "kind", "coldWarm" and "hz" are written
  // regardless.
  if (facts.cache != kUnknown) appendTextMember(line, "cache", facts.cache);
  if (facts.auth != kUnknown) appendTextMember(line, "auth", facts.auth);
  if (facts.fixture != kUnknown) appendTextMember(line, "fixture", facts.fixture);
  appendKey(line, "hz");
  line += std::to_string(facts.hz);
  if (cadence) {
    appendKey(line, "cadence_ms");
    appendNumber(line, *cadence);
  }
  if (mark) appendTextMember(line, "mark", *mark);
  line += '}';
  return line;
}

void HeroPerf::writeLine(std::string_view line) {
  VELTO_PRE(line.find('\n') == std::string_view::npos, "one line");
  // Line and newline are joined first and written under one lock, so lines from different threads
  // do not mix.
  std::string bytes;
  bytes.reserve(line.size() + 1);
  bytes.append(line);
  bytes += '\n';
  auto& s = perfState();
  std::lock_guard guard(s.lock);
  if (s.handle < 0) return;
  // A failed append loses this line only; later lines are still tried.
  (void)private_files::writeAll(s.handle, bytes);
}

void HeroPerf::writeScrollData(std::string_view block) {
  VELTO_PRE(!block.empty() && block.back() == '\n', "complete scroll trace lines");
  bool failed = false;
  {
    auto& s = perfState();
    std::lock_guard guard(s.lock);
    // After one failed block no more are written, since a trace with a gap in it would mislead.
    // Sample lines carry on, as they stand on their own.
    if (s.handle < 0 || s.scrollWriteFailed) return;
    if (private_files::writeAll(s.handle, block) != 0) {
      s.scrollWriteFailed = true;
      failed = true;
    }
  }
  // Emitted after the lock is released, and once only, because the flag turns later calls away
  // above.
  if (failed) signposts.event(scrollWriteFailedSignpost, "");
}

std::string_view HeroPerf::signpostName(std::string_view journey) {
  for (const auto& row : kSignpostNames) {
    if (row.journey == journey) return row.name;
  }
  return kOtherJourneySignpost;
}

// Has to run before the first measurement: the facts line takes the bundle when the log is opened
// and is not written again.
void HeroPerf::setBundleInfo(BundleInfo bundle) {
  auto& s = perfState();
  std::lock_guard guard(s.lock);
  s.bundle = std::move(bundle);
}

namespace hero_perf_testing {

void reset() {
  auto& s = perfState();
  std::lock_guard guard(s.lock);
  // Closed before the handle is forgotten, or the descriptor would leak. With `started` cleared,
  // the next measurement runs `start` again and reopens the log.
  if (s.handle >= 0) ::close(s.handle);
  s.started = false;
  s.processStart = 0;
  s.handle = -1;
  s.logPath.reset();
  s.onceKeys.clear();
  s.scrollWriteFailed = false;
  s.bundle.clear();
  s.clock = Clock::system();
  s.processStartReader = nullptr;
}

void setClock(std::shared_ptr<const Clock> clock) {
  auto& s = perfState();
  std::lock_guard guard(s.lock);
  // Takes effect for later readings; a call that has already copied the old clock finishes with
  // it.
  s.clock = std::move(clock);
}

void setProcessStartReader(std::function<std::optional<double>()> reader) {
  auto& s = perfState();
  std::lock_guard guard(s.lock);
  // Set it before the first measurement, since `start` reads the process start once and keeps the
  // result. An empty function brings back the reading from /proc.
  s.processStartReader = std::move(reader);
}

}  // namespace hero_perf_testing
}  // namespace velto
