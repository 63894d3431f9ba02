/*
 * Runs the picture store from several tasks at once and checks what callers share, what forgetting
 * does to a request in flight, and whom a cancellation reaches. Most tests hold the server's
 * answer back, wait until the request has arrived, act on the store and only then let the answer
 * go. That order matters: without the wait, the action could run before there is a request to act
 * on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "client/core/task.h"
#include "client/people/picture_store.h"
#include "contract/cancellation_error.h"
#include "tests/client/people/picture_test_support.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using testing::jpegImage;
using testing::HeldAnswer;
using testing::jpegReply;
using testing::kOtherPictureKey;
using testing::kPictureKey;

using namespace std::chrono_literals;

class PictureStoreConcurrency : public testing::PictureStoreTest {
 protected:
  // Wider than tall, so the drawn size a test asks for is the width of the bitmap it gets.
  std::string jpeg = jpegImage(300, 200);
};

TEST_F(PictureStoreConcurrency, CallersOfOneKeyAndSizeShareOneRequest) {
  HeldAnswer held(jpegReply(jpeg));
  core.on("GET", small, held.handler());
  auto store = makeStore();
  // The same key under another path joins the first caller's request.
  const PersonPicture samePictureElsewhere =
      PersonPicture::make(kPictureKey, "/api/v1/pictures/other");
  auto first = spawn([&] { return store->image(picture, 40); });
  ASSERT_TRUE(core.waitForRequests(1, 5s));
  // Another path and another drawn size, yet the same key and the same picture size, so no second
  // request is needed. The shared bytes are decoded once for each width, 40 and 100.
  auto second = spawn([&] { return store->image(samePictureElsewhere, 100); });
  std::this_thread::sleep_for(150ms);  // the second caller joins the request held open
  held.letGo();
  const auto a = first.get();
  const auto b = second.get();
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(a->width, 40);
  EXPECT_EQ(b->width, 100);
  EXPECT_EQ(core.requestCount(), 1u);
  EXPECT_TRUE(store->memoryImage(picture, 40));
  EXPECT_TRUE(store->memoryImage(picture, 100));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(PictureStoreConcurrency, EvictWhileInFlightKeepsNothingOfIt) {
  // The lifetime makes the answer one worth keeping on disk, so that the empty disk below is the
  // work of `evict`.
  HeldAnswer held(jpegReply(jpeg).header("Cache-Control", "max-age=600"));
  core.on("GET", small, held.handler());
  auto store = makeStore();
  auto waiter = spawn([&] { return store->image(picture, 40); });
  ASSERT_TRUE(core.waitForRequests(1, 5s));
  store->evict(kPictureKey);
  held.letGo();
  EXPECT_TRUE(waiter.get());  // the waiter still gets its picture
  EXPECT_EQ(store->memoryImage(picture, 40), nullptr);
  EXPECT_EQ(diskEntries(), 0u);

  // Nothing was kept, so this call has to ask the server again, which brings the count to two.
  core.on("GET", small, jpegReply(jpeg));
  EXPECT_TRUE(store->image(picture, 40));
  EXPECT_EQ(core.requestCount(), 2u);
}

TEST_F(PictureStoreConcurrency, ClearCancelsRequestsInFlight) {
  HeldAnswer held(jpegReply(jpeg).header("Cache-Control", "max-age=600"));
  core.on("GET", small, held.handler());
  auto store = makeStore();
  auto waiter = spawn([&] { return store->image(picture, 40); });
  ASSERT_TRUE(core.waitForRequests(1, 5s));
  store->clear();
  // The task ends while the server still holds its answer. The answer is let go only afterwards,
  // to show that nothing arriving late is stored.
  EXPECT_EQ(waiter.get(), nullptr);  // cancelled: no bytes came
  held.letGo();
  EXPECT_EQ(store->memoryImage(picture, 40), nullptr);
  EXPECT_EQ(diskEntries(), 0u);
}

TEST_F(PictureStoreConcurrency, ACancelledCallerStopsWaitingAndTheRequestGoesOn) {
  HeldAnswer held(jpegReply(jpeg));
  core.on("GET", small, held.handler());
  auto store = makeStore();
  // Carries the end of the first call out of its task, whether a return or an exception, so the
  // test can wait for it with a time limit and rethrow it here.
  std::promise<void> firstEnded;
  auto ended = firstEnded.get_future();
  auto first = spawn([&] {
    try {
      (void)store->image(picture, 40);
      firstEnded.set_value();
    } catch (...) {
      firstEnded.set_exception(std::current_exception());
    }
  });
  ASSERT_TRUE(core.waitForRequests(1, 5s));
  auto joined = spawn([&] { return store->image(picture, 100); });
  // Declared after both tasks because locals are destroyed in reverse order; a task joined first
  // would wait for an answer nobody lets go. When the checks pass, `letGo` runs twice, so it has
  // to allow that.
  const struct LetGo {
    HeldAnswer& held;
    ~LetGo() { held.letGo(); }  // before the tasks are joined, even when a check fails
  } letGo{held};
  std::this_thread::sleep_for(150ms);  // the second caller joins the request held open

  first.cancel();
  // The answer is still held here, so the first caller can only have ended through its own
  // cancellation. The request itself goes on for the second caller.
  ASSERT_EQ(ended.wait_for(5s), std::future_status::ready);
  EXPECT_THROW(ended.get(), CancellationError);
  held.letGo();
  const auto bitmap = joined.get();
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->width, 100);
  EXPECT_EQ(core.requestCount(), 1u);
}

TEST_F(PictureStoreConcurrency, ManyCallersWithForgetsInBetween) {
  const PersonPicture other = PersonPicture::make(kOtherPictureKey, "/api/v1/pictures/h2");
  core.on("GET", small, jpegReply(jpeg));
  core.on("GET", large, jpegReply(jpeg).header("Cache-Control", "max-age=60"));
  core.on("GET", "/api/v1/pictures/h2/s", jpegReply(jpeg).header("Cache-Control", "no-store"));
  auto store = makeStore();
  std::atomic<int> drawn{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 12; ++i) {
        // Widths run from 16 to 255, on both sides of the 128 pixel boundary, so the threads ask
        // for both sizes.
        const int width = 16 + ((t * 37 + i * 11) % 240);
        if (store->image(i % 2 == 0 ? picture : other, width)) ++drawn;
        // The first thread forgets one key at turns 3, 7 and 11, and the second clears everything
        // once, while the others are still loading. An exception leaving a thread would end the
        // process, so a cleared request has to come back as null.
        if (t == 0 && i % 4 == 3) store->evict(kPictureKey);
        if (t == 1 && i == 6) store->clear();
        (void)store->memoryImage(picture, width);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // How many pictures are drawn depends on timing, so the test asks only for some, and for no
  // broken contract.
  EXPECT_GT(drawn.load(), 0);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
