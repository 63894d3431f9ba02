// holdings() runs its three calls as child tasks: the order of failures, cancelling the
// calls not yet waited for, and the caller's cancellation reaching all three.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>

#include "client/account/account_api.h"
#include "client/core/task.h"
#include "client/core/velto_error.h"
#include "contract/cancellation_error.h"
#include "tests/client/account/account_api_test_support.h"

namespace velto {
namespace {

using testing::AccountAPITest;
using testing::failureOf;

TEST_F(AccountAPITest, HoldingsGiveTheFirstFailureInListOrder) {
  // The spaces list answers late but well; keys fail at once: the keys failure is given.
  core.on("POST", testing::toolPath("velto_spaces"),
          Reply::json(R"({"spaces":[]})").delayed(std::chrono::milliseconds(200)));
  core.on("POST", testing::toolPath("velto_keys"), Reply::json(R"({"error":"x"})", 404));
  answer("velto_caps", R"({"caps":[]})");
  auto failure = failureOf<VeltoError>([&] { (void)api.holdings({"a"}); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code, VeltoError::Code::notFound);

  // When the slow spaces list fails too, its failure comes first.
  core.on("POST", testing::toolPath("velto_spaces"),
          Reply::json(R"({"error":"x"})", 409).delayed(std::chrono::milliseconds(200)));
  failure = failureOf<VeltoError>([&] { (void)api.holdings({"a"}); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code, VeltoError::Code::conflict);
}

TEST_F(AccountAPITest, HoldingsCancelTheCallsNotYetWaitedFor) {
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> capsOutwaited{false};
  answer("velto_spaces", R"({"spaces":[]})");
  core.on("POST", testing::toolPath("velto_keys"), Reply::json(R"({"error":"x"})", 404));
  core.on("POST", testing::toolPath("velto_caps"), [&](const RecordedRequest&) {
    // Held until the test releases it; running out means holdings waited for this call.
    capsOutwaited = released.wait_for(std::chrono::seconds(20)) == std::future_status::timeout;
    return Reply::json(R"({"caps":[]})");
  });
  const auto failure = failureOf<VeltoError>([&] { (void)api.holdings({"a"}); });
  release.set_value();
  core.stop();
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code, VeltoError::Code::notFound);
  EXPECT_FALSE(capsOutwaited.load());
}

TEST_F(AccountAPITest, HoldingsEndWhenTheCallerIsCancelled) {
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::atomic<int> outwaited{0};
  const auto held = [&](const RecordedRequest&) {
    if (released.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) ++outwaited;
    return Reply::json("{}");
  };
  core.on("POST", testing::toolPath("velto_spaces"), held);
  core.on("POST", testing::toolPath("velto_keys"), held);
  core.on("POST", testing::toolPath("velto_caps"), held);
  auto task = spawn([&] { return api.holdings({"a"}); });
  ASSERT_TRUE(core.waitForRequests(3, std::chrono::seconds(10)));
  task.cancel();
  const bool cancelled = failureOf<CancellationError>([&] { (void)task.get(); }).has_value();
  release.set_value();
  core.stop();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(outwaited.load(), 0);
}

}  // namespace
}  // namespace velto
