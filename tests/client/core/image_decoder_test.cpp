/*
 * Exercises the image decoder from telling the format, through opening a header under limits, to
 * handing out RGBA rows scaled to the size asked for. The pictures are generated from a known
 * ramp, so expected pixels are computed rather than stored. decodeAt opens, decodes and gathers
 * the rows in one go, while the tests of opening alone call ImageDecoder::open directly. Several
 * limits are tried both at the exact value that suffices and at one below it, which fixes how the
 * decoder counts pixels and memory.
 */
#include "client/core/image_decoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_images.h"

namespace velto {
namespace {

using testing::jpegImage;
using testing::pngImage;
using testing::rampPixel;
using testing::runInChild;

constexpr ImageLimits kLimits{};

// The outcome of one decode. ok also stays false when the decoder does not open, so a refusal and
// a failure midway look alike. Rows lie one after the other in rgba, so pixel (x, y) starts at (y
// * width + x) * 4.
struct Decoded {
  bool ok = false;
  int rows = 0;
  std::vector<unsigned char> rgba;
};

Decoded decodeAt(const std::string& data, int width, int height,
                 const ImageLimits& limits = kLimits) {
  Decoded decoded;
  auto decoder = ImageDecoder::open(data, limits);
  if (!decoder) return decoded;
  decoded.ok = decoder->decode(width, height, [&](const unsigned char* rgba) {
    // Copied during the call, so nothing here relies on the row pointer staying valid afterwards.
    decoded.rgba.insert(decoded.rgba.end(), rgba, rgba + static_cast<std::size_t>(width) * 4);
    ++decoded.rows;
  });
  return decoded;
}

// A picture half transparent on its right half.
void halfClear(int x, int y, unsigned char* rgba) {
  rampPixel(x, y, rgba);
  // Set after the ramp so that this alpha wins: in a picture 64 wide, columns 0 to 31 are opaque
  // and 32 to 63 clear.
  rgba[3] = x >= 32 ? 0 : 255;
}

TEST(ImageDecoder, DecodesRowsAtTheSizeAskedFor) {
  const struct {
    const char* name;
    std::string data;
    int tolerance;  // JPEG is lossy
    // Tells which function drew the picture and so gives the expected pixel: halfClear when true,
    // rampPixel otherwise.
    bool alpha;
  } cases[] = {
      {"PNG", pngImage(64, 48, halfClear), 0, true},
      {"interlaced PNG", pngImage(64, 48, halfClear, true), 0, true},
      {"baseline JPEG", jpegImage(64, 48, rampPixel, false, 100), 3, false},
      {"progressive JPEG", jpegImage(64, 48, rampPixel, true, 100), 3, false},
      {"HEIC", testing::heicImage(64, 48, rampPixel, 100), 6, false},
      {"lossless WebP", testing::webpImage(64, 48, halfClear), 0, true},
      {"lossy WebP", testing::webpImage(64, 48, rampPixel, false), 6, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoder = ImageDecoder::open(c.data, kLimits);
    // Has to stop the test here, because the next lines dereference the decoder.
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->width(), 64);
    EXPECT_EQ(decoder->height(), 48);

    const Decoded whole = decodeAt(c.data, 64, 48);
    ASSERT_TRUE(whole.ok);
    ASSERT_EQ(whole.rows, 48);
    unsigned char expected[4];
    // The first pixel, one on the last opaque column of halfClear, and the very last pixel, which
    // is clear there.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{31, 20}, std::pair{63, 47}}) {
      c.alpha ? halfClear(x, y, expected) : rampPixel(x, y, expected);
      // For (31, 20) this is (20 * 64 + 31) * 4 = 5,244.
      const unsigned char* got = &whole.rgba[(static_cast<std::size_t>(y) * 64 + x) * 4];
      // Colour under zero alpha cannot be seen, so only the alpha is held to a value.
      if (expected[3] == 0) {
        EXPECT_EQ(got[3], 0);
        continue;
      }
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], expected[i], c.tolerance) << x << "," << y;
    }

    const Decoded small = decodeAt(c.data, 16, 12);
    ASSERT_TRUE(small.ok);
    EXPECT_EQ(small.rows, 12);
    EXPECT_EQ(small.rgba.size(), 16U * 12 * 4);
    // The top left pixel averages the 4 x 4 corner of the ramp: red 0, green 0.
    EXPECT_NEAR(small.rgba[0], 0, c.tolerance + 1);
    // The corner covers columns 0 to 3, inside the opaque half, so its alpha averages to full.
    EXPECT_EQ(small.rgba[3], 255);
  }
}

TEST(ImageDecoder, TellsTheFormatByItsFirstBytes) {
  const std::string padding(16, '\0');
  // The box rows break the literal after \x18, because a hex escape takes in every hex digit that
  // follows and would swallow the f of "ftyp". The explicit lengths keep the zero bytes.
  const struct {
    const char* name;
    std::string data;
    ImageFormat format;
  } cases[] = {
      {"PNG", std::string("\x89PNG\r\n\x1a\n", 8) + padding, ImageFormat::png},
      {"JPEG", "\xFF\xD8\xFF" + padding, ImageFormat::jpeg},
      {"WebP", std::string("RIFF\0\0\0\0WEBPVP8 ", 16) + padding, ImageFormat::webp},
      {"HEIC", std::string("\0\0\0\x18" "ftypheic", 12) + padding, ImageFormat::heic},
      {"HEIC of a burst", std::string("\0\0\0\x18" "ftyphevc", 12) + padding,
       ImageFormat::heic},
      {"HEIF", std::string("\0\0\0\x18" "ftypmif1", 12) + padding, ImageFormat::heif},
      {"AVIF", std::string("\0\0\0\x18" "ftypavif", 12) + padding, ImageFormat::other},
      {"a RIFF that is no WebP", std::string("RIFF\0\0\0\0WAVE", 12), ImageFormat::other},
      {"GIF", "GIF89a" + padding, ImageFormat::other},
      {"too short for a box", std::string("\0\0\0\x18" "ftyp", 8), ImageFormat::other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The data is no whole picture, so the answer rests on the leading bytes alone. The 8 byte row
    // ends where the brand would begin and must give other without a read past its end.
    EXPECT_EQ(ImageDecoder::formatOf(c.data), c.format);
  }
}

TEST(ImageDecoder, OpensOnlyAWholeHeaderWithinTheLimits) {
  const std::string png = pngImage(40, 30, rampPixel);
  const std::string jpeg = jpegImage(40, 30, rampPixel);
  // The small pictures are 40 x 30, or 1,200 pixels, so a side of 39 or 1,199 pixels is one too
  // few. A PNG has 8 bytes of signature and a header chunk up to byte 33, so a cut at 20 falls
  // inside it.
  const struct {
    const char* name;
    std::string data;
    // A row names only the limit it tests; the other members keep their defaults.
    ImageLimits limits;
  } cases[] = {
      {"nothing", "", kLimits},
      {"a GIF", "GIF89a" + std::string(100, '\0'), kLimits},
      {"a PNG signature alone", png.substr(0, 8), kLimits},
      {"a PNG cut inside its header", png.substr(0, 20), kLimits},
      {"a JPEG cut before its frame", jpeg.substr(0, 20), kLimits},
      {"wider than the largest side", png, {.largestSide = 39}},
      {"a JPEG taller than the largest side", jpeg, {.largestSide = 29}},
      {"more pixels than allowed", jpeg, {.largestPixels = 1'199}},
      {"a HEIC declaring more than it holds",
       testing::heifDeclaringWidth(testing::heicImage(64, 48, rampPixel), 20'000), kLimits},
      {"a HEIC cut short", testing::heicImage(64, 48, rampPixel).substr(0, 40), kLimits},
      {"a WebP cut inside its header", testing::webpImage(40, 30, rampPixel).substr(0, 20),
       kLimits},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ImageDecoder::open(c.data, c.limits), nullptr);
  }
  // Both limits are inclusive: a picture that meets them exactly still opens.
  EXPECT_TRUE(ImageDecoder::open(png, {.largestSide = 40, .largestPixels = 1'200}));
  EXPECT_TRUE(ImageDecoder::open(jpeg, {.largestSide = 40, .largestPixels = 1'200}));
}

TEST(ImageDecoder, FailsOnDataThatEndsOrNeedsTooMuch) {
  const std::string png = pngImage(200, 150, rampPixel);
  const std::string jpeg = jpegImage(200, 150, rampPixel);
  // A progressive JPEG keeps every coefficient: 200 x 150 at 4:2:0 is about 90 KB.
  const std::string progressive = jpegImage(200, 150, rampPixel, true);
  // 200 x 150 pixels at four bytes each are 120,000 bytes. The passes of an interlaced PNG are
  // spread over the whole picture, so it is held at full size even for a 100 x 75 result, and
  // 119,999 is one byte short.
  const struct {
    const char* name;
    std::string data;
    ImageLimits limits;
  } cases[] = {
      {"a PNG cut in its image data", png.substr(0, png.size() / 2), kLimits},
      {"a JPEG cut in its image data", jpeg.substr(0, jpeg.size() / 2), kLimits},
      {"a progressive JPEG over the working memory", progressive, {.workingBytes = 40'000}},
      {"an interlaced PNG over the working memory", pngImage(200, 150, rampPixel, true),
       {.workingBytes = 119'999}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // decodeAt reports a refusal at opening and a failure while decoding alike, so either may be
    // what stops a row.
    EXPECT_FALSE(decodeAt(c.data, 100, 75, c.limits).ok);
  }
  EXPECT_FALSE(decodeAt(testing::webpImage(200, 150, rampPixel), 100, 75,
                        {.workingBytes = 119'999}).ok);
  // HEIF planes are held whole: 4:2:0, a byte and a half a pixel.
  EXPECT_FALSE(decodeAt(testing::heicImage(200, 150, rampPixel), 100, 75,
                        {.workingBytes = 44'999}).ok);
  // 30,000 pixels at a byte and a half are 45,000 bytes, which is just enough; together with the
  // refusal above this fixes the count to the byte.
  EXPECT_TRUE(decodeAt(testing::heicImage(200, 150, rampPixel), 100, 75,
                       {.workingBytes = 45'000}).ok);
  // The same picture decodes under the default limits, which shows that the failure above came
  // from the memory limit and not from the data.
  EXPECT_TRUE(decodeAt(progressive, 100, 75).ok);
  EXPECT_TRUE(decodeAt(pngImage(200, 150, rampPixel, true), 100, 75,
                       {.workingBytes = 120'000}).ok);
}

TEST(ImageDecoder, CountsThePixelsOfEveryTileAHEIFGridDecodes) {
  // 2 x 2 tiles of 64 x 64 (16,384 pixels decoded) showing 100 x 100 (10,000 pixels).
  const std::string tile = testing::heicImage(64, 64, rampPixel);
  const std::string grid = testing::heicGrid({tile}, 2, 2, 100, 100);
  const Decoded decoded = decodeAt(grid, 100, 100, {.largestPixels = 16'384});
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.rows, 100);
  // The last tile lands at (64, 64): its own (30, 20) is the ramp's (30, 20).
  unsigned char expected[4];
  rampPixel(30, 20, expected);
  // Tile offset 64 plus (30, 20) is (94, 84) in the grid, so the pixel starts at (84 * 100 + 94) *
  // 4 = 33,976.
  const unsigned char* pixel = &decoded.rgba[(static_cast<std::size_t>(84) * 100 + 94) * 4];
  EXPECT_NEAR(pixel[0], expected[0], 8);
  EXPECT_NEAR(pixel[1], expected[1], 8);
  // One pixel below the four whole tiles is refused, although the 10,000 pixels shown would fit
  // easily.
  EXPECT_EQ(ImageDecoder::open(grid, {.largestPixels = 16'383}), nullptr);

  // 1,024 x 1,024 shown, made of 128 x 128 tiles of 512 x 512: 4.3 billion pixels to decode
  // from a file under a megabyte. Refused before any tile is decoded.
  const std::string hostile =
      testing::heicGrid({testing::heicImage(512, 512, rampPixel)}, 128, 128, 1'024, 1'024);
  EXPECT_LT(hostile.size(), 1'000'000U);
  // The 1,048,576 pixels shown are far below this limit, so a check of the shown size alone would
  // let the grid through; the 16,384 tiles of 262,144 pixels are what exceeds it.
  EXPECT_EQ(ImageDecoder::open(hostile, {.largestPixels = 100'000'000}), nullptr);
}

TEST(ImageDecoder, StopsAtTheRowsTheHeaderDeclares) {
  // 1,250 x 1,250 declared (6 MB of rows) whose data goes on for 512 MiB of zeros.
  const std::string png = testing::pngExpandingPast(1'250, 1'250, 536'870'912);
  // The decode runs through runInChild because the test also needs its peak memory and whether it
  // finished, beside the row count it returns.
  const auto run = runInChild([&] {
    const Decoded decoded = decodeAt(png, 1'250, 1'250);
    return static_cast<std::int64_t>(decoded.rows);
  });
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.answer, 1'250);
  // 64 MiB leaves room for the 6,250,000 bytes of rows that decodeAt gathers, yet is far below the
  // 512 MiB that unpacking all the data would take if it were kept.
  EXPECT_LT(run.peakBytes, 64 << 20);
}

}  // namespace
}  // namespace velto
