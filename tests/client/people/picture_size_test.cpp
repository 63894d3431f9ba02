/*
 * Maps a drawn width in pixels to one of the two picture sizes and checks their text form. A width
 * that makes no sense is reported and still gets a size, so drawing can go on.
 */
#include "client/people/picture_size.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

TEST(PictureSize, RawValuesInOrder) {
  EXPECT_THAT(allCases<PictureSize>(), ::testing::ElementsAre(PictureSize::s, PictureSize::l));
  EXPECT_EQ(rawValue(PictureSize::l), "l");
  EXPECT_EQ(fromRawValue<PictureSize>("S"), std::nullopt);
}

TEST(PictureSize, ForPixels) {
  struct Case {
    double width;
    PictureSize size;
    bool reported;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // 128 itself still takes `s`, and anything above it takes `l`. Negative zero is not below zero,
  // so it passes without a report. NaN compares false with every number, so a plain check for
  // negative widths would miss it; it is reported and gets `l`, as infinity does.
  const Case cases[] = {
      {128, PictureSize::s, false},         {128.5, PictureSize::l, false},
      {0, PictureSize::s, false},           {-0.0, PictureSize::s, false},
      {-1, PictureSize::s, true},           {inf, PictureSize::l, true},
      {std::nan(""), PictureSize::l, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    ScopedContractRecorder contracts;
    EXPECT_EQ(pictureSizeForPixels(c.width), c.size);
    if (c.reported) {
      EXPECT_THAT(contracts.violations(),
                  ::testing::ElementsAre(IsViolation(ContractKind::precondition,
                                                     "a drawn width is a number of pixels",
                                                     "VeltoClient/picture_size.cpp")));
    } else {
      EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
    }
  }
}

}  // namespace
}  // namespace velto
