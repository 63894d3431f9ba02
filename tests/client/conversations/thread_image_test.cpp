/*
 * Checks how image blocks of a message become a ThreadImage, a media type paired with its data
 * text. The reading tests pass parsed JSON through read and readBlocks, where a block that can't
 * be used gives no value and no contract report. Building through make takes the other road: it
 * returns what it was given and records a violation when a part is empty. The stored form applies
 * neither rule, so decoding can bring back a value that make would have reported.
 */
#include "client/conversations/thread_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using testing::blocks;

TEST(ThreadImage, ReadsAnImageBlock) {
  struct Case {
    const char* json;
    std::optional<ThreadImage> expected;
  };
  // A media_type of the wrong kind falls through to mediaType, so 7 beside "image/webp" gives
  // "image/webp", and with no text under either key the type is "image/png". A blank text is
  // different: it refuses the whole block instead of taking that default. Trimming serves just to
  // judge blankness, so " image/png\t" is kept with its white space.
  const Case cases[] = {
      {R"({"type":"image","source":{"data":"AAAA","media_type":"image/jpeg"}})",
       ThreadImage{"image/jpeg", "AAAA"}},
      {R"({"type":"image","source":{"data":"AAAA","mediaType":"image/gif"}})",
       ThreadImage{"image/gif", "AAAA"}},
      {R"({"type":"image","source":{"data":"AAAA"}})", ThreadImage{"image/png", "AAAA"}},
      {R"({"type":"image","source":{"data":"AAAA","media_type":7}})",
       ThreadImage{"image/png", "AAAA"}},
      {R"({"type":"image","source":{"data":"AAAA","media_type":7,"mediaType":"image/webp"}})",
       ThreadImage{"image/webp", "AAAA"}},
      {R"({"type":"image","source":{"data":"AAAA","media_type":" image/png\t"}})",
       ThreadImage{" image/png\t", "AAAA"}},
      {R"({"type":"image","source":{"data":"AAAA","media_type":"  \t"}})", std::nullopt},
      // Blank or not by white space past ASCII, and a newline, which is not trimmed.
      {R"({"type":"image","source":{"data":"AAAA","media_type":"\u00a0 \u2003"}})",
       std::nullopt},
      {R"({"type":"image","source":{"data":"AAAA","media_type":"\u00a0image/png"}})",
       ThreadImage{"\u00a0image/png", "AAAA"}},
      {R"({"type":"image","source":{"data":"AAAA","media_type":"\n"}})",
       ThreadImage{"\n", "AAAA"}},
      {R"({"type":"image","source":{"data":""}})", std::nullopt},
      {R"({"type":"image","source":{"data":5}})", std::nullopt},
      {R"({"type":"image"})", std::nullopt},
      {R"({"type":"audio","source":{"data":"AAAA"}})", std::nullopt},
      {R"("image")", std::nullopt},
  };
  // Stands before the reads so that it can record them. The check after the loop then shows that
  // refused blocks are turned away before make's precondition comes into play.
  ScopedContractRecorder contracts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const JSONValue block = JSONValue::parse(c.json);
    EXPECT_EQ(ThreadImage::read(block), c.expected);
  }
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

TEST(ThreadImage, ReadBlocksKeepsImageObjectsInOrder) {
  // Being an object with the type "image" is enough here. Both blocks found have no source, so
  // read would refuse them; "n" marks them to show that their order holds.
  const auto found = ThreadImage::readBlocks(
      blocks(R"([{"type":"image","n":1},{"type":"text"},"image",{"type":"image","n":2},{}])"));
  ASSERT_EQ(found.size(), 2U);
  EXPECT_EQ(found[0]["n"].intValue(), 1);
  EXPECT_EQ(found[1]["n"].intValue(), 2);
}

TEST(ThreadImage, MakeReportsAnEmptyTypeOrData) {
  ScopedContractRecorder contracts;
  // An empty part doesn't stop make from returning the value. This call and the next each leave
  // one part empty, which gives two records with the same words.
  EXPECT_EQ(ThreadImage::make("", "AAAA"), (ThreadImage{"", "AAAA"}));
  (void)ThreadImage::make("image/png", "");
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(IsViolation(ContractKind::precondition,
                                                 "a photo has a type and bytes",
                                                 "VeltoClient/thread_image.cpp"),
                                     IsViolation(ContractKind::precondition,
                                                 "a photo has a type and bytes",
                                                 "VeltoClient/thread_image.cpp")));
}

TEST(ThreadImage, StoredFormRoundTripsWithoutChecks) {
  testing::expectRoundTrip(ThreadImage{"image/png", "AAAA"});
  // Decoding restores what was stored, even texts the initializer would report.
  EXPECT_EQ(StoredForm::decodeJSON<ThreadImage>(R"({"mediaType":"","data":""})"),
            (ThreadImage{"", ""}));
  // An empty text decodes, but an absent key does not: "data" has no default.
  testing::expectDecodingError<ThreadImage>(R"({"mediaType":"image/png"})",
                                            DecodingError::Kind::keyNotFound, "",
                                            "No value associated with key \"data\".");
}

}  // namespace
}  // namespace velto
