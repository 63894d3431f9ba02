/*
 * Checks how media references are read out of a message's JSON blocks, first one block at a time
 * and then as a list, and how a reference is stored and restored. Two string builders assemble the
 * block JSON, so that a case changes just the field it is about. The single-block table fixes
 * which values are accepted; the list tests add what depends on neighbours: repeats, the cap of
 * ten and the reach of the scan. The stored form is tested apart because it keeps values that a
 * block reading would refuse.
 */
#include "client/conversations/conversation_media.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/client/conversations/reader_test_support.h"

namespace velto {
namespace {

// The upper case matters: the case whose block carries the same UUID in lower case expects no
// result, so message ids are compared with their case.
constexpr const char* kMessage = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";

// `extra` is pasted in front of "source", so it must be empty or end with its own comma. `source`
// is the inside of an object, without braces.
std::string mediaBlock(const std::string& type, const std::string& source,
                       const std::string& extra = "") {
  return R"({"type":")" + type + R"(",)" + extra + R"("source":{"type":"velto_conversation_media",)" +
         source + "}}";
}

std::string source(int blockIndex, int revision, const std::string& mediaType) {
  return std::string(R"("message_id":")") + kMessage + R"(","block_index":)" +
         std::to_string(blockIndex) + R"(,"revision":)" + std::to_string(revision) +
         R"(,"media_type":")" + mediaType + "\"";
}

TEST(ConversationMedia, MakeReadsOneMediaBlock) {
  struct Case {
    const char* name;
    std::string json;
    std::optional<ConversationMedia> expected;
  };
  // Bounds are tried from both sides: 1800000 ms is kept and 1800001 refused, block index 99
  // passes and 100 fails. A duration on an image is dropped, while audio without one is refused. A
  // snake_case key of the wrong type is not rescued by a good camelCase one.
  const Case cases[] = {
      {"image", mediaBlock("image", source(3, 2, "image/webp")),
       ConversationMedia{kMessage, 3, 2, "image/webp", std::nullopt}},
      {"image with a duration keeps none",
       mediaBlock("image", source(0, 1, "image/gif"), R"("duration_ms":50,)"),
       ConversationMedia{kMessage, 0, 1, "image/gif", std::nullopt}},
      {"audio of 30 minutes", mediaBlock("audio", source(99, 1, "audio/ogg"), R"("durationMs":1800000,)"),
       ConversationMedia{kMessage, 99, 1, "audio/ogg", 1'800'000}},
      {"camelCase source and text numbers",
       mediaBlock("image", std::string(R"("messageId":")") + kMessage +
                               R"(","blockIndex":"4","revision":"+7","mediaType":"image/png")"),
       ConversationMedia{kMessage, 4, 7, "image/png", std::nullopt}},
      {"audio one ms too long",
       mediaBlock("audio", source(1, 1, "audio/ogg"), R"("duration_ms":1800001,)"), std::nullopt},
      {"audio without duration", mediaBlock("audio", source(1, 1, "audio/ogg")), std::nullopt},
      {"block index 100", mediaBlock("image", source(100, 1, "image/png")), std::nullopt},
      {"revision 0", mediaBlock("image", source(1, 0, "image/png")), std::nullopt},
      {"media type outside the eight", mediaBlock("image", source(1, 1, "image/bmp")), std::nullopt},
      {"audio type on an image", mediaBlock("image", source(1, 1, "audio/ogg")), std::nullopt},
      {"another message's block",
       mediaBlock("image", R"("message_id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","block_index":1,"revision":1,"media_type":"image/png")"),
       std::nullopt},
      {"snake message id present but not a string",
       mediaBlock("image", std::string(R"("message_id":1,"messageId":")") + kMessage +
                               R"(","block_index":1,"revision":1,"media_type":"image/png")"),
       std::nullopt},
      {"video", mediaBlock("video", source(1, 1, "image/png")), std::nullopt},
      {"source of another type",
       R"({"type":"image","source":{"type":"base64","media_type":"image/png"}})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const JSONValue block = JSONValue::parse(c.json);
    EXPECT_EQ(ConversationMedia::make(block, kMessage), c.expected);
  }
}

TEST(ConversationMedia, ReadBlocksDropsRepeatsAndKeepsTen) {
  // A repeat is judged by index and revision, not by media type: the second block repeats the
  // first, the third differs in revision and stays.
  std::string json = "[" + mediaBlock("image", source(1, 1, "image/png")) + "," +
                     mediaBlock("image", source(1, 1, "image/jpeg")) + "," +
                     mediaBlock("image", source(1, 2, "image/png")) + "]";
  const auto twoKept = ConversationMedia::readBlocks(testing::blocks(json), kMessage);
  ASSERT_TRUE(twoKept.has_value());
  ASSERT_EQ(twoKept->size(), 2U);
  // The first of two repeats wins, so png is kept and jpeg dropped.
  EXPECT_EQ((*twoKept)[0].mediaType, "image/png");
  EXPECT_EQ((*twoKept)[1].id(), std::string(kMessage) + ":1:2");

  json = "[";
  // Indexes 0 to 10 make eleven distinct references. The first ten are kept, which is why the last
  // one has index 9.
  for (int i = 0; i < 11; ++i) json += (i ? "," : "") + mediaBlock("image", source(i, 1, "image/png"));
  json += "]";
  const auto ten = ConversationMedia::readBlocks(testing::blocks(json), kMessage);
  ASSERT_TRUE(ten.has_value());
  EXPECT_EQ(ten->size(), 10U);
  EXPECT_EQ(ten->back().blockIndex, 9);

  EXPECT_EQ(ConversationMedia::readBlocks(testing::blocks(R"([{"type":"text"}])"), kMessage),
            std::nullopt);
}

TEST(ConversationMedia, ReadBlocksLooksAtTheFirst256Blocks) {
  std::string json = "[";
  // The text blocks fill positions 0 to 255, which puts a valid image at position 256. The limit
  // counts blocks of every type, not just media.
  for (int i = 0; i < 256; ++i) json += R"({"type":"text"},)";
  json += mediaBlock("image", source(1, 1, "image/png")) + "]";
  EXPECT_EQ(ConversationMedia::readBlocks(testing::blocks(json), kMessage), std::nullopt);
}

TEST(ConversationMedia, StoredFormRoundTrips) {
  const ConversationMedia memo{kMessage, 2, 3, "audio/mp4", 900};
  // Compared with literal JSON, because a round trip alone would still pass if a key were renamed
  // in both directions.
  EXPECT_EQ(StoredForm::encode(memo),
            JSONValue::parse(std::string(R"({"messageID":")") + kMessage +
                             R"(","blockIndex":2,"revision":3,"mediaType":"audio/mp4","durationMs":900})"));
  testing::expectRoundTrip(memo);
  testing::expectRoundTrip(ConversationMedia{kMessage, 0, 1, "image/png", std::nullopt});
  // Storing does not validate: this reference breaks the rules, yet comes back unchanged below.
  // Code that restores one has to ask isValid itself.
  EXPECT_FALSE(ConversationMedia({"x", 500, 0, "?", std::nullopt}).isValid());
  testing::expectRoundTrip(ConversationMedia{"x", 500, 0, "?", std::nullopt});
}

}  // namespace
}  // namespace velto
