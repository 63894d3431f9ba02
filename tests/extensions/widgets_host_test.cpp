// velto-widgets run for real as a child process, against the loopback fake Core server, with
// the voice assistant's session in the file store of a temporary data folder (the child sees
// no session bus).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "client/account/secret_store.h"
#include "client/assistant/assistant_session.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "tests/support/fake_core_server.h"
#include "tests/tools/child_process.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using testing::ChildOptions;
using testing::ChildResult;
using testing::runToEnd;

constexpr const char* kGroup = "team.app.velto.assistant";

// A waiting question of the answer to velto_questions, its ids ending in `n`.
std::string question(const std::string& n) {
  return R"({"id":"00000000-0000-4000-8000-00000000000)" + n +
         R"(","ownerId":"10000000-0000-4000-8000-00000000000)" + n +
         R"(","messageId":"20000000-0000-4000-8000-00000000000)" + n +
         R"(","question":"Which day?"})";
}

class WidgetsHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writeFile("info.json", std::string(R"({"CFBundleName":"VeltoWidgets",)") +
                                      R"("VeltoAssistantKeychainGroup":" )" + kGroup +
                                      R"( ","VeltoURLScheme":"velto-debug"})");
  }

  // Runs the program with `arguments`, followed by the test's information file unless
  // `withInfo` is false; `options` may say where standard output goes.
  ChildResult run(std::vector<std::string> arguments, bool withInfo = true,
                  ChildOptions options = {}) const {
    options.argv = {VELTO_WIDGETS_PATH};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    if (withInfo) options.argv.insert(options.argv.end(), {"--info", folder.path() + "/info.json"});
    options.setEnv = {{"HOME", folder.path()},
                      {"XDG_DATA_HOME", folder.path() + "/data"},
                      {"XDG_CONFIG_HOME", folder.path() + "/config"},
                      {"XDG_CACHE_HOME", folder.path() + "/cache"},
                      {"XDG_RUNTIME_DIR", folder.path() + "/no-runtime"}};
    if (!path.empty()) options.setEnv["PATH"] = path;
    options.unsetEnv = {"DBUS_SESSION_BUS_ADDRESS", "VELTO_CONTRACTS"};
    options.input = testing::ChildInput::closed;
    return runToEnd(options);
  }

  // Keeps a session of the fake server where the child's keychain finds it.
  void keepSession() const {
    const AssistantSession session{core.origin(), "access-1", "refresh-1",
                                   "6f1c2a8e-3b7d-4c55-9e21-0d4b8f7a6c13",
                                   "a2d9e4b1-58c3-4f7a-b6e0-91c2d3f4a5b6", "agent-1",
                                   "Siri on Ada's Mac"};
    FileSecretStore store(std::filesystem::path(folder.path()) / "data" /
                          FileSecretStore::folderName);
    ASSERT_EQ(store.add({"com.velto.assistant", "siri", kGroup}, StoredForm::encodeJSON(session)),
              SecretStatus::success);
  }

  testing::TempFolder folder;
  FakeCoreServer core;
  // The child's PATH, when a test sets one.
  std::string path;
};

TEST_F(WidgetsHostTest, TheTimelineWithoutASessionInvitesToOpenTheApp) {
  const ChildResult result = run({"timeline"});
  ASSERT_EQ(result.status, 0) << result.error;
  const JSONValue line = JSONValue::parse(result.output);
  EXPECT_FALSE(line.object()->contains("waiting"));
  EXPECT_EQ(*line["view"], JSONValue::parse(R"({"family":"systemSmall","header":"Velto",)"
                                           R"("invitation":"Open Velto","link":"velto-debug://chat",)"
                                           R"("titles":[]})"));
  const auto date = line["date"].string();
  const auto reload = line["reloadAfter"].string();
  ASSERT_TRUE(date && reload);
  EXPECT_EQ(core.requestCount(), 0u);
  EXPECT_EQ(result.output.back(), '\n');
  EXPECT_EQ(result.output.find('\n'), result.output.size() - 1);
}

TEST_F(WidgetsHostTest, TheTimelineWithASessionShowsWhatWaits) {
  keepSession();
  core.on("POST", "/agent/api/v1/velto_card_list",
          Reply::json(R"({"cards":[)"
                      R"({"id":"c1","kind":"question","title":"Budget","state":"waiting"},)"
                      R"({"id":"c2","kind":"approval","title":"Hidden","state":"open"},)"
                      R"({"id":"c3","kind":"question","title":"Trip","state":"open"}],)"
                      R"("counts":{"waiting":5,"waitingOnYou":6}})"));
  core.on("POST", "/agent/api/v1/velto_questions",
          Reply::json(std::string(R"({"questions":[)") + question("1") + "," + question("2") +
                      "]}"));
  const ChildResult result = run({"timeline", "--family", "systemMedium"});
  ASSERT_EQ(result.status, 0) << result.error;
  const JSONValue line = JSONValue::parse(result.output);
  EXPECT_EQ(line["waiting"]["cards"].number(), 4);
  EXPECT_EQ(line["view"]["line"].string(), "4 cards \u00B7 2 questions");
  EXPECT_EQ(*line["view"]["titles"], JSONValue::parse(R"(["Budget","Trip"])"));
  EXPECT_EQ(line["view"]["link"].string(), "velto-debug://chat");
  for (const RecordedRequest& request : core.requests()) {
    EXPECT_EQ(request.header("authorization"), "Bearer access-1");
  }
}

TEST_F(WidgetsHostTest, OpenPrintsTheLinkOfAKnownPlaceOnly) {
  ChildResult result = run({"open", "messages"});
  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(result.output, "velto-debug://agents/messages\n");

  result = run({"open", "Chat"});
  EXPECT_EQ(result.status, 64);
  EXPECT_EQ(result.output, "");
  EXPECT_THAT(result.error, HasSubstr("no place called \"Chat\""));
}

TEST_F(WidgetsHostTest, LaunchHandsTheLinkToTheDesktopsOpener) {
  // A stand-in xdg-open that keeps what it was given, first on the child's PATH.
  folder.writeFile("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$*\" > \"$0.opened\"\n"
                                   "[ \"$1\" != velto-debug://world ]\n");
  ASSERT_EQ(::chmod((folder.path() + "/bin/xdg-open").c_str(), 0700), 0);
  path = folder.path() + "/bin:" + (std::getenv("PATH") ? std::getenv("PATH") : "");

  ChildResult result = run({"open", "askVelto", "--launch"});
  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(result.output, "velto-debug://message?target=velto\n");
  std::ifstream opened(folder.path() + "/bin/xdg-open.opened");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(opened), {}),
            "velto-debug://message?target=velto");

  // The opener fails: exit 69, the link still printed.
  result = run({"open", "world", "--launch"});
  EXPECT_EQ(result.status, 69);
  EXPECT_EQ(result.output, "velto-debug://world\n");
}

TEST_F(WidgetsHostTest, OnlyARegularInformationFileIsRead) {
  const std::string fifo = folder.path() + "/info.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO nobody writes to is refused at once rather than waited on.
  for (const std::string& info : {folder.path() + "/missing.json", folder.path(), fifo}) {
    SCOPED_TRACE(info);
    const ChildResult result = run({"timeline", "--info", info}, false);
    EXPECT_EQ(result.status, 66);
    EXPECT_EQ(result.output, "");
    EXPECT_THAT(result.error, HasSubstr("is not an information file"));
  }
}

TEST_F(WidgetsHostTest, AnUnknownPlaceIsQuotedWithItsControlCharactersEscaped) {
  const ChildResult result = run({"open", "\x1b]0;x\a"});
  EXPECT_EQ(result.status, 64);
  EXPECT_THAT(result.error,
              StartsWith("velto-widgets: no place called \"\\x1b]0;x\\x07\"; the places are: "));
}

// Every line goes out checked, and standard output is closed before the exit: a failure is
// exit 74 and one line saying why, and a link that was not printed is not opened either.
TEST_F(WidgetsHostTest, StandardOutputThatCannotBeWrittenExits74) {
  folder.writeFile("bin/xdg-open", "#!/bin/sh\ntouch \"$0.opened\"\n");
  ASSERT_EQ(::chmod((folder.path() + "/bin/xdg-open").c_str(), 0700), 0);
  path = folder.path() + "/bin:" + (std::getenv("PATH") ? std::getenv("PATH") : "");
  // With a session the timeline talks to the server: its connection must not take the place
  // of a closed standard output and receive the line.
  keepSession();
  core.on("POST", "/agent/api/v1/velto_card_list", Reply::json(R"({"cards":[]})"));
  core.on("POST", "/agent/api/v1/velto_questions", Reply::json(R"({"questions":[]})"));
  struct Case {
    std::vector<std::string> arguments;
    bool closeOutput;
    const char* outputPath;
    const char* reason;
  };
  const Case cases[] = {
      {{"open", "chat", "--launch"}, false, "/dev/full", "No space left on device"},
      {{"open", "chat", "--launch"}, true, "", "Bad file descriptor"},
      {{"timeline"}, false, "/dev/full", "No space left on device"},
      {{"timeline"}, true, "", "Bad file descriptor"},
      {{"snapshot"}, false, "/dev/full", "No space left on device"},
      {{"--help"}, false, "/dev/full", "No space left on device"},
      {{"--help"}, true, "", "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments) + (c.closeOutput ? " closed" : " full"));
    ChildOptions output;
    output.closeOutput = c.closeOutput;
    output.outputPath = c.outputPath;
    const ChildResult result = run(c.arguments, c.arguments[0] != "--help", output);
    EXPECT_EQ(result.status, 74);
    EXPECT_EQ(result.error,
              std::string("velto-widgets: cannot write standard output: ") + c.reason + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/bin/xdg-open.opened"));
}

// A caller that stopped reading is a failed write, not SIGPIPE: exit 74 and one line saying
// why, and the link it never got is not opened.
TEST_F(WidgetsHostTest, APipeWhoseReaderLeftExits74) {
  folder.writeFile("bin/xdg-open", "#!/bin/sh\ntouch \"$0.opened\"\n");
  ASSERT_EQ(::chmod((folder.path() + "/bin/xdg-open").c_str(), 0700), 0);
  path = folder.path() + "/bin:" + (std::getenv("PATH") ? std::getenv("PATH") : "");
  const std::vector<std::string> cases[] = {
      {"--help"}, {"open", "chat"}, {"open", "chat", "--launch"}, {"snapshot"}, {"timeline"}};
  for (const auto& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    ChildOptions output;
    output.outputReaderGone = true;
    const ChildResult result = run(arguments, arguments[0] != "--help", output);
    EXPECT_EQ(result.status, 74);
    EXPECT_EQ(result.error, "velto-widgets: cannot write standard output: Broken pipe\n");
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/bin/xdg-open.opened"));
}

TEST_F(WidgetsHostTest, BadArgumentsSayWhatIsWrongThenTheUsage) {
  const struct {
    std::vector<std::string> arguments;
    std::string complaint;
  } cases[] = {
      {{}, "no command given"},
      {{"draw"}, "unknown command \"draw\""},
      {{"open"}, "open needs a place; the places are: askVelto, chat, waiting, "},
      {{"timeline", "--family"}, "--family needs a value"},
      {{"timeline", "--family", "large"},
       "unknown family \"large\"; the families are: systemSmall, systemMedium"},
      {{"snapshot", "--info"}, "--info needs a file"},
      {{"open", "chat", "x"}, "unexpected argument \"x\""},
      {{"snapshot", "--launch"}, "--launch does not go with snapshot"},
      {{"open", "world", "--family", "systemSmall"}, "--family does not go with open"},
      {{"timeline", "--loud"}, "unknown option \"--loud\""},
      // What was typed is quoted with its control characters escaped and bad bytes replaced.
      {{"timeline", "--family", "\x1b[2J"}, "unknown family \"\\x1b[2J\"; the families are: "},
      {{"\x1b]0;x\a"}, "unknown command \"\\x1b]0;x\\x07\""},
      {{"open", "chat", "\x9b\xc2\x9b"}, "unexpected argument \"\uFFFD\\x9b\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.complaint);
    const ChildResult result = run(c.arguments, false);
    EXPECT_EQ(result.status, 64);
    EXPECT_EQ(result.output, "");
    EXPECT_THAT(result.error, StartsWith("velto-widgets: " + c.complaint));
    EXPECT_THAT(result.error, HasSubstr("\nusage: velto-widgets"));
  }
}

}  // namespace
}  // namespace velto
