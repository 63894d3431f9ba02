#include "client/conversations/chat_portable_image.h"

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "client/core/image_decoder.h"
#include "client/core/task.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr int kLargestSide = 16'384;
constexpr std::int64_t kLargestPixels = 100'000'000;
constexpr std::array<int, 4> kTries{4'096, 3'072, 2'048, 1'536};
constexpr int kQuality = 85;
// Besides the result (at most 48 MiB of RGB), a decode may hold this much: the coefficients
// of a progressive JPEG, the frame of an interlaced PNG or a lossless WebP, the YCbCr planes
// of a HEIF image (150 MB at 100 megapixels). Together with the JPEG made, a conversion
// stays under 256 MB.
constexpr std::size_t kWorkingBytes = 184'549'376;
constexpr ImageLimits kLimits{.largestSide = kLargestSide,
                              .largestPixels = kLargestPixels,
                              .workingBytes = kWorkingBytes};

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

// An RGB image on white, filled row by row from RGBA rows of `width` x `height` that are
// turned by EXIF `orientation` as they come.
class OrientedOnWhite {
 public:
  OrientedOnWhite(int width, int height, int orientation)
      : width_(width),
        height_(height),
        orientation_(orientation),
        rgb_(static_cast<std::size_t>(width) * height * 3) {}

  // The image's width and height once turned.
  [[nodiscard]] int width() const { return orientation_ >= 5 ? height_ : width_; }
  [[nodiscard]] int height() const { return orientation_ >= 5 ? width_ : height_; }
  [[nodiscard]] const std::vector<unsigned char>& rgb() const { return rgb_; }

  // Places the next source row.
  void add(const unsigned char* rgba) {
    const int y = row_++;
    if (y >= height_) return;
    const int outWidth = width();
    for (int x = 0; x < width_; ++x) {
      // Where the source pixel (x, y) lands once the orientation is applied.
      int tx = x;
      int ty = y;
      switch (orientation_) {
        case 2: tx = width_ - 1 - x; break;
        case 3: tx = width_ - 1 - x; ty = height_ - 1 - y; break;
        case 4: ty = height_ - 1 - y; break;
        case 5: tx = y; ty = x; break;
        case 6: tx = height_ - 1 - y; ty = x; break;
        case 7: tx = height_ - 1 - y; ty = width_ - 1 - x; break;
        case 8: tx = y; ty = width_ - 1 - x; break;
        default: break;
      }
      const unsigned char* in = rgba + static_cast<std::size_t>(x) * 4;
      unsigned char* out = &rgb_[(static_cast<std::size_t>(ty) * outWidth + tx) * 3];
      const int alpha = in[3];
      for (int c = 0; c < 3; ++c) {
        out[c] = static_cast<unsigned char>((in[c] * alpha + 255 * (255 - alpha) + 127) / 255);
      }
    }
  }

 private:
  const int width_;
  const int height_;
  const int orientation_;
  std::vector<unsigned char> rgb_;
  int row_ = 0;
};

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
  // HEIC and HEIF are converted at any size; PNG, JPEG and WebP only when too large; other
  // formats are passed on as they are.
  const ImageFormat format = ImageDecoder::formatOf(data);
  const bool anySize = format == ImageFormat::heic || format == ImageFormat::heif;
  if (format == ImageFormat::other) return std::nullopt;
  if (!anySize && static_cast<std::int64_t>(data.size()) <= largestBytes) return std::nullopt;
  checkCancellation();
  auto decoder = ImageDecoder::open(data, kLimits);
  if (!decoder) return std::nullopt;
  const int width = decoder->width();
  const int height = decoder->height();
  // HEIF images come out of their decoder already turned as the file says.
  const int orientation = format == ImageFormat::jpeg ? jpegOrientation(data) : 1;

  for (const int size : kTries) {
    if (!VELTO_PRE(size > 0, "a size in pixels")) return std::nullopt;
    // Every try decodes the full image again, so no try inherits the blur of an earlier one.
    checkCancellation();
    if (!decoder) decoder = ImageDecoder::open(data, kLimits);
    if (!decoder) return std::nullopt;
    const double scale = std::min(1.0, static_cast<double>(size) / std::max(width, height));
    const int scaledWidth = std::clamp(static_cast<int>(std::lround(width * scale)), 1, size);
    const int scaledHeight = std::clamp(static_cast<int>(std::lround(height * scale)), 1, size);
    OrientedOnWhite image(scaledWidth, scaledHeight, orientation);
    // Each row is a cancellation point; what it throws leaves the decoder at once.
    const bool decoded =
        decoder->decode(scaledWidth, scaledHeight, [&](const unsigned char* rgba) {
          checkCancellation();
          image.add(rgba);
        });
    decoder.reset();
    if (!decoded) return std::nullopt;
    checkCancellation();
    auto jpeg = encodeJPEG(image.rgb(), image.width(), image.height());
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
