#include "client/conversations/thread_reply_preview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velto
