#include "client/telemetry/dropped_failures.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <spdlog/logger.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "client/core/internal/logger.h"
#include "client/core/private_files.h"
#include "client/core/random_uuid.h"
#include "client/telemetry/dropped_failures_testing.h"
#include "client/telemetry/failure_files.h"
#include "contract/check.h"

namespace velto {
namespace {

// Hands each entry of `folder` to `visit` in listing order until it answers false or the
// listing fails. False when the folder cannot be listed at all.
template <typename Visit>
bool eachEntry(const std::filesystem::path& folder, Visit&& visit) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return false;
  for (auto entry = entries; entry != std::filesystem::directory_iterator();
       entry.increment(error)) {
    if (error || !visit(*entry)) break;
  }
  return true;
}

void logNotChanged(int error) {
  logger("failure-reports")->error("dropped failure count not changed: {}", error);
}

// The step after which a compaction stops, as a process killed there would (tests only).
std::atomic<int> stopAfterStep{0};

bool stopsAfter(int step) { return stopAfterStep.load(std::memory_order_relaxed) == step; }

// The step after which a carry stops, as a process killed there would (tests only).
std::atomic<int> stopCarryAfterStep{0};

bool carryStopsAfter(int step) {
  return stopCarryAfterStep.load(std::memory_order_relaxed) == step;
}

// A name that stays inside the folder and is not hidden.
bool isPlainName(std::string_view name) {
  return !name.empty() && !name.starts_with('.') && name.find('/') == std::string_view::npos;
}

// The hidden draft of the carrying file `name`: ".<name>.carrying".
std::string draftName(std::string_view name) {
  return std::string(".").append(name).append(DroppedFailures::draftExtension);
}

// The hidden name of the `index`-th count file (of `count`) claimed by the carrying file
// `name`: ".<name>.<index>_<count>.claimed".
std::string claimName(std::string_view name, std::size_t index, std::int64_t count) {
  return std::string(".")
      .append(name)
      .append(".")
      .append(std::to_string(index))
      .append("_")
      .append(std::to_string(count))
      .append(DroppedFailures::claimedExtension);
}

// What a claim's name says: the carrying file that claimed it and the count it holds.
struct Claim {
  std::string owner;
  std::int64_t count = 0;
};

// The claim named `name`; none for any other name.
std::optional<Claim> claimOf(std::string_view name) {
  const auto extension = DroppedFailures::claimedExtension;
  if (!name.starts_with('.') || !name.ends_with(extension)) return std::nullopt;
  const std::string_view stem = name.substr(1, name.size() - 1 - extension.size());
  const auto dot = stem.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view owner = stem.substr(0, dot);
  const std::string_view tail = stem.substr(dot + 1);  // "<index>_<count>"
  const auto cut = tail.find('_');
  if (cut == 0 || cut == std::string_view::npos || cut != tail.rfind('_')) return std::nullopt;
  if (!std::all_of(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(cut),
                   [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const auto count = DroppedFailures::countOf(std::string(tail) + ".dropped");
  if (!isPlainName(owner) || !count) return std::nullopt;
  return Claim{std::string(owner), *count};
}

// The carrying file whose draft is named `name`; none for any other name.
std::optional<std::string> draftOwner(std::string_view name) {
  const auto extension = DroppedFailures::draftExtension;
  if (!name.starts_with('.') || !name.ends_with(extension)) return std::nullopt;
  const std::string_view owner = name.substr(1, name.size() - 1 - extension.size());
  if (!isPlainName(owner)) return std::nullopt;
  return std::string(owner);
}

// The counted name a pending sum takes when it is finished: ".<id>_<n>.pending" gives
// "<id>_<n>.dropped"; none for any other name.
std::optional<std::string> finishedName(std::string_view pending) {
  const auto extension = DroppedFailures::pendingExtension;
  if (!pending.starts_with('.') || !pending.ends_with(extension)) return std::nullopt;
  std::string name(pending.substr(1, pending.size() - 1 - extension.size()));
  name += ".dropped";
  if (name.starts_with('.') || !DroppedFailures::countOf(name)) return std::nullopt;
  return name;
}

// The counted file names listed in a pending file, one per line; none when the file cannot
// be read or holds anything else.
std::optional<std::vector<std::string>> replacedNames(const std::filesystem::path& pending) {
  const auto read = private_files::readOwnFile(pending, DroppedFailures::maximumPendingBytes);
  if (read.error != 0) return std::nullopt;
  const std::string& text = read.bytes;
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find('\n', at);
    if (end == std::string::npos) return std::nullopt;  // every name ends its line
    std::string name = text.substr(at, end - at);
    if (name.empty() || name.starts_with('.') || name.find('/') != std::string::npos ||
        !DroppedFailures::countOf(name)) {
      return std::nullopt;
    }
    names.push_back(std::move(name));
    at = end + 1;
  }
  return names;
}

// Whether `name` is a pending sum (".<id>_<n>.pending").
bool isPending(std::string_view name) { return finishedName(name).has_value(); }

// Finishes the compaction whose pending sum is `pending`: removes the counted files it names
// (those still there) and renames it to `counted`. Returns 0, EINVAL when the pending file
// does not read (it is left as it is), or the errno of the rename (logged).
int finishPending(const std::filesystem::path& folder, const std::filesystem::path& pending,
                  const std::string& counted) {
  const auto names = replacedNames(pending);
  if (!names) return EINVAL;
  for (const auto& name : *names) {
    if (::unlink((folder / name).c_str()) != 0 && errno != ENOENT) logNotChanged(errno);
  }
  if (::rename(pending.c_str(), (folder / counted).c_str()) != 0) {
    const int failure = errno;
    logNotChanged(failure);
    return failure;
  }
  return 0;
}

// Whether `name` is a temporary file of this writer's atomic writes: the temporary of a
// count file, of a pending sum or of a carrying file's draft.
bool isCountTemporary(std::string_view name) {
  constexpr std::size_t tail = 1 + 36 + 4;  // "." + UUID + ".tmp"
  if (!failure_files::isTemporary(name)) return false;
  const std::string_view target = name.substr(1, name.size() - 1 - tail);
  return (!target.starts_with('.') && DroppedFailures::countOf(target)) || isPending(target) ||
         draftOwner(target).has_value();
}

// Replaces `files` by one counted file of `value`, crash-safe (see the header). Under the
// folder lock. Returns whether the sum now counts.
bool compact(const std::filesystem::path& folder, std::int64_t value,
             const std::vector<std::filesystem::path>& files) {
  const std::string stem = randomUUID() + "_" + std::to_string(value);
  const auto pending =
      folder / ("." + stem + std::string(DroppedFailures::pendingExtension));
  std::string names;
  for (const auto& file : files) names += file.filename().string() + "\n";
  if (const int failure = failure_files::writeAtomically(pending, names); failure != 0) {
    logNotChanged(failure);
    return false;
  }
  if (stopsAfter(1)) return true;
  int step = 1;
  for (const auto& file : files) {
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) logNotChanged(errno);
    if (stopsAfter(++step)) return true;
  }
  const auto counted = folder / (stem + ".dropped");
  if (::rename(pending.c_str(), counted.c_str()) != 0) {
    // The old files are gone; the pending sum counts once a later finish renames it.
    logNotChanged(errno);
    return false;
  }
  return true;
}

}  // namespace

namespace dropped_failures_testing {

void stopCompactionAfter(std::optional<int> step) { stopAfterStep.store(step.value_or(0)); }

void stopCarryAfter(std::optional<int> step) { stopCarryAfterStep.store(step.value_or(0)); }

}  // namespace dropped_failures_testing

DroppedFailures::FolderLock::FolderLock(const std::filesystem::path& folder) {
  if (failure_files::makeFolders(folder) != 0) return;
  const auto file = folder / std::string(lockName);
  // opened here: the lock file, locked, never read.
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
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
  // A compaction cut short left its sum pending and some of the files it replaces: the sum
  // counts in their place (and in place of the name it takes once finished), so the count
  // never reads low meanwhile.
  std::set<std::string> replaced;
  const bool listed = eachEntry(folder, [&](const std::filesystem::directory_entry& entry) {
    if (found.files.size() >= maximumFiles) return false;
    const auto counted = finishedName(entry.path().filename().string());
    if (!counted) return true;
    const auto names = replacedNames(entry.path());
    if (!names) return true;  // not read: left out, like its files' names
    replaced.insert(names->begin(), names->end());
    replaced.insert(*counted);
    found.count = std::min(found.count + *countOf(*counted), most);
    found.files.push_back(entry.path());
    return true;
  });
  if (!listed) return found;
  eachEntry(folder, [&](const std::filesystem::directory_entry& entry) {
    if (found.files.size() >= maximumFiles) return false;
    const std::string name = entry.path().filename().string();
    if (name.starts_with('.') || replaced.contains(name)) return true;
    if (const auto value = countOf(name)) {
      found.count = std::min(found.count + *value, most);
      found.files.push_back(entry.path());
    }
    return true;
  });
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
    // every file is summed by one compaction only, after finishing one cut short.
    lock.emplace(folder);
    if (lock->held()) finishCompactions(folder, *lock);
    read = waiting(folder);
  }
  // A pending sum that could not be finished stays as it is: a compaction names counted
  // files only.
  const bool compacting =
      read.files.size() >= compactFrom &&
      std::none_of(read.files.begin(), read.files.end(),
                   [](const auto& file) { return isPending(file.filename().string()); });
  const std::int64_t value = compacting ? std::min(count + read.count, most) : count;

  if (const int failure = failure_files::makeFolders(folder); failure != 0) {
    logNotChanged(failure);
    return false;
  }
  if (compacting) return compact(folder, value, read.files);
  const auto file = folder / (randomUUID() + "_" + std::to_string(value) + ".dropped");
  if (const int failure = failure_files::writeAtomically(file, ""); failure != 0) {
    logNotChanged(failure);
    return false;
  }
  return true;
}

std::size_t DroppedFailures::finishCompactions(const std::filesystem::path& folder) {
  if (!VELTO_PRE(folder.is_absolute(), "a folder on this device")) return 0;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return 0;
  // A write killed before its rename left its temporary file behind.
  private_files::removeStaleTemporaries(folder, isCountTemporary,
                                        std::chrono::system_clock::now(),
                                        private_files::smallFileStaleAfter);
  const FolderLock lock(folder);
  if (!lock.held()) return 0;
  return finishCompactions(folder, lock);
}

std::size_t DroppedFailures::finishCompactions(const std::filesystem::path& folder,
                                               const FolderLock&) {
  std::vector<std::pair<std::filesystem::path, std::string>> pending;
  const bool listed = eachEntry(folder, [&](const std::filesystem::directory_entry& entry) {
    if (auto name = finishedName(entry.path().filename().string())) {
      pending.emplace_back(entry.path(), std::move(*name));
    }
    return true;
  });
  if (!listed) return 0;
  std::size_t finished = 0;
  for (const auto& [file, counted] : pending) {
    if (finishPending(folder, file, counted) == 0) ++finished;
  }
  return finished;
}

int DroppedFailures::carry(const std::filesystem::path& folder, std::string_view name,
                           std::string_view content,
                           const std::vector<std::filesystem::path>& carried) {
  if (!isPlainName(name)) return EINVAL;
  const auto file = folder / std::string(name);
  if (carried.empty()) return failure_files::writeAtomically(file, content);

  const auto draft = folder / draftName(name);
  if (const int failure = failure_files::writeAtomically(draft, content); failure != 0) {
    return failure;
  }
  if (carryStopsAfter(1)) return 0;
  int step = 1;
  std::vector<std::filesystem::path> claims;
  std::vector<std::filesystem::path> sources;  // the counted file each claim was
  int failure = 0;
  for (std::size_t index = 0; index < carried.size(); ++index) {
    std::filesystem::path source = carried[index];
    if (const auto counted = finishedName(source.filename().string())) {
      // A pending sum `waiting` read: finished first (unless a finish got there), so that
      // what is claimed is its counted file.
      std::error_code error;
      if (std::filesystem::exists(std::filesystem::symlink_status(source, error))) {
        failure = finishPending(folder, source, *counted);
        if (failure != 0) break;
      }
      source = folder / *counted;
    }
    const auto count = countOf(source.filename().string());
    if (!count) {
      failure = EINVAL;
      break;
    }
    auto claimed = folder / claimName(name, index, *count);
    if (::rename(source.c_str(), claimed.c_str()) != 0) {
      failure = errno;
      break;
    }
    claims.push_back(std::move(claimed));
    sources.push_back(std::move(source));
    if (carryStopsAfter(++step)) return 0;
  }
  if (failure == 0 && ::rename(draft.c_str(), file.c_str()) != 0) failure = errno;
  if (failure != 0) {
    // Not carried: the claims count again under their own names, and the draft goes once
    // none is left behind (a later settling returns those).
    bool returned = true;
    for (std::size_t index = 0; index < claims.size(); ++index) {
      if (::rename(claims[index].c_str(), sources[index].c_str()) != 0) {
        logNotChanged(errno);
        returned = false;
      }
    }
    if (returned) (void)::unlink(draft.c_str());
    return failure;
  }
  if (carryStopsAfter(++step)) return 0;
  for (const auto& claimed : claims) {
    if (::unlink(claimed.c_str()) != 0 && errno != ENOENT) logNotChanged(errno);
    if (carryStopsAfter(++step)) return 0;
  }
  return 0;
}

std::size_t DroppedFailures::settleCarries(const std::filesystem::path& folder) {
  if (!VELTO_PRE(folder.is_absolute(), "a folder on this device")) return 0;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return 0;
  const FolderLock lock(folder);
  if (!lock.held()) return 0;
  return settleCarries(folder, lock);
}

std::size_t DroppedFailures::settleCarries(const std::filesystem::path& folder,
                                           const FolderLock&) {
  std::set<std::string> drafts;
  std::vector<std::pair<std::filesystem::path, Claim>> claims;
  const bool listed = eachEntry(folder, [&](const std::filesystem::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    if (auto owner = draftOwner(name)) {
      drafts.insert(std::move(*owner));
    } else if (auto claim = claimOf(name)) {
      claims.emplace_back(entry.path(), std::move(*claim));
    }
    return true;
  });
  if (!listed) return 0;
  std::size_t settled = 0;
  std::set<std::string> unfinished;  // drafts with a claim that could not be returned
  for (const auto& [claimed, claim] : claims) {
    if (drafts.contains(claim.owner)) {
      // The draft never appeared under its name: the count was not carried.
      const auto counted =
          folder / (randomUUID() + "_" + std::to_string(claim.count) + ".dropped");
      if (::rename(claimed.c_str(), counted.c_str()) != 0) {
        logNotChanged(errno);
        unfinished.insert(claim.owner);
        continue;
      }
    } else if (::unlink(claimed.c_str()) != 0 && errno != ENOENT) {
      logNotChanged(errno);
      continue;
    }
    ++settled;
  }
  for (const auto& owner : drafts) {
    if (unfinished.contains(owner)) continue;
    if (::unlink((folder / draftName(owner)).c_str()) != 0 && errno != ENOENT) {
      logNotChanged(errno);
    }
  }
  return settled;
}

void DroppedFailures::forget(const std::vector<std::filesystem::path>& files) {
  for (const auto& file : files) {
    if (const auto counted = finishedName(file.filename().string())) {
      // A pending sum: the files it names go first, then the sum, or the counted file it
      // became when a finish got there first.
      const auto folder = file.parent_path();
      if (const auto names = replacedNames(file)) {
        for (const auto& name : *names) {
          if (::unlink((folder / name).c_str()) != 0 && errno != ENOENT) logNotChanged(errno);
        }
      }
      if (::unlink(file.c_str()) == 0) continue;
      if (errno != ENOENT || ::unlink((folder / *counted).c_str()) != 0) logNotChanged(errno);
      continue;
    }
    if (::unlink(file.c_str()) != 0) logNotChanged(errno);
  }
}

}  // namespace velto
