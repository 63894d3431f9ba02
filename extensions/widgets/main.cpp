// velto-widgets: the "What's waiting" widget and the open-place intent on Linux.
//
//   velto-widgets timeline [--family F] [--info FILE]  one JSON line: the timeline
//   velto-widgets snapshot [--family F] [--info FILE]  one JSON line: one entry
//   velto-widgets open PLACE [--launch] [--info FILE]  prints the place's app link; with
//                                                      --launch hands it to xdg-open
//
// Exit 0 when done; 64 for a bad command line or an unknown place; 66 when the information
// file named by --info cannot be read (or is not a regular file); 69 when xdg-open cannot
// be run or fails; 74 when standard output could not be written or closed.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/assistant/assistant_actions.h"
#include "client/core/date_time_text.h"
#include "client/core/escaped_controls.h"
#include "client/core/json_value.h"
#include "client/people/bundle.h"
#include "extensions/widgets/open_velto_intent.h"
#include "extensions/widgets/velto_intent_links.h"
#include "extensions/widgets/velto_place.h"
#include "extensions/widgets/whats_waiting_widget.h"
#include "tools/common/standard_output.h"

extern char** environ;

namespace velto::widgets {
namespace {

constexpr int kDone = 0;
constexpr int kUsage = 64;
constexpr int kNoInformation = 66;
constexpr int kNoOpener = 69;

constexpr const char* kProgram = "velto-widgets";

constexpr const char* kUsageText =
    "usage: velto-widgets timeline [--family systemSmall|systemMedium] [--info FILE]\n"
    "       velto-widgets snapshot [--family systemSmall|systemMedium] [--info FILE]\n"
    "       velto-widgets open PLACE [--launch] [--info FILE]\n"
    "  timeline  print the widget's timeline (one entry and its reload date) as a JSON line\n"
    "  snapshot  print one entry of the widget as a JSON line\n"
    "  open      print the app link of PLACE; --launch also opens it with xdg-open\n"
    "  --family  the widget's size (default systemSmall)\n"
    "  --info    the information file (default: share/velto/velto-widgets.json beside bin/)\n";

enum class Command { timeline, snapshot, open };

struct Arguments {
  Command command = Command::timeline;
  WidgetFamily family = WidgetFamily::systemSmall;
  std::optional<std::string> place;
  bool launch = false;
  std::optional<std::string> info;
};

// The usage after a line saying what was wrong with the command line.
int usage(const std::string& complaint) {
  std::fprintf(stderr, "velto-widgets: %s\n%s", complaint.c_str(), kUsageText);
  return kUsage;
}

// The raw values of every case of E, joined with ", ".
template <typename E, typename Cases>
std::string namesOf(const Cases& cases) {
  std::string names;
  for (const E value : cases) {
    if (!names.empty()) names += ", ";
    names += rawValue(value);
  }
  return names;
}

std::string placeNames() { return namesOf<VeltoPlace>(VeltoPlaces::allCases()); }

// The arguments, or what is wrong with them.
struct ReadArguments {
  std::optional<Arguments> arguments;
  std::string complaint;
};

ReadArguments refused(std::string complaint) { return {std::nullopt, std::move(complaint)}; }

// The parts one after another.
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view part : parts) out += part;
  return out;
}

// What was typed, as a message quotes it.
std::string typed(std::string_view argument) { return text::escapedControls(argument); }

ReadArguments readArguments(int argc, char** argv) {
  if (argc < 2) return refused("no command given");
  Arguments arguments;
  const std::string_view command = argv[1];
  if (command == "timeline") {
    arguments.command = Command::timeline;
  } else if (command == "snapshot") {
    arguments.command = Command::snapshot;
  } else if (command == "open") {
    arguments.command = Command::open;
  } else {
    return refused(joined({"unknown command \"", typed(command), "\""}));
  }
  const bool opening = arguments.command == Command::open;
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool valueFollows = i + 1 < argc;
    if (argument == "--info") {
      if (!valueFollows) return refused("--info needs a file");
      arguments.info = argv[++i];
    } else if (argument == "--family" && !opening) {
      if (!valueFollows) return refused("--family needs a value");
      const std::string_view given = argv[++i];
      const auto family = fromRawValue<WidgetFamily>(given);
      if (!family) {
        return refused(joined({"unknown family \"", typed(given), "\"; the families are: ",
                               namesOf<WidgetFamily>(WhatsWaitingWidget::supportedFamilies)}));
      }
      arguments.family = *family;
    } else if (argument == "--launch" && opening) {
      arguments.launch = true;
    } else if (opening && !arguments.place && !argument.starts_with("--")) {
      arguments.place = std::string(argument);
    } else if (argument == "--family" || argument == "--launch") {
      return refused(joined({argument, " does not go with ", command}));
    } else if (argument.starts_with("--")) {
      return refused(joined({"unknown option \"", typed(argument), "\""}));
    } else {
      return refused(joined({"unexpected argument \"", typed(argument), "\""}));
    }
  }
  if (opening && !arguments.place) {
    return refused(joined({"open needs a place; the places are: ", placeNames()}));
  }
  return {std::move(arguments), {}};
}

JSONValue strings(const std::vector<std::string>& texts) {
  JSONValue::Array items;
  for (const std::string& text : texts) items.emplace_back(text);
  return JSONValue(std::move(items));
}

// An entry and its view as a JSON object.
JSONValue::Object entryObject(const WaitingEntry& entry, WidgetFamily family) {
  JSONValue::Object object;
  object.insertOrAssign("date", JSONValue(date_time_text::writeDateTime(entry.date, true)));
  if (entry.waiting) {
    object.insertOrAssign(
        "waiting",
        JSONValue(JSONValue::Object{{"cards", JSONValue(static_cast<double>(entry.waiting->cards))},
                                    {"questions",
                                     JSONValue(static_cast<double>(entry.waiting->questions))},
                                    {"titles", strings(entry.waiting->titles)}}));
  }
  const WaitingView::Body body = WaitingView{entry, family}.body();
  JSONValue::Object view{{"family", JSONValue(rawValue(family))},
                         {"header", JSONValue(body.header)},
                         {"titles", strings(body.titles)}};
  if (body.line) view.insertOrAssign("line", JSONValue(*body.line));
  if (body.invitation) view.insertOrAssign("invitation", JSONValue(*body.invitation));
  if (body.tapLink) view.insertOrAssign("link", JSONValue(*body.tapLink));
  object.insertOrAssign("view", JSONValue(std::move(view)));
  return object;
}

// Hands `link` to the desktop's URL opener and waits for it; false when it cannot run or
// fails. The opener gets SIGPIPE at its default, not ignored as it is here.
bool launch(const std::string& link) {
  const char* const argv[] = {"xdg-open", link.c_str(), nullptr};
  posix_spawnattr_t attributes;
  if (::posix_spawnattr_init(&attributes) != 0) return false;
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  pid_t child = 0;
  const bool spawned =
      ::posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
      ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF) == 0 &&
      ::posix_spawnp(&child, "xdg-open", nullptr, &attributes, const_cast<char* const*>(argv),
                     environ) == 0;
  ::posix_spawnattr_destroy(&attributes);
  if (!spawned) return false;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int open(StandardOutput& output, const Arguments& arguments) {
  const auto place = VeltoPlaces::make(*arguments.place);
  if (!place) {
    std::fprintf(stderr, "velto-widgets: no place called \"%s\"; the places are: %s\n",
                 typed(*arguments.place).c_str(), placeNames().c_str());
    return kUsage;
  }
  OpenVeltoIntent{*place}.perform();
  const auto link = VeltoIntentLinks::pending();
  if (!link) {
    std::fprintf(stderr, "velto-widgets: the link of %s could not be formed\n",
                 arguments.place->c_str());
    return kUsage;
  }
  // A link the caller never got is not opened either; closing the output tells the failure.
  output.write(*link + '\n');
  if (!output.ok()) return kDone;
  if (arguments.launch && !launch(*link)) {
    std::fprintf(stderr, "velto-widgets: xdg-open could not open %s\n", link->c_str());
    return kNoOpener;
  }
  return kDone;
}

// The provider of the program: what waits is asked through the assistant actions.
WaitingProvider provider() {
  WaitingProvider::Settings settings;
  settings.waiting = [](const VeltoAPI& api) { return AssistantActions{api}.waiting(); };
  return WaitingProvider(std::move(settings));
}

int run(StandardOutput& output, int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    output.write(kUsageText);
    return kDone;
  }
  const ReadArguments read = readArguments(argc, argv);
  if (!read.arguments) return usage(read.complaint);
  const auto& arguments = read.arguments;
  if (arguments->info) {
    auto bundle = Bundle::load(*arguments->info);
    if (!bundle) {
      std::fprintf(stderr, "velto-widgets: %s is not an information file\n",
                   typed(*arguments->info).c_str());
      return kNoInformation;
    }
    Bundle::setMain(std::move(*bundle));
  }
  const VeltoWidgetBundle extension;

  switch (arguments->command) {
    case Command::open:
      return open(output, *arguments);
    case Command::snapshot: {
      const WaitingEntry entry = provider().entry();
      output.write(JSONValue(entryObject(entry, arguments->family)).encoded() + '\n');
      return kDone;
    }
    case Command::timeline: {
      const WaitingTimeline timeline = provider().timeline();
      JSONValue::Object object = entryObject(timeline.entry, arguments->family);
      object.insertOrAssign("reloadAfter", JSONValue(date_time_text::writeDateTime(timeline.reloadAfter, true)));
      output.write(JSONValue(std::move(object)).encoded() + '\n');
      return kDone;
    }
  }
  return kUsage;
}

}  // namespace
}  // namespace velto::widgets

int main(int argc, char** argv) {
  velto::StandardOutput output;
  const int status = velto::widgets::run(output, argc, argv);
  const int exitStatus = output.finish(velto::widgets::kProgram, status);
  std::fflush(stderr);
  // Threads the library started (a renewal another caller may still wait for) need not end.
  std::_Exit(exitStatus);
}
