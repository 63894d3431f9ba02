// Runs the example programs, as built against the installed package, against the loopback
// fake Core server: signing in through a stand-in browser, reading what waits with the kept
// session, and following a conversation until interrupted. The programs' folder comes from
// VELTO_EXAMPLES_BIN (tests/examples/run_examples.sh sets it after building them).
#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "client/account/pkce.h"
#include "client/core/json_value.h"
#include "tests/support/fake_core_server.h"
#include "tests/tools/child_process.h"

namespace velto {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using velto::testing::ChildOptions;
using velto::testing::ChildProcess;
using velto::testing::runToEnd;

constexpr std::string_view kAttempt =
    "5f0c9d3e8a7b6c5d4e3f2a1b0c9d8e7f6a5b4c3d2e1f0a9b8c7d6e5f4a3b2c1d";
constexpr std::string_view kUser = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";
constexpr std::string_view kAgent = "12345678-9abc-4def-8123-456789abcdef";
constexpr std::string_view kSession = "fedcba98-7654-4321-8fed-cba987654321";
constexpr std::string_view kConversation = "0E5B1F2A-3C4D-4E5F-8A9B-0C1D2E3F4A5B";

std::string member(const std::string& body, std::string_view key) {
  const auto json = JSONValue::tryParse(body);
  if (!json) return {};
  const auto text = (*json)[key].string();
  return text ? std::string(*text) : std::string();
}

// An access token whose claims belong to `device`, as the server signs them (the client
// reads the claims, never the signature). `serial` tells renewed tokens apart.
std::string tokenFor(std::string_view device, int serial) {
  const std::string claims =
      JSONValue(JSONValue::Object{{"session_id", std::string(kSession)},
                                  {"sub", std::string(kUser)},
                                  {"device_id", std::string(device)},
                                  {"agent_id", std::string(kAgent)},
                                  {"serial", serial}})
          .encoded();
  return "eyJhbGciOiJIUzI1NiJ9." +
         base64URLUnpadded(reinterpret_cast<const unsigned char*>(claims.data()), claims.size()) +
         ".c2lnbmF0dXJl";
}

std::string path(std::string_view name) {
  const char* folder = std::getenv("VELTO_EXAMPLES_BIN");
  return std::string(folder ? folder : "") + "/" + std::string(name);
}

// A fake Core server that signs one person in through a desktop attempt (the attempt turns
// ready once the stand-in browser has opened its page), and a home folder of the examples'
// own, where the session is kept in the 0600 file store (no session bus).
class ExamplesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("VELTO_EXAMPLES_BIN") == nullptr) {
      GTEST_SKIP() << "run through tests/examples/run_examples.sh, which builds the examples";
    }
    server_.on("POST", "/auth/desktop/attempt", [this](const RecordedRequest&) {
      return Reply::json(
          JSONValue(JSONValue::Object{
                        {"attempt_id", std::string(kAttempt)},
                        {"url", server_.url("/auth/login/app?attempt=" + std::string(kAttempt))},
                        {"expires_in", 600}})
              .encoded());
    });
    server_.on("GET", "/auth/login/app", [this](const RecordedRequest& request) {
      if (request.queryValue("attempt") == kAttempt) browserSignedIn_ = true;
      return Reply::text("Signed in. You can close this page.");
    });
    server_.on("POST", "/auth/desktop/attempt/status", [this](const RecordedRequest&) {
      return Reply::json(browserSignedIn_ ? R"({"status":"ready"})"
                                          : R"({"status":"pending","retry_after_seconds":1})");
    });
    server_.on("POST", "/auth/desktop/exchange", [this](const RecordedRequest& request) {
      const std::string device = member(request.body, "device_id");
      return grant(device, 1, {{"device_id", device},
                               {"user_id", std::string(kUser)},
                               {"agent_id", std::string(kAgent)}});
    });
    server_.on("POST", "/auth/desktop/refresh", [this](const RecordedRequest& request) {
      return grant(member(request.body, "device_id"), ++serial_, {});
    });
  }

  // A grant for `device` with the access token numbered `serial` and the refresh token
  // "refresh-<serial>"; the issued token is remembered for the checks.
  Reply grant(const std::string& device, int serial, JSONValue::Object members) {
    const std::string token = tokenFor(device, serial);
    {
      const std::lock_guard guard(lock_);
      issued_.push_back(token);
    }
    members.insertOrAssign("access_token", token);
    members.insertOrAssign("refresh_token", "refresh-" + std::to_string(serial));
    members.insertOrAssign("expires_in", 3600);
    return Reply::json(JSONValue(std::move(members)).encoded());
  }

  std::vector<std::string> issued() {
    const std::lock_guard guard(lock_);
    return issued_;
  }

  // What a child of the examples runs with: its own home and XDG folders, no session bus
  // (so the session is kept in the file store), the fake server and the stand-in browser.
  ChildOptions options(std::string_view program, std::vector<std::string> arguments = {}) {
    ChildOptions child;
    child.argv.push_back(path(program));
    for (auto& argument : arguments) child.argv.push_back(std::move(argument));
    const std::string home = home_.path();
    child.setEnv = {{"HOME", home},
                    {"XDG_DATA_HOME", home + "/data"},
                    {"XDG_CONFIG_HOME", home + "/config"},
                    {"XDG_CACHE_HOME", home + "/cache"},
                    {"XDG_STATE_HOME", home + "/state"},
                    {"XDG_RUNTIME_DIR", home},
                    {"VELTO_SERVER", server_.origin()},
                    {"BROWSER", VELTO_STAND_IN_BROWSER}};
    child.unsetEnv = {"DBUS_SESSION_BUS_ADDRESS", "http_proxy", "https_proxy", "all_proxy",
                      "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"};
    return child;
  }

  // Runs the sign-in example to its end and expects it to succeed.
  void signIn() {
    const auto run = runToEnd(options("velto-example-sign-in"));
    ASSERT_EQ(run.status, 0) << run.output << run.error;
  }

  // The requests the server received for `path`.
  std::vector<RecordedRequest> requestsFor(std::string_view method, std::string_view route) {
    std::vector<RecordedRequest> found;
    for (auto& request : server_.requests()) {
      if (request.method == method && request.path == route) found.push_back(std::move(request));
    }
    return found;
  }

  FakeCoreServer server_;
  testing::TempFolder home_;
  std::atomic<bool> browserSignedIn_{false};
  std::atomic<int> serial_{1};
  std::mutex lock_;
  std::vector<std::string> issued_;
};

constexpr std::string_view kWaiting = R"({"count":2,"groups":[{"id":"today","title":"Today",
  "items":[{"id":"card:c-1","title":"Approve the trip budget","who":{"name":"Ana","kind":"person"}},
           {"id":"question:q-1","title":"Which hotel?","who":{"name":"Planner","kind":"agent"}}]}]})";

TEST_F(ExamplesTest, SignInKeepsTheSessionThatTheOtherExamplesCallWith) {
  // Signing in: the attempt, the browser's visit, the status polls and the exchange.
  const auto run = runToEnd(options("velto-example-sign-in"));
  ASSERT_EQ(run.status, 0) << run.output << run.error;
  EXPECT_THAT(run.output, HasSubstr(server_.url("/auth/login/app?attempt=" + std::string(kAttempt))));
  EXPECT_THAT(run.output, HasSubstr(std::string(kUser)));
  EXPECT_TRUE(browserSignedIn_);

  const auto attempts = requestsFor("POST", "/auth/desktop/attempt");
  const auto exchanges = requestsFor("POST", "/auth/desktop/exchange");
  ASSERT_EQ(attempts.size(), 1u);
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_FALSE(requestsFor("POST", "/auth/desktop/attempt/status").empty());
  // The verifier the program kept is the one whose challenge the browser side got, and the
  // exchange names the attempt and the device that opened it.
  const std::string verifier = member(exchanges[0].body, "code_verifier");
  EXPECT_EQ(PKCE::challenge(verifier), member(attempts[0].body, "code_challenge"));
  EXPECT_EQ(member(exchanges[0].body, "code"), kAttempt);
  EXPECT_EQ(member(exchanges[0].body, "attempt_id"), kAttempt);
  EXPECT_EQ(member(exchanges[0].body, "device_id"), member(attempts[0].body, "device_id"));
  // No token reaches the program's output.
  ASSERT_EQ(issued().size(), 1u);
  EXPECT_THAT(run.output + run.error, Not(HasSubstr(issued()[0])));

  // What waits, read with the kept session: refused once, so the holder renews the token,
  // keeps the renewed one and calls again with it.
  server_.on("GET", "/api/v1/waiting",
             FakeCoreServer::inTurn({Reply::withStatus(401), Reply::json(std::string(kWaiting))}));
  const auto waiting = runToEnd(options("velto-example-waiting"));
  ASSERT_EQ(waiting.status, 0) << waiting.output << waiting.error;
  EXPECT_THAT(waiting.output, AllOf(HasSubstr("Today"), HasSubstr("Approve the trip budget"),
                                    HasSubstr("Ana"), HasSubstr("Which hotel?")));
  const auto reads = requestsFor("GET", "/api/v1/waiting");
  ASSERT_EQ(reads.size(), 2u);
  ASSERT_EQ(issued().size(), 2u);
  EXPECT_EQ(reads[0].header("authorization"), "Bearer " + issued()[0]);
  EXPECT_EQ(reads[1].header("authorization"), "Bearer " + issued()[1]);
  EXPECT_EQ(member(requestsFor("POST", "/auth/desktop/refresh")[0].body, "refresh_token"),
            "refresh-1");

  // One conversation's events, followed until interrupted, with the renewed token kept.
  const std::string events = "/api/conversations/0e5b1f2a-3c4d-4e5f-8a9b-0c1d2e3f4a5b/events";
  server_.on("GET", events,
             Reply::events({": connected\n\n",
                            "id: 7\nevent: message.created\ndata: {\"text\":\"See you at ten\"}\n\n"},
                           std::chrono::milliseconds(0))
                 .holdOpen());
  ChildProcess follow(options("velto-example-follow", {std::string(kConversation)}));
  std::vector<std::string> lines;
  while (auto line = follow.readLine()) {
    lines.push_back(*line);
    if (line->find("See you at ten") != std::string::npos) break;
  }
  ASSERT_THAT(lines.empty() ? "" : lines.back(), AllOf(HasSubstr("message.created"),
                                                       HasSubstr("See you at ten")))
      << follow.errorText();
  follow.signal(SIGINT);
  const auto rest = follow.readRemainingLines();
  EXPECT_EQ(follow.wait(), 0) << follow.errorText();
  EXPECT_THAT(rest, ::testing::Contains(HasSubstr("Stopped")));
  const auto followed = requestsFor("GET", events);
  ASSERT_EQ(followed.size(), 1u);
  EXPECT_EQ(followed[0].queryValue("catchup"), "latest");
  EXPECT_EQ(followed[0].header("authorization"), "Bearer " + issued()[1]);
}

TEST_F(ExamplesTest, ASendPrintsTheReceiptTheServerGave) {
  ASSERT_NO_FATAL_FAILURE(signIn());
  server_.on("POST", "/agent/api/v1/velto_message_send",
             Reply::json(R"({"turn":{"id":"turn-7","state":"queued"},"duplicate":true})"));
  const auto run =
      runToEnd(options("velto-example-send", {"--debug", std::string(kConversation), "See you at ten"}));
  ASSERT_EQ(run.status, 0) << run.output << run.error;
  for (const auto& token : issued()) EXPECT_THAT(run.error, Not(HasSubstr(token)));
  const auto sends = requestsFor("POST", "/agent/api/v1/velto_message_send");
  ASSERT_EQ(sends.size(), 1u);
  const auto input = JSONValue::parse(sends[0].body);
  EXPECT_EQ(input["conversationId"].string(), kConversation);
  EXPECT_EQ(input["text"].string(), "See you at ten");
  const auto key = input["clientMessageKey"].string();
  ASSERT_TRUE(key.has_value());
  EXPECT_THAT(run.output, AllOf(HasSubstr("Sent under " + std::string(*key)), HasSubstr("turn-7"),
                                HasSubstr("(queued)"), HasSubstr("a repeat of an earlier send")));
}

TEST_F(ExamplesTest, ExamplesWithoutAKeptSessionAskToSignInFirst) {
  for (const auto& run : {runToEnd(options("velto-example-waiting")),
                          runToEnd(options("velto-example-follow", {std::string(kConversation)})),
                          runToEnd(options("velto-example-send", {std::string(kConversation), "Hi"}))}) {
    EXPECT_EQ(run.status, 1) << run.output << run.error;
    EXPECT_THAT(run.error, HasSubstr("velto-example-sign-in"));
  }
  EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(ExamplesTest, ASignInRefusedInTheBrowserIsReportedAndNothingIsExchanged) {
  server_.on("POST", "/auth/desktop/attempt/status",
             Reply::json(R"({"status":"failed","error":"This account is locked."})"));
  const auto run = runToEnd(options("velto-example-sign-in"));
  EXPECT_EQ(run.status, 1) << run.output << run.error;
  EXPECT_THAT(run.error, HasSubstr("This account is locked."));
  EXPECT_TRUE(requestsFor("POST", "/auth/desktop/exchange").empty());
}

TEST_F(ExamplesTest, AFailingCallIsShownAsTheLibrarysFailure) {
  ASSERT_NO_FATAL_FAILURE(signIn());
  server_.on("GET", "/api/v1/waiting", Reply::withStatus(503));
  const auto waiting = runToEnd(options("velto-example-waiting"));
  EXPECT_EQ(waiting.status, 1) << waiting.output << waiting.error;
  EXPECT_THAT(waiting.error, HasSubstr("unavailable"));

  server_.on("GET", "/api/conversations/0e5b1f2a-3c4d-4e5f-8a9b-0c1d2e3f4a5b/events",
             Reply::withStatus(404));
  const auto follow = runToEnd(options("velto-example-follow", {std::string(kConversation)}));
  EXPECT_EQ(follow.status, 1) << follow.output << follow.error;
  EXPECT_THAT(follow.error, HasSubstr("not_found"));
}

}  // namespace
}  // namespace velto
