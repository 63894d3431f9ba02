/*
 * File helpers directly over POSIX calls: making folders, clearing old temporaries, writing whole
 * buffers and reading with a bound. Most failures come back as errno values, with 0 for success.
 * The three public readers differ only in the choices they pass to readChecked, which opens the
 * file, checks what was opened and then reads.
 */
#include "client/core/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace velto::private_files {

// Makes each missing level from the top: "/a/b" tries "/a", then "/a/b". Mode 0700 applies only to
// folders made here; existing ones keep theirs.
int makeFolders(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const auto& piece : folder) {
    partial /= piece;
    if (piece == "/" || piece.empty()) continue;
    if (::mkdir(partial.c_str(), 0700) == 0) continue;
    const int failure = errno;
    if (failure != EEXIST) return failure;
    struct stat info {};
    // EEXIST also comes back for a plain file, so the kind is checked. stat follows links, so a
    // link to a folder is accepted.
    if (::stat(partial.c_str(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  }
  return 0;
}

std::size_t removeStaleTemporaries(const std::filesystem::path& folder,
                                   const std::function<bool(std::string_view)>& isTemporary,
                                   Date now, std::chrono::seconds olderThan) {
  const auto cutoff = std::chrono::duration_cast<std::chrono::nanoseconds>(
      (now - olderThan).time_since_epoch());
  std::size_t removed = 0;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return 0;
  for (auto entry = entries; entry != std::filesystem::directory_iterator();
       entry.increment(error)) {
    if (error) break;
    const std::string name = entry->path().filename().string();
    if (!isTemporary(name)) continue;
    struct stat info {};
    // lstat judges a link itself, not its target, so links are skipped along with folders.
    if (::lstat(entry->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    const auto changed = std::chrono::seconds(info.st_mtim.tv_sec) +
                         std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    // With `now` at 1000 s and `olderThan` 600 s the cutoff is 400 s: a file changed at 400 s
    // goes, one changed half a second later stays.
    if (changed > cutoff) continue;
    if (::unlink(entry->path().c_str()) == 0) ++removed;
  }
  return removed;
}

bool isMkstempName(std::string_view name, std::string_view prefix) {
  // Exactly six characters must follow the prefix: for "tmp-", "tmp-a1B2c3" matches and
  // "tmp-a1B2c" does not.
  if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
  for (const char c : name.substr(prefix.size())) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain) return false;
  }
  return true;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileDescriptor::close() noexcept {
  // Cleared before the call, so the destructor never closes the same number again, even when this
  // close reports a failure. With nothing open the result is true.
  const int fd = std::exchange(fd_, -1);
  return fd < 0 || ::close(fd) == 0;
}

int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write may take only part: after 4 of 10 bytes the loop goes on with the other 6. On an
    // error the bytes already written stay in the file.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

BoundedRead readAtMost(int fd, std::size_t most) {
  BoundedRead read;
  char piece[16384];
  for (;;) {
    const ssize_t got = ::read(fd, piece, sizeof piece);
    if (got < 0) {
      if (errno == EINTR) continue;
      return {{}, errno};
    }
    if (got == 0) return read;
    // The bytes held never exceed `most`, so the subtraction cannot wrap. With `most` 4096 and
    // 4000 held, 96 more fit and 97 give EFBIG with no bytes at all.
    if (static_cast<std::size_t>(got) > most - read.bytes.size()) return {{}, EFBIG};
    read.bytes.append(piece, static_cast<std::size_t>(got));
  }
}

namespace {

// Concerns the last piece of the path only: O_NOFOLLOW does not stop links in the folders above
// it.
enum class Links { refused, followed };
// What happens to a file longer than `most`: an EFBIG error, or its first `most` bytes.
enum class Past { refused, cut };

BoundedRead readChecked(const std::filesystem::path& file, std::size_t most, Links links,
                        Past past) {
  // O_NONBLOCK makes the open of a FIFO return at once instead of waiting for a writer; it
  // changes nothing for the regular file that is read after the check. The size fstat gives
  // is not trusted as a bound (a /proc file says 0, a /sys file a page): the read counts.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                    (links == Links::refused ? O_NOFOLLOW : 0);
  // Held by its owner, so that a read whose string cannot grow (and throws) closes it too.
  const FileDescriptor owner(::open(file.c_str(), flags));
  if (!owner.valid()) return {{}, errno};
  const int fd = owner.get();
  struct stat info {};
  BoundedRead read;
  // Asks about the open descriptor, not the path, so the file checked is the file read even if the
  // path is replaced meanwhile.
  if (::fstat(fd, &info) != 0) {
    read.error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    read.error = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    read.error = ENXIO;
  } else if (past == Past::refused) {
    read = readAtMost(fd, most);
  } else {
    // Takes the full `most` bytes of memory up front, whatever the file's length, and shrinks to
    // what arrived.
    read.bytes.resize(most);
    std::size_t got = 0;
    while (got < most) {
      const ssize_t n = ::read(fd, read.bytes.data() + got, most - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // Drops the partial bytes and sets the error, which also skips the resize below.
        read = {{}, errno};
        break;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (read.error == 0) read.bytes.resize(got);
  }
  return read;
}

}  // namespace

BoundedRead readOwnFile(const std::filesystem::path& file, std::size_t most) {
  return readChecked(file, most, Links::refused, Past::refused);
}

BoundedRead readOwnFileStart(const std::filesystem::path& file, std::size_t most) {
  return readChecked(file, most, Links::refused, Past::cut);
}

BoundedRead readFollowingLinks(const std::filesystem::path& file, std::size_t most) {
  return readChecked(file, most, Links::followed, Past::refused);
}

}  // namespace velto::private_files
