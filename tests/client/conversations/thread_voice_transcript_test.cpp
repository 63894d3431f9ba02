/*
 * Checks how the content blocks of a message become an optional voice transcript, how that value
 * is shown as one line, and how it is stored and read back. JSON text passes through blocks() into
 * ThreadVoiceTranscript::make, and the result is compared with a value built by words() or
 * skipped(). transcribedBlock() supplies the block shape that can yield words, so the tests vary
 * only the transcript inside it. The last test leaves blocks aside and goes through StoredForm in
 * both directions.
 */
#include "client/conversations/thread_voice_transcript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

// The JSON must be an array, because array() is dereferenced unchecked. The elements are copied
// into a new vector, since the parsed value ends with this function.
std::vector<JSONValue> blocks(std::string_view json) {
  const JSONValue value = JSONValue::parse(json);
  return std::vector<JSONValue>(value.array()->begin(), value.array()->end());
}

// The transcript sits beside "transcription", not inside it. Encoding it through JSONValue escapes
// quotes and line feeds, so a transcript such as "  \n" still gives valid JSON.
std::string transcribedBlock(const std::string& transcript) {
  return R"({"type":"audio","transcription":{"status":"transcribed"},"transcript":)" +
         JSONValue(transcript).encoded() + "}";
}

TEST(ThreadVoiceTranscript, ReadsOnlyTheFirstAudioBlock) {
  ScopedContractRecorder contracts;
  struct Case {
    const char* name;
    std::string json;
    std::optional<ThreadVoiceTranscript> expected;
  };
  // The first audio block decides alone: a skipped one hides the good transcript after it, and one
  // without a transcription gives nothing instead of moving the search on.
  const std::vector<Case> cases = {
      {"image, skipped audio, then a good transcript",
       R"([{"type":"image"},{"type":"audio","transcription":{"status":"skipped"}},)" +
           transcribedBlock("later words") + "]",
       ThreadVoiceTranscript::skipped()},
      {"first audio block without transcription",
       R"([{"type":"audio"},)" + transcribedBlock("later words") + "]", std::nullopt},
      {"transcription a string", R"([{"type":"audio","transcription":"skipped"}])", std::nullopt},
      {"status not a string", R"([{"type":"audio","transcription":{"status":1}}])", std::nullopt},
      {"pending status", R"([{"type":"audio","transcription":{"status":"pending"}}])",
       std::nullopt},
      {"transcript of spaces and a line feed", "[" + transcribedBlock("  \n") + "]", std::nullopt},
      {"transcript kept with its spaces", "[" + transcribedBlock(" hello ") + "]",
       ThreadVoiceTranscript::words(" hello ")},
      {"transcript inside transcription only",
       R"([{"type":"audio","transcription":{"status":"transcribed","transcript":"hi"}}])",
       std::nullopt},
      {"type in another case", R"([{"type":"Audio","transcription":{"status":"skipped"}}])",
       std::nullopt},
      {"no blocks", "[]", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ThreadVoiceTranscript::make(blocks(c.json)), c.expected);
  }
  // Malformed blocks are ordinary input that ends in nullopt, so none of the cases may record a
  // contract violation.
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

TEST(ThreadVoiceTranscript, TranscriptMustBeShorterThan256KiB) {
  // The limit is exclusive. The letter 'a' takes one byte, so string length equals byte count
  // here: a transcript of exactly the limit is refused whole, not cut, and one byte less is kept.
  const std::string atLimit(ThreadVoiceTranscript::transcriptByteLimit, 'a');
  const std::string justBelow(ThreadVoiceTranscript::transcriptByteLimit - 1, 'a');
  EXPECT_EQ(ThreadVoiceTranscript::make(blocks("[" + transcribedBlock(atLimit) + "]")),
            std::nullopt);
  EXPECT_EQ(ThreadVoiceTranscript::make(blocks("[" + transcribedBlock(justBelow) + "]")),
            ThreadVoiceTranscript::words(justBelow));
}

TEST(ThreadVoiceTranscript, LineTrimsWordsAndNamesASkippedMemo) {
  EXPECT_EQ(ThreadVoiceTranscript::words(" hello \n").line(), "hello");
  EXPECT_EQ(ThreadVoiceTranscript::skipped().line(), "No transcript \u00B7 over 7 minutes or 4 MiB");
}

TEST(ThreadVoiceTranscript, StoredFormIsOneCaseKey) {
  EXPECT_EQ(StoredForm::encodeJSON(ThreadVoiceTranscript::words("hi")), R"({"words":{"_0":"hi"}})");
  EXPECT_EQ(StoredForm::encodeJSON(ThreadVoiceTranscript::skipped()), R"({"skipped":{}})");
  // The value " a\n" shows that storing keeps outer white space; trimming belongs to line() alone.
  for (const auto& value : {ThreadVoiceTranscript::words(" a\n"), ThreadVoiceTranscript::skipped()}) {
    EXPECT_EQ(StoredForm::decode<ThreadVoiceTranscript>(StoredForm::encode(value)), value);
  }
  // An unknown key does not count towards the one case key, so this object still holds a single
  // case.
  EXPECT_EQ(StoredForm::decodeJSON<ThreadVoiceTranscript>(R"({"skipped":{},"other":1})"),
            ThreadVoiceTranscript::skipped());

  for (const char* json : {R"({"skipped":{},"words":{"_0":"x"}})", "{}"}) {
    SCOPED_TRACE(json);
    try {
      (void)StoredForm::decodeJSON<ThreadVoiceTranscript>(json);
      ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
      EXPECT_EQ(error.debugDescription(), "Invalid number of keys found, expected one.");
    }
  }
  // The case key is not enough for words: its payload must carry "_0".
  EXPECT_THROW((void)StoredForm::decodeJSON<ThreadVoiceTranscript>(R"({"words":{}})"),
               DecodingError);
}

}  // namespace
}  // namespace velto
