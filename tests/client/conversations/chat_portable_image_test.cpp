#include "client/conversations/chat_portable_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <turbojpeg.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

// Pixels no encoder can shrink much: `channels` bytes each, from a fixed seed.
std::vector<unsigned char> noise(int width, int height, int channels, int alpha = -1) {
  std::mt19937 random(7);
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * channels);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = (alpha >= 0 && i % 4 == 3) ? static_cast<unsigned char>(alpha)
                                           : static_cast<unsigned char>(random());
  }
  return pixels;
}

std::string png(int width, int height, int alpha = 255) {
  const auto pixels = noise(width, height, 4, alpha);
  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
      },
      &out, width, height, 4, pixels.data(), width * 4);
  return out;
}

std::string jpeg(int width, int height) {
  const auto pixels = noise(width, height, 3);
  tjhandle encoder = tjInitCompress();
  unsigned char* data = nullptr;
  unsigned long size = 0;
  tjCompress2(encoder, pixels.data(), width, 0, height, TJPF_RGB, &data, &size, TJSAMP_444, 100, 0);
  std::string out(reinterpret_cast<const char*>(data), size);
  tjFree(data);
  tjDestroy(encoder);
  return out;
}

// `jpeg` with an EXIF segment naming `orientation` right after its start marker.
std::string withOrientation(const std::string& jpeg, int orientation) {
  const std::string exif = std::string("\xFF\xE1\x00\x22", 4) + std::string("Exif\0\0", 6) +
                           std::string("MM\x00\x2A\x00\x00\x00\x08", 8) + std::string("\x00\x01", 2) +
                           std::string("\x01\x12\x00\x03\x00\x00\x00\x01", 8) +
                           std::string(1, '\0') + std::string(1, static_cast<char>(orientation)) +
                           std::string("\x00\x00", 2) + std::string("\x00\x00\x00\x00", 4);
  return jpeg.substr(0, 2) + exif + jpeg.substr(2);
}

struct Size {
  int width = 0;
  int height = 0;
};

Size sizeOf(const std::string& image) {
  Size size;
  int channels = 0;
  stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(image.data()), static_cast<int>(image.size()),
                        &size.width, &size.height, &channels);
  return size;
}

TEST(ChatPortableImage, ALargePhotoBecomesAJPEGWithinFiveMebibytes) {
  ScopedContractRecorder contracts;
  const std::string photo = png(1400, 1000);
  ASSERT_GT(photo.size(), 5'242'880U);
  const auto portable = ChatPortableImage::portable(photo, "IMG_0001.PNG");
  ASSERT_TRUE(portable);
  EXPECT_EQ(portable->name, "IMG_0001.jpg");
  EXPECT_EQ(portable->mediaType, "image/jpeg");
  EXPECT_LE(portable->data.size(), 5'242'880U);
  EXPECT_TRUE(portable->data.starts_with("\xFF\xD8\xFF"));
  const Size size = sizeOf(portable->data);
  EXPECT_EQ(size.width, 1400);
  EXPECT_EQ(size.height, 1000);
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

TEST(ChatPortableImage, TransparencyLandsOnWhite) {
  const auto portable = ChatPortableImage::portable(png(1400, 1000, 0), "");
  ASSERT_TRUE(portable);
  EXPECT_EQ(portable->name, "photo.jpg");
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(portable->data.data()),
                                          static_cast<int>(portable->data.size()), &width, &height,
                                          &channels, 3);
  ASSERT_NE(pixels, nullptr);
  long long sum = 0;
  for (int i = 0; i < width * height * 3; ++i) sum += pixels[i];
  stbi_image_free(pixels);
  EXPECT_GE(sum / (width * height * 3), 250);
}

TEST(ChatPortableImage, TheEXIFOrientationIsApplied) {
  const std::string upright = jpeg(3000, 2000);
  ASSERT_GT(upright.size(), 5'242'880U);
  const auto plain = ChatPortableImage::portable(upright, "a.jpg");
  const auto turned = ChatPortableImage::portable(withOrientation(upright, 6), "a.jpg");
  ASSERT_TRUE(plain);
  ASSERT_TRUE(turned);
  const Size wide = sizeOf(plain->data);
  const Size tall = sizeOf(turned->data);
  EXPECT_GT(wide.width, wide.height);
  EXPECT_EQ(tall.width, wide.height);
  EXPECT_EQ(tall.height, wide.width);
  EXPECT_LE(std::max(wide.width, wide.height), 4096);
}

TEST(ChatPortableImage, WhatIsPassedOnUnchanged) {
  const std::string padding(5'242'880, '\0');
  // A PNG header naming a picture 20,000 pixels wide, long enough to be converted.
  const std::string wide = std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0DIHDR", 16) +
                           std::string("\x00\x00\x4E\x20\x00\x00\x00\x0A\x08\x06\x00\x00\x00", 13) +
                           std::string("\x00\x00\x00\x00", 4) + padding;
  struct Case {
    const char* name;
    std::string data;
  };
  const Case cases[] = {
      {"a PNG of 3 MB", png(860, 860)},
      {"a GIF of any size", "GIF89a" + padding},
      {"a HEIC photo, which this client cannot decode",
       std::string("\x00\x00\x00\x18" "ftypheic", 12) + padding},
      {"a picture 20,000 pixels wide", wide},
      {"a PNG that does not decode", std::string("\x89PNG\r\n\x1a\n", 8) + padding},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChatPortableImage::portable(c.data, "p.png"), std::nullopt);
  }
}

}  // namespace
}  // namespace velto
