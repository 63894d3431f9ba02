#include "client/conversations/chat_portable_image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "contract/check.h"

namespace velto {

namespace {

constexpr int kLargestSide = 16'384;
constexpr std::int64_t kLargestPixels = 100'000'000;
constexpr std::array<int, 4> kTries{4'096, 3'072, 2'048, 1'536};
constexpr int kQuality = 85;

enum class Format { png, jpeg, other };

Format formatOf(std::string_view data) {
  if (data.starts_with("\x89PNG\r\n\x1a\n")) return Format::png;
  if (data.starts_with("\xFF\xD8\xFF")) return Format::jpeg;
  return Format::other;
}

struct StbPixels {
  stbi_uc* data = nullptr;
  ~StbPixels() { stbi_image_free(data); }
};

std::uint16_t read16(const unsigned char* p, bool little) {
  return little ? static_cast<std::uint16_t>(p[0] | (p[1] << 8))
                : static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t read32(const unsigned char* p, bool little) {
  return little ? static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                             (static_cast<std::uint32_t>(p[3]) << 24))
                : static_cast<std::uint32_t>((static_cast<std::uint32_t>(p[0]) << 24) |
                                             (p[1] << 16) | (p[2] << 8) | p[3]);
}

// The EXIF orientation (1 to 8) of a JPEG, 1 when it names none. Reads the APP1 "Exif"
// segments before the image data, every offset checked against the segment.
int jpegOrientation(std::string_view data) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t at = 2;
  while (at + 4 <= data.size() && bytes[at] == 0xFF) {
    const unsigned char marker = bytes[at + 1];
    if (marker == 0xDA || marker == 0xD9) break;  // image data or the end: no more headers
    const std::size_t length = read16(bytes + at + 2, false);
    if (length < 2 || at + 2 + length > data.size()) break;
    const unsigned char* segment = bytes + at + 4;
    const std::size_t size = length - 2;
    if (marker == 0xE1 && size >= 14 && std::memcmp(segment, "Exif\0\0", 6) == 0) {
      const unsigned char* tiff = segment + 6;
      const std::size_t tiffSize = size - 6;
      const bool little = tiff[0] == 'I' && tiff[1] == 'I';
      if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
      const std::uint32_t ifd = read32(tiff + 4, little);
      if (ifd > tiffSize || tiffSize - ifd < 2) return 1;
      const std::uint16_t count = read16(tiff + ifd, little);
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = ifd + 2 + static_cast<std::size_t>(i) * 12;
        if (entry + 12 > tiffSize) return 1;
        if (read16(tiff + entry, little) == 0x0112) {
          const int value = read16(tiff + entry + 8, little);
          return value >= 1 && value <= 8 ? value : 1;
        }
      }
      return 1;
    }
    at += 2 + length;
  }
  return 1;
}

// RGBA pixels of `width` x `height`, turned by EXIF `orientation` into RGB on white.
std::vector<unsigned char> orientedOnWhite(const std::vector<unsigned char>& rgba, int width,
                                           int height, int orientation, int& outWidth,
                                           int& outHeight) {
  const bool swaps = orientation >= 5;
  outWidth = swaps ? height : width;
  outHeight = swaps ? width : height;
  std::vector<unsigned char> rgb(static_cast<std::size_t>(outWidth) * outHeight * 3);
  for (int y = 0; y < outHeight; ++y) {
    for (int x = 0; x < outWidth; ++x) {
      // The source pixel that lands at (x, y) once the orientation is applied.
      int sx = x;
      int sy = y;
      switch (orientation) {
        case 2: sx = width - 1 - x; break;
        case 3: sx = width - 1 - x; sy = height - 1 - y; break;
        case 4: sy = height - 1 - y; break;
        case 5: sx = y; sy = x; break;
        case 6: sx = y; sy = height - 1 - x; break;
        case 7: sx = width - 1 - y; sy = height - 1 - x; break;
        case 8: sx = width - 1 - y; sy = x; break;
        default: break;
      }
      const unsigned char* in = &rgba[(static_cast<std::size_t>(sy) * width + sx) * 4];
      unsigned char* out = &rgb[(static_cast<std::size_t>(y) * outWidth + x) * 3];
      const int alpha = in[3];
      for (int c = 0; c < 3; ++c) out[c] = static_cast<unsigned char>((in[c] * alpha + 255 * (255 - alpha) + 127) / 255);
    }
  }
  return rgb;
}

std::optional<std::string> encodeJPEG(const std::vector<unsigned char>& rgb, int width,
                                      int height) {
  tjhandle encoder = tjInitCompress();
  if (encoder == nullptr) return std::nullopt;
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int failed = tjCompress2(encoder, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size,
                                 TJSAMP_420, kQuality, TJFLAG_ACCURATEDCT);
  std::optional<std::string> result;
  if (failed == 0 && jpeg != nullptr && size > 0) {
    result.emplace(reinterpret_cast<const char*>(jpeg), size);
  }
  tjFree(jpeg);
  tjDestroy(encoder);
  return result;
}

std::string portableName(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return (name.empty() ? std::string("photo") : std::string(name)) + ".jpg";
}

}  // namespace

std::optional<ChatPortableImage::Portable> ChatPortableImage::portable(std::string_view data,
                                                                       std::string_view name) {
  const Format format = formatOf(data);
  // HEIC, HEIF and WebP would be converted at any size, but this client has no decoder
  // for them; other formats are passed on as they are.
  if (format == Format::other) return std::nullopt;
  if (static_cast<std::int64_t>(data.size()) <= largestBytes) return std::nullopt;
  if (data.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  const auto* source = reinterpret_cast<const stbi_uc*>(data.data());
  const int length = static_cast<int>(data.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  if (stbi_info_from_memory(source, length, &width, &height, &channels) == 0 || width < 1 ||
      height < 1 || width > kLargestSide || height > kLargestSide ||
      static_cast<std::int64_t>(width) * height > kLargestPixels) {
    return std::nullopt;
  }
  StbPixels decoded;
  decoded.data = stbi_load_from_memory(source, length, &width, &height, &channels, 4);
  if (decoded.data == nullptr) return std::nullopt;
  const int orientation = format == Format::jpeg ? jpegOrientation(data) : 1;

  for (const int size : kTries) {
    if (!VELTO_PRE(size > 0, "a size in pixels")) return std::nullopt;
    // Every try scales the full image, so no try inherits the blur of an earlier one.
    const double scale = std::min(1.0, static_cast<double>(size) / std::max(width, height));
    const int scaledWidth = std::clamp(static_cast<int>(std::lround(width * scale)), 1, size);
    const int scaledHeight = std::clamp(static_cast<int>(std::lround(height * scale)), 1, size);
    std::vector<unsigned char> scaled(static_cast<std::size_t>(scaledWidth) * scaledHeight * 4);
    if (stbir_resize_uint8(decoded.data, width, height, 0, scaled.data(), scaledWidth,
                           scaledHeight, 0, 4) == 0) {
      return std::nullopt;
    }
    int outWidth = 0;
    int outHeight = 0;
    const auto rgb = orientedOnWhite(scaled, scaledWidth, scaledHeight, orientation, outWidth,
                                     outHeight);
    auto jpeg = encodeJPEG(rgb, outWidth, outHeight);
    if (!jpeg) return std::nullopt;
    if (static_cast<std::int64_t>(jpeg->size()) <= largestBytes) {
      VELTO_POST(static_cast<std::int64_t>(jpeg->size()) <= largestBytes,
                 "within what a model takes");
      return Portable{std::move(*jpeg), portableName(name), "image/jpeg"};
    }
  }
  return std::nullopt;
}

}  // namespace velto
