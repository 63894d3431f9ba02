#include "client/telemetry/dropped_failures.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <spdlog/logger.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>

#include "client/core/log.h"
#include "client/core/random_uuid.h"
#include "client/telemetry/failure_files.h"
#include "contract/check.h"

namespace velto {
namespace {

void logNotChanged(int error) {
  logger("failure-reports")->error("dropped failure count not changed: {}", error);
}

}  // namespace

DroppedFailures::FolderLock::FolderLock(const std::filesystem::path& folder) {
  if (failure_files::makeFolders(folder) != 0) return;
  const auto file = folder / std::string(lockName);
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return;
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    ::close(fd_);
    fd_ = -1;
    return;
  }
}

DroppedFailures::FolderLock::~FolderLock() {
  if (fd_ >= 0) {
    (void)::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
}

std::optional<std::int64_t> DroppedFailures::countOf(std::string_view fileName) {
  constexpr std::string_view extension = ".dropped";
  if (!fileName.ends_with(extension)) return std::nullopt;
  std::string_view stem = fileName.substr(0, fileName.size() - extension.size());
  if (const auto cut = stem.rfind('_'); cut != std::string_view::npos) stem = stem.substr(cut + 1);
  if (stem.empty() || stem.size() > 12) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(stem.data(), stem.data() + stem.size(), value);
  if (error != std::errc{} || end != stem.data() + stem.size()) return std::nullopt;
  if (value < 1 || value > most) return std::nullopt;
  return value;
}

DroppedFailures::Waiting DroppedFailures::waiting(const std::filesystem::path& folder) {
  Waiting found;
  if (!VELTO_PRE(folder.is_absolute(), "a folder on this device")) return found;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return found;
  for (auto entry = entries; entry != std::filesystem::directory_iterator();
       entry.increment(error)) {
    if (error) break;
    if (found.files.size() >= maximumFiles) break;
    const std::string name = entry->path().filename().string();
    if (name.starts_with('.')) continue;
    const auto value = countOf(name);
    if (!value) continue;
    found.count = std::min(found.count + *value, most);
    found.files.push_back(entry->path());
  }
  return found;
}

bool DroppedFailures::add(std::int64_t count, const std::filesystem::path& folder) {
  if (!VELTO_PRE(count >= 0 && folder.is_absolute(), "a count, and a folder on this device")) {
    return false;
  }
  if (count == 0) return true;
  count = std::min(count, most);

  Waiting read = waiting(folder);
  std::optional<FolderLock> lock;
  if (read.files.size() >= compactFrom) {
    // Another process may be compacting the same files: read again under the lock so that
    // every file is summed by one compaction only.
    lock.emplace(folder);
    read = waiting(folder);
  }
  const bool compact = read.files.size() >= compactFrom;
  const std::int64_t value = compact ? std::min(count + read.count, most) : count;

  if (const int failure = failure_files::makeFolders(folder); failure != 0) {
    logNotChanged(failure);
    return false;
  }
  const auto file = folder / (randomUUID() + "_" + std::to_string(value) + ".dropped");
  if (const int failure = failure_files::writeAtomically(file, ""); failure != 0) {
    logNotChanged(failure);
    return false;
  }
  if (compact) forget(read.files);
  return true;
}

void DroppedFailures::forget(const std::vector<std::filesystem::path>& files) {
  for (const auto& file : files) {
    if (::unlink(file.c_str()) != 0) logNotChanged(errno);
  }
}

}  // namespace velto
