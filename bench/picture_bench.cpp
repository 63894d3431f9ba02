// Drawing people's pictures: decoding a JPEG into a thumbnail at a drawn width (a large one
// scaled while it decodes, and whole), a drawn picture found in memory, and the memory cache
// dropping what was used longest ago.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <memory>
#include <string>
#include <vector>

#include "client/core/access_token_provider.h"
#include "client/people/cost_limited_cache.h"
#include "client/people/picture_bitmap.h"
#include "client/people/picture_store.h"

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

}  // namespace
