/*
 * Runs the picture store against a fake server and checks three things: the picture a caller gets,
 * the requests sent and the entries left on disk. A typical test registers the server's answers,
 * makes a store and then asks for image() at some width. Drawn bitmaps are remembered by width, so
 * a test that wants to get past them to the stored bytes or the server asks at a new width, such
 * as 10, then 11, then 12. In the fixture tests the store reads a manual clock, so entries age
 * only when a test moves it. Further tests cover requests whose caller has left, memory use while
 * decoding, and the static helpers for lifetimes and the disk folder.
 */
#include "client/people/picture_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/core/app_group_container.h"
#include "client/core/log.h"
#include "client/core/task.h"
#include "client/core/velto_error.h"
#include "contract/cancellation_error.h"
#include "tests/client/people/picture_test_support.h"
#include "tests/support/test_images.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::jpegImage;
using testing::jpegReply;
using testing::kOtherPictureKey;
using testing::kPictureKey;

using namespace std::chrono_literals;

// The path the store's contract violations carry. Matching it as well as the phrase makes a
// violation raised in another source file fail the test.
constexpr const char* kFile = "VeltoClient/picture_store.cpp";

class PictureStoreLoading : public testing::PictureStoreTest {
 protected:
  // The 3 to 2 shape tells pictures apart by height: at 64 wide it is 64 * 200 / 300 = 42.7,
  // rounded to 43.
  std::string jpeg = jpegImage(300, 200);
};

// Widths up to 128 are served from the small size and 129 asks for the large one. The request
// count therefore stays at 1 through the 128 draw, which reuses the small bytes on disk, and rises
// to 2 only at 129.
TEST_F(PictureStoreLoading, LoadsOnceAndDrawsFromMemoryAndDisk) {
  core.on("GET", small,
          jpegReply(jpeg).header("Cache-Control", "max-age=600").header("ETag", "\"v1\""));
  core.on("GET", large, jpegReply(jpeg).header("Cache-Control", "max-age=600"));
  auto store = makeStore();

  const auto drawn = store->image(picture, 64);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->width, 64);
  EXPECT_EQ(drawn->height, 43);
  const RecordedRequest request = core.lastRequest();
  EXPECT_EQ(request.path, small);
  EXPECT_EQ(request.header("authorization"), "Bearer token-1");
  EXPECT_EQ(request.header("accept"), "image/jpeg");
  EXPECT_EQ(request.header("if-none-match"), std::nullopt);
  EXPECT_TRUE(request.header("x-velto-request-id"));

  EXPECT_EQ(store->image(picture, 64), drawn);           // memory
  EXPECT_EQ(store->memoryImage(picture, 100), nullptr);  // never decoded at 100
  const auto fromDisk = store->image(picture, 128);      // the fresh disk entry of "s"
  ASSERT_TRUE(fromDisk);
  EXPECT_EQ(fromDisk->width, 128);
  EXPECT_EQ(core.requestCount(), 1u);
  EXPECT_TRUE(store->image(picture, 129));
  EXPECT_EQ(core.lastRequest().path, large);
  EXPECT_EQ(core.requestCount(), 2u);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The server offers 604800 seconds, seven days, but the store caps a lifetime at 86400. The entry
// is still fresh at 86399 seconds and stale at exactly 86400, so an age equal to the lifetime
// counts as expired. The 60 seconds given by the 304 follow the same edge: fresh at 59, stale at
// 60.
TEST_F(PictureStoreLoading, FreshForADayAtMostThenRevalidated) {
  core.on("GET", small,
          FakeCoreServer::inTurn(
              {jpegReply(jpeg).header("Cache-Control", "max-age=604800").header("ETag", "\"v1\""),
               Reply::withStatus(304).header("Cache-Control", "max-age=60")}));
  auto store = makeStore();
  ASSERT_TRUE(store->image(picture, 10));
  clock->advance(86'399s);
  ASSERT_TRUE(store->image(picture, 11));
  EXPECT_EQ(core.requestCount(), 1u);

  clock->advance(1s);
  const auto revalidated = store->image(picture, 12);
  ASSERT_TRUE(revalidated);
  EXPECT_EQ(core.requestCount(), 2u);
  EXPECT_EQ(core.lastRequest().header("if-none-match"), "\"v1\"");
  // The 304 rewrote the entry with its own lifetime and the same entity tag.
  clock->advance(59s);
  ASSERT_TRUE(store->image(picture, 13));
  EXPECT_EQ(core.requestCount(), 2u);
  clock->advance(1s);
  ASSERT_TRUE(store->image(picture, 14));
  EXPECT_EQ(core.requestCount(), 3u);
  EXPECT_EQ(core.lastRequest().header("if-none-match"), "\"v1\"");
}

TEST_F(PictureStoreLoading, AnEntryDatedInTheFutureIsStale) {
  core.on("GET", small,
          FakeCoreServer::inTurn(
              {jpegReply(jpeg).header("Cache-Control", "max-age=600"), Reply::withStatus(304)}));
  auto store = makeStore();
  ASSERT_TRUE(store->image(picture, 10));
  // The entry's age is now about minus 30 days. A plain test of age below 600 would call it fresh,
  // possibly for a month, so a negative age has to count as stale.
  clock->setWallTime(clock->now() - std::chrono::hours(24 * 30));  // the clock went back
  ASSERT_TRUE(store->image(picture, 11));
  EXPECT_EQ(core.requestCount(), 2u);
}

// The directive is matched whatever its case. The second width needs no request although nothing
// is on disk, so the store holds the encoded bytes in memory here, not just the bitmap drawn at
// 10.
TEST_F(PictureStoreLoading, NoStoreKeepsTheBytesInMemoryOnly) {
  core.on("GET", small, jpegReply(jpeg).header("Cache-Control", "No-Store, max-age=600"));
  auto store = makeStore();
  ASSERT_TRUE(store->image(picture, 10));
  EXPECT_EQ(diskEntries(), 0u);
  ASSERT_TRUE(store->image(picture, 11));
  EXPECT_EQ(core.requestCount(), 1u);
}

// The PNG case sends valid JPEG bytes and the oversized case starts with a whole JPEG, so the
// declared type and the size must each be enough to refuse an answer.
TEST_F(PictureStoreLoading, AnswersThatAreNotAJPEG) {
  const struct {
    const char* name;
    Reply reply;
    bool drawn;
  } cases[] = {
      {"a JPEG type with parameters", Reply::text(jpeg).header("Content-Type", "Image/JPEG; q=1"),
       true},
      {"a PNG type", Reply::text(jpeg).header("Content-Type", "image/png"), false},
      {"not a JPEG body", jpegReply("GIF89a" + jpeg), false},
      {"empty", jpegReply(""), false},
      {"over 1 MiB", jpegReply(jpeg + std::string(1'048'576, 'x')), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core.on("GET", small, c.reply);
    // Without a disk, a new store has nothing left from the previous case, so the result depends
    // on this reply alone.
    auto store = makeStore(false);
    EXPECT_EQ(store->image(picture, 10) != nullptr, c.drawn);
  }
}

// The first answer has no max-age, so it is written to disk but stale at once and the second width
// must ask again. A refusal then gives no picture and deletes the old copy, where being offline
// would keep it. That deletion also leaves the shared folder empty for the next case.
TEST_F(PictureStoreLoading, RefusedAnswersRemoveTheDiskEntry) {
  core.on("GET", "/elsewhere", jpegReply(jpeg));
  const struct {
    const char* name;
    Reply reply;
  } cases[] = {
      {"404", Reply::withStatus(404)},
      {"500", Reply::withStatus(500)},
      {"a redirect to another host",
       Reply::redirect(302, core.originAs("localhost") + "/elsewhere")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core.on("GET", small, FakeCoreServer::inTurn({jpegReply(jpeg), c.reply}));
    auto store = makeStore();
    ASSERT_TRUE(store->image(picture, 10));
    EXPECT_EQ(diskEntries(), 1u);
    EXPECT_EQ(store->image(picture, 11), nullptr);
    EXPECT_EQ(diskEntries(), 0u);
  }
  // The redirect leads back to this same server under another host name, so following it would
  // have been recorded here.
  EXPECT_THAT(requestsFor("/elsewhere"), IsEmpty());
}

TEST_F(PictureStoreLoading, ARedirectOnTheSameOriginIsFollowed) {
  core.on("GET", small, Reply::redirect(302, "/moved"));
  core.on("GET", "/moved", jpegReply(jpeg));
  EXPECT_TRUE(makeStore()->image(picture, 10));
  EXPECT_EQ(requestsFor("/moved").at(0).header("authorization"), "Bearer token-1");
}

// With no server to answer, the stale entry is drawn and stays on disk. Evicting it and asking
// again gives nothing, which shows that the picture at width 11 came from that stored copy.
TEST_F(PictureStoreLoading, OfflineServesTheStaleCopy) {
  core.on("GET", small, jpegReply(jpeg));  // no max-age: stale at once
  auto store = makeStore();
  ASSERT_TRUE(store->image(picture, 10));
  core.stop();
  EXPECT_TRUE(store->image(picture, 11));
  EXPECT_EQ(diskEntries(), 1u);
  store->evict(kPictureKey);
  EXPECT_EQ(store->image(picture, 12), nullptr);
}

TEST_F(PictureStoreLoading, ARefusedTokenIsRenewedOnce) {
  core.on("GET", small, FakeCoreServer::inTurn({Reply::withStatus(401), jpegReply(jpeg)}));
  auto store = makeStore();
  EXPECT_TRUE(store->image(picture, 10));
  EXPECT_EQ(tokens->renewals(), 1);
  EXPECT_EQ(core.lastRequest().header("authorization"), "Bearer token-2");
  // The resend is the same request: one request id, the next attempt.
  const auto sent = core.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].header("x-velto-request-id"), sent[1].header("x-velto-request-id"));
  EXPECT_EQ(sent[1].header("x-velto-attempt"), "2");

  // Now the renewed token is refused too. The store renews once more for this call, from 1 to 2,
  // then gives up, and the refusal removes the stale entry as a 404 would.
  core.on("GET", small, Reply::withStatus(401));
  EXPECT_EQ(store->image(picture, 11), nullptr);
  EXPECT_EQ(tokens->renewals(), 2);
  EXPECT_EQ(diskEntries(), 0u);
}

// Failing to get a token because the session ended is not treated like being offline: the stale
// copy is still on disk but isn't shown.
TEST_F(PictureStoreLoading, ASignedOutProviderGivesNothingEvenWithAStaleCopy) {
  core.on("GET", small, jpegReply(jpeg));
  auto store = makeStore();
  ASSERT_TRUE(store->image(picture, 10));
  tokens->failFetchWith(std::make_exception_ptr(
      VeltoError(VeltoError::Code::unauthorized, "Your session ended. Sign in again.")));
  EXPECT_EQ(store->image(picture, 11), nullptr);
}

TEST_F(PictureStoreLoading, A304AfterTheEntryVanishedUsesTheEntryReadFirst) {
  core.on("GET", small, jpegReply(jpeg).header("ETag", "\"v1\""));
  auto store = makeStore();
  ASSERT_TRUE(store->image(picture, 10));
  // The folder is deleted while the store waits for this answer. A 304 brings no picture bytes, so
  // the store must draw from the entry it read before sending; reading the disk again afterwards
  // would find nothing.
  core.on("GET", small, [&](const RecordedRequest&) {
    std::filesystem::remove_all(diskFolder());
    return Reply::withStatus(304);
  });
  EXPECT_TRUE(store->image(picture, 11));
}

// Width 10 is fetched once and then repeated from memory, but 11 asks again despite the max-age,
// because ordinary answers keep their encoded bytes on disk only. Compare the no-store case, which
// keeps them in memory.
TEST_F(PictureStoreLoading, WithoutADiskEveryNewWidthAsksTheServer) {
  core.on("GET", small, jpegReply(jpeg).header("Cache-Control", "max-age=600"));
  auto store = makeStore(false);
  ASSERT_TRUE(store->image(picture, 10));
  ASSERT_TRUE(store->image(picture, 10));
  ASSERT_TRUE(store->image(picture, 11));
  EXPECT_EQ(core.requestCount(), 2u);
}

TEST_F(PictureStoreLoading, SeededBytesAreDrawnWithoutTheNetwork) {
  core.on("GET", small, jpegReply(jpegImage(40, 40)).header("Cache-Control", "max-age=600"));
  auto store = makeStore();
  ASSERT_EQ(store->image(picture, 10)->width, 10);
  store->seed(picture, jpeg);
  const auto seeded = store->image(picture, 90);
  ASSERT_TRUE(seeded);
  EXPECT_EQ(seeded->height, 60);  // the seeded 300 by 200, not the 40 by 40 on disk
  // A width of 1000 would otherwise call for the large size. Seeded bytes serve any width asked
  // here, so the count stays at the one request made before seeding.
  EXPECT_TRUE(store->image(picture, 1000));
  EXPECT_EQ(core.requestCount(), 1u);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  store->seed(picture, "not a jpeg");
  EXPECT_THAT(contracts.violations(), ElementsAre(IsViolation(ContractKind::precondition,
                                                              "a JPEG this device made", kFile)));
}

// A first caller who stops waiting for a request the server holds back, and the callers
// after it.
class PictureStoreLeftRequest : public testing::PictureStoreTest {
 protected:
  // The server holds its answer to the next request of the small size until letGo(), and
  // answers `later` to every request after it.
  void holdNextAnswer(Reply first, Reply later) {
    // Replacing an earlier held answer destroys it, which releases any request still waiting on
    // it. This happens before the new handler is installed.
    held_.emplace(std::move(first), std::move(later));
    core.on("GET", small, held_->handler());
  }
  void letGo() { held_->letGo(); }

  // Caller 1 asks on a task of its own and is cancelled once its request has reached the
  // server; the request is then still running, with nobody waiting for it.
  void firstCallerCancelled(PictureStore& store) {
    std::promise<void> ended;
    auto got = ended.get_future();
    auto first = spawn([&] {
      try {
        (void)store.image(picture, 40);
        ended.set_value();
      } catch (...) {
        ended.set_exception(std::current_exception());
      }
    });
    // Cancelling before the request arrives could end the call with nothing sent, and there would
    // be no abandoned request to test. The count starts from the last clearRequests(), so a test
    // that loops must clear it first.
    ASSERT_TRUE(core.waitForRequests(1, 5s));
    first.cancel();
    ASSERT_EQ(got.wait_for(5s), std::future_status::ready);
    EXPECT_THROW(got.get(), CancellationError);
    EXPECT_FALSE(store.requestsEndWithin(0ns));
  }

  std::string wide = jpegImage(300, 200);   // 27 high at 40 wide
  std::string square = jpegImage(40, 40);  // 40 high at 40 wide

 private:
  // Destroyed before the base fixture's server, since derived members go first. A handler still
  // blocked after a failed assertion is therefore let go before the server is torn down.
  std::optional<testing::HeldAnswer> held_;
};

// The height shows which answer was drawn at 40 wide: 27 is the first caller's picture, 40 the
// server's second answer.
TEST_F(PictureStoreLeftRequest, ACallerAfterItEndedIsServedAsTheCachesSayNeverByIt) {
  const struct {
    const char* name;
    bool withDisk;
    Reply first;
    std::size_t requests;
    int height;
  } cases[] = {
      // Nothing kept: caller 2 asks again and gets the server's second answer.
      {"answered 503", true, Reply::withStatus(503), 2, 40},
      {"a JPEG with no disk to keep it", false, jpegReply(wide), 2, 40},
      // Kept by the caches although nobody took it: caller 2 is drawn from them.
      {"a JPEG kept on disk", true, jpegReply(wide).header("Cache-Control", "max-age=600"), 1,
       27},
      {"a JPEG kept in memory only", true, jpegReply(wide).header("Cache-Control", "no-store"),
       1, 27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder and one server. An entry left by an earlier case could serve this
    // one without a request, and old requests would upset the counts.
    std::filesystem::remove_all(diskFolder());
    core.clearRequests();
    holdNextAnswer(c.first, jpegReply(square));
    auto store = makeStore(c.withDisk);
    // An ASSERT inside the helper returns only from the helper, so this wrapper is what stops the
    // test when the set-up fails.
    ASSERT_NO_FATAL_FAILURE(firstCallerCancelled(*store));
    letGo();
    // The request must be over before caller 2 asks, or caller 2 would join it and the caches
    // would not be tested.
    ASSERT_TRUE(store->requestsEndWithin(5s));

    const auto second = store->image(picture, 40);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->height, c.height);
    EXPECT_EQ(core.requestCount(), c.requests);
    EXPECT_TRUE(store->requestsEndWithin(0ns));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The joining caller wants 100 wide while the request was started for 40. They share the fetched
// bytes and each draws its own width: 100 * 200 / 300 rounds to 67, where the square picture would
// be 100 high. With no disk, the held answer is the only source of that shape.
TEST_F(PictureStoreLeftRequest, ACallerWhileItStillRunsJoinsIt) {
  holdNextAnswer(jpegReply(wide), jpegReply(square));
  auto store = makeStore(false);
  ASSERT_NO_FATAL_FAILURE(firstCallerCancelled(*store));
  auto joined = spawn([&] { return store->image(picture, 100); });
  std::this_thread::sleep_for(150ms);  // the caller joins the request held open
  letGo();
  const auto bitmap = joined.get();
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->height, 67);  // the held answer's picture
  EXPECT_EQ(core.requestCount(), 1u);
}

TEST(PictureStoreDecoding, EightLargePicturesAtOnceDecodeAFewAtATime) {
  // A progressive JPEG keeps all its coefficients while it decodes: about 50 MB at the
  // 16.7-megapixel limit, whatever size it is drawn at. Seeded, so no server is asked.
  const std::string large = testing::jpegImage(4'096, 4'096, testing::rampPixel, true);
  auto store = PictureStore::make(VeltoServer::fromOrigin("https://core.example"),
                                  std::make_shared<FakeTokenProvider>(), std::nullopt);
  const auto run = testing::runInChild([&] {
    std::vector<PersonPicture> pictures;
    for (char i = 'a'; i < 'i'; ++i) {
      pictures.push_back(PersonPicture::make(std::string("AbCdEfGhIjKlMnOpQr-_0") + i,
                                             std::string("/api/v1/pictures/h") + i));
      store->seed(pictures.back(), large);
    }
    std::atomic<int> drawn = 0;
    std::vector<std::thread> threads;
    // All pictures are seeded before the first thread starts, because the threads hold references
    // into the vector and a later push_back could move its elements.
    for (const auto& each : pictures) {
      threads.emplace_back([&] {
        if (const auto bitmap = store->image(each, 256); bitmap && bitmap->width == 256) ++drawn;
      });
    }
    for (auto& thread : threads) thread.join();
    return std::int64_t{drawn};
  });
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.answer, 8);
  // Eight decodes at once would need about 8 * 50 = 400 MB, well over this 256 MiB limit, so the
  // test passes only if the store makes some of them wait.
  EXPECT_LT(run.peakBytes, 256 << 20);
}

TEST_F(PictureStoreLoading, EvictForgetsOneKeyEverywhere) {
  core.on("GET", small, jpegReply(jpeg).header("Cache-Control", "max-age=600"));
  const PersonPicture other = PersonPicture::make(kOtherPictureKey, "/api/v1/pictures/h2");
  core.on("GET", "/api/v1/pictures/h2/s", jpegReply(jpeg).header("Cache-Control", "max-age=600"));
  auto store = makeStore();
  ASSERT_TRUE(store->image(picture, 10));
  ASSERT_TRUE(store->image(other, 10));
  EXPECT_EQ(diskEntries(), 2u);
  // Eviction goes by key and reaches both memory and disk. The other picture keeps its bitmap and
  // its entry, so the disk count falls from 2 to 1, and only the evicted one is requested again.
  store->evict(kPictureKey);
  EXPECT_EQ(store->memoryImage(picture, 10), nullptr);
  EXPECT_TRUE(store->memoryImage(other, 10));
  EXPECT_EQ(diskEntries(), 1u);
  ASSERT_TRUE(store->image(picture, 10));
  EXPECT_EQ(requestsFor(small).size(), 2u);

  store->evict("short");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a picture's key", kFile)));
}

TEST_F(PictureStoreLoading, ClearForgetsEverything) {
  core.on("GET", small, jpegReply(jpeg).header("Cache-Control", "max-age=600"));
  auto store = makeStore();
  ASSERT_TRUE(store->image(picture, 10));
  store->seed(PersonPicture::make(kOtherPictureKey, "/api/v1/pictures/h2"), jpeg);
  store->clear();
  EXPECT_EQ(store->memoryImage(picture, 10), nullptr);
  EXPECT_EQ(diskEntries(), 0u);
  ASSERT_TRUE(store->image(picture, 10));
  EXPECT_EQ(core.requestCount(), 2u);
}

// Both ends of the range are tried. 4096 is accepted silently, 4097 is reported but still drawn,
// and 0 is reported and gives no picture. The violations are matched in order, so a new check on
// this path changes the list.
TEST_F(PictureStoreLoading, DrawnWidthRules) {
  core.on("GET", small, jpegReply(jpeg));
  core.on("GET", large, jpegReply(jpeg));
  auto store = makeStore();
  EXPECT_TRUE(store->image(picture, 4096));
  EXPECT_THAT(contracts.violations(), IsEmpty());
  EXPECT_TRUE(store->image(picture, 4097));
  EXPECT_EQ(store->image(picture, 0), nullptr);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a picture is drawn 1 to 4096 pixels wide", kFile),
                          IsViolation(ContractKind::precondition,
                                      "a picture is drawn 1 to 4096 pixels wide", kFile),
                          IsViolation(ContractKind::precondition,
                                      "a picture is drawn some pixels wide", kFile),
                          IsViolation(ContractKind::precondition, "a size to decode at",
                                      "VeltoClient/picture_bitmap.cpp")));
}

// Zero means stale at once, and it is also the result for a value that can't be used: letters, a
// negative number, spaces around the equals sign. The first max-age wins, so 30 is read before 90,
// and no-store overrides a lifetime. Headers come from the server, so a bad one must not count as
// a contract violation.
TEST(PictureStoreMaxAge, ReadsTheLifetime) {
  const struct {
    const char* value;
    double seconds;
  } cases[] = {
      {"max-age=600", 600},
      {"public, max-age=600", 600},
      {"max-age=604800", 86'400},
      {"max-age=12.5", 12.5},
      {"max-age=abc", 0},
      {"max-age = 60", 0},
      {"max-age=-5", 0},
      {"no-store, max-age=600", 0},
      {"private,\tmax-age=30, max-age=90", 30},
      {",, max-age=7 ,", 7},
      {"", 0},
  };
  ScopedContractRecorder contracts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(PictureStore::maxAge(c.value), c.seconds);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(PictureStoreFolder, UnderTheCachesFolderAndClearedQuietly) {
  TempFolder root;
  AppGroupContainer::setRootForTesting(root.path());
  log_testing::captureLog();
  // Capturing starts before this call so that a complaint about the absent folder would be seen.
  // The stat below then succeeds because directory() creates the folder as well as naming it.
  PictureStore::clearDisk();  // nothing there yet
  const auto folder = PictureStore::directory();
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, root.path() / "Caches" / "Velto" / "Pictures");
  struct stat info {};
  ASSERT_EQ(::stat(folder->c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions, which must allow the owner
  // alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  PictureStore::clearDisk();
  EXPECT_FALSE(std::filesystem::exists(*folder));
  EXPECT_THAT(log_testing::capturedLog(), IsEmpty());
  log_testing::stopCapturing();
  AppGroupContainer::setRootForTesting(std::nullopt);
}

}  // namespace
}  // namespace velto
