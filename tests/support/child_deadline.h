// Runs a piece of a test in a forked child that is stopped once a deadline passes, so that a
// call that hangs fails its test instead of holding up the whole run:
//
//   EXPECT_EQ(inChildWithin(std::chrono::seconds(5), [&] { return describe(read(fifo)); }),
//             "unreadable");
#ifndef VELTO_TESTS_SUPPORT_CHILD_DEADLINE_H_
#define VELTO_TESTS_SUPPORT_CHILD_DEADLINE_H_

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace velto {

// The text `body` answers in a child process, or what became of the child: "hung past Ns"
// when it was still running at the deadline, "threw: ..." for an exception, "died: ..." for
// any other end without an answer.
inline std::string inChildWithin(std::chrono::seconds deadline,
                                 const std::function<std::string()>& body) {
  int answer[2];
  if (::pipe(answer) != 0) return "died: no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "died: no fork";
  if (child == 0) {
    ::close(answer[0]);
    ::alarm(static_cast<unsigned>(deadline.count()));
    std::string text;
    try {
      text = body();
    } catch (const std::exception& error) {
      text = std::string("threw: ") + error.what();
    } catch (...) {
      text = "threw";
    }
    std::string_view rest = text;
    while (!rest.empty()) {
      const ssize_t written = ::write(answer[1], rest.data(), rest.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) ::_exit(2);
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    ::_exit(0);
  }
  ::close(answer[1]);
  std::string text;
  char piece[4096];
  for (;;) {
    const ssize_t got = ::read(answer[0], piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(piece, static_cast<std::size_t>(got));
  }
  ::close(answer[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
    return "hung past " + std::to_string(deadline.count()) + "s";
  }
  if (WIFSIGNALED(status)) return "died: signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "died: exit " + std::to_string(WEXITSTATUS(status));
  }
  return text;
}

}  // namespace velto

#endif  // VELTO_TESTS_SUPPORT_CHILD_DEADLINE_H_
