// Test support for the picture store: real JPEG images made with libjpeg-turbo, and a store
// on the loopback fake Core server with its disk cache in a temporary folder and a clock the
// test moves.
#ifndef VELTO_TESTS_CLIENT_PEOPLE_PICTURE_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_PEOPLE_PICTURE_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "client/core/clock.h"
#include "client/people/picture_store.h"
#include "tests/client/people/people_test_support.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"
#include "tests/support/temp_folder.h"

namespace velto::testing {

// A JPEG of `width` by `height` pixels (a colour ramp), as libjpeg-turbo encodes it.
inline std::string jpegImage(int width, int height) {
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(i * 7);
  tjhandle encoder = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const int failed =
      tjCompress2(encoder, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_444, 80, 0);
  tjDestroy(encoder);
  if (failed != 0) throw std::runtime_error("libjpeg-turbo could not encode");
  std::string jpeg(reinterpret_cast<const char*>(out), size);
  tjFree(out);
  return jpeg;
}

// A 200 answer with `jpeg` as image/jpeg.
inline Reply jpegReply(const std::string& jpeg) {
  return Reply::text(jpeg).header("Content-Type", "image/jpeg");
}

// A server answer held back until the test lets it go (at the latest when this goes away,
// so the server can always stop). With `later`, only the first request waits, and every
// request after it is answered `later` at once. The handler shares the state, so it may
// outlive this.
class HeldAnswer {
 public:
  explicit HeldAnswer(Reply reply, std::optional<Reply> later = std::nullopt)
      : state_(std::make_shared<State>(std::move(reply), std::move(later))) {}
  ~HeldAnswer() { letGo(); }
  HeldAnswer(const HeldAnswer&) = delete;
  HeldAnswer& operator=(const HeldAnswer&) = delete;
  FakeCoreServer::Handler handler() {
    return [state = state_](const RecordedRequest&) {
      if (state->later && state->answered.fetch_add(1) > 0) return *state->later;
      state->released.wait();
      return state->reply;
    };
  }
  void letGo() {
    if (!state_->done.exchange(true)) state_->release.set_value();
  }

 private:
  struct State {
    State(Reply r, std::optional<Reply> l)
        : reply(std::move(r)), later(std::move(l)), released(release.get_future().share()) {}
    Reply reply;
    std::optional<Reply> later;
    std::promise<void> release;
    std::shared_future<void> released;
    std::atomic<int> answered{0};
    std::atomic<bool> done{false};
  };
  std::shared_ptr<State> state_;
};

// A store on a fresh fake server, its disk in a temporary folder, a manual clock.
class PictureStoreTest : public ::testing::Test {
 protected:
  std::shared_ptr<PictureStore> makeStore(bool withDisk = true) {
    PictureStore::Settings settings;
    settings.clock = clock;
    return PictureStore::make(VeltoServer::fromOrigin(core.origin()), tokens,
                              withDisk ? std::optional(diskFolder()) : std::nullopt, settings);
  }
  [[nodiscard]] std::filesystem::path diskFolder() const { return folder.path() / "Pictures"; }
  // The entry files on disk.
  [[nodiscard]] std::size_t diskEntries() const {
    std::size_t count = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(diskFolder(), error), end; !error && it != end;
         it.increment(error)) {
      if (it->path().extension() == ".picture") ++count;
    }
    return count;
  }
  // Requests the server received for `path`.
  [[nodiscard]] std::vector<RecordedRequest> requestsFor(const std::string& path) const {
    std::vector<RecordedRequest> out;
    for (auto& request : core.requests()) {
      if (request.path == path) out.push_back(request);
    }
    return out;
  }

  ScopedContractRecorder contracts;
  TempFolder folder;
  FakeCoreServer core;
  std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  PersonPicture picture = PersonPicture::make(kPictureKey, "/api/v1/pictures/h1");
  std::string small = "/api/v1/pictures/h1/s";
  std::string large = "/api/v1/pictures/h1/l";
};

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_PEOPLE_PICTURE_TEST_SUPPORT_H_
