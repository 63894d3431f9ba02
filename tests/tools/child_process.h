// Test support for the helper tools: runs a real program as a child with pipes on its
// standard input and output, reads its lines with a time bound, and collects its status.
// The child starts with SIGPIPE at its default and unblocked, as a shell starts a program,
// whatever the test process does with it (the fake Core server ignores it).
//
// Not a general process library: it serves the tool tests, which run one child at a time.
#ifndef VELTO_TESTS_TOOLS_CHILD_PROCESS_H_
#define VELTO_TESTS_TOOLS_CHILD_PROCESS_H_

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velto::testing {

// How the child's standard input is set up.
enum class ChildInput {
  pipe,    // a pipe the test writes to
  closed,  // descriptor 0 not open at all
};

// What to start.
struct ChildOptions {
  std::vector<std::string> argv;              // argv[0] is the program's path
  std::map<std::string, std::string> setEnv;  // added to, or replacing, the test's environment
  std::vector<std::string> unsetEnv;          // removed from the environment
  ChildInput input = ChildInput::pipe;
  std::string initialInput;        // already in the input pipe when the child starts
  bool closeOutput = false;        // descriptor 1 not open at all
  bool outputReaderGone = false;   // descriptor 1 a pipe whose read end is closed already
  std::string outputPath;          // when set, standard output goes to this file
  std::optional<uid_t> runAsUser;  // switch to this user (and group) before running
};

// A running child. Killed and reaped when destroyed before it ended.
class ChildProcess {
 public:
  // Starts the child; a failure to start fails the test (ADD_FAILURE) and leaves no child.
  explicit ChildProcess(const ChildOptions& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes all of `bytes` to the child's standard input. Returns false when it could not.
  [[nodiscard]] bool write(const std::string& bytes);
  // Closes the child's standard input (its end of input).
  void closeInput();
  // Returns the next line of standard output without its line feed, or none when the
  // output ended or no line came within `bound`.
  [[nodiscard]] std::optional<std::string> readLine(
      std::chrono::milliseconds bound = std::chrono::seconds(10));
  // Returns every line still to come until the output ends (bounded by `bound`).
  [[nodiscard]] std::vector<std::string> readRemainingLines(
      std::chrono::milliseconds bound = std::chrono::seconds(10));
  // Sends `signal` to the child.
  void signal(int signal);
  // Waits for the child to end and returns its exit status, or -1 when it did not end
  // within `bound` (it is then killed) or ended by a signal.
  [[nodiscard]] int wait(std::chrono::milliseconds bound = std::chrono::seconds(10));
  // Returns what the child wrote to standard error (complete once it has ended).
  [[nodiscard]] std::string errorText() const;
  [[nodiscard]] pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string errorPath_;
  std::string pending_;
  bool outputEnded_ = false;
};

// Runs a child to its end with no input and returns its status and its whole output.
struct ChildResult {
  int status = -1;
  std::string output;
  std::string error;
};
[[nodiscard]] ChildResult runToEnd(const ChildOptions& options);

// A fresh temporary folder, removed with its contents when destroyed.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  [[nodiscard]] const std::string& path() const { return path_; }
  // Writes `text` to the file at `relative` (parent folders are made).
  void writeFile(const std::string& relative, const std::string& text) const;

 private:
  std::string path_;
};

}  // namespace velto::testing

#endif  // VELTO_TESTS_TOOLS_CHILD_PROCESS_H_
