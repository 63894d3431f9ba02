/*
 * Checks that a notice reaches the host's handler once at most, whether the update or the host's
 * expiry comes first. The fixture points the app group root, the main bundle and the defaults
 * folder at a temporary folder and a fake server, so a picture fetch ends up there.
 * CountingService counts calls of deliver, including those that hand nothing over, while Handed
 * keeps what really reached the handler, and the tests compare the two. They wait on these counts
 * instead of sleeping, except where the service itself is gone and nothing is left to count.
 */
#include "client/people/communication_notification_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "client/core/app_group_container.h"
#include "client/people/bundle.h"
#include "client/people/communication_notice.h"
#include "tests/client/people/notice_test_support.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/temp_folder.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::jpegLike;
using testing::noticeFrom;

using namespace std::chrono_literals;

constexpr const char* kGroup = "8RZT2PLQ3V.morvetta.velto";
constexpr const char* kPicture = "/api/people/pictures/notify/ana";
const std::string kSender =
    std::string(R"({"id":"u-1","name":"Ana","is_person":true,"picture":")") + kPicture + "\"}";

// Counts every call of deliver, whoever made it, so a test can wait for the work's own call.
class CountingService final : public CommunicationNotificationService {
 public:
  using CommunicationNotificationService::CommunicationNotificationService;

  // The count goes up only after the base call has returned, so a test that sees it also sees
  // whatever that call gave the handler. The base call runs outside the lock, which keeps the
  // handler from running under this mutex.
  void deliver(const NotificationContent& content) override {
    CommunicationNotificationService::deliver(content);
    const std::lock_guard guard(mutex_);
    ++calls_;
    changed_.notify_all();
  }

  // Waits until deliver has been called `count` times; false after a few seconds.
  bool waitForDeliveries(int count) {
    std::unique_lock guard(mutex_);
    // Tests for >= rather than ==, so a test that starts waiting after the calls were made returns
    // at once.
    return changed_.wait_for(guard, 10s, [&] { return calls_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int calls_ = 0;
};

// Every content a handler was given.
class Handed {
 public:
  CommunicationNotificationService::ContentHandler handler() {
    // Holds a bare this, so a test has to see the last delivery before its Handed goes out of
    // scope.
    return [this](const NotificationContent& content) {
      const std::lock_guard guard(mutex_);
      contents_.push_back(content);
      changed_.notify_all();
    };
  }
  bool waitForOne() {
    std::unique_lock guard(mutex_);
    return changed_.wait_for(guard, 10s, [&] { return !contents_.empty(); });
  }
  std::vector<NotificationContent> contents() {
    const std::lock_guard guard(mutex_);
    // Returns a copy made under the lock, because the service's work may still be adding from
    // another thread.
    return contents_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<NotificationContent> contents_;
};

class NotificationServiceTest : public ::testing::Test {
 protected:
  // The root and the main bundle outlive a single test, so the destructor puts both back. The
  // members below exist before this body runs, which is why folder and core can be used here.
  NotificationServiceTest() {
    AppGroupContainer::setRootForTesting(folder.path());
    Bundle::setMain(Bundle(JSONValue(JSONValue::Object{{"VeltoAppGroup", JSONValue(kGroup)}})));
    // Written under the same group and folder that makeService passes on; this is how the service
    // learns the fake server's address.
    writeNotificationServerOrigin(core.origin(), kGroup, defaults());
  }
  ~NotificationServiceTest() override {
    Bundle::setMain(Bundle());
    AppGroupContainer::setRootForTesting(std::nullopt);
  }

  std::filesystem::path defaults() const { return folder.path() / "defaults"; }
  std::shared_ptr<CountingService> makeService() {
    return std::make_shared<CountingService>(CommunicationNotificationService::Settings{
        .platform = NoticePlatform::linuxDesktop(), .defaultsFolder = defaults()});
  }
  static NotificationRequest request(NotificationContent content) {
    return NotificationRequest{"n-1", std::move(content)};
  }

  ScopedContractRecorder contracts;
  TempFolder folder;
  FakeCoreServer core;
};

TEST_F(NotificationServiceTest, TheUpdateFinishesFirst) {
  core.on("GET", kPicture, Reply::text(jpegLike()).header("Content-Type", "image/jpeg"));
  auto service = makeService();
  Handed handed;
  service->didReceive(request(noticeFrom(kSender)), handed.handler());
  ASSERT_TRUE(service->waitForDeliveries(1));
  // The update has used up the one delivery, so this expiry must add nothing: the handler still
  // holds one content, the one with the picture.
  service->serviceExtensionTimeWillExpire();

  const auto contents = handed.contents();
  ASSERT_EQ(contents.size(), 1u);
  ASSERT_TRUE(contents[0].communication);
  EXPECT_EQ(contents[0].communication->sender.image, jpegLike());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(NotificationServiceTest, TheHostsTimeRunsOutFirst) {
  // The reply is held back for 3 seconds, so the expiry comes while the fetch is still waiting.
  core.on("GET", kPicture,
          Reply::text(jpegLike()).header("Content-Type", "image/jpeg").delayed(3000ms));
  auto service = makeService();
  Handed handed;
  const auto original = noticeFrom(kSender);
  service->didReceive(request(original), handed.handler());
  // Without this wait the expiry could come before the fetch has begun, and the test would not
  // show that running work is cut short.
  ASSERT_TRUE(core.waitForRequests(1, 5s));
  service->serviceExtensionTimeWillExpire();
  EXPECT_THAT(handed.contents(), ElementsAre(original));
  // The cancelled work ends and its result is dropped.
  ASSERT_TRUE(service->waitForDeliveries(2));
  EXPECT_THAT(handed.contents(), ElementsAre(original));
}

TEST_F(NotificationServiceTest, OnlyTheFirstExpiryDelivers) {
  core.on("GET", kPicture,
          Reply::text(jpegLike()).header("Content-Type", "image/jpeg").delayed(3000ms));
  auto service = makeService();
  Handed handed;
  const auto original = noticeFrom(kSender);
  service->didReceive(request(original), handed.handler());
  service->serviceExtensionTimeWillExpire();
  service->serviceExtensionTimeWillExpire();
  // Three calls are the two expiries and the work's own. Only the first may reach the handler, so
  // the count is 3 and the contents are 1.
  ASSERT_TRUE(service->waitForDeliveries(3));
  EXPECT_THAT(handed.contents(), ElementsAre(original));
}

TEST_F(NotificationServiceTest, ExpiryBeforeANoticeDeliversNothing) {
  auto service = makeService();
  // With no notice received there is no handler to call. The early expiry must not use up the
  // delivery either, so the notice that follows still arrives.
  service->serviceExtensionTimeWillExpire();
  Handed handed;
  service->didReceive(request(noticeFrom(kSender, "later")), handed.handler());
  ASSERT_TRUE(handed.waitForOne());
  EXPECT_EQ(handed.contents().size(), 1u);
}

TEST_F(NotificationServiceTest, WithoutAnAppGroupTheNoticeIsUpdatedWithoutAPicture) {
  // Takes away the group the fixture set, so no server origin can be found. The picture route
  // stays registered, so a request count of 0 shows that the fetch was never tried, not that it
  // failed.
  Bundle::setMain(Bundle());
  core.on("GET", kPicture, Reply::text(jpegLike()).header("Content-Type", "image/jpeg"));
  auto service = makeService();
  Handed handed;
  service->didReceive(request(noticeFrom(kSender)), handed.handler());
  ASSERT_TRUE(handed.waitForOne());
  const auto content = handed.contents().at(0);
  ASSERT_TRUE(content.communication);
  EXPECT_EQ(content.communication->sender.image, std::nullopt);
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST_F(NotificationServiceTest, ASecondNoticeIsNeverDelivered) {
  auto service = makeService();
  Handed first;
  Handed second;
  service->didReceive(request(noticeFrom(kSender, "one")), first.handler());
  ASSERT_TRUE(service->waitForDeliveries(1));
  service->didReceive(request(noticeFrom(kSender, "two")), second.handler());
  // The second notice does lead to a call of deliver, yet its handler gets nothing, not even from
  // the expiry below.
  ASSERT_TRUE(service->waitForDeliveries(2));
  service->serviceExtensionTimeWillExpire();
  EXPECT_EQ(first.contents().size(), 1u);
  EXPECT_THAT(second.contents(), IsEmpty());
}

// Blocks the update until released, so the service can be let go while the work runs.
class HeldPlatform final : public NoticePlatform {
 public:
  void donate(const Interaction&) override {}
  NotificationContent updating(const NotificationContent& content,
                               const SendMessageIntent& intent) override {
    // A promise can be set only once, so one HeldPlatform serves a single update; a second would
    // throw here.
    entered.set_value();
    release.get_future().wait();
    return NoticePlatform::linuxDesktop()->updating(content, intent);
  }
  std::promise<void> entered;
  std::promise<void> release;
};

TEST_F(NotificationServiceTest, AServiceLetGoBeforeTheWorkEndsGetsNothing) {
  auto platform = std::make_shared<HeldPlatform>();
  auto entered = platform->entered.get_future();
  auto service =
      std::make_shared<CommunicationNotificationService>(CommunicationNotificationService::Settings{
          .platform = platform, .defaultsFolder = defaults()});
  // A weak pointer shows whether the service is gone without keeping it alive itself.
  std::weak_ptr<CommunicationNotificationService> watched = service;
  std::atomic<int> handed{0};
  service->didReceive(request(noticeFrom(kSender)), [&](const NotificationContent&) { ++handed; });
  ASSERT_EQ(entered.wait_for(10s), std::future_status::ready);
  service.reset();
  EXPECT_TRUE(watched.expired());  // the work does not keep the service alive
  platform->release.set_value();
  // No service is left to signal the end of the work, so the test gives a wrong delivery 200 ms to
  // show up.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(handed.load(), 0);
}

TEST_F(NotificationServiceTest, UpdateAndExpiryRaceToOneDelivery) {
  Bundle::setMain(Bundle());  // no origin: the work is quick, so the two really race
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    auto service = makeService();
    std::atomic<int> handed{0};
    service->didReceive(request(noticeFrom(kSender)),
                        [&](const NotificationContent&) { ++handed; });
    std::thread expiry([&] { service->serviceExtensionTimeWillExpire(); });
    expiry.join();
    // Both sides call deliver in each round, so waiting for 2 means the race is over. Whichever
    // came first, the handler must have run exactly once.
    ASSERT_TRUE(service->waitForDeliveries(2));
    EXPECT_EQ(handed.load(), 1);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
