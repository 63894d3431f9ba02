#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "client/core/journey_context.h"
#include "client/core/curl_transport.h"
#include "client/core/task.h"
#include "client/core/velto_http.h"
#include "tests/support/fake_core_server.h"

namespace velto {
namespace {

using ::testing::ElementsAre;

// Eight tasks send four requests each through one sender inside one journey: every send
// completes, the attempt numbers are 1 to 32 without a repeat, and no more connections are
// opened than sends can run at once.
TEST(VeltoHTTPConcurrency, ParallelSendsInOneJourneyShareConnectionsAndCountDistinctAttempts) {
  for (bool https : {false, true}) {
    SCOPED_TRACE(https ? "https" : "http");
    FakeCoreServer server({.https = https});
    server.on("POST", "/agent/api/v1/velto_ping", Reply::json(R"({"ok":true})"));
    const VeltoHTTP http(VeltoHTTP::Options{.extraCAFile = FakeCoreServer::caFile()});
    std::mutex lock;
    std::vector<int> statuses;
    JourneyContext::withCurrent(JourneyContext::fresh(Journey::chatList), [&] {
      TaskGroup group;
      for (int t = 0; t < 8; ++t) {
        group.spawn([&] {
          for (int i = 0; i < 4; ++i) {
            HTTPRequest request = VeltoHTTP::request(server.url("/agent/api/v1/velto_ping"), "POST", 30);
            request.body = "{}";
            const HTTPAnswer answer = http.send(request, true);
            std::lock_guard guard(lock);
            statuses.push_back(answer.status);
          }
        });
      }
      group.waitAll();
    });
    EXPECT_EQ(statuses, std::vector<int>(32, 200));
    std::set<std::string> attempts, ids;
    std::set<int> ports;
    for (const RecordedRequest& r : server.requests()) {
      attempts.insert(r.header("x-velto-attempt").value_or(""));
      ids.insert(r.header("x-velto-request-id").value_or(""));
      ports.insert(r.remotePort);
    }
    EXPECT_EQ(attempts.size(), 32u);
    EXPECT_TRUE(attempts.contains("1") && attempts.contains("32"));
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_LE(ports.size(), 8u);
  }
}

}  // namespace
}  // namespace velto
