// StandardOutput: the standard output of the four programs (the helper tools and the
// extensions' host programs), every write checked and the descriptor closed before exit, so
// that a full disk, a closed descriptor or a reader that went away ends in an exit status
// and one line on standard error instead of a silent success.
//
// Not for standard error, which has nowhere to report its own failure, nor for what the
// programs print: each writes its own lines through it. Header only, over the library's
// writeAll (client/core/private_files.cpp, which the helper tools compile in on its own), so
// a helper tool still links nothing of the library.
#ifndef VELTO_TOOLS_COMMON_STANDARD_OUTPUT_H_
#define VELTO_TOOLS_COMMON_STANDARD_OUTPUT_H_

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "client/core/private_files.h"

namespace velto {

// The exit status for standard output that could not be written or closed (EX_IOERR of
// <sysexits.h>).
inline constexpr int kExitOutputFailed = 74;

// The program's standard output, descriptor 1. Make one first thing in main, before
// anything is opened or written, and end with finish() (or close()).
//
// Thread safety: one thread writes. Not copyable.
class StandardOutput {
 public:
  // Ignores SIGPIPE for the whole process, so that a write to a pipe whose reader left fails
  // with EPIPE and ends the program through finish() (or its own check) instead of killing
  // it. Ignoring is kept across exec: a program that starts another gives it SIGPIPE back at
  // its default (POSIX_SPAWN_SETSIGDEF).
  //
  // Keeps descriptors 1 and 2 taken: one that is closed gets /dev/null opened for reading
  // only, so that no file or socket opened later lands on it and takes the program's lines,
  // while a write to a closed standard output still fails (EBADF) as it would have.
  // Descriptor 0 is left as it is.
  StandardOutput() noexcept {
    std::signal(SIGPIPE, SIG_IGN);
    hold(STDOUT_FILENO);
    hold(STDERR_FILENO);
  }
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  // Writes all of `bytes`, going on after partial and interrupted writes. A failure is kept,
  // not returned: after the first one nothing more is written, and finish() reports it. A
  // non-blocking descriptor that is full fails with EAGAIN.
  void write(std::string_view bytes) noexcept {
    if (error_ == 0) error_ = private_files::writeAll(STDOUT_FILENO, bytes);
  }

  // Whether every write so far succeeded, for a program that stops at the first failure.
  [[nodiscard]] bool ok() const noexcept { return error_ == 0; }

  // Closes standard output, once. Returns 0 when every write and the close succeeded, else
  // the errno of the first failure.
  [[nodiscard]] int close() noexcept {
    if (!closed_) {
      closed_ = true;
      // Linux releases the descriptor even when close reports EINTR; nothing was lost then.
      if (::close(STDOUT_FILENO) != 0 && error_ == 0 && errno != EINTR) error_ = errno;
    }
    return error_;
  }

  // Closes standard output and returns the program's exit status: `status` when every
  // write and the close succeeded, else kExitOutputFailed after one line on standard error:
  //   <program>: cannot write standard output: No space left on device
  [[nodiscard]] int finish(const char* program, int status) noexcept {
    const int failure = close();
    if (failure == 0) return status;
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program,
                 std::strerror(failure));
    return kExitOutputFailed;
  }

 private:
  static void hold(int fd) noexcept {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) return;
    // opened here: a device that is never read, neither a file of ours nor a kernel file: it
    // only fills the number. open gives the lowest free one, which is `fd` unless a lower one
    // is closed too. Close-on-exec until it is on `fd`, which stays open across exec as a
    // standard descriptor does (dup2 gives it no close-on-exec).
    const int null = ::open("/dev/null", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (null < 0) return;
    if (null == fd) {
      // A failure leaves it close-on-exec: a program started later finds the number closed,
      // as it was before.
      (void)::fcntl(fd, F_SETFD, 0);
      return;
    }
    ::dup2(null, fd);
    ::close(null);
  }

  int error_ = 0;
  bool closed_ = false;
};

}  // namespace velto

#endif  // VELTO_TOOLS_COMMON_STANDARD_OUTPUT_H_
