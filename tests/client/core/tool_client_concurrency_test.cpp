/*
 * Runs one ToolClient setup from four threads at once while the test's own thread keeps switching
 * the chosen org, and checks that nothing is lost or mixed up. Each thread calls through its own
 * copy of a client built over one shared ActiveOrg. Once the threads have joined, the fake
 * server's record must show 40 requests, each a first attempt with its own id and one of the two
 * orgs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "client/core/request_departure.h"
#include "client/core/active_org.h"
#include "client/core/curl_transport.h"
#include "client/core/tool_calls.h"
#include "client/core/tool_client.h"
#include "client/core/tool_client_options.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"
#include "tests/support/memory_defaults.h"

namespace velto {
namespace {

TEST(ToolClient, CopiesCallFromManyThreadsWhileTheChoiceChanges) {
  FakeCoreServer core;
  core.on("POST", "/agent/api/v1/velto_agent_list", Reply::json(R"({"ok":true})"));
  const auto server = VeltoServer::fromOrigin(core.origin());
  auto scope = std::make_shared<ActiveOrg>(server, std::make_shared<MemoryDefaults>());
  static_cast<void>(scope->bind("ann", {"o1", "o2"}));
  scope->choose("o1");
  const ToolClient tools({.server = server,
                          .tokens = std::make_shared<FakeTokenProvider>(),
                          .http = VeltoHTTP(VeltoHTTP::Options{}),
                          .scope = scope});

  constexpr int kThreads = 4;
  constexpr int kCalls = 10;
  std::vector<int> succeeded(kThreads, 0);
  // Elements are char because vector<bool> packs flags into shared bytes, and threads writing
  // neighbouring flags would race.
  std::vector<char> departed(kThreads, 0);
  {
    // The jthreads join when this block ends, so the vectors are read only after the last write.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t, copy = tools] {
        const auto departure = std::make_shared<RequestDeparture>();
        RequestDeparture::withCurrent(departure, [&] {
          for (int i = 0; i < kCalls; ++i) {
            try {
              const auto answer = copy.call<JSONValue>("velto_agent_list");
              if (answer["ok"].boolValue() == true) {
                // A failed call shows up as a count below 10; an exception leaving the thread
                // would end the process.
                ++succeeded[t];
              }
            } catch (...) {
            }
          }
        });
        departed[t] = departure->mayHaveLeft() ? 1 : 0;
      });
    }
    for (int i = 0; i < 20; ++i) scope->choose(i % 2 == 0 ? "o2" : "o1");
  }

  EXPECT_EQ(succeeded, std::vector<int>(kThreads, kCalls));
  EXPECT_EQ(departed, std::vector<char>(kThreads, 1));
  const auto requests = core.requests();
  ASSERT_EQ(requests.size(), static_cast<std::size_t>(kThreads * kCalls));
  std::set<std::string> ids;
  for (const auto& request : requests) {
    // Missing ids collapse into one empty string, so the size check below catches them.
    ids.insert(request.header("x-velto-request-id").value_or(""));
    EXPECT_THAT(request.header("x-velto-default-org"),
                testing::Optional(testing::AnyOf("o1", "o2")));
    EXPECT_EQ(request.header("x-velto-attempt"), "1");
  }
  EXPECT_EQ(ids.size(), requests.size());  // each call made a journey context of its own
}

}  // namespace
}  // namespace velto
