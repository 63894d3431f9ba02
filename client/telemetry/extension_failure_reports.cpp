/*
 * Turns a contract violation into a JSON report in a shared folder, or into a count when the place
 * failed recently or the folder is full. `install` tidies the folder and hands the contract checks
 * a closure, which reaches `keepAt` through `keep`. `keepAt` looks up a place record named by a
 * hash and folds into it while it is fresh; otherwise it writes a report under the dropped-count
 * lock, then `notePlace` starts a new window. The version texts sit in memory behind a mutex;
 * reports, records and dropped counts live in files, so processes can share them.
 */
#include "client/telemetry/extension_failure_reports.h"

#include <execinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fmt/format.h>
#include <spdlog/logger.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <utility>

#include "client/core/app_group_container.h"
#include "client/core/internal/logger.h"
#include "client/core/json_value.h"
#include "client/core/library_info.h"
#include "client/core/private_files.h"
#include "client/core/random_uuid.h"
#include "client/core/sha256.h"
#include "client/core/text.h"
#include "client/telemetry/dropped_failures.h"
#include "client/telemetry/failure_files.h"
#include "client/telemetry/journey_reporter.h"
#include "contract/check.h"
#include "contract/contract.h"
#include "contract/raw_value.h"

namespace velto {
using text::characterCount;
using text::isASCII;
using text::isValidUTF8;
using text::prefixCharacters;
using text::utf16Count;
namespace {

// The version texts and the mutex that guards them. Until `setAppInfo` runs, reports carry the
// library's version and no build.
struct AppInfoSlot {
  std::mutex lock;
  ExtensionFailureReports::AppInfo info{std::string(libraryVersion()), std::nullopt};
};

// Made on first use and not freed, so a violation reported while static objects are being
// destroyed still finds a live mutex.
AppInfoSlot& appInfoSlot() {
  static auto* made = new AppInfoSlot;
  return *made;
}

void logNotKept(int error) {
  logger("failure-reports")->error("extension failure report not kept: {}", error);
}

double secondsSince1970(Date moment) {
  return std::chrono::duration<double>(moment.time_since_epoch()).count();
}

// A line of backtrace_symbols ("/folders/program(symbol+0x1f) [0x55d0c3a1b2c4]") with
// the folders of its file left out ("program(symbol+0x1f) [0x55d0c3a1b2c4]"): the folders
// name the person's home and build, which a report has no business carrying. The file name
// itself holds no '/'; the symbol part holds no '(' and the address no ' ['.
std::string withoutFolders(std::string_view line) {
  // `end` moves back in two steps, first to the " [" of the address, then to the "(" of the symbol
  // part, so that the search for "/" below sees the file path alone. A "/" inside a symbol is
  // therefore not mistaken for a folder.
  std::size_t end = line.rfind(" [");
  if (end == std::string_view::npos) end = line.size();
  if (end > 0 && line[end - 1] == ')') {
    const std::size_t open = line.rfind('(', end - 1);
    if (open != std::string_view::npos) end = open;
  }
  const std::size_t slash = line.rfind('/', end == 0 ? 0 : end - 1);
  if (slash == std::string_view::npos || slash >= end) return std::string(line);
  // Cuts from the whole line, not at `end`, so the symbol and the address stay in the report.
  return std::string(line.substr(slash + 1));
}

// One line per frame, innermost call first, so the top lines belong to the reporting code itself
// and the failing check comes further down. Frames beyond 64 are left out.
std::string stackText() {
  void* frames[64];
  const int count = ::backtrace(frames, 64);
  std::string text;
  char** symbols = ::backtrace_symbols(frames, count);
  // Null means the symbols could not be allocated; the report then goes out with an empty stack
  // instead of being lost.
  if (symbols == nullptr) return text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += '\n';
    text += withoutFolders(symbols[i]);
  }
  // `backtrace_symbols` returns the pointers and their strings as one allocation: free the array
  // once and none of its strings.
  std::free(symbols);
  return text;
}

std::string osText() {
  struct utsname name {};
  if (::uname(&name) != 0) return "unknown";
  return std::string(name.sysname) + " " + name.release;
}

// The non-hidden entry names of `folder`; the errno of a listing failure otherwise.
int listNames(const std::filesystem::path& folder, std::vector<std::string>& names) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  // Callers read 0 as success, so an error that carries the value 0 is turned into EIO.
  if (error) return error.value() != 0 ? error.value() : EIO;
  for (auto entry = entries; entry != std::filesystem::directory_iterator();
       entry.increment(error)) {
    if (error) return error.value() != 0 ? error.value() : EIO;
    std::string name = entry->path().filename().string();
    // Temporary files of `writeAtomically` start with a dot; skipping them keeps half-written
    // files out of the limits on reports and places.
    if (!name.starts_with('.')) names.push_back(std::move(name));
  }
  return 0;
}

// Whether the fold window has closed. With a start of 1000, a `now` of 4599 is fresh and 4600 is
// stale. The absolute difference also closes the window of a record that lies an hour or more in
// the future, as after the clock was set back.
bool isStale(const ExtensionFailureReports::PlaceRecord& record, Date now) {
  return std::fabs(secondsSince1970(now) - secondsSince1970(record.start)) >=
         static_cast<double>(ExtensionFailureReports::foldSeconds);
}

int writePlace(const std::filesystem::path& file, Date start, std::int64_t repeats) {
  if (!VELTO_PRE(repeats >= 0, "a count")) return EINVAL;
  // The format `readPlace` parses: seconds, a space, repeats, for example "1700000000.250000 3".
  // With ten digits of seconds and the largest count this is 28 bytes, well within
  // `placeRecordBytes`; a longer format has to stay below that bound too.
  const std::string text = fmt::format("{:.6f} {}", secondsSince1970(start),
                                       std::min(repeats, ExtensionFailureReports::most));
  return failure_files::writeAtomically(file, text);
}

// One report as it is written: its file name in the report folder and its text.
struct ReportFile {
  std::string name;
  std::string text;
};

// Makes one report file; none when the precondition fails or the report does not encode.
std::optional<ReportFile> makeReport(const ContractViolation& violation,
                                     std::string_view surface, const std::string& place,
                                     std::int64_t repeats, std::int64_t dropped, Date now) {
  if (!VELTO_PRE(!surface.empty() && !place.empty(), "which extension, and where")) {
    return std::nullopt;
  }
  ExtensionFailureReports::AppInfo info;
  {
    // Copies the texts under the lock and releases it before the slower work of taking the stack
    // and encoding.
    auto& slot = appInfoSlot();
    std::lock_guard guard(slot.lock);
    info = slot.info;
  }
  const std::string id = randomUUID();
  // Free texts are cut to their own UTF-16 bounds, so a deep stack or a long message cannot grow
  // the file without limit. "surface" is the fixed "mac"; the extension's name appears at the
  // start of "message".
  JSONValue::Object report{
      {"reportId", id},
      {"surface", "mac"},
      {"kind", std::string(rawValue(violation.kind()))},
      {"message", ExtensionFailureReports::cut(
                      "In the " + std::string(surface) + ": " + violation.reportWords(), 2000)},
      {"stack", ExtensionFailureReports::cut(stackText(), 16000)},
      {"appVersion", ExtensionFailureReports::cut(
                         info.version && !info.version->empty() ? *info.version : "unknown", 64)},
      {"os", ExtensionFailureReports::cut(osText(), 100)},
      {"place", ExtensionFailureReports::cut(place, 200)},
      {"at", JourneyReporter::hourStamp({.moment = now})},
      {"wentOn", true},
      {"format", 2},
  };
  if (info.build) report.insertOrAssign("build", ExtensionFailureReports::cut(*info.build, 64));
  if (repeats != 0) report.insertOrAssign("repeats", repeats);
  if (dropped != 0) report.insertOrAssign("dropped", dropped);

  // Milliseconds padded to 13 digits make the file names sort by time, and a moment before 1970
  // counts as 0. The UUID keeps two reports of the same millisecond apart.
  const auto ms = std::max<long long>(
      0, std::chrono::floor<std::chrono::milliseconds>(now.time_since_epoch()).count());
  ReportFile file{fmt::format("{:013d}-{}.json", ms, id), {}};
  // An exception must not leave the reporting of a violation. With none returned, `keepAt` stops
  // before `carry`, so the waiting dropped counts stay where they are.
  try {
    file.text = JSONValue(std::move(report)).encoded();
  } catch (...) {
    return std::nullopt;
  }
  return file;
}

// Notes `record` after its report was written; 0 or the errno of the failure that ended it.
int notePlace(const std::filesystem::path& places, const std::filesystem::path& record,
              const std::filesystem::path& folder, Date now) {
  if (!VELTO_PRE(record.is_absolute() && places.is_absolute(), "files on this device")) {
    return EINVAL;
  }
  std::vector<std::string> names;
  if (const int failure = listNames(places, names); failure != 0) return failure;
  const std::string own = record.filename().string();
  // Rewriting this place's own record takes no extra room, so it is not counted: with 50 records
  // including this one, `others` is 49 and the write goes ahead at once.
  std::erase(names, own);
  std::size_t others = names.size();
  if (others < ExtensionFailureReports::maximumPlaces) return writePlace(record, now, 0);

  // At the limit, room is made by turning out the stale and unreadable records; fresh ones stay,
  // because their windows are still folding.
  for (const auto& name : names) {
    const auto file = places / name;
    const auto read = ExtensionFailureReports::readPlace(file);
    if (read && !isStale(*read, now)) continue;
    // The repeats go to the dropped count before the record is removed. If they cannot be added,
    // the record stays and keeps them.
    if (!DroppedFailures::add(read ? read->repeats : 0, folder)) continue;
    if (::unlink(file.c_str()) != 0) return errno;
    --others;
  }
  // Still full of fresh records, so this place gets none. Its old record has to go as well: the
  // report just written carried those repeats, and the next one would carry them again. ENOENT is
  // fine, since the place may have had no record.
  if (others >= ExtensionFailureReports::maximumPlaces) {
    if (::unlink(record.c_str()) != 0 && errno != ENOENT) return errno;
    return 0;
  }
  // The new window starts at zero repeats because the report already holds the earlier ones.
  return writePlace(record, now, 0);
}

}  // namespace

std::vector<std::string> hexPairs(const std::array<unsigned char, 32>& digest) {
  std::vector<std::string> pairs;
  pairs.reserve(digest.size());
  // The width of two keeps leading zeros: a byte of 10 gives "0a".
  for (const unsigned char byte : digest) pairs.push_back(fmt::format("{:02x}", byte));
  return pairs;
}

// The hashed text contains a source path, whose slashes could not stand in a file name; the digest
// gives a name of fixed length instead.
std::string ExtensionFailureReports::placeKey(std::string_view text) {
  std::string key = Sha256::hexOf(text);
  VELTO_POST(key.size() == 64, "a digest in hex");
  return key;
}

std::string ExtensionFailureReports::cut(std::string_view text, std::size_t bound) {
  if (!VELTO_PRE(bound > 0, "a bound")) return std::string(text);
  if (utf16Count(text) <= bound) return std::string(text);
  std::string_view result;
  if (isASCII(text)) {
    // ASCII takes one UTF-16 unit per byte, so the bound can be used as a byte count.
    result = text.substr(0, bound);
  } else {
    // The largest whole-character prefix within the bound; its UTF-16 length grows with
    // the number of characters, so a binary search finds it.
    std::size_t low = 0;
    // A character takes at least one UTF-16 unit, so no more than `bound` characters can fit.
    std::size_t high = std::min(characterCount(text), bound);
    while (low < high) {
      // Rounds up so that `low = middle` makes progress; rounding down with low 2 and high 3 would
      // repeat 2 for ever. Take "ab" and an emoji of two units, bound 3: middle 2 fits, middle 3
      // needs 4 units, high drops to 2 and the result is "ab".
      const std::size_t middle = low + (high - low + 1) / 2;
      if (utf16Count(prefixCharacters(text, middle)) <= bound) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    result = prefixCharacters(text, low);
  }
  VELTO_POST(utf16Count(result) <= bound && text.starts_with(result),
             "a prefix within the bound");
  return std::string(result);
}

std::optional<ExtensionFailureReports::PlaceRecord> ExtensionFailureReports::readPlace(
    const std::filesystem::path& file) {
  const auto read = private_files::readOwnFileStart(file, placeRecordBytes);
  if (read.error != 0) return std::nullopt;
  const std::string& text = read.bytes;
  if (!isValidUTF8(text)) return std::nullopt;
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < text.size();) {
    const auto space = text.find(' ', at);
    const auto end = space == std::string::npos ? text.size() : space;
    // Runs of spaces give no empty pieces. Pieces after the second are ignored.
    if (end > at) pieces.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (pieces.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const double seconds = std::strtod(pieces[0].c_str(), &end);
  // A start later than a Date can hold is as unreadable as no number at all.
  const double latest = std::chrono::duration<double>(Date::duration::max()).count();
  // The end pointer must reach the end of the piece, so "12abc" is refused. The upper limit
  // matters for the conversion below, where a value beyond the range of Date would overflow its
  // integer count.
  if (end != pieces[0].c_str() + pieces[0].size() || errno != 0 || !std::isfinite(seconds) ||
      seconds < 0 || seconds >= latest) {
    return std::nullopt;
  }
  // Only plain decimal text counts ("1e3", "0x10", "inf" are not read as numbers here).
  for (const char c : pieces[0]) {
    if (!((c >= '0' && c <= '9') || c == '.')) return std::nullopt;
  }
  // A missing or malformed repeat count reads as 0 and leaves the record valid, so its window
  // still folds.
  std::int64_t repeats = 0;
  if (pieces.size() > 1) {
    const auto& piece = pieces[1];
    std::int64_t value = 0;
    const auto [stop, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error == std::errc{} && stop == piece.data() + piece.size()) repeats = value;
  }
  // Keeps a negative or huge number found in the file out of the sums made with it later.
  repeats = std::clamp<std::int64_t>(repeats, 0, most);
  const auto start = Date(std::chrono::duration_cast<Date::duration>(
      std::chrono::duration<double>(seconds)));
  return PlaceRecord{start, repeats};
}

void ExtensionFailureReports::setAppInfo(AppInfo info) {
  auto& slot = appInfoSlot();
  std::lock_guard guard(slot.lock);
  // Reports made from now on carry the new texts; files already written keep theirs.
  slot.info = std::move(info);
}

// Only names the folder; `keepAt` creates it when there is something to keep.
std::optional<std::filesystem::path> ExtensionFailureReports::folder() {
  const auto container = AppGroupContainer::container();
  if (!container) return std::nullopt;
  auto result = *container / "Library" / "Application Support" / "Extension failure reports";
  VELTO_POST(result.is_absolute(), "a folder on this device");
  return result;
}

bool ExtensionFailureReports::install(std::string_view surface) {
  if (!VELTO_PRE(!surface.empty() && characterCount(surface) <= maximumSurfaceLength,
                 "an extension by its name")) {
    return false;
  }
  const auto reports = folder();
  if (!reports) return false;
  // What a writer killed in an earlier run left: its temporary files once a minute old, a
  // compaction of the dropped counts cut short, and a report cut short while carrying them.
  const Date now = std::chrono::system_clock::now();
  failure_files::removeStaleTemporaries(*reports, now);
  failure_files::removeStaleTemporaries(*reports / std::string(placesFolder), now);
  DroppedFailures::finishCompactions(*reports);
  DroppedFailures::settleCarries(*reports);
  // The closure owns copies of the name and the folder: `surface` is a view whose text may be gone
  // by the time a violation arrives. It is installed last, after the tidying above.
  Contract::reportWhileRunning(
      [name = std::string(surface), where = *reports](const ContractViolation& violation,
                                                      ContractCounts counts) {
        return keep(violation, counts, name, where);
      });
  return true;
}

bool ExtensionFailureReports::keep(const ContractViolation& violation, ContractCounts counts,
                                   std::string_view surface, const std::filesystem::path& folder) {
  return keepAt({.violation = violation,
                 .counts = counts,
                 .surface = std::string(surface),
                 .folder = folder,
                 .now = std::chrono::system_clock::now()});
}

// Ends in one of three ways: folded into a fresh place record, counted as dropped when the folder
// is full, or written as a report. The order matters, since a fold needs no room and so works even
// with 20 reports waiting.
bool ExtensionFailureReports::keepAt(const ExtensionFailureKeepRequest& request) {
  const ContractViolation& violation = request.violation;
  const ContractCounts counts = request.counts;
  const std::string_view surface = request.surface;
  const std::filesystem::path& folder = request.folder;
  const Date now = request.now;
  const std::string place = violation.file() + ":" + std::to_string(violation.line());
  const auto places = folder / std::string(placesFolder);
  // Surface and kind are part of the key, so two extensions failing at the same line, or two kinds
  // of check there, fold separately.
  const auto record = places / placeKey(std::string(surface) + " " +
                                        std::string(rawValue(violation.kind())) + " " + place);
  const auto existing = readPlace(record);
  if (const int failure = failure_files::makeFolders(places); failure != 0) {
    logNotKept(failure);
    return false;
  }

  if (existing && !isStale(*existing, now)) {
    // A place record has room for repeats only, so dropped counts go to their own store first. If
    // that fails, the record is left untouched.
    if (!DroppedFailures::add(counts.dropped, folder)) return false;
    // The 1 is this violation itself: 4 repeats on record and 2 handed over make 7.
    const std::int64_t repeats = std::min(existing->repeats + counts.repeats + 1, most);
    // Keeps the old start, so the window does not slide. A place that fails without pause still
    // gets a new report about once an hour.
    if (const int failure = writePlace(record, existing->start, repeats); failure != 0) {
      logNotKept(failure);
      return false;
    }
    return true;
  }

  // Repeats of the closed window, to be carried by the report written below.
  const std::int64_t carried = existing ? existing->repeats : 0;
  std::vector<std::string> names;
  if (const int failure = listNames(folder, names); failure != 0) {
    logNotKept(failure);
    return false;
  }
  // The folder holds more than reports, such as the places folder, so only names ending in ".json"
  // count towards the limit.
  const auto reports = std::count_if(names.begin(), names.end(), [](const std::string& name) {
    return std::filesystem::path(name).extension() == ".json";
  });
  if (static_cast<std::size_t>(reports) >= maximumReports) {
    // This violation and its repeats are added to the dropped ones: 3 dropped and 2 repeats give
    // 6. The repeats in a stale place record are not added; they stay in that file for a later
    // report.
    return DroppedFailures::add(
        std::min(counts.dropped + counts.repeats + 1, most), folder);
  }

  {
    // Another process may be folding the same dropped counts into its report: hold the
    // count's lock from reading them to forgetting them.
    DroppedFailures::FolderLock lock(folder);
    // A compaction or a report cut short leaves counts in pending and claimed files: settle
    // those first, so the report carries each count once.
    if (lock.held()) {
      DroppedFailures::finishCompactions(folder, lock);
      DroppedFailures::settleCarries(folder, lock);
    }
    const auto waiting = DroppedFailures::waiting(folder);
    // No 1 is added here, unlike in the fold above, because the report itself stands for this
    // violation: 5 carried and 2 handed over give 7.
    const std::int64_t repeats = std::clamp<std::int64_t>(carried + counts.repeats, 0, most);
    const std::int64_t dropped =
        std::clamp<std::int64_t>(waiting.count + counts.dropped, 0, most);
    const auto report = makeReport(violation, surface, place, repeats, dropped, now);
    if (!report) return false;
    // The report appears and the counts it carries are forgotten in one step, so a kill
    // anywhere in between never carries them twice.
    if (const int failure =
            DroppedFailures::carry(folder, report->name, report->text, waiting.files);
        failure != 0) {
      logNotKept(failure);
      return false;
    }
  }
  // The report already stands at this point, so a failure to note the place is logged and the
  // violation still counts as kept.
  if (const int failure = notePlace(places, record, folder, now); failure != 0) {
    logNotKept(failure);
  }
  return true;
}

}  // namespace velto
