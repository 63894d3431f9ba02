#include "client/telemetry/failure_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "client/core/random_uuid.h"

namespace velto::failure_files {

int makeFolders(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const auto& piece : folder) {
    partial /= piece;
    if (piece == "/" || piece.empty()) continue;
    if (::mkdir(partial.c_str(), 0700) == 0) continue;
    const int failure = errno;
    if (failure != EEXIST) return failure;
    struct stat info {};
    if (::stat(partial.c_str(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  }
  return 0;
}

int writeAtomically(const std::filesystem::path& file, std::string_view content) {
  const auto temporary =
      file.parent_path() / ("." + file.filename().string() + "." + randomUUID() + ".tmp");
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int failure = 0;
  std::size_t written = 0;
  while (failure == 0 && written < content.size()) {
    const ssize_t step = ::write(fd, content.data() + written, content.size() - written);
    if (step < 0) {
      if (errno != EINTR) failure = errno;
      continue;
    }
    written += static_cast<std::size_t>(step);
  }
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) failure = errno;
  if (failure != 0) ::unlink(temporary.c_str());
  return failure;
}

}  // namespace velto::failure_files
