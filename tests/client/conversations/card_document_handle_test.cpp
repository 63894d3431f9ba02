/*
 * Checks how a JSON value becomes a document handle that starts with "a/". The value is trimmed,
 * given the prefix if it has none, and refused if the result breaks a rule.
 */
#include "client/conversations/card_document_handle.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

TEST(CardDocumentHandle, PrefixesAndBounds) {
  struct Case {
    const char* name;
    JSONValue value;
    std::optional<std::string> expected;
  };
  // The limit of 200 applies after the prefix is added: "a/" with 198 characters passes, while 199
  // characters without a prefix become 201 and are refused. The prefix needs something after it,
  // and whole numbers are accepted as text.
  const Case cases[] = {
      {"without the prefix", JSONValue(" notes "), "a/notes"},
      {"with the prefix", JSONValue("a/notes"), "a/notes"},
      {"a number", JSONValue(12), "a/12"},
      {"the prefix alone", JSONValue("a/"), std::nullopt},
      {"one character", JSONValue("x"), "a/x"},
      {"a space inside", JSONValue("my notes"), std::nullopt},
      {"200 characters", JSONValue("a/" + std::string(198, 'n')), "a/" + std::string(198, 'n')},
      {"201 characters", JSONValue(std::string(199, 'n')), std::nullopt},
      {"blank", JSONValue("  "), std::nullopt},
      {"a boolean", JSONValue(true), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cardDocumentHandle(c.value), c.expected);
  }
  EXPECT_EQ(cardDocumentHandle(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace velto
