/*
 * Keeps responses on disk, one file per address, named by the SHA-256 of that address. A file is
 * one line of JSON with the address, status, version, headers and userInfo, then a newline and the
 * raw body; store writes this layout and cachedResponse reads it back. A read that goes wrong
 * counts as a miss, and store gives up without telling its caller. cachedResponse does not look at
 * age, so that question is left to isFresh. A store that wrote its file ends with trim, which
 * deletes the oldest files when the folder is over capacity.
 */
#include "client/people/picture_disk_cache.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>
#include <utility>

#include "client/core/http_request.h"
#include "client/core/private_files.h"
#include "client/core/sha256.h"
#include "client/telemetry/extension_failure_reports.h"
#include "client/telemetry/failure_files.h"

namespace velto {

namespace {

constexpr std::string_view kExtension = ".picture";

double secondsSince1970(Date moment) {
  return std::chrono::duration<double>(moment.time_since_epoch()).count();
}

std::optional<std::string> readFile(const std::filesystem::path& file) {
  auto read = private_files::readOwnFile(file, PictureDiskCache::maximumFileBytes);
  if (read.error != 0) return std::nullopt;
  return std::move(read.bytes);
}

}  // namespace

std::optional<std::string> PictureDiskEntry::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (sameHeaderName(key, name)) return value;
  }
  return std::nullopt;
}

bool PictureDiskEntry::isFresh(Date now) const {
  const auto at = userInfo["at"].number();
  if (!at || !std::isfinite(*at)) return false;
  // A missing or non-finite maxAge counts as 0, and then no age can pass the test below, so the
  // entry is stale.
  double lifetime = userInfo["maxAge"].number().value_or(0);
  if (!std::isfinite(lifetime)) lifetime = 0;
  const double age = secondsSince1970(now) - *at;
  // A negative age means the clock now reads earlier than when the entry was stamped; such an
  // entry is stale too. The upper bound is exclusive: with a maxAge of 60 under the cap, an age of
  // 59 is fresh and 60 is not.
  return age >= 0 && age < std::min(lifetime, PictureDiskCache::longestLifetime);
}

PictureDiskCache::PictureDiskCache(std::filesystem::path folder, std::int64_t capacity)
    : folder_(std::move(folder)), capacity_(capacity) {}

std::filesystem::path PictureDiskCache::fileOf(std::string_view url) const {
  return folder_ / (Sha256::hexOf(url) + std::string(kExtension));
}

std::optional<PictureDiskEntry> PictureDiskCache::cachedResponse(std::string_view url) const {
  const auto data = readFile(fileOf(url));
  if (!data) return std::nullopt;
  // The first newline ends the head, so the body may hold newlines of its own. This relies on the
  // encoded head containing none.
  const auto lineEnd = data->find('\n');
  if (lineEnd == std::string::npos || lineEnd > maximumHeadBytes) {
    return std::nullopt;
  }
  const auto head = JSONValue::tryParse(std::string_view(*data).substr(0, lineEnd));
  // The file name is only a hash, so the address inside the file must match as well; a head
  // without one is a miss.
  if (!head || (*head)["url"].string() != url) return std::nullopt;
  const auto status = (*head)["status"].intValue();
  const auto version = (*head)["version"].string();
  if (!status || !version) return std::nullopt;

  PictureDiskEntry entry;
  entry.status = static_cast<int>(*status);
  entry.version = std::string(*version);
  if (const auto* fields = (*head)["headers"].object()) {
    for (const auto& [name, value] : *fields) {
      if (const auto text = value.string()) entry.headers.emplace_back(name, std::string(*text));
    }
  }
  if (const auto info = (*head)["userInfo"].copy(); info && info->object() != nullptr) {
    entry.userInfo = *info;
  }
  entry.body = data->substr(lineEnd + 1);
  return entry;
}

void PictureDiskCache::store(std::string_view url, const PictureDiskEntry& entry) {
  JSONValue::Object fields;
  // When two headers have the same name, the later value replaces the earlier one.
  for (const auto& [name, value] : entry.headers) fields.insertOrAssign(name, JSONValue(value));
  const JSONValue head(JSONValue::Object{{"url", JSONValue(url)},
                                         {"status", JSONValue(entry.status)},
                                         {"version", JSONValue(entry.version)},
                                         {"headers", JSONValue(std::move(fields))},
                                         {"userInfo", entry.userInfo}});
  std::string data;
  // Encoding comes before the file work, so an entry that cannot be encoded leaves the file
  // already stored for this address as it was.
  try {
    data = head.encoded();
  } catch (const EncodingError&) {
    return;
  }
  data += '\n';
  data += entry.body;
  if (failure_files::makeFolders(folder_) != 0) return;
  if (failure_files::writeAtomically(fileOf(url), data) != 0) return;
  trim();
}

void PictureDiskCache::remove(std::string_view url) {
  std::error_code ignored;
  std::filesystem::remove(fileOf(url), ignored);
}

void PictureDiskCache::removeAll() {
  std::error_code error;
  // Paths are gathered first because deleting during the walk leaves it unspecified what the
  // iterator still sees. A folder that does not exist ends the loop at once.
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() == kExtension) files.push_back(it->path());
  }
  for (const auto& file : files) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
}

void PictureDiskCache::trim() const {
  struct Kept {
    std::filesystem::path file;
    std::filesystem::file_time_type written;
    std::int64_t size;
  };
  std::vector<Kept> kept;
  std::int64_t total = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() != kExtension) continue;
    std::error_code failed;
    const auto size = it->file_size(failed);
    const auto written = it->last_write_time(failed);
    if (failed) continue;
    kept.push_back(Kept{it->path(), written, static_cast<std::int64_t>(size)});
    total += static_cast<std::int64_t>(size);
  }
  if (total <= capacity_) return;
  // The order is by write time, and reading an entry here does not renew it, so the files stored
  // longest ago go first. With a capacity of 100 and sizes 50, 40 and 30 from oldest to newest,
  // the total of 120 drops to 70 after one deletion and the loop stops. A new file that is larger
  // than the capacity by itself is deleted too.
  std::sort(kept.begin(), kept.end(),
            [](const Kept& a, const Kept& b) { return a.written < b.written; });
  for (const auto& entry : kept) {
    if (total <= capacity_) break;
    std::error_code ignored;
    // Only a file that was really deleted lowers the total; otherwise the loop goes on to the next
    // oldest.
    if (std::filesystem::remove(entry.file, ignored)) total -= entry.size;
  }
}

}  // namespace velto
