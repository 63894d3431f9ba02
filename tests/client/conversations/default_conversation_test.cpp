/*
 * Pins how a DefaultConversation is decoded from JSON text: a conversation id must be present, the
 * other two members may be absent, and an unknown member does no harm. One test compares decoded
 * values, the other checks failures.
 */
#include "client/conversations/default_conversation.h"

#include <gtest/gtest.h>

#include "tests/client/conversations/reader_test_support.h"

namespace velto {
namespace {

TEST(DefaultConversation, DecodesItsKeyedForm) {
  EXPECT_EQ(StoredForm::decodeJSON<DefaultConversation>(R"({"conversationId":"c1","other":1})"),
            (DefaultConversation{"c1", std::nullopt, std::nullopt}));
  const auto active = StoredForm::decodeJSON<DefaultConversation>(
      R"({"conversationId":"c1","activeConversationId":"c2","activeTurnId":42})");
  EXPECT_EQ(active.activeConversationId, "c2");
  EXPECT_EQ(active.activeTurnId, JSONValue(42));
  // A null activeConversationId does not stop the decoding, and activeTurnId is kept as raw JSON,
  // so an object passes as well as the number 42.
  EXPECT_EQ(StoredForm::decodeJSON<DefaultConversation>(
                R"({"conversationId":"c1","activeConversationId":null,"activeTurnId":{"id":"t"}})")
                .activeTurnId,
            JSONValue::parse(R"({"id":"t"})"));
}

TEST(DefaultConversation, FailsWithoutAConversationOrWithAWrongKind) {
  // The empty key argument makes the helper skip the coding path.
  testing::expectDecodingError<DefaultConversation>(
      R"({"activeTurnId":1})", DecodingError::Kind::keyNotFound, "",
      "No value associated with key \"conversationId\".");
  EXPECT_THROW((void)StoredForm::decodeJSON<DefaultConversation>(
                   R"({"conversationId":"c1","activeConversationId":7})"),
               DecodingError);
}

}  // namespace
}  // namespace velto
