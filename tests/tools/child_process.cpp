/*
 * Runs a program as a child process for a test and gathers its output lines, error text and exit
 * status. The constructor prepares descriptors, environment and arguments, then forks; the child
 * rearranges its descriptors and becomes the program, while the parent keeps the other pipe ends.
 * Output bytes collect in `pending_`, which `readLine` cuts into lines for the calls built on it,
 * and `outputEnded_` records that no more will come. Standard error goes to a temporary file, so a
 * child that writes a lot there cannot stall on an undrained pipe. `wait` discards the output it
 * reads, so callers read what they need first.
 */
#include "tests/tools/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace velto::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> childEnvironment(const ChildOptions& options) {
  std::map<std::string, std::string> values;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // Splits at the first equals sign: "A=b=c" gives the name A and the value "b=c".
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) values[text.substr(0, equals)] = text.substr(equals + 1);
  }
  // Removals come before additions, so a name in both lists ends up set.
  for (const auto& name : options.unsetEnv) values.erase(name);
  for (const auto& [name, value] : options.setEnv) values[name] = value;
  std::vector<std::string> result;
  for (const auto& [name, value] : values) result.push_back(name + "=" + value);
  return result;
}

// Stops at 0 because `poll` takes a negative timeout as no limit; 0 makes it look once and return.
int remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

ChildProcess::ChildProcess(const ChildOptions& options) {
  // A writable array, since `mkstemp` replaces the X's in place with the name it chose.
  char errorTemplate[] = "/tmp/velto-child-stderr-XXXXXX";
  const int errorFd = ::mkstemp(errorTemplate);
  if (errorFd < 0) {
    ADD_FAILURE() << "mkstemp: " << std::strerror(errno);
    return;
  }
  errorPath_ = errorTemplate;
  int inputPipe[2] = {-1, -1};
  int outputPipe[2] = {-1, -1};
  // Close-on-exec drops the child's spare copies. Otherwise it would hold the write end of its own
  // input and never see that input end. The `dup2` copies at 0 and 1 lack the flag and survive.
  if (options.input == ChildInput::pipe && ::pipe2(inputPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  // Written before any reader exists, so the text must fit in the pipe's buffer. It also needs
  // `ChildInput::pipe`; without it the descriptor is -1 and the write fails.
  if (!options.initialInput.empty() &&
      ::write(inputPipe[1], options.initialInput.data(), options.initialInput.size()) !=
          static_cast<ssize_t>(options.initialInput.size())) {
    ADD_FAILURE() << "cannot fill the input pipe";
    return;
  }
  int outputFileFd = -1;
  if (!options.outputPath.empty()) {
    outputFileFd = ::open(options.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  } else if (!options.closeOutput && ::pipe2(outputPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  if (options.outputReaderGone && outputPipe[0] >= 0) {
    // Closed before the fork, so no process holds a read end when the child writes.
    ::close(outputPipe[0]);
    outputPipe[0] = -1;
  }

  // Built before the fork, so the child need not allocate: another thread may have held the heap's
  // lock at that moment. The pointers refer to strings in `environment` and `options`, which must
  // stay unchanged until `execve`.
  const std::vector<std::string> environment = childEnvironment(options);
  std::vector<char*> envp;
  for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (const auto& arg : options.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return;
  }
  if (pid_ == 0) {
    // A blocked or ignored signal stays so across `execve`. Resetting SIGPIPE lets a write to a
    // readerless pipe end the child, whatever the test process had set.
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    ::sigprocmask(SIG_UNBLOCK, &brokenPipe, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    if (inputPipe[0] >= 0) ::dup2(inputPipe[0], 0);
    if (outputPipe[1] >= 0) ::dup2(outputPipe[1], 1);
    if (outputFileFd >= 0) ::dup2(outputFileFd, 1);
    ::dup2(errorFd, 2);
    if (options.input == ChildInput::closed) ::close(0);
    if (options.closeOutput) ::close(1);
    // The groups change first, because `setuid` gives up the privilege they need. The one number
    // serves as both user and group.
    if (options.runAsUser) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(*options.runAsUser) != 0 ||
          ::setuid(*options.runAsUser) != 0) {
        ::_exit(126);
      }
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(errorFd);
  if (outputFileFd >= 0) ::close(outputFileFd);
  if (inputPipe[0] >= 0) {
    ::close(inputPipe[0]);
    input_ = inputPipe[1];
  }
  // While the parent held this write end, reading the output would never reach its end.
  if (outputPipe[1] >= 0) ::close(outputPipe[1]);
  if (outputPipe[0] >= 0) {
    output_ = outputPipe[0];
  } else {
    // With no pipe to read, `readLine` returns none at once and `wait` goes straight to `waitpid`.
    outputEnded_ = true;
  }
}

ChildProcess::~ChildProcess() {
  // `wait` sets `pid_` to -1, so a reaped process number, perhaps reused since, is not signalled
  // here.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (input_ >= 0) ::close(input_);
  if (output_ >= 0) ::close(output_);
  if (!errorPath_.empty()) ::unlink(errorPath_.c_str());
}

bool ChildProcess::write(const std::string& bytes) {
  std::size_t done = 0;
  // A pipe may take only part: if 4 of 10 bytes go, the next round sends 6 from offset 4.
  while (done < bytes.size()) {
    const ssize_t n = ::write(input_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void ChildProcess::closeInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

// None means either that time ran out or that the output ended; `outputEnded_` tells which. The
// deadline is fixed on entry, so partial reads and interruptions don't extend it.
std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds bound) {
  const auto deadline = Clock::now() + bound;
  for (;;) {
    const std::size_t feed = pending_.find('\n');
    if (feed != std::string::npos) {
      std::string line = pending_.substr(0, feed);
      pending_.erase(0, feed + 1);
      return line;
    }
    // Checked after the search, so complete lines already buffered still come out once the output
    // has ended.
    if (outputEnded_) return std::nullopt;
    pollfd ready{output_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, remainingMs(deadline));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return std::nullopt;
    char bytes[4096];
    const ssize_t n = ::read(output_, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      outputEnded_ = true;
      continue;
    }
    pending_.append(bytes, static_cast<std::size_t>(n));
  }
}

std::vector<std::string> ChildProcess::readRemainingLines(std::chrono::milliseconds bound) {
  // One deadline covers all the lines together, not `bound` for each.
  const auto deadline = Clock::now() + bound;
  std::vector<std::string> lines;
  while (auto line = readLine(std::chrono::milliseconds(remainingMs(deadline)))) {
    lines.push_back(*line);
  }
  if (!outputEnded_) ADD_FAILURE() << "the child's output did not end in time";
  // Marks an unfinished last line: "a\nb" yields "a" and "b<no line feed>".
  if (!pending_.empty()) lines.push_back(pending_ + "<no line feed>");
  return lines;
}

void ChildProcess::signal(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

int ChildProcess::wait(std::chrono::milliseconds bound) {
  if (pid_ <= 0) return -1;
  // The end of the output tells when the child has ended; a child without a pipe is
  // waited for directly.
  if (output_ >= 0 && !outputEnded_) {
    (void)readRemainingLines(bound);
    if (!outputEnded_) {
      ::kill(pid_, SIGKILL);
    }
  }
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  // A child ended by a signal has no exit code and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ChildProcess::errorText() const {
  std::ifstream file(errorPath_);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

ChildResult runToEnd(const ChildOptions& options) {
  ChildOptions withoutInput = options;
  ChildProcess child(withoutInput);
  // The program sees its input end after any `initialInput` already in the pipe.
  child.closeInput();
  ChildResult result;
  std::vector<std::string> lines = child.readRemainingLines();
  for (const auto& line : lines) result.output += line + "\n";
  result.status = child.wait();
  // Read after `wait`, when the child has finished writing its errors.
  result.error = child.errorText();
  return result;
}

TempFolder::TempFolder() {
  char folderTemplate[] = "/tmp/velto-tools-test-XXXXXX";
  if (::mkdtemp(folderTemplate) == nullptr) {
    ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    return;
  }
  path_ = folderTemplate;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The `error_code` form reports failure without throwing, which would end the test process from
  // a destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

void TempFolder::writeFile(const std::string& relative, const std::string& text) const {
  // Written aside and renamed, so a reader never sees the file half written.
  const std::filesystem::path file = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(file.parent_path());
  const std::filesystem::path aside = file.string() + ".new";
  {
    // The inner block closes the stream, flushing the text before the rename.
    std::ofstream out(aside, std::ios::trunc);
    out << text;
  }
  std::filesystem::rename(aside, file);
}

}  // namespace velto::testing
