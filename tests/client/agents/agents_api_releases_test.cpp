/*
 * Checks how the published release versions are read from the plain text pointers under /dl/.
 * publishedReleases asks for the macOS pointer first, then the desktop one, and maps each name to
 * its trimmed text. A pointer that cannot be read is missing from the map and raises no contract
 * violation.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <stop_token>
#include <string>

#include "client/agents/agents_api.h"
#include "client/core/task.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using Map = std::map<std::string, std::string>;

using PublishedReleasesTest = testing::AgentsAPITest;

TEST_F(PublishedReleasesTest, ReadsBothPointersWithoutAToken) {
  core.on("GET", "/dl/macos-latest", Reply::text("0.2.0\n"));
  // The redirect stays on the same server and is followed, so two pointers make three requests,
  // and the loop below checks the headers of the followed one too.
  core.on("GET", "/dl/desktop-latest", Reply::redirect(302, "/dl/desktop-latest-2"));
  core.on("GET", "/dl/desktop-latest-2", Reply::text(" 2.0.1 "));
  EXPECT_EQ(api.publishedReleases(), (Map{{"macos-latest", "0.2.0"}, {"desktop-latest", "2.0.1"}}));
  const auto requests = core.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].path, "/dl/macos-latest");
  for (const RecordedRequest& request : requests) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("authorization"), std::nullopt);
    EXPECT_EQ(request.header("accept"), "text/plain");
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(PublishedReleasesTest, LeavesOutWhatDoesNotRead) {
  // Offers a readable version, so following the redirect to this origin would show up both as
  // 9.9.9 in the map and in its request count.
  FakeCoreServer elsewhere;
  elsewhere.on("GET", "/dl/macos-latest", Reply::text("9.9.9"));
  const struct {
    const char* name;
    Reply mac;
    Reply desktop;
    Map published;
  } cases[] = {
      {"a redirect to another origin", Reply::redirect(302, elsewhere.origin() + "/dl/macos-latest"), Reply::text("1.0"),
       Map{{"desktop-latest", "1.0"}}},
      {"204 and an empty body", Reply::withStatus(204), Reply::text(""), Map{}},
      {"letters and a 500", Reply::text("latest"), Reply::text("1.0", 500), Map{}},
  };
  // The body "1.0" reads in the first case but not in the last, where it comes with status 500.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core.on("GET", "/dl/macos-latest", c.mac);
    core.on("GET", "/dl/desktop-latest", c.desktop);
    EXPECT_EQ(api.publishedReleases(), c.published);
  }
  EXPECT_EQ(elsewhere.requestCount(), 0u);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(PublishedReleasesTest, ACancelledTaskStopsReading) {
  core.on("GET", "/dl/macos-latest", Reply::text("0.2.0"));
  core.on("GET", "/dl/desktop-latest", Reply::text("1.0"));
  std::stop_source stop;
  // Stopping before the call means that not even the first pointer is asked for, and the result is
  // an empty map, not a failure.
  stop.request_stop();
  EXPECT_THAT(withCancellation(stop.get_token(), [&] { return api.publishedReleases(); }), IsEmpty());
  EXPECT_EQ(core.requestCount(), 0u);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
