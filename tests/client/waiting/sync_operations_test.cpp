/*
 * Drives the sync pull against a core with prepared replies and checks the request it builds, the
 * route it takes and the answer it returns. The arguments are checked first, and a bad one stops
 * the pull before anything is sent. The request then goes to the v2 route, and a 404 there leads
 * to a second try on v1, unless the memory map was among the models. Whatever the last route tried
 * gives, an answer or a failure, is the result of the pull.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "client/core/velto_error.h"
#include "client/waiting/sync_api.h"
#include "tests/client/waiting/waiting_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::Throws;
using testing::RefusedCase;
using testing::WaitingAreaTest;

constexpr const char* kFile = "VeltoClient/sync_operations.cpp";
constexpr const char* kClient = "device_01-ab";
constexpr const char* kAnswer = R"({"schema_version":2,"cookie":"c2","changes":[]})";
const std::string kULID = "01HZX3K9Q7V5M2N8P4R6T0W1YB";

TEST_F(WaitingAreaTest, PullsSortedModelsWithTheCookieScopesZoneAndAccount) {
  core.on("GET", "/api/v2/sync", Reply::json(kAnswer));
  // Models and scopes are given out of order and must come out sorted, so the same set gives the
  // same query.
  const SyncAnswer answer = sync.pull({.models = {"waiting", "card", "agent"},
                                       .client = kClient,
                                       .cookie = "c1",
                                       .account = "acct-7",
                                       .memoryScopes = {"space:" + kULID, "personal"},
                                       .tz = "Europe/Paris"});
  EXPECT_EQ(answer.cookie, "c2");
  const RecordedRequest request = onlyRequest();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.path, "/api/v2/sync");
  // The raw target pins the order of the parameters and their escaping: a comma becomes %2C and a
  // colon %3A. The queryValue checks below look at the same values unescaped.
  EXPECT_THAT(request.target, ::testing::StartsWith("/api/v2/sync?models=agent%2Ccard%2Cwaiting"
                                                    "&client=device_01-ab&cookie=c1"
                                                    "&memoryScopes=personal%2Cspace%3A"));
  EXPECT_EQ(request.queryValue("models"), "agent,card,waiting");
  EXPECT_EQ(request.queryValue("memoryScopes"), "personal,space:" + kULID);
  EXPECT_EQ(request.queryValue("tz"), "Europe/Paris");
  EXPECT_THAT(request.target, ::testing::EndsWith("&tz=Europe%2FParis"));
  // The account travels as a header and is not part of the query.
  EXPECT_EQ(request.header("x-velto-account"), "acct-7");
  EXPECT_EQ(request.header("authorization"), "Bearer token-1");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(WaitingAreaTest, ReadsChangesAndResetsUpToTheHouseBound) {
  std::string changes;
  std::string resets;
  // Both lists get 20,000 entries. The first 10,000 resets name an unknown model, and "person"
  // appears only from index 10,000 on.
  for (int i = 0; i < 20'000; ++i) {
    if (i > 0) changes += ',', resets += ',';
    changes += R"({"model":"person","id":"p)" + std::to_string(i) + R"(","op":"delete"})";
    resets += i < 10'000 ? R"("nothing")" : R"("person")";
  }
  core.on("GET", "/api/v2/sync",
          Reply::json(R"({"schema_version":2,"cookie":"c2","changes":[)" + changes +
                      R"(],"reset":[)" + resets + "]}"));
  const SyncAnswer answer =
      sync.pull({.models = {"person"}, .client = kClient, .cookie = "c1", .memoryScopes = {}});
  EXPECT_EQ(onlyRequest().path, "/api/v2/sync");
  // Reading stops after 10,000 entries, so the last change is p9999. The bound counts entries
  // read, not entries kept: the unknown names use it up, and reset ends empty.
  ASSERT_EQ(answer.changes.size(), 10'000u);
  EXPECT_EQ(answer.changes.back().id, "p9999");
  EXPECT_THAT(answer.reset, IsEmpty()) << "names past the bound are never read";
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(WaitingAreaTest, LeavesOutWhatIsNotGiven) {
  core.on("GET", "/api/v2/sync", Reply::json(kAnswer));
  (void)sync.pull({.models = {"person"}, .client = kClient, .cookie = "", .memoryScopes = {}});
  const RecordedRequest request = onlyRequest();
  // Comparing the whole target shows that an empty cookie and an empty scope set add no parameter,
  // just like the absent zone.
  EXPECT_EQ(request.target, "/api/v2/sync?models=person&client=device_01-ab");
  EXPECT_EQ(request.header("x-velto-account"), std::nullopt);
}

TEST_F(WaitingAreaTest, FallsBackToTheOlderRouteOnlyOnANotFoundWithoutTheMemoryMap) {
  core.on("GET", "/api/v2/sync", Reply::json(R"({"error":"gone"})", 404));
  core.on("GET", "/api/v1/sync", Reply::json(kAnswer));
  EXPECT_EQ(sync.pull({.models = {"person"},
                       .client = kClient,
                       .cookie = "c1",
                       .account = "acct-7",
                       .memoryScopes = {}})
                .cookie,
            "c2");
  ASSERT_EQ(core.requestCount(), 2u);
  const auto requests = core.requests();
  EXPECT_EQ(requests[0].path, "/api/v2/sync");
  EXPECT_EQ(requests[1].path, "/api/v1/sync");
  // The second request repeats the query of the first unchanged, from the question mark on, and
  // carries the account header as well.
  EXPECT_EQ(requests[1].target.substr(requests[1].target.find('?')),
            requests[0].target.substr(requests[0].target.find('?')));
  EXPECT_EQ(requests[1].header("x-velto-account"), "acct-7");

  // With the memory map asked for, the 404 is the answer; a 500 is never retried.
  core.clearRequests();
  // The v1 route still has a good answer registered, so a fallback here would succeed and the
  // expected 404 would not be thrown.
  EXPECT_THAT(
      [&] {
        (void)sync.pull(
            {.models = {"person", "memory_map"}, .client = kClient, .memoryScopes = {}});
      },
      Throws<VeltoError>(Field(&VeltoError::status, 404)));
  core.on("GET", "/api/v2/sync", Reply::json(R"({"error":"down"})", 500));
  EXPECT_THAT(
      [&] { (void)sync.pull({.models = {"person"}, .client = kClient, .memoryScopes = {}}); },
      Throws<VeltoError>(Field(&VeltoError::status, 500)));
  // Two pulls made two requests, one each, so neither went on to v1.
  EXPECT_EQ(core.requestCount(), 2u);

  // A failure of the older route is the pull's.
  core.on("GET", "/api/v2/sync", Reply::json(R"({"error":"gone"})", 404));
  // Version 9 is not one that can be read, so the fallback's own error comes out and not the 404
  // that led to it.
  core.on("GET", "/api/v1/sync", Reply::json(R"({"schema_version":9})"));
  EXPECT_THAT(
      [&] { (void)sync.pull({.models = {"person"}, .client = kClient, .memoryScopes = {}}); },
      Throws<VeltoError>(
          IsVeltoError(VeltoError::Code::unreadable, "Velto couldn't read the sync answer.")));
}

TEST_F(WaitingAreaTest, RefusesAPullItCannotNameBeforeSending) {
  // One precondition covers both the models and the client id, so a fault in either gives this
  // phrase.
  const char* models = "models this app keeps, and its client id";
  const char* scopes = "bounded valid memory_map scopes";
  std::set<std::string> nine;
  // Replaces the last character of the ULID with A to I, which gives nine distinct scopes; equal
  // ones would merge in the set.
  for (char c = 'A'; c < 'J'; ++c) nine.insert("space:" + kULID.substr(0, 25) + c);
  // The lengths sit just outside the limits: 7 and 65 for a client id, 0 and 65 for a zone. A dot
  // is refused in a client id, while kClient shows that an underscore and a hyphen are allowed.
  // Scopes are checked even when memory_map is not among the models.
  const RefusedCase cases[] = {
      {"no models", [&] { (void)sync.pull({.models = {}, .client = kClient, .memoryScopes = {}}); },
       models},
      {"a model it does not keep",
       [&] { (void)sync.pull({.models = {"message"}, .client = kClient, .memoryScopes = {}}); },
       models},
      {"a client of 7",
       [&] { (void)sync.pull({.models = {"person"}, .client = "abcdefg", .memoryScopes = {}}); },
       models},
      {"a client of 65",
       [&] {
         (void)sync.pull(
             {.models = {"person"}, .client = std::string(65, 'a'), .memoryScopes = {}});
       },
       models},
      {"a client with a dot",
       [&] { (void)sync.pull({.models = {"person"}, .client = "device.01", .memoryScopes = {}}); },
       models},
      {"nine scopes",
       [&] { (void)sync.pull({.models = {"person"}, .client = kClient, .memoryScopes = nine}); },
       scopes},
      {"a scope in lower case",
       [&] {
         (void)sync.pull({.models = {"memory_map"},
                          .client = kClient,
                          .memoryScopes = {"space:01hzx3k9q7v5m2n8p4r6t0w1yb"}});
       },
       scopes},
      {"an empty zone",
       [&] {
         (void)sync.pull({.models = {"person"}, .client = kClient, .memoryScopes = {}, .tz = ""});
       },
       "a bounded timezone"},
      {"a zone of 65",
       [&] {
         (void)sync.pull({.models = {"person"},
                          .client = kClient,
                          .memoryScopes = {},
                          .tz = std::string(65, 'z')});
       },
       "a bounded timezone"},
  };
  expectRefusedBeforeSending(cases, kFile);

  // The reply is set up only now, for the pulls that are meant to be sent.
  core.on("GET", "/api/v2/sync", Reply::json(kAnswer));
  // Lengths 8 and 64 are the ends of the accepted range for a client id, and hyphens alone are
  // enough to form one.
  EXPECT_NO_THROW(
      (void)sync.pull({.models = {"person"}, .client = std::string(8, 'a'), .memoryScopes = {}}));
  EXPECT_NO_THROW(
      (void)sync.pull({.models = {"person"}, .client = std::string(64, '-'), .memoryScopes = {}}));
}

}  // namespace
}  // namespace velto
