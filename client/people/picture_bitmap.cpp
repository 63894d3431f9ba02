#include "client/people/picture_bitmap.h"

#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "contract/check.h"

namespace velto {

namespace {

constexpr int kChannels = 4;

// Frees what stb_image allocated.
struct StbPixels {
  stbi_uc* data = nullptr;
  ~StbPixels() { stbi_image_free(data); }
};

}  // namespace

std::shared_ptr<const PictureBitmap> decodePicture(std::string_view bytes, int width) {
  if (!VELTO_PRE(width > 0, "a size to decode at")) return nullptr;
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  const auto* source = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());

  int sourceWidth = 0;
  int sourceHeight = 0;
  int channels = 0;
  if (stbi_info_from_memory(source, length, &sourceWidth, &sourceHeight, &channels) == 0) {
    return nullptr;
  }
  if (sourceWidth <= 0 || sourceHeight <= 0 ||
      static_cast<std::int64_t>(sourceWidth) * sourceHeight > maximumSourcePixels) {
    return nullptr;
  }
  StbPixels decoded;
  decoded.data =
      stbi_load_from_memory(source, length, &sourceWidth, &sourceHeight, &channels, kChannels);
  if (decoded.data == nullptr) return nullptr;

  auto bitmap = std::make_shared<PictureBitmap>();
  const int longest = std::max(sourceWidth, sourceHeight);
  if (longest <= width) {
    bitmap->width = sourceWidth;
    bitmap->height = sourceHeight;
    bitmap->bytesPerRow = sourceWidth * kChannels;
    bitmap->pixels.assign(reinterpret_cast<const char*>(decoded.data),
                          static_cast<std::size_t>(bitmap->bytesPerRow) * sourceHeight);
  } else {
    const double scale = static_cast<double>(width) / longest;
    bitmap->width = std::clamp(static_cast<int>(std::lround(sourceWidth * scale)), 1, width);
    bitmap->height = std::clamp(static_cast<int>(std::lround(sourceHeight * scale)), 1, width);
    bitmap->bytesPerRow = bitmap->width * kChannels;
    bitmap->pixels.resize(static_cast<std::size_t>(bitmap->bytesPerRow) * bitmap->height);
    if (stbir_resize_uint8(decoded.data, sourceWidth, sourceHeight, 0,
                           reinterpret_cast<unsigned char*>(bitmap->pixels.data()), bitmap->width,
                           bitmap->height, 0, kChannels) == 0) {
      return nullptr;
    }
  }
  VELTO_POST(bitmap->width <= width && bitmap->height <= width, "decoded no larger than drawn");
  return bitmap;
}

}  // namespace velto
