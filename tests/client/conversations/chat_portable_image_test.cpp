/*
 * Checks the conversion of chat photos into JPEGs of limited size. HEIC and HEIF are converted at
 * any size, while PNG, JPEG and WebP are converted only above 5 MiB; whatever needs no conversion
 * or cannot be converted gives `nullopt`, and the caller's photo stays as it is. Photos are
 * generated in memory, and the results are decoded again to check dimensions and pixels. Noise
 * keeps generated files large, and assertions on the input size make sure that a test really
 * reaches the conversion. Cancellation and peak memory are tested at the end, the latter in a
 * child process.
 */
#include "client/conversations/chat_portable_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <ostream>
#include <stop_token>
#include <string>
#include <vector>

#include "client/core/task.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/test_images.h"

namespace velto {
namespace {

using testing::jpegImage;
using testing::jpegSize;
using testing::noisyBand;
using testing::pngImage;

// 5 x 1,024 x 1,024 bytes. It serves both as the size above which a photo is converted and as the
// most a result may have.
constexpr std::size_t kLargest = 5'242'880;

// A PNG no encoder can shrink much, every pixel at `alpha`.
std::string png(int width, int height, int alpha = 255) {
  const auto noise = noisyBand(height);
  return pngImage(width, height, [&](int x, int y, unsigned char* rgba) {
    // The noise goes first, so that the alpha written after it is the one that stays.
    noise(x, y, rgba);
    rgba[3] = static_cast<unsigned char>(alpha);
  });
}

std::string jpeg(int width, int height) {
  return jpegImage(width, height, noisyBand(height), false, 100);
}

// `jpeg` with an EXIF segment naming `orientation` right after its start marker.
std::string withOrientation(const std::string& jpeg, int orientation) {
  // The pieces are given with explicit lengths because they contain zero bytes, at which a plain
  // literal would end. The length field 0x22 is 34 and counts itself: 2 + 6 + 8 + 2 + 8 + 1 + 1 +
  // 2 + 4. Changing a piece means changing that number.
  const std::string exif = std::string("\xFF\xE1\x00\x22", 4) + std::string("Exif\0\0", 6) +
                           std::string("MM\x00\x2A\x00\x00\x00\x08", 8) + std::string("\x00\x01", 2) +
                           std::string("\x01\x12\x00\x03\x00\x00\x00\x01", 8) +
                           std::string(1, '\0') + std::string(1, static_cast<char>(orientation)) +
                           std::string("\x00\x00", 2) + std::string("\x00\x00\x00\x00", 4);
  // The first two bytes are the JPEG start marker, which must stay in front of the segment.
  return jpeg.substr(0, 2) + exif + jpeg.substr(2);
}

// Data that is no readable JPEG gives 0 x 0, so a comparison fails with a message instead of an
// exception.
std::pair<int, int> sizeOf(const std::string& image) {
  return jpegSize(image).value_or(std::pair{0, 0});
}

TEST(ChatPortableImage, ALargePhotoBecomesAJPEGWithinFiveMebibytes) {
  ScopedContractRecorder contracts;
  const std::string photo = png(1600, 1000);
  // At or under the limit a PNG is passed on, and the checks below would have nothing to look at.
  ASSERT_GT(photo.size(), kLargest);
  const auto portable = ChatPortableImage::portable(photo, "IMG_0001.PNG");
  ASSERT_TRUE(portable);
  EXPECT_EQ(portable->name, "IMG_0001.jpg");
  EXPECT_EQ(portable->mediaType, "image/jpeg");
  EXPECT_LE(portable->data.size(), kLargest);
  EXPECT_TRUE(portable->data.starts_with("\xFF\xD8\xFF"));
  // The size in bytes falls while the dimensions stay, so this photo is not scaled down.
  EXPECT_EQ(sizeOf(portable->data), std::pair(1600, 1000));
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

TEST(ChatPortableImage, TransparencyLandsOnWhite) {
  // Every pixel is fully transparent over noisy colours. The empty name falls back to "photo".
  const auto portable = ChatPortableImage::portable(png(1600, 1000, 0), "");
  ASSERT_TRUE(portable);
  EXPECT_EQ(portable->name, "photo.jpg");
  const auto decoded = testing::decodeJPEG(portable->data);
  ASSERT_TRUE(decoded);
  long long sum = 0;
  for (const unsigned char level : decoded->rgb) sum += level;
  // The mean over all channels must be almost white; noise showing through would pull it well
  // below 250.
  EXPECT_GE(sum / static_cast<long long>(decoded->rgb.size()), 250);
}

TEST(ChatPortableImage, TheEXIFOrientationIsApplied) {
  const std::string upright = jpeg(3000, 2000);
  ASSERT_GT(upright.size(), kLargest);
  const auto plain = ChatPortableImage::portable(upright, "a.jpg");
  // Orientation 6 is a quarter turn, so width and height must swap. The plain conversion of the
  // same photo supplies the expected numbers, whatever size the converter settled on.
  const auto turned = ChatPortableImage::portable(withOrientation(upright, 6), "a.jpg");
  ASSERT_TRUE(plain);
  ASSERT_TRUE(turned);
  const auto [wideWidth, wideHeight] = sizeOf(plain->data);
  EXPECT_GT(wideWidth, wideHeight);
  EXPECT_EQ(sizeOf(turned->data), std::pair(wideHeight, wideWidth));
  // The longer side is held to 4,096 pixels.
  EXPECT_LE(std::max(wideWidth, wideHeight), 4096);
}

TEST(ChatPortableImage, EachOrientationLandsTheCornerWhereItBelongs) {
  // A dark top-left corner on a light ground; where it lands once turned, as a quarter of
  // the result (0 top left, 1 top right, 2 bottom left, 3 bottom right).
  const auto corner = [](int x, int y, unsigned char* rgba) {
    // The dark patch is a quarter of the width and a fifth of the height, so a point 10 pixels
    // from the corner stays well inside it after scaling.
    const unsigned char level = x < 600 && y < 400 ? 0 : 255;
    rgba[0] = rgba[1] = rgba[2] = level;
    rgba[3] = 255;
    // Noise across the bottom rows keeps the file over the size that is converted.
    if (y >= 800) noisyBand(2000)(x, y, rgba);
  };
  const std::string upright = jpegImage(2400, 2000, corner, false, 100);
  ASSERT_GT(upright.size(), kLargest);
  // Indexed by orientation, with entry 0 as filler. Orientation 3 is a half turn and sends the top
  // left to the bottom right (3); orientation 6 turns clockwise and sends it to the top right (1).
  const int landsIn[9] = {0, 0, 1, 3, 2, 0, 1, 3, 2};
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const auto portable = ChatPortableImage::portable(withOrientation(upright, orientation), "");
    ASSERT_TRUE(portable);
    const auto decoded = testing::decodeJPEG(portable->data);
    ASSERT_TRUE(decoded);
    const int w = decoded->width;
    const int h = decoded->height;
    // Orientations 5 to 8 swap the sides, which makes the wide photo tall.
    EXPECT_EQ(w > h, orientation < 5);
    // Three bytes per pixel, row after row. Only red is read, which is enough for a grey patch.
    const auto levelAt = [&](int x, int y) { return decoded->rgb[(static_cast<std::size_t>(y) * w + x) * 3]; };
    // 10 pixels in from each corner: the last column is w - 1, so the far side is w - 11.
    const std::pair<int, int> points[4] = {{10, 10}, {w - 11, 10}, {10, h - 11}, {w - 11, h - 11}};
    const auto [x, y] = points[landsIn[orientation]];
    EXPECT_LT(levelAt(x, y), 40);
  }
}

TEST(ChatPortableImage, HEICAndHEIFAreConvertedAtAnySize) {
  ScopedContractRecorder contracts;
  const std::string heic = testing::heicImage(640, 480, testing::rampPixel);
  // Being under the limit shows that the format, not the size, causes the conversion.
  ASSERT_LT(heic.size(), kLargest);
  // The same file under the general HEIF brand.
  std::string heif = heic;
  // The brand follows the 4-byte box size and "ftyp". Replacing four bytes with four keeps every
  // later offset valid.
  heif.replace(8, 4, "mif1");
  const struct {
    const char* name;
    std::string photo;
    const char* photoName;
    const char* expectedName;
  } cases[] = {
      {"HEIC", heic, "IMG_0001.HEIC", "IMG_0001.jpg"},
      {"HEIF", heif, "", "photo.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto portable = ChatPortableImage::portable(c.photo, c.photoName);
    ASSERT_TRUE(portable);
    EXPECT_EQ(portable->name, c.expectedName);
    EXPECT_EQ(portable->mediaType, "image/jpeg");
    EXPECT_EQ(sizeOf(portable->data), std::pair(640, 480));
    // The ramp's colours survive: the far corner is red 39, green 29 (as rampPixel makes it).
    const auto decoded = testing::decodeJPEG(portable->data);
    ASSERT_TRUE(decoded);
    // The last pixel of 640 x 480 is at column 639, row 479. The tolerance of 8 allows for two
    // lossy encodings.
    const unsigned char* corner = &decoded->rgb[(static_cast<std::size_t>(479) * 640 + 639) * 3];
    EXPECT_NEAR(corner[0], 39, 8);
    EXPECT_NEAR(corner[1], 29, 8);
  }
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

TEST(ChatPortableImage, AWebPOverFiveMebibytesIsConverted) {
  const std::string webp = testing::webpImage(1'800, 1'100, noisyBand(1'100));
  ASSERT_GT(webp.size(), kLargest);
  const auto portable = ChatPortableImage::portable(webp, "sticker.webp");
  ASSERT_TRUE(portable);
  EXPECT_EQ(portable->name, "sticker.jpg");
  EXPECT_LE(portable->data.size(), kLargest);
  EXPECT_EQ(sizeOf(portable->data), std::pair(1'800, 1'100));
}

// An animated WebP gives its first frame, on its canvas (transparent, so white, around it).
TEST(ChatPortableImage, AnAnimatedWebPGivesItsFirstFrame) {
  const auto solid = [](unsigned char red, unsigned char green, unsigned char blue) {
    // Captures by value, because the colours are parameters of the outer lambda and are gone once
    // it returns.
    return [=](int, int, unsigned char* rgba) {
      rgba[0] = red;
      rgba[1] = green;
      rgba[2] = blue;
      rgba[3] = 255;
    };
  };
  // Noise in the second frame carries the file past 5 MiB; the first frame is plain.
  const std::string second = testing::webpImage(1'800, 1'100, noisyBand(1'100));
  struct Case {
    const char* name;
    testing::WebpFramePlaced first;
    std::pair<int, int> inside;   // a point in the first frame: red
    std::pair<int, int> outside;  // a point of the canvas around it: white, or none
  };
  // The smaller frame covers x from 200 to 799 and y from 100 to 499, so (500, 300) lies inside
  // and (1500, 900) outside. A negative point marks the row that has no canvas around its frame.
  const Case cases[] = {
      {"a first frame that fills the canvas",
       {testing::webpImage(1'800, 1'100, solid(200, 0, 0), false), 0, 0}, {900, 550}, {-1, -1}},
      {"a first frame inside the canvas",
       {testing::webpImage(600, 400, solid(200, 0, 0), false), 200, 100}, {500, 300}, {1'500, 900}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The noisy second frame covers the whole canvas, so white around the first frame also proves
    // that the second was not drawn.
    const std::string webp =
        testing::animatedWebp(1'800, 1'100, c.first, {second, 0, 0});
    ASSERT_GT(webp.size(), kLargest);
    const auto portable = ChatPortableImage::portable(webp, "wave.webp");
    ASSERT_TRUE(portable);
    EXPECT_EQ(portable->name, "wave.jpg");
    // Must hold before pixels are read, since the lookup below uses 1,800 as its row length.
    ASSERT_EQ(sizeOf(portable->data), std::pair(1'800, 1'100));
    const auto decoded = testing::decodeJPEG(portable->data);
    ASSERT_TRUE(decoded);
    const auto pixel = [&](std::pair<int, int> at) {
      return &decoded->rgb[(static_cast<std::size_t>(at.second) * 1'800 + at.first) * 3];
    };
    EXPECT_NEAR(pixel(c.inside)[0], 200, 12);
    EXPECT_NEAR(pixel(c.inside)[1], 0, 12);
    if (c.outside.first >= 0) {
      for (int channel = 0; channel < 3; ++channel) {
        EXPECT_NEAR(pixel(c.outside)[channel], 255, 8);
      }
    }
  }
}

TEST(ChatPortableImage, WhatIsPassedOnUnchanged) {
  // As long as the limit itself, so any header put before it takes the file over; size is then not
  // the reason these are passed on.
  const std::string padding(kLargest, '\0');
  // A PNG header naming a picture 20,000 pixels wide, long enough to be converted.
  const std::string wide = std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0DIHDR", 16) +
                           std::string("\x00\x00\x4E\x20\x00\x00\x00\x0A\x08\x06\x00\x00\x00", 13) +
                           std::string("\x00\x00\x00\x00", 4) + padding;
  struct Case {
    const char* name;
    std::string data;
  };
  const std::string cut = png(1600, 1000);
  // The literals are split before "ftyp" because a hex escape takes every hex digit that follows,
  // and "f" is one. Data that cannot be decoded, or is cut short, gives `nullopt` like the rest,
  // not an exception or a partial picture.
  const Case cases[] = {
      {"a PNG of 3 MB", png(860, 860)},
      {"a GIF of any size", "GIF89a" + padding},
      {"a HEIC that does not decode", std::string("\x00\x00\x00\x18" "ftypheic", 12) + padding},
      {"a HEIC 20,000 pixels wide",
       testing::heifDeclaringWidth(testing::heicImage(64, 64, testing::rampPixel), 20'000)},
      {"an AVIF of any size", std::string("\x00\x00\x00\x18" "ftypavif", 12) + padding},
      {"a WebP of 3 MB", testing::webpImage(1'000, 1'000, noisyBand(1'000))},
      {"a picture 20,000 pixels wide", wide},
      {"a PNG that does not decode", std::string("\x89PNG\r\n\x1a\n", 8) + padding},
      {"a PNG whose data ends early", cut.substr(0, cut.size() - 100'000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChatPortableImage::portable(c.data, "p.png"), std::nullopt);
  }
}

TEST(ChatPortableImage, AHEICGridIsMeasuredByItsTiles) {
  // 1,024 x 1,024 shown, made of 128 x 128 tiles of 512 x 512: far past 100,000,000 pixels.
  const std::string tile = testing::heicImage(512, 512, testing::rampPixel);
  EXPECT_EQ(ChatPortableImage::portable(testing::heicGrid({tile}, 128, 128, 1'024, 1'024),
                                        "IMG_0002.HEIC"),
            std::nullopt);
  // The same tiles, as many as the grid shows.
  const auto portable =
      ChatPortableImage::portable(testing::heicGrid({tile}, 2, 2, 1'024, 1'024), "IMG_0003.HEIC");
  ASSERT_TRUE(portable);
  EXPECT_EQ(sizeOf(portable->data), std::pair(1'024, 1'024));
}

TEST(ChatPortableImage, ACancelledTaskStopsConverting) {
  // HEIC is converted at any size, so this small file is enough to reach the conversion.
  const std::string heic = testing::heicImage(1'600, 1'200, testing::rampPixel);
  std::stop_source cancelled;
  cancelled.request_stop();
  EXPECT_THROW((void)withCancellation(cancelled.get_token(),
                                      [&] { return ChatPortableImage::portable(heic, "a.heic"); }),
               CancellationError);

  // Cancelled while it converts: conversions one after another end only by cancellation.
  std::promise<void> began;
  auto task = spawn([&] {
    // Signals that the task is running, so that `cancel` comes after the start and not before it.
    began.set_value();
    // The loop has no other way out: if the conversion missed the cancellation, `get` would wait
    // forever.
    for (;;) (void)ChatPortableImage::portable(heic, "a.heic");
  });
  began.get_future().wait();
  task.cancel();
  EXPECT_THROW(task.get(), CancellationError);
  // A photo passed on unchanged is no conversion and never cancelled.
  EXPECT_EQ(withCancellation(cancelled.get_token(),
                             [] { return ChatPortableImage::portable("GIF89a", "a.gif"); }),
            std::nullopt);
}

// Each case is a test of its own: the large ones take a while under the sanitizers.
struct HostilePhoto {
  // Also becomes the last part of the test's name, so it must be unique and made of letters,
  // digits or underscores.
  const char* name;
  // A function rather than the bytes, so that a large photo is built only when its own test runs.
  std::function<std::string()> photo;
  std::pair<int, int> result;
};

// GoogleTest finds this by the argument's type and prints the name in its messages.
void PrintTo(const HostilePhoto& c, std::ostream* out) { *out << c.name; }

class ChatPortableImageMemory : public ::testing::TestWithParam<HostilePhoto> {};

TEST_P(ChatPortableImageMemory, FollowsTheResultNotTheExpandedPhoto) {
  const HostilePhoto& c = GetParam();
  const std::string photo = c.photo();
  ASSERT_GT(photo.size(), kLargest);
  // The child hands back one number, so the outcome is packed into it: width x 100,000 + height,
  // for instance 409,602,731 for 4,096 x 2,731. Heights stay below 100,000, so sizes cannot
  // collide, and -1 is no size.
  const auto run = testing::runInChild([&]() -> std::int64_t {
    const auto portable = ChatPortableImage::portable(photo, "photo.png");
    if (!portable || portable->data.size() > kLargest) return -1;
    const auto size = sizeOf(portable->data);
    return std::int64_t{size.first} * 100'000 + size.second;
  });
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.answer, std::int64_t{c.result.first} * 100'000 + c.result.second);
  // 256 MiB is 268,435,456 bytes. A photo of 10,000 x 10,000 held whole at three bytes per pixel
  // would already need 300,000,000.
  EXPECT_LT(run.peakBytes, 256 << 20);
}

// 10,000 x 10,000 is exactly the 100,000,000 pixels still allowed, so both photos at the limit
// must convert. The expected sizes follow from the longer side of 4,096: for 6,000 x 4,000 the
// height is 4,000 x 4,096 / 6,000 = 2,730.67, rounded to 2,731.
INSTANTIATE_TEST_SUITE_P(
    HostilePhotos, ChatPortableImageMemory,
    ::testing::Values(
        // 1,250 x 1,250 declared (6 MB of rows); the data goes on for 1 GiB of zeros.
        HostilePhoto{"PNGExpandingPastItsHeader",
                     [] { return testing::pngExpandingPast(1'250, 1'250, std::size_t{1} << 30); },
                     {1'250, 1'250}},
        HostilePhoto{"PNGAtThePixelLimit",
                     [] { return pngImage(10'000, 10'000, noisyBand(200)); }, {4'096, 4'096}},
        HostilePhoto{"ProgressiveJPEG",
                     [] { return jpegImage(6'000, 4'000, noisyBand(1'000), true, 100); },
                     {4'096, 2'731}},
        // Decoded at half its size, then shrunk.
        HostilePhoto{"JPEGAtThePixelLimit",
                     [] { return jpegImage(10'000, 10'000, noisyBand(500)); }, {4'096, 4'096}}),
    [](const ::testing::TestParamInfo<HostilePhoto>& info) { return info.param.name; });

}  // namespace
}  // namespace velto
