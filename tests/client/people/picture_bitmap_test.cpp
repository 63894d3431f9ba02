#include "client/people/picture_bitmap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/people/cost_limited_cache.h"
#include "tests/client/people/picture_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::jpegImage;

TEST(DecodePicture, ThumbnailsNoLargerThanDrawn) {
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
    EXPECT_EQ(bitmap->bytesPerRow, c.expectedWidth * 4);
    EXPECT_EQ(bitmap->pixels.size(), bitmap->cost());
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DecodePicture, WhatDoesNotDecode) {
  ScopedContractRecorder contracts;
  const std::string jpeg = jpegImage(20, 20);
  EXPECT_EQ(decodePicture("", 64), nullptr);
  EXPECT_EQ(decodePicture("\xFF\xD8\xFF not really", 64), nullptr);
  EXPECT_EQ(decodePicture(jpeg.substr(0, 20), 64), nullptr);
  EXPECT_THAT(contracts.violations(), IsEmpty());
  EXPECT_EQ(decodePicture(jpeg, 0), nullptr);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a size to decode at",
                                      "VeltoClient/picture_bitmap.cpp")));
}

TEST(DecodePicture, RefusesASourceTooLargeToHold) {
  // 4097 by 4097 pixels is over the bound; the JPEG itself is small.
  EXPECT_EQ(decodePicture(jpegImage(4097, 4097), 64), nullptr);
  EXPECT_TRUE(decodePicture(jpegImage(4096, 4096), 64));
}

TEST(CostLimitedCache, DropsWhatWasUsedLongestAgo) {
  CostLimitedCache<int> cache(10);
  cache.set("a", 1, 4);
  cache.set("b", 2, 4);
  EXPECT_EQ(cache.object("a"), 1);  // "b" is now the oldest
  cache.set("c", 3, 4);
  EXPECT_EQ(cache.object("b"), std::nullopt);
  EXPECT_EQ(cache.object("a"), 1);
  EXPECT_EQ(cache.totalCost(), 8u);
  cache.set("a", 5, 2);
  EXPECT_EQ(cache.totalCost(), 6u);
  cache.set("huge", 9, 11);
  EXPECT_EQ(cache.object("huge"), std::nullopt);
  cache.remove("c");
  EXPECT_EQ(cache.totalCost(), 0u);
}

}  // namespace
}  // namespace velto
