// Failure reports of the app extensions: a contract violation in an extension running in
// production mode is kept as a small JSON file in the app-group container, for the host app
// to deliver with JourneyReporter::sendFailure. Repeats of one place within an hour fold into
// a place record; at most 20 report files and 50 place records are kept; whatever cannot be
// kept is counted as dropped (dropped_failures.h) and carried by the next kept report.
//
// Not the delivery (journey_reporter.h) and not the contract checks themselves.
#ifndef VELTO_CLIENT_TELEMETRY_EXTENSION_FAILURE_REPORTS_H_
#define VELTO_CLIENT_TELEMETRY_EXTENSION_FAILURE_REPORTS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/telemetry/extension_failure_keep_request.h"
#include "contract/contract_counts.h"
#include "contract/contract_violation.h"

namespace velto {

// Static operations. Never instantiated.
//
// Thread and process safety: the writer runs on the thread that hit the violation; several
// processes may share the folder. Report files have unique names and every file is written
// atomically; reading and forgetting the dropped counts for a report holds the dropped-count
// folder lock, so a count is carried by one report only. A report and the forgetting of the
// counts it carries happen in one step (DroppedFailures::carry): a writer killed at any
// point never has them counted twice.
struct ExtensionFailureReports {
  ExtensionFailureReports() = delete;

  static constexpr std::size_t maximumSurfaceLength = 40;
  static constexpr std::int64_t foldSeconds = 3600;
  static constexpr std::size_t maximumReports = 20;
  static constexpr std::size_t maximumPlaces = 50;
  // The start of a place record that is read (private_files::readOwnFileStart); the rest of
  // a longer record is never read.
  static constexpr std::size_t placeRecordBytes = 60;
  static constexpr std::int64_t most = 1'000'000'000;
  static constexpr std::string_view placesFolder = "Places";

  // The version texts a kept report carries ("appVersion", "build").
  struct AppInfo {
    std::optional<std::string> version;  // empty or none: "unknown"
    std::optional<std::string> build;    // none: the member is left out
  };

  // A place record: when the fold window began and the repeats folded since.
  struct PlaceRecord {
    Date start;
    std::int64_t repeats = 0;
  };

  // Installs the writer of `surface` ("widgets", "notification extension") as the contract
  // checks' report closure. Nothing is installed when the name is empty or longer than 40
  // characters (precondition "an extension by its name") or when there is no report folder.
  // Returns whether a writer was installed. Installing again replaces the writer. First
  // tidies what a killed writer left in the report folder and its places: temporary files
  // a minute old, a compaction of the dropped counts cut short, and the counts claimed by a
  // report cut short.
  static bool install(std::string_view surface);

  // The report folder: the app-group container, "Library", "Application Support",
  // "Extension failure reports"; none without a container. Postcondition "a folder on this
  // device".
  [[nodiscard]] static std::optional<std::filesystem::path> folder();

  // Keeps one violation at the current time (see keepAt).
  [[nodiscard]] static bool keep(const ContractViolation& violation, ContractCounts counts,
                                 std::string_view surface, const std::filesystem::path& folder);

  // Keeps one violation of `surface` (with the counts its report closure was handed) in
  // `folder` at `now`: folds it into a fresh place record (younger than an hour), or writes
  // a report carrying the stale record's repeats and the waiting dropped counts, or, with 20
  // reports waiting, counts it as dropped. Every member but `counts` is required. Returns
  // whether it was kept (written, folded, or counted). File errors are logged ("extension
  // failure report not kept: <errno>") and give false. A report's "stack" names the file of
  // each frame (the program or a library) without the folders it lies in.
  [[nodiscard]] static bool keepAt(const ExtensionFailureKeepRequest& request);

  // SHA-256 of the UTF-8 of `text` as 64 lower-case hexadecimal characters. Postcondition
  // "a digest in hex".
  [[nodiscard]] static std::string placeKey(std::string_view text);

  // The longest prefix of whole characters of `text` whose UTF-16 length is at most
  // `bound`. Precondition "a bound" (bound > 0), else the text unchanged. Postcondition "a
  // prefix within the bound".
  [[nodiscard]] static std::string cut(std::string_view text, std::size_t bound);

  // Reads the place record in `file`: none when unreadable (missing, a symbolic link, no
  // regular file), not UTF-8 in its first placeRecordBytes bytes, or its first piece is not
  // a finite decimal number of at least 0 that a Date can hold (seconds since 1970 before
  // the year 2262).
  [[nodiscard]] static std::optional<PlaceRecord> readPlace(const std::filesystem::path& file);

  // Replaces the version texts reports carry (default: the library's version, no build).
  static void setAppInfo(AppInfo info);
};

// Each byte of a SHA-256 digest as two lower-case hexadecimal characters, in order.
[[nodiscard]] std::vector<std::string> hexPairs(const std::array<unsigned char, 32>& digest);

}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_EXTENSION_FAILURE_REPORTS_H_
