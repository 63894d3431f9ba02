#include "client/core/image_row_scaler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace velto {
namespace {

using Pixels = std::vector<unsigned char>;

// Scales `source` (RGBA rows) and gathers the rows of the result.
Pixels scaled(const Pixels& source, int sourceWidth, int sourceHeight, int width, int height) {
  Pixels out;
  int rows = 0;
  ImageRowScaler scaler(sourceWidth, sourceHeight, width, height, [&](const unsigned char* rgba) {
    out.insert(out.end(), rgba, rgba + static_cast<std::size_t>(width) * 4);
    ++rows;
  });
  for (int y = 0; y < sourceHeight; ++y) {
    scaler.push(&source[static_cast<std::size_t>(y) * sourceWidth * 4]);
  }
  EXPECT_EQ(rows, height);
  return out;
}

Pixels grey(std::initializer_list<int> levels) {
  Pixels pixels;
  for (const int level : levels) {
    pixels.insert(pixels.end(), {static_cast<unsigned char>(level),
                                 static_cast<unsigned char>(level),
                                 static_cast<unsigned char>(level), 255});
  }
  return pixels;
}

TEST(ImageRowScaler, AveragesTheAreaEachPixelCovers) {
  const struct {
    const char* name;
    Pixels source;
    int sourceWidth;
    int sourceHeight;
    int width;
    int height;
    Pixels expected;
  } cases[] = {
      {"halves both ways", grey({0, 100, 200, 42, 60, 80, 10, 20, 30, 90, 70, 50, 0, 0, 0, 255}),
       4, 4, 2, 2, grey({60, 68, 30, 94})},
      {"a whole row into one pixel", grey({0, 30, 60, 90, 120, 150}), 6, 1, 1, 1, grey({75})},
      // Three pixels into two: the middle one is shared half and half.
      {"a ratio that splits pixels", grey({0, 90, 180}), 3, 1, 2, 1, grey({30, 150})},
      {"down only, splitting rows", grey({0, 90, 180}), 1, 3, 1, 2, grey({30, 150})},
      {"the same size", grey({1, 2, 3, 4}), 2, 2, 2, 2, grey({1, 2, 3, 4})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scaled(c.source, c.sourceWidth, c.sourceHeight, c.width, c.height), c.expected);
  }
}

TEST(ImageRowScaler, TransparentPixelsLendNoColour) {
  // Red at no opacity beside opaque blue: blue at half opacity, not purple.
  const Pixels source{255, 0, 0, 0, 0, 0, 255, 255};
  EXPECT_EQ(scaled(source, 2, 1, 1, 1), (Pixels{0, 0, 255, 128}));
  // Nothing opaque at all: transparent black.
  EXPECT_EQ(scaled(Pixels{9, 9, 9, 0, 9, 9, 9, 0}, 2, 1, 1, 1), (Pixels{0, 0, 0, 0}));
}

TEST(ImageRowScaler, KeepsTheMeanOverOddRatios) {
  // 97 x 61 of a pattern into 13 x 7: every row arrives and the mean stays put.
  const int width = 97;
  const int height = 61;
  Pixels source;
  long long sum = 0;
  for (int i = 0; i < width * height; ++i) {
    const int level = (i * 37) % 256;
    sum += level;
    source.insert(source.end(), {static_cast<unsigned char>(level), 0, 0, 255});
  }
  const Pixels out = scaled(source, width, height, 13, 7);
  long long outSum = 0;
  for (std::size_t i = 0; i < out.size(); i += 4) outSum += out[i];
  EXPECT_NEAR(static_cast<double>(outSum) / (13 * 7), static_cast<double>(sum) / (width * height),
              1.0);
}

}  // namespace
}  // namespace velto
