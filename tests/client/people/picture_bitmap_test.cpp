/*
 * Turns encoded pictures into bitmaps no larger than they are drawn, and checks which inputs are
 * refused and how much memory the work may take. Large sources are decoded in a child run, so that
 * the peak can be held against a ceiling for each format. The last test covers the cache that
 * limits its entries by total cost and drops the least recently used first.
 */
#include "client/people/picture_bitmap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/people/cost_limited_cache.h"
#include "tests/client/people/picture_test_support.h"
#include "tests/support/test_images.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::jpegImage;

TEST(DecodePicture, ThumbnailsNoLargerThanDrawn) {
  // The longer side shrinks to the drawn size and the other follows in proportion, rounded: 200 *
  // 64 / 300 = 42.67 gives 43. For the strip, 1 * 100 / 400 would round to 0, so a side is held at
  // 1 pixel or more. A smaller source is never enlarged.
  const struct {
    const char* name;
    int width;
    int height;
    int drawn;
    int expectedWidth;
    int expectedHeight;
  } cases[] = {
      {"landscape", 300, 200, 64, 64, 43},
      {"portrait", 200, 300, 64, 43, 64},
      {"square", 128, 128, 128, 128, 128},
      {"smaller than drawn keeps its size", 50, 40, 64, 50, 40},
      {"a thin strip", 400, 1, 100, 100, 1},
  };
  ScopedContractRecorder contracts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bitmap = decodePicture(jpegImage(c.width, c.height), c.drawn);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, c.expectedWidth);
    EXPECT_EQ(bitmap->height, c.expectedHeight);
    // Four bytes a pixel and no padding at the end of a row; code that walks the pixels can rely
    // on both.
    EXPECT_EQ(bitmap->bytesPerRow, c.expectedWidth * 4);
    EXPECT_EQ(bitmap->pixels.size(), bitmap->cost());
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DecodePicture, WhatDoesNotDecode) {
  ScopedContractRecorder contracts;
  const std::string jpeg = jpegImage(20, 20);
  // Empty data, a JPEG start with no picture behind it and a JPEG cut after 20 bytes are all
  // faults of the data, so they give null without a report.
  EXPECT_EQ(decodePicture("", 64), nullptr);
  EXPECT_EQ(decodePicture("\xFF\xD8\xFF not really", 64), nullptr);
  EXPECT_EQ(decodePicture(jpeg.substr(0, 20), 64), nullptr);
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // A drawn size of 0 is the caller's mistake, so it is reported even though the JPEG is good.
  EXPECT_EQ(decodePicture(jpeg, 0), nullptr);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a size to decode at",
                                      "VeltoClient/picture_bitmap.cpp")));
}

TEST(DecodePicture, RefusesASourceTooLargeToHold) {
  // 4097 by 4097 pixels is over the bound; the JPEG itself is small.
  EXPECT_EQ(decodePicture(jpegImage(4097, 4097), 64), nullptr);
  // 4096 by 4096 is still accepted, so the bound itself is allowed.
  EXPECT_TRUE(decodePicture(jpegImage(4096, 4096), 64));
}

TEST(DecodePicture, LargePicturesDecodeInMemoryThatFollowsTheDrawing) {
  const struct {
    const char* name;
    std::function<std::string()> picture;
    int drawn;
    int expectedWidth;
    int expectedHeight;
    // The ceiling for the peak. A 4,096 by 4,096 picture at four bytes a pixel would fill 64 MiB,
    // so a limit of 16 MiB holds only if the rows are never all kept. Interlaced and progressive
    // files spread each part of the picture over several passes, which is why theirs are higher.
    std::int64_t mostBytes;
  } cases[] = {
      // Decoded at 1/8 (512 x 384) before the last step down.
      {"a JPEG at the limit, decoded scaled",
       [] { return testing::jpegImage(4'096, 3'072, testing::rampPixel); }, 256, 256, 192,
       16 << 20},
      {"a PNG at the limit, row by row",
       [] { return testing::pngImage(4'096, 4'096, testing::rampPixel); }, 256, 256, 256,
       16 << 20},
      {"an interlaced PNG, held whole",
       [] { return testing::pngImage(2'048, 2'048, testing::rampPixel, true); }, 64, 64, 64,
       40 << 20},
      {"a progressive JPEG, its coefficients held",
       [] { return testing::jpegImage(4'096, 4'096, testing::rampPixel, true); }, 64, 64, 64,
       96 << 20},
      // 1,250 x 1,250 declared; the data goes on for 512 MiB of zeros.
      {"a PNG whose data expands past its header",
       [] { return testing::pngExpandingPast(1'250, 1'250, 536'870'912); }, 100, 100, 100,
       16 << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string picture = c.picture();
    // The child hands back a single integer, so both sides are packed into it: 256 by 192 becomes
    // 25,600,192, and -1 means no bitmap.
    const auto run = testing::runInChild([&]() -> std::int64_t {
      const auto bitmap = decodePicture(picture, c.drawn);
      return bitmap ? std::int64_t{bitmap->width} * 100'000 + bitmap->height : -1;
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.answer, std::int64_t{c.expectedWidth} * 100'000 + c.expectedHeight);
    EXPECT_LT(run.peakBytes, c.mostBytes);
  }
}

TEST(CostLimitedCache, DropsWhatWasUsedLongestAgo) {
  CostLimitedCache<int> cache(10);
  cache.set("a", 1, 4);
  cache.set("b", 2, 4);
  EXPECT_EQ(cache.object("a"), 1);  // "b" is now the oldest
  // 4 + 4 + 4 = 12 is over the limit of 10, so one entry has to go. Reading "a" above made it the
  // more recent, which leaves "b" to be dropped and a total of 8.
  cache.set("c", 3, 4);
  EXPECT_EQ(cache.object("b"), std::nullopt);
  EXPECT_EQ(cache.object("a"), 1);
  EXPECT_EQ(cache.totalCost(), 8u);
  // Setting a key again replaces its cost instead of adding to it: 8 - 4 + 2 = 6.
  cache.set("a", 5, 2);
  EXPECT_EQ(cache.totalCost(), 6u);
  // A cost of 11 can never fit in 10, so the entry isn't kept, and the attempt pushes out older
  // ones too. Were "a" still there with its cost of 2, the total at the end would not be 0.
  cache.set("huge", 9, 11);
  EXPECT_EQ(cache.object("huge"), std::nullopt);
  cache.remove("c");
  EXPECT_EQ(cache.totalCost(), 0u);
}

}  // namespace
}  // namespace velto
