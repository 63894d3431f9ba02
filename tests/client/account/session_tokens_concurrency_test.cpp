// The session holder under many callers at once; also run under ThreadSanitizer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/account/session_tokens.h"
#include "client/core/task.h"
#include "contract/cancellation_error.h"
#include "tests/client/account/session_tokens_fixture.h"

namespace velto {
namespace {

using ::testing::Each;
using ::testing::Eq;
using testing::kRefreshPath;
using testing::renewedTo;

class SessionTokensConcurrencyTest : public testing::SessionTokensTest {
 protected:
  void SetUp() override { ASSERT_TRUE(keychain->save(kept)); }

  // What each of `count` callers refused with `refused` at once got: the token, or the
  // message of its failure.
  std::vector<std::string> renewAtOnce(int count, const std::string& refused) {
    std::vector<std::string> got(static_cast<std::size_t>(count));
    std::vector<std::thread> callers;
    for (int i = 0; i < count; ++i) {
      callers.emplace_back([&, i] {
        try {
          got[static_cast<std::size_t>(i)] = tokens.renewAccessToken(refused);
        } catch (const VeltoError& error) {
          got[static_cast<std::size_t>(i)] = error.message;
        }
      });
    }
    for (auto& caller : callers) caller.join();
    return got;
  }

  // A caller refused with the kept token, on a task of its own: its future holds the token
  // or the failure. The fixture keeps it, so that a failing test releases the held refresh
  // before the task is joined.
  struct Caller {
    std::future<std::string> got;
    Task<void> task;
  };
  Caller& renewOnATask() {
    auto promise = std::make_shared<std::promise<std::string>>();
    Caller& caller = callers_.emplace_back(Caller{promise->get_future(), {}});
    caller.task = spawn([this, promise] {
      try {
        promise->set_value(tokens.renewAccessToken("access-1"));
      } catch (...) {
        promise->set_exception(std::current_exception());
      }
    });
    return caller;
  }

  // Holds the first refresh until release() (or the end of the test, before the server
  // stops), then answers it with `first`; later refreshes get `later`.
  void holdFirstRefresh(Reply first, Reply later) {
    core.on("POST", std::string(kRefreshPath),
            [held = released_.get_future().share(), first = std::move(first),
             later = std::move(later),
             count = std::make_shared<std::atomic<int>>(0)](const RecordedRequest&) {
              if (count->fetch_add(1) > 0) return later;
              held.wait();
              return first;
            });
  }
  void release() {
    if (!releasedOnce_) released_.set_value();
    releasedOnce_ = true;
  }
  void TearDown() override { release(); }

  static constexpr auto kBound = std::chrono::seconds(2);

  SessionTokens tokens{keychain, SignInAPI(VeltoServer::fromOrigin(core.origin()), http),
                       kept.account};

 private:
  std::promise<void> released_;
  bool releasedOnce_ = false;
  std::list<Caller> callers_;
};

TEST_F(SessionTokensConcurrencyTest, CallersRefusedAtOnceShareOneRefresh) {
  core.on("POST", std::string(kRefreshPath),
          renewedTo("access-2", "refresh-2").delayed(std::chrono::milliseconds(200)));
  EXPECT_THAT(renewAtOnce(8, "access-1"), Each(Eq("access-2")));
  EXPECT_EQ(core.requestCount(), 1u);
  EXPECT_FALSE(tokens.renewing());
  EXPECT_EQ(keychain->load(), keptWith("access-2", "refresh-2"));
}

TEST_F(SessionTokensConcurrencyTest, EveryWaitingCallerHearsTheRefusedRefresh) {
  core.on("POST", std::string(kRefreshPath),
          Reply::json("{}", 401).delayed(std::chrono::milliseconds(200)));
  EXPECT_THAT(renewAtOnce(4, "access-1"),
              Each(Eq(SessionTokens::hostWords().signedOut.message)));
  EXPECT_EQ(core.requestCount(), 1u);
  EXPECT_EQ(keychain->read(), SessionKeychain::Kept::missing());
  EXPECT_FALSE(tokens.renewing());
}

TEST_F(SessionTokensConcurrencyTest, ACancelledWaiterStopsWaitingAndTheRenewalGoesOn) {
  holdFirstRefresh(renewedTo("access-2", "refresh-2"), Reply::json("{}", 500));
  Caller& starter = renewOnATask();
  ASSERT_TRUE(core.waitForRequests(1, kBound));

  Caller& waiter = renewOnATask();  // joins the renewal under way
  waiter.task.cancel();
  ASSERT_EQ(waiter.got.wait_for(kBound), std::future_status::ready);
  EXPECT_THROW(waiter.got.get(), CancellationError);
  EXPECT_TRUE(tokens.renewing());

  release();
  ASSERT_EQ(starter.got.wait_for(kBound), std::future_status::ready);
  EXPECT_EQ(starter.got.get(), "access-2");
  EXPECT_EQ(core.requestCount(), 1u);
  EXPECT_FALSE(tokens.renewing());
}

TEST_F(SessionTokensConcurrencyTest, ACancelledStarterLeavesItsRenewalAndTheNextRefusalStartsAnew) {
  holdFirstRefresh(Reply::json("{}", 503), renewedTo("access-2", "refresh-2"));
  Caller& starter = renewOnATask();
  ASSERT_TRUE(core.waitForRequests(1, kBound));
  starter.task.cancel();
  ASSERT_EQ(starter.got.wait_for(kBound), std::future_status::ready);
  EXPECT_THROW(starter.got.get(), CancellationError);
  EXPECT_TRUE(tokens.renewing());

  // The held refresh fails. A refusal meanwhile may still join it; the one after that
  // never meets the failed renewal its starter left behind.
  release();
  try {
    EXPECT_EQ(tokens.renewAccessToken("access-1"), "access-2");
  } catch (const VeltoError& joined) {
    EXPECT_EQ(joined.status, 503);
  }
  EXPECT_EQ(tokens.renewAccessToken("access-1"), "access-2");
  EXPECT_EQ(core.requestCount(), 2u);
  EXPECT_FALSE(tokens.renewing());
  EXPECT_EQ(keychain->load(), keptWith("access-2", "refresh-2"));
}

}  // namespace
}  // namespace velto
