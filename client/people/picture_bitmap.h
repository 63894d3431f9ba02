// PictureBitmap: a decoded picture, 8-bit RGBA rows, and the decoding of an image's bytes
// into a thumbnail no wider or taller than the width it is drawn at.
//
// Not for encoding or for scaling up: a picture smaller than the drawn width keeps its size.
#ifndef VELTO_CLIENT_PEOPLE_PICTURE_BITMAP_H_
#define VELTO_CLIENT_PEOPLE_PICTURE_BITMAP_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velto {

// Pixels of one picture: `height` rows of `bytesPerRow` bytes, four per pixel (red, green,
// blue, alpha). Immutable once made; shared between threads as std::shared_ptr<const ...>.
struct PictureBitmap {
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  std::string pixels;

  // What the bitmap costs in memory: bytesPerRow times height.
  [[nodiscard]] std::size_t cost() const noexcept {
    return static_cast<std::size_t>(bytesPerRow) * static_cast<std::size_t>(height);
  }
};

// The largest picture decoded, in pixels of the source (width times height); a larger one
// would hold hundreds of megabytes while it is scaled down, so it is not decoded.
inline constexpr std::int64_t maximumSourcePixels = 16'777'216;

// The most one decode may hold besides a few rows: the coefficients of a progressive JPEG
// or the frame of an interlaced PNG, at maximumSourcePixels (100 MiB).
inline constexpr std::size_t maximumWorkingBytes = 104'857'600;

// The picture in `bytes` (JPEG or PNG) as a thumbnail whose width and height are both at
// most `width`, the aspect kept; a smaller picture keeps its size. A JPEG is decoded at the
// smallest of 1/8, 1/4 and 1/2 of its size that still covers the thumbnail, a PNG row by
// row, so memory follows the thumbnail. Null when the bytes hold no image or not a whole
// one, the image is larger than maximumSourcePixels or needs more than
// maximumWorkingBytes to decode, or `width` is not positive (precondition "a size to
// decode at"). Postcondition "decoded no larger than drawn". Safe from any thread.
[[nodiscard]] std::shared_ptr<const PictureBitmap> decodePicture(std::string_view bytes, int width);

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_PICTURE_BITMAP_H_
