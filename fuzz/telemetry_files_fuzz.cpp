// Arbitrary bytes as the telemetry's files read back from disk: the journey queue file
// (decoded as text, and loaded from its folder), the dropped-count folder (each line before
// the first empty one names a file, the rest is what every file holds, so a pending sum
// names what it replaces) and a failure report folder's place record (beside the files the
// lines name).
//
// The queue file: a decoded queue writes and decodes back to itself (its writer never fails
// for one) and prunes within its bound; loading the file gives what decoding and pruning
// give, and a file that does not decode is moved aside, never lost. The dropped counts: every
// count is 1 to the cap, the total is the capped sum of the counted files, finishing and
// settling touch nothing outside the folder, and one more addition counts. The place record
// reads within its bounds, and keeping a violation beside it always succeeds: a fresh record
// folds the repeat in, any other starts a report unless 20 wait, when it is only counted.
// Nothing may crash, throw or break a rule.
// The steps that cost most run for a steady share of the inputs (fuzz::costlyStep).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/clock.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/telemetry/dropped_failures.h"
#include "client/telemetry/extension_failure_reports.h"
#include "client/telemetry/journey_reporter.h"
#include "client/telemetry/journey_reporter_testing.h"
#include "contract/contract_counts.h"
#include "contract/contract_kind.h"
#include "contract/contract_violation.h"
#include "contract/raw_value.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace velto;
using fuzz::require;

// 2025-03-04T05:06:07Z: the reporter's clock, and the moment violations are kept at.
const Date kNow = Date(std::chrono::seconds(1741064767));

std::optional<JourneyReporter::Queue> decodedQueue(std::string_view bytes) {
  try {
    return StoredForm::decodeJSON<JourneyReporter::Queue>(bytes);
  } catch (const DecodingError&) {
    return std::nullopt;
  }
}

void checkQueue(std::string_view bytes) {
  static const bool clockSet = [] {
    journey_reporter_testing::setClock(std::make_shared<ManualClock>(kNow));
    return true;
  }();
  (void)clockSet;

  auto decoded = decodedQueue(bytes);
  if (decoded) {
    const std::string written = JourneyReporter::encodeQueue(*decoded);
    const auto back = decodedQueue(written);
    require(back && *back == *decoded);
    const auto before = decoded->outcomes.size();
    const auto dropped = decoded->dropped;
    require(JourneyReporter::prune(*decoded, kNow));
    require(decoded->outcomes.size() <= JourneyReporter::maximumOutcomes);
    const auto pruned = static_cast<std::int64_t>(before - decoded->outcomes.size());
    require(decoded->dropped - dropped == pruned);
    (void)JourneyReporter::encodeQueue(*decoded);
  }

  // The loader reads into a buffer of the file's largest size: one input in 64 loads.
  if (!fuzz::costlyStep(bytes, 64)) return;
  const auto folder = fuzz::scratchFolder() / "journey";
  const auto file = folder / JourneyReporter::fileName;
  auto aside = file;
  aside += ".unreadable";
  std::error_code ignored;
  std::filesystem::remove(aside, ignored);
  fuzz::writeFile(file, bytes);
  const auto loaded = JourneyReporter::loadQueue(folder);
  require(loaded.has_value());
  if (bytes.empty()) {
    require(*loaded == JourneyReporter::Queue{});
  } else if (decoded) {
    require(*loaded == *decoded);
  } else {
    require(*loaded == JourneyReporter::Queue{});
    std::error_code error;
    require(!std::filesystem::exists(file) &&
            std::filesystem::file_size(aside, error) == bytes.size());
  }
}

void checkWaiting(const std::filesystem::path& folder, const DroppedFailures::Waiting& waiting) {
  require(waiting.count >= 0 && waiting.count <= DroppedFailures::most);
  require(waiting.files.size() <= DroppedFailures::maximumFiles);
  std::int64_t sum = 0;
  for (const auto& file : waiting.files) {
    std::string name = file.filename().string();
    require(file.parent_path() == folder);
    // A compaction's pending sum (".<name><pendingExtension>") counts as the file it becomes.
    if (name.starts_with('.')) {
      const auto extension = DroppedFailures::pendingExtension;
      require(name.ends_with(extension));
      name = name.substr(1, name.size() - 1 - extension.size()) + ".dropped";
    }
    const auto count = DroppedFailures::countOf(name);
    require(count && *count >= 1 && *count <= DroppedFailures::most);
    sum = std::min(sum + *count, DroppedFailures::most);
  }
  require(sum == waiting.count);
}

void checkDropped(std::string_view bytes) {
  const auto cut = bytes.find("\n\n");
  const std::string_view names = bytes.substr(0, cut);
  const std::string_view content = cut == std::string_view::npos ? "" : bytes.substr(cut + 2);
  for (std::size_t at = 0; at <= names.size();) {
    auto end = names.find('\n', at);
    if (end == std::string_view::npos) end = names.size();
    if (const auto count = DroppedFailures::countOf(names.substr(at, end - at))) {
      require(*count >= 1 && *count <= DroppedFailures::most);
    }
    at = end + 1;
  }

  // The folder is rebuilt from the input: one input in 16.
  if (!fuzz::costlyStep(bytes, 16)) return;
  const auto root = fuzz::scratchFolder() / "dropped";
  const auto folder = root / "counts";
  // A counted file beside the folder, which nothing done inside the folder may touch.
  static const auto outside = [&] {
    const auto file = root / "0_1.dropped";
    fuzz::writeFile(file, "");
    return file;
  }();
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  fuzz::emptyFolder(folder);
  for (const auto& name : fuzz::fileNames(names)) fuzz::writeFile(folder / name, content);

  checkWaiting(folder, DroppedFailures::waiting(folder));
  (void)DroppedFailures::finishCompactions(folder);
  (void)DroppedFailures::settleCarries(folder);
  const auto settled = DroppedFailures::waiting(folder);
  checkWaiting(folder, settled);
  require(DroppedFailures::add(1, folder));
  const auto added = DroppedFailures::waiting(folder);
  checkWaiting(folder, added);
  require(added.count == std::min(settled.count + 1, DroppedFailures::most));
  require(std::filesystem::exists(outside));
}

void checkPlace(std::string_view bytes) {
  const auto folder = fuzz::scratchFolder() / "reports";
  const ContractViolation violation(ContractKind::precondition, "a rule", "VeltoClient/widget.cpp",
                                    12);
  const std::string surface = "widgets";
  const auto record = folder / std::string(ExtensionFailureReports::placesFolder) /
                      ExtensionFailureReports::placeKey(
                          surface + " " + std::string(rawValue(violation.kind())) + " " +
                          violation.file() + ":" + std::to_string(violation.line()));
  fuzz::writeFile(record, bytes);

  const auto read = ExtensionFailureReports::readPlace(record);
  if (read) {
    require(read->repeats >= 0 && read->repeats <= ExtensionFailureReports::most);
    require(read->start >= Date());
  }
  // Keeping a violation writes a report and its place: one input in 16. The report folder
  // then holds, besides the places, the empty files the input's lines name: reports,
  // counts or neither by their names alone.
  if (!fuzz::costlyStep(bytes, 16)) return;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::error_code ignored;
    if (entry.path().filename() != ExtensionFailureReports::placesFolder) {
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
  for (const auto& name : fuzz::fileNames(bytes, 24)) {
    if (name != ExtensionFailureReports::placesFolder) fuzz::writeFile(folder / name, "");
  }
  const auto reports = [&] {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const auto name = entry.path().filename();
      if (!name.string().starts_with('.') && name.extension() == ".json") ++count;
    }
    return count;
  };
  const std::size_t waiting = reports();

  const ContractCounts counts{2, 3};
  require(ExtensionFailureReports::keepAt({.violation = violation,
                                           .counts = counts,
                                           .surface = surface,
                                           .folder = folder,
                                           .now = kNow}));
  const auto after = ExtensionFailureReports::readPlace(record);
  const auto seconds = [](Date moment) {
    return std::chrono::duration<double>(moment.time_since_epoch()).count();
  };
  const bool fresh =
      read && std::fabs(seconds(kNow) - seconds(read->start)) <
                  static_cast<double>(ExtensionFailureReports::foldSeconds);
  if (fresh) {
    // Folded into the record, whatever waits.
    require(after && std::fabs(seconds(after->start) - seconds(read->start)) < 0.001);
    require(after->repeats ==
            std::min(read->repeats + counts.repeats + 1, ExtensionFailureReports::most));
    require(reports() == waiting);
  } else if (waiting >= ExtensionFailureReports::maximumReports) {
    // Only counted: no report and the record as it was.
    require(reports() == waiting);
    require(after.has_value() == read.has_value());
  } else {
    // One more report, and a fresh record from now.
    require(reports() == waiting + 1);
    require(after && after->repeats == 0);
    require(std::fabs(seconds(after->start) - seconds(kNow)) < 0.001);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::stopOnBrokenRules();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkQueue(bytes);
  checkDropped(bytes);
  checkPlace(bytes);
  return 0;
}
