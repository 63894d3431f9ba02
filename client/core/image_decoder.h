// ImageDecoder: the rows of a PNG, JPEG, HEIC, HEIF or WebP image from people and servers,
// decoded by libspng, libjpeg-turbo, libheif and libwebp within stated limits and shrunk on
// the way (image_row_scaler.h), so that memory follows the size asked for, not the size the
// image expands to.
//
// Not for encoding, for EXIF orientation or for colour profiles: callers apply what they
// need to the rows.
#ifndef VELTO_CLIENT_CORE_IMAGE_DECODER_H_
#define VELTO_CLIENT_CORE_IMAGE_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace velto {

// The kind of image bytes hold, from their first bytes.
enum class ImageFormat {
  png,
  jpeg,
  heic,  // HEIF with HEVC brands (heic, heix, heim, heis, hevc, hevx, hevm, hevs)
  heif,  // HEIF of the general brands (mif1, msf1)
  webp,
  other,
};

// What one decode may take.
struct ImageLimits {
  // Each side of the image, in pixels, at most this.
  std::int64_t largestSide = 16'384;
  // Width times height at most this.
  std::int64_t largestPixels = 16'777'216;
  // The memory a decoder may hold besides a few rows: the coefficients of a progressive
  // JPEG, the whole frame of an interlaced PNG, a lossless WebP or the coded planes of a
  // HEIF image. An image that needs more does not decode.
  std::size_t workingBytes = 67'108'864;
};

// One image, opened on bytes that stay alive and unchanged while it is used.
//
// Thread safety: one decoder per thread; any number of decoders at once. Not copyable.
class ImageDecoder {
 public:
  using Row = std::function<void(const unsigned char* rgba)>;

  // The format of `data` by its signature (a HEIF file by the major brand of its ftyp box).
  [[nodiscard]] static ImageFormat formatOf(std::string_view data) noexcept;

  // The decoder of the image in `data`, its header read: none when the format is other,
  // the header does not read, the image is animated, or its sides are not 1 to
  // limits.largestSide or it holds more than limits.largestPixels. A HEIF image's sides
  // are the ones it is shown at, turned as the file says; it is also refused when decoding
  // it would make more than limits.largestPixels pixels of colour or of one alpha plane
  // (a grid whose tiles declare more than the grid shows), or its items do not read.
  [[nodiscard]] static std::unique_ptr<ImageDecoder> open(std::string_view data,
                                                          const ImageLimits& limits);
  virtual ~ImageDecoder() = default;
  ImageDecoder(const ImageDecoder&) = delete;
  ImageDecoder& operator=(const ImageDecoder&) = delete;

  // The image's width and height as its header declares them.
  [[nodiscard]] int width() const noexcept { return width_; }
  [[nodiscard]] int height() const noexcept { return height_; }

  // Decodes the image scaled to `width` x `height` (each 1 to the image's own side), and
  // hands each row, 8-bit RGBA with alpha not premultiplied, to `row`, top to bottom.
  // A JPEG is decoded at 1/2, 1/4 or 1/8 of its size where that still covers the size
  // asked for, a WebP straight at the size asked for. False when the data does not decode to the end of the declared rows, or
  // needs more than limits.workingBytes; the rows handed over by then are then not the
  // whole image. Decoding never goes past the rows the header declares. What `row` throws
  // (a cancellation) ends the decoding and passes through. Once per decoder.
  [[nodiscard]] bool decode(int width, int height, const Row& row);

 protected:
  explicit ImageDecoder(const ImageLimits& limits) : limits_(limits) {}

  // Records the size the header declares; false when it is beyond the limits.
  [[nodiscard]] bool declare(std::int64_t width, std::int64_t height) noexcept;

  // The limits the decoder was opened with.
  [[nodiscard]] const ImageLimits& limits() const noexcept { return limits_; }

  // Starts decoding at the smallest size of the format's own that is at least `width` x
  // `height`, and sets the size its rows will have; false when decoding cannot start.
  [[nodiscard]] virtual bool start(int width, int height, int& rowWidth, int& rowHeight) = 0;
  // Decodes the next row, rowWidth pixels of RGBA, into `rgba`; false on failure.
  [[nodiscard]] virtual bool next(unsigned char* rgba) = 0;

 private:
  int width_ = 0;
  int height_ = 0;
  const ImageLimits limits_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_IMAGE_DECODER_H_
