// The client's own folders and the leftovers of its file writers: every folder the client
// creates is private to the user (mode 0700), and the temporary file of a writer that was
// killed before its rename is removed by the next start once it is old enough that no live
// writer owns it.
//
// Not a file writer: each owner keeps its own atomic write (temporary file, sync, rename)
// and says which names are its temporary files. It only gives them the two loops every
// writer and reader of a small file needs, writeAll and readAtMost, the owner of a
// descriptor that closes it, FileDescriptor, and the one reader of a file of ours read back
// from disk, readOwnFile.
#ifndef VELTO_CLIENT_CORE_PRIVATE_FILES_H_
#define VELTO_CLIENT_CORE_PRIVATE_FILES_H_

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "client/core/date.h"

namespace velto::private_files {

// How old a temporary file must be before a start removes it: no live writer takes this
// long between creating its temporary file and renaming it.
inline constexpr std::chrono::hours staleAfter{1};

// The same for the writers of small files (defaults, queues, counts and reports of a few
// kilobytes, written and synced at once), so that a writer killed again and again leaves no
// more than a minute's worth behind.
inline constexpr std::chrono::minutes smallFileStaleAfter{1};

// Creates `folder` and every missing folder above it, each with mode 0700; folders that
// exist are kept as they are. Returns 0, or the errno of the first failure (ENOTDIR when a
// part of the path is not a folder).
[[nodiscard]] int makeFolders(const std::filesystem::path& folder);

// Removes the regular files directly in `folder` whose names `isTemporary` accepts and
// whose last change lies `olderThan` or more before `now`. Symbolic links, folders and
// younger files are left alone; a folder that cannot be listed and files that cannot be
// removed (or are gone already) are passed over. Returns how many files were removed.
std::size_t removeStaleTemporaries(const std::filesystem::path& folder,
                                   const std::function<bool(std::string_view)>& isTemporary,
                                   Date now, std::chrono::seconds olderThan = staleAfter);

// An open file descriptor, closed when it goes (which also drops a flock held on it), on
// every path out of the scope that holds it, a throw included.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  [[nodiscard]] int get() const noexcept { return fd_; }
  [[nodiscard]] bool valid() const noexcept { return fd_ >= 0; }
  // Closes now; whether the close succeeded (a failed close may mean lost data).
  [[nodiscard]] bool close() noexcept;

 private:
  int fd_;
};

// Writes all of `bytes` to the open file `fd`, going on after partial writes and
// interrupted calls. Returns 0, or the errno of the write that failed.
[[nodiscard]] int writeAll(int fd, std::string_view bytes);

// What readAtMost read from a file: its bytes, or the reason it gave none.
struct BoundedRead {
  std::string bytes;  // the whole file when `error` is 0; empty otherwise
  int error = 0;      // 0, EFBIG for a file of more than the bound, or a failed read's errno
};

// Reads the open file `fd` from where it stands to its end, going on after partial and
// interrupted reads, in pieces, so that memory follows the file and not the bound. Stops one
// byte past `most`: a longer file gives EFBIG and no bytes.
[[nodiscard]] BoundedRead readAtMost(int fd, std::size_t most);

// Reads back the whole of a file of ours (a defaults file, a queue, a report, a cache entry,
// a stored secret, an information file): opened without following a symbolic link in its
// last part and without waiting for a writer, read only when it is a regular file, and only
// up to `most` bytes, in pieces, so that memory follows the file and not the bound. Ends at
// once whatever stands at `file`; `error` tells why there are no bytes, for a log line that
// never quotes the content:
//   ENOENT      nothing there (or another errno of open, such as EACCES or ENOTDIR)
//   ELOOP       a symbolic link
//   EISDIR      a folder
//   ENXIO       anything else that is not a regular file: a FIFO, a device, a socket
//   EFBIG       a regular file of more than `most` bytes
// or the errno of a failed read. The kernel's files under /proc and /sys, which are regular
// files and no links in their last part, read the same way.
[[nodiscard]] BoundedRead readOwnFile(const std::filesystem::path& file, std::size_t most);

// The first `most` bytes of a file of ours, for a record of which only a fixed start is
// ever read: opened and refused as readOwnFile, but a longer file is cut, not refused.
[[nodiscard]] BoundedRead readOwnFileStart(const std::filesystem::path& file, std::size_t most);

// Reads a file that someone else keeps (the kernel's files under /proc and /sys, the user's
// settings, a CA file the host application names) as readOwnFile does, except that a
// symbolic link is followed: such files are often links into another folder.
[[nodiscard]] BoundedRead readFollowingLinks(const std::filesystem::path& file, std::size_t most);

// Whether `name` is what mkstemp makes of `prefix` followed by "XXXXXX": the prefix and six
// ASCII letters or digits.
[[nodiscard]] bool isMkstempName(std::string_view name, std::string_view prefix);

}  // namespace velto::private_files

#endif  // VELTO_CLIENT_CORE_PRIVATE_FILES_H_
