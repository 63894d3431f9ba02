// Small helpers for the thread reader tests: JSON fixtures from text, a time from ISO text,
// and a check of the exact stored-form decoding error.
#ifndef VELTO_TESTS_CLIENT_CONVERSATIONS_READER_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_CONVERSATIONS_READER_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/core/velto_time.h"

namespace velto::testing {

// The elements of a JSON array text.
inline std::vector<JSONValue> blocks(std::string_view json) {
  const JSONValue value = JSONValue::parse(json);
  return std::vector<JSONValue>(value.array()->begin(), value.array()->end());
}

// The time of an ISO-8601 text that must read.
inline Date at(std::string_view text) {
  const auto date = VeltoTime::date(text);
  EXPECT_TRUE(date.has_value()) << text;
  return date.value_or(Date{});
}

// Decoding `json` as T fails with exactly this kind and description, at a path ending in
// `key` (not checked when `key` is empty).
template <typename T>
void expectDecodingError(std::string_view json, DecodingError::Kind kind, std::string_view key,
                         std::string_view description) {
  SCOPED_TRACE(std::string(json));
  try {
    (void)StoredForm::decodeJSON<T>(json);
    ADD_FAILURE() << "decoded";
  } catch (const DecodingError& error) {
    EXPECT_EQ(error.kind(), kind);
    if (!key.empty()) {
      ASSERT_FALSE(error.codingPath().empty());
      EXPECT_EQ(error.codingPath().back().key, key);
    }
    EXPECT_EQ(error.debugDescription(), description);
  }
}

// `value` encodes and decodes back to itself.
template <typename T>
void expectRoundTrip(const T& value) {
  EXPECT_EQ(StoredForm::decodeJSON<T>(StoredForm::encodeJSON(value)), value);
}

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_CONVERSATIONS_READER_TEST_SUPPORT_H_
