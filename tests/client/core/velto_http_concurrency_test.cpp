#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/core/answer_body.h"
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

// Four tasks read large and small answers in turn through one sender, each handing its large
// answer on for another task to drop: every answer arrives whole, and no answer shares memory
// with another held at the same time, though each thread reads into the memory it keeps and
// keeps what it drops.
TEST(VeltoHTTPConcurrency, EachThreadReadsAnswersIntoMemoryOfItsOwn) {
  constexpr std::size_t kLarge = 256 * 1024;
  constexpr int kTasks = 4;
  constexpr int kRounds = 6;
  FakeCoreServer server;
  server.on("GET", "/large", Reply::generated(kLarge, "application/json"));
  server.on("GET", "/small", Reply::json(R"({"ok":true})"));
  std::string large(kLarge, '\0');
  for (std::size_t i = 0; i < kLarge; ++i) large[i] = Reply::generatedByte(i);
  const VeltoHTTP http(VeltoHTTP::Options{.extraCAFile = FakeCoreServer::caFile()});
  std::mutex lock;
  std::vector<std::pair<int, HTTPAnswer>> handed;
  int whole = 0;
  int shared = 0;
  {
    TaskGroup group;
    for (int t = 0; t < kTasks; ++t) {
      group.spawn([&, t] {
        for (int round = 0; round < kRounds; ++round) {
          HTTPAnswer answer = http.send(VeltoHTTP::request(server.url("/large"), "GET", 30), false);
          const bool read = answer.data == large;
          std::optional<HTTPAnswer> drop;
          {
            std::lock_guard guard(lock);
            whole += read ? 1 : 0;
            const char* const start = answer.data.data();
            const char* const end = start + answer.data.size();
            for (const auto& entry : handed) {
              const AnswerBody& held = entry.second.data;
              if (start < held.data() + held.size() && held.data() < end) ++shared;
            }
            const auto other = std::find_if(handed.begin(), handed.end(),
                                            [t](const auto& entry) { return entry.first != t; });
            if (other != handed.end()) {
              drop.emplace(std::move(other->second));
              handed.erase(other);
            }
            handed.emplace_back(t, std::move(answer));
          }
          drop.reset();
          const HTTPAnswer small = http.send(VeltoHTTP::request(server.url("/small"), "GET", 30), false);
          std::lock_guard guard(lock);
          whole += small.data == R"({"ok":true})" ? 1 : 0;
        }
      });
    }
    group.waitAll();
  }
  EXPECT_EQ(whole, 2 * kTasks * kRounds);
  EXPECT_EQ(shared, 0);
}

}  // namespace
}  // namespace velto
