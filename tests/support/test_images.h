// Test support for image code: PNG, JPEG, HEIC and WebP files made in the test with
// libspng, zlib, libjpeg-turbo, libheif and libwebp, JPEGs read back, and the peak memory of
// work run in a child process.
#ifndef VELTO_TESTS_SUPPORT_TEST_IMAGES_H_
#define VELTO_TESTS_SUPPORT_TEST_IMAGES_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velto::testing {

// The RGBA pixel at (x, y) of a generated image.
using PixelAt = std::function<void(int x, int y, unsigned char* rgba)>;

// A PNG of `width` x `height`, 8-bit RGBA, its rows made one at a time by `pixel` (so a
// huge image never sits in memory); interlaced (Adam7) when asked, then held whole.
[[nodiscard]] std::string pngImage(int width, int height, const PixelAt& pixel,
                                   bool interlaced = false);

// A PNG whose header declares `width` x `height` (8-bit RGBA) and whose image data holds
// those rows of noise followed by `extraBytes` zero bytes more in the same zlib stream.
[[nodiscard]] std::string pngExpandingPast(int width, int height, std::size_t extraBytes);

// A JPEG of `width` x `height` with RGB pixels from `pixel` (alpha ignored), its rows made
// one at a time, baseline or progressive, as libjpeg-turbo encodes it at `quality` (4:2:0).
[[nodiscard]] std::string jpegImage(int width, int height, const PixelAt& pixel,
                                    bool progressive = false, int quality = 90);

// A HEIC of `width` x `height` (HEVC through libheif's x265 encoder) at `quality`, RGB
// from `pixel` (alpha ignored).
[[nodiscard]] std::string heicImage(int width, int height, const PixelAt& pixel,
                                    int quality = 90);

// A WebP of `width` x `height` with RGBA from `pixel`, lossless or lossy at quality 90.
[[nodiscard]] std::string webpImage(int width, int height, const PixelAt& pixel,
                                    bool lossless = true);

// An animated WebP on a `canvasWidth` x `canvasHeight` canvas of two frames, each given as a
// WebP (webpImage) and its place on the canvas (even offsets); the frames are kept as coded.
struct WebpFramePlaced {
  std::string webp;
  int x = 0;
  int y = 0;
};
[[nodiscard]] std::string animatedWebp(int canvasWidth, int canvasHeight,
                                       const WebpFramePlaced& first,
                                       const WebpFramePlaced& second);

// A HEIC whose primary image is a grid of `columns` x `rows` tiles (each at most 256)
// declaring `width` x `height`: tile i, row by row, is `tiles[i % tiles.size()]`, each a
// HEIC from heicImage, all of one size. Each distinct tile is coded once in the file, however
// often the grid names it, so a small file can name many tiles. The boxes are laid out here:
// libheif 1.15 encodes no grids.
[[nodiscard]] std::string heicGrid(const std::vector<std::string>& tiles, int columns, int rows,
                                   int width, int height);

// `heif` with the width its 'ispe' box declares changed to `width` (the coded data kept).
[[nodiscard]] std::string heifDeclaringWidth(std::string heif, std::uint32_t width);

// A JPEG's pixels, as libjpeg-turbo decodes them: RGB rows.
struct DecodedJPEG {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};
[[nodiscard]] std::optional<DecodedJPEG> decodeJPEG(const std::string& jpeg);

// A JPEG's width and height from its header, with no pixels decoded; none when it reads
// as no JPEG.
[[nodiscard]] std::optional<std::pair<int, int>> jpegSize(const std::string& jpeg);

// Smooth colours: a ramp across and down, opaque.
void rampPixel(int x, int y, unsigned char* rgba);

// The ramp, with noise no encoder shrinks in the rows above `noisyRows`: a large file
// whose smaller copies stay small.
[[nodiscard]] PixelAt noisyBand(int noisyRows);

// What `work` answered in a child process, and how far the child's memory rose above where
// it stood when the work began: its resident size, or under AddressSanitizer the bytes it
// held on the heap. `finished` is false when the child did not exit normally (crashed, or
// was killed for want of memory). Under ThreadSanitizer the work runs in this process
// instead, and its memory is not measured (peakBytes 0).
struct ChildRun {
  bool finished = false;
  std::int64_t answer = 0;
  std::int64_t peakBytes = 0;
};
[[nodiscard]] ChildRun runInChild(const std::function<std::int64_t()>& work);

}  // namespace velto::testing

#endif  // VELTO_TESTS_SUPPORT_TEST_IMAGES_H_
