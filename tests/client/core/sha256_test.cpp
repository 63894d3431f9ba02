/*
 * Checks Sha256 two ways: whole inputs go through the static hexOf and must give known digests,
 * and one input fed in pieces through update and hexDigest must agree with hexOf on the joined
 * text.
 */
#include "client/core/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

TEST(Sha256, DigestsAreTheStandardOnesInLowerCaseHex) {
  struct Case {
    std::string bytes;
    std::string hex;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sha256::hexOf(c.bytes), c.hex);
  }
}

TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
  const std::string whole = "The quick brown fox jumps over the lazy dog";
  Sha256 streamed;
  streamed.update("The quick brown ");
  // An empty piece between two others must leave the running digest as it was.
  streamed.update("");
  streamed.update("fox jumps over the lazy dog");
  const std::string hex = streamed.hexDigest();
  EXPECT_EQ(hex, "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592");
  EXPECT_EQ(hex, Sha256::hexOf(whole));
}

}  // namespace
}  // namespace velto
