/*
 * Follows photos, voice memos and stored files through the attachment type: read from a message
 * block, made from raw bytes, written as a content block, and saved and loaded again. Data is held
 * as base64 text, and the tests check that it decodes to the original bytes and is normalised on
 * the way in. The failure style depends on the route: an unusable message block gives an empty
 * optional, broken arguments record a violation but still build, and bad saved media throws a
 * decoding error.
 */
#include "client/conversations/chat_attachment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kFile = "VeltoClient/chat_attachment.cpp";

// Both arguments are raw JSON members, not values, so a case can rename a key, change its type or
// give it twice. The source type is fixed to base64; cases that need another type write out the
// whole block.
std::string audioBlock(const std::string& source, const std::string& duration = R"("duration_ms":2500)") {
  return R"({"type":"audio",)" + duration + R"(,"source":{"type":"base64",)" + source + "}}";
}

std::optional<ChatAttachment> readAudio(const std::string& json) {
  const JSONValue block = JSONValue::parse(json);
  return ChatAttachment::audio(block);
}

// Filled by position, so the order must follow the fields of ChatStoredFile. The second id is in
// capitals.
ChatStoredFile sampleFile() {
  return ChatStoredFile{"3f2504e0-4f89-41d3-9a0c-0305e82c3301",
                        "3F2504E0-4F89-41D3-9A0C-0305E82C3302",
                        "notes.pdf",
                        "application/pdf",
                        12,
                        std::string(64, 'a'),
                        "0001700000000000:3f2504e0-4f89-41d3-9a0c-0305e82c3301",
                        std::string(64, 'b')};
}

TEST(ChatAttachment, AudioReadsAVoiceMemoBlock) {
  ScopedContractRecorder contracts;
  struct Case {
    const char* name;
    std::string json;
    std::optional<std::int64_t> durationMs;  // none: not read
  };
  const std::string mp4 = R"("media_type":"audio/mp4","data":"AAEC")";
  // A duration is a whole number from 1 to 1,800,000 ms (30 minutes), and text such as "2500"
  // counts too. The snake_case key decides whenever it is present: with "duration_ms":null the
  // usable "durationMs":2500 beside it is ignored. The media type must match exactly, without
  // capitals or a codecs suffix.
  const Case cases[] = {
      {"text duration", audioBlock(mp4, R"("duration_ms":"2500")"), 2500},
      {"camelCase duration", audioBlock(mp4, R"("durationMs":7)"), 7},
      {"longest memo", audioBlock(mp4, R"("duration_ms":1800000)"), 1'800'000},
      {"zero duration", audioBlock(mp4, R"("duration_ms":0)"), std::nullopt},
      {"one ms too long", audioBlock(mp4, R"("duration_ms":1800001)"), std::nullopt},
      {"fractional duration", audioBlock(mp4, R"("duration_ms":2.5)"), std::nullopt},
      {"snake duration present but unusable",
       audioBlock(mp4, R"("duration_ms":null,"durationMs":2500)"), std::nullopt},
      {"camelCase media type", audioBlock(R"("mediaType":"audio/ogg","data":"AAEC")"), 2500},
      {"media_type wins even when wrong",
       audioBlock(R"("media_type":5,"mediaType":"audio/ogg","data":"AAEC")"), std::nullopt},
      {"upper-case media type", audioBlock(R"("media_type":"AUDIO/MP4","data":"AAEC")"),
       std::nullopt},
      {"media type with codecs",
       audioBlock(R"("media_type":"audio/mp4; codecs=mp4a","data":"AAEC")"), std::nullopt},
      {"image media type", audioBlock(R"("media_type":"image/png","data":"AAEC")"), std::nullopt},
      {"line break in data", audioBlock(R"("media_type":"audio/mp4","data":"AA\nEC")"),
       std::nullopt},
      {"empty data", audioBlock(R"("media_type":"audio/mp4","data":"")"), std::nullopt},
      {"source type url",
       R"({"type":"audio","duration_ms":5,"source":{"type":"url","media_type":"audio/mp4","data":"AAEC"}})",
       std::nullopt},
      {"image block", R"({"type":"image","duration_ms":5,"source":{"type":"base64","media_type":"audio/mp4","data":"AAEC"}})",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto memo = readAudio(c.json);
    EXPECT_EQ(memo.has_value(), c.durationMs.has_value());
    // When only one side has a value the check above has already failed, and this keeps the test
    // from dereferencing an empty optional.
    if (memo && c.durationMs) {
      EXPECT_EQ(memo->durationMs, c.durationMs);
      EXPECT_EQ(memo->data, "AAEC");
      EXPECT_EQ(memo->file, std::nullopt);
    }
  }
  // Refusing a block records no violation, since its content comes from outside and isn't the
  // caller's mistake.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ChatAttachment, AudioBoundsTheDataBeforeAndAfterDecoding) {
  const auto block = [](const std::string& data) {
    return audioBlock(R"("media_type":"audio/wav","data":")" + data + "\"");
  };
  // The largest allowed memo must encode to exactly the longest allowed text. Base64 turns every 3
  // bytes into 4 characters, so the two constants have to change together.
  const Bytes largest(ChatAttachment::maximumAudioBytes, 0x5A);
  const std::string largestText = base64Encode(largest);
  ASSERT_EQ(largestText.size(), ChatAttachment::maximumBase64Bytes);
  EXPECT_TRUE(readAudio(block(largestText)).has_value());

  // Base64 text grows four characters at a time, so one more byte can leave the length unchanged.
  // The decoded size therefore needs a check of its own.
  Bytes tooMany(ChatAttachment::maximumAudioBytes + 1, 0x5A);
  EXPECT_EQ(readAudio(block(base64Encode(tooMany))), std::nullopt);
  // One character over the longest text is refused before decoding, even as padding-free junk.
  EXPECT_EQ(readAudio(block(largestText + "A")), std::nullopt);
}

TEST(ChatAttachment, AudioDataIsEncodedAnew) {
  // "AAE=" and "AAF=" differ only in unused bits: both hold the bytes 00 01.
  const auto first = readAudio(audioBlock(R"("media_type":"audio/mp4","data":"AAE=")"));
  const auto second = readAudio(audioBlock(R"("media_type":"audio/mp4","data":"AAF=")"));
  ASSERT_TRUE(first && second);
  // The data is decoded and encoded again instead of being copied, so equal bytes end up as equal
  // text whichever spelling arrived.
  EXPECT_EQ(first->data, "AAE=");
  EXPECT_EQ(second->data, first->data);
}

TEST(ChatAttachment, MakeReportsBrokenBoundsAndStillBuilds) {
  struct Case {
    const char* name;
    std::string mediaType;
    std::size_t bytes;
    std::optional<std::int64_t> durationMs;
    bool bounded;
  };
  // Giving a duration makes it a memo and leaving it out makes it a photo, and the media type must
  // then agree: "image/png" passes alone but fails with 10 ms. The size limits are inclusive, as
  // the cases one byte over show.
  const Case cases[] = {
      {"png photo", "image/png", 10, std::nullopt, true},
      {"largest photo", "image/jpeg", ChatAttachment::maximumPhotoBytes, std::nullopt, true},
      {"photo one byte over", "image/jpeg", ChatAttachment::maximumPhotoBytes + 1, std::nullopt,
       false},
      {"gif photo", "image/gif", 10, std::nullopt, false},
      {"memo at both limits", "audio/webm", ChatAttachment::maximumAudioBytes, 1'800'000, true},
      {"memo of 0 ms", "audio/webm", 10, 0, false},
      {"memo of 1,800,001 ms", "audio/webm", 10, 1'800'001, false},
      {"memo one byte over", "audio/webm", ChatAttachment::maximumAudioBytes + 1, 10, false},
      {"memo with a photo type", "image/png", 10, 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh recorder for each case, so that violations of an earlier case can't reach the checks
    // below.
    ScopedContractRecorder contracts;
    const Bytes bytes(c.bytes, 1);
    const auto attachment = ChatAttachment::make(c.mediaType, bytes, c.durationMs);
    // These hold for bounded and unbounded cases alike: a broken limit is reported, but nothing is
    // cut or replaced.
    EXPECT_EQ(attachment.mediaType, c.mediaType);
    EXPECT_EQ(attachment.durationMs, c.durationMs);
    EXPECT_EQ(attachment.bytes(), bytes);
    if (c.bounded) {
      EXPECT_THAT(contracts.violations(), IsEmpty());
    } else {
      EXPECT_THAT(contracts.violations(),
                  ElementsAre(IsViolation(ContractKind::precondition,
                                          "bounded photo or measured voice memo", kFile)));
    }
  }
  // Created after the loop, once the recorders of the cases are gone.
  ScopedContractRecorder contracts;
  (void)ChatAttachment::make("image/png", Bytes{}, std::nullopt);
  // Empty bytes break a rule of their own, and the size rule isn't reported on top of it.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "an attachment retains its original bytes", kFile)));
}

TEST(ChatAttachment, ContentBlockCarriesTheData) {
  const auto photo = ChatAttachment::make("image/png", Bytes{1, 2, 3}, std::nullopt);
  // "AQID" is the base64 text of the bytes 1, 2, 3.
  EXPECT_EQ(photo.contentBlock(),
            JSONValue::parse(
                R"({"type":"image","source":{"type":"base64","media_type":"image/png","data":"AQID"}})"));
  const auto memo = ChatAttachment::make("audio/ogg", Bytes{1, 2, 3}, 1500);
  EXPECT_EQ(memo.contentBlock(),
            JSONValue::parse(R"({"type":"audio","duration_ms":1500,)"
                             R"("source":{"type":"base64","media_type":"audio/ogg","data":"AQID"}})"));
  // A stored file still gives a block, but of type image even though the file is a PDF, with empty
  // data and no duration. Its content isn't carried in the block.
  const JSONValue fileBlock = ChatAttachment::make(sampleFile()).contentBlock();
  EXPECT_EQ(fileBlock["type"].string(), "image");
  EXPECT_EQ(fileBlock["source"]["data"].string(), "");
  EXPECT_FALSE(fileBlock["duration_ms"]);
}

TEST(ChatAttachment, BytesOfAFileAreEmptyAndBadDataIsReported) {
  ScopedContractRecorder contracts;
  const auto file = ChatAttachment::make(sampleFile());
  EXPECT_EQ(file.mediaType, "application/pdf");
  EXPECT_EQ(file.data, "");
  EXPECT_EQ(file.durationMs, std::nullopt);
  // An attachment made from a file holds no data of its own, so empty bytes are its normal state
  // and record nothing.
  EXPECT_TRUE(file.bytes().empty());
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // Built field by field to get past make, which encodes the data itself and so couldn't produce a
  // line break inside it. Reading the bytes then records a violation and returns none instead of
  // throwing.
  const ChatAttachment broken{"image/png", "AQ\nID", std::nullopt, std::nullopt};
  EXPECT_TRUE(broken.bytes().empty());
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::invariant, "an attachment holds valid base64",
                                      kFile)));
}

TEST(ChatAttachment, StoredFormChecksTheSavedMedia) {
  const auto memo = ChatAttachment::make("audio/mp4", Bytes{9, 8, 7}, 1200);
  // The saved form is flat, with the media type beside the data, unlike the nested source of a
  // content block.
  EXPECT_EQ(StoredForm::encode(memo),
            JSONValue::parse(R"({"mediaType":"audio/mp4","data":"CQgH","durationMs":1200})"));
  testing::expectRoundTrip(memo);
  testing::expectRoundTrip(ChatAttachment::make("image/jpeg", Bytes{1}, std::nullopt));
  testing::expectRoundTrip(ChatAttachment::make(sampleFile()));

  // Non-canonical base64 comes back canonical.
  EXPECT_EQ(StoredForm::decodeJSON<ChatAttachment>(
                R"({"mediaType":"image/png","data":"AAF="})")
                .data,
            "AAE=");

  const std::string tooLong(ChatAttachment::maximumBase64Bytes + 1, 'A');
  // Whichever part is wrong, the media type, the duration or the data, the error names "data" and
  // carries the same message. Code that reads the error can't tell these causes apart.
  const std::string refused[] = {
      R"({"mediaType":"image/webp","data":"AQID"})",
      R"({"mediaType":"audio/mp4","data":"","durationMs":1200})",
      R"({"mediaType":"audio/mp4","data":"AQID","durationMs":0})",
      R"({"mediaType":"image/png","data":"AQ ID"})",
      R"({"mediaType":"image/png","data":")" + tooLong + "\"}",
  };
  for (const auto& json : refused) {
    testing::expectDecodingError<ChatAttachment>(json, DecodingError::Kind::dataCorrupted, "data",
                                                 "invalid or oversized saved media");
  }
  // A missing key is told apart from bad media: it has its own kind and an empty path.
  testing::expectDecodingError<ChatAttachment>(R"({"data":"AQID"})",
                                               DecodingError::Kind::keyNotFound, "",
                                               "No value associated with key \"mediaType\".");
  EXPECT_THROW((void)StoredForm::decodeJSON<ChatAttachment>(R"({"mediaType":1,"data":"AQID"})"),
               DecodingError);
}

TEST(ChatAttachment, StoredFileFormIgnoresTheOtherKeys) {
  JSONValue stored = StoredForm::encode(sampleFile());
  // A duration of 0 is refused for inline media, and no data is given at all. Decoding works only
  // because the "file" key takes over and the media type comes from the file.
  const JSONValue json(JSONValue::Object{
      {"file", stored}, {"mediaType", "image/png"}, {"durationMs", 0}});
  const auto decoded = StoredForm::decode<ChatAttachment>(json);
  EXPECT_EQ(decoded, ChatAttachment::make(sampleFile()));
  EXPECT_EQ(decoded.mediaType, "application/pdf");
}

}  // namespace
}  // namespace velto
