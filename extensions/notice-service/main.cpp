// velto-notice-service: the notice service on Linux. Reads one push notice (JSON) on
// standard input, lets the library's notification service turn it into a communication
// notice with the sender's name and picture, and shows the content it delivers on the
// desktop, or prints it as one JSON line with --print. The host's deadline (--deadline,
// default 25 seconds) plays the platform's time limit, counted from the start: when it
// passes while the notice is read, nothing is shown; when it passes later, the notice as it
// arrived is shown.
//
// Exit 0 when a content was shown or printed; 64 for a bad command line; 65 when standard
// input is not a notice (also when it has not ended by the deadline); 66 when the
// information file named by --info cannot be read (or is not a regular file); 69 when the
// desktop's notification service cannot be reached or refuses the notice; 74 when standard
// output could not be written or closed.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/escaped_controls.h"
#include "client/people/bundle.h"
#include "extensions/notice-service/desktop_notifier.h"
#include "extensions/notice-service/notice_input.h"
#include "extensions/notice-service/notification_service.h"
#include "tools/common/standard_output.h"

namespace velto::notice_service {
namespace {

constexpr int kShown = 0;
constexpr int kUsage = 64;
constexpr int kNotANotice = 65;
constexpr int kNoInformation = 66;
constexpr int kDesktopUnavailable = 69;

constexpr const char* kProgram = "velto-notice-service";

constexpr double kDefaultDeadline = 25;
constexpr double kLongestDeadline = 600;

constexpr const char* kUsageText =
    "usage: velto-notice-service [--print] [--deadline SECONDS] [--info FILE]\n"
    "Reads one push notice (JSON) on standard input and shows it on the desktop.\n"
    "  --print             write the content as one JSON line instead of showing it\n"
    "  --deadline SECONDS  time allowed before the notice is shown as it arrived (default 25)\n"
    "  --info FILE         the information file naming the app group\n"
    "                      (default: share/velto/velto-notice-service.json beside bin/)\n";

struct Arguments {
  bool print = false;
  double deadline = kDefaultDeadline;
  std::optional<std::string> info;
};

std::optional<double> readSeconds(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || value <= 0 || value > kLongestDeadline) return std::nullopt;
  return value;
}

// The arguments, or none after a complaint on standard error.
std::optional<Arguments> readArguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--print") {
      arguments.print = true;
    } else if (argument == "--deadline" && i + 1 < argc) {
      const auto seconds = readSeconds(argv[++i]);
      if (!seconds) {
        std::fprintf(stderr,
                     "velto-notice-service: a deadline is more than 0 and at most 600 seconds\n");
        return std::nullopt;
      }
      arguments.deadline = *seconds;
    } else if (argument == "--info" && i + 1 < argc) {
      arguments.info = argv[++i];
    } else {
      std::fprintf(stderr, "%s", kUsageText);
      return std::nullopt;
    }
  }
  return arguments;
}

// What reading standard input came to.
struct Input {
  std::optional<std::string> text;  // the whole input, when it ended in time within its bound
  bool late = false;                // it had not ended by the deadline
};

// Standard input, at most maximumInput bytes, read to its end before `deadline`; no text
// when it is longer, cannot be read or has not ended by then (a writer holding the pipe
// open: `late`).
Input readInput(std::chrono::steady_clock::time_point deadline) {
  std::string text;
  char buffer[8192];
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {std::nullopt, true};
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&input, 1, static_cast<int>(std::min<std::int64_t>(
                                            left.count(), std::numeric_limits<int>::max())));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    if (ready == 0) continue;  // the deadline is tested again above
    if ((input.revents & POLLNVAL) != 0) return {};
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return {};
    }
    if (count == 0) return {std::move(text)};
    text.append(buffer, static_cast<std::size_t>(count));
    if (text.size() > maximumInput) return {};
  }
}

// Ends the process at once, standard output closed: the work of the service may still be
// winding down on its own thread, and nothing of it matters once a content was shown.
[[noreturn]] void endWith(StandardOutput& output, int status) {
  const int exitStatus = output.finish(kProgram, status);
  std::fflush(stderr);
  std::_Exit(exitStatus);
}

int run(StandardOutput& output, int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    output.write(kUsageText);
    return kShown;
  }
  const auto arguments = readArguments(argc, argv);
  if (!arguments) return kUsage;
  // The platform's time limit runs from the start: reading the notice counts against it.
  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(arguments->deadline));
  if (arguments->info) {
    auto bundle = Bundle::load(*arguments->info);
    if (!bundle) {
      std::fprintf(stderr, "velto-notice-service: %s is not an information file\n",
                   text::escapedControls(*arguments->info).c_str());
      return kNoInformation;
    }
    Bundle::setMain(std::move(*bundle));
  }
  const Input input = readInput(deadline);
  if (input.late) {
    std::fprintf(stderr, "velto-notice-service: standard input did not end before the deadline\n");
    return kNotANotice;
  }
  const auto request = input.text ? readNotice(*input.text) : std::nullopt;
  if (!request) {
    std::fprintf(stderr, "velto-notice-service: standard input is not a notice\n");
    return kNotANotice;
  }

  std::promise<NotificationContent> delivered;
  auto content = delivered.get_future();
  auto service = std::make_shared<NotificationService>();
  service->didReceive(
      *request, [&delivered](const NotificationContent& shown) { delivered.set_value(shown); });
  if (content.wait_until(deadline) != std::future_status::ready) {
    service->serviceExtensionTimeWillExpire();
  }
  const NotificationContent shown = content.get();

  if (arguments->print) {
    output.write(printedContent(shown) + '\n');
    return kShown;
  }
  if (const auto failed = notifyDesktop(desktopNotice(shown))) {
    std::fprintf(stderr, "velto-notice-service: %s\n", failed->c_str());
    return kDesktopUnavailable;
  }
  return kShown;
}

}  // namespace
}  // namespace velto::notice_service

int main(int argc, char** argv) {
  velto::StandardOutput output;
  velto::notice_service::endWith(output, velto::notice_service::run(output, argc, argv));
}
