#include "client/core/base64.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(Base64, EncodesWithPaddingAndRoundTrips) {
  struct Case {
    std::string_view raw;
    std::string_view encoded;
  };
  const Case cases[] = {
      {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.raw));
    EXPECT_EQ(base64Encode(bytesOf(c.raw)), c.encoded);
    EXPECT_EQ(base64Decode(c.encoded), bytesOf(c.raw));
  }
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  const std::string text = base64Encode(all);
  EXPECT_THAT(text, ::testing::HasSubstr("+"));
  EXPECT_THAT(text, ::testing::HasSubstr("/"));
  EXPECT_EQ(base64Decode(text), all);
}

TEST(Base64, RefusesAnythingButTheStrictForm) {
  const std::string_view refused[] = {
      "Zg",        // no padding
      "Zg=",       // short padding
      "Zm9",       // length not a multiple of four
      "Zm9v\n",    // line break at the end
      "Zm\n9v",    // line break inside
      " Zm9v",     // leading space
      "Zm9 v",     // space inside
      "Zm-_",      // base64url letters
      "Z===",      // three pad characters
      "====",      // padding only
      "Zg==Zm9v",  // padding in the middle
      "Z=g=",      // padding before data
  };
  for (const auto text : refused) {
    SCOPED_TRACE(std::string(text));
    EXPECT_EQ(base64Decode(text), std::nullopt);
  }
  EXPECT_EQ(base64Decode(std::string_view("Zm9v\0\0\0\0", 8)), std::nullopt);
}

TEST(Base64, IgnoresUnusedLowBitsBeforePadding) {
  // "Zh==" and "Zg==" differ only in bits that carry no byte.
  EXPECT_EQ(base64Decode("Zh=="), bytesOf("f"));
  EXPECT_EQ(base64Decode("Zm9="), bytesOf("fo"));
}

TEST(Base64, EightMebibytesTakeTheLongestAttachmentText) {
  EXPECT_EQ(base64Encode(Bytes(8 * 1024 * 1024)).size(), 11'184'812U);
}

}  // namespace
}  // namespace velto
