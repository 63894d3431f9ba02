// Drawing people's pictures: decoding a JPEG into a thumbnail at a drawn width (a large one
// scaled while it decodes, and whole), a drawn picture found in memory, and the memory cache
// dropping what was used longest ago. Also a photo's conversion for a model: a 12-megapixel
// HEIC, tiled as cameras write it, made into a JPEG.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "client/conversations/chat_portable_image.h"
#include "client/core/access_token_provider.h"
#include "client/people/cost_limited_cache.h"
#include "client/people/picture_bitmap.h"
#include "client/people/picture_store.h"
#include "tests/support/test_images.h"

namespace {

std::string jpegImage(int width, int height) {
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(i * 7);
  tjhandle encoder = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjCompress2(encoder, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, 85, 0);
  tjDestroy(encoder);
  std::string jpeg(reinterpret_cast<const char*>(out), size);
  tjFree(out);
  return jpeg;
}

class NoTokens final : public velto::AccessTokenProvider {
 public:
  std::string accessToken() override { return "t"; }
  std::string renewAccessToken(const std::string&) override { return "t"; }
};

// A 1024-pixel picture (the large size) decoded at a drawn width.
void BM_DecodeAtDrawnWidth(benchmark::State& state) {
  const std::string jpeg = jpegImage(1024, 1024);
  const int width = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(velto::decodePicture(jpeg, width));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * jpeg.size()));
}
BENCHMARK(BM_DecodeAtDrawnWidth)->Arg(32)->Arg(128)->Arg(512);

// A 4096-pixel picture drawn 256 wide decodes at 1/8 (512 pixels) before the last step
// down; drawn 4096 wide it decodes whole, as every width did before scaled decoding.
void BM_DecodeLargePicture(benchmark::State& state) {
  const std::string jpeg = jpegImage(4096, 4096);
  const int width = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(velto::decodePicture(jpeg, width));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeLargePicture)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

// A picture already drawn at its width: the memory hit every row of a list takes.
void BM_DrawnFromMemory(benchmark::State& state) {
  auto store = velto::PictureStore::make(velto::VeltoServer::fromOrigin("https://core.example"),
                                         std::make_shared<NoTokens>(), std::nullopt);
  const auto picture = velto::PersonPicture::make("AbCdEfGhIjKlMnOpQr-_09", "/api/v1/pictures/h");
  store->seed(picture, jpegImage(256, 256));
  (void)store->image(picture, 48);
  for (auto _ : state) benchmark::DoNotOptimize(store->image(picture, 48));
}
BENCHMARK(BM_DrawnFromMemory);

// Keeping bitmaps in a full cache: each new one drops the one used longest ago.
void BM_CacheChurn(benchmark::State& state) {
  velto::CostLimitedCache<int> cache(static_cast<std::size_t>(state.range(0)) * 16'384);
  std::int64_t i = 0;
  for (auto _ : state) {
    cache.set("k" + std::to_string(i++), 1, 16'384);
    benchmark::DoNotOptimize(cache.object("k" + std::to_string(i / 2)));
  }
}
BENCHMARK(BM_CacheChurn)->Arg(64)->Arg(1536);

// A 12-megapixel photo as a camera writes it: 4,032 x 3,024 shown from a grid of 8 x 6 HEVC
// tiles of 512 x 512, each coded apart, with smooth colours and fine detail.
std::string twelveMegapixelHEIC() {
  std::vector<std::string> tiles;
  for (int row = 0; row < 6; ++row) {
    for (int column = 0; column < 8; ++column) {
      tiles.push_back(velto::testing::heicImage(512, 512, [&](int x, int y, unsigned char* rgba) {
        const int px = column * 512 + x;
        const int py = row * 512 + y;
        const double detail = 24 * std::sin(px * 0.07) * std::cos(py * 0.05);
        rgba[0] = static_cast<unsigned char>(std::lround(96 + 80.0 * px / 4'032 + detail));
        rgba[1] = static_cast<unsigned char>(std::lround(96 + 80.0 * py / 3'024 - detail));
        rgba[2] = static_cast<unsigned char>(std::lround(128 + detail));
        rgba[3] = 255;
      }));
    }
  }
  return velto::testing::heicGrid(tiles, 8, 6, 4'032, 3'024);
}

// The photo decoded tile by tile, shrunk to 4,096 pixels at most (here its own size) and
// encoded as the JPEG a model takes.
void BM_ConvertTiledHEICPhoto(benchmark::State& state) {
  static const std::string heic = twelveMegapixelHEIC();
  if (!velto::ChatPortableImage::portable(heic, "IMG_0001.HEIC")) {
    state.SkipWithError("the photo does not convert");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(velto::ChatPortableImage::portable(heic, "IMG_0001.HEIC"));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertTiledHEICPhoto)->Unit(benchmark::kMillisecond);

}  // namespace
