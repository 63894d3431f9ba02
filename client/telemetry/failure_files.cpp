/*
 * Writes small files so that a reader finds either the old content or the complete new one, by
 * filling a hidden temporary file and renaming it over the target. The temporary names follow one
 * pattern, which `isTemporary` recognises so that stale leftovers can be removed; the two must
 * change together.
 */
#include "client/telemetry/failure_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "client/core/id_checks.h"
#include "client/core/private_files.h"
#include "client/core/random_uuid.h"

namespace velto::failure_files {

int makeFolders(const std::filesystem::path& folder) { return private_files::makeFolders(folder); }

bool isTemporary(std::string_view name) {
  constexpr std::string_view tail = ".tmp";
  constexpr std::size_t uuidLength = 36;
  // "." + at least one character of the target + "." + the UUID + ".tmp"
  if (name.size() < 3 + uuidLength + tail.size()) return false;
  if (!name.starts_with('.') || !name.ends_with(tail)) return false;
  const std::string_view rest = name.substr(0, name.size() - tail.size());
  return rest[rest.size() - uuidLength - 1] == '.' &&
         isUUIDString(rest.substr(rest.size() - uuidLength));
}

std::size_t removeStaleTemporaries(const std::filesystem::path& folder, Date now) {
  return private_files::removeStaleTemporaries(folder, isTemporary, now,
                                               private_files::smallFileStaleAfter);
}

int writeAtomically(const std::filesystem::path& file, std::string_view content) {
  // The temporary file lies beside the target because a rename is atomic only within one file
  // system.
  const auto temporary = file.parent_path() / std::string(".")
                                                  .append(file.filename().string())
                                                  .append(".")
                                                  .append(randomUUID())
                                                  .append(".tmp");
  // opened here: a new temporary file, written.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int failure = 0;
  std::size_t written = 0;
  // A write may take only part of the bytes, so the loop goes on from `written`. An interrupted
  // call leaves `written` as it was and is tried again.
  while (failure == 0 && written < content.size()) {
    const ssize_t step = ::write(fd, content.data() + written, content.size() - written);
    if (step < 0) {
      if (errno != EINTR) failure = errno;
      continue;
    }
    written += static_cast<std::size_t>(step);
  }
  // Synced before the rename, so that after a power loss the new name does not stand for content
  // that had not reached the disk.
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  // Closed even after a failure, so the descriptor does not leak; the first error is the one
  // reported.
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) failure = errno;
  if (failure != 0) ::unlink(temporary.c_str());
  return failure;
}

}  // namespace velto::failure_files
