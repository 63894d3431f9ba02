/*
 * Feeds text::escapedControls a table of inputs and compares the results: control characters
 * become \xNN text, malformed UTF-8 becomes U+FFFD, and other text stays as it is, backslashes
 * included.
 */
#include "client/core/escaped_controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "client/core/text.h"

namespace velto {
namespace {

TEST(EscapedControls, TypedSequencesShowAsCharacters) {
  // A sequence cut short, F0 9F 98, becomes one U+FFFD, while E0 80 80, which cannot start any
  // character, becomes one per byte.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"chat", "chat"},
      {"\x1b]0;x\a", "\\x1b]0;x\\x07"},
      {"--family \x1b[2J", "--family \\x1b[2J"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\tline\nend\r\x7f", "tab\\x09line\\x0aend\\x0d\\x7f"},
      {"\u0085 \u009f \u00a0", "\\x85 \\x9f \u00a0"},
      {"\u00e9\U0001F600 \u200b", "\u00e9\U0001F600 \u200b"},
      {"a\xC3", "a\uFFFD"},
      {"\xE0\x80\x80", "\uFFFD\uFFFD\uFFFD"},
      {"\xF0\x9F\x98\x1b", "\uFFFD\\x1b"},
      {"\uFFFD", "\uFFFD"},
      {"back\\slash \"quote\"", "back\\slash \"quote\""},
  };
  for (const auto& [input, escaped] : cases) {
    SCOPED_TRACE(testing::PrintToString(input));
    const std::string quoted = text::escapedControls(input);
    EXPECT_EQ(quoted, escaped);
    EXPECT_TRUE(text::isValidUTF8(quoted));
  }
}

}  // namespace
}  // namespace velto
