/*
 * Checks both cases of a ThreadReplyPreview, a shown reply with author and text and an unavailable
 * one, through their label, stored form and reading from JSON. Reading tidies whitespace and
 * shortens long words, while the stored form takes author and text as they are.
 */
#include "client/conversations/thread_reply_preview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

TEST(ThreadReplyPreview, Label) {
  ScopedContractRecorder contracts;
  EXPECT_EQ(ThreadReplyPreview::shown("Ana", "Yes").label(), "Ana: Yes");
  EXPECT_EQ(ThreadReplyPreview::shown("Ana", "").label(), "Ana");
  EXPECT_EQ(ThreadReplyPreview::shown("", "Yes").label(), ": Yes");
  EXPECT_EQ(ThreadReplyPreview::unavailable().label(), "Message unavailable");
  // The recorder is checked before the last label so that the violation expected below can come
  // only from that call. With author and text both empty, the label is "" and breaks its
  // postcondition, but it is still returned.
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());

  EXPECT_EQ(ThreadReplyPreview::shown("", "").label(), "");
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(IsViolation(ContractKind::postcondition, "words",
                                                 "VeltoClient/thread_reply_preview.cpp")));
}

TEST(ThreadReplyPreview, StoredFormIsOneCaseKey) {
  EXPECT_EQ(StoredForm::encodeJSON(ThreadReplyPreview::shown("Ana", "Yes")),
            R"({"shown":{"author":"Ana","text":"Yes"}})");
  testing::expectRoundTrip(ThreadReplyPreview::shown("Ana", ""));
  EXPECT_EQ(StoredForm::decodeJSON<ThreadReplyPreview>(R"({"unavailable":{}})"),
            ThreadReplyPreview::unavailable());
  // Unknown keys inside the case are ignored, but a missing text is an error, as is naming both
  // cases at once.
  EXPECT_EQ(StoredForm::decodeJSON<ThreadReplyPreview>(
                R"({"shown":{"author":"A","text":"B","extra":1}})"),
            ThreadReplyPreview::shown("A", "B"));
  testing::expectDecodingError<ThreadReplyPreview>(R"({"shown":{"author":"Ana"}})",
                                                   DecodingError::Kind::keyNotFound, "",
                                                   "No value associated with key \"text\".");
  testing::expectDecodingError<ThreadReplyPreview>(
      R"({"shown":{"author":"A","text":"B"},"unavailable":{}})", DecodingError::Kind::typeMismatch,
      "", "Invalid number of keys found, expected one.");
}

TEST(ThreadReplyPreview, Reads) {
  struct Case {
    const char* name;
    std::string json;
    std::optional<ThreadReplyPreview> expected;
  };
  // Only a true flag makes the preview unavailable, and it then wins over any author. The author
  // must be nonempty after trimming, whereas the text may be empty but must be present. Whitespace
  // runs, including tabs and U+2028, become one space. Limits count Unicode scalars, not bytes:
  // 119 x's and two é's are 121 scalars, so one é is cut and the 120 left take 121 bytes.
  const Case cases[] = {
      {"unavailable", R"({"unavailable":true,"author":"Ana"})", ThreadReplyPreview::unavailable()},
      {"unavailable false falls to the author",
       R"({"unavailable":false,"author":"Ana","text":"hi"})",
       ThreadReplyPreview::shown("Ana", "hi")},
      {"words joined with single spaces",
       "{\"author\":\" Ana \\n  Lee \",\"text\":\"a\\t\\tb\\u2028c \"}",
       ThreadReplyPreview::shown("Ana Lee", "a b c")},
      {"an author of spaces", R"({"author":"   ","text":"hi"})", std::nullopt},
      {"an empty text is kept", R"({"author":"Ana","text":"  "})",
       ThreadReplyPreview::shown("Ana", "")},
      {"no text", R"({"author":"Ana"})", std::nullopt},
      {"an author that is a number", R"({"author":7,"text":"hi"})", std::nullopt},
      {"an empty object", "{}", std::nullopt},
      {"text cut to 120 scalars",
       R"({"author":"Ana","text":")" + std::string(119, 'x') + "\\u00e9\\u00e9\"}",
       ThreadReplyPreview::shown("Ana", std::string(119, 'x') + "\xC3\xA9")},
      {"author cut to 200 scalars", R"({"author":")" + std::string(205, 'a') + R"(","text":""})",
       ThreadReplyPreview::shown(std::string(200, 'a'), "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ThreadReplyPreview::read(JSONValue::parse(c.json)), c.expected);
  }
}

}  // namespace
}  // namespace velto
