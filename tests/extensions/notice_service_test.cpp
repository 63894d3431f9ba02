// velto-notice-service end to end: a notice on standard input, the sender's picture from a
// loopback server, and the Notify call the desktop's notification service receives (played
// by python-dbusmock's notification_daemon template on a private bus).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/core/base64.h"
#include "client/core/json_value.h"
#include "client/people/communication_notice.h"
#include "tests/client/people/picture_test_support.h"
#include "tests/support/fake_core_server.h"
#include "tests/tools/child_process.h"
#include "tests/tools/private_bus.h"

namespace velto {
namespace {

using testing::ChildOptions;
using testing::ChildResult;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::jpegImage;
using testing::jpegReply;
using testing::PrivateBus;

using namespace std::chrono_literals;

constexpr const char* kGroup = "8RZT2PLQ3V.morvetta.velto";
// A path without a host: the sender JSON carries it, the fake server answers on it, and the
// program has to join it to the origin stored in SetUp.
constexpr const char* kPicture = "/api/people/pictures/notify/ana";

// The "image-data" hint as the desktop received it.
struct ImageHint {
  int width = 0;
  int height = 0;
  int rowStride = 0;
  bool hasAlpha = false;
  int bitsPerSample = 0;
  int channels = 0;
  std::size_t bytes = 0;
};

// One Notify call as the desktop received it.
struct NotifyCall {
  std::string appName;
  std::string summary;
  std::string body;
  // Keys only, in the order they arrived, so a test can tell that no other hint was sent.
  std::vector<std::string> hints;
  // Stays empty unless an "image-data" hint came with the signature (iiibiiay).
  std::optional<ImageHint> image;
};

// Reads the image-data struct the reply is positioned on (inside its variant).
ImageHint readImage(sd_bus_message* reply) {
  ImageHint image;
  // sd-bus stores a D-Bus boolean through an int pointer, so the flag is read into an int and
  // turned into a bool afterwards; a bool here would be overrun.
  int hasAlpha = 0;
  EXPECT_GE(sd_bus_message_enter_container(reply, 'r', "iiibiiay"), 0);
  EXPECT_GE(sd_bus_message_read(reply, "iiibii", &image.width, &image.height, &image.rowStride,
                                &hasAlpha, &image.bitsPerSample, &image.channels),
            0);
  // sd-bus points this into the message itself. Only the length in bytes is kept, so nothing
  // refers to the message once it is released.
  const void* data = nullptr;
  EXPECT_GE(sd_bus_message_read_array(reply, 'y', &data, &image.bytes), 0);
  EXPECT_GE(sd_bus_message_exit_container(reply), 0);
  image.hasAlpha = hasAlpha != 0;
  return image;
}

// The Notify calls the mock recorded, in order.
std::vector<NotifyCall> notifyCalls(sd_bus* bus) {
  std::vector<NotifyCall> calls;
  sd_bus_error error{};  // SD_BUS_ERROR_NULL is a C compound literal
  sd_bus_message* reply = nullptr;
  if (sd_bus_call_method(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.DBus.Mock", "GetCalls", &error, &reply, "") < 0) {
    // The failure is recorded here because the empty list returned below would otherwise satisfy a
    // test that expects no calls.
    ADD_FAILURE() << "GetCalls failed: " << (error.message ? error.message : "");
    sd_bus_error_free(&error);
    return calls;
  }
  // GetCalls answers with an array of structs: a timestamp, the method's name, and its arguments
  // as an array of variants. Reading is sequential, so each container entered must be read to its
  // end and left before the next one.
  sd_bus_message_enter_container(reply, 'a', "(tsav)");
  // Entering returns 0 at the end of the array and a negative value on an error; both end the
  // loop.
  while (sd_bus_message_enter_container(reply, 'r', "tsav") > 0) {
    std::uint64_t at = 0;
    const char* method = nullptr;
    sd_bus_message_read(reply, "ts", &at, &method);
    NotifyCall call;
    const bool notify = std::string(method) == "Notify";
    sd_bus_message_enter_container(reply, 'a', "v");
    // The index is the argument's position in Notify: 0 is the application's name, 3 the summary,
    // 4 the body and 6 the hints. The other arguments are stepped over.
    for (int index = 0;; ++index) {
      char type = 0;
      const char* contents = nullptr;
      // For a variant, the peeked contents are the signature of the value inside, needed to enter
      // it. Zero means that the arguments are used up.
      if (sd_bus_message_peek_type(reply, &type, &contents) <= 0) break;
      sd_bus_message_enter_container(reply, 'v', contents);
      const std::string signature = contents;
      if (notify && (index == 0 || index == 3 || index == 4) && signature == "s") {
        const char* text = nullptr;
        sd_bus_message_read(reply, "s", &text);
        (index == 0 ? call.appName : index == 3 ? call.summary : call.body) = text;
      } else if (notify && index == 6 && signature == "a{sv}") {
        sd_bus_message_enter_container(reply, 'a', "{sv}");
        while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
          const char* key = nullptr;
          sd_bus_message_read(reply, "s", &key);
          call.hints.emplace_back(key);
          const char* valueType = nullptr;
          sd_bus_message_peek_type(reply, nullptr, &valueType);
          // The signature is checked before the variant is entered, because readImage expects
          // exactly this struct. Under another type the hint's key is still listed, but the image
          // stays empty.
          if (call.hints.back() == "image-data" && std::string(valueType) == "(iiibiiay)") {
            sd_bus_message_enter_container(reply, 'v', valueType);
            call.image = readImage(reply);
            sd_bus_message_exit_container(reply);
          } else {
            // The value has to be consumed even when it is not wanted: sd-bus refuses to leave a
            // dictionary entry that still has unread parts.
            sd_bus_message_skip(reply, "v");
          }
          sd_bus_message_exit_container(reply);
        }
        sd_bus_message_exit_container(reply);
      } else {
        // Reached for unwanted arguments, unexpected types and every argument of a method other
        // than Notify. Skipping the contents lets the variant be left below.
        sd_bus_message_skip(reply, contents);
      }
      sd_bus_message_exit_container(reply);
    }
    // Two levels are left here, first the argument array and then the call's struct, which puts
    // the reader at the next call.
    sd_bus_message_exit_container(reply);
    sd_bus_message_exit_container(reply);
    if (notify) calls.push_back(std::move(call));
  }
  sd_bus_message_unref(reply);
  return calls;
}

// The sender is raw JSON placed in the notice as it stands, not a string to quote. An empty one
// leaves the member out altogether, so the notice holds only "aps".
std::string notice(const std::string& sender) {
  return R"({"aps":{"alert":{"title":"New message","body":"See you at ten"}})" +
         (sender.empty() ? std::string() : R"(,"sender":)" + sender) + "}";
}

// The spaces around the name are deliberate: the tests expect "Ana", so the program has to trim
// it.
const std::string kAna =
    std::string(R"({"id":"u-1","name":" Ana ","is_person":true,"picture":")") + kPicture + "\"}";

// Each test gets its own bus, folder and server, so recorded calls and requests start empty. The
// notification mock is not started here; a test that expects a notice to be shown calls
// startDesktop before running the program.
class NoticeServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.ready());
    folder.writeFile("info.json", std::string(R"({"VeltoAppGroup":")") + kGroup + "\"}");
    // The folder must match the XDG_CONFIG_HOME that childOptions sets, and the group must match
    // the one in info.json, or the program would not find the fake server.
    writeNotificationServerOrigin(
        core.origin(), kGroup,
        std::filesystem::path(folder.path()) / "config" / "velto" / "defaults");
  }

  // The program with the test's information file and `extra` arguments.
  ChildOptions childOptions(const std::vector<std::string>& extra = {}, bool withBus = true) {
    ChildOptions options;
    options.argv = {VELTO_NOTICE_SERVICE_PATH, "--info", folder.path() + "/info.json"};
    // Extra arguments come after the default --info, so a test can pass a second --info and expect
    // that one to count.
    options.argv.insert(options.argv.end(), extra.begin(), extra.end());
    options.setEnv = {{"XDG_CONFIG_HOME", folder.path() + "/config"},
                      {"XDG_DATA_HOME", folder.path() + "/data"},
                      {"XDG_CACHE_HOME", folder.path() + "/cache"}};
    if (withBus) {
      options.setEnv["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    } else {
      // Removed explicitly, so that the address of the session running the tests is not inherited.
      options.unsetEnv = {"DBUS_SESSION_BUS_ADDRESS"};
    }
    return options;
  }

  // Runs the program with `input` (written once it runs: it may be more than a pipe holds)
  // and `extra` arguments.
  ChildResult run(const std::string& input, std::vector<std::string> extra = {},
                  bool withBus = true) {
    testing::ChildProcess child(childOptions(extra, withBus));
    (void)child.write(input);  // the program may stop reading early
    // The program reads its input to the end, so the pipe has to be closed before its output is
    // awaited.
    child.closeInput();
    ChildResult result;
    // Output is drained before the wait, so a child with much to print cannot block on a full
    // pipe. Each line gets its newline back.
    for (const auto& line : child.readRemainingLines()) result.output += line + "\n";
    result.status = child.wait();
    result.error = child.errorText();
    return result;
  }
  bool startDesktop() {
    return bus.startMock("notification_daemon", "DBUS_SESSION_BUS_ADDRESS",
                         "org.freedesktop.Notifications");
  }

  PrivateBus bus;
  testing::TempFolder folder;
  FakeCoreServer core;
};

TEST_F(NoticeServiceTest, ShowsTheSendersNameAndPicture) {
  ASSERT_TRUE(startDesktop());
  // The picture is wider than the 256 pixels expected below. Scaling 300 by 200 to a width of 256
  // gives a height of 200 * 256 / 300 = 170.67, rounded to 171.
  core.on("GET", kPicture, jpegReply(jpegImage(300, 200)));
  const ChildResult result = run(notice(kAna));
  ASSERT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(result.output, "");

  const auto calls = notifyCalls(bus.bus());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].appName, "Velto");
  EXPECT_EQ(calls[0].summary, "Ana");
  EXPECT_EQ(calls[0].body, "See you at ten");
  EXPECT_THAT(calls[0].hints, ElementsAre("image-data"));
  ASSERT_TRUE(calls[0].image);
  EXPECT_EQ(calls[0].image->width, 256);
  EXPECT_EQ(calls[0].image->height, 171);
  // Four bytes a pixel and no padding: 1024 bytes a row, and 175104 bytes for the 171 rows.
  EXPECT_EQ(calls[0].image->rowStride, 256 * 4);
  EXPECT_TRUE(calls[0].image->hasAlpha);
  EXPECT_EQ(calls[0].image->bitsPerSample, 8);
  EXPECT_EQ(calls[0].image->channels, 4);
  EXPECT_EQ(calls[0].image->bytes, 256u * 4 * 171);

  const RecordedRequest request = core.lastRequest();
  // The picture is fetched without credentials.
  EXPECT_EQ(request.header("authorization"), std::nullopt);
  EXPECT_EQ(request.header("accept"), "image/jpeg");
}

TEST_F(NoticeServiceTest, WithoutASenderTheNoticeShowsAsItCame) {
  ASSERT_TRUE(startDesktop());
  const ChildResult result = run(notice(""));
  ASSERT_EQ(result.status, 0) << result.error;
  const auto calls = notifyCalls(bus.bus());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].summary, "New message");
  EXPECT_EQ(calls[0].body, "See you at ten");
  EXPECT_THAT(calls[0].hints, IsEmpty());
  // With no sender there is no picture to fetch, so the server must not be contacted at all.
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST_F(NoticeServiceTest, TheDeadlineShowsTheNoticeAsItCame) {
  ASSERT_TRUE(startDesktop());
  // The reply takes 4 seconds against a deadline of 0.3, so the picture cannot arrive in time. The
  // notice then keeps its own title, and even the sender's name, known from the start, is not
  // used.
  core.on("GET", kPicture, jpegReply(jpegImage(30, 30)).delayed(4000ms));
  const ChildResult result = run(notice(kAna), {"--deadline", "0.3"});
  ASSERT_EQ(result.status, 0) << result.error;
  const auto calls = notifyCalls(bus.bus());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].summary, "New message");
  EXPECT_THAT(calls[0].hints, IsEmpty());
}

TEST_F(NoticeServiceTest, PrintWritesTheContentAsOneLine) {
  const std::string jpeg = jpegImage(20, 20);
  core.on("GET", kPicture, jpegReply(jpeg));
  // Run without a session bus, which shows that --print does not need one.
  const ChildResult result = run(notice(kAna), {"--print"}, false);
  ASSERT_EQ(result.status, 0) << result.error;
  ASSERT_TRUE(result.output.ends_with("\n"));
  const JSONValue printed = JSONValue::parse(result.output);
  EXPECT_EQ(printed["title"].string(), "New message");
  EXPECT_EQ(printed["body"].string(), "See you at ten");
  EXPECT_EQ(printed["userInfo"]["sender"]["id"].string(), "u-1");
  const JSONValueRef sender = printed["communication"]["sender"];
  EXPECT_EQ(sender["displayName"].string(), "Ana");
  EXPECT_EQ(sender["handle"].string(), "u-1");
  const auto image = base64Decode(sender["image"].string().value_or(""));
  ASSERT_TRUE(image);
  // The printed image is the served JPEG byte for byte, not the scaled pixels that the desktop
  // receives.
  EXPECT_EQ(std::string(image->begin(), image->end()), jpeg);
  EXPECT_EQ(JSONValue::readItems(printed["communication"]["recipients"], 10).size(), 1u);
}

// The statuses follow sysexits.h: 64 for wrong usage, 65 for bad input data, 66 for an input file
// that cannot be used and 69 for a service that is unavailable.
TEST_F(NoticeServiceTest, ExitStatuses) {
  EXPECT_EQ(run("not json").status, 65);
  EXPECT_EQ(run("[1,2]").status, 65);
  // Leading spaces are valid JSON, so it is the length of this input, 70002 bytes, that is refused
  // and not its syntax.
  EXPECT_EQ(run(std::string(70'000, ' ') + "{}").status, 65);
  EXPECT_EQ(run("{}", {"--deadline", "0"}).status, 64);
  EXPECT_EQ(run("{}", {"--deadline", "601"}).status, 64);
  EXPECT_EQ(run("{}", {"--what"}).status, 64);
  EXPECT_EQ(run("{}", {"--info", folder.path() + "/missing.json"}).status, 66);
  EXPECT_EQ(run("{}", {"--info", folder.path()}).status, 66);
  // A FIFO nobody writes to is refused, not waited on.
  const std::string fifo = folder.path() + "/info.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(run("{}", {"--info", fifo}).status, 66);
  const ChildResult noDesktop = run(notice(""));  // a bus without a notification service
  EXPECT_EQ(noDesktop.status, 69);
  EXPECT_THAT(noDesktop.error, HasSubstr("notification service"));
}

TEST_F(NoticeServiceTest, AnInputThatNeverEndsIsCutOffByTheDeadline) {
  ASSERT_TRUE(startDesktop());
  // The whole notice is written but the pipe is held open: the deadline ends the read.
  testing::ChildProcess child(childOptions({"--deadline", "0.5"}));
  ASSERT_TRUE(child.write(notice("")));
  // The limit of 5 seconds is ten times the deadline, room for a slow machine while still catching
  // a program that hangs.
  EXPECT_EQ(child.wait(std::chrono::seconds(5)), 65);
  EXPECT_EQ(child.errorText(),
            "velto-notice-service: standard input did not end before the deadline\n");
  // Nothing is shown although the complete notice had arrived: without the end of input it does
  // not count as read.
  EXPECT_THAT(notifyCalls(bus.bus()), IsEmpty());
}

TEST_F(NoticeServiceTest, StandardOutputThatCannotBeWrittenExits74) {
  struct Case {
    const char* name;
    bool help;  // else --print
    bool closeOutput;
    const char* outputPath;
    const char* reason;
  };
  // On Linux every write to /dev/full fails for lack of space, while a closed descriptor fails as
  // a bad one. Both must give status 74 and differ only in the reason.
  const Case cases[] = {
      {"--print, full", false, false, "/dev/full", "No space left on device"},
      {"--print, closed", false, true, "", "Bad file descriptor"},
      {"--help, full", true, false, "/dev/full", "No space left on device"},
      {"--help, closed", true, true, "", "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildOptions options = childOptions({"--print"}, false);
    // Replaces the whole argument list, so --help runs without an information file.
    if (c.help) options.argv = {VELTO_NOTICE_SERVICE_PATH, "--help"};
    options.closeOutput = c.closeOutput;
    options.outputPath = c.outputPath;
    testing::ChildProcess child(options);
    (void)child.write(notice(""));
    child.closeInput();
    EXPECT_EQ(child.wait(), 74);
    EXPECT_EQ(child.errorText(),
              std::string("velto-notice-service: cannot write standard output: ") + c.reason +
                  "\n");
  }
}

// A caller that stopped reading is a failed write, not SIGPIPE: exit 74 and one line saying
// why.
TEST_F(NoticeServiceTest, APipeWhoseReaderLeftExits74) {
  for (const bool help : {true, false}) {
    SCOPED_TRACE(help ? "--help" : "--print");
    ChildOptions options = childOptions({"--print"}, false);
    if (help) options.argv = {VELTO_NOTICE_SERVICE_PATH, "--help"};
    // Writing to a pipe with no reader raises SIGPIPE, which by default kills the process. Status
    // 74 and the message therefore show that the program got the error back from the write
    // instead.
    options.outputReaderGone = true;
    testing::ChildProcess child(options);
    (void)child.write(notice(""));
    child.closeInput();
    EXPECT_EQ(child.wait(), 74);
    EXPECT_EQ(child.errorText(),
              "velto-notice-service: cannot write standard output: Broken pipe\n");
  }
}

TEST_F(NoticeServiceTest, AQuotedFileNameShowsItsControlCharactersEscaped) {
  // The escape byte 1b and the bell, 07, come back as \x escapes, so they cannot act on a
  // terminal. The byte ff is never valid in UTF-8 and becomes the replacement character.
  const ChildResult result = run("{}", {"--info", "/tmp/\x1b]0;x\a\xff"});
  EXPECT_EQ(result.status, 66);
  EXPECT_EQ(result.error,
            "velto-notice-service: /tmp/\\x1b]0;x\\x07\uFFFD is not an information file\n");
}

}  // namespace
}  // namespace velto
