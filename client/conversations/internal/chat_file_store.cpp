/*
 * Writes a new file under a temporary name in its destination folder and gives it the final name
 * only after its bytes are flushed. The constructor opens the descriptor, append() writes through
 * it and commit() closes it, so every append must come before the commit. Failures surface as
 * std::system_error carrying the errno.
 */
#include "client/conversations/internal/chat_file_store.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "client/core/private_files.h"

namespace velto::conversations_internal {

namespace {

constexpr std::string_view kTemporaryPrefix = ".velto-part-";

[[noreturn]] void throwErrno(int error, const char* what) {
  throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

PrivateFileWriter::PrivateFileWriter(const std::filesystem::path& folder) : folder_(folder) {
  // mkostemp fills in the X's in place, so the pattern must be a mutable string.
  std::string pattern = (folder / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) throwErrno(errno, "temporary file");
  temporary_ = pattern;
}

PrivateFileWriter::~PrivateFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  // A commit that throws leaves committed_ false, so the temporary file is still removed here.
  if (!committed_) ::unlink(temporary_.c_str());
}

void PrivateFileWriter::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throwErrno(errno, "write");
    }
    // A write may take fewer bytes than offered: if 6 of 10 go out, the loop offers the other 4.
    bytes.remove_prefix(static_cast<std::size_t>(written));
    size_ += static_cast<std::uint64_t>(written);
  }
}

void PrivateFileWriter::commit(std::string_view name) {
  if (::fsync(fd_) != 0) throwErrno(errno, "fsync");
  const int closed = ::close(fd_);
  // Cleared before the result is checked, so the destructor can't close the same descriptor number
  // twice.
  fd_ = -1;
  if (closed != 0) throwErrno(errno, "close");
  const std::filesystem::path target = folder_ / std::string(name);
  // Never replaces a file: a name that is taken is a failure, not an overwrite.
  if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    throwErrno(errno, "rename");
  }
  committed_ = true;
}

bool PrivateFileWriter::isTemporaryName(std::string_view name) {
  return private_files::isMkstempName(name, kTemporaryPrefix);
}

void makePrivateFolders(const std::filesystem::path& folder) {
  if (const int error = private_files::makeFolders(folder); error != 0) {
    throwErrno(error, "folder");
  }
}

void makeNewPrivateFolder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0) throwErrno(errno, "folder");
}

}  // namespace velto::conversations_internal
