#include "client/conversations/chat_stored_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

ChatStoredFile sample() {
  return ChatStoredFile{"3f2504e0-4f89-41d3-9a0c-0305e82c3301",
                        "3F2504E0-4F89-41D3-9A0C-0305E82C3302",
                        "notes.pdf",
                        "application/pdf",
                        12,
                        std::string(64, 'a'),
                        "0001700000000000:3f2504e0-4f89-41d3-9a0c-0305e82c3301",
                        std::string(64, 'b')};
}

TEST(HasControlCharacter, LooksAtEveryScalar) {
  struct Case {
    const char* text;
    bool control;
  };
  const Case cases[] = {
      {"", false},          {"plain letters", false}, {"\U0001F600 emoji", false},
      {"tab\there", true},  {"line\n", true},         {"soft\u00ADhyphen", true},
      {"a\u200Djoiner", true}, {"\u200Emark", true},  {"\x7F", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hasControlCharacter(c.text), c.control);
  }
}

TEST(ChatStoredFile, WellFormedness) {
  EXPECT_TRUE(sample().isWellFormed());
  struct Case {
    const char* name;
    void (*change)(ChatStoredFile&);
    bool wellFormed;
  };
  const Case cases[] = {
      {"id not a UUID", [](ChatStoredFile& f) { f.id = "notes"; }, false},
      {"generation not a UUID", [](ChatStoredFile& f) { f.generation = ""; }, false},
      {"name of 255 scalars", [](ChatStoredFile& f) { f.name = std::string(255, 'n'); }, true},
      {"name of 256 scalars", [](ChatStoredFile& f) { f.name = std::string(256, 'n'); }, false},
      {"empty name", [](ChatStoredFile& f) { f.name = ""; }, false},
      {"name with a line feed", [](ChatStoredFile& f) { f.name = "a\nb"; }, false},
      {"media type with a trailing space", [](ChatStoredFile& f) { f.mediaType = "text/plain "; },
       false},
      {"media type of 200 bytes", [](ChatStoredFile& f) { f.mediaType = std::string(200, 'm'); },
       true},
      {"media type of 201 bytes", [](ChatStoredFile& f) { f.mediaType = std::string(201, 'm'); },
       false},
      {"largest size", [](ChatStoredFile& f) { f.sizeBytes = ChatStoredFile::maximumBytes; }, true},
      {"size over 25 MiB", [](ChatStoredFile& f) { f.sizeBytes = ChatStoredFile::maximumBytes + 1; },
       false},
      {"negative size", [](ChatStoredFile& f) { f.sizeBytes = -1; }, false},
      {"upper-case digest", [](ChatStoredFile& f) { f.sha256 = std::string(64, 'A'); }, false},
      {"short custody", [](ChatStoredFile& f) { f.custody = std::string(63, 'b'); }, false},
      {"order of 101", [](ChatStoredFile& f) { f.order = std::string(101, 'o'); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChatStoredFile file = sample();
    c.change(file);
    EXPECT_EQ(file.isWellFormed(), c.wellFormed);
  }
}

TEST(ChatStoredFile, StoredFormRequiresAWellFormedRecord) {
  testing::expectRoundTrip(sample());
  const JSONValue stored = StoredForm::encode(sample());
  EXPECT_EQ(stored.object()->size(), 8U);
  EXPECT_EQ(stored["sizeBytes"].intValue(), 12);

  JSONValue upper = stored;
  upper.object()->insertOrAssign("sha256", std::string(64, 'A'));
  testing::expectDecodingError<ChatStoredFile>(upper.encoded(), DecodingError::Kind::dataCorrupted,
                                               "id", "invalid retained file selection");
  JSONValue fractional = stored;
  fractional.object()->insertOrAssign("sizeBytes", 12.5);
  EXPECT_THROW((void)StoredForm::decode<ChatStoredFile>(fractional), DecodingError);
  JSONValue missing = stored;
  missing.object()->erase("custody");
  testing::expectDecodingError<ChatStoredFile>(missing.encoded(), DecodingError::Kind::keyNotFound,
                                               "", "No value associated with key \"custody\".");
}

TEST(ChatStoredFile, DraftValueLeavesOutTheCustody) {
  ScopedContractRecorder contracts;
  const JSONValue draft = sample().draftValue();
  EXPECT_EQ(draft, JSONValue::parse(
                       R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301",)"
                       R"("generation":"3F2504E0-4F89-41D3-9A0C-0305E82C3302","name":"notes.pdf",)"
                       R"("media_type":"application/pdf","size_bytes":12,"sha256":")" +
                       std::string(64, 'a') +
                       R"(","order":"0001700000000000:3f2504e0-4f89-41d3-9a0c-0305e82c3301"})"));
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
  ChatStoredFile broken = sample();
  broken.name = "";
  const JSONValue brokenDraft = broken.draftValue();
  EXPECT_EQ(brokenDraft["name"].string(), "");
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(IsViolation(ContractKind::precondition,
                                                 "validated immutable selection",
                                                 "VeltoClient/chat_stored_file.cpp")));
}

}  // namespace
}  // namespace velto
